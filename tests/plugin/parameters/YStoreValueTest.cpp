/*
 * Passes single values through a store context and checks both directions of one call: with
 * kStoring set it writes an attribute to the XML element, with flags 0 it reads the attribute
 * back. Saving is sparse, so a value equal to the default passed in adds no attribute, and loading
 * a missing key puts that default back. Switches, real numbers, integers, texts and colours have
 * their own rules for comparing, converting and limiting, which the tests pin down.
 */
#include "plugin/ParameterTestSupport.h"

#include "core/maps/YHashedName.h"
#include "dsp/colors/YColor.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YXMLNode.h"
#include "plugin/parameters/YIntegerParameter.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvale
{
namespace store_value_test
{
namespace
{

std::u16string U(const YString& text) { return text.ToU16String(); }

// The attribute's value as the element holds it, or null.
const YVariant* Stored(YXMLNode& element, const char* key) { return FindStoredValue(&element, key); }

TEST(YStoreValueTest, SwitchWritesOnlyAWayFromItsDefaultAndReadsTruthTexts)
{
    YToggleParameter toggle;
    bool on = false;
    toggle.Bind(&on);
    toggle.Setup(nullptr, "Freeze", "Freeze", "", false, 0, 0);

    YXMLNode element("Link");
    YStoreContext storing(YStoreContext::kStoring, &element);
    toggle.StoreValue(storing, "Invert", false);
    EXPECT_EQ(element.GetAttributeCount(), 0);
    on = true;
    toggle.StoreValue(storing, "Invert", false);
    ASSERT_NE(Stored(element, "Invert"), nullptr);
    EXPECT_EQ(Stored(element, "Invert")->GetType(), YVariantType::Int8);
    EXPECT_EQ(Stored(element, "Invert")->GetInt(), 1);

    // A document without the key restores the default, whatever the value held before.
    YXMLNode empty("Link");
    YStoreContext loadingEmpty(0, &empty);
    toggle.StoreValue(loadingEmpty, "Invert", false);
    EXPECT_FALSE(on);

    // Both load paths (a caller's key, and the parameter's own key in either format) read a stored value by
    // one rule: on at 0.5 and above, in any form the value was kept in.
    struct Case
    {
        YVariant stored;
        bool expected;
    };
    // A text is read as a number first: "0.6" is on, "abc" gives 0 and is off. 0.4f widens to
    // about 0.400000006, still under 0.5. NaN is off because no ordered comparison with it holds;
    // a check written as "not below 0.5" would turn it on.
    const Case cases[] = {{YVariant("0"), false},        {YVariant("2"), true},          {YVariant(0.5), true},
                          {YVariant(0.4), false},        {YVariant(0.4f), false},        {YVariant("0.4"), false},
                          {YVariant("0.6"), true},       {YVariant(1e-11), false},       {YVariant("abc"), false},
                          {YVariant(int32_t(-1)), false}, {YVariant(int8_t(1)), true},   {YVariant(std::nan("")), false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stored type " << int(c.stored.GetType()) << " " << c.stored.GetDouble()
                                        << ", expected " << c.expected);
        YXMLNode loaded("Link");
        loaded.SetAttribute(YHashedName("INVERT"), c.stored); // keys match without regard to case
        loaded.SetAttribute(YHashedName("#Freeze"), c.stored);
        loaded.SetAttribute(YHashedName("parameterFreeze"), c.stored);
        YStoreContext loading(0, &loaded);
        on = !c.expected;
        // The default passed here is true, so the off cases also show that a present but
        // unreadable value such as "abc" counts as 0 and does not fall back to the default.
        toggle.StoreValue(loading, "Invert", true);
        EXPECT_EQ(on, c.expected);
        for (const int32_t format : {0, int32_t(YStoreContext::kNewFormat)})
        {
            YStoreContext own(format, &loaded);
            on = !c.expected;
            // Store looks up the parameter's own key, whose spelling depends on the format flag;
            // both spellings were set above, so each pass finds its value.
            toggle.Store(own, false);
            EXPECT_EQ(on, c.expected) << "format " << format;
        }
    }
}

TEST(YStoreValueTest, PropertyValuesAreWrittenApartFromTheDefaultAndLoadInsideTheRange)
{
    YNumberParameter parameter;
    double value = 0.0;
    parameter.property.holder.Bind(&value);
    parameter.property.SetRange(0.0, 1.0);
    parameter.property.SetDefault(0.5);
    parameter.Setup(nullptr, "Range", "", "");

    YXMLNode element("Link");
    YStoreContext storing(YStoreContext::kStoring, &element);
    // The comparison has a tolerance: 5e-11 away from 0.25 still counts as the default and writes
    // nothing, while 0.2501 below is 1e-4 away and is written unrounded.
    value = 0.25 + 5e-11;
    parameter.StoreValue(storing, "Value", 0.25);
    EXPECT_EQ(element.GetAttributeCount(), 0);
    value = 0.2501;
    parameter.StoreValue(storing, "Value", 0.25);
    ASSERT_NE(Stored(element, "Value"), nullptr);
    EXPECT_EQ(Stored(element, "Value")->GetType(), YVariantType::Double);
    EXPECT_EQ(Stored(element, "Value")->GetDouble(), 0.2501);

    struct Case
    {
        const char* what;
        bool present;
        double stored;
        // The default is limited like a stored value: with the range 0 to 1, a default of 4.0
        // loads as 1.0 and -2.0 as 0.0. A stored NaN is replaced by the default.
        double defaultValue;
        double expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"above the range", true, 7.5, 0.5, 1.0},
        {"below the range", true, -3.0, 0.5, 0.0},
        {"inside", true, 0.375, 0.5, 0.375},
        {"not a number", true, nan, 0.75, 0.75},
        {"missing", false, 0.0, 0.75, 0.75},
        {"missing, default above the range", false, 0.0, 4.0, 1.0},
        {"missing, default below the range", false, 0.0, -2.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        YXMLNode loaded("Link");
        if (c.present)
            loaded.SetAttribute(YHashedName("value"), YVariant(c.stored));
        YStoreContext loading(0, &loaded);
        // No case expects 0.125, so a load that writes nothing cannot pass by chance.
        value = 0.125;
        parameter.property.holder.changed = false;
        parameter.StoreValue(loading, "Value", c.defaultValue);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(parameter.GetApplied(), c.expected);
        EXPECT_TRUE(parameter.property.holder.changed);
    }

    // Crossed ends leave the minimum.
    parameter.property.minimum = 0.8;
    parameter.property.maximum = 0.2;
    YXMLNode crossed("Link");
    crossed.SetAttribute(YHashedName("Value"), YVariant(0.5));
    YStoreContext loadingCrossed(0, &crossed);
    parameter.StoreValue(loadingCrossed, "Value", 0.5);
    // The stored 0.5 lies below the minimum 0.8 and above the maximum 0.2, so the minimum has to
    // win; applying the maximum last would give 0.2.
    EXPECT_EQ(value, 0.8);
}

TEST(YStoreValueTest, PropertyValueUnderItsShortNameUsesTheStoreConversion)
{
    YLogFrequencyMaxTextLog10Parameter cut;
    cut.property.SetRange(20.0, 20000.0);
    cut.property.SetDefault(1000.0);
    cut.Setup(nullptr, "Cutoff", "Cut", "");
    cut.property.Write(100.0);

    YXMLNode element("Band");
    YStoreContext storing(YStoreContext::kStoring, &element);
    // Without a key argument the short name "Cut" is the key. The element holds the log10 of the
    // frequency, so 100 is kept as 2.0, and the load raises 10 to that power to return to 100
    // within rounding.
    cut.StoreValue(storing);
    ASSERT_NE(Stored(element, "Cut"), nullptr);
    EXPECT_NEAR(Stored(element, "Cut")->GetDouble(), 2.0, 1e-12);

    cut.property.Write(5000.0);
    YStoreContext loading(0, &element);
    cut.StoreValue(loading);
    EXPECT_NEAR(cut.property.Get(), 100.0, 1e-9);

    YXMLNode empty("Band");
    YStoreContext loadingEmpty(0, &empty);
    cut.StoreValue(loadingEmpty);
    EXPECT_EQ(cut.property.Get(), 1000.0);
}

TEST(YStoreValueTest, IntegerValuesReadLeadingNumbersAndKeepTheirRangeToTheOwner)
{
    YIntegerParameter parameter;
    int32_t mode = 4;
    parameter.property.holder.Bind(&mode);
    parameter.property.SetRange(0, 4);
    parameter.Setup(nullptr, "Mode", "", "", 4);

    YXMLNode element("Link");
    YStoreContext storing(YStoreContext::kStoring, &element);
    parameter.StoreValue(storing, "FullRange", 4);
    EXPECT_EQ(element.GetAttributeCount(), 0);
    mode = 2;
    parameter.StoreValue(storing, "FullRange", 4);
    ASSERT_NE(Stored(element, "FullRange"), nullptr);
    EXPECT_EQ(Stored(element, "FullRange")->GetType(), YVariantType::Int32);

    struct Case
    {
        YVariant stored;
        int32_t expected;
    };
    // Texts are read up to the first character that does not fit, so "-7x" is -7 and "abc" is 0;
    // 2.5 loses its fraction. The range is 0 to 4, yet 12, -7 and 99 arrive unchanged: unlike the
    // real-number parameter, this one does not clamp on load, so whoever owns the value has to
    // limit it.
    const Case cases[] = {{YVariant("12abc"), 12}, {YVariant("-7x"), -7}, {YVariant("abc"), 0},
                          {YVariant(2.5), 2},      {YVariant(int32_t(99)), 99}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        YXMLNode loaded("Link");
        loaded.SetAttribute(YHashedName("fullrange"), c.stored);
        YStoreContext loading(0, &loaded);
        parameter.StoreValue(loading, "FullRange", 0);
        EXPECT_EQ(mode, c.expected);
    }
    YXMLNode empty("Link");
    YStoreContext loadingEmpty(0, &empty);
    parameter.StoreValue(loadingEmpty, "FullRange", 3);
    EXPECT_EQ(mode, 3);
}

TEST(YStoreValueTest, TextsAndColoursAreWrittenOnlyWhenTheyDiffer)
{
    YXMLNode element("Link");
    YStoreContext storing(YStoreContext::kStoring, &element);
    YString expression("X");
    // Case is ignored when comparing with the default: "X" equals "x" and is not written.
    StoreSparseText(storing, "ParameterExpression", expression, YString("x"));
    EXPECT_EQ(element.GetAttributeCount(), 0);
    expression = "x*x";
    StoreSparseText(storing, "ParameterExpression", expression, YString("x"));
    YString name;
    StoreSparseText(storing, "Name", name, YString());
    EXPECT_EQ(element.GetAttributeCount(), 1);
    uint32_t colour = 0xFF112233u;
    StoreSparseColor(storing, "Color", colour, 0xFF112233u);
    EXPECT_EQ(element.GetAttributeCount(), 1);
    // The number holds alpha in the top byte, but the text puts it last: 0x80AABBCC becomes
    // AABBCC80. The load has to move it back to arrive at the same number.
    colour = 0x80AABBCCu;
    StoreSparseColor(storing, "Color", colour, 0xFF112233u);
    ASSERT_NE(Stored(element, "Color"), nullptr);
    EXPECT_EQ(U(Stored(element, "Color")->GetString()), u"AABBCC80");

    YStoreContext loading(0, &element);
    expression = "";
    // Name was never written, so this old text has to give way to the default "none".
    name = "kept?";
    colour = 0;
    StoreSparseText(loading, "PARAMETEREXPRESSION", expression, YString("x"));
    StoreSparseText(loading, "Name", name, YString("none"));
    StoreSparseColor(loading, "color", colour, 0);
    EXPECT_EQ(U(expression), u"x*x");
    EXPECT_EQ(U(name), u"none");
    EXPECT_EQ(colour, 0x80AABBCCu);
}

} // namespace
} // namespace store_value_test
} // namespace corvale
