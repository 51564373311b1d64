#pragma once

#include "plugin/parameters/YNumberProperty.h"
#include "plugin/parameters/YPropertyParameter.h"

namespace corvale
{

// A stereo position from -1 (left) over 0 (centre) to 1 (right), shown as "center", "50% left"
// or "25% right"; a typed number is a percentage (50 is half right, -50 half left), and the shown
// texts read back.
class YPanoramaProperty : public YNumberProperty
{
public:
    YPanoramaProperty();

protected:
    YString FormatTypedValue(double value) const override;
    bool ReadText(const YString& text, double& value) const override;
};

// The number parameter over a panorama property (the multiband plug-in's band panoramas).
class YPanoramaParameter : public YPropertyParameterOf<YPanoramaProperty>
{
};

} // namespace corvale
