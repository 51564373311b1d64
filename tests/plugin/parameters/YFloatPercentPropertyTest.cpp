#include "plugin/properties/YFloatProperty.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace float_percent_property_test
{

TEST(YFloatPercentPropertyTest, TypedPercentStoresTheFractionWithAPointOrAComma)
{
    float bound = 0.0f;
    YFloatPercentProperty property;
    property.holder.Bind(&bound);
    EXPECT_TRUE(property.SetText(YString("50")));
    EXPECT_EQ(bound, 0.5f);
    // The same value again changes nothing.
    EXPECT_FALSE(property.SetText(YString("50%")));
    EXPECT_TRUE(property.SetText(YString("50,5")));
    const float comma = bound;
    EXPECT_FALSE(property.SetText(YString("50.5")));
    EXPECT_EQ(bound, comma);
    EXPECT_FLOAT_EQ(bound, 0.505f);

    // One decimal from 1% up, two below; the normalised texts through the range.
    EXPECT_EQ(property.GetText(), "50.5%");
    bound = 0.005f;
    EXPECT_EQ(property.GetText(), "0.50%");
    EXPECT_EQ(property.FormatNormalized(0.25), "25.0%");
}

} // namespace float_percent_property_test
} // namespace corvale
