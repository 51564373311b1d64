#include "gui/YImageAdjustment.h"

#include "core/maps/YHashedName.h"
#include "dsp/colors/YColor.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"

#include <cmath>

namespace corvale
{
namespace
{

constexpr double kAdjustmentTolerance = 1e-10;
const char* const kAdjustmentAlgorithmNames[] = {"Full brightness", "Linear brightness", "Brightness only saturated"};

} // namespace

bool YImageAdjustment::HasNeutralValues() const noexcept
{
    return std::abs(brightness) < kAdjustmentTolerance && std::abs(contrast - 1.0) < kAdjustmentTolerance &&
           std::abs(saturation) < kAdjustmentTolerance && std::abs(hue) < kAdjustmentTolerance;
}

bool YImageAdjustment::IsActive() const noexcept
{
    return enabled && ((color >> 24) != 0 || !HasNeutralValues());
}

void YImageAdjustment::Store(YStoreContext& context)
{
    YXMLNode& node = *context.node;
    static const YHashedName enableName("ColorizeEnable");
    static const YHashedName saturationFlagName("ColorizeSaturation");
    static const YHashedName brightnessFlagName("ColorizeBrightness");
    static const YHashedName brightnessName("AdjustBrightness");
    static const YHashedName contrastName("AdjustContrast");
    static const YHashedName saturationName("AdjustSaturation");
    static const YHashedName hueName("AdjustHue");
    static const YHashedName algorithmName("ColorizeAlgorithm");
    if (context.IsStoring())
    {
        if (enabled)
            node.SetAttribute(enableName, YVariant(int8_t(1)));
        StoreSparseColor(context, "Colorize", color, 0xFF800000u);
        if (colorizeSaturation)
            node.SetAttribute(saturationFlagName, YVariant(int8_t(1)));
        if (colorizeBrightness)
            node.SetAttribute(brightnessFlagName, YVariant(int8_t(1)));
        if (std::abs(brightness) >= kAdjustmentTolerance)
            node.SetAttribute(brightnessName, YVariant(brightness));
        if (std::abs(contrast - 1.0) >= kAdjustmentTolerance)
            node.SetAttribute(contrastName, YVariant(contrast));
        if (std::abs(saturation) >= kAdjustmentTolerance)
            node.SetAttribute(saturationName, YVariant(saturation));
        if (std::abs(hue) >= kAdjustmentTolerance)
            node.SetAttribute(hueName, YVariant(hue));
        if (algorithm >= 1 && algorithm <= 2)
            node.SetAttribute(algorithmName, YVariant(YString(kAdjustmentAlgorithmNames[algorithm])));
        return;
    }
    enabled = node.HasAttribute(enableName) && node.GetFoundAttribute().GetBool();
    StoreSparseColor(context, "Colorize", color, 0xFF800000u);
    colorizeSaturation = node.HasAttribute(saturationFlagName) && node.GetFoundAttribute().GetBool();
    colorizeBrightness = node.HasAttribute(brightnessFlagName) && node.GetFoundAttribute().GetBool();
    brightness = node.HasAttribute(brightnessName) ? node.GetFoundAttribute().GetDouble() : 0.0;
    contrast = node.HasAttribute(contrastName) ? node.GetFoundAttribute().GetDouble() : 1.0;
    saturation = node.HasAttribute(saturationName) ? node.GetFoundAttribute().GetDouble() : 0.0;
    hue = node.HasAttribute(hueName) ? node.GetFoundAttribute().GetDouble() : 0.0;
    algorithm = 0;
    if (node.HasAttribute(algorithmName))
    {
        const YString name = node.GetFoundAttribute().GetString();
        for (int32_t k = 0; k < 3; ++k)
        {
            const YString known(kAdjustmentAlgorithmNames[k]);
            if (name.GetLength() == known.GetLength() && name.CompareNoCase(0, known, 0, known.GetLength()) == 0)
                algorithm = k;
        }
    }
}

YString YImageAdjustment::GetKey() const
{
    YString key = ColorToHex(color);
    if (!enabled)
        return key;
    if (!HasNeutralValues())
        for (double value : {brightness, contrast, saturation, hue})
            key.Append(YString::FromDouble(value, 4));
    if (colorizeSaturation || colorizeBrightness)
    {
        key.Append(YString::FromInteger(colorizeSaturation ? 1 : 0));
        key.Append(YString::FromInteger(colorizeBrightness ? 1 : 0));
    }
    if (algorithm != 0)
        key.Append(YString::FromInteger(algorithm));
    return key;
}

} // namespace corvale
