// The modulator's set-up: running state, the detector and the pitch analyser, made and sized on
// the set-up, mode-change and load paths so that blocks never allocate.
#include "core/numbers/YRandomGenerator.h"
#include "core/threads/YScopedLock.h"
#include "dsp/spectral/YConvolution.h"
#include "modulators/YLFO.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// The seed of the first modulator's random values; each later one adds its index.
constexpr uint64_t kLFORandomSeed = 0x3C6EF372FE94ULL;
// The block length the pitch worker's ring has room for at least, whatever the host announced.
constexpr int32_t kMaxPitchBlockSamples = 4096;

} // namespace

// The exponent gives a size at 48000 Hz; the result is the power of two nearest to that size
// scaled to the actual rate, so one exponent covers about the same time span at each rate.
// Example: 44100 Hz with exponent 12 gives 3763.2, rounded to 3763; the candidates are 4096 and
// 2048, and 4096 is nearer.
int32_t YAudioPlugin::YLFO::AnalyserSize(double rate, int32_t exponent) noexcept
{
    // The negated comparison also turns NaN away. The result 0 stands for a rate that cannot be
    // used.
    if (!(rate >= 1.0) || !std::isfinite(rate))
        return 0;
    exponent = std::clamp(exponent, 0, 24);
    const double target = std::nearbyint(rate * double(int64_t(1) << exponent) / 48000.0);
    // The cap of 2^30 comes before the cast, so a huge product cannot overflow the integer and the
    // doubling loop ends at a value that fits int32_t.
    const int64_t f = int64_t(std::min(target, 1073741824.0));
    int64_t g = f;
    if (f >= 3)
    {
        g = 1;
        while (g < f)
            g <<= 1;
    }
    // The strict comparison sends a tie to the smaller size: 6 lies midway between 4 and 8 and
    // gives 4. A rounded size of 0 passes through here and is raised to 1 below.
    const int64_t size = std::llabs(g - f) < std::llabs(g / 2 - f) ? g : g / 2;
    return int32_t(std::max<int64_t>(size, 1));
}

// The overlap drops with the square of the distance from full accuracy: 1 gives 0.995, 0.5 gives
// 0.92125 and 0 gives 0.7.
double YAudioPlugin::YLFO::AnalyserOverlap(double accuracy) noexcept
{
    const double missing = 1.0 - accuracy;
    return missing * missing * -0.295 + 0.995;
}

void YAudioPlugin::YLFO::FillDetectorSettings(YDynamicsSettings& settings) const noexcept
{
    settings.sampleRate = plugin != nullptr ? plugin->GetProcessingSampleRate() : 0.0;
    // Both branches fill the same five fields. The detector's settings object is reused between
    // calls, so a field left out of one branch would keep the other mode's value.
    if (GetMode() == kMIDIEnvelope)
    {
        settings.attackSeconds = envelope.detectorAttack.property.Get();
        settings.releaseSeconds = envelope.detectorRelease.property.Get();
        settings.peakHoldSeconds = envelope.detectorHold.property.Get();
        settings.rmsLengthSeconds = envelope.rmsLength.property.Get();
        settings.releaseTimeMode = envelope.releaseTimeMode;
    }
    else
    {
        settings.attackSeconds = follower.attack.property.Get();
        settings.releaseSeconds = follower.release.property.Get();
        settings.peakHoldSeconds = follower.hold.property.Get();
        settings.rmsLengthSeconds = follower.rmsLength.property.Get();
        settings.releaseTimeMode = follower.releaseTimeMode;
    }
}

int32_t YAudioPlugin::YLFO::DelaySamples() const noexcept
{
    if (GetMode() == kMIDIEnvelope || plugin == nullptr)
        return 0;
    const double samples = follower.delay.property.Get() * plugin->GetProcessingSampleRate();
    // The clamp precedes the cast because converting an out-of-range double to int32_t is
    // undefined. 0.01 s at 48000 Hz gives 480; a NaN or infinite product gives 0.
    return std::isfinite(samples) ? int32_t(std::clamp(samples, 0.0, 2147483647.0)) : 0;
}

// Creates what the current mode needs and frees nothing, so objects made for an earlier mode stay
// and repeated calls cost little.
void YAudioPlugin::YLFO::EnsureAnalysisObjects()
{
    if (plugin == nullptr || GetInputBusCount() == 0)
        return;
    const int32_t current = GetMode();
    if (detector == nullptr && (current == kEnvelope || current == kMIDIEnvelope || current == kPitch))
        detector = std::make_unique<YLFODetector>(*plugin);
    const bool pitchBlended = (current == kEnvelope || current == kMIDIEnvelope) &&
                              std::abs(pitchModulation.property.Get()) >= 1e-10;
    if (pitch.analyser == nullptr && (current == kPitch || pitchBlended))
    {
        pitch.analyser = std::make_unique<YFFTSpectrumAnalyzer>();
        // A starting value that SetupAnalyser replaces at once, unless the processing rate is
        // still below 1.
        pitch.analyser->SetOverlap(0.5);
        SetupAnalyser(true);
    }
}

void YAudioPlugin::YLFO::SetupAnalyser(bool force)
{
    YFFTSpectrumAnalyzer* analyser = pitch.analyser.get();
    if (analyser == nullptr || plugin == nullptr)
        return;
    const double rate = plugin->GetProcessingSampleRate();
    if (!(rate >= 1.0))
        return;
    const int32_t size = AnalyserSize(rate, pitch.fftSize.property.Get());
    const double overlap = AnalyserOverlap(pitch.accuracy.property.Get());
    // Without force, an unchanged set-up ends here and the worker keeps running. Stabilization and
    // speed are not compared, so a change of those alone does not restart the analysis.
    if (!force && analyser->GetSize() == size && std::abs(analyser->GetOverlap() - overlap) < 1e-10 &&
        std::abs(analyser->GetSampleRate() - rate) < 1e-10 && analyser->GetSpectrum().GetSize() == size)
        return;
    // The worker was started on this analyser, so it has to stand still while the size changes,
    // and it starts again only after every setting is in place.
    pitch.worker.Stop();
    analyser->SetSize(size);
    analyser->SetOverlap(overlap);
    analyser->SetSampleRate(rate);
    analyser->Setup();
    analyser->Reset();
    YFFTSpectrum& spectrum = analyser->GetSpectrum();
    spectrum.SetAveragingTime(pitch.stabilization.property.Get());
    spectrum.UpdateAverageFrames();
    pitch.appliedSpeed = pitch.speed.property.Get();
    spectrum.SetSmoothness(pitch.appliedSpeed);
    spectrum.UpdateSmoothing();
    // Room for a few hops and blocks between two runs of the worker.
    const int32_t ringSamples = 2 * size + 4 * std::max(plugin->GetMaxBlockSize(), kMaxPitchBlockSamples);
    // The callback captures this, so the worker must be stopped before the modulator is destroyed.
    pitch.worker.Start(YConvolution::GetDefaultScheduler(), *analyser,
                       [this](YFFTSpectrum& analysed) { ApplyPitchSettings(analysed); }, ringSamples);
}

void YAudioPlugin::YLFO::UpdateDetector()
{
    if (GetInputBusCount() == 0)
        return;
    EnsureAnalysisObjects();
    if (detector == nullptr)
        return;
    // Comes first because the times, the reserved lengths and the listen filters below are all
    // taken from these settings.
    FillDetectorSettings(detector->settings);
    detector->levelEngine.SetTimes(detector->settings);
    const int32_t delaySamples = DelaySamples();
    detector->ReserveFor(detector->settings.rmsLengthSeconds, detector->settings.peakHoldSeconds, delaySamples);
    detector->levelEngine.InitDetectorState(detector->levelState);
    detector->delay.SetLength(delaySamples);
    // The band-pass is designed again at the next block.
    detector->lastLowEdge = -1.0;
    detector->SetupListenFilters(detector->settings.sampleRate);
    detector->ResizeChannels(plugin->GetProcessingChannelCount());
}

void YAudioPlugin::YLFO::Setup()
{
    YLockable* lock = plugin != nullptr ? &plugin->GetProcessingLock() : nullptr;
    generator.SetLock(lock);
    phase = 1.0;
    followerLevel = 0.0;
    envelopeLevel = 0.0;
    const int32_t buses = GetInputBusCount();
    const double rate = plugin != nullptr ? plugin->GetProcessingSampleRate() : 0.0;
    if (buses > 0)
    {
        EnsureAnalysisObjects();
        if (detector != nullptr)
        {
            detector->Bind(*plugin);
            UpdateDetector();
        }
        SetupMeters(rate);
    }
    envelope.adsr.SetSampleRate(rate);
    envelope.adsr.SetLock(lock);
    envelope.adsr.ResetVoice(envelope.voice);
    envelope.gateOrNotes = 0;
    envelope.triggerMemory = envelope.trigger.IsOn();
    envelope.adsr.Update();
    UpdateDetector();
    followerChanged.store(0, std::memory_order_relaxed);
    detectorChanged.store(0, std::memory_order_relaxed);
    randomClock = 0.0;
    // Each set-up restarts the state from the index alone, and neighbouring modulators start one
    // apart. The cast through uint32_t keeps the added index within 32 bits.
    randomState = (kLFORandomSeed + uint64_t(uint32_t(index))) & YRandomGenerator::kStateMask;
    const uint32_t key = DrawRandomKey();
    std::fill(std::begin(randomHistory), std::end(randomHistory), key);
    // The factor is 1 / 4294967295, so a key of 0 gives 0 and a key of 4294967295 gives 1.
    heldRandom = double(DrawRandomKey()) * 2.3283064370807974e-10;
    if (buses > 0)
    {
        SetupAnalyser(true);
        pitch.quantiser.scale = rate;
        pitch.quantiser.UpdateSpeeds();
        pitch.lastPitch = 0.0;
    }
    // Whatever a block asked for is done now.
    deferredSetupWanted.store(false, std::memory_order_release);
}

void YAudioPlugin::YLFO::SetMode(int32_t newMode)
{
    YScopedLock hold(plugin != nullptr ? &plugin->GetProcessingLock() : nullptr);
    // Stored before the updates, which choose settings and objects by the current mode.
    mode.store(newMode, std::memory_order_relaxed);
    UpdateDetector();
    EnsureAnalysisObjects();
}

void YAudioPlugin::YLFO::ServeDeferredSetup()
{
    if (plugin == nullptr || GetInputBusCount() == 0)
    {
        deferredSetupWanted.store(false, std::memory_order_release);
        return;
    }
    YScopedLock hold(&plugin->GetProcessingLock());
    UpdateDetector();
    EnsureAnalysisObjects();
    // Not forced, so a request that leaves size, overlap and rate alone does not interrupt the
    // pitch worker.
    SetupAnalyser(false);
    deferredSetupWanted.store(false, std::memory_order_release);
}

} // namespace corvale
