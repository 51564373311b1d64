#pragma once

#include "core/values/YValueText.h"
#include "eq/YLogFrequencyParameter.h"
#include "plugin/parameters/YNumberProperty.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace corvale
{

// The value kinds the reverb adds to the framework's: a two-decimal number, the logarithmic
// frequency parameter, the widening, the crossfade pairs and the bipolar right delay. Each is a
// number property (or a property parameter over one) whose constructor fixes its kind and a
// provisional range; the reverb's parameter definitions set the final range and default. Texts
// and mappings are pure and may be called from any thread; the parameters' apply steps run on
// the audio thread as the framework's do.

// A number shown with two decimals ("0.50"). Bound as the holder says; the default is the
// holder's value before the clamp into min..max; increments from the range.
class YTwoDecimalNumberProperty : public YNumberProperty
{
public:
    YTwoDecimalNumberProperty() = default;
    YTwoDecimalNumberProperty(const YValueHolder<double>& source, double minimumValue, double maximumValue);
};

// A frequency on a logarithmic knob (20 Hz to 20 kHz until the panel sets another range), shown
// as "632 Hz" or "2.50 kHz", typed in hertz or with "kHz"; stored as the decimal logarithm of
// the frequency in hertz.
class YFrequencyParameter : public YPropertyParameterOf<YLogNumberProperty>
{
public:
    YFrequencyParameter();

    void ApplyNormalizedValue(double normalized) override;
    YString NormalizedToText(double normalized) const override;
    double TextToNormalized(const YString& text) const override;
    double ToStoredValue(double value) const override;
    double FromStoredValue(double stored) const override;

protected:
    double PositionOfValue(double value) const override { return property.ValueToNormalized(value); }
};

// A stereo widening: "Mono" at the minimum, percent above it (1 = 100 %), typed in percent. Its
// zero point is where the value 0 lies (1/3 for the range -1..2).
class YWideningProperty : public YTextAtMinimum<YPercentProperty>
{
public:
    YWideningProperty();
    YWideningProperty(const YValueHolder<double>& source, double minimumValue, double maximumValue);

    // Takes a construction range: the default is the current value, which is then clamped.
    void SetConstructionRange(double minimumValue, double maximumValue);
};

// The percent parameter over a widening property (range -1..2).
class YWideningParameter : public YPercentParameterOf<YWideningProperty>
{
public:
    YWideningParameter();

    YString NormalizedToText(double normalized) const override;
};

// The texts of a crossfade knob: the share of each of two signals in percent.
enum class YDryWetTemplate : uint8_t
{
    WetDry,         // "{0}% wet, {1}% dry"
    PreviousDry,    // "{0}% prev, {1}% dry": a generator's input mix
    OutputPrevious, // "{0}% out, {1}% prev": a generator's output mix
};

// A crossfade value a whose text is the pair round(min(a, 1) x 100) and round(min(2 - a, 1) x
// 100) filled into its template: over 0..2, 0 gives 0 and 100, 1 gives 100 and 100, 2 gives 100
// and 0. Typed numbers are percent.
class YDryWetProperty : public YPercentProperty
{
public:
    YDryWetProperty();
    YDryWetProperty(const YValueHolder<double>& source, double minimumValue, double maximumValue,
                    YDryWetTemplate kind);

    void SetTemplate(YDryWetTemplate kind);
    // The pair text of a value.
    YString FormatPair(double value) const;

protected:
    YString FormatTypedValue(double value) const override { return FormatPair(value); }
};

// The property parameter over a crossfade property (range 0..1 until the panel sets another).
class YDryWetParameter : public YPropertyParameterOf<YDryWetProperty>
{
public:
    explicit YDryWetParameter(YDryWetTemplate kind = YDryWetTemplate::WetDry);

    YString NormalizedToText(double normalized) const override
    {
        return property.FormatPair(property.NormalizedToValue(normalized));
    }
    double TextToNormalized(const YString& text) const override
    {
        const double percent = ParseNumberText(text);
        return std::isnan(percent) ? percent : property.ValueToNormalized(percent * 0.01);
    }
};

// A signed time in seconds shown in milliseconds (the right channel's delay, -0.1..0.1 s), with a
// knob curve symmetric about its middle: position p = 0.5 + 0.5 sign(t) t^4 for t = 2n - 1, so the
// middle of the knob is the middle of the range and the resolution is finest around it.
class YBipolarTimeProperty : public YTimeProperty
{
public:
    using YTimeProperty::YTimeProperty;

    double FractionToNormalized(double fraction) const override;
    double NormalizedToFraction(double normalized) const override;
    void NormalizedToFractions(double* values, int32_t count) const override;
    void NormalizedToFractionsFloat(float* values, int32_t count) const override;
};

// A filter cut-off of the generators: the equalizer's log10 frequency parameter over 20 Hz to
// 20 kHz (1.30103 to 4.30103), starting at 20 Hz.
class YCutoffFrequencyParameter : public YLogFrequencyParameter
{
public:
    YCutoffFrequencyParameter();
};

// A two-decimal number whose control position p gives min + (max - min) p^4 (the filters' Q).
using YQuarticNumberParameter = YPropertyParameterOf<YQuarticLaw<YTwoDecimalNumberProperty>>;

// The time parameter over a bipolar time property.
using YBipolarTimeParameter = YTimeParameterOf<YBipolarTimeProperty>;

// A tap parameter: every write that moves its applied value (set-up, apply step, automation, a
// loaded preset, a reset to the default) also advances the count of writes of its tap set, so that
// the renderer finds the set's taps unmoved by one comparison instead of reading every value.
template <typename Base>
class YEarlyTapParameterOf : public Base
{
public:
    void CountWritesIn(std::atomic<uint32_t>* counter) noexcept { writes = counter; }

    void ApplyNormalizedValue(double normalized) override
    {
        const double before = this->GetAppliedValue();
        Base::ApplyNormalizedValue(normalized);
        NoteWrite(before);
    }
    void SyncAppliedValue() override
    {
        const double before = this->GetAppliedValue();
        Base::SyncAppliedValue();
        NoteWrite(before);
    }
    void WriteMeterValue(double value) noexcept override
    {
        const double before = this->GetAppliedValue();
        Base::WriteMeterValue(value);
        NoteWrite(before);
    }

protected:
    void ResetAppliedToDefault() override
    {
        const double before = this->GetAppliedValue();
        Base::ResetAppliedToDefault();
        NoteWrite(before);
    }

private:
    // Counted when the bits moved: a value written again as it was leaves the taps as they are.
    void NoteWrite(double before) noexcept
    {
        const double after = this->GetAppliedValue();
        if (writes != nullptr && std::memcmp(&before, &after, sizeof before) != 0)
            writes->fetch_add(1, std::memory_order_release);
    }

    std::atomic<uint32_t>* writes = nullptr;
};

// The taps of an early-reflection generator: per channel 0..1 and tap 0..63 a time (seconds,
// linear, shown in milliseconds) and a level (a fraction shown in percent). Until the Early
// panel defines them every time is 1.0 and every level 0, both on 0..1 with increments 0.00025
// and 0.0025.
using YTapTimeParameter = YEarlyTapParameterOf<YTimeParameterOf<YLinearTimeProperty>>;
using YTapLevelParameter = YEarlyTapParameterOf<YPercentParameter>;

struct YEarlyTapParameters
{
    static constexpr int32_t kChannels = 2;
    static constexpr int32_t kTaps = 64;

    YEarlyTapParameters();
    // The parameters write their applied values into the arrays below.
    YEarlyTapParameters(const YEarlyTapParameters&) = delete;
    YEarlyTapParameters& operator=(const YEarlyTapParameters&) = delete;

    // A tap's default from one 32-bit draw r of the process-wide random sequence: the time
    // r / (2^32 - 1) in [0, 1), and the level x^0.4 with the sign of x = -1 + 2r / (2^32 - 1), in
    // [-1, 1); the draw 0xFFFFFFFF gives the time 0 and the level -1.
    static double TimeFromDraw(uint32_t r) noexcept;
    static double LevelFromDraw(uint32_t r) noexcept;

    // Stored row by row: channel 0's 64 taps, then channel 1's.
    YTapTimeParameter times[kChannels * kTaps];
    YTapLevelParameter levels[kChannels * kTaps];
    // The applied values of times and levels side by side, written only through the parameters
    // above. Audio thread reads.
    double appliedTimes[kChannels * kTaps] = {};
    double appliedLevels[kChannels * kTaps] = {};
    // Per channel, how many writes moved a time or level of its taps (see YEarlyTapParameterOf):
    // taps computed at one count hold until it moves.
    std::atomic<uint32_t> writes[kChannels] = {};

    YTapTimeParameter& Time(int32_t channel, int32_t tap) { return times[channel * kTaps + tap]; }
    YTapLevelParameter& Level(int32_t channel, int32_t tap) { return levels[channel * kTaps + tap]; }
};

} // namespace corvale
