/*
 * Conditions a key signal through a fixed chain: loudness weightings, band limits, equalizer,
 * three-phase rectifier and gain. The filter designs and settings live in the object, while the
 * running history lives in a separate state passed to each call. SetSampleRate designs the fixed
 * filters and has to come before processing; PrepareState then allocates what the equalizer needs,
 * since Process itself allocates no state. Store saves or loads the settings, and equalizer
 * changes reach the audio through the needsUpdate flag, which Process picks up at its next block.
 */
#include "eq/YSideChain.h"

#include "core/maps/YHashedName.h"
#include "core/maps/YNameIndex.h"
#include "dsp/delay/YSignalMerger.h"
#include "dsp/kernels/filters/YCascadeKernels.h"
#include "dsp/kernels/YVectorKernels.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// Turns a decimal logarithm into a frequency: exp(x * ln 10) equals 10^x.
constexpr double kLn10 = 2.302585092994046;
// A gain this close to 1 counts as unity; IsActive and Process share the limit so that they agree
// on whether the gain does anything.
constexpr double kGainEpsilon = 1e-10;
// The largest loaded key gain (+120 dB).
constexpr double kMaxGain = 1e6;
// A band-limiting corner must lie below this share of the rate to be designed.
constexpr double kCornerRateLimit = 0.499;
// The stage's scratch lives on the stack; longer blocks run in pieces of this size.
constexpr int32_t kChunk = 1024;

struct YWeightingSection
{
    int32_t type;
    // Decimal logarithm of the corner in hertz: 1.973123 gives about 94 Hz.
    double log10Frequency;
    double gainDb;
    double q;
};

// A fixed loudness weighting: a steep low cut near 94 Hz with a low-shelf dip, a presence notch
// near 1.4 kHz and a treble lift near 6.4 kHz.
constexpr YWeightingSection kWeightingTable[YSideChain::kWeightingSections] = {
    {kBiquadHighPass, 1.973123, 0.0, 0.273167},
    {kBiquadLowShelf, 1.347759, -17.494531, 0.457839},
    {kBiquadPeak, 3.137128, -3.0, 2.248291},
    {kBiquadHighShelf, 3.805944, 13.152, 0.41},
};

// The BS.1770 pre-filter: its shelf, then its high-pass with the standard's gain correction.
constexpr double kKShelfFrequency = 1501.5;
constexpr double kKShelfGainDb = 4.0;
constexpr double kKShelfQ = 0.7072;
constexpr double kKHighPassFrequency = 38.05;
constexpr double kKHighPassQ = 0.5;
// Multiplied into the numerator of the high-pass after its design, in SetSampleRate.
constexpr double kKHighPassGain = 1.0049859725991726;

// The three-phase rectifier's constants: 1 / sqrt 2 and 1 / (2 sqrt 2).
constexpr float kHalfSqrt2 = 0.70710677f;
// Brings the sum of the four magnitudes in ProcessThreePhase back to roughly the amplitude of the
// input.
constexpr float kRectifierScale = 0.35355338f;

// Index into the pass type names, where 2 is the 12 dB entry of both lists.
constexpr int32_t kDefaultPassType = 2;
// The cutoff defaults are log10 of hertz: 1.30103 is 20 Hz and 4.30103 is 20 kHz.
constexpr double kDefaultHighPassX = 1.3010299956639813;
constexpr double kDefaultLowPassX = 4.301029995663981;

// With b0 at 1 and every other coefficient at 0 the output equals the input, so a section can stay
// in its cascade without effect.
void PassThrough(YBiquadSection& section) noexcept
{
    section.b0 = 1.0;
    section.a1 = section.b1 = section.a2 = section.b2 = 0.0;
    section.changed = 1;
}

// A pass-filter type by name, always written; a missing, empty or unknown name loads type 2.
void StorePassType(YStoreContext& context, const char* key, int32_t& field, const YNameIndexBase& names)
{
    if (context.IsStoring())
    {
        // An index outside the name list is stored as the default type, which keeps the name
        // lookup in range; the field itself is not altered.
        const int32_t type = field >= 0 && field < names.GetCount() ? field : kDefaultPassType;
        context.node->SetAttribute(YHashedName(key), YVariant(YString(names.GetName(type))));
        return;
    }
    const YVariant* value = FindStoredValue(context.node, key);
    const YString text = value != nullptr ? value->GetString() : YString();
    const int32_t found = text.IsEmpty() ? -1 : names.Find(text);
    field = found >= 0 ? found : kDefaultPassType;
}

void ClearStates(YBiquadState* states, int32_t count) noexcept
{
    std::fill(states, states + count, YBiquadState());
}

} // namespace

// The equalizer's pass filters read their cutoffs and slopes through pointers to this object's own
// fields, so the object must stay at its address for as long as the equalizer uses them.
YSideChain::YSideChain() : equalizer(YEqualizerConfiguration::Plain)
{
    weighting.SetCount(kWeightingSections);
    kWeighting.SetCount(kKWeightingSections);
    equalizer.highPassSource = {&highPassFrequency, &highPassType};
    equalizer.lowPassSource = {&lowPassFrequency, &lowPassType};
    // The section records wait for the equalizer to be switched on (SetSampleRate).
    equalizer.holdsSections = false;
    Reset();
}

YSideChain::~YSideChain() = default;

// Restores the settings only. Filter designs, the two pass cutoffs and the band-limit active flags
// keep their values; the flags follow the new range when SetupListenFilters next runs.
void YSideChain::Reset() noexcept
{
    enabled = false;
    minimumFrequency = kDefaultMinimumFrequency;
    maximumFrequency = kDefaultMaximumFrequency;
    resonance = 0.7071067811865476;
    maximumQ = 0.5;
    gain = 1.0;
    psychoacousticPrefiltering = false;
    bs1770Prefiltering = false;
    threePhaseFiltering = false;
    equalizerEnabled = false;
}

// The band count is set before the band parameters are defined, and the rate goes back to 0, so
// SetSampleRate has to follow before the filters are designed.
void YSideChain::Init(YParameterOwner* bandParameterOwner)
{
    Reset();
    owner = bandParameterOwner;
    equalizer.bandCount = kEqualizerBands;
    equalizer.bandParameters.DefineParameters(equalizer, YString());
    equalizer.SetBandCount(false);
    equalizer.listening = false;
    equalizer.needsUpdate = true;
    sampleRate = 0.0;
}

void YSideChain::SetSampleRate(double rate)
{
    sampleRate = rate;
    // Written as a negation so that NaN is turned away along with zero and negative rates; the
    // earlier filter designs then stay in place.
    if (!(rate >= 1.0))
        return;
    const double nyquist = 0.5 * rate;
    for (int32_t i = 0; i < kWeightingSections; ++i)
    {
        const YWeightingSection& w = kWeightingTable[i];
        const double frequency = std::exp(w.log10Frequency * kLn10);
        // A corner above half the rate cannot be designed. At 8000 Hz the treble shelf near 6.4
        // kHz exceeds the 4000 Hz limit, so that section passes the signal unchanged while the
        // other three are designed as usual.
        if (frequency > nyquist)
            PassThrough(weighting[i]);
        else
            weighting[i].SetFilter(w.type, w.gainDb, frequency, rate, w.q);
    }
    kWeighting[0].SetFilter(kBiquadHighShelf, kKShelfGainDb, kKShelfFrequency, rate, kKShelfQ);
    YBiquadSection& k = kWeighting[1];
    k.SetFilter(kBiquadHighPass, 0.0, kKHighPassFrequency, rate, kKHighPassQ);
    // Scaling only the numerator changes the level and leaves the poles, and so the filter's
    // shape, alone. It must come after SetFilter, which writes the coefficients afresh.
    k.b0 *= kKHighPassGain;
    k.b1 *= kKHighPassGain;
    k.b2 *= kKHighPassGain;
    DesignAllpassPair(allpass, 0, rate);
    // Switched on (by a load, which a set-up follows), the equalizer keeps its records from here.
    if (equalizerEnabled)
        equalizer.holdsSections = true;
    equalizer.Setup(1, rate);
    equalizer.needsUpdate = true;
    SetupListenFilters(rate);
}

// Decides which band limits run and designs those. A limit within 1 Hz of its default counts as
// not set, and one above 0.499 of the rate is left out, not clamped: at 32 kHz the bound is 15968
// Hz, so a maximum of 16000 Hz gives no low-pass. The low-pass takes its Q from resonance, the
// high-pass from maximumQ.
void YSideChain::SetupListenFilters(double rate)
{
    if (!enabled)
    {
        lowPassActive = highPassActive = false;
        return;
    }
    const double limit = kCornerRateLimit * rate;
    lowPassActive = std::abs(maximumFrequency - kDefaultMaximumFrequency) >= 1.0 && maximumFrequency <= limit &&
                    maximumFrequency > 0.0;
    if (lowPassActive)
        lowPass.SetFilter(kBiquadLowPass, 0.0, maximumFrequency, rate, resonance);
    highPassActive = std::abs(kDefaultMinimumFrequency - minimumFrequency) >= 1.0 && minimumFrequency <= limit &&
                     minimumFrequency > 0.0;
    if (highPassActive)
        highPass.SetFilter(kBiquadHighPass, 0.0, minimumFrequency, rate, maximumQ);
}

// Allocates, so it belongs outside the audio path. Without an equalizer state Process skips the
// equalizer even when it is enabled. A state that already exists is kept when the equalizer is
// switched off.
void YSideChain::PrepareState(YSideChainState& state)
{
    if (!state.equalizer)
    {
        if (!equalizerEnabled)
            return;
        state.equalizer = std::make_unique<YEqualizerChannelState>();
        equalizer.ResetChannelState(*state.equalizer);
        return;
    }
    // Grown only: the states of the sections in use keep their history.
    YArray<YBiquadState>& sections = state.equalizer->sectionStates;
    if (sections.Count() < equalizer.GetSectionCapacity())
        sections.SetCount(equalizer.GetSectionCapacity());
}

// Clears the history of all the stages, for a signal that starts anew; the designs are not
// touched.
void YSideChain::ResetState(YSideChainState& state) noexcept
{
    if (state.equalizer)
        equalizer.ResetState(*state.equalizer);
    ResetFilterStates(state);
}

void YSideChain::ResetFilterStates(YSideChainState& state) noexcept
{
    state.lowPass = YBiquadState();
    state.highPass = YBiquadState();
    ClearStates(state.weighting, kWeightingSections);
    ClearStates(state.kWeighting, kKWeightingSections);
    ClearStates(state.allpass, kAllpassSections);
}

void YSideChain::UpdateEq() noexcept
{
    equalizer.Process();
}

// Tells whether Process may do more than copy. The test covers settings alone: it knows neither
// the allowThreePhase argument nor whether a state has its equalizer part.
bool YSideChain::IsActive() const noexcept
{
    return psychoacousticPrefiltering || bs1770Prefiltering || threePhaseFiltering || lowPassActive ||
           highPassActive || equalizerEnabled || std::abs(gain - 1.0) >= kGainEpsilon;
}

// The first stage that runs reads the source and writes the destination; from then on current
// points at the destination and later stages work in place. Each independent signal needs its own
// state, because the filter histories carry over from block to block.
void YSideChain::Process(YSideChainState& state, const float* source, float* destination, int32_t count,
                         bool allowThreePhase) noexcept
{
    if (count <= 0)
        return;
    const float* current = source;
    if (psychoacousticPrefiltering)
    {
        YCascadeKernels::RunBiquadCascade(weighting.GetSections(), state.weighting, weighting.GetCount(), current,
                                          destination, count, false);
        current = destination;
    }
    if (bs1770Prefiltering)
    {
        YCascadeKernels::RunBiquadCascade(kWeighting.GetSections(), state.kWeighting, kWeighting.GetCount(),
                                          current, destination, count, false);
        current = destination;
    }
    if (lowPassActive)
    {
        YCascadeKernels::RunBiquadSection(lowPass, state.lowPass, current, destination, count);
        current = destination;
    }
    if (highPassActive)
    {
        YCascadeKernels::RunBiquadSection(highPass, state.highPass, current, destination, count);
        current = destination;
    }
    if (equalizerEnabled && state.equalizer)
    {
        // The flag is cleared before the redesign, so a change that arrives during UpdateEq sets
        // it again and is handled at the next block. When several states share this object, only
        // the first call after a change redesigns.
        if (equalizer.needsUpdate.exchange(false))
            UpdateEq();
        ProcessEqBands(state, current, destination, count);
        current = destination;
    }
    if (threePhaseFiltering && allowThreePhase)
    {
        // The filter states carry across the pieces, so splitting does not alter the result: 2500
        // samples run as 1024, 1024 and 452.
        for (int32_t offset = 0; offset < count; offset += kChunk)
            ProcessThreePhase(state, current + offset, destination + offset, std::min(kChunk, count - offset));
        current = destination;
    }
    // Multiplication also moves the samples to the destination. At unity gain a copy is needed
    // only if no stage has written there and the buffers differ.
    if (std::abs(gain - 1.0) >= kGainEpsilon)
        platform::MultiplyByConstant(current, static_cast<float>(gain), destination, count);
    else if (current != destination)
        platform::CopyFloats(current, destination, count);
}

void YSideChain::ProcessEqBands(YSideChainState& state, const float* source, float* destination,
                                int32_t count) noexcept
{
    // FilterBlock works in place, so the input must be in the destination first.
    if (source != destination)
        platform::CopyFloats(source, destination, count);
    equalizer.FilterBlock(*state.equalizer, 0, destination, count);
}

// Takes at most kChunk samples, the size of the stack buffers. The source is read only by the
// first section of each chain, before the destination is written, so both may be the same buffer.
void YSideChain::ProcessThreePhase(YSideChainState& state, const float* source, float* destination,
                                   int32_t count) noexcept
{
    alignas(32) float t[kChunk];
    alignas(32) float u[kChunk];
    alignas(32) float o[kChunk];
    // Chain A is sections 1, 3, 5, 7 of the network, chain B sections 0, 2, 4, 6.
    YCascadeKernels::RunBiquadSection(allpass[1], state.allpass[1], source, t, count);
    YCascadeKernels::RunBiquadSection(allpass[0], state.allpass[0], source, u, count);
    // The first section of each chain has already moved the input into t and u; the remaining
    // pairs run in place.
    for (int32_t i = 2; i < kAllpassSections; i += 2)
    {
        YCascadeKernels::RunBiquadSection(allpass[i + 1], state.allpass[i + 1], t, t, count);
        YCascadeKernels::RunBiquadSection(allpass[i], state.allpass[i], u, u, count);
    }
    // The sum of the magnitudes of three phases 45 degrees apart and the two quadrature phases.
    platform::MultiplyByConstant(u, kHalfSqrt2, o, count);
    YVectorKernels::AddScaled(o, t, count, kHalfSqrt2);
    platform::AbsoluteInPlace(o, count);
    platform::CopyFloats(o, destination, count);
    // The scratch buffer is rebuilt from u because the rectified sum has overwritten it; this time
    // t is subtracted.
    platform::MultiplyByConstant(u, kHalfSqrt2, o, count);
    YVectorKernels::AddScaled(o, t, count, -kHalfSqrt2);
    platform::AbsoluteInPlace(o, count);
    platform::AddInPlace(o, destination, count);
    // The chains are rectified only now, as the sum and difference above need their signs. For u =
    // 1 and t = 0 the magnitudes are 0.7071, 0.7071, 1 and 0, and the scaled result is 0.854. For
    // u = t = 0.7071, the same amplitude 45 degrees on, it is 0.854 again, so the output follows
    // the level with little ripple.
    platform::AbsoluteInPlace(u, count);
    platform::AddInPlace(u, destination, count);
    platform::AbsoluteInPlace(t, count);
    platform::AddInPlace(t, destination, count);
    platform::MultiplyByConstantInPlace(kRectifierScale, destination, count);
}

// One routine for both directions. The band limits, their Q values and the gain take part only
// when withRange is set; otherwise those fields keep their values on a load.
void YSideChain::Store(YStoreContext& context, bool withRange)
{
    StoreSparseFlag(context, "EnabledSideChain", enabled, false);
    if (withRange)
    {
        StoreSparseDouble(context, "SideChainMinF", minimumFrequency, kDefaultMinimumFrequency);
        StoreSparseDouble(context, "SideChainMaxF", maximumFrequency, kDefaultMaximumFrequency);
        StoreSparseDouble(context, "SideChainResonance", resonance, 0.7071067811865476);
        StoreSparseDouble(context, "SideChainMaxQ", maximumQ, 0.5);
        StoreSparseDouble(context, "SideChainGain", gain, 1.0);
        // A listened key must stay finite whatever a damaged preset says.
        if (context.IsLoading())
            gain = std::clamp(gain, -kMaxGain, kMaxGain);
    }
    StoreSparseFlag(context, "DynamicsPsychoAcousticPrefiltering", psychoacousticPrefiltering, false);
    StoreSparseFlag(context, "DynamicsPsychoAcousticPrefilteringITU1770", bs1770Prefiltering, false);
    StoreSparseFlag(context, "ThreePhaseFiltering", threePhaseFiltering, false);
    // Must be handled before the test below, since on a load it decides whether the equalizer is
    // read. When it is off, the equalizer's current settings stay as they are and nothing is
    // written for it.
    StoreSparseFlag(context, "SideChainEqEnabled", equalizerEnabled, false);
    if (!equalizerEnabled)
        return;
    // A load without the element loads the equalizer's defaults; the loaded tree stays unchanged.
    YXMLNode empty(u"SideChainEq");
    YXMLNode* child = context.IsStoring() ? context.node->GetOrAddSubItem(u"SideChainEq")
                                          : context.node->FindSubItem(u"SideChainEq");
    YStoreContext childContext = context.ChildContext(child != nullptr ? child : &empty);
    StoreEq(childContext);
}

// The band count is set up before the bands are loaded and settled again once bands and areas are
// in. The applied values are synchronised last, so the redesign that needsUpdate requests sees the
// loaded settings.
void YSideChain::StoreEq(YStoreContext& context)
{
    YXMLNode* node = context.node;
    const bool loading = context.IsLoading();
    if (loading)
    {
        equalizer.SetBandCount(true);
        for (YEqualizerBand* band : equalizer.bands.Bands)
            band->Selected = false;
    }
    YXMLNode emptyGraph(u"Graph");
    YXMLNode* graph = loading ? node->FindSubItem(u"Graph") : node->GetOrAddSubItem(u"Graph");
    YStoreContext graphContext = context.ChildContext(graph != nullptr ? graph : &emptyGraph);
    equalizer.bands.StoreFixed(graphContext);
    // A missing "Areas" child loads as an empty one; a store writes the child only when the set
    // holds something, as the side chain always did.
    if (loading)
    {
        YXMLNode emptyAreas(u"Areas");
        YXMLNode* areasNode = node->FindSubItem(u"Areas");
        YStoreContext areasContext = context.ChildContext(areasNode != nullptr ? areasNode : &emptyAreas);
        areas.Store(areasContext);
    }
    else
    {
        // Stored into a temporary element first, because only its contents show whether there is
        // anything to keep.
        YXMLNode stored(u"Areas");
        YStoreContext areasContext = context.ChildContext(&stored);
        areas.Store(areasContext);
        if (stored.GetSubItemCount() > 0 || stored.GetAttributeCount() > 0)
            node->GetOrAddSubItem(u"Areas")->CopyFrom(stored);
    }
    equalizer.SetBandCount(false);
    StoreSparseFlag(context, "AutoListenEnabled", equalizer.autoListenEnabled, false);
    StoreSparseDouble(context, "HighPassF", highPassFrequency, kDefaultHighPassX);
    StoreSparseDouble(context, "LowPassF", lowPassFrequency, kDefaultLowPassX);
    // The slopes go by name and are written even at their default, unlike the sparse cutoffs
    // above.
    StorePassType(context, "HighPassType", highPassType, GetPassTypeNames(true));
    StorePassType(context, "LowPassType", lowPassType, GetPassTypeNames(false));
    if (loading)
    {
        for (YEqualizerBand* band : equalizer.bands.Bands)
            band->SyncApplied();
        // The redesign itself waits for the next Process call that runs the equalizer.
        equalizer.needsUpdate = true;
    }
}

} // namespace corvale
