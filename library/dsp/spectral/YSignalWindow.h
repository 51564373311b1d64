#pragma once

#include "core/containers/YArray.h"

#include <cstdint>

namespace corvale
{

// A window-function buffer: one of nine shapes filled into 32-byte aligned floats, with the sum
// and the sum of squares that normalise windowed transforms. Used by the FFT framers, the
// spectral splitter, the oversampler's FIR design and the spectrum analyzer. Created from the
// owner's set-up path (Create allocates); reading the values is safe on the audio thread.
class YSignalWindow
{
public:
    // Window types in the order of their names "Rectangular", "Hamming", "Hann", "Blackman",
    // "Cosine", "Lanczos", "Bartlett", "Gauss", "Kaiser".
    enum Type : int32_t
    {
        kRectangular = 0,
        kHamming = 1,
        kHann = 2,
        kBlackman = 3,
        kCosine = 4,
        kLanczos = 5,
        kBartlett = 6,
        kGauss = 7,
        kKaiser = 8,
    };
    static constexpr int32_t kTypeCount = 9;
    static constexpr double kDefaultKaiserAttenuationDb = 170.0;

    // Fills length values of the type. With complementary set, value[i] = 1 - value[i + length / 2]
    // for the first half, so that the window and its copy shifted by half its length add up to 1.
    // Throws YException "Unknown signal window type." (code 0) for a type outside 0-8 (after the
    // storage is resized and type and length are stored); a length below 1 frees the storage and
    // fills nothing.
    void Create(int32_t length, int32_t type, bool complementary);
    // Calls Create only when the length or type differ from the stored ones; a change of the
    // complementary flag alone does not rebuild the window.
    void Update(int32_t length, int32_t type, bool complementary);

    const float* Data() const noexcept { return values.Data(); }
    float operator[](int32_t index) const noexcept { return values[index]; }
    int32_t Count() const noexcept { return values.Count(); }
    int32_t Capacity() const noexcept { return values.Capacity(); }
    int32_t GetType() const noexcept { return type; }
    int32_t GetLength() const noexcept { return length; }
    float GetSum() const noexcept { return sum; }
    float GetSumOfSquares() const noexcept { return sumOfSquares; }

    // Stop-band attenuation of the Kaiser type in dB, read by the next Create.
    double GetKaiserAttenuation() const noexcept { return kaiserAttenuationDb; }
    void SetKaiserAttenuation(double attenuationDb) noexcept { kaiserAttenuationDb = attenuationDb; }

private:
    YArray<float, 0, YHeapKind::Aligned32> values;
    int32_t type = kRectangular;
    int32_t length = 0;
    float sum = 0.0f;
    float sumOfSquares = 0.0f;
    double kaiserAttenuationDb = kDefaultKaiserAttenuationDb;
};

// The modified Bessel function of the first kind of order 0 (power series, at most 25 terms),
// used by the Kaiser window. Any thread.
double BesselI0(double x);

} // namespace corvale
