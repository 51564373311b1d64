/*
 * Exercises the numeric properties along their whole path: a position from 0 to 1 is turned by a
 * law into a value, the value is held inside a range, and it is shown, typed, stored and loaded as
 * text. Each kind differs mainly in its law and its texts, so most tests set up a range and
 * default with Prepare and compare worked numbers. A property reads and writes through a holder,
 * which either owns the value or points to a caller's variable, and the tests on bound variables
 * rely on that sharing.
 */
#include "io/xml/YXMLNode.h"
#include "plugin/properties/YIntegerProperty.h"
#include "core/maps/YHashedName.h"
#include "core/values/YValueText.h"
#include "plugin/parameters/YNumberProperty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvale
{
namespace property_test
{
namespace
{

std::u16string U(const YString& text) { return text.ToU16String(); }

// A number property owning its value over [minimum, maximum] with the given default.
template <typename Property = YNumberProperty>
void Prepare(Property& property, double minimum, double maximum, double defaultValue)
{
    property.SetRange(minimum, maximum);
    // SetDefault moves the value too: the frequency in DurationsAndStepPositions reads 440 without
    // having been written.
    property.SetDefault(defaultValue);
}

TEST(YPropertyTest, StoresOnlyWhatDiffersFromTheDefaultAndLoadsTheDefaultWhenAbsent)
{
    YNumberProperty property;
    Prepare(property, 0.0, 10.0, 2.5);
    property.SetKey("Size");

    YXMLNode element("Settings");
    YStoreContext storing(YStoreContext::kStoring, &element);
    property.Store(storing);
    EXPECT_EQ(element.GetAttributeCount(), 0);

    property.Write(7.125);
    property.Store(storing);
    ASSERT_EQ(element.GetAttributeCount(), 1);
    EXPECT_EQ(U(element.GetAttributeString(YHashedName("Size"), "")), u"7.125");

    YNumberProperty loaded;
    // The element holds no default, so the loading property must be given the same range, default
    // and key as the one that stored.
    Prepare(loaded, 0.0, 10.0, 2.5);
    loaded.SetKey("Size");
    YStoreContext loading(0, &element);
    loaded.Store(loading);
    EXPECT_DOUBLE_EQ(loaded.Get(), 7.125);

    // An element without the attribute resets a changed value to the default.
    YXMLNode empty("Settings");
    YStoreContext loadingEmpty(0, &empty);
    // The 2.5 comes from the default of loaded itself. Skipping the absent attribute instead would
    // leave 7.125 from the previous load.
    loaded.Store(loadingEmpty);
    EXPECT_DOUBLE_EQ(loaded.Get(), 2.5);
}

TEST(YPropertyTest, StoredTextsByKind)
{
    YIntegerProperty integer;
    integer.SetRange(-100, 100);
    // The leading number counts and the rest is dropped; a text with no number, as below, reads as
    // 0.
    integer.SetStoredText("-12kg");
    EXPECT_EQ(integer.Get(), -12);
    EXPECT_EQ(U(integer.GetStoredText()), u"-12");
    integer.SetStoredText("abc");
    EXPECT_EQ(integer.Get(), 0);
    // Too large for 32 bits: it has to saturate rather than wrap, and the range then holds it to
    // 100.
    integer.SetStoredText("99999999999");
    EXPECT_EQ(integer.Get(), 100);

    YBoolProperty truth;
    truth.SetStoredText("yes");
    EXPECT_EQ(truth.Get(), 1);
    truth.SetStoredText("0");
    EXPECT_EQ(truth.Get(), 0);
    truth.SetStoredText("");
    EXPECT_EQ(truth.Get(), 0);

    YNumberProperty number;
    Prepare(number, -1000.0, 1000.0, 0.0);
    number.Write(1.0 / 3.0);
    // Ten decimals are kept, so a stored value can differ slightly from the one in memory.
    EXPECT_EQ(U(number.GetStoredText()), u"0.3333333333");
    // A comma is read as the decimal point.
    number.SetStoredText("2,5");
    EXPECT_DOUBLE_EQ(number.Get(), 2.5);
}

TEST(YPropertyTest, NonFiniteStoredValuesLoadTheDefault)
{
    for (const char* stored : {"nan", "inf", "-inf", "NaN"})
    {
        SCOPED_TRACE(stored);
        YNumberProperty property;
        Prepare(property, 0.0, 10.0, 4.0);
        // Starts away from the default 4.0, so the load has a previous value to replace.
        property.Write(1.0);
        property.SetStoredText(stored);
        EXPECT_TRUE(std::isfinite(property.Get()));
        EXPECT_GE(property.Get(), 0.0);
        EXPECT_LE(property.Get(), 10.0);
    }
    YNumberProperty property;
    Prepare(property, 0.0, 10.0, 4.0);
    property.Write(std::numeric_limits<double>::quiet_NaN());
    // NaN compares false with both limits, so a clamp made of comparisons alone would let it
    // through; Validate puts the default in its place.
    property.Validate();
    EXPECT_DOUBLE_EQ(property.Get(), 4.0);
}

TEST(YPropertyTest, DefinitionsSetRangeDefaultAndIncrements)
{
    {
        YXMLNode definition("int");
        definition.SetAttribute(YHashedName("id"), YVariant("Voices"));
        definition.SetAttribute(YHashedName("min"), YVariant("1"));
        definition.SetAttribute(YHashedName("max"), YVariant("16"));
        definition.SetAttribute(YHashedName("value"), YVariant("4"));
        YIntegerProperty property;
        property.LoadDefinition(definition);
        EXPECT_EQ(U(YString(property.GetKey())), u"Voices");
        EXPECT_EQ(property.Get(), 4);
        // With a "default" attribute, as in the next block, that one sets both the default and the
        // value.
        EXPECT_EQ(property.defaultValue, 4); // value without default makes the default
        EXPECT_EQ(property.fineIncrement, 1); // a range below 8000 gives 1
        EXPECT_EQ(property.coarseIncrement, 10);
    }
    {
        YXMLNode definition("float");
        definition.SetAttribute(YHashedName("min"), YVariant("0"));
        definition.SetAttribute(YHashedName("max"), YVariant("8000"));
        definition.SetAttribute(YHashedName("default"), YVariant("100"));
        YNumberProperty property;
        property.LoadDefinition(definition);
        EXPECT_DOUBLE_EQ(property.Get(), 100.0);
        EXPECT_DOUBLE_EQ(property.defaultValue, 100.0);
        EXPECT_DOUBLE_EQ(property.fineIncrement, 2.0); // a 4000th of the range
        // The derived coarse increment is ten times the fine one: 8000 / 4000 = 2, then 20.
        EXPECT_DOUBLE_EQ(property.coarseIncrement, 20.0);
    }
    {
        YXMLNode definition("float");
        definition.SetAttribute(YHashedName("max"), YVariant("100"));
        definition.SetAttribute(YHashedName("inc"), YVariant("0.5"));
        definition.SetAttribute(YHashedName("format"), YVariant("{0.1} m"));
        YNumberProperty property;
        property.LoadDefinition(definition);
        // Counting from 0, the range would derive 100 / 4000 = 0.025 for fine and 0.25 for coarse
        // steps, both below the given 0.5.
        EXPECT_DOUBLE_EQ(property.fineIncrement, 0.5);
        // Without "maxinc" the coarse increment is the larger of the derived one and "inc".
        EXPECT_DOUBLE_EQ(property.coarseIncrement, 0.5);
        property.Write(12.26);
        EXPECT_EQ(U(property.GetText()), u"12.3 m");
    }
}

TEST(YPropertyTest, LawsMapPositionsAndBack)
{
    YTimeProperty quartic;
    Prepare(quartic, 0.0, 1.0, 0.0);
    // The value follows the fourth power of the position, 0.5^4 = 0.0625, which gives short times
    // most of the travel; the way back is the fourth root.
    quartic.SetNormalized(0.5);
    EXPECT_DOUBLE_EQ(quartic.Get(), 0.0625);
    EXPECT_DOUBLE_EQ(quartic.ValueToNormalized(0.0625), 0.5);

    YLogNumberProperty logarithmic;
    Prepare(logarithmic, 20.0, 20000.0, 1000.0);
    // Half way is the geometric mean of the ends: 20 * sqrt(20000 / 20) = 632.4555.
    logarithmic.SetNormalized(0.5);
    EXPECT_NEAR(logarithmic.Get(), 632.4555, 1e-3);
    EXPECT_NEAR(logarithmic.ValueToNormalized(632.4555320336759), 0.5, 1e-12);
    // Only the bottom is clamped.
    EXPECT_DOUBLE_EQ(logarithmic.ValueToNormalized(1.0), 0.0);
    // Ten times the maximum gives ln(10000) / ln(1000), about 1.33, so callers may get a position
    // above 1 from this law.
    EXPECT_GT(logarithmic.ValueToNormalized(200000.0), 1.0);

    YRatioProperty ratio;
    Prepare(ratio, 0.0, 20.0, 1.0);
    // A square law: 20 * 0.5^2 = 5. The inverse takes a root, and a negative fraction has to be
    // held to 0 first, or the result would be NaN.
    EXPECT_DOUBLE_EQ(ratio.NormalizedToValue(0.5), 5.0);
    EXPECT_DOUBLE_EQ(ratio.FractionToNormalized(-0.25), 0.0);

    YSquareTimeOffProperty square;
    Prepare(square, 0.0, 2.0, 0.0);
    EXPECT_DOUBLE_EQ(square.NormalizedToValue(0.5), 0.5);

    // The square-law travel of the averaging knob: positions are square roots of the fraction,
    // held to 0..1, and a fine step moves the position by 0.00025.
    YQuadraticNumberProperty quadratic;
    Prepare(quadratic, 1.0, 256.0, 1.0);
    quadratic.SetFormat(YString("{0.1}x"));
    // The fraction is (64.75 - 1) / 255 = 0.25, whose square root is 0.5.
    EXPECT_DOUBLE_EQ(quadratic.ValueToNormalized(64.75), 0.5);
    EXPECT_DOUBLE_EQ(quadratic.NormalizedToValue(0.5), 64.75);
    EXPECT_DOUBLE_EQ(quadratic.ValueToNormalized(1000.0), 1.0);
    EXPECT_DOUBLE_EQ(quadratic.ValueToNormalized(-3.0), 0.0);
    EXPECT_TRUE(quadratic.FineStep(4000)); // position 0 -> 1.0
    EXPECT_DOUBLE_EQ(quadratic.Get(), 256.0);
    EXPECT_TRUE(quadratic.FineStep(-2000)); // position 1.0 -> 0.5
    EXPECT_NEAR(quadratic.Get(), 64.75, 1e-9);
    EXPECT_EQ(quadratic.FormatValue(), "64.8x");

    // Plain numbers clamp at both ends; a range whose ends are equal answers 0.
    YNumberProperty plain;
    Prepare(plain, -1.0, 1.0, 0.0);
    EXPECT_DOUBLE_EQ(plain.ValueToNormalized(5.0), 1.0);
    EXPECT_DOUBLE_EQ(plain.ValueToNormalized(-5.0), 0.0);
    // Equal ends make the width 0, and for the logarithmic law ln(50 / 50) = 0 as well. Dividing
    // by either would give NaN, so the answer is fixed at 0.
    Prepare(plain, 3.0, 3.0, 3.0);
    EXPECT_DOUBLE_EQ(plain.GetNormalized(), 0.0);
    EXPECT_DOUBLE_EQ(plain.ValueToNormalized(3.0), 0.0);
    YLogNumberProperty flat;
    Prepare(flat, 50.0, 50.0, 50.0);
    EXPECT_DOUBLE_EQ(flat.ValueToNormalized(50.0), 0.0);
}

TEST(YPropertyTest, BufferLawsMatchTheScalarLaw)
{
    constexpr int32_t kCount = 37;
    YTimeProperty quartic;
    // The minimum is not 0, so a buffer routine that scales but forgets to add the offset is
    // caught.
    Prepare(quartic, 0.01, 4.0, 0.01);
    YLogNumberProperty logarithmic;
    Prepare(logarithmic, 20.0, 20000.0, 20.0);
    YRatioProperty ratio;
    Prepare(ratio, 0.5, 20.0, 1.0);
    YIntegerProperty integer;
    integer.SetRange(-5, 12);
    // The laws are called through their common base, so each buffer call must reach the law of the
    // actual type.
    const YRangedProperty<double>* doubles[] = {&quartic, &logarithmic, &ratio};
    for (const YRangedProperty<double>* property : doubles)
    {
        double values[kCount];
        float floats[kCount];
        for (int32_t i = 0; i < kCount; ++i)
            values[i] = floats[i] = float(i) / float(kCount - 1);
        // Both calls convert in place: the buffers go in as positions and come out as values.
        property->NormalizedToValues(values, kCount);
        property->NormalizedToValuesFloat(floats, kCount);
        for (int32_t i = 0; i < kCount; ++i)
        {
            // The position is formed by the same float division that filled the buffers; a double
            // division would add a difference that has nothing to do with the law.
            const double expected = property->NormalizedToValue(double(float(i) / float(kCount - 1)));
            EXPECT_NEAR(values[i], expected, 1e-9 * std::max(1.0, expected));
            // The tolerance is relative above 1 and absolute below it. Floats get the wider one
            // because they carry only about seven digits, too few for 1e-9 at 20000.
            EXPECT_NEAR(floats[i], expected, 1e-4 * std::max(1.0, expected));
        }
    }
    // Integer kinds scale without rounding.
    double values[2] = {0.5, 1.0};
    // -5 + 17 * 0.5 = 3.5 stays a fraction here, whereas SetNormalized rounds to a whole number.
    integer.NormalizedToValues(values, 2);
    EXPECT_DOUBLE_EQ(values[0], 3.5);
    EXPECT_DOUBLE_EQ(values[1], 12.0);
}

TEST(YPropertyTest, IntegerStepsAndMapping)
{
    YIntegerProperty integer;
    integer.SetRange(0, 3);
    integer.SetNormalized(0.5); // 1.5 rounds half up
    EXPECT_EQ(integer.Get(), 2);
    integer.SetRange(0, 2);
    // The middle of 0..2 is exactly 1, so no rounding is involved this time.
    integer.SetNormalized(0.5);
    EXPECT_EQ(integer.Get(), 1);
    EXPECT_EQ(integer.GetStepCount(), 3);

    integer.SetRange(-100, 100);
    integer.Write(0);
    // A whole-number fine step is about a quarter of the count: -9 gives -2. A count of 2 still
    // moves by one, so small movements aren't lost, and 0 moves nothing.
    integer.FineStep(-9);
    EXPECT_EQ(integer.Get(), -2);
    integer.FineStep(2);
    EXPECT_EQ(integer.Get(), -1);
    integer.FineStep(0);
    EXPECT_EQ(integer.Get(), -1);
    // Coarse: the smaller of fine << shift and the coarse increment.
    integer.Write(0);
    // 1 << 2 = 4 is below the coarse increment of 10, so it is used.
    integer.Step(1, 2);
    EXPECT_EQ(integer.Get(), 4);
    // 1 << 8 = 256 exceeds 10, so the step adds 10 to the 4 already there.
    integer.Step(1, 8);
    EXPECT_EQ(integer.Get(), 14);
    // Even the largest shift must not turn the step negative; the sum is stopped at the maximum.
    integer.Step(1000, 31);
    EXPECT_EQ(integer.Get(), 100);

    YNumberProperty number;
    Prepare(number, 0.0, 1.0, 0.0);
    // One fine step is 0.00025 of the position, so four give 0.001.
    EXPECT_TRUE(number.FineStep(4));
    EXPECT_DOUBLE_EQ(number.Get(), 0.001);
    YTimeProperty time;
    Prepare(time, 0.0, 1.0, 0.0);
    time.Write(0.0625);
    // 0.0625 sits at position 0.5. Adding 400 * 0.00025 gives 0.6, and the value becomes 0.6^4 =
    // 0.1296; the step is uniform in position, not in value.
    time.FineStep(400); // moves the position by 0.1
    EXPECT_NEAR(time.Get(), std::pow(0.6, 4), 1e-12);

    // A value set outside the range through the bound variable is clamped by the next step.
    double outside = 50.0;
    YNumberProperty bound(YValueHolder<double>(&outside), 0.0, 100.0);
    outside = 500.0;
    // A step of zero still runs the clamp and writes the result back into the variable.
    bound.Step(0, 0);
    EXPECT_DOUBLE_EQ(outside, 100.0);
}

TEST(YPropertyTest, DurationsAndStepPositions)
{
    YLogNumberProperty frequency;
    Prepare(frequency, 20.0, 20000.0, 440.0);
    // A frequency is the reciprocal of the duration, so 0 is refused and the value stays; 0.01 s
    // below gives 100.
    EXPECT_FALSE(frequency.SetFromDuration(0.0));
    EXPECT_DOUBLE_EQ(frequency.Get(), 440.0);
    EXPECT_TRUE(frequency.SetFromDuration(0.01));
    EXPECT_DOUBLE_EQ(frequency.Get(), 100.0);

    YTimeProperty time;
    Prepare(time, 0.0, 2.0, 0.0);
    // A time takes the duration itself, in the same unit; a plain number has no relation to one
    // and refuses.
    EXPECT_TRUE(time.SetFromDuration(0.75));
    EXPECT_DOUBLE_EQ(time.Get(), 0.75);
    EXPECT_FALSE(YNumberProperty().SetFromDuration(1.0));

    YNumberProperty quantized;
    Prepare(quantized, 0.0, 1.0, 0.0);
    // Five steps leave four intervals: 0.3 * 4 = 1.2 rounds to 1, and 1 / 4 = 0.25.
    quantized.stepCount = 5;
    quantized.Write(0.3);
    EXPECT_DOUBLE_EQ(quantized.GetQuantizedNormalized(), 0.25);
    quantized.origin = 0.5;
    EXPECT_DOUBLE_EQ(quantized.GetOriginNormalized(), 0.5);
}

TEST(YPropertyTest, HolderCopiesFollowTheSource)
{
    YValueHolder<double> own;
    own.local = 3.0;
    own.changed = false;
    // A copy of an owning holder points to its own storage, never to that of the source, which may
    // be destroyed first. The source's value comes along only when it is marked changed; otherwise
    // the copy starts at 0 and the 3.0 is left behind.
    YValueHolder<double> copyUnchanged(own);
    EXPECT_TRUE(copyUnchanged.OwnsValue());
    EXPECT_DOUBLE_EQ(*copyUnchanged.pointer, 0.0);
    own.changed = true;
    YValueHolder<double> copyChanged(own);
    EXPECT_DOUBLE_EQ(*copyChanged.pointer, 3.0);

    double variable = 7.0;
    YValueHolder<double> bound(&variable);
    // Copies of a bound holder share the variable, which therefore has to outlive them all.
    YValueHolder<double> copyBound(bound);
    EXPECT_EQ(copyBound.pointer, &variable);

    // A bound property takes the variable's value as its default and clamps it.
    double gain = 2.0;
    YNumberProperty property(YValueHolder<double>(&gain), 0.0, 1.0);
    EXPECT_DOUBLE_EQ(gain, 1.0);
    // The default is taken before the clamp, so it can lie outside the range: 2.0 against a
    // maximum of 1.0.
    EXPECT_DOUBLE_EQ(property.defaultValue, 2.0);
    EXPECT_EQ(U(YString(property.GetFormat())), u"{+0.2} dB");
}

TEST(YPropertyTest, LogarithmicDefinitionsKeepAPositiveOrderedRange)
{
    struct Case
    {
        const char* minimum;
        const char* maximum;
    };
    // The law takes the logarithm of maximum / minimum, so zero, negative, reversed and non-finite
    // limits would each break it. Loading has to replace them before the first mapping.
    const Case cases[] = {{"0", "20000"}, {"-5", "100"}, {"20000", "20"}, {"-1", "-10"}, {"nan", "inf"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.minimum);
        YXMLNode definition("freq");
        definition.SetAttribute(YHashedName("min"), YVariant(c.minimum));
        definition.SetAttribute(YHashedName("max"), YVariant(c.maximum));
        YLogNumberProperty property;
        property.LoadDefinition(definition);
        EXPECT_GT(property.minimum, 0.0);
        // Equal ends are allowed, which is why the position read back below must stay finite for a
        // range of no width too.
        EXPECT_GE(property.maximum, property.minimum);
        for (double u : {0.0, 0.3, 1.0})
        {
            EXPECT_TRUE(std::isfinite(property.NormalizedToValue(u)));
            property.SetNormalized(u);
            EXPECT_TRUE(std::isfinite(property.GetNormalized()));
        }
    }
}

struct TextCase
{
    const char* input;
    double expected;
};

TEST(YPropertyTest, DisplayTextsByKind)
{
    YNumberProperty decibels;
    Prepare(decibels, -60.0, 12.0, 0.0);
    decibels.SetFormat("{+0.2} dB");
    decibels.Write(3.0);
    EXPECT_EQ(U(decibels.GetText()), u"+3.00 dB");
    EXPECT_TRUE(decibels.SetText("-6 dB"));
    EXPECT_DOUBLE_EQ(decibels.Get(), -6.0);
    // A text the template cannot read changes nothing.
    decibels.SetFormat("Gain {0.1}");
    EXPECT_FALSE(decibels.SetText("loud"));
    EXPECT_DOUBLE_EQ(decibels.Get(), -6.0);
    // NaN tells a refused text from a real position.
    EXPECT_TRUE(std::isnan(decibels.ParseNormalized("loud")));
    EXPECT_TRUE(decibels.SetText("Gain 2"));
    EXPECT_DOUBLE_EQ(decibels.Get(), 2.0);

    YNumberProperty plain;
    Prepare(plain, -1.0, 1.0, 0.0);
    plain.SetFormat(YString());
    plain.Write(0.123456);
    EXPECT_EQ(U(plain.GetText()), u"0.1235");
    plain.Write(1e-7);
    EXPECT_EQ(U(plain.GetText()), u"0.0000");

    YPercentProperty percent;
    Prepare(percent, 0.0, 1.0, 0.0);
    // Below one percent there are two decimals, at 50 percent only one.
    percent.Write(0.005);
    EXPECT_EQ(U(percent.GetText()), u"0.50%");
    percent.Write(0.5);
    EXPECT_EQ(U(percent.GetText()), u"50.0%");
    for (const char* typed : {"50", "50%"})
    {
        // Back to 0 each time, so the second spelling can't pass on the result of the first.
        percent.Write(0.0);
        percent.SetText(typed);
        EXPECT_DOUBLE_EQ(percent.Get(), 0.5);
    }

    YTimeOffProperty time;
    Prepare(time, 0.0, 2.0, 0.0);
    EXPECT_EQ(U(time.GetText()), u"Off");
    EXPECT_EQ(U(time.FormatNormalized(0.0)), u"Off");
    // A bare number is taken as milliseconds, while the value is in seconds.
    time.SetText("250");
    EXPECT_DOUBLE_EQ(time.Get(), 0.25);
    EXPECT_EQ(U(time.GetText()), U(FormatMilliseconds(0.25)));

    YLogNumberProperty frequency;
    Prepare(frequency, 20.0, 20000.0, 1000.0);
    // The unit scales the number by 1000; without one, as below, it is read as hertz.
    frequency.SetText("2.5 kHz");
    EXPECT_DOUBLE_EQ(frequency.Get(), 2500.0);
    frequency.SetText("440");
    EXPECT_DOUBLE_EQ(frequency.Get(), 440.0);

    YGainProperty gain;
    Prepare(gain, 0.0, 2.0, 1.0);
    // Zero has no finite decibel figure and gets a word instead.
    gain.Write(0.0);
    EXPECT_EQ(U(gain.GetText()), u"silence");
    // The property holds the square root of the linear gain: 6 dB is 10^(6 / 20) = 1.99526, and
    // its root 1.41254 is the value. Code that uses the value as a gain has to square it.
    gain.SetText("6");
    EXPECT_NEAR(gain.Get(), 1.41254, 1e-5);
    EXPECT_NEAR(gain.Get() * gain.Get(), 1.99526, 1e-5);

    YRatioProperty ratio;
    Prepare(ratio, 0.0, 20.0, 1.0);
    ratio.Write(20.0);
    EXPECT_EQ(U(ratio.GetText()), u"Infinity");
    ratio.Write(4.0);
    EXPECT_EQ(U(ratio.GetText()), u"4.00 : 1");
    // Below 1 the text shows 2 - value on the right: 2 - 0.5 = 1.50. Reading reverses this, so "1
    // : 3" means 2 - 3 = -1.
    ratio.Write(0.5);
    EXPECT_EQ(U(ratio.GetText()), u"1 : 1.50");
    ratio.SetText("1 : 3"); // reads as -1: the minimum
    EXPECT_DOUBLE_EQ(ratio.Get(), 0.0);
    ratio.SetText("4.00 : 1");
    EXPECT_NEAR(ratio.Get(), 4.0, 1e-12);
    // The word stands for the maximum, whatever that is.
    ratio.SetText("Infinity");
    EXPECT_DOUBLE_EQ(ratio.Get(), 20.0);

    YNumberMaxTextProperty maxText;
    Prepare(maxText, 0.0, 10.0, 0.0);
    maxText.endText = "Hold";
    maxText.Write(10.0);
    EXPECT_EQ(U(maxText.GetText()), u"Hold");
    EXPECT_EQ(U(maxText.FormatNormalized(1.0)), u"Hold");

    YPowerOfTwoProperty power;
    power.SetRange(0, 16);
    // The value is the exponent, rounded down: log2(1000) is about 9.97, which gives 9 and so 512.
    power.SetText("1000");
    EXPECT_EQ(power.Get(), 9);
    EXPECT_EQ(U(power.GetText()), u"512");
    power.SetText("1");
    EXPECT_EQ(power.Get(), 0);
    EXPECT_EQ(U(power.GetText()), u"1");
    EXPECT_EQ(U(power.FormatNormalized(1.0)), u"65536");

    YMIDINoteProperty note;
    note.SetRange(-1, 127);
    note.Write(-1);
    EXPECT_EQ(U(note.GetText()), u"Off");
    EXPECT_EQ(U(note.GetStepCaption(0)), u"Off");
    // Steps count from the minimum of -1, so step s shows note s - 1 and the last of the 129 steps
    // is note 127.
    EXPECT_EQ(U(note.GetStepCaption(note.GetStepCount() - 1)), U("127 (" + FormatMIDINoteName(127) + ")"));
    note.Write(60);
    EXPECT_EQ(U(note.GetText()), U("60 (" + FormatMIDINoteName(60) + ")"));
    // A given number past the last note reads "Off" too; 40 is E2.
    EXPECT_EQ(U(note.FormatNormalized(1.0)), U("127 (" + FormatMIDINoteName(127) + ")"));
    EXPECT_EQ(U(YMIDINoteProperty::FormatNote(40)), u"40 (E2)");
    EXPECT_EQ(U(YMIDINoteProperty::FormatNote(128)), u"Off");
    // The texts it shows read back; a text without a number is refused.
    EXPECT_TRUE(note.SetText("Off"));
    EXPECT_EQ(note.Get(), -1);
    EXPECT_TRUE(note.SetText(YString("60 (" + FormatMIDINoteName(60) + ")")));
    EXPECT_EQ(note.Get(), 60);
    // A note name alone is refused, although names appear in the shown texts: reading relies on
    // the number in front.
    for (const char* refused : {"abc", "", "-", "C4"})
    {
        EXPECT_FALSE(note.SetText(refused)) << refused;
        EXPECT_TRUE(std::isnan(note.ParseNormalized(refused))) << refused;
    }
    EXPECT_EQ(note.Get(), 60);
    YMIDINoteProperty wide;
    wide.SetRange(0, 200);
    // Position 1.0 is 200 here, past the last note 127, and step 128 is already note 128.
    EXPECT_EQ(U(wide.FormatNormalized(1.0)), u"Off");
    EXPECT_EQ(U(wide.GetStepCaption(128)), u"Off");

    EXPECT_EQ(note.GetInputFilter().GetKeyGroups(), 2);
    EXPECT_EQ(ratio.GetInputFilter().GetKeyGroups(), 6);
}

} // namespace
} // namespace property_test
} // namespace corvale
