/*
 * Maps the element names of the definition language to the code that builds them, and registers
 * the result in a type registry. Two factories do the work: one builds a control through a maker
 * function and places it in a layout, the other adds a layout to the owner and then creates the
 * element's children on that same owner. Order carries the link between them: a layout has to
 * exist before its children are made, because a control is placed in its owner's newest layout.
 * Layouts are registered first, then the controls, then the value types.
 */
#include "gui/composition/YGuiElementTypes.h"

#include "core/YException.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YLayout.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/definitions/YDefinitionValueTypes.h"
#include "gui/definitions/YGuiDefinitionTypes.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/dialogs/YValueEditorMakers.h"
#include "gui/graphs/envelopes/YEnvelopeEditor.h"
#include "gui/graphs/generators/YSignalGeneratorEditor.h"
#include "gui/standard/edits/YComboEdit.h"
#include "gui/standard/lists/YDefinitionListBox.h"
#include "gui/standard/lists/YDefinitionTreeControl.h"
#include "gui/standard/lists/YDirectoryTree.h"
#include "gui/standard/buttons/YKnob.h"
#include "gui/standard/lists/YMenuList.h"
#include "gui/standard/containers/YScrollBar.h"
#include "gui/standard/edits/YSelector.h"
#include "gui/composition/YStandardElementMakers.h"
#include "gui/standard/containers/YSwitcher.h"
#include "gui/standard/lists/YTabSet.h"
#include "gui/standard/buttons/YTracker.h"
#include "gui/standard/buttons/YValueButton.h"
#include "gui/standard/buttons/YVerticalSlider.h"
#include "gui/standard/containers/YZoomer.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{
namespace
{

// A control element type: counts the control, lets the maker build it under the owner from the
// element, and places it in the owner's newest layout. A type without a maker is one whose class
// is not part of the toolkit yet.
class YControlElementFactory final : public YControlTypeFactory
{
public:
    YControlElementFactory(const YString& typeName, YDefinitionControlMaker controlMaker)
        : YControlTypeFactory(typeName), maker(controlMaker)
    {
    }

    // Returns the new control, already loaded by its maker and placed. inLayout is handed on
    // untouched to the placement.
    YControl* Create(YControl* owner, const YXMLNode& element, int32_t inLayout) override
    {
        // Checked before anything is counted or built, so an unavailable type fails with its name
        // in the message and leaves the owner and the control count as they were.
        if (maker == nullptr)
        {
            YString message(kLiteral, "Element type \"");
            message.Append(GetTypeName().GetRef());
            message.Append("\" is not available yet.");
            throw YException(message, kErrorGeneral);
        }
        YDefinitionLoadScope::CountControl();
        YControl* control = maker(owner, element);
        // Placement needs the finished control, so it follows the maker; the same element is read
        // twice, by the maker for the control and here for its place.
        PlaceDefinitionControl(owner, control, element, inLayout);
        return control;
    }

private:
    YDefinitionControlMaker maker;
};

// The plain control base under a control type ("control", "display", "editor").
template <int32_t ControlType>
YControl* MakePlainControl(YControl* owner, const YXMLNode& element)
{
    // ControlType is 4 for "control", 5 for "display" and 6 for "editor", as the registrations
    // below pass it. All three are the same class and differ in this number alone.
    auto* control = new YControl(owner, YString());
    // Set ahead of LoadDefinition, so the type is already in place while the attributes are read.
    control->controlType = ControlType;
    control->LoadDefinition(element);
    return control;
}

// A layout type: the layout is made on the owner (its newest), reads its attributes, and the
// element's children become the owner's controls in this layout.
class YLayoutFactory final : public YControlTypeFactory
{
public:
    using Maker = YLayout* (*)(YControl* owner);

    YLayoutFactory(const YString& typeName, Maker layoutMaker) : YControlTypeFactory(typeName), maker(layoutMaker) {}

    // The children get the owner as their parent, not the layout, which is no control itself. That
    // is also why the result is null: a caller must not take null from a layout type for a
    // failure. The unnamed last parameter is not used.
    YControl* Create(YControl* owner, const YXMLNode& element, int32_t) override
    {
        // Made before the children, which look for the owner's newest layout; creating them first
        // would put them in an earlier one.
        YLayout* layout = maker(owner);
        layout->LoadDefinition(element);
        CreateDefinitionChildren(owner, element, true);
        return nullptr;
    }

private:
    // A bare function pointer, so a maker cannot carry state; what varies between layout types has
    // to be a constant inside the maker.
    Maker maker;
};

// One element name and the function that builds it. Two names may share a class through different
// makers, as "panel" and "container" do with YPanel, or "rotator" and "knob" with YKnob.
struct YControlElementRow
{
    const char* name;
    YDefinitionControlMaker maker;
};

// The control element types after "control", in registration order. A null maker marks a type
// whose class is not there yet.
const YControlElementRow kControlElements[] = {
    {"panel", &YPanel::CreateFromDefinition},
    {"display", &MakePlainControl<5>},
    {"editor", &MakePlainControl<6>},
    {"container", &YPanel::CreateContainerFromDefinition},
    {"static", &YStaticText::CreateFromDefinition},
    {"label", &YLabel::CreateFromDefinition},
    {"multilinestatic", &YStaticText::CreateMultilineFromDefinition},
    {"button", &YButton::CreateFromDefinition},
    {"repeaterbutton", &YRepeaterButton::CreateFromDefinition},
    {"checkbox", &YCheckBox::CreateFromDefinition},
    {"comboedit", &YComboEdit::CreateFromDefinition},
    {"edit", &YEdit::CreateFromDefinition},
    {"multilineedit", &YEdit::CreateMultilineFromDefinition},
    {"tabset", &YTabSet::CreateFromDefinition},
    {"listbox", &YDefinitionListBox::CreateFromDefinition},
    {"treecontrol", &YDefinitionTreeControl::CreateFromDefinition},
    {"menubar", &YMenuList::CreateMenuBarFromDefinition},
    {"progressbar", &YProgressBar::CreateFromDefinition},
    {"scrollbar", &YScrollBar::CreateFromDefinition},
    {"tracker", &YTracker::CreateFromDefinition},
    {"vtracker", &YVerticalSlider::CreateFromDefinition},
    {"rotator", &YKnob::CreateRotatorFromDefinition},
    {"knob", &YKnob::CreateFromDefinition},
    {"valuebutton", &YValueButton::CreateFromDefinition},
    {"zoomer", &YZoomer::CreateFromDefinition},
    {"splitter", &YSplitter::CreateFromDefinition},
    {"switcher", &YSwitcher::CreateFromDefinition},
    {"selector", &YSelector::CreateFromDefinition},
    {"directorytree", &YDirectoryTree::CreateFromDefinition},
    {"coloreditor", &YColorEditor::CreateFromDefinition},
    {"colorselectbutton", &YColorSelectButton::CreateFromDefinition},
    {"filelistbox", &YFileListBox::CreateFromDefinition},
    {"fileselector", &YFileSelector::CreateFromDefinition},
    {"grapheditor", &YEnvelopeEditor::CreateFromDefinition},
    {"signalgeneratoreditor", &YSignalGeneratorEditor::CreateFromDefinition},
    {"vector2deditor", &YVectorEditor::CreateFromDefinition},
};

} // namespace

void RegisterGuiDefinitionTypes(YControlTypeRegistry& registry)
{
    // Wraps a layout maker in a factory and hands it to the registry as a raw pointer; no pointer
    // to it is kept here.
    const auto layout = [&registry](const char* name, YLayoutFactory::Maker maker) {
        registry.RegisterElementType(new YLayoutFactory(YString(kLiteral, name), maker));
    };
    // The return type is spelled out in these lambdas because they must convert to a function
    // pointer returning YLayout*; a deduced YGridLayout* would not match.
    layout("grid", [](YControl* owner) -> YLayout* { return new YGridLayout(owner, 1); });
    // The side numbers do not follow the order of the lines: left is 0, right 1, top 2 and bottom
    // 3.
    layout("top", [](YControl* owner) -> YLayout* { return new YSideLayout(owner, 2); });
    layout("left", [](YControl* owner) -> YLayout* { return new YSideLayout(owner, 0); });
    layout("right", [](YControl* owner) -> YLayout* { return new YSideLayout(owner, 1); });
    layout("bottom", [](YControl* owner) -> YLayout* { return new YSideLayout(owner, 3); });
    layout("corner", [](YControl* owner) -> YLayout* { return new YCornerLayout(owner); });
    // The stack's direction: 1 for vertical, 0 for horizontal.
    layout("vertical", [](YControl* owner) -> YLayout* { return new YStackLayout(owner, 1); });
    layout("horizontal", [](YControl* owner) -> YLayout* { return new YStackLayout(owner, 0); });
    layout("overlay", [](YControl* owner) -> YLayout* { return new YOverlayLayout(owner, true); });
    layout("occupyborder", [](YControl* owner) -> YLayout* { return new YOccupyBorderLayout(owner); });

    registry.RegisterElementType(new YControlElementFactory(YString(kLiteral, "control"), &MakePlainControl<4>));
    // A new control element needs just a row in the table; this loop registers the rows from top
    // to bottom.
    for (const YControlElementRow& row : kControlElements)
        registry.RegisterElementType(new YControlElementFactory(YString(kLiteral, row.name), row.maker));

    RegisterDefinitionValueTypes(registry);
}

} // namespace corvale
