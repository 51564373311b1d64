/*
 * Designs one second-order section per channel from text arguments, generator settings and random
 * draws, then runs it over float blocks. The base class owns the sections, their running states
 * and a record of the last design, all indexed by channel; the subclasses choose type, frequency
 * and Q when values are assigned. Assignment must come before processing, since a channel without
 * a section is handed to the general node code. The modulated all-pass departs from this by
 * redesigning its section while audio runs. Random draws come from a shared sequence, so their
 * number and order affect the nodes assigned later.
 */
#include "reverb/tone/YFilterNode.h"

#include "core/maps/YNameIndex.h"
#include "dsp/kernels/filters/YCascadeKernels.h"
#include "platform/BlockCode.h"
#include "platform/signalkit/SignalKit.h"

#include <cmath>
#include <numbers>

namespace corvale
{

namespace
{

// The type names of "filter", in the order of their section types.
constexpr const char* kFilterTypeNames[] = {"Peak",     "PeakAnalog", "LowShelf",  "HighShelf", "LowPass",
                                            "HighPass", "LowPass6",   "HighPass6", "BandPass",  "Notch"};
// The position of a name is passed on as the section type, so reordering the names would change
// the filters they select.
constinit const YNameIndex kFilterTypeIndex(kFilterTypeNames);

constexpr double kMaxFrequency = 3.0e38;

double ReadFrequency(const YString& text) noexcept
{
    return ClampArgument(text.ToDouble(), 1.0, kMaxFrequency);
}

double ReadQ(const YString& text) noexcept
{
    return ClampArgument(text.ToDouble(), 0.01, 100.0);
}

} // namespace

double DrawNodeFrequency(YNodeValues& values) noexcept
{
    const uint32_t v = values.DrawBits();
    if (v == 0xFFFFFFFFu)
        return 20.0;
    // The factor is ln(1000) / 2^32, which maps the 32-bit draw evenly onto the logarithm of 20 to
    // 20000 Hz: 0 gives 20 Hz and 2^31 gives about 632 Hz.
    return std::exp(std::log(20.0) + v * 1.6083371081832971e-9);
}

// --- YBiquadNode ---------------------------------------------------------------------------------

void YBiquadNode::GrowSections(int32_t channel)
{
    // The three arrays grow together, because DesignSection and ProcessChannel use the same
    // channel index in them.
    GrowForChannel(sections, channel);
    GrowForChannel(states, channel);
    GrowForChannel(designs, channel);
}

void YBiquadNode::DesignSection(int32_t channel, int32_t type, double gainDb, double frequencyHz, double rate,
                                double quality)
{
    // A modulated section changes while it runs: only a fixed one keeps its design.
    YSectionDesign& last = designs[channel];
    // The comparison is exact on purpose of reuse: any changed input, however small, leads to a
    // new design. The running state is not touched either way.
    if (fixedSection && last.valid && last.type == type && last.gainDb == gainDb && last.frequencyHz == frequencyHz &&
        last.rate == rate && last.quality == quality)
        return;
    // The first member is the valid flag, so a section that is not fixed never matches on the next
    // call.
    last = {fixedSection, type, gainDb, frequencyHz, rate, quality};
    // Without a usable rate the section stays a plain pass (a never-designed section is one).
    if (IsUsableSampleRate(rate))
        sections[channel].SetFilter(type, gainDb, frequencyHz, rate, quality);
    else
        sections[channel] = YBiquad();
    // The look-ahead block the kernels run from is built here, with the design (set-up, off the
    // audio thread), rather than by the first block after it.
    YCascadeKernels::BiquadPrepareLookAhead(sections[channel]);
}

void YBiquadNode::Reset()
{
    // Only the signal memory is cleared; sections and their design records stay, so no new design
    // is needed afterwards.
    for (int32_t c = 0; c < states.Count(); ++c)
        states[c] = YBiquadState();
}

void YBiquadNode::Touch(int32_t) const noexcept
{
    // The design records are left out because processing does not read them.
    platform::TouchBytes(this, sizeof(YBiquadNode));
    platform::TouchElements(sections);
    platform::TouchElements(states);
}

CORVALE_BLOCK_CODE void YBiquadNode::ProcessChannel(int32_t channel, const float* input, float* output,
                                                    int32_t count) noexcept
{
    // RunsSectionInline repeats these conditions in the opposite sense and adds the fixed-section
    // test; the two must stay in step, or the inline forms would behave differently from this
    // method.
    if (!active || channel < 0 || channel >= sections.Count() || count <= 0)
    {
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
        return;
    }
    YCascadeKernels::RunBiquadSection(sections[channel], states[channel], input, output, count);
}

// --- YFilterNode ---------------------------------------------------------------------------------

YFilterNode::YFilterNode()
{
    frequency = 8000.0;
    q = 0.7071067811865476;
}

void YFilterNode::SetArguments(YString text)
{
    frequency = ReadFrequency(text);
    // A true result ends the reading, and the remaining members keep their earlier values. Without
    // further fields the node is thus a LowPass6 at the given frequency.
    if (text.DeleteThroughSemicolon())
        return;
    int32_t end = 0;
    while (end < text.GetLength() && text[end] != u';')
        ++end;
    // An empty type field selects Peak rather than keeping the default: "1000;;2" gives a Peak at
    // 1000 Hz with Q 2 and the default gain of -6 dB.
    if (end == 0)
        filterType = 0;
    else
    {
        const int32_t found = kFilterTypeIndex.Find(text.Mid(0, end));
        filterType = found > 0 ? found : 0;
    }
    if (text.DeleteThroughSemicolon())
        return;
    q = ReadQ(text);
    if (text.DeleteThroughSemicolon())
        return;
    gainDb = ClampArgument(text.ToDouble(), -100.0, 100.0);
}

void YFilterNode::AssignValues(int32_t channel, YNodeValues& values)
{
    GrowSections(channel);
    const double rate = values.settings.sampleRate;
    const double limit = 0.499 * rate;
    // The limit is applied to the value passed on, not to the member, so a later assignment at a
    // higher rate gets the requested frequency back. At 48 kHz the ceiling is 23952 Hz.
    DesignSection(channel, filterType, gainDb, frequency < limit ? frequency : limit, rate, q);
}

// --- YShelfFilterNode ----------------------------------------------------------------------------

void YShelfFilterNode::SetArguments(YString text)
{
    // This number is a spread in octaves. Unset it stays 0, which means no spread; once given it
    // is at least 1.
    frequency = ClampArgument(text.ToDouble(), 1.0, 1.0e6);
    if (text.DeleteThroughSemicolon())
        return;
    q = ReadQ(text);
}

void YShelfFilterNode::AssignValues(int32_t channel, YNodeValues& values)
{
    GrowSections(channel);
    const YNodeSettings& settings = values.settings;
    active = high ? settings.highShelfOn : settings.lowShelfOn;
    double frequencyFactor = 1.0;
    // The spread scales a signed draw in the exponent: a spread of 2 octaves and a draw of -0.5
    // give 2^-1, half the set frequency.
    if (std::fabs(frequency) >= 1e-10)
        frequencyFactor = std::exp2(frequency * values.DrawSignedUnit());
    double qFactor = 1.0;
    if (std::fabs(q) >= 1e-10)
        qFactor = std::exp2(q * values.DrawSignedUnit());
    // The return comes after the draws, so switching a shelf off does not shift the random values
    // of later nodes.
    if (!active)
        return;
    const double rate = settings.sampleRate;
    double f = (high ? settings.highShelfFrequency : settings.lowShelfFrequency) * frequencyFactor;
    f = f < 0.49999 * rate ? f : 0.49999 * rate;
    // The lower bound is applied last and therefore wins if the two bounds conflict.
    f = f > 20.0 ? f : 20.0;
    DesignSection(channel, high ? kBiquadHighShelf : kBiquadLowShelf,
                  high ? settings.highShelfGainDb : settings.lowShelfGainDb, f, rate,
                  (high ? settings.highShelfQ : settings.lowShelfQ) * qFactor);
}

// --- YFilterANode --------------------------------------------------------------------------------

YFilterANode::YFilterANode()
{
    q = 1.0;
}

void YFilterANode::SetArguments(YString text)
{
    frequency = ReadFrequency(text);
    if (text.DeleteThroughSemicolon())
        return;
    q = ReadQ(text);
}

void YFilterANode::Prepare(const YNodeSettings&, YNodeCounters& counters)
{
    counters.aValues += 3;
}

void YFilterANode::AssignValues(int32_t channel, YNodeValues& values)
{
    GrowSections(channel);
    active = true;
    // ReadFrequency never returns less than 1, so a value near 0 can only mean that no frequency
    // was given.
    double f = std::fabs(frequency) < 1e-10 ? DrawNodeFrequency(values) : frequency;
    values.DrawBits(); // one further step, kept so that later nodes draw what they always drew
    const double rate = values.settings.sampleRate;
    f = f < 0.499 * rate ? f : 0.499 * rate;
    DesignSection(channel, kBiquadAllPass, 0.0, f, rate, q);
}

// --- YFilterAModNode -----------------------------------------------------------------------------

YFilterAModNode::YFilterAModNode()
{
    q = 1.0;
    // Clearing the flag makes RunsSectionInline answer false, so the inline forms in the base call
    // this class's ProcessChannel and the modulation is kept.
    fixedSection = false;
}

void YFilterAModNode::SetArguments(YString text)
{
    frequencyDepth = ClampArgument(text.ToDouble(), -10.0, 10.0);
    if (text.DeleteThroughSemicolon())
        return;
    qDepth = ClampArgument(text.ToDouble(), -10.0, 10.0);
    if (text.DeleteThroughSemicolon())
        return;
    // Any rate, but finite, so that the phase stays a number.
    rate = ClampArgument(text.ToDouble(), -1.0e9, 1.0e9);
    rateGiven = true;
    if (text.DeleteThroughSemicolon())
        return;
    frequency = ReadFrequency(text);
    if (text.DeleteThroughSemicolon())
        return;
    q = ReadQ(text);
}

void YFilterAModNode::Prepare(const YNodeSettings&, YNodeCounters& counters)
{
    counters.aValues += 3;
}

void YFilterAModNode::Reset()
{
    YBiquadNode::Reset();
    // Phase 0 puts the sine at 0, so every channel restarts at its base frequency and base Q.
    for (int32_t c = 0; c < phases.Count(); ++c)
        phases[c] = 0.0;
}

void YFilterAModNode::AssignValues(int32_t channel, YNodeValues& values)
{
    GrowSections(channel);
    GrowForChannel(baseFrequencies, channel);
    GrowForChannel(baseQs, channel);
    GrowForChannel(phases, channel);
    GrowForChannel(increments, channel);
    active = true;
    sampleRate = values.settings.sampleRate;
    baseFrequencies[channel] = frequency < 1e-10 ? DrawNodeFrequency(values) : frequency;
    const double w = values.DrawUnit();
    // Squaring the draw favours values near 0.05: with Q 1, a draw of 0.5 gives 0.05 + 0.95 * 0.25
    // = 0.2875.
    baseQs[channel] = 0.05 + (q - 0.05) * w * w;
    double channelRate = rate;
    if (!rateGiven)
    {
        const double u = values.DrawUnit();
        // Without a given rate each channel gets its own, starting at 0.1, so the channels drift
        // apart; a draw of 0.5 gives 0.35.
        channelRate = 0.1 + u * u;
    }
    increments[channel] = PhaseIncrement(channelRate, sampleRate);
}

void YFilterAModNode::ProcessChannel(int32_t channel, const float* input, float* output,
                                     int32_t count) noexcept
{
    if (channel < 0 || channel >= increments.Count() || channel >= sections.Count() ||
        !IsUsableSampleRate(sampleRate))
    {
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
        return;
    }
    YBiquadSection& section = sections[channel];
    double& phase = phases[channel];
    const double upper = 0.49999 * sampleRate;
    ForEachChunk(count, kDesignInterval, [&](int32_t done, int32_t k) {
        // With ln 2 folded in, exp(depth * s) equals 2^(depth * sine). At depth 1 a base of 1000
        // Hz moves between 500 and 2000 Hz.
        const double s = std::sin(phase) * std::numbers::ln2;
        double f = baseFrequencies[channel] * std::exp(frequencyDepth * s);
        f = f < upper ? f : upper;
        f = f > 20.0 ? f : 20.0;
        // The 20 Hz floor can exceed half the rate when the rate is below about 40 Hz; this last
        // bound brings the frequency back under it.
        f = f < 0.4999999999 * sampleRate ? f : 0.4999999999 * sampleRate;
        double sectionQ = baseQs[channel] * std::exp(qDepth * s);
        sectionQ = sectionQ < 0.01 ? 0.01 : sectionQ > 10.0 ? 10.0 : sectionQ;
        section.SetFilter(kBiquadAllPass, 0.0, f, sampleRate, sectionQ);
        YCascadeKernels::RunBiquadSection(section, states[channel], input + done, output + done, k);
        // The phase advances by the samples really run, so a short last chunk keeps the modulation
        // speed: 48 samples run as 32 and 16.
        phase += k * increments[channel];
    });
    // Wrapping by whole turns leaves the sine unchanged and stops the phase from growing until it
    // loses precision. The sign is kept, which suits negative rates.
    phase = std::fmod(phase, 2.0 * std::numbers::pi);
}

} // namespace corvale
