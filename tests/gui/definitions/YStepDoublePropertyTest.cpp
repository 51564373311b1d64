/*
 * Builds value properties from small XML snippets, enters text into them and compares the number
 * they then hold. A snippet runs through the XML parser and YValueControl::CreateValue, so
 * attribute parsing, the choice of step, rounding and range limits are tested in one pass. The
 * last test gives a shape position the same kinds of step, because it treats unusable ones
 * differently.
 */
#include "gui/definitions/YGuiDefinitionTypes.h"
#include "gui/standard/buttons/YValueControl.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "io/xml/YXMLReader.h"
#include "modulators/YShapeMorphParameter.h"
#include "plugin/parameters/YStepDoubleProperty.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace corvale
{
namespace step_double_property_test
{

std::unique_ptr<YValueProperty> MakeValue(const std::string& attributes)
{
    const std::string text = "<value " + attributes + "/>";
    YMemoryStream stream;
    // The stream is handed a pointer to the bytes of the local text, so text has to stay alive and
    // unchanged until ParseXML is done.
    stream.AttachBuffer(static_cast<const void*>(text.data()), static_cast<int64_t>(text.size()));
    YXMLNode element;
    ParseXML(element, stream);
    return YValueControl::CreateValue(EnsureGuiDefinitionRegistry(), element);
}

// Enters the value through SetText, so the text conversion is part of what is tested. The
// static_cast is unchecked: pass only properties that derive from YNumberProperty.
double Entered(YValueProperty& property, const char* text)
{
    property.SetText(YString(text));
    return static_cast<YNumberProperty&>(property).Get();
}

TEST(YStepDoublePropertyTest, TheValueTypeStartsOnAHundredthGridFromZeroToOne)
{
    auto made = MakeValue("type=\"stepdouble\"");
    auto* stepped = dynamic_cast<YStepDoubleProperty*>(made.get());
    ASSERT_NE(stepped, nullptr);
    EXPECT_EQ(stepped->GetKey(), YTinyString::Literal("value"));
    EXPECT_DOUBLE_EQ(stepped->Get(), 0.0);
    EXPECT_DOUBLE_EQ(stepped->minimum, 0.0);
    EXPECT_DOUBLE_EQ(stepped->maximum, 1.0);
    EXPECT_DOUBLE_EQ(stepped->defaultValue, 0.0);
    EXPECT_DOUBLE_EQ(stepped->fineIncrement, 0.00025);
    EXPECT_DOUBLE_EQ(stepped->coarseIncrement, 0.0025);
    EXPECT_DOUBLE_EQ(stepped->GetStepSize(), 0.01);
}

TEST(YStepDoublePropertyTest, ValuesRoundHalfUpToTheStepThenStayInTheRange)
{
    struct Case
    {
        const char* attributes;
        const char* entered;
        double held;
    };
    // The grid counts from 0, not from the minimum: with -10 to 10 and step 4, 9.5 / 4 = 2.375
    // rounds to 2 and gives 8, which is not on a grid starting at -10. 1e-320 is positive but
    // below the normal range of a double, and is turned down like 0.
    const Case cases[] = {
        {"", "0.12345", 0.12},
        {"", "0.125", 0.13},
        {"", "1.004", 1.0},
        {"", "1.006", 1.0},
        {"", "-0.004", 0.0},
        {"", "-0.3", 0.0},
        {"", "1e308", 1.0}, // the rounding overflows: only the range applies
        {"step=\"0.25\"", "0.3", 0.25},
        {"step=\"0.25\"", "0.4", 0.5},
        {"min=\"-10\" max=\"10\" step=\"4\"", "9.5", 8.0},
        {"min=\"-10\" max=\"10\" step=\"4\"", "10", 10.0}, // 12, back into the range
        {"min=\"-10\" max=\"10\" step=\"4\"", "-5.9", -4.0},
        // A step that is not finite or not above 0 keeps the hundredth.
        {"step=\"0\"", "0.123", 0.12},
        {"step=\"-0.5\"", "0.123", 0.12},
        {"step=\"inf\"", "0.123", 0.12},
        {"step=\"nan\"", "0.123", 0.12},
        {"step=\"1e-320\"", "0.123", 0.12},
        {"step=\"x\"", "0.123", 0.12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.attributes << " / " << c.entered);
        auto made = MakeValue(std::string("type=\"stepdouble\" ") + c.attributes);
        ASSERT_NE(made, nullptr);
        // 12 * 0.01 need not be the same double as the literal 0.12, hence the small tolerance.
        EXPECT_NEAR(Entered(*made, c.entered), c.held, 1e-12);
    }
    // Rounded once, the value stays.
    auto made = MakeValue("type=\"stepdouble\"");
    Entered(*made, "1.004");
    made->Validate();
    EXPECT_DOUBLE_EQ(static_cast<YNumberProperty&>(*made).Get(), 1.0);
}

TEST(YStepDoublePropertyTest, TheShapePositionTakesOnlyUsableStepsToo)
{
    struct Case
    {
        const char* step;
        double held; // after entering 5.33
    };
    // There is no fallback grid here: an absent or unusable step leaves 5.33 unrounded. With 0.5,
    // 5.33 / 0.5 = 10.66 rounds to 11, which gives 5.5.
    const Case cases[] = {{"", 5.33}, {"step=\"0.5\"", 5.5}, {"step=\"0\"", 5.33},
                          {"step=\"-2\"", 5.33}, {"step=\"inf\"", 5.33}, {"step=\"1e-320\"", 5.33}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.step);
        auto made = MakeValue(std::string("type=\"signalgeneratorshape\" ") + c.step);
        auto* shape = dynamic_cast<YShapeMorphProperty*>(made.get());
        ASSERT_NE(shape, nullptr);
        EXPECT_DOUBLE_EQ(shape->defaultValue, 5.0);
        EXPECT_DOUBLE_EQ(shape->maximum, 15.0);
        EXPECT_NEAR(Entered(*made, "5.33"), c.held, 1e-12);
        EXPECT_NEAR(Entered(*made, "15.2"), 15.0, 1e-12);
    }
}

} // namespace step_double_property_test
} // namespace corvale
