#pragma once

#include "modules/YProcessorModule.h"
#include "modules/YReverbValueProperties.h"
#include "plugin/YPanoramaParameter.h"
#include "plugin/parameters/YPropertyParameter.h"

namespace corvale
{

// The volume and panorama module ("VolPan", shown as "Volume & Panorama"): an output gain in
// decibels, a volume fader, left and right gains, a panorama with an adjustable pan law and a
// compensated stereo widening, applied to every block in that order. Its parameters need no
// set-up; every edit is heard as a ramp across the next block. The product places one as the
// dry path and one as its output stage. Audio operation on the audio thread; nothing allocates.
class YSFVolumePanorama : public YProcessorModule
{
public:
    explicit YSFVolumePanorama(const YPluginCreateInfo& record);

    void DefineParameters() override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override;

    YGainParameter volume;
    YDecibelParameter gain;
    YPanoramaParameter panorama;
    YDecibelParameter panoramaLaw;
    YDecibelParameter gainLeft;
    YDecibelParameter gainRight;
    YWideningParameter widening;
};

} // namespace corvale
