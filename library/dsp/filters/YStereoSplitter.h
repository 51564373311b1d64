#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace corvale
{

// The Panorama and Mid/Side crossovers: every band takes a share of the left and right (or mid
// and side) signal by two weights per band. The first weights fall and the second rise from band
// to band, each set summing to 1 (Panorama) or 0.5 (Mid/Side) over the bands. A set-up with the
// same band count arms a ramp from the weights in force to the new ones over each band's next
// block. No allocation anywhere: up to kMaxBands bands live inside the record. Set up on the
// owner's set-up path (or at a block start under the owner's lock); the band calls run on the
// audio thread.
class YStereoSplitter
{
public:
    static constexpr int32_t kMaxBands = 32;

    // bandCount bands (held within 0 .. kMaxBands) from the bandCount - 1 band-limit positions
    // (0 .. 1, ascending).
    void Setup(int32_t bandCount, const double* positions, bool midSide) noexcept;
    // Forgets the band count and every pending ramp, so the next Setup applies its weights at once.
    void ResetRamps() noexcept;
    // Drops every pending ramp, keeping the weights and the band count.
    void ClearRamps() noexcept { rampPending.fill(0); }

    // The band's share of a stereo pair, in place allowed: Panorama scales left and right by the
    // weights; Mid/Side gives a(l + r) + b(l - r) and a(l + r) - b(l - r).
    void ProcessBand(int32_t band, const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                     int32_t count) noexcept;

    int32_t GetBandCount() const noexcept { return bandCount; }
    bool IsMidSide() const noexcept { return midSide; }
    bool IsRampPending(int32_t band) const noexcept { return rampPending[size_t(band)] != 0; }
    double GetFirstWeight(int32_t band) const noexcept { return firstWeights[size_t(band)]; }
    double GetSecondWeight(int32_t band) const noexcept { return secondWeights[size_t(band)]; }

private:
    int32_t bandCount = 0;
    bool midSide = false;
    std::array<uint8_t, kMaxBands> rampPending{};
    std::array<double, kMaxBands> firstWeights{};
    std::array<double, kMaxBands> secondWeights{};
    std::array<double, kMaxBands> firstWeightsStart{};
    std::array<double, kMaxBands> secondWeightsStart{};
};

} // namespace corvale
