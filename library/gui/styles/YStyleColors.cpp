// The style's colours: main colours, the colour table and state alphas, the colour queries and
// the style settings that travel as attributes of a settings element.

#include "gui/styles/YStyle.h"

#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "dsp/colors/YColor.h"
#include "gui/controls/YControl.h"
#include "gui/standard/edits/YSelector.h"
#include "gui/styles/YStyleSettingsPresets.h"
#include "io/files/YResourceLibrary.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// Stands in for main colours 0 to 3 when a definition lacks them.
constexpr uint32_t kStyleGrey = 0xFF7F7F7Fu;
// The order is that of stateAlpha, which GetStateFactor picks from by state bit: entry 0 when bit
// 1 is clear, entries 1 to 3 when bits 2, 4 and 8 are set.
constexpr const char* kStyleStateAlphaNames[4] = {"disabledalpha", "focusedalpha", "highlightedalpha", "clickedalpha"};
constexpr const char* kStyleMainColorNames[YStyle::kMainColorCount] = {"MainColor0", "MainColor1", "MainColor2",
                                                                  "MainColor3", "MainColor4"};

uint32_t StyleBrightest(uint32_t c) noexcept { return std::max({(c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu}); }

uint32_t StyleWithAlpha(uint32_t c, uint32_t alpha) noexcept { return (c & 0x00FFFFFFu) | (alpha & 0xFFu) << 24; }

// x over c: c's alpha stays, red, green and blue mix by x's alpha.
uint32_t StyleBlendOver(uint32_t x, uint32_t c) noexcept
{
    const uint32_t a = x >> 24;
    // The mix below divides by 256, not 255, so it loses a step even between equal colours: 255
    // over 255 at alpha 128 gives 65025 >> 8 = 254. The two early returns keep full and zero alpha
    // exact.
    if (a == 255)
        return (c & 0xFF000000u) | (x & 0x00FFFFFFu);
    if (a == 0)
        return c;
    uint32_t out = c & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const uint32_t cb = (c >> shift) & 0xFFu, xb = (x >> shift) & 0xFFu;
        out |= ((cb * (255 - a) + xb * a) >> 8) << shift;
    }
    return out;
}

uint32_t StyleHSV(uint32_t alphaFrom, uint8_t h, uint8_t s, uint8_t v) noexcept
{
    uint32_t pixel = alphaFrom;
    HSVToRGB(pixel, h, s, v);
    return pixel;
}

// "-" and decimal digits up to the first other character; no digits: 0.
int32_t ParseStyleSchemeNumber(const YString& text) { return ParseLeadingDecimal(text); }

int32_t StyleIntSetting(YXMLNode& node, const char* name)
{
    // GetFoundAttribute takes no name and answers for the lookup just made, so no other lookup may
    // come between the two calls.
    return node.HasAttribute(YHashedName(name)) ? node.GetFoundAttribute().GetInt() : 0;
}

} // namespace

void YStyle::ReadMainColors(YXMLNode& root, uint32_t (&out)[kMainColorCount])
{
    for (int32_t i = 0; i < kMainColorCount; ++i)
    {
        if (root.HasAttribute(YHashedName(kStyleMainColorNames[i])))
            out[i] = ColorFromHex(root.GetFoundAttribute().GetString());
        else
            out[i] = i < 4 ? kStyleGrey : out[3] & 0x00FFFFFFu;
    }
}

// Fills entries 0 to 4 and their alternate forms five places higher, the pairing GetColor relies
// on. Metrics and main colours are inputs and must have been read before.
void YStyle::BuildColorTable(YXMLNode& root)
{
    uint32_t reference = 255;
    if (GetMetric(kMetricNoColor2) != 0)
    {
        colors[0] = colors[1] = 0xFFFFFFFFu;
        colors[5] = colors[6] = 0xFF000000u;
    }
    else
    {
        const uint32_t c = mainColors[2];
        const uint32_t m = StyleBrightest(c);
        // The counterpart of the configured colour: a dark one is scaled up until its brightest
        // channel is 255, a bright one becomes black. 0xFF204060 has m = 96 and gives 0xFF55AAFF.
        // Black has no channel to scale, so m == 0 takes t directly, which also avoids dividing by
        // zero.
        const uint32_t t = m < 128 ? 255 : 0;
        uint32_t c2 = c & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            c2 |= (m == 0 ? t : ((c >> shift) & 0xFFu) * t / m) << shift;
        // The brighter of the pair goes to entries 0 and 1, whichever of them was configured. Only
        // a configured bright colour lowers the reference brightness below 255.
        if (m >= 128)
        {
            colors[0] = colors[1] = c;
            colors[5] = colors[6] = c2;
            reference = m;
        }
        else
        {
            colors[0] = colors[1] = c2;
            colors[5] = colors[6] = c;
        }
    }
    YXMLNode* colorsElement = root.GetOrAddSubItem(YTextRef("colors"));
    constexpr const char* kKeys[3] = {"red", "green", "blue"};
    for (int32_t i = 2; i <= 4; ++i)
    {
        const uint32_t c = ColorFromHex(colorsElement->GetAttributeString(YHashedName(kKeys[i - 2]), YString()));
        uint8_t h = 0, s = 0, v = 0;
        RGBToHSV(c, h, s, v);
        // Only hue and saturation come from the definition. The brightness is replaced, by the
        // text colour's in the normal form and by 128 in the alternate one.
        colors[i] = StyleHSV(c, h, s, uint8_t(reference));
        colors[i + 5] = StyleHSV(colors[i], h, s, 128);
    }
    for (int32_t i = 0; i < 4; ++i)
    {
        const YXMLAttribute* attribute = colorsElement->FindAttribute(YHashedName(kStyleStateAlphaNames[i]));
        const double value = attribute != nullptr ? attribute->value.GetDouble() : 1.0;
        // The clamp comes before the narrowing so that the value fits a float; infinities and NaN
        // count as no change.
        stateAlpha[i] = std::isfinite(value) ? float(std::clamp(value, -1e6, 1e6)) : 1.0f;
    }
}

// The factors multiply, so states combine: state 5 (enabled, highlighted) gives stateAlpha[2]
// alone, state 4 gives stateAlpha[0] * stateAlpha[2].
float YStyle::GetStateFactor(uint8_t state) const noexcept
{
    const float enabled = (state & 1) == 0 ? stateAlpha[0] : 1.0f;
    const float focused = (state & 2) != 0 ? stateAlpha[1] : 1.0f;
    const float hot = (state & 4) != 0 ? stateAlpha[2] : 1.0f;
    const float clicked = (state & 8) != 0 ? stateAlpha[3] : 1.0f;
    return (focused * clicked) * (enabled * hot);
}

namespace
{

uint32_t StyleScaleAlpha(uint32_t c, float factor) noexcept
{
    const float alpha = float(c >> 24) * factor;
    // Factors above 1 are allowed and saturate: 200 * 1.5 gives 255. Negative products and NaN end
    // at 0 before the conversion to an integer, which could not represent them.
    const uint32_t a = alpha >= 255.0f ? 255u : alpha > 0.0f ? uint32_t(alpha) : 0u;
    return StyleWithAlpha(c, a);
}

} // namespace

uint32_t& YStyle::GetColor(uint32_t& color, int32_t index, YControl* control, uint8_t state)
{
    if (index < 0 || index > 4)
        index = 0;
    uint32_t c = colors[index];
    // Without a control the entry is returned as stored: the state is ignored and its alpha not
    // applied.
    if (control == nullptr)
        return color = c;
    if (UsesAlternateColors(control, state))
        c = colors[index + 5];
    return color = StyleScaleAlpha(c, GetStateFactor(state));
}

namespace
{

// The relative luminance of an sRGB colour, 0 (black) to 1 (white).
double StyleLuminance(uint32_t color) noexcept
{
    const auto channel = [](uint32_t byte) {
        const double c = double(byte & 0xFFu) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color >> 16) + 0.7152 * channel(color >> 8) + 0.0722 * channel(color);
}

} // namespace

double YStyle::GetContrastRatio(uint32_t a, uint32_t b) noexcept
{
    const double la = StyleLuminance(a);
    const double lb = StyleLuminance(b);
    // The added 0.05 keeps the divisor above zero for black; white against black gives 1.05 / 0.05
    // = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool YStyle::ReadsBetterInAlternateColors(uint32_t fill) const noexcept
{
    // A tie stays with the normal text colour. With white in entry 0 and black in entry 5, a
    // yellow fill gives about 1.07 against 19.6, so the answer is true.
    return GetContrastRatio(colors[5], fill) > GetContrastRatio(colors[0], fill);
}

uint32_t YStyle::GetWindowTint()
{
    const uint32_t c = mainColors[4];
    // Halves with rounding: 255 becomes 128, and 0 stays 0, so a missing colour 4 gives a fully
    // transparent tint.
    return StyleWithAlpha(c, ((c >> 24) * 128 + 128) >> 8);
}

uint32_t& YStyle::ApplyStateToColor(uint32_t& color, uint32_t source, YControl* control, uint8_t state)
{
    uint32_t c = StyleScaleAlpha(source, GetStateFactor(state));
    const int32_t l = int32_t(StyleBrightest(c));
    const bool light = StyleBrightest(colors[1]) >= 129;
    // With no control the normal form is assumed, but unlike in GetColor the state alpha has
    // already been applied.
    const bool x = control != nullptr && UsesAlternateColors(control, state) ? !light : light;
    const int32_t target = x ? 255 : 0;
    // Only colours far from the wanted brightness change. For target 255 a brightest channel of 64
    // is 191 away and is lifted to 255, while 128 is 127 away and stays. For target 0 the value
    // becomes 96, not 0, so the hue survives; the saturation cap softens both cases.
    if (std::abs(l - target) >= 140)
    {
        uint8_t h = 0, s = 0, v = 0;
        RGBToHSV(c, h, s, v);
        c = StyleHSV(c, h, std::min<uint8_t>(s, 128), target == 255 ? 255 : 96);
    }
    return color = c;
}

// Negative settings take the metric, while zero is an explicit choice: no highlight mix, or alpha
// left as it is. The control is dereferenced and must not be null.
uint32_t& YStyle::ComputeValueColor(uint32_t& color, YControl* control, int32_t colorizeSetting, int32_t alphaSetting)
{
    const int32_t k = colorizeSetting < 0 ? GetMetric(kMetricValueButtonColorize) : colorizeSetting;
    const int32_t a = alphaSetting < 0 ? GetMetric(kMetricValueButtonAlpha) : alphaSetting;
    uint32_t c = 0;
    GetColor(c, 1, control, control->GetControlState());
    uint8_t h = 0, s = 0, v = 0;
    if (k > 0)
    {
        RGBToHSV(c, h, s, v);
        c = StyleHSV(c, h, s < 65 ? 64 : s, v < 65 ? 64 : v);
        uint32_t hl = mainColors[3];
        // Scales the highlight's alpha by the low byte of k: 255 with k = 128 gives 256 * 128 >> 8
        // = 128.
        hl = StyleWithAlpha(hl, (((hl >> 24) + 1) * uint32_t(k & 255)) >> 8);
        uint8_t hh = 0, sh = 0, vh = 0;
        RGBToHSV(hl, hh, sh, vh);
        // The highlight takes the bar's brightness before the mix, so blending shifts hue and
        // saturation and hardly the lightness.
        hl = StyleHSV(hl, hh, sh, uint8_t(StyleBrightest(c)));
        c = StyleBlendOver(hl, c);
    }
    // The control's own tint goes over the highlight mix; alpha 0 means it has none.
    uint32_t z = control->colorize;
    if ((z >> 24) != 0)
    {
        uint8_t hz = 0, sz = 0, vz = 0;
        RGBToHSV(z, hz, sz, vz);
        RGBToHSV(c, h, s, v);
        // The tint's saturation is scaled by the bar's and cannot exceed it: 255 over a bar at 64
        // gives 64.
        z = StyleHSV(z, hz, uint8_t(((uint32_t(sz) + 1) * s) >> 8), uint8_t(StyleBrightest(c)));
        c = StyleBlendOver(z, c);
    }
    if (a != 0)
        c = StyleWithAlpha(c, (((c >> 24) + 1) * uint32_t(a & 255)) >> 8);
    return color = c;
}

uint32_t& YStyle::GetValueColor(uint32_t& color, YControl* control) { return ComputeValueColor(color, control, -1, -1); }

uint32_t& YStyle::GetSelectorValueColor(uint32_t& color, YControl* control)
{
    // A selector's own pair of value-bar settings; any other control takes the metrics.
    if (const auto* selector = dynamic_cast<const YSelector*>(control))
        return ComputeValueColor(color, control, selector->selectorValueBarColorize, selector->selectorValueBarAlpha);
    return ComputeValueColor(color, control, -1, -1);
}

uint32_t& YStyle::GetBarMeterColor(uint32_t& color, YControl* control)
{
    uint32_t c = 0;
    GetColor(c, 1, control, control->GetControlState());
    const uint32_t k = uint32_t(GetMetric(kMetricBarMeterColorize)) & 0xFFu;
    // Zero also skips the saturation and lightness floors below, leaving the plain shape colour.
    if (k == 0)
        return color = c;
    uint8_t h = 0, s = 0, v = 0;
    RGBToHSV(c, h, s, v);
    const uint8_t minimum = uint8_t(GetMetric(kMetricBarMeterMinLightness) & 0xFF);
    c = StyleHSV(c, h, s < 65 ? 64 : s, v < minimum ? minimum : v);
    // Mixed as in ComputeValueColor, but with main colour 0 and without the control's own tint.
    uint32_t bg = mainColors[0];
    bg = StyleWithAlpha(bg, (((bg >> 24) + 1) * k) >> 8);
    uint8_t hb = 0, sb = 0, vb = 0;
    RGBToHSV(bg, hb, sb, vb);
    bg = StyleHSV(bg, hb, sb, uint8_t(StyleBrightest(c)));
    return color = StyleBlendOver(bg, c);
}

// --- Settings ----------------------------------------------------------------------------------

void YStyle::ApplySettings(YXMLNode& settings)
{
    // Raises when there are no resources, before anything is changed.
    YXMLNode& root = GetResources();
    if (settings.HasAttribute(YHashedName("Resize")))
        root.SetAttribute(YHashedName("Resize"), settings.GetFoundAttribute());
    else
        root.SetAttribute(YHashedName("Resize"), YVariant(YString::Literal("1")));
    colorScheme = ParseStyleSchemeNumber(settings.GetAttributeString(YHashedName("ColorScheme"), YString()));
    // May rewrite the caller's settings, so it must run before the inversion flag and main colours
    // are copied from them.
    ApplyColorScheme(settings);
    root.SetAttribute(YHashedName("InvertColors"), YVariant(StyleIntSetting(settings, "InvertColors")));
    root.SetAttribute(YHashedName("EnableUpperCase"), YVariant(StyleIntSetting(settings, "EnableUpperCase")));
    for (const char* key : kStyleMainColorNames)
    {
        // An absent main colour leaves the definition's own value, whereas an absent Resize or
        // flag is reset.
        if (settings.HasAttribute(YHashedName(key)))
            root.SetAttribute(YHashedName(key), settings.GetFoundAttribute());
    }
}

void YStyle::ApplyColorScheme(YXMLNode& settings)
{
    // The ColorScheme lookup must come last, because the number below is read from the attribute
    // it found.
    if (StyleIntSetting(settings, "SetDefaultColors") == 0 || !settings.HasAttribute(YHashedName("ColorScheme")))
        return;
    const int32_t number = settings.GetFoundAttribute().GetInt();
    YString styleName = settings.GetAttributeString(YHashedName("Style"), YString());
    if (styleName.IsEmpty())
        styleName = YString::Literal("Neon");
    YStyleSettingsPresets presets;
    presets.SetStyle(styleName);
    presets.LoadXML();
    // Only a failure to apply the preset is absorbed; exceptions from SetStyle and LoadXML reach
    // the caller.
    try
    {
        presets.ApplyPreset(number, settings);
    }
    catch (const YException&)
    {
        // A scheme that cannot be read: the definition's own colours remain.
        settings.RemoveAttribute(YHashedName("InvertColors"));
        for (const char* key : kStyleMainColorNames)
            settings.RemoveAttribute(YHashedName(key));
    }
}

void YStyle::StoreSettings(YXMLNode& settings)
{
    // Called only for its check, so that a style without resources raises before any attribute is
    // written.
    GetResources();
    for (int32_t i = 0; i < kMainColorCount; ++i)
        settings.SetAttribute(YHashedName(kStyleMainColorNames[i]), YVariant(ColorToHex(configuredMainColors[i])));
    settings.SetAttribute(YHashedName("InvertColors"), YVariant(int8_t(invertColors ? 1 : 0)));
    settings.SetAttribute(YHashedName("EnableUpperCase"), YVariant(int8_t(enableUpperCase ? 1 : 0)));
    settings.SetAttribute(YHashedName("Resize"), YVariant(resize));
    if (colorScheme >= 0)
        settings.SetAttribute(YHashedName("ColorScheme"), YVariant(colorScheme));
}

bool YStyle::MatchesSettings(YXMLNode& settings)
{
    const double r = settings.HasAttribute(YHashedName("Resize")) ? settings.GetFoundAttribute().GetDouble() : 1.0;
    // Written as a negated comparison so that a NaN size counts as a mismatch.
    if (!(std::fabs(resize - r) < 1e-10))
        return false;
    // Expands a selected scheme inside the caller's node, so a comparison can modify the settings
    // it is given.
    ApplyColorScheme(settings);
    if ((StyleIntSetting(settings, "InvertColors") != 0) != invertColors)
        return false;
    if ((StyleIntSetting(settings, "EnableUpperCase") != 0) != enableUpperCase)
        return false;
    for (int32_t i = 0; i < kMainColorCount; ++i)
    {
        // An absent main colour matches anything, while an absent flag above counts as off.
        if (settings.HasAttribute(YHashedName(kStyleMainColorNames[i])) &&
            ColorFromHex(settings.GetFoundAttribute().GetString()) != configuredMainColors[i])
            return false;
    }
    return true;
}

} // namespace corvale
