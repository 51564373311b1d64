#include "gui/definitions/YGuiDefinitionTypes.h"

#include "core/YException.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YLayout.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/definitions/YDefinitionValueTypes.h"
#include "io/YXMLNode.h"
#include "module/YSharedResources.h"

namespace corvale
{
namespace
{

int32_t gDefinitionDepth = 0;
int32_t gDefinitionControls = 0;

// A control type whose class is not part of the toolkit yet.
class YUnavailableElementFactory final : public YControlTypeFactory
{
public:
    using YControlTypeFactory::YControlTypeFactory;

    YControl* Create(YControl*, const YXMLNode&, int32_t) override
    {
        YString message(kLiteral, "Element type \"");
        message.Append(GetTypeName().GetRef());
        message.Append("\" is not available yet.");
        throw YException(message, kErrorGeneral);
    }
};

// The plain control base under a control type ("control", "display", "editor").
class YPlainControlFactory final : public YControlTypeFactory
{
public:
    YPlainControlFactory(const YString& typeName, int32_t type) : YControlTypeFactory(typeName), controlType(type) {}

    YControl* Create(YControl* owner, const YXMLNode& element, int32_t inLayout) override
    {
        YDefinitionLoadScope::CountControl();
        auto* control = new YControl(owner, YString());
        control->controlType = controlType;
        control->LoadDefinition(element);
        if (inLayout != 0 && owner->GetClientControl() != control && !owner->GetLayouts().IsEmpty())
        {
            YLayout* layout = owner->GetLayouts()[owner->GetLayouts().Count() - 1];
            layout->Add(control);
            layout->LoadControlDefinition(control, element);
        }
        return control;
    }

private:
    int32_t controlType;
};

// A layout type: the layout is made on the owner (its newest), reads its attributes, and the
// element's children become the owner's controls in this layout.
class YLayoutFactory final : public YControlTypeFactory
{
public:
    using Maker = YLayout* (*)(YControl* owner);

    YLayoutFactory(const YString& typeName, Maker layoutMaker) : YControlTypeFactory(typeName), maker(layoutMaker) {}

    YControl* Create(YControl* owner, const YXMLNode& element, int32_t) override
    {
        YLayout* layout = maker(owner);
        layout->LoadDefinition(element);
        CreateDefinitionChildren(owner, element, true);
        return nullptr;
    }

private:
    Maker maker;
};

const char* const kUnavailableControls[] = {
    "panel",    "container",  "static",      "label",       "multilinestatic", "button",    "repeaterbutton",
    "checkbox", "comboedit",  "edit",        "multilineedit", "tabset",        "listbox",   "treecontrol",
    "menubar",  "progressbar", "scrollbar",  "tracker",     "vtracker",        "rotator",   "knob",
    "valuebutton", "zoomer",  "splitter",    "switcher",    "selector",        "directorytree", "coloreditor",
    "colorselectbutton", "filelistbox", "fileselector", "grapheditor", "signalgeneratoreditor", "vector2deditor"};

} // namespace

YDefinitionLoadScope::YDefinitionLoadScope()
{
    if (gDefinitionDepth == 0)
        gDefinitionControls = 0;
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

void RegisterGuiDefinitionTypes(YControlTypeRegistry& registry)
{
    const auto layout = [&registry](const char* name, YLayoutFactory::Maker maker) {
        registry.RegisterElementType(new YLayoutFactory(YString(kLiteral, name), maker));
    };
    layout("grid", [](YControl* owner) -> YLayout* { return new YGridLayout(owner, 1); });
    layout("top", [](YControl* owner) -> YLayout* { return new YSideLayout(owner, 2); });
    layout("left", [](YControl* owner) -> YLayout* { return new YSideLayout(owner, 0); });
    layout("right", [](YControl* owner) -> YLayout* { return new YSideLayout(owner, 1); });
    layout("bottom", [](YControl* owner) -> YLayout* { return new YSideLayout(owner, 3); });
    layout("corner", [](YControl* owner) -> YLayout* { return new YCornerLayout(owner); });
    layout("vertical", [](YControl* owner) -> YLayout* { return new YStackLayout(owner, 1); });
    layout("horizontal", [](YControl* owner) -> YLayout* { return new YStackLayout(owner, 0); });
    layout("overlay", [](YControl* owner) -> YLayout* { return new YOverlayLayout(owner, true); });
    layout("occupyborder", [](YControl* owner) -> YLayout* { return new YOccupyBorderLayout(owner); });

    registry.RegisterElementType(new YPlainControlFactory(YString(kLiteral, "control"), 4));
    // The rest follow the registration order: "panel", then "display" and "editor" before
    // "container".
    registry.RegisterElementType(new YUnavailableElementFactory(YString(kLiteral, kUnavailableControls[0])));
    registry.RegisterElementType(new YPlainControlFactory(YString(kLiteral, "display"), 5));
    registry.RegisterElementType(new YPlainControlFactory(YString(kLiteral, "editor"), 6));
    for (size_t i = 1; i < std::size(kUnavailableControls); ++i)
        registry.RegisterElementType(new YUnavailableElementFactory(YString(kLiteral, kUnavailableControls[i])));

    RegisterDefinitionValueTypes(registry);
}

const YControlTypeRegistry& EnsureGuiDefinitionRegistry()
{
    YControlTypeRegistry& registry = YSharedResources::Get().EnsureControlTypeRegistry();
    if (!registry.HasBuiltInTypes())
    {
        try
        {
            RegisterGuiDefinitionTypes(registry);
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
