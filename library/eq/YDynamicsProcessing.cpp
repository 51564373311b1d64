// The gain stage and block processing of the dynamics processor.

#include "eq/YDynamicsProcessor.h"

#include "core/maps/YHashedName.h"
#include "dsp/kernels/YVectorKernels.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"
#include "io/xml/YXMLNode.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

using F = YDetectorStateFields;

constexpr double kEpsilon = 1e-10;
// Added to the level before the curve, so that neither the division by the level nor its logarithm
// meets 0.
constexpr float kLevelOffset = 1e-15f;
// exp(690) is about 1e299, still finite in double precision.
constexpr double kLogLimit = 690.0;
constexpr float kLevelCeiling = 1e15f;

// Maps every point of a curve into the level mapping's domain.
void MapCurve(YEnvelope& curve, int32_t mapping)
{
    // Mapping 0 keeps the curve as it is, 1 takes square roots and other values take logarithms.
    // ComputeChannelGain and GetCurveGain must map levels the same way, or the curve is read at
    // the wrong place.
    if (mapping == 0)
        return;
    for (int32_t i = 0; i < curve.GetPointCount(); ++i)
    {
        YEnvelopePoint* point = curve.GetPoint(i);
        if (mapping == 1)
        {
            point->x = std::sqrt(std::max(point->x, 0.0));
            point->y = std::sqrt(std::max(point->y, 0.0));
        }
        else
        {
            // The lower limit keeps a point at 0 finite: it lands at about -69.
            point->x = std::log(std::max(point->x, 1e-30));
            point->y = std::log(std::max(point->y, 1e-30));
        }
    }
    if (mapping != 1)
    {
        // Logarithms of levels below 1 are negative, so the range is widened before the points are
        // constrained to it.
        curve.minX = curve.minY = -kLogLimit;
        curve.maxX = curve.maxY = kLogLimit;
        curve.ConstrainPoints();
    }
    curve.IncreaseChangeCounter();
}

// Grows a record to n values (set-up sizes it; this only runs when a block is longer).
void EnsureCount(YFloatArray& values, int32_t n)
{
    if (values.Count() < n)
        values.SetCount(n);
}

} // namespace

YDynamicsChannel::YDynamicsChannel() = default;
YDynamicsChannel::~YDynamicsChannel() = default;

void YDynamicsProcessor::ResetCurves()
{
    attackShape.Reset(1.0, 1.0);
    releaseShape.Reset(1.0, 1.0);
}

// Reads the prepared evaluator, not attackShape itself. SetTimes prepares it when a custom attack
// law is chosen, so an edited shape needs another SetTimes.
double YDynamicsProcessor::EvaluateAttackShape(double x) noexcept
{
    return attackShapeEvaluator.GetValue(x);
}

double YDynamicsProcessor::EvaluateReleaseShape(double x) noexcept
{
    return releaseShapeEvaluator.GetValue(x);
}

// Turns the settings into the values used per block. The curves inside settings are mapped in
// place, so the same object must not be passed again without restoring them, or they would be
// mapped twice.
void YDynamicsProcessor::SetupDetector(YDynamicsSettings& settings)
{
    SetTimes(settings);
    amount = settings.amount;
    oneMinusAmount = 1.0 - amount;
    detectorInputGain = settings.detectorInputGain;
    outputGain = settings.outputGain;
    const double n = settings.normalization;
    // Normalization raises the output gain so that the curve's value at 1 moves towards 1. If the
    // curve gives 0.5 there, n = 1 doubles the gain and n = 0.5 makes it 1.5 times. This must run
    // before MapCurve, because the value is read as a plain level.
    if (n > 1e-8 && settings.firstCurve.GetPointCount() > 0)
    {
        const double v = settings.firstCurve.GetValue(1.0);
        outputGain *= n / std::max(v, 1e-5) + (1.0 - n);
    }
    const double e = detectorInputGain * settings.gainFactor * outputGain;
    // The final gain is the curve gain times gainScale plus oneMinusAmount. Inverting flips the
    // sign, so the curve's part is subtracted from the rest.
    gainScale = settings.invert ? -amount * e : amount * e;
    inverseScale = 1.0 / e;
    levelMapping = settings.levelMapping;
    MapCurve(settings.firstCurve, levelMapping);
    if (settings.useSecondCurve)
        MapCurve(settings.secondCurve, levelMapping);
    transfer[0].Prepare(settings.firstCurve, true, false);
    useSecondCurve = settings.useSecondCurve;
    if (useSecondCurve)
    {
        // An empty second curve takes over the first one, which is already mapped. Copying it
        // before the mapping step above would map it twice.
        if (settings.secondCurve.GetPointCount() == 0)
            settings.secondCurve.CopyFrom(settings.firstCurve);
        transfer[1].Prepare(settings.secondCurve, false, false);
    }
}

// Prepares a whole processor and returns whether the secondary channel serves as key.
// InitChannelState comes afterwards, since it reads the window lengths and flags settled here.
bool YDynamicsProcessor::Setup(YDynamicsSettings& settings)
{
    settings.trueRms = trueRmsOption;
    // With the super fast attack the envelope rests at the threshold instead of falling to 0, so a
    // rise starts from there.
    settings.envelopeFloor = superFastAttack ? settings.threshold : 0.0;
    // This runs even when bypassed, because the bypass path of Process still needs oneMinusAmount
    // and gainScale.
    SetupDetector(settings);
    if (bypassed)
    {
        lookAheadActive = false;
        return false;
    }
    sideChain->SetLock(processLock);
    sideChain->SetupListenFilters(settings.sampleRate);
    lookAheadActive = lookAheadDelay > 0;
    secondaryKeyInUse = sideChainSecondaryChannel;
    return secondaryKeyInUse;
}

void YDynamicsProcessor::InitSideChain(YParameterOwner* bandParameterOwner)
{
    sideChainInitialized = true;
    sideChain->Init(bandParameterOwner);
}

void YDynamicsProcessor::SetSideChainSampleRate(double rate)
{
    sideChain->SetSampleRate(rate);
}

// Sizes the buffers and delay line for one channel, so that Process needs no allocation of its
// own. It must run after Setup and again when the block size, look-ahead or record flags change.
void YDynamicsProcessor::InitChannelState(YDynamicsChannel& channel)
{
    InitDetectorState(channel.detector);
    sideChain->PrepareState(channel.sideChain);
    // At least one sample, since Process does nothing while the work buffer is empty.
    const int32_t block = std::max(maximumBlock, 1);
    EnsureCount(channel.key, block);
    // The detector's workA records the levels and workB the curve gains, sized when the matching
    // record flag is set.
    if (recordLevels)
        EnsureCount(channel.detector.workA, block);
    if (recordGains)
        EnsureCount(channel.detector.workB, block);
    // These two buffers are shared by the channels, which are therefore computed one after
    // another.
    EnsureCount(work, block);
    EnsureCount(curveWork, block);
    if (!bypassed)
    {
        if (lookAheadDelay > 0)
            channel.lookAhead.SetLength(lookAheadDelay);
        else
            channel.lookAhead = YDelayLine();
    }
}

// The delay line is replaced by a default one rather than cleared, so its length has to be set
// again by InitChannelState.
void YDynamicsProcessor::ResetChannelState(YDynamicsChannel& channel)
{
    ResetDetectorState(channel.detector);
    sideChain->ResetState(channel.sideChain);
    channel.lookAhead = YDelayLine();
}

// Prepares the other channels for the current link setting. Below full link they detect for
// themselves and start from channel 0's envelope and release time, so the gains do not jump apart.
// At full link only channel 0 detects, so the others are reset.
void YDynamicsProcessor::SyncChannelStates(YDynamicsChannel* channels, int32_t count)
{
    if (count < 2)
        return;
    if (std::abs(channelLink - 1.0) >= kEpsilon)
    {
        for (int32_t c = 1; c < count; ++c)
        {
            F::Envelope(channels[c].detector) = F::Envelope(channels[0].detector);
            F::ReleaseSamples(channels[c].detector) = F::ReleaseSamples(channels[0].detector);
        }
        return;
    }
    for (int32_t c = 1; c < count; ++c)
        ResetChannelState(channels[c]);
}

// Writes the records of an idle processor, level 0 and gain 1. The length is limited to the
// buffers, which may be shorter than the block.
void YDynamicsProcessor::ClearRecords(YDynamicsChannel& channel, int32_t n) noexcept
{
    channelsUsed = 1;
    if (recordLevels)
        platform::ZeroFloats(channel.detector.workA.Data(), std::min(n, channel.detector.workA.Count()));
    if (recordGains)
        platform::FillFloats(1.0f, channel.detector.workB.Data(), std::min(n, channel.detector.workB.Count()));
}

void YDynamicsProcessor::Process(float* const* inputs, float* const* outputs, float* const* keys,
                                 int32_t sampleCount, int32_t channelCount, YDynamicsChannel* channels,
                                 bool gainOnly) noexcept
{
    // The pointer arrays below hold kMaxChannels entries; further channels are left untouched.
    channelCount = std::min(channelCount, kMaxChannels);
    if (sampleCount <= 0 || channelCount <= 0)
        return;
    if (bypassed)
    {
        // The gain formula with a curve gain of 1. With amount 0.5 and unity gains it is 0.5 + 0.5
        // = 1, so the audio passes unchanged.
        const float c = static_cast<float>(oneMinusAmount + gainScale);
        for (int32_t i = 0; i < channelCount; ++i)
        {
            if (gainOnly)
                platform::FillFloats(c, outputs[i], sampleCount);
            else
                platform::MultiplyByConstant(inputs[i], c, outputs[i], sampleCount);
        }
        lookAheadActive = false;
        ClearRecords(channels[0], sampleCount);
        return;
    }
    // A piece must fit the work buffer: with 512 samples of room, a block of 1000 runs as 512 and
    // 488. If InitChannelState has not sized the buffer, the call ends with the outputs unwritten.
    const int32_t piece = std::max(1, std::min(maximumBlock, work.Count()));
    if (piece <= 0 || work.Count() == 0)
        return;
    float* in[kMaxChannels];
    float* out[kMaxChannels];
    float* key[kMaxChannels];
    for (int32_t offset = 0; offset < sampleCount; offset += piece)
    {
        const int32_t n = std::min(piece, sampleCount - offset);
        for (int32_t c = 0; c < channelCount; ++c)
        {
            in[c] = inputs[c] + offset;
            out[c] = outputs[c] + offset;
            // Without separate keys the input serves as its own key.
            key[c] = keys != nullptr ? keys[c] + offset : in[c];
        }
        ProcessPiece(in, out, key, n, channelCount, channels, gainOnly);
    }
}

// Runs one piece in a fixed order: choose and filter the keys, put the audio into the outputs,
// then multiply the gains onto it. The gains come last because ComputeGains scales what the
// outputs already hold.
void YDynamicsProcessor::ProcessPiece(float* const* inputs, float* const* outputs, float* const* keys, int32_t n,
                                      int32_t channelCount, YDynamicsChannel* channels, bool gainOnly) noexcept
{
    const float* source[kMaxChannels];
    for (int32_t c = 0; c < channelCount; ++c)
        source[c] = secondaryKeyInUse ? keys[c] : inputs[c];
    const bool filtered = FilterKeys(source, n, channelCount, channels);
    if (lookAheadActive)
    {
        for (int32_t c = 0; c < channelCount; ++c)
        {
            // The delayed audio overwrites the outputs; a key read from them is saved first.
            if (source[c] == outputs[c] && channels[c].key.Count() >= n)
            {
                // Detection has to see the undelayed key while the audio comes out later; that is
                // how the gain moves ahead of a peak. A filtered key already lies in this buffer
                // and does not get here.
                platform::CopyFloats(source[c], channels[c].key.Data(), n);
                source[c] = channels[c].key.Data();
            }
            // With gainOnly the outputs receive gains instead of audio, so the delay line does not
            // advance.
            if (!gainOnly)
                channels[c].lookAhead.Process(inputs[c], outputs[c], n);
        }
    }
    else if (!gainOnly)
    {
        for (int32_t c = 0; c < channelCount; ++c)
            if (inputs[c] != outputs[c])
                platform::CopyFloats(inputs[c], outputs[c], n);
    }
    ComputeGains(source, outputs, n, channelCount, channels, gainOnly);
    // Listening: the filtered key replaces the audio.
    if (filtered && !gainOnly && sideChain->enabled && sideChainPlay)
        for (int32_t c = 0; c < channelCount; ++c)
            platform::CopyFloats(channels[c].key.Data(), outputs[c], n);
}

// Returns true when the source pointers now lead to filtered keys in the channels' own buffers. On
// false the pointers are unchanged: the buffer lengths are checked for all channels before the
// first one is filtered, so raw and filtered keys are not mixed.
bool YDynamicsProcessor::FilterKeys(const float** source, int32_t n, int32_t channelCount,
                                    YDynamicsChannel* channels) noexcept
{
    if (!sideChainPlay && !sideChain->IsActive())
        return false;
    // Key buffers are sized at set-up; a record set up for shorter blocks keeps its raw key.
    for (int32_t c = 0; c < channelCount; ++c)
        if (channels[c].key.Count() < n)
            return false;
    for (int32_t c = 0; c < channelCount; ++c)
    {
        float* key = channels[c].key.Data();
        sideChain->Process(channels[c].sideChain, source[c], key, n, !sideChainPlay);
        source[c] = key;
    }
    return true;
}

// Builds the detector input from the keys by the link setting, then turns it into gains. With the
// detector on the input is power, so the detector gain enters squared; with it off the keys count
// as finished levels and are mixed linearly.
void YDynamicsProcessor::ComputeGains(const float* const* keys, float* const* outputs, int32_t n,
                                      int32_t channelCount, YDynamicsChannel* channels, bool gainOnly) noexcept
{
    float* e = work.Data();
    const double g = detectorInputGain;
    // The outputs already hold the audio at this point, so the gain is multiplied onto them, or
    // copied over them with gainOnly.
    auto apply = [&](int32_t c)
    {
        if (gainOnly)
            platform::CopyFloats(e, outputs[c], n);
        else
            platform::MultiplyInPlace(e, outputs[c], n);
    };
    const double link = channelLink;
    if (std::abs(link - 1.0) < kEpsilon)
    {
        // Full link detects the mean once, in channel 0. Keys of 0.6 and 0.8 at unity gain give
        // (0.36 + 0.64) / 2 = 0.5 as power, and the shared gain goes to every channel.
        const double scale = 1.0 / channelCount;
        if (detectorEnabled)
            YVectorKernels::ChannelPowerSumScaled(e, keys, channelCount, n, static_cast<float>(g * g * scale));
        else
        {
            platform::CopyFloats(keys[0], e, n);
            for (int32_t c = 1; c < channelCount; ++c)
                platform::AddInPlace(keys[c], e, n);
            platform::MultiplyByConstantInPlace(static_cast<float>(g * scale), e, n);
        }
        ComputeChannelGain(channels[0], e, n);
        channelsUsed = 1;
        for (int32_t c = 0; c < channelCount; ++c)
            apply(c);
        return;
    }
    channelsUsed = channelCount;
    const bool partly = channelCount > 1 && std::abs(link) >= kEpsilon;
    const double h = detectorEnabled ? g * g : g;
    // The weights of a channel's own key and of the others add up to 1, so equal channels give the
    // same level at any link. With link 0.5 and two channels they are 0.75 and 0.25.
    const float own = static_cast<float>(partly ? (1.0 - link + link / channelCount) * h : h);
    const float other = static_cast<float>(partly ? link / channelCount * h : 0.0);
    for (int32_t c = 0; c < channelCount; ++c)
    {
        if (detectorEnabled)
            YVectorKernels::MultiplyScaled(e, keys[c], keys[c], n, own);
        else
            platform::MultiplyByConstant(keys[c], own, e, n);
        if (partly)
            for (int32_t j = 0; j < channelCount; ++j)
            {
                if (j == c)
                    continue;
                if (detectorEnabled)
                    YVectorKernels::AddScaledProduct(e, keys[j], keys[j], n, other);
                else
                    YVectorKernels::AddScaled(e, keys[j], n, other);
            }
        // The gains replace the detector input in e, so they must be applied before the next
        // channel fills the buffer.
        ComputeChannelGain(channels[c], e, n);
        apply(c);
    }
}

// Turns the detector input in e into the gain, in place: level, mapped curve, division by the
// level, then amount and output scaling. Needs n of at least 1, as the last sample is read.
void YDynamicsProcessor::ComputeChannelGain(YDynamicsChannel& channel, float* e, int32_t n) noexcept
{
    YLevelDetector& detector = channel.detector;
    if (detectorEnabled)
        DetectLevel(detector, e, n);
    else
    {
        platform::LowerThresholdInPlace(e, n, kLevelOffset);
        // Without a detector the last level stands in for the envelope, so that AllChannelsQuiet
        // still has a value to test.
        F::Envelope(detector) = e[n - 1];
    }
    // The level is recorded before the offset and the clamp change it.
    if (recordLevels && detector.workA.Count() >= n)
        platform::CopyFloats(e, detector.workA.Data(), n);
    platform::AddConstantInPlace(kLevelOffset, e, n);
    // An envelope floor or key far beyond full scale would reach the curve as infinity.
    YVectorKernels::Clamp(e, e, n, 0.0f, kLevelCeiling);
    float* y = curveWork.Data();
    switch (levelMapping)
    {
    case 0:
        transfer[0].EvaluateBuffer(y, e, n);
        break;
    // The curve was mapped with square roots, so the level enters as a root and the result is
    // squared back.
    case 1:
        platform::CopyFloats(e, y, n);
        platform::SquareRootInPlace(y, n);
        transfer[0].EvaluateBuffer(y, y, n);
        platform::SquareInPlace(y, n);
        break;
    default:
        platform::NaturalLogarithm(e, y, n);
        transfer[0].EvaluateBuffer(y, y, n);
        platform::Exponential(y, y, n);
        break;
    }
    // Curve output over level is the gain: a level of 0.8 that the curve maps to 0.4 gives 0.5.
    platform::Divide(y, e, e, n);
    const float a = static_cast<float>(amount);
    const float rest = static_cast<float>(oneMinusAmount);
    // The record uses amount without the gains and sign in gainScale, and has to be taken before e
    // is overwritten. A curve gain of 0.5 at amount 0.5 is recorded as 0.75.
    if (recordGains && detector.workB.Count() >= n)
        YVectorKernels::ScaleThenOffset(detector.workB.Data(), e, n, a, rest);
    YVectorKernels::ScaleThenOffset(e, e, n, static_cast<float>(gainScale), rest);
}

// Feeds silence to the detectors without touching audio, so envelopes release while no input
// arrives. At full link only channel 0 runs, as in ComputeGains.
void YDynamicsProcessor::DetectChannels(int32_t sampleCount, int32_t channelCount, YDynamicsChannel* channels) noexcept
{
    if (bypassed || sampleCount <= 0 || channelCount <= 0 || work.Count() == 0)
        return;
    if (sideChain->IsActive())
        for (int32_t c = 0; c < channelCount; ++c)
            sideChain->ResetFilterStates(channels[c].sideChain);
    const bool linked = std::abs(channelLink - 1.0) < kEpsilon;
    const int32_t used = linked ? 1 : channelCount;
    channelsUsed = used;
    for (int32_t c = 0; c < used; ++c)
        for (int32_t offset = 0; offset < sampleCount; offset += work.Count())
            DetectSilence(channels[c], std::min(work.Count(), sampleCount - offset));
}

// No curve is evaluated here; the recorded gain is 1 even while the envelope is still falling.
void YDynamicsProcessor::DetectSilence(YDynamicsChannel& channel, int32_t n) noexcept
{
    float* block = work.Data();
    platform::ZeroFloats(block, n);
    if (detectorEnabled)
        DetectLevel(channel.detector, block, n);
    else
        F::Envelope(channel.detector) = 0.0;
    if (recordLevels && channel.detector.workA.Count() >= n)
        platform::CopyFloats(block, channel.detector.workA.Data(), n);
    if (recordGains && channel.detector.workB.Count() >= n)
        platform::FillFloats(1.0f, channel.detector.workB.Data(), n);
}

// An envelope of 1e-5, which is -100 dB, or more keeps a channel active. A bypassed processor
// counts as quiet at once.
bool YDynamicsProcessor::AllChannelsQuiet(const YDynamicsChannel* channels, int32_t count) const noexcept
{
    if (bypassed || count <= 0)
        return true;
    for (int32_t c = 0; c < count; ++c)
        if (F::Envelope(channels[c].detector) >= 1e-5)
            return false;
    return true;
}

// The curve gain for one level, without amount or output gain. The first two mappings divide by v,
// so v must be above 0; the logarithmic one returns 1 for levels up to 1e-10.
double YDynamicsProcessor::GetCurveGain(double v) noexcept
{
    switch (levelMapping)
    {
    case 0:
        return transfer[0].GetValue(v) / v;
    case 1:
    {
        const double y = transfer[0].GetValue(std::sqrt(v));
        return y * y / v;
    }
    default:
        return v <= 1e-10 ? 1.0 : std::exp(transfer[0].GetValue(std::log(v))) / v;
    }
}

void YDynamicsProcessor::Store(YStoreContext& context, bool withRange)
{
    YXMLNode* node = context.node;
    if (context.IsStoring())
    {
        node->SetAttribute(YHashedName("LinkChannels"), YVariant(channelLink));
        node->SetAttribute(YHashedName("SideChainPlay"), YVariant(int8_t(sideChainPlay ? 1 : 0)));
        node->SetAttribute(YHashedName("SideChainSecondaryChannel"),
                           YVariant(int8_t(sideChainSecondaryChannel ? 1 : 0)));
        node->SetAttribute(YHashedName("LookAheadDelay"), YVariant(lookAheadDelay));
        // These two options are written only when they differ from their defaults. Loading
        // therefore has to set the default when the attribute is absent, unlike the values above,
        // which keep their current setting.
        if (!trueRmsOption)
            node->SetAttribute(YHashedName("TrueRMS"), YVariant(int8_t(0)));
        if (superFastAttack)
            node->SetAttribute(YHashedName("SuperFastAttack"), YVariant(int8_t(1)));
        sideChain->Store(context, withRange);
        return;
    }
    if (const YVariant* v = FindStoredValue(node, "LinkChannels"))
    {
        const double link = v->GetDouble();
        // The finite test comes first because std::clamp would let a NaN through.
        if (std::isfinite(link))
            channelLink = std::clamp(link, 0.0, 1.0);
    }
    if (const YVariant* v = FindStoredValue(node, "SideChainPlay"))
        sideChainPlay = v->GetBool();
    if (const YVariant* v = FindStoredValue(node, "SideChainSecondaryChannel"))
        sideChainSecondaryChannel = v->GetBool();
    // Stored values are limited on loading, so the delay cannot be negative or longer than
    // kMaxLookAhead.
    if (const YVariant* v = FindStoredValue(node, "LookAheadDelay"))
        lookAheadDelay = std::clamp(v->GetInt(), 0, kMaxLookAhead);
    const YVariant* rms = FindStoredValue(node, "TrueRMS");
    trueRmsOption = rms != nullptr ? rms->GetBool() : true;
    const YVariant* fast = FindStoredValue(node, "SuperFastAttack");
    superFastAttack = fast != nullptr ? fast->GetBool() : false;
    sideChain->Store(context, withRange);
}

} // namespace corvale
