/*
 * Drives list properties, which hold an index into named options, through positions, texts, steps,
 * stored elements and definitions. Plain lists get their names from kShapes through SetOptions,
 * which must come before names can be matched. The thread priority and detection mode properties
 * bring their own names and a fallback option for texts they don't know.
 */
#include "core/maps/YHashedName.h"
#include "io/xml/YXMLNode.h"
#include "plugin/properties/YListProperty.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvale
{
namespace list_property_test
{
namespace
{

std::u16string U(const YString& text) { return text.ToU16String(); }

const char* const kShapes[] = {"Sine", "Triangle", "Saw", "Square", "Ramp", "Noise", "Random"};

TEST(YListPropertyTest, NormalisedPositionsMapEvenly)
{
    struct Case
    {
        int32_t options;
        double position;
        int32_t index;
    };
    // The last three cases leave the usual ground: -4.0 and 9.0 land on the first and last option,
    // and a list without options answers 0.
    const Case cases[] = {{3, 0.5, 1}, {3, 1.0, 2}, {7, 0.99, 6}, {4, 1.0, 3}, {4, 0.3, 1}, {4, 0.125, 0},
                          {3, -4.0, 0}, {3, 9.0, 2}, {0, 0.7, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.options << " options at " << c.position);
        YListProperty list;
        list.SetOptions(kShapes, c.options);
        list.SetNormalized(c.position);
        EXPECT_EQ(list.Get(), c.index);
        // Reading back divides by options - 1 so that the last option sits at 1.0. A set position
        // need not return: 0.3 of four options picks index 1, which reads 1/3. One option would
        // divide by zero and has its own check below.
        if (c.options >= 2)
        {
            EXPECT_DOUBLE_EQ(list.GetNormalized(), double(c.index) / (c.options - 1));
        }
    }

    YListProperty single;
    single.SetOptions(kShapes, 1);
    EXPECT_DOUBLE_EQ(single.GetNormalized(), 0.0);
    YListProperty none;
    // Index 5 points past an empty list, so formatting has to answer without touching an option;
    // Validate then brings the index to 0.
    none.Write(5);
    EXPECT_EQ(U(none.FormatValue()), u"");
    none.Validate();
    EXPECT_EQ(none.Get(), 0);
}

TEST(YListPropertyTest, NamesAreReadCaseAndAccentInsensitively)
{
    YListProperty list;
    list.SetOptions(kShapes, 7);
    EXPECT_TRUE(list.SetText("SAW"));
    EXPECT_EQ(list.Get(), 2);
    EXPECT_TRUE(list.SetText(u"Tr\u00EFangle"));
    EXPECT_EQ(list.Get(), 1);
    EXPECT_FALSE(list.SetText("Pulse"));
    EXPECT_EQ(list.Get(), 1);
    // Square is index 3 of 0..6, hence 3 / 6. Since every number in 0..1 is a valid position, a
    // name without a match answers NaN.
    EXPECT_DOUBLE_EQ(list.ParseNormalized("square"), 0.5);
    EXPECT_TRUE(std::isnan(list.ParseNormalized("Pulse")));
    EXPECT_EQ(list.FindOption("noise"), 5);
    EXPECT_EQ(U(list.FormatNormalized(1.0)), u"Random");
}

TEST(YListPropertyTest, StepsAndCaptionsStayInsideTheList)
{
    YListProperty list;
    list.SetOptions(kShapes, 7);
    EXPECT_EQ(U(list.GetStepCaption(-3)), u"Sine");
    EXPECT_EQ(U(list.GetStepCaption(99)), u"Random");
    list.SetStep(42);
    EXPECT_EQ(list.Get(), 6);
    list.SetStep(-1);
    EXPECT_EQ(list.Get(), 0);
    list.Step(3, 5); // the shift is ignored
    EXPECT_EQ(list.Get(), 3);
    // Fine steps are not single options: -9 moves only two, from 3 to 1.
    list.FineStep(-9);
    EXPECT_EQ(list.Get(), 1);
    list.Step(100, 0);
    EXPECT_EQ(list.Get(), 6);
}

TEST(YListPropertyTest, StoresTheOptionNameAndLoadsTheDefaultWhenAbsent)
{
    YThreadPriorityProperty priority;
    priority.SetKey("Priority");
    YXMLNode element("Settings");
    YStoreContext storing(YStoreContext::kStoring, &element);
    priority.Store(storing);
    // Normal is the default, so nothing is written until another option is chosen.
    EXPECT_EQ(element.GetAttributeCount(), 0);
    // The element gets the option's own spelling, not the typed one.
    priority.SetText("critical");
    priority.Store(storing);
    EXPECT_EQ(U(element.GetAttributeString(YHashedName("Priority"), "")), u"Critical");

    YThreadPriorityProperty loaded;
    loaded.SetKey("Priority");
    YStoreContext loading(0, &element);
    loaded.Store(loading);
    EXPECT_EQ(U(loaded.GetText()), u"Critical");
    YXMLNode empty("Settings");
    YStoreContext loadingEmpty(0, &empty);
    loaded.Store(loadingEmpty);
    EXPECT_EQ(U(loaded.GetText()), u"Normal");
}

TEST(YListPropertyTest, EnumerationsFallBackOnUnknownNames)
{
    {
        YXMLNode definition("threadpriority");
        YThreadPriorityProperty priority;
        priority.LoadDefinition(definition);
        EXPECT_EQ(U(priority.GetText()), u"Normal");
        definition.SetAttribute(YHashedName("value"), YVariant("HIGH"));
        priority.LoadDefinition(definition);
        EXPECT_EQ(U(priority.GetText()), u"High");
        EXPECT_EQ(priority.defaultIndex, 4); // value without default
        definition.SetAttribute(YHashedName("value"), YVariant("Turbo"));
        priority.LoadDefinition(definition);
        EXPECT_EQ(U(priority.GetText()), u"Normal");
        EXPECT_TRUE(priority.SetText("idle"));
        // False because idle is already selected, not because the name is unknown.
        EXPECT_FALSE(priority.SetText("IDLE"));
    }
    YSampleDetectionModeProperty sample;
    sample.SetText("Quick");
    // Here a text without a match selects the fallback, whereas a plain YListProperty keeps its
    // selection.
    sample.SetText("");
    EXPECT_EQ(U(sample.GetText()), u"Accurate by pitch");
    YPitchDetectionModeProperty pitch;
    pitch.SetText("Loudest frequency");
    pitch.SetText("Zero crossings");
    EXPECT_EQ(U(pitch.GetText()), u"Robust");
    EXPECT_DOUBLE_EQ(pitch.ParseNormalized("Spectrum"), 0.5);
    pitch.SetNormalized(pitch.ParseNormalized("Spectrum"));
    EXPECT_EQ(U(pitch.GetText()), u"Spectrum");
    EXPECT_EQ(pitch.GetStepCount(), 3);
    EXPECT_EQ(pitch.GetInputFilter().GetKeyGroups(), 23);
}

} // namespace
} // namespace list_property_test
} // namespace corvale
