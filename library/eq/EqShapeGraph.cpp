/*
 * Evaluates the combined gain of an equalizer's filters from a private copy of their coefficients.
 * TakeSnapshot holds the processing lock while it applies pending changes and copies the sections
 * that count for this curve. ResponseAt then multiplies the magnitudes of the copied sections at
 * one frequency and converts the product to dB. It needs a TakeSnapshot that answered true first,
 * because the sample rate and the Nyquist limit are set there.
 */
#include "eq/EqShapeGraph.h"

#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "eq/YBandFilterDesign.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

YComplex Multiply(const YComplex& a, const YComplex& b) noexcept
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// (b0 + b1 z1 + b2 z2) / (1 - a1 z1 - a2 z2).
YComplex SectionResponse(const EqShapeCoefficients& c, const YComplex& z1, const YComplex& z2)
{
    // The feedback terms are subtracted in the denominator, so a1 and a2 carry the sign with which
    // they are added in the difference equation. At 0 Hz, where z1 and z2 are 1, the response is
    // (b0 + b1 + b2) / (1 - a1 - a2).
    YComplex numerator{c.b0 + c.b1 * z1.re + c.b2 * z2.re, c.b1 * z1.im + c.b2 * z2.im};
    const YComplex denominator{1.0 - c.a1 * z1.re - c.a2 * z2.re, -c.a1 * z1.im - c.a2 * z2.im};
    return ComplexDivide(numerator, denominator);
}

double Magnitude(const YComplex& value) noexcept
{
    return std::hypot(value.re, value.im);
}

void CopyDesign(std::vector<EqShapeCoefficients>& target, const YBandFilterDesign& design)
{
    // Clearing keeps the vector's capacity, so copying a design of the same size again needs no
    // allocation.
    target.clear();
    for (int32_t i = 0; i < design.GetCount(); ++i)
        target.push_back(EqShapeCoefficients::Of(design.GetSection(i)));
}

} // namespace

bool EqShapeGraph::TakeSnapshot()
{
    if (equalizer == nullptr)
        return false;
    sampleRate = equalizer->sampleRate;
    if (sampleRate < 1.0)
        return false;
    GuardedCall("EqShapeGraph::Paint", [this] {
        YScopedLock hold(equalizer->processLock);
        // The exchange reads and clears the flag in one step, so a change marked while Process
        // runs stays pending for the next snapshot. Process comes before the copy so that the copy
        // holds the updated sections.
        if (equalizer->needsUpdate.exchange(false))
            equalizer->Process();
        logNyquist = std::log10(sampleRate * 0.5);
        CopySections();
    });
    return true;
}

void EqShapeGraph::CopySections()
{
    YIntegratedEqualizer& owner = *equalizer;
    const bool dynamic = owner.GetConfiguration() == YEqualizerConfiguration::Dynamic;
    const int32_t count =
        std::min(owner.sectionCount, dynamic ? owner.GetStageCapacity() : owner.GetSectionCapacity());
    // The array only grows, which keeps the design vectors inside the records for reuse;
    // snapshotCount tells how many records are valid.
    if (static_cast<int32_t>(snapshots.size()) < count)
        snapshots.resize(static_cast<size_t>(count));
    // For a disabled or muted band the loop below does not run. The count becomes 0 and ResponseAt
    // answers 0 dB.
    const bool bandShown = band == nullptr || (band->Enabled && !band->Mute);
    int32_t copied = 0;
    for (int32_t i = 0; i < count && bandShown; ++i)
    {
        if (dynamic)
        {
            YBandStage& stage = owner.GetStage(i);
            if (band != nullptr ? stage.Band != band : (stage.Band == nullptr || stage.Band->Mute))
                continue;
            EqShapeSnapshot& snapshot = snapshots[static_cast<size_t>(copied++)];
            snapshot.band = stage.Band;
            snapshot.unlinked = stage.Unlinked;
            snapshot.channelOn[0] = stage.ChannelOn[0];
            snapshot.channelOn[1] = stage.ChannelOn[1];
            for (int32_t d = 0; d < 2; ++d)
            {
                if (d < stage.SectionCount && d < stage.Sections.Count())
                    CopyDesign(snapshot.designs[d], stage.Sections[d]);
                else
                    snapshot.designs[d].clear();
            }
        }
        else
        {
            const YEqualizerSection& section = owner.GetSection(i);
            if (band != nullptr ? section.band != band : (section.band == nullptr || section.band->Mute))
                continue;
            EqShapeSnapshot& snapshot = snapshots[static_cast<size_t>(copied++)];
            snapshot.section = EqShapeCoefficients::Of(section);
            snapshot.channelOn[0] = section.channelOn[0];
            snapshot.channelOn[1] = section.channelOn[1];
            snapshot.band = section.band;
        }
    }
    // Set only after the loop, so an exception during the copying leaves the previous count in
    // place.
    snapshotCount = copied;
    if (band != nullptr)
    {
        // The pass filters belong to the overall shape, so a single band's curve leaves them out.
        highPassOn = lowPassOn = passFiltersOn = false;
        return;
    }
    highPassOn = owner.highPassEnabled;
    if (highPassOn)
    {
        for (int32_t i = 0; i < kPassSections; ++i)
            highPassSnapshots[i] = EqShapeCoefficients::Of(owner.highPassSections[i]);
        highPassCount = std::clamp(owner.highPassSections.GetCount(), 0, kPassSections);
    }
    lowPassOn = owner.lowPassEnabled;
    if (lowPassOn)
    {
        for (int32_t i = 0; i < kPassSections; ++i)
            lowPassSnapshots[i] = EqShapeCoefficients::Of(owner.lowPassSections[i]);
        lowPassCount = std::clamp(owner.lowPassSections.GetCount(), 0, kPassSections);
    }
    passFiltersOn = highPassOn || lowPassOn;
}

double EqShapeGraph::ResponseAt(double x) const
{
    if (band != nullptr && snapshotCount == 0)
        return 0.0;
    if (x >= logNyquist)
        return -200.0;
    double a = 1.0;
    if (snapshotCount > 0 || passFiltersOn)
    {
        // Turns x back into Hz and then into radians per sample: x = 3 is 1000 Hz, which at a
        // sample rate of 48000 gives w = 0.1309.
        const double w = 2.0 * M_PI * std::exp(x * 2.302585092994046) / sampleRate;
        const YComplex e{std::cos(w), std::sin(w)};
        // z1 and z2 stand for delays of one and two samples, 1 / e and 1 / (e * e). They depend
        // only on the frequency, so the sections below share them.
        YComplex z1{1.0, 0.0};
        ComplexDivide(z1, e);
        YComplex z2{1.0, 0.0};
        ComplexDivide(z2, Multiply(e, e));
        const bool dynamic = equalizer != nullptr && equalizer->GetConfiguration() == YEqualizerConfiguration::Dynamic;
        const int32_t side = channel != 0 ? 1 : 0;
        for (int32_t i = 0; i < snapshotCount; ++i)
        {
            const EqShapeSnapshot& snapshot = snapshots[static_cast<size_t>(i)];
            if (!snapshot.channelOn[side])
                continue;
            if (!dynamic)
            {
                a *= Magnitude(SectionResponse(snapshot.section, z1, z2));
                continue;
            }
            // Linked stages use their first design for both channels. An empty design leaves the
            // product at 1 and the gain unchanged.
            const std::vector<EqShapeCoefficients>& design = snapshot.designs[snapshot.unlinked ? side : 0];
            YComplex product{1.0, 0.0};
            for (const EqShapeCoefficients& section : design)
                product = Multiply(product, SectionResponse(section, z1, z2));
            a *= Magnitude(product);
        }
        const auto cascade = [&](const EqShapeCoefficients* sections, int32_t n) {
            YComplex product{1.0, 0.0};
            for (int32_t i = 0; i < n; ++i)
                product = Multiply(product, SectionResponse(sections[i], z1, z2));
            a *= Magnitude(product);
        };
        if (highPassOn)
            cascade(highPassSnapshots, highPassCount);
        if (lowPassOn)
            cascade(lowPassSnapshots, lowPassCount);
    }
    // The lower limit keeps the logarithm finite and sets the -200 dB floor. A product of 2 gives
    // 0.6931 * 8.6859 = 6.02 dB, and 1, with no section counted, gives 0 dB.
    return std::log(std::max(a, 1e-10)) * 8.685889638065037;
}

} // namespace corvale
