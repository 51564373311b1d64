/*
 * Turns a band's normalised width into text and back, as a Q or as a percentage. One test of the
 * linked band picks the form for both directions, so a text that was shown reads back in the same
 * unit. Text without a number comes back as NaN, which the property takes as a refusal.
 */
#include "eq/YBandWidthParameter.h"

#include "core/strings/YFormatter.h"
#include "core/values/YValueText.h"
#include "eq/YBandFilterDesign.h"
#include "eq/YEqualizerBand.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// Design types whose width is a Q: peaks, slopes and the second-order kinds (0, 1, 6, 7, 11 to 17).
constexpr uint32_t kDesignTypesWithQ = 0x3F8C3;
constexpr double kHighestQ = 20.0;

bool ShowsPercent(const YEqualizerBand* band) noexcept
{
    if (band == nullptr || band->GetConfiguration() != YEqualizerConfiguration::Dynamic)
        return false;
    // The range check keeps the shift below the mask's 32 bits; design type 8 has a clear bit and
    // shows a percentage.
    const int32_t designType = BandTypeToDesignType(band->type);
    return designType >= 0 && designType < 32 && ((kDesignTypesWithQ >> designType) & 1u) == 0;
}

// NaN is handled first because std::clamp would pass it through.
double LimitWidth(double width) noexcept { return std::isnan(width) ? 0.0 : std::clamp(width, 0.0, 1.0); }

} // namespace

YString FormatBandQ(double width)
{
    return YFormatter("{0;.2}").AddDouble(QualityFromWidth(width)).GetResult();
}

double ParseBandQ(const YString& text)
{
    const double q = ParseNumberText(text);
    if (std::isnan(q))
        return q;
    // The width law is symmetric around Q 20; a Q above it means the narrowest band.
    if (!(q < kHighestQ))
        return 0.0;
    // A Q of 10.025 gives 0.5 to the fourth power, 0.0625; a Q of 0 lands just above 1 and is
    // limited to 1.
    return LimitWidth(WidthFromQuality(q));
}

YString FormatBandWidth(double width, const YEqualizerBand* band)
{
    return ShowsPercent(band) ? FormatPercent(width) : FormatBandQ(width);
}

double ParseBandWidth(const YString& text, const YEqualizerBand* band)
{
    if (!ShowsPercent(band))
        return ParseBandQ(text);
    const double percent = ParseNumberText(text);
    return std::isnan(percent) ? percent : LimitWidth(percent * 0.01);
}

YBandWidthProperty::YBandWidthProperty()
{
    defaultValue = kDefaultBandWidth;
    Write(kDefaultBandWidth);
}

YString YBandWidthProperty::FormatValue() const { return FormatNormalized(Get()); }

bool YBandWidthProperty::SetText(const YString& text)
{
    const double width = ParseNormalized(text);
    if (std::isnan(width))
        return false;
    // The value is read back after writing, so the result reports what was really stored.
    const double before = Get();
    Write(width);
    return std::fabs(Get() - before) >= 1e-10;
}

YString YBandWidthProperty::FormatNormalized(double normalized) const
{
    // The link points at the parameter's own band pointer, so binding another band takes effect
    // here at once.
    return FormatBandWidth(normalized, bandLink != nullptr ? *bandLink : nullptr);
}

double YBandWidthProperty::ParseNormalized(const YString& text) const
{
    return ParseBandWidth(text, bandLink != nullptr ? *bandLink : nullptr);
}

} // namespace corvale
