#include "plugin/parameters/YParameterOwner.h"

#include "core/YHashedName.h"
#include "io/YXMLNode.h"
#include "plugin/parameters/YParameter.h"

namespace corvale
{

namespace
{

constexpr YHashedName kFormatMarker = YHashedName::Constant("#");

} // namespace

void YParameterOwner::AddOwnedParameter(YParameter* parameter)
{
    if (parameter != nullptr)
        ownedParameters.Add(parameter);
}

void YParameterOwner::StoreParameters(YStoreContext& context)
{
    if (context.node == nullptr)
        return;
    if (context.IsStoring())
    {
        context.node->SetAttribute(kFormatMarker, YVariant(int8_t(1)));
    }
    else
    {
        const YXMLAttribute* marker = context.node->FindAttribute(kFormatMarker);
        context.SetNewFormat(marker != nullptr && marker->GetValue().GetInt() != 0);
    }
    for (YParameter* parameter : ownedParameters)
    {
        if ((parameter->Flags & YParameter::kStored) != 0)
            parameter->Store(context, false);
    }
}

void YParameterOwner::PostMissedChanges()
{
    for (YParameter* parameter : ownedParameters)
        parameter->PostMissedChange();
}

} // namespace corvale
