/*
 * Turns the children of a GUI definition element into controls through a process-wide registry of
 * factories. CreateDefinitionChildren opens a load scope, fetches the registry and lets the
 * factory found for each child build it. The registry is filled on first use by an installed
 * function, so that function must be set before the first definition is read. Two counters shared
 * by all nested scopes limit the depth and the number of controls.
 */
#include "gui/definitions/YGuiDefinitionTypes.h"

#include "core/YException.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YLayout.h"
#include "io/xml/YXMLNode.h"
#include "module/YSharedResources.h"

#include <atomic>

namespace corvale
{
namespace
{

int32_t gDefinitionDepth = 0;
int32_t gDefinitionControls = 0;
std::atomic<YGuiDefinitionTypesFiller> typesFiller{nullptr};

} // namespace

YGuiDefinitionTypesFiller SetGuiDefinitionTypesFiller(YGuiDefinitionTypesFiller filler) noexcept
{
    return typesFiller.exchange(filler);
}

YDefinitionLoadScope::YDefinitionLoadScope()
{
    // Depth 0 means a new load begins, so the count restarts here; nested scopes keep adding to
    // it.
    if (gDefinitionDepth == 0)
        gDefinitionControls = 0;
    // The check stands before the increment because a constructor that throws gets no destructor
    // call, and the depth would stay raised. The 64th nested scope enters at depth 63; the 65th
    // throws.
    if (gDefinitionDepth >= kMaxDepth)
        throw YException(YString(kLiteral, "The GUI definition nests more than 64 elements."), kErrorGeneral);
    ++gDefinitionDepth;
}

YDefinitionLoadScope::~YDefinitionLoadScope() { --gDefinitionDepth; }

void YDefinitionLoadScope::CountControl()
{
    if (gDefinitionControls >= kMaxControls)
        throw YException(YString(kLiteral, "The GUI definition holds more than 10,000 controls."), kErrorGeneral);
    ++gDefinitionControls;
}

void PlaceDefinitionControl(YControl* owner, YControl* control, const YXMLNode& element, int32_t inLayout)
{
    if (inLayout != 0 && owner->GetClientControl() != control && !owner->GetLayouts().IsEmpty())
    {
        YLayout* layout = owner->GetLayouts()[owner->GetLayouts().Count() - 1];
        layout->Add(control);
        layout->LoadControlDefinition(control, element);
    }
}

void CreateDefinitionChildren(YControl* owner, const YXMLNode& definition, bool inLayout)
{
    YDefinitionLoadScope scope;
    const YControlTypeRegistry& registry = EnsureGuiDefinitionRegistry();
    for (const YXMLNode* child = definition.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        YControlTypeFactory* factory = registry.Find(*child);
        if (factory != nullptr)
            factory->Create(owner, *child, inLayout ? 1 : 0);
    }
}

const YControlTypeRegistry& EnsureGuiDefinitionRegistry()
{
    YControlTypeRegistry& registry = YSharedResources::Get().EnsureControlTypeRegistry();
    if (!registry.HasBuiltInTypes())
    {
        const YGuiDefinitionTypesFiller filler = typesFiller.load();
        if (filler == nullptr)
            throw YException(YString(kLiteral, "The GUI element types are not installed."), kErrorGeneral);
        try
        {
            filler(registry);
            // Set only once the filler has returned, so a filling that throws is tried again on
            // the next call.
            registry.SetHasBuiltInTypes();
        }
        catch (...)
        {
            registry.Clear();
            throw;
        }
    }
    return registry;
}

} // namespace corvale
