#pragma once

#include "plugin/parameters/YPropertyParameter.h"

namespace corvale
{

class YEqualizerBand;

// Texts of a band's normalised width (0 to 1). Q texts: the quality factor 20 - 19.95 x w^(1/4)
// with two decimals; a typed Q reads back as its width, a Q above 20 as width 0 (Q 20). Width
// texts follow the linked band: the higher-order shelves of the dynamic configuration, whose width
// sets a slope or spread instead of a Q, show and take a percentage; every other band, a band of
// the plain configuration and no band at all use Q. Any thread.
YString FormatBandQ(double width);
double ParseBandQ(const YString& text);
YString FormatBandWidth(double width, const YEqualizerBand* band);
double ParseBandWidth(const YString& text, const YEqualizerBand* band);

// The number property of a band width: range 0 to 1 (a width is its own normalised position),
// default the width of Q 1/sqrt 2, texts through the band its parameter is linked to.
class YBandWidthProperty : public YNumberProperty
{
public:
    YBandWidthProperty();

    YString FormatValue() const override;
    // Sets the width of a typed text; true when it moved by 1e-10 or more.
    bool SetText(const YString& text) override;
    YString FormatNormalized(double normalized) const override;
    double ParseNormalized(const YString& text) const override;

    // The parameter's band link (null: Q texts).
    YEqualizerBand* const* bandLink = nullptr;
};

// A band's width as a parameter, shown and typed as Q or, for the higher-order shelves of the
// dynamic configuration, as a percentage. BandLink is set when the band parameters are bound to
// their bands.
class YBandWidthParameter : public YPropertyParameterOf<YBandWidthProperty>
{
public:
    YBandWidthParameter() { property.bandLink = &BandLink; }

    YString NormalizedToText(double normalized) const override { return FormatBandWidth(normalized, BandLink); }
    double TextToNormalized(const YString& text) const override { return ParseBandWidth(text, BandLink); }

    YEqualizerBand* BandLink = nullptr;
};

} // namespace corvale
