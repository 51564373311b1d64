/*
 * Feeds audio into an overlapped transform and turns the frequency its spectrum detects into a
 * note name and a deviation. SetSampleRate sizes the transform and prepares the spectrum, TryPush
 * supplies samples and GetPitch reads the result. One lock keeps these and ApplySettings apart,
 * and TryPush gives up when it cannot take it.
 */
#include "dsp/analysis/YPitchDetector.h"

#include "core/threads/YScopedLock.h"

#include <cmath>
#include <cstdio>

namespace corvale
{

namespace
{

constexpr const char* kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

} // namespace

YPitchDetector::YPitchDetector()
{
    overlap = 0.8;
    YFFTSpectrum& spectrum = GetSpectrum();
    spectrum.SetAveragingTime(0.1);
    spectrum.UpdateAverageFrames();
    spectrum.SetSmoothness(0.75);
    spectrum.UpdateSmoothing();
    spectrum.SetLevelThreshold(0.001);
    spectrum.SetHarmonics(8);
}

int32_t YPitchDetector::FrameSizeForRate(double rate, bool highAccuracy) noexcept
{
    const double base = highAccuracy ? 4096.0 : 16384.0;
    return NearerPowerOfTwo(rate / 48000.0 * base);
}

int32_t YPitchDetector::NearerPowerOfTwo(double count) noexcept
{
    // Counts far beyond any audio rate's are clamped so that the power of two stays in range.
    const double scaled = std::fmin(std::nearbyint(count), double(1 << 24));
    const int32_t n = scaled < 0.0 || !std::isfinite(scaled) ? 0 : int32_t(scaled);
    int32_t p = n;
    if (n >= 3)
    {
        p = 1;
        while (p < n)
            p <<= 1;
    }
    const int32_t half = p / 2;
    // 5000 gives p = 8192 and half = 4096 at distances 3192 and 904, so 4096 wins; 6144 lies 2048
    // from both, and the strict comparison again picks 4096.
    return std::abs(p - n) < std::abs(half - n) ? p : half;
}

void YPitchDetector::SetSampleRate(double rate)
{
    // The negated comparison also rejects a rate that is not a number.
    if (!(rate >= 1.0) || !std::isfinite(rate))
        return;
    YScopedLock hold(lock, true, true);
    const int32_t n = FrameSizeForRate(rate, settingsPtr->HighAccuracy.load(std::memory_order_relaxed));
    YFFTSpectrumAnalyzer::SetSampleRate(rate);
    if (n != GetSize())
    {
        SetSize(n);
        Setup();
    }
    // Runs even when the size stays the same, since the spectrum is set up with the rate too.
    GetSpectrum().Setup(overlap, rate, n);
    Reset();
}

void YPitchDetector::ApplySettings()
{
    YScopedLock hold(lock, true, true);
    GetSpectrum().ApplyPitchSettings(*settingsPtr);
}

bool YPitchDetector::TryPush(const float* samples, int32_t count) noexcept
{
    if (!lock.Lock(false, true, false))
        return false;
    Push(samples, count);
    lock.Unlock(true);
    return true;
}

bool YPitchDetector::GetPitch(double& frequency, double& deviation, YString& name)
{
    double pitch = 0.0;
    {
        YScopedLock hold(lock, true, true);
        pitch = GetSpectrum().GetDetectedFrequency();
    }
    // Written before the check, so the caller's frequency changes even when the result is false.
    frequency = pitch;
    if (!(pitch > 0.0) || !std::isfinite(pitch))
        return false;
    // 1269 is note 69 plus 100 octaves, which the octave line takes off again: at the base
    // frequency x is 1269, 1269 mod 12 = 9 names A, and 105 - 101 = 4 gives A4.
    const double x = 12.0 * std::log2(pitch / settingsPtr->GetBaseFrequencyInUse()) + 1269.0;
    const double c = std::nearbyint(x);
    deviation = x - c;
    const int64_t note = int64_t(c);
    const int64_t octave = (note >= 0 ? note / 12 : (note - 11) / 12) - 101;
    char text[32];
    std::snprintf(text, sizeof(text), "%s%lld", kNoteNames[((note % 12) + 12) % 12], static_cast<long long>(octave));
    name = YString(text);
    return true;
}

} // namespace corvale
