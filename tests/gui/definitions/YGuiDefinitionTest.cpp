/*
 * Checks how XML definitions turn into controls and values. Control elements and value types are
 * found by name in a registry; LoadDefinition then creates the children and reads their
 * attributes, while YValueControl::CreateValue builds a value from a single element. Most tests
 * parse a text into an XML node, load it into a fresh root and look at the children by index. Much
 * of the coverage is about input that does not fit: unknown names, numbers out of range, missing
 * attributes and definitions that are too deep or too large.
 */
#include "gui/definitions/YGuiDefinitionTypes.h"

#include "core/YException.h"
#include "gui/composition/YGuiElementTypes.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YControlItem.h"
#include "gui/definitions/YDefinitionValueTypes.h"
#include "gui/graphs/generators/YSignalGeneratorEditor.h"
#include "gui/standard/buttons/YValueControl.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "io/xml/YXMLReader.h"
#include "plugin/properties/YInt64Property.h"
#include "plugin/properties/YIntegerProperty.h"
#include "plugin/parameters/YNumberProperty.h"
#include "plugin/parameters/YStepDoubleProperty.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace corvale
{
namespace gui_definition_test
{

namespace cf = control_flags;

// The stream works on text's own buffer and is gone when this returns, so the parsed tree in root
// is what the tests go on with.
void Parse(YXMLNode& root, const std::string& text)
{
    YMemoryStream stream;
    stream.AttachBuffer(static_cast<const void*>(text.data()), static_cast<int64_t>(text.size()));
    ParseXML(root, stream);
}

// A value element of the given attributes, through the registry as a value control reads it.
std::unique_ptr<YValueProperty> MakeValue(const std::string& attributes)
{
    // The element ends with this function while the value is returned, so callers read the value
    // without its definition. An unknown type gives null; a missing type throws.
    YXMLNode element;
    Parse(element, "<value " + attributes + "/>");
    return YValueControl::CreateValue(EnsureGuiDefinitionRegistry(), element);
}

TEST(YGuiDefinitionTest, RegistryHoldsEveryNameInItsBucketOrder)
{
    // A registry of its own, so the second "grid" added below does not reach the one MakeValue
    // uses.
    YControlTypeRegistry registry;
    RegisterGuiDefinitionTypes(registry);
    EXPECT_EQ(registry.GetElementCount(), 47);
    EXPECT_EQ(registry.GetValueCount(), 30);
    const YControlTypeRegistry::Bucket& bucket17 = registry.GetElementBucket(17);
    std::u16string names;
    for (YControlTypeFactory* factory : bucket17)
        names += factory->GetTypeName().ToU16String() + u" ";
    // Pins both which names share this bucket and the order in which they are walked.
    EXPECT_EQ(names, u"grid menubar occupyborder repeaterbutton ");
    EXPECT_EQ(registry.GetValueBucket(2).Count(), 7);
    // Lookup ignores case but not a trailing space. Elements and values are kept apart: int32 is a
    // value type, so it is not found as an element.
    EXPECT_NE(registry.FindElementType(YString("GRID").GetRef()), nullptr);
    EXPECT_EQ(registry.FindElementType(YString("grid ").GetRef()), nullptr);
    EXPECT_EQ(registry.FindElementType(YString("int32").GetRef()), nullptr);
    // A name registered again keeps both creators.
    registry.RegisterElementType(new YControlTypeFactory(YString("grid")));
    EXPECT_EQ(registry.GetElementCount(), 48);
    EXPECT_EQ(registry.GetElementBucket(17).Count(), 5);
}

// An item without a colour of its own takes the control's colorize and its owner in AddItem, so
// colorize is set before the items are added. The second item's colour has alpha 0x80, and being
// partly transparent is not enough to have it replaced.
TEST(YGuiDefinitionTest, ItemsTakeTheControlsColorizeWhenTransparent)
{
    YControl control;
    control.colorize = 0xFF112233u;
    auto* plain = new YControlItem(nullptr, YString("plain"), YSharedCaption(), 0);
    auto* coloured = new YControlItem(nullptr, YString("coloured"), YSharedCaption(), 0);
    coloured->color = 0x80FF0000u;
    control.AddItem(plain);
    control.AddItem(coloured);
    EXPECT_EQ(plain->owner, &control);
    EXPECT_EQ(plain->color, 0xFF112233u);
    EXPECT_EQ(coloured->color, 0x80FF0000u);
}

TEST(YGuiDefinitionTest, SignalGeneratorEditorElementBuildsTheEditor)
{
    YXMLNode definition;
    Parse(definition, "<window><control id=\"a\"/><signalgeneratoreditor id=\"b\"/></window>");
    YControl root;
    // The element name selects the class of the child, and children keep the order of the
    // definition.
    root.LoadDefinition(definition);
    ASSERT_EQ(root.GetChildCount(), 2);
    EXPECT_EQ(root.GetChild(0)->GetName(), "a");
    EXPECT_NE(dynamic_cast<YSignalGeneratorEditor*>(root.GetChild(1)), nullptr);
    EXPECT_EQ(root.GetChild(1)->GetName(), "b");
}

// Geometry beyond what 32 bits hold, or a negative size, would wrap into negative sizes and
// extents that overflow the layouts: each value stops at its limit instead.
TEST(YGuiDefinitionTest, GeometryAttributesStopAtTheirLimits)
{
    YXMLNode definition;
    // Several values would change their meaning in 32 bits: 2187467294 would become negative,
    // 4294967296 would become 0 and 2147483648 would become -2147483648. 70000 does fit, but lies
    // above the limit of 65536.
    Parse(definition, "<window><control sizex=\"2187467294\" sizey=\"-5\" posx=\"-99999999999\" posy=\"70000\""
                      " minclientsizex=\"4294967296\" minclientsizey=\"-1\" layoutratiox=\"3000000000\""
                      " layoutratioy=\"-100\" layoutborderx=\"-3\" layoutbordery=\"2147483648\"/></window>");
    YControl root;
    root.LoadDefinition(definition);
    ASSERT_EQ(root.GetChildCount(), 1);
    const YControl* control = root.GetChild(0);
    EXPECT_EQ(control->size, (YSize{65536, 0}));
    // Only the position may be negative, down to -65536; sizes, ratios and borders stop at 0.
    EXPECT_EQ(control->position, (YPoint{-65536, 65536}));
    EXPECT_EQ(control->minimalClientSize, (YSize{65536, 0}));
    EXPECT_EQ(control->layoutRatio, (YPoint{65536, 0}));
    EXPECT_EQ(control->layoutBorder, (YPoint{0, 65536}));
}

TEST(YGuiDefinitionTest, CommonAttributesInTheirOrder)
{
    YXMLNode definition;
    // The int32 element names a value type, so it is skipped without an error and five children
    // remain. Attribute names are matched in either case, as "ControlType" and "SizeX" show.
    Parse(definition, "<window>"
                      "<control id=\"plain\"/>"
                      "<display id=\"d\" ControlType=\"\" font=\"nosuch\" SizeX=\"40\" sizey=\"12.6\" layoutplacement=\"xxx\""
                      " caption=\"Hi\" visible=\"0\" tabstop=\"0\" colorize=\"ff000080\" help=\"Text\" useparenthelp=\"1\"/>"
                      "<editor id=\"e\" controltype=\"PANEL\" captiontype=\"large\" font=\"large2\" showhelp=\"0\"/>"
                      "<control id=\"c1\" clientlayout=\"1\"/><control id=\"c2\" clientlayout=\"1\"/>"
                      "<int32 id=\"skipped\"/>"
                      "</window>");
    YControl root;
    root.LoadDefinition(definition);
    ASSERT_EQ(root.GetChildCount(), 5);
    YControl* plain = root.GetChild(0);
    // Without the attribute the type is 4. This differs from an empty attribute, which gives 2 on
    // the next control.
    EXPECT_EQ(plain->controlType, 4);
    EXPECT_EQ(plain->layoutPlacement, 1);
    EXPECT_TRUE(plain->IsVisible());
    EXPECT_EQ(plain->captionType, 0);

    YControl* display = root.GetChild(1);
    EXPECT_EQ(display->controlType, 2); // an empty name gives "window"
    // An unknown font name ends at index 0 and does not fail the load.
    EXPECT_EQ(display->fontIndex, 0);
    EXPECT_EQ(display->size.width, 40);
    EXPECT_EQ(display->size.height, 12); // a text reads its leading integer
    EXPECT_EQ(display->layoutPlacement, 7);
    EXPECT_EQ(display->GetCaptionText(), "Hi");
    EXPECT_EQ(display->captionType, 2);
    EXPECT_FALSE(display->IsVisible());
    EXPECT_FALSE(display->HasFlag(cf::kTabStop));
    EXPECT_NE(display->colorize, 0x808080u);
    EXPECT_EQ(display->help, "Text");
    EXPECT_TRUE(display->HasFlag(cf::kUseParentHelp));
    EXPECT_NE(display->helpFlags & cf::kHelpShow, 0);

    YControl* editor = root.GetChild(2);
    // "PANEL" is found despite its upper case.
    EXPECT_EQ(editor->controlType, 3);
    EXPECT_EQ(editor->captionType, 3);
    EXPECT_EQ(editor->fontIndex, 5);
    EXPECT_NE(editor->helpFlags & cf::kHelpShow, 0); // "showhelp" 0 keeps the constructor's flag

    // Two controls ask to be the client control. The later one wins, and the earlier one is left
    // without kInLayout.
    EXPECT_EQ(root.GetClientControl(), root.GetChild(4));
    EXPECT_FALSE(root.GetChild(3)->HasFlag(cf::kInLayout));
    EXPECT_TRUE(root.GetChild(4)->HasFlag(cf::kInLayout));
}

// Both limits end the load with an exception, so a definition cannot exhaust the stack by nesting
// or create controls without bound.
TEST(YGuiDefinitionTest, NestingAndControlCountAreLimited)
{
    std::string deep;
    for (int i = 0; i < 80; ++i)
        deep += "<control>";
    for (int i = 0; i < 80; ++i)
        deep += "</control>";
    YXMLNode definition;
    Parse(definition, deep);
    YControl root;
    EXPECT_THROW(root.LoadDefinition(definition), YException);

    std::string wide = "<window>";
    for (int i = 0; i < 10001; ++i)
        wide += "<control/>";
    wide += "</window>";
    YXMLNode many;
    Parse(many, wide);
    YControl second;
    EXPECT_THROW(second.LoadDefinition(many), YException);
    // The control after the 10000th throws, and those created before it stay: a failed load is not
    // rolled back.
    EXPECT_EQ(second.GetChildCount(), 10000);
    // The limit counts one load: a new load starts again.
    YXMLNode small;
    Parse(small, "<window><control/></window>");
    // Loaded right after a load that threw, so this also shows that an aborted count does not
    // carry over.
    YControl third;
    third.LoadDefinition(small);
    EXPECT_EQ(third.GetChildCount(), 1);
}

TEST(YGuiDefinitionTest, ValueTypesByName)
{
    auto value = MakeValue("type=\"INT32\" min=\"-5\" max=\"5\"");
    ASSERT_NE(dynamic_cast<YIntegerProperty*>(value.get()), nullptr);
    // An unknown type gives null, while a missing type attribute is an error and throws, as
    // checked next.
    EXPECT_EQ(MakeValue("type=\"nosuch\""), nullptr);
    YXMLNode untyped("value");
    try
    {
        YValueControl::CreateValue(EnsureGuiDefinitionRegistry(), untyped);
        FAIL() << "no exception";
    }
    catch (const YException& error)
    {
        EXPECT_EQ(error.GetMessage(), "Could not find required attribute (type).");
    }

    auto wide = MakeValue("type=\"int64\" min=\"-5\" max=\"5\"");
    auto* int64 = dynamic_cast<YInt64Property*>(wide.get());
    ASSERT_NE(int64, nullptr);
    EXPECT_EQ(int64->Get(), 0);
    EXPECT_EQ(int64->fineIncrement, 1);
    EXPECT_EQ(int64->coarseIncrement, 10);
    // Without a value attribute it starts at 0, the middle of -5 to 5: (0 + 5) / 10 = 0.5. Both
    // ends count as steps, which makes 11.
    EXPECT_DOUBLE_EQ(int64->GetNormalized(), 0.5);
    EXPECT_EQ(int64->GetStepCount(), 11);

    auto narrow = MakeValue("type=\"int16\" max=\"70000\" value=\"70000\"");
    auto* int16 = dynamic_cast<YInt16Property*>(narrow.get());
    ASSERT_NE(int16, nullptr);
    // Unlike the geometry attributes, the limit is cut to 16 bits and not held at the largest
    // value: 70000 - 65536 = 4464. The value is cut in the same way, so the two still agree.
    EXPECT_EQ(int16->maximum, 4464);
    EXPECT_EQ(int16->Get(), 4464);

    auto frequency = MakeValue("type=\"frequency\"");
    // Without a value attribute it starts at 20, which does not count as its default.
    EXPECT_FALSE(frequency->IsDefault());
    EXPECT_EQ(frequency->GetStoredText(), "20");

    auto stepped = MakeValue("type=\"stepdouble\" value=\"0.3\" step=\"0.5\"");
    auto* step = dynamic_cast<YStepDoubleProperty*>(stepped.get());
    ASSERT_NE(step, nullptr);
    // Loading keeps 0.3 although it lies off the step grid. Validate moves it to the nearest
    // multiple of the step: 0.3 / 0.5 = 0.6, rounded to 1, gives 0.5.
    EXPECT_DOUBLE_EQ(step->Get(), 0.3);
    step->Validate();
    EXPECT_DOUBLE_EQ(step->Get(), 0.5);
    auto keepStep = MakeValue("type=\"stepdouble\" step=\"0\"");
    // A step of 0 is not taken over; the value keeps its step of 0.01.
    EXPECT_DOUBLE_EQ(dynamic_cast<YStepDoubleProperty*>(keepStep.get())->GetStepSize(), 0.01);
}

TEST(YGuiDefinitionTest, EnumerationsByName)
{
    struct Case
    {
        const char* attributes;
        const char* text;
        bool isDefault;
    };
    // A name given as value or default is also what IsDefault compares with, so those rows expect
    // true, while stdcolor without a value does not start at its default. Texts come back in the
    // list's own spelling: "german" gives "German". A country name has to be written without
    // spaces, so "United Kingdom" ends at "Default".
    const Case cases[] = {
        {"type=\"stdcolor\"", "text", false},
        {"type=\"stdcolor\" value=\"purple\"", "shape", true},
        {"type=\"stdbitmap\" value=\"nosuch\"", "yes", true},
        {"type=\"language\" default=\"german\"", "German", true},
        {"type=\"controltype\" value=\"\"", "window", true},
        {"type=\"country\" value=\"United Kingdom\"", "Default", true},
        {"type=\"country\" value=\"UnitedStatesMinorOutlyingIslands\"", "UnitedStatesMinorOutlyingIslands", true},
        {"type=\"stdicon\" value=\"ROTATE-LEFT\"", "rotate-left", true},
        {"type=\"stdicon\" value=\"controlitem\"", "left", true},
        {"type=\"checkboxstate\" value=\"grayed\"", "grayed", true},
    };
    for (const Case& c : cases)
    {
        // Adds the attributes to each failure message, as all rows share the same checks.
        SCOPED_TRACE(c.attributes);
        auto value = MakeValue(c.attributes);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->GetText(), c.text);
        EXPECT_EQ(value->GetStoredText(), c.text);
        EXPECT_EQ(value->IsDefault(), c.isDefault);
    }
    // The numbers are positions in the name lists, so inserting or reordering names breaks these
    // checks.
    EXPECT_EQ(definition_names::FindLanguage(YString("eNgLiSh")), 31);
    EXPECT_EQ(definition_names::FindLanguage(YString("C")), 1);
    EXPECT_EQ(definition_names::FindCountry(YString("UnitedStates")), 225);

    auto modal = MakeValue("type=\"modalvalue\"");
    // "ok" at a quarter and "cancel" at a half fit positions 1 and 2 on a scale of four steps.
    EXPECT_DOUBLE_EQ(modal->ParseNormalized(YString("ok")), 0.25);
    EXPECT_TRUE(modal->SetNormalized(0.5));
    EXPECT_EQ(modal->GetText(), "cancel");
    // A fresh value cannot go down: Step returns false and does not wrap round to the other end.
    EXPECT_FALSE(MakeValue("type=\"modalvalue\"")->Step(-1, 0));

    auto cursor = MakeValue("type=\"stdcursor\" value=\"hollow\"");
    EXPECT_EQ(cursor->GetStepCount(), 16);
    // One step moves to the next name in the list, from hollow to dropaccepted.
    EXPECT_TRUE(cursor->Step(1, 0));
    EXPECT_EQ(cursor->GetText(), "dropaccepted");
    EXPECT_TRUE(cursor->SetText(YString("dropaccepted")));
    EXPECT_EQ(cursor->GetText(), "arrow");
}

// The value and maxvalue elements each create a property that the control then owns.
TEST(YGuiDefinitionTest, ValueControlOwnsItsValues)
{
    YXMLNode definition;
    Parse(definition, "<knob><value type=\"int\" max=\"10\" value=\"3\"/><maxvalue type=\"percents\"/></knob>");
    YControl root;
    auto* control = new YValueControl(&root, YString(), nullptr, false);
    control->LoadDefinition(definition);
    ASSERT_NE(control->GetValue(), nullptr);
    EXPECT_EQ(control->GetValue()->GetStoredText(), "3");
    ASSERT_NE(control->GetMaxValue(), nullptr);
    // A second definition replaces the owned values; an unknown type leaves none.
    YXMLNode second;
    Parse(second, "<knob><value type=\"nosuch\"/></knob>");
    control->LoadDefinition(second);
    EXPECT_EQ(control->GetValue(), nullptr);
    // The second definition has no maxvalue at all, yet the old one is gone: loading drops both
    // values, not just those it replaces.
    EXPECT_EQ(control->GetMaxValue(), nullptr);
}

} // namespace gui_definition_test
} // namespace corvale
