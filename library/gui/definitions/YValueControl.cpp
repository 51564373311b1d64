/*
 * Keeps a control's value and maximum value, each with a flag that says whether the control must
 * delete it. After construction, pointer and flag change together in SetValue and SetMaxValue,
 * which the destructor and LoadDefinition also use. LoadDefinition builds both values from child
 * elements by way of CreateValue and the type registry.
 */
#include "gui/definitions/YValueControl.h"

#include "core/YHashedName.h"
#include "gui/definitions/YDefinitionValueTypes.h"
#include "gui/definitions/YGuiDefinitionTypes.h"
#include "io/YXMLNode.h"
#include "plugin/parameters/YProperty.h"

namespace corvale
{

YValueControl::YValueControl(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue)
    : YStatic(parent, name, YSharedCaption()), value(boundValue), ownsValue(ownsBoundValue && boundValue != nullptr)
{
}

YValueControl::~YValueControl()
{
    SetValue(nullptr, false);
    SetMaxValue(nullptr, false);
}

void YValueControl::SetValue(YValueProperty* newValue, bool owned)
{
    // Passing the value already bound changes only its ownership; deleting it here would leave the
    // control pointing at freed memory. Null is never marked as owned.
    if (ownsValue && value != newValue)
        delete value;
    value = newValue;
    ownsValue = owned && newValue != nullptr;
}

void YValueControl::SetMaxValue(YValueProperty* newValue, bool owned)
{
    if (ownsMaxValue && maxValue != newValue)
        delete maxValue;
    maxValue = newValue;
    ownsMaxValue = owned && newValue != nullptr;
}

std::unique_ptr<YValueProperty> YValueControl::CreateValue(const YControlTypeRegistry& registry, const YXMLNode& element)
{
    const YString typeName = element.GetRequiredAttribute(YHashedName("type")).GetString();
    // A name that is not registered and a factory of another kind both end as null here, because
    // dynamic_cast passes a null pointer through.
    const auto* factory = dynamic_cast<const YValueTypeFactory*>(registry.FindValueType(typeName.GetRef()));
    if (factory == nullptr)
        return nullptr;
    return factory->CreateProperty(element);
}

void YValueControl::LoadDefinition(const YXMLNode& definition)
{
    YStatic::LoadDefinition(definition);
    // Owned values of an earlier definition go; a value given by the owner stays bound unless
    // the definition describes one. The first element of each name counts.
    if (ownsValue)
        SetValue(nullptr, false);
    if (ownsMaxValue)
        SetMaxValue(nullptr, false);
    const YControlTypeRegistry& registry = EnsureGuiDefinitionRegistry();
    const YXMLNode* valueElement = nullptr;
    const YXMLNode* maxValueElement = nullptr;
    for (const YXMLNode* child = definition.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (valueElement == nullptr && CompareNoCase(child->GetName(), YString(kLiteral, "value")) == 0)
            valueElement = child;
        else if (maxValueElement == nullptr && CompareNoCase(child->GetName(), YString(kLiteral, "maxvalue")) == 0)
            maxValueElement = child;
    }
    // An element of unknown type yields null, and SetValue then unbinds even a value the owner had
    // given. Without the element that value stays bound.
    if (valueElement != nullptr)
        SetValue(CreateValue(registry, *valueElement).release(), true);
    if (maxValueElement != nullptr)
        SetMaxValue(CreateValue(registry, *maxValueElement).release(), true);
}

} // namespace corvale
