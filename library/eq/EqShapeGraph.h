#pragma once

#include "eq/YIntegratedEqualizer.h"

#include <cstdint>
#include <vector>

namespace corvale
{

// The coefficients of one biquad section, all a response evaluation needs of it.
struct EqShapeCoefficients
{
    double b0 = 1.0;
    double a1 = 0.0;
    double b1 = 0.0;
    double a2 = 0.0;
    double b2 = 0.0;

    static EqShapeCoefficients Of(const YBiquad& section) noexcept
    {
        return {section.b0, section.a1, section.b1, section.a2, section.b2};
    }
};

// What a response evaluation keeps of one equalizer section: in the plain configuration one
// section with its channel flags; in the dynamic configuration a band stage's designs (one per
// channel when unlinked, else one for both) with its channel flags.
struct EqShapeSnapshot
{
    EqShapeCoefficients section;
    bool channelOn[2] = {false, false};
    const YEqualizerBand* band = nullptr;
    bool unlinked = false;
    // Dynamic configuration: the sections of the stage's first two designs.
    std::vector<EqShapeCoefficients> designs[2];
};

// The magnitude response of an equalizer's sections for its response curves: a copy of the
// sections taken under the equalizer's processing lock (applying pending changes first), from
// which the gain at any frequency is evaluated without a lock. An overall shape (band null) counts
// every section of an unmuted band whose flag for its channel is set, and both pass filters; a
// band's shape only that band's sections, when it is enabled and not muted. GUI thread.
class EqShapeGraph
{
public:
    // Cap of the pass-filter cascades copied.
    static constexpr int32_t kPassSections = YEqualizerModel::kPassSections;

    EqShapeGraph() = default;
    EqShapeGraph(YIntegratedEqualizer* owner, int32_t curveChannel, const YEqualizerBand* curveBand)
        : equalizer(owner), channel(curveChannel), band(curveBand)
    {
    }

    // Takes a fresh copy: runs the equalizer's Process first when it is marked changed. Nothing
    // while the equalizer is not set up (sample rate below 1), then answers false. Exceptions end
    // the copy (the last one then serves); the lock is always released.
    bool TakeSnapshot();
    // The gain in dB at x = log10 of a frequency in Hz, from the copy: -200 at or above the
    // Nyquist frequency (0 for a band's shape without sections), floor -200. Throws the complex
    // division's exception for a section that is not finite there.
    double ResponseAt(double x) const;

    YIntegratedEqualizer* equalizer = nullptr;
    int32_t channel = 0;
    double sampleRate = 0.0;
    double logNyquist = 0.0;
    // Records grow to the largest section count seen and are reused.
    std::vector<EqShapeSnapshot> snapshots;
    const YEqualizerBand* band = nullptr;
    int32_t snapshotCount = 0;
    bool highPassOn = false;
    bool lowPassOn = false;
    bool passFiltersOn = false;
    EqShapeCoefficients highPassSnapshots[kPassSections];
    int32_t highPassCount = 0;
    EqShapeCoefficients lowPassSnapshots[kPassSections];
    int32_t lowPassCount = 0;

private:
    void CopySections();
};

} // namespace corvale
