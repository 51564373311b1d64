/*
 * Checks the parameter kinds that pair a value property with an applied value: how each law maps
 * positions to values, how gains ramp over a block, and how texts and documents are read and
 * written. A change passes through two stages, since the property holds the set value while
 * processing uses the applied one, which ApplyNormalizedValue or SyncAppliedValue moves. Most
 * tests define a parameter through one helper that fixes range and default before the set-up runs.
 * The last test calls the audio-side functions under a checker that watches for allocation and
 * waiting.
 */
#include "plugin/ParameterTestSupport.h"

#include "core/maps/YHashedName.h"
#include "core/values/YValueText.h"
#include "io/xml/YXMLNode.h"
#include "plugin/midi/YArpTempoParameter.h"
#include "plugin/parameters/YModulator.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "support/YRealtimeChecker.h"
#include "core/threads/YGlobalCriticalSection.h"

#include <vector>

#include <gtest/gtest.h>

#include <cmath>

namespace corvale
{
namespace property_parameter_test
{
namespace
{

using test::RunGuiTick;

std::u16string U(const YString& text) { return text.ToU16String(); }

// Definitions set range, default and value on the property, then run the set-up.
template <typename Parameter>
void Define(Parameter& parameter, const char* shortName, double minimum, double maximum, double defaultValue)
{
    // The order matters: Setup comes last because it starts the applied value and the ramp from
    // the default, which has to lie in the final range by then.
    parameter.property.SetRange(minimum, maximum);
    parameter.property.SetDefault(defaultValue);
    parameter.Setup(nullptr, shortName, shortName, "");
}

TEST(YPropertyParameterTest, ConstructionAndSetUp)
{
    YNumberParameter parameter;
    EXPECT_EQ(U(YString(parameter.property.GetKey())), u"value");
    EXPECT_DOUBLE_EQ(parameter.property.minimum, 0.0);
    EXPECT_DOUBLE_EQ(parameter.property.maximum, 1.0);
    EXPECT_DOUBLE_EQ(parameter.property.fineIncrement, 0.00025);
    EXPECT_DOUBLE_EQ(parameter.property.coarseIncrement, 0.0025);
    EXPECT_DOUBLE_EQ(parameter.GetUpperLimit(), 1.7e308);
    EXPECT_EQ(parameter.GetProperty(), &parameter.property);

    Define(parameter, "Mix", 0.0, 100.0, 40.0);
    // Not being immediate is what lets the set value and the applied value differ until the new
    // one is applied.
    EXPECT_EQ(parameter.Flags & YParameter::kImmediate, 0u);
    EXPECT_DOUBLE_EQ(parameter.GetApplied(), 40.0);
    // The ramp starts at the default too, so the first block does not glide up from zero.
    EXPECT_DOUBLE_EQ(parameter.GetRampStart(), 40.0);

    // -1 lies outside the range, so the 25 found afterwards can only have been written by the
    // set-up. The field is bound before Define for that reason.
    double processingValue = -1.0;
    YNumberParameter bound;
    bound.BindApplied(&processingValue);
    Define(bound, "Mix", 0.0, 100.0, 25.0);
    EXPECT_DOUBLE_EQ(processingValue, 25.0);

    // No modulator until one is created.
    EXPECT_EQ(bound.GetModulator(), nullptr);
    EXPECT_EQ(bound.Flags & YParameter::kHasModulator, 0u);
}

TEST(YPropertyParameterTest, AppliedValuesFollowTheLaw)
{
    YTimeParameter time;
    Define(time, "Decay", 0.0, 4.0, 1.0);
    EXPECT_TRUE(time.SetNormalizedValue(0.5));
    // The time law raises the position to the fourth power: 4.0 * 0.5^4 = 0.25.
    EXPECT_DOUBLE_EQ(time.property.Get(), 0.25);
    EXPECT_DOUBLE_EQ(time.GetApplied(), 1.0); // not applied yet
    time.ApplyNormalizedValue(0.5);
    EXPECT_DOUBLE_EQ(time.GetApplied(), 0.25);
    EXPECT_DOUBLE_EQ(time.GetAppliedNormalizedValue(), 0.5);
    EXPECT_DOUBLE_EQ(time.GetNormalizedValue(), 0.5);
    // The inverse is a fourth root. The default of 1.0 is a quarter of the range, so its position
    // is 0.25^(1/4), about 0.707.
    EXPECT_DOUBLE_EQ(time.GetDefaultNormalizedValue(), std::sqrt(std::sqrt(0.25)));
    // The answer tells whether the value changed, and it already stands at this position.
    EXPECT_FALSE(time.SetNormalizedValue(0.5));
    // Write changes the property alone. SyncAppliedValue then brings the applied value and the
    // ramp start to it together, so no ramp runs from the old value.
    time.property.Write(2.0);
    time.SyncAppliedValue();
    EXPECT_DOUBLE_EQ(time.GetApplied(), 2.0);
    EXPECT_DOUBLE_EQ(time.GetRampStart(), 2.0);

    YLogFrequencyOffParameter frequency;
    Define(frequency, "Cutoff", 20.0, 20000.0, 1000.0);
    frequency.ApplyNormalizedValue(0.5);
    // Positions are spread evenly over the logarithm, value = 20 * 1000^position, so the middle is
    // the geometric mean, about 632.5, and not the arithmetic one. The default of 1000 sits at ln
    // 50 / ln 1000, about 0.566.
    EXPECT_NEAR(frequency.GetApplied(), std::sqrt(20.0 * 20000.0), 1e-9);
    EXPECT_NEAR(frequency.GetAppliedNormalizedValue(), 0.5, 1e-12);
    EXPECT_NEAR(frequency.GetDefaultNormalizedValue(), std::log(50.0) / std::log(1000.0), 1e-12);

    // A range whose ends are equal answers 0 and applies its one value.
    YNumberParameter flat;
    Define(flat, "Flat", 3.0, 3.0, 3.0);
    flat.ApplyNormalizedValue(0.7);
    EXPECT_DOUBLE_EQ(flat.GetApplied(), 3.0);
    // The position would be 0 divided by 0 here, so the empty range needs an answer of its own.
    EXPECT_DOUBLE_EQ(flat.GetNormalizedValue(), 0.0);
    EXPECT_DOUBLE_EQ(flat.GetAppliedNormalizedValue(), 0.0);
    EXPECT_DOUBLE_EQ(flat.GetDefaultNormalizedValue(), 0.0);
    RunGuiTick();
}

TEST(YPropertyParameterTest, GainRampsAndScaling)
{
    YDecibelParameter level;
    Define(level, "Level", -60.0, 12.0, -6.0);
    // Scaling acts on the gain, not on the decibel number: a factor of 2 adds about 6.02 dB and
    // takes -6 to about 0.02. The applied value follows at once.
    EXPECT_TRUE(level.ScaleValue(2.0));
    EXPECT_NEAR(level.property.Get(), -6.0 + 20.0 * std::log10(2.0), 1e-12);
    EXPECT_DOUBLE_EQ(level.GetApplied(), level.property.Get());
    // A factor of 100 adds 40 dB, which would pass the top of the range, so the value stops at 12.
    level.ScaleValue(100.0);
    EXPECT_DOUBLE_EQ(level.property.Get(), 12.0);

    YDecibelParameter ramped;
    Define(ramped, "Out", -60.0, 12.0, 0.0);
    // The applied value moves to -6 dB while the ramp still starts at 0 dB, so the next query has
    // a distance to cover.
    ramped.ApplyNormalizedValue(ramped.property.ValueToNormalized(-6.0));
    double start = 0.0;
    double step = 0.0;
    // The last argument multiplies the whole ramp. The start is 1.0 * 2 = 2 and the end about
    // 0.501 * 2 = 1.002, so over 64 samples the step is about -0.0156.
    EXPECT_TRUE(ramped.GetGainRamp(64, start, step, 2.0));
    EXPECT_NEAR(start, 2.0, 1e-12);
    EXPECT_NEAR(start + 64 * step, 2.0 * std::pow(10.0, -6.0 / 20.0), 1e-9);
    // The first query used up the ramp. This one reports no movement, with a step of 0 and the
    // reached gain as its start, so a caller can use start and step either way.
    EXPECT_FALSE(ramped.GetGainRamp(64, start, step, 2.0));
    EXPECT_DOUBLE_EQ(step, 0.0);
    EXPECT_NEAR(start, 2.0 * std::pow(10.0, -6.0 / 20.0), 1e-12);

    YGainParameter gain;
    Define(gain, "Gain", 0.0, 2.0, 1.0);
    // A gain parameter's gain is the square of its value. Position 0.25 on 0 to 2 is the value
    // 0.5, so the gain is 0.25 and the step over 10 samples is -0.075.
    gain.ApplyNormalizedValue(0.25);
    EXPECT_TRUE(gain.GetGainRamp(10, start, step, 1.0));
    EXPECT_DOUBLE_EQ(start, 1.0);
    EXPECT_NEAR(step, (0.25 - 1.0) / 10.0, 1e-12);
    EXPECT_TRUE(gain.ScaleValue(4.0));
    EXPECT_DOUBLE_EQ(gain.property.Get(), 2.0);
    // A negative factor is refused, as no value has a negative square.
    EXPECT_FALSE(gain.ScaleValue(-1.0));

    YNumberParameter plain;
    Define(plain, "Plain", 0.0, 1.0, 0.5);
    // A plain number has no gain law, so it can neither be scaled nor give a gain ramp, and the
    // start is set to 0.
    EXPECT_FALSE(plain.ScaleValue(2.0));
    EXPECT_FALSE(plain.GetGainRamp(16, start, step, 1.0));
    EXPECT_DOUBLE_EQ(start, 0.0);
    RunGuiTick();
}

TEST(YPropertyParameterTest, TextsByInstance)
{
    YTimeOffParameter time;
    Define(time, "Attack", 0.0, 1.0, 0.0);
    EXPECT_EQ(U(time.NormalizedToText(0.0)), u"Off");
    // The end text belongs to the instance, so this changes the word for this parameter without
    // touching others of its kind.
    time.property.endText = "Peak";
    EXPECT_EQ(U(time.NormalizedToText(0.0)), u"Peak");
    // The value is in seconds, 0.5^4 = 0.0625, but the text is in milliseconds. A typed number
    // without a unit is read in milliseconds as well, so "62.5" leads back to position 0.5.
    EXPECT_EQ(U(time.NormalizedToText(0.5)), U(FormatMilliseconds(0.0625)));
    EXPECT_DOUBLE_EQ(time.TextToNormalized("62.5"), 0.5);

    YGainParameter gain;
    Define(gain, "Gain", 0.0, 2.0, 1.0);
    // The text shows the squared gain, so the value 0.5 reads as the decibels of 0.25. The other
    // way, "-6" is a gain of about 0.501, whose root gives a value of about 0.708.
    EXPECT_EQ(U(gain.NormalizedToText(gain.property.ValueToNormalized(0.5))), U(FormatDecibels(0.25)));
    EXPECT_NEAR(gain.property.NormalizedToValue(gain.TextToNormalized("-6")), std::sqrt(std::pow(10.0, -0.3)), 1e-12);

    YPercentParameter percent;
    Define(percent, "Mix", 0.0, 1.0, 0.5);
    EXPECT_EQ(U(percent.NormalizedToText(0.25)), u"25.0%");
    EXPECT_DOUBLE_EQ(percent.TextToNormalized("75"), 0.75);

    YRatioParameter ratio;
    Define(ratio, "Ratio", 0.0, 20.0, 4.0);
    // The top of the range has a word in place of a number; below it the ratio is written against
    // 1.
    EXPECT_EQ(U(ratio.NormalizedToText(1.0)), u"Infinity");
    EXPECT_EQ(U(ratio.GetValueText()), u"4.00 : 1");

    YLogFrequencyMaxTextParameter lowPass;
    Define(lowPass, "LowPass", 20.0, 20000.0, 20000.0);
    EXPECT_EQ(U(lowPass.NormalizedToText(1.0)), u"Off");
    EXPECT_EQ(U(lowPass.NormalizedToText(0.0)), U(FormatFrequency(20.0)));
    // 2000 is 100 times the minimum on a range that spans a factor of 1000, so the position is log
    // 100 / log 1000 = 2/3.
    EXPECT_NEAR(lowPass.TextToNormalized("2 kHz"), 2.0 / 3.0, 1e-12);

    YDecibelMaxTextParameter threshold;
    Define(threshold, "Threshold", -60.0, 0.0, 0.0);
    threshold.property.endText = "Bypass";
    EXPECT_EQ(U(threshold.NormalizedToText(1.0)), u"Bypass");
    // Only the top end carries the end text; the lower end still shows its number.
    EXPECT_EQ(U(threshold.NormalizedToText(0.0)), u"-60.00 dB");
}

// A typed or host text that holds no number is no value: the parameter answers NaN for it and
// its property's SetText leaves the value as it was, where "abc" used to set the minimum. A
// number with its unit or a decimal comma is read, and so is every end text the value shows.
TEST(YPropertyParameterTest, TextsThatAreNoValueAreRefusedAndShownTextsReadBack)
{
    // Each default lies above its range's minimum, so a refused text that fell back to the minimum
    // would show as a changed value.
    YTimeOffParameter time;
    Define(time, "Predelay", 0.0, 1.0, 0.25);
    YGainParameter gain;
    Define(gain, "Gain", 0.0, 2.0, 1.0);
    YPercentParameter percent;
    Define(percent, "Mix", 0.0, 1.0, 0.5);
    YLogFrequencyMaxTextParameter lowPass;
    Define(lowPass, "LowPass", 20.0, 20000.0, 1000.0);
    YRatioParameter ratio;
    Define(ratio, "Ratio", 0.0, 20.0, 4.0);
    const std::vector<std::pair<YParameter*, YValueProperty*>> kinds = {
        {&time, &time.property}, {&gain, &gain.property}, {&percent, &percent.property},
        {&lowPass, &lowPass.property}, {&ratio, &ratio.property}};
    // Some of these would pass a plain number parser: "1e999" overflows to infinity, and "NaN" and
    // "inf" are spellings the C library accepts. They count as no value here too.
    for (const char* text : {"abc", "", "1e999", "-", "NaN", "inf", " "})
    {
        SCOPED_TRACE(text);
        for (size_t kind = 0; kind < kinds.size(); ++kind)
        {
            SCOPED_TRACE(testing::Message() << "kind " << kind);
            auto [parameter, property] = kinds[kind];
            const double before = parameter->GetNormalizedValue();
            EXPECT_TRUE(std::isnan(parameter->TextToNormalized(text)));
            EXPECT_TRUE(std::isnan(property->ParseNormalized(text)));
            EXPECT_FALSE(property->SetText(text));
            EXPECT_DOUBLE_EQ(parameter->GetNormalizedValue(), before);
        }
    }

    struct Read
    {
        YParameter* parameter;
        const char* text;
        double value;
    };
    // The bare ",5" is half a millisecond, 0.0005 s. End texts are matched without regard to case,
    // "silence" is a gain of 0, and "1 : 3" ends at the ratio's minimum of 0.
    const Read reads[] = {
        {&time, "12 ms", 0.012},      {&time, ",5", 0.0005},      {&time, "Off", 0.0},  {&time, "oFF", 0.0},
        {&gain, "silence", 0.0},      {&gain, "0 dB", 1.0},       {&percent, "12 %", 0.12},
        {&lowPass, "Off", 20000.0},   {&lowPass, "2,5 kHz", 2500.0}, {&ratio, "Infinity", 20.0}, {&ratio, "1 : 3", 0.0},
    };
    for (const Read& r : reads)
    {
        SCOPED_TRACE(r.text);
        auto* property = dynamic_cast<YNumberProperty*>(r.parameter->GetProperty());
        ASSERT_NE(property, nullptr);
        EXPECT_NEAR(property->NormalizedToValue(r.parameter->TextToNormalized(r.text)), r.value, 1e-9);
        // Moves the value to a spot that no row expects, so a SetText that did nothing would be
        // noticed.
        property->Write(property->NormalizedToValue(0.37));
        EXPECT_TRUE(property->SetText(r.text));
        EXPECT_NEAR(property->Get(), r.value, 1e-9);
    }
}

TEST(YPropertyParameterTest, StoresLogarithmsAndLoadsValueAndAppliedTogether)
{
    YLogFrequencyOffLog10Parameter frequency;
    Define(frequency, "Cut", 20.0, 20000.0, 500.0);
    frequency.property.Write(1000.0);
    YXMLNode element("State");
    YStoreContext storing(YStoreContext::kStoring, &element);
    frequency.Store(storing, false);
    // This kind stores the base-10 logarithm of the value, so 1000 is written as 3.
    EXPECT_DOUBLE_EQ(element.FindAttribute(YHashedName("#Cut"))->GetValue().GetDouble(), 3.0);

    // This is the logarithm of 20, cut to a double. Raising 10 to it may miss 20 by a rounding
    // error, yet the checks below ask for exactly 20, so the lower end of the range has to survive
    // the trip.
    element.SetAttribute(YHashedName("#Cut"), YVariant(1.3010299956639813));
    YStoreContext loading(YStoreContext::kNewFormat, &element);
    frequency.Store(loading, false);
    EXPECT_EQ(frequency.property.Get(), 20.0);
    EXPECT_EQ(frequency.GetApplied(), 20.0);

    YXMLNode empty("State");
    YStoreContext loadingEmpty(YStoreContext::kNewFormat, &empty);
    frequency.Store(loadingEmpty, false);
    // A missing attribute means the default, because defaults are not written. The applied value
    // is loaded with the property, so the two cannot disagree after a load.
    EXPECT_DOUBLE_EQ(frequency.property.Get(), 500.0);
    EXPECT_DOUBLE_EQ(frequency.GetApplied(), 500.0);

    for (double stored : {NAN, INFINITY, -INFINITY})
    {
        YNumberParameter number;
        Define(number, "Size", 0.0, 10.0, 2.0);
        YXMLNode damaged("State");
        damaged.SetAttribute(YHashedName("#Size"), YVariant(stored));
        YStoreContext loadingDamaged(YStoreContext::kNewFormat, &damaged);
        number.Store(loadingDamaged, false);
        // A stored value that is not finite loads as the default. Clamping would have turned the
        // infinities into 10 or 0.
        EXPECT_DOUBLE_EQ(number.property.Get(), 2.0);
        EXPECT_DOUBLE_EQ(number.GetApplied(), 2.0);
    }
}

TEST(YPropertyParameterTest, TheModulatorIsStoredEvenAtTheDefault)
{
    YNumberParameter parameter;
    Define(parameter, "Size", 0.0, 10.0, 2.0);
    parameter.CreateModulator(nullptr);
    ASSERT_NE(parameter.GetModulator(), nullptr);
    // The parameter itself stays at its default of 2 and only the modulator's depth is changed,
    // which separates the two storage rules.
    parameter.GetModulator()->GetDepth().property.Write(0.5);
    EXPECT_NE(parameter.Flags & YParameter::kHasModulator, 0u);

    YXMLNode element("State");
    YStoreContext storing(YStoreContext::kStoring, &element);
    parameter.Store(storing, false);
    // The default value writes no attribute, but the modulator has a sub-item of its own that
    // holds one attribute, so its settings are not lost with the skipped value.
    EXPECT_EQ(element.GetAttributeCount(), 0);
    YXMLNode* item = element.FindSubItem("MOD#Size");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetAttributeCount(), 1);

    // Loading an older document still reads the modulator under the "#" key.
    parameter.GetModulator()->GetDepth().property.Write(0.0);
    YStoreContext loadingOlder(0, &element);
    parameter.Store(loadingOlder, false);
    EXPECT_EQ(parameter.GetModulator()->GetDepth().property.Get(), 0.5);
    // Loading reads the sub-item and leaves it in the document.
    EXPECT_NE(element.FindSubItem("MOD#Size"), nullptr);
}

TEST(YPropertyParameterTest, AudioThreadCallsNeitherAllocateNorWait)
{
    const bool wasActive = IsGlobalCriticalSectionActive();
    // Turns the global section on so that posting events goes through its locking during the
    // check. The former state is restored at the end.
    SetGlobalCriticalSectionActive(true);
    RunGuiTick();
    constexpr int32_t kMaxBlock = 512;
    YParameterOwner owner;
    YDecibelParameter level;
    level.property.SetRange(-60.0, 12.0);
    level.Setup(&owner, "Level", "Level", "");
    YGainParameter gain;
    gain.property.SetRange(0.0, 2.0);
    gain.property.SetDefault(1.0);
    gain.Setup(&owner, "Gain", "Gain", "");
    YLogFrequencyOffParameter cut;
    cut.property.SetRange(20.0, 20000.0);
    cut.property.SetDefault(1000.0);
    cut.Setup(&owner, "Cut", "Cut", "");
    YArpTempoParameter tempo;
    tempo.property.SetRange(10.0, 3200.0);
    tempo.Setup(&owner, "Tempo", "Tempo", "");
    test::EventCounter counter;
    // Without a listener no event would be queued, and the posting path would go unchecked.
    counter.Listen(level);
    // Both buffers get their full size before the checker starts, since growing them inside the
    // loop would count as an allocation.
    std::vector<double> positions(kMaxBlock);
    std::vector<float> floats(kMaxBlock);
    double sum = 0.0;
    {
        test::YRealtimeChecker checker;
        for (int32_t call = 0; call < 1200; ++call)
        {
            // Block lengths run 1, 38, 75 and so on, and the remainder keeps them within 1 to 512,
            // which is the size of the buffers.
            const int32_t block = 1 + (call * 37) % kMaxBlock;
            // Sweeps 0 to 1 in hundredths and starts over every 101 calls, so both ends of each
            // range are reached.
            const double position = double(call % 101) / 100.0;
            level.SetNormalizedValue(position);
            level.ApplyNormalizedValue(position);
            gain.ApplyNormalizedValue(1.0 - position);
            cut.ApplyNormalizedValue(position);
            double start = 0.0;
            double step = 0.0;
            level.GetGainRamp(block, start, step, 1.0);
            gain.GetGainRamp(block, start, step, 0.5);
            // Adding the results up keeps the calls from being optimised away and lets one check
            // at the end catch a NaN or an infinity.
            sum += start + step + level.GetAppliedNormalizedValue() + cut.GetAppliedNormalizedValue() +
                   gain.GetNormalizedValue();
            // Fills both buffers with the same positions, from 0 up to just below 1. The
            // conversions then work in place.
            for (int32_t i = 0; i < block; ++i)
                floats[i] = float(positions[i] = double(i) / double(block));
            cut.property.NormalizedToValues(positions.data(), block);
            tempo.property.NormalizedToValuesFloat(floats.data(), block);
            gain.property.NormalizedToValues(positions.data(), block);
            sum += positions[block - 1] + floats[block - 1];
            if (call % 100 == 99)
            {
                // Delivering events is the GUI's work and may allocate, so the checker rests until
                // the end of this block.
                test::YRealtimeChecker::YPause pause;
                RunGuiTick();
            }
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_TRUE(std::isfinite(sum));
    // 1200 calls with a tick after every 100 make 12 ticks, and the level changes before each of
    // them, so at least 12 notifications must have arrived.
    EXPECT_GE(counter.changedLater, 12);
    EXPECT_TRUE(owner.AreSettingsChanged());
    SetGlobalCriticalSectionActive(wasActive);
}

} // namespace
} // namespace property_parameter_test
} // namespace corvale
