#pragma once

#include "dsp/signals/YSignalBlockArrays.h"

#include <cstdint>

namespace corvale
{

// Steps per sample and size of the shared interpolation kernel: h(t) for t = 0, 1/128 ... 19.
inline constexpr int32_t kDelayInterpolationSteps = 128;
inline constexpr int32_t kDelayInterpolationHalfTaps = 19;
inline constexpr int32_t kDelayInterpolationTableSize = kDelayInterpolationHalfTaps * kDelayInterpolationSteps + 1;
// A symmetric windowed-sinc low-pass whose pass band ends at about 0.83 of Nyquist.
extern const double kDelayInterpolationTable[kDelayInterpolationTableSize];

// A plain ring buffer of floats behind the signal merger's modulated delays, the reverb's nodes
// and the plug-in base, with a band-limited read at a fractional position for delay modulation.
// The owner writes the ring through GetData and the position; SetLength runs on the set-up path
// (it may allocate), ReadInterpolated on the audio thread.
class YDelayBuffer
{
public:
    // Sets the ring length to max(length, 1) and the position to 0; the storage keeps its old
    // values (new ones are zero). Returns false and changes nothing when length equals the
    // current length.
    bool SetLength(int32_t length);
    // Back to a fresh buffer (length and position 0), keeping the storage, zeroed, for a buffer
    // sized the same again (a resume): that SetLength allocates nothing. One to another size
    // gives the storage back first, as a fresh buffer holds none. Set-up path.
    void Clear() noexcept;

    // The value at the fractional position index + fraction (0 <= fraction < 1) through the
    // 37-tap kernel, the index taken modulo the length, which must be a power of two for this
    // read. A fraction outside [0, 1) moves whole samples into the index; NaN reads at fraction 0.
    float ReadInterpolated(int32_t index, double fraction) const noexcept;

    float* GetData() noexcept { return storage.Data(); }
    const float* GetData() const noexcept { return storage.Data(); }
    // The ring length in use (0 before the first SetLength).
    int32_t GetLength() const noexcept { return length; }
    int32_t GetRequestedLength() const noexcept { return requestedLength; }
    int32_t GetPosition() const noexcept { return position; }
    void SetPosition(int32_t newPosition) noexcept { position = newPosition; }

    // The kernel h(t) for 0 <= t <= 19, linearly interpolated between table steps.
    static double Kernel(double t) noexcept;

private:
    YFloatArray storage;
    int32_t length = 0;
    int32_t requestedLength = 0;
    int32_t position = 0;
};

} // namespace corvale
