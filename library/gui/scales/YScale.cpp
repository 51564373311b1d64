/*
 * Fills a scale with its ticks, each an item holding a position, a caption and a level (0 for
 * major, larger for finer ticks). Every generator takes the lock, empties the items and only then
 * checks its range, so refused input leaves no ticks of an earlier scale behind. Integer, percent,
 * linear and whole-millisecond time scales share one scheme: SubdivideScaleStep splits the major
 * step, the loop walks in the finest step, and LevelByDivisibility ranks each value. Decibel,
 * frequency and musical scales compute their positions and levels by rules of their own.
 */
#include "gui/scales/YScale.h"

#include "core/threads/YScopedLock.h"
#include "core/values/YValueText.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvale
{

// Rows must stay in ascending frequency, because BuildFrequencySteps skips from the front and
// stops at the first row above its range. The row count must match too: a larger count would leave
// zeroed rows at the end, which pass the upper test and have no logarithm or label.
const YFrequencyScaleRow FrequencyScaleTable[kFrequencyScaleRows] = {
    {1.0, 0, "1"}, {1.5, 2, "1.5"}, {2.0, 0, "2"}, {2.5, 2, "2.5"}, {3.0, 1, "3"}, {3.5, 2, "3.5"},
    {4.0, 1, "4"}, {4.5, 2, "4.5"}, {5.0, 0, "5"}, {5.5, 2, "5.5"}, {6.0, 1, "6"}, {6.5, 2, "6.5"},
    {7.0, 1, "7"}, {7.5, 2, "7.5"}, {8.0, 1, "8"}, {8.5, 2, "8.5"}, {9.0, 1, "9"}, {9.5, 2, "9.5"},
    {10.0, 0, "10"}, {15.0, 2, "15"}, {20.0, 0, "20"}, {25.0, 2, "25"}, {30.0, 1, "30"}, {35.0, 2, "35"},
    {40.0, 1, "40"}, {45.0, 2, "45"}, {50.0, 0, "50"}, {55.0, 2, "55"}, {60.0, 1, "60"}, {65.0, 2, "65"},
    {70.0, 1, "70"}, {75.0, 2, "75"}, {80.0, 1, "80"}, {85.0, 2, "85"}, {90.0, 1, "90"}, {95.0, 2, "95"},
    {100.0, 0, "100"}, {150.0, 2, "150"}, {200.0, 0, "200"}, {250.0, 2, "250"}, {300.0, 1, "300"},
    {350.0, 2, "350"}, {400.0, 1, "400"}, {450.0, 2, "450"}, {500.0, 0, "500"}, {550.0, 2, "550"},
    {600.0, 1, "600"}, {650.0, 2, "650"}, {700.0, 1, "700"}, {750.0, 2, "750"}, {800.0, 1, "800"},
    {850.0, 2, "850"}, {900.0, 1, "900"}, {950.0, 2, "950"}, {1000.0, 0, "1k"}, {1500.0, 2, "1.5k"},
    {2000.0, 0, "2k"}, {2500.0, 2, "2.5k"}, {3000.0, 1, "3k"}, {3500.0, 2, "3.5k"}, {4000.0, 1, "4k"},
    {4500.0, 2, "4.5k"}, {5000.0, 0, "5k"}, {5500.0, 2, "5.5k"}, {6000.0, 1, "6k"}, {6500.0, 2, "6.5k"},
    {7000.0, 1, "7k"}, {7500.0, 2, "7.5k"}, {8000.0, 1, "8k"}, {8500.0, 2, "8.5k"}, {9000.0, 1, "9k"},
    {9500.0, 2, "9.5k"}, {10000.0, 0, "10k"}, {12000.0, 2, "12k"}, {15000.0, 2, "15k"}, {18000.0, 2, "18k"},
    {20000.0, 0, "20k"}};

namespace
{

// Within 1e-10 of a whole number.
bool IsWholeNumber(double value)
{
    // The tolerance absorbs the rounding error of turning seconds into milliseconds.
    return std::fabs(value - std::round(value)) <= 1e-10;
}

// 0 on multiples of the major step, else 1, 2 or 3 by the first of the middle and minor steps
// that divides the value.
uint8_t LevelByDivisibility(int64_t value, int64_t majorStep, const YScaleSubdivision& steps)
{
    // The coarsest step is tested first, since a multiple of it also divides by the finer ones.
    // With a major step of 50 (steps 10, 2, 1), 100 gets 0, 60 gets 1, 52 gets 2 and 51 gets 3.
    // The steps must not be 0; negative values work, as only a zero remainder counts.
    if (value % majorStep == 0)
        return 0;
    if (value % steps.middle == 0)
        return 1;
    if (value % steps.minor == 0)
        return 2;
    return 3;
}

YSharedCaption ScaleLabel(const YString& text)
{
    return YSharedCaption(text, kScaleLabelAlignment);
}

YString NumberWithSuffix(int64_t value, const char* suffix)
{
    YString text = YString::FromInteger(value);
    text.Append(suffix);
    return text;
}

} // namespace

// Each returned step is a multiple of the next, and for a positive major step the finest is at
// least 1, so loops that advance by it end.
YScaleSubdivision SubdivideScaleStep(int32_t majorStep)
{
    // Every whole value becomes a tick here, and those between major ticks all get level 1.
    if (majorStep < 10)
        return {1, 1, 1};
    switch (majorStep)
    {
    case 10:
    case 12:
        return {2, 1, 1};
    case 20:
    case 25:
        return {5, 1, 1};
    case 50:
        return {10, 2, 1};
    case 60:
    case 100:
        return {20, 5, 1};
    case 180:
        return {60, 10, 2};
    default:
        break;
    }
    // Each pass divides by the first divisor of the list that fits; once none fits, the number
    // stays for the remaining passes.
    static constexpr int32_t kDivisors[] = {5, 10, 6, 8, 4, 9, 3, 2};
    int32_t results[3];
    int32_t number = majorStep;
    bool stuck = false;
    // 1000 gives 200, 40 and 8. 14 gives 7, 7 and 7, as nothing in the list divides 7. 11 stays 11
    // throughout, which leaves major ticks only.
    for (int32_t& result : results)
    {
        if (!stuck)
        {
            const int32_t* divisor = std::find_if(std::begin(kDivisors), std::end(kDivisors),
                                                  [number](int32_t d) { return number % d == 0; });
            if (divisor == std::end(kDivisors))
                stuck = true;
            else
                number /= *divisor;
        }
        result = number;
    }
    return {results[0], results[1], results[2]};
}

YScale::YScale(double low, double high, int32_t majorStep, const YString& unit)
{
    BuildLinearSteps(low, high, majorStep, unit);
}

YScale::~YScale() = default;

// Takes no lock itself: the generators call it with the lock already held.
void YScale::Clear()
{
    items.Clear(false, true);
}

void YScale::AddItem(double position, const YString& text, uint8_t level)
{
    // Ticks added one by one may meet a layout reading the items: the list changes only under
    // the lock, as the generators' refills do.
    YSharedCaption label = ScaleLabel(text);
    YScopedLock hold(lock);
    Append(position, std::move(label), level);
}

// The caller holds the lock. Items are kept in the order they arrive, so generators must append by
// increasing position.
void YScale::Append(double position, YSharedCaption caption, uint8_t level)
{
    items.Add(new YScaleItem(position, caption, level));
}

void YScale::AppendIntegerRange(int32_t start, int32_t end, int32_t majorStep, bool includeEnd, const char* suffix)
{
    if (majorStep <= 0)
        return;
    // For 0 to 100 with a major step of 20 the steps are 5, 1 and 1: value 25 lands at 0.25 with
    // level 1, and 21 at 0.21 with level 2.
    const YScaleSubdivision steps = SubdivideScaleStep(majorStep);
    const double span = double(end) - double(start);
    // The 64-bit counter can step past an end of INT32_MAX without overflowing.
    const int64_t last = includeEnd ? int64_t(end) : int64_t(end) - 1;
    // A range of one value (start equal to end) puts its only tick at the start, not at 0 / 0.
    for (int64_t value = start; value <= last; value += steps.finest)
        Append(span > 0.0 ? double(value - start) / span : 0.0, ScaleLabel(NumberWithSuffix(value, suffix)),
               LevelByDivisibility(value, majorStep, steps));
}

void YScale::BuildPercentSteps(int32_t start, int32_t end, int32_t majorStep)
{
    YScopedLock hold(lock);
    Clear();
    AppendIntegerRange(start, end, majorStep, true, "%");
}

void YScale::BuildIntegerSteps(int32_t start, int32_t end, int32_t majorStep)
{
    YScopedLock hold(lock);
    Clear();
    AppendIntegerRange(start, end, majorStep, true, "");
}

void YScale::BuildStepTicks(int32_t start, int32_t end, int32_t majorStep)
{
    YScopedLock hold(lock);
    Clear();
    // Checked here as well as in AppendIntegerRange, otherwise a refused step would still leave
    // the closing tick. For 0 to 4 the values 0 to 3 sit at 0, 0.25, 0.5 and 0.75, and the closing
    // tick at 1.
    if (majorStep <= 0)
        return;
    AppendIntegerRange(start, end, majorStep, false, "");
    Append(1.0, ScaleLabel(YString()), 0);
}

void YScale::BuildLinearSteps(double low, double high, int32_t majorStep, const YString& unit)
{
    YScopedLock hold(lock);
    Clear();
    // Written as a negated comparison so that a NaN bound is refused too. The margin keeps the
    // later division away from a span of almost 0.
    if (!(low < high - 1e-10) || majorStep <= 0)
        return;
    const YScaleSubdivision steps = SubdivideScaleStep(majorStep);
    int64_t first = std::llround(low);
    const int64_t last = std::llround(high);
    // A range across 0 starts on a multiple of the major step so that 0 gets a tick.
    if (first < 0 && last >= 0)
        first -= first % majorStep;
    // For a low of -1500 and a major step of 1000 the remainder is -500, so the walk starts at
    // -1000 and its steps of 8 meet 0; from -1500 they would pass from -4 to 4.
    for (int64_t value = first; value <= last; value += steps.finest)
    {
        YString text = YString::FromInteger(value);
        if (!unit.IsEmpty())
        {
            text.Append(u' ');
            text.Append(unit);
        }
        Append((double(value) - low) / (high - low), ScaleLabel(text), LevelByDivisibility(value, majorStep, steps));
    }
}

void YScale::BuildTimeSteps(double start, double end, double step, double tickEnd)
{
    YScopedLock hold(lock);
    Clear();
    if (!(start < end) || !(step > 0.0))
        return;
    const double startMs = start * 1000.0;
    const double endMs = end * 1000.0;
    const double stepMs = step * 1000.0;
    if (IsWholeNumber(startMs) && IsWholeNumber(endMs) && IsWholeNumber(stepMs))
    {
        // A step below half a millisecond rounds to 0 here: no ticks rather than an endless run.
        const int64_t majorMs = std::llround(stepMs);
        if (majorMs <= 0 || majorMs > INT32_MAX)
            return;
        // The guard above keeps this cast in range. A step of 1 second is 1000 ms and splits into
        // 200, 40 and 8, so ticks come every 8 ms.
        const YScaleSubdivision steps = SubdivideScaleStep(int32_t(majorMs));
        const int64_t firstMs = std::llround(startMs);
        // A given tick end also becomes the end of the axis: positions are divided by the distance
        // to it, so with a start of 0 and a tick end of 8 seconds, the tick at 4 seconds sits at
        // 0.5.
        const double lastMs = tickEnd >= kNoTickEnd ? std::round(endMs) : tickEnd * 1000.0;
        const bool millisecondLabels = std::round(endMs) <= 10000.0;
        for (int64_t tick = firstMs; double(tick) <= lastMs; tick += steps.finest)
            Append((double(tick) - double(firstMs)) / (lastMs - double(firstMs)),
                   ScaleLabel(FormatDuration(int32_t(tick), millisecondLabels)),
                   LevelByDivisibility(tick, majorMs, steps));
        return;
    }
    for (int64_t index = 0;; ++index)
    {
        // Multiplying by the index, rather than adding the step repeatedly, keeps rounding errors
        // from building up. The tick end plays no part in this branch.
        const double time = start + double(index) * step;
        if (time > end)
            break;
        Append((time - start) / (end - start), ScaleLabel(FormatDuration(int32_t(std::llround(time * 1000.0)), true)),
               0);
    }
}

void YScale::BuildDecibelMeterSteps(int32_t maximum)
{
    YScopedLock hold(lock);
    Clear();
    // Silence needs its own tick at 0, because no finite decibel value has an amplitude of 0.
    Append(0.0, ScaleLabel(YString("silence")), 0);
    static constexpr uint8_t kLevels[6] = {0, 2, 2, 1, 2, 2};
    for (int32_t value = -120; value <= maximum; ++value)
    {
        // The maximum lands at 1. With a maximum of 0, -40 dB has amplitude 0.01 and sits at 0.1.
        // Levels depend on the value alone: multiples of 6 are major, the odd multiples of 3 get
        // level 1 and the rest level 2.
        const double amplitude = std::exp(double(value - maximum) * std::log(10.0) / 20.0);
        Append(std::sqrt(amplitude), ScaleLabel(NumberWithSuffix(value, " dB")), kLevels[std::abs(value) % 6]);
    }
}

void YScale::BuildDecibelAmplitudeSteps(int32_t maximum)
{
    YScopedLock hold(lock);
    Clear();
    Append(0.0, ScaleLabel(YString("silence")), 0);
    // The level grows by one for every 24 dB below the maximum: with a maximum of 0, values down
    // to -23 get 0, -24 to -47 get 1. The cap keeps the level within its 8 bits.
    for (int32_t value = -90; value <= maximum; ++value)
        Append(std::pow(10.0, double(value - maximum) / 20.0), ScaleLabel(NumberWithSuffix(value, " dB")),
               uint8_t(std::min(std::abs(maximum - value) / 24, 100)));
}

void YScale::BuildFrequencySteps(int32_t low, int32_t high)
{
    YScopedLock hold(lock);
    Clear();
    // Below 1 Hz the logarithm has no finite value, and an empty range none to divide by.
    if (low < 1 || low >= high)
        return;
    // For 20 to 20000 Hz the span is the logarithm of 1000, so 200 Hz sits at one third and 2000
    // Hz at two thirds.
    const double logLow = std::log(double(low));
    const double logSpan = std::log(double(high)) - logLow;
    int32_t row = 0;
    while (row < kFrequencyScaleRows && std::llround(FrequencyScaleTable[row].frequency) < low)
        ++row;
    for (; row < kFrequencyScaleRows && std::llround(FrequencyScaleTable[row].frequency) <= high; ++row)
    {
        const YFrequencyScaleRow& entry = FrequencyScaleTable[row];
        Append((std::log(entry.frequency) - logLow) / logSpan, YSharedCaption(entry.label, kScaleLabelAlignment),
               uint8_t(entry.level));
    }
}

void YScale::BuildMusicalSteps()
{
    YScopedLock hold(lock);
    Clear();
    for (int32_t bar = 1; bar <= 4; ++bar)
    {
        // A bar takes a quarter of the axis and a beat a sixteenth, so "2.3" sits at 0.25 + 2/16 =
        // 0.375. Beat 1 is the bar's own major tick, which is why the inner loop starts at 2.
        const double barStart = double(bar - 1) * 0.25;
        Append(barStart, ScaleLabel(YString::FromInteger(bar)), 0);
        for (int32_t beat = 2; beat <= 4; ++beat)
        {
            YString text = YString::FromInteger(bar);
            text.Append(u'.');
            text.Append(YString::FromInteger(beat));
            Append(barStart + double(beat - 1) / 16.0, ScaleLabel(text), 1);
        }
    }
    Append(1.0, ScaleLabel(YString()), 0);
}

} // namespace corvale
