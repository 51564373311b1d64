#pragma once

#include "processors/YProcessorModule.h"
#include "processors/YReverbValueProperties.h"
#include "plugin/parameters/YPanoramaParameter.h"
#include "plugin/parameters/YPropertyParameter.h"

namespace corvale
{

// The volume and panorama module ("VolPan", shown as "Volume & Panorama"): an output gain in
// decibels, a volume fader, left and right gains, a panorama with an adjustable pan law and a
// compensated stereo widening, applied to every block in that order. Its parameters need no
// set-up; every edit but the pan law's is heard as a ramp over the plug-in's edit ramp time,
// whatever the block sizes. The product places one as the dry path and one as its output stage.
// Audio operation on the audio thread; nothing allocates.
class YSFVolumePanorama : public YProcessorModule
{
public:
    explicit YSFVolumePanorama(const YPluginCreateInfo& record);

    void DefineParameters() override;
    void SetupProcessing() override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override;
    // The whole module: the parameters its block reads are its members.
    void PrefetchPluginObject() const noexcept override;

    YGainParameter volume;
    YDecibelParameter gain;
    YPanoramaParameter panorama;
    YDecibelParameter panoramaLaw;
    YDecibelParameter gainLeft;
    YDecibelParameter gainRight;
    YWideningParameter widening;

private:
    // The block's work on one piece that no ramp ends inside.
    void ProcessPiece(float** inputs, float** outputs, int32_t n);
};

} // namespace corvale
