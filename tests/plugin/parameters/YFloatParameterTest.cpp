/*
 * Checks how a float property and the parameter built on it turn texts, XML attributes and
 * normalized positions into bounded floats. Each test is one running sequence, so later
 * expectations rest on values left by earlier calls. The parameter test tracks the stored value
 * and the applied value separately, then passes an XML node from one parameter to another.
 */
#include "plugin/parameters/YFloatParameter.h"

#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace
{

TEST(YFloatPropertyTest, FloatFieldsFollowTheNumberRules)
{
    YFloatProperty property;
    EXPECT_EQ(property.Get(), 0.0f);
    EXPECT_FLOAT_EQ(property.fineIncrement, 0.00025f);
    EXPECT_FLOAT_EQ(property.coarseIncrement, 0.0025f);

    float field = 0.5f;
    property.holder.Bind(&field);
    // Increments follow the width: 4 / 4000 gives a fine step of 0.001, and the coarse step is ten
    // times that. The field keeps 0.5, which is now at position (0.5 + 2) / 4 = 0.625.
    property.SetRange(-2.0f, 2.0f);
    EXPECT_FLOAT_EQ(property.fineIncrement, 0.001f);
    EXPECT_FLOAT_EQ(property.coarseIncrement, 0.01f);
    EXPECT_EQ(property.GetStoredText(), YString("0.50000000"));
    EXPECT_DOUBLE_EQ(property.GetNormalized(), 0.625);
    EXPECT_EQ(property.FormatValue(), YString("0.5000"));

    // Steps: the coarse step caps the shifted fine step.
    EXPECT_TRUE(property.Step(2, 20));
    EXPECT_FLOAT_EQ(field, 0.52f);
    EXPECT_TRUE(property.FineStep(-20));
    EXPECT_FLOAT_EQ(field, 0.5f);
    // A typed number beyond the range is bounded to the maximum, whereas a stored text that is no
    // number falls back to the default.
    EXPECT_TRUE(property.SetText(YString("7")));
    EXPECT_EQ(field, 2.0f);
    property.SetStoredText(YString("nan"));
    EXPECT_EQ(field, property.defaultValue);
    EXPECT_TRUE(property.IsDefault());

    // A range without width: fine increment 1, position 0.
    property.SetRange(1.0f, 1.0f);
    EXPECT_EQ(property.fineIncrement, 1.0f);
    EXPECT_EQ(property.coarseIncrement, 10.0f);
    EXPECT_EQ(property.GetNormalized(), 0.0);
}

TEST(YFloatPropertyTest, ADefinitionSetsRangeValueAndIncrements)
{
    YXMLNode element("value");
    element.SetAttribute(YHashedName("min"), YVariant(-1.0));
    element.SetAttribute(YHashedName("max"), YVariant(3.0));
    element.SetAttribute(YHashedName("value"), YVariant(0.25));
    // One inc sets both increments, so the usual factor of ten between them does not hold here.
    element.SetAttribute(YHashedName("inc"), YVariant(0.5));
    YFloatProperty property;
    property.LoadDefinition(element);
    EXPECT_EQ(property.minimum, -1.0f);
    EXPECT_EQ(property.maximum, 3.0f);
    EXPECT_EQ(property.Get(), 0.25f);
    // A value without a default is the default too.
    EXPECT_EQ(property.defaultValue, 0.25f);
    EXPECT_EQ(property.fineIncrement, 0.5f);
    EXPECT_EQ(property.coarseIncrement, 0.5f);
}

TEST(YFloatParameterTest, PercentTextsAppliedFloatsAndTheStoredDouble)
{
    YFloatParameter parameter;
    parameter.Setup(nullptr, YString("Point"), YString("Point"), YTinyString());
    EXPECT_EQ(parameter.NormalizedToText(0.25), YString("25.0%"));
    EXPECT_DOUBLE_EQ(parameter.TextToNormalized(YString("40")), 0.4);
    EXPECT_TRUE(parameter.SetNormalizedValue(0.75));
    EXPECT_FALSE(parameter.SetNormalizedValue(0.75));
    EXPECT_EQ(parameter.GetApplied(), 0.0f);
    parameter.ApplyNormalizedValue(0.5);
    EXPECT_EQ(parameter.GetApplied(), 0.5f);
    EXPECT_DOUBLE_EQ(parameter.GetAppliedNormalizedValue(), 0.5);
    // Applying 0.5 left the property at 0.75, so syncing brings the applied float back to that
    // value.
    parameter.SyncAppliedValue();
    EXPECT_EQ(parameter.GetApplied(), 0.75f);
    EXPECT_EQ(parameter.GetCachedValue(), 0.75f);

    YXMLNode node("state");
    YStoreContext store(YStoreContext::kStoring | YStoreContext::kNewFormat, &node);
    parameter.Store(store, false);
    ASSERT_NE(node.FindAttribute(YHashedName("#Point")), nullptr);
    EXPECT_DOUBLE_EQ(node.FindAttribute(YHashedName("#Point"))->GetValue().GetDouble(), 0.75);

    YFloatParameter loaded;
    loaded.Setup(nullptr, YString("Point"), YString("Point"), YTinyString());
    // 7.0 exceeds the maximum, so loading bounds it to 1 and updates the applied float without a
    // separate sync.
    node.SetAttribute(YHashedName("#Point"), YVariant(7.0));
    YStoreContext load(YStoreContext::kNewFormat, &node);
    loaded.Store(load, false);
    EXPECT_EQ(loaded.property.Get(), 1.0f);
    EXPECT_EQ(loaded.GetApplied(), 1.0f);
    // Missing: the default.
    YXMLNode empty("state");
    YStoreContext loadEmpty(YStoreContext::kNewFormat, &empty);
    // The parameter still holds 1.0 from the previous load, so reading 0.0 afterwards proves a
    // reset.
    loaded.Store(loadEmpty, false);
    EXPECT_EQ(loaded.property.Get(), 0.0f);
}

} // namespace
} // namespace corvale
