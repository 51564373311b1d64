/*
 * Ties the plug-in parameters of one band to the fields of a YEqualizerBand, and gives parameters
 * two calls back into their equalizer. Binding hands each value parameter a pair of fields, the
 * setting and its applied counterpart. Where a band keeps no applied copy, the same field is
 * passed twice. Both free functions accept a null equalizer and then do nothing.
 */
#include "eq/YBandParameter.h"

#include "eq/YEqualizerBand.h"
#include "eq/YIntegratedEqualizer.h"

namespace corvale
{

void MarkEqualizerChanged(YEqualizerModel* equalizer) noexcept
{
    if (equalizer == nullptr)
        return;
    equalizer->needsUpdate = true;
    equalizer->AskForRoom();
}

void SyncEqualizerBands(YEqualizerModel* equalizer) noexcept
{
    if (equalizer == nullptr)
        return;
    for (YEqualizerBand* band : equalizer->bands.Bands)
        band->SyncApplied();
}

YBandParameter::YBandParameter()
{
    const YString decibels(YString::Literal("{+0.2} dB"));
    gain.property.SetFormat(decibels);
    dynamics.property.SetFormat(decibels);
    levelGain.property.SetFormat(decibels);
}

YBandParameter::~YBandParameter() = default;

// The array order has to match the row table in the parameter set, which names and tags rows by
// the same index. For example, row 2 is gain, and row 7, dynamics, is the first one beyond
// kPlainCount. The index is not checked, so callers keep it within 0 to 16.
YParameter& YBandParameter::GetRow(int32_t row) noexcept
{
    YParameter* const rows[kCount] = {this,     &frequency, &gain,       &width,     &type,     &harmonics,
                                      &harmonicsSemitones, &dynamics, &attack, &release, &rmsLength,
                                      &peakHold, &threshold, &levelGain, &linkChannels, &detectorDelay,
                                      &transient};
    return *rows[row];
}

void YBandParameter::BindBand(YEqualizerBand& band, bool withDynamics)
{
    // Compared before boundBand is overwritten; binding the same band again leaves the flag as it
    // was.
    if (boundBand != &band)
        changed = true;
    boundBand = &band;
    Bind(&band.Enabled);

    frequency.BindFields(band.X, band.AppliedX);
    gain.BindFields(band.Y, band.AppliedY);
    width.BindFields(band.Width, band.AppliedWidth);
    harmonics.BindFields(band.Harmonics.Depth, band.Harmonics.Depth);
    harmonicsSemitones.BindFields(band.Harmonics.Semitones, band.Harmonics.Semitones);
    width.BandLink = &band;

    // Validate comes after Bind because it has to work on the index held by the band.
    type.property.holder.changed = true;
    type.property.holder.Bind(&band.type);
    type.property.Validate();

    if (!withDynamics)
        return;
    YBandDynamics& settings = band.Dynamics;
    dynamics.BindFields(settings.Depth, band.AppliedDynamicsDepth);
    attack.BindFields(settings.Attack, settings.Attack);
    release.BindFields(settings.Release, settings.Release);
    rmsLength.BindFields(settings.RMSLength, settings.RMSLength);
    peakHold.BindFields(settings.PeakHold, settings.PeakHold);
    threshold.BindFields(settings.Threshold, settings.Threshold);
    levelGain.BindFields(settings.LevelGain, settings.LevelGain);
    linkChannels.BindFields(settings.LinkChannels, settings.LinkChannels);
    detectorDelay.BindFields(settings.DetectorDelay, settings.DetectorDelay);
    transient.BindFields(settings.Transient, settings.Transient);
}

} // namespace corvale
