/*
 * Keeps the table of axis kinds and lays out labels through one of nine inner scales, picked by
 * the current kind. An inner scale is built at the first layout of its kind and kept, so changing
 * back to a kind reuses it. The linear steps of kinds 4 to 9 repeat the value ranges in the table
 * and must change with them, or labels and axis values drift apart.
 */
#include "gui/scales/YScaleSet.h"

#include "core/strings/YFormatter.h"
#include "core/values/YValueText.h"

namespace corvale
{

YString FormatAxisPercent(const void*, double value)
{
    return FormatPercent(value);
}

YString FormatAxisGainDecibels(const void*, double value)
{
    // The axis value is the square root of the gain: 0.5 is shown as a gain of 0.25.
    return FormatDecibels(value * value);
}

YString FormatAxisDecibels(const void*, double value)
{
    YFormatter formatter("{+0.2} dB");
    formatter.AddDouble(value);
    return formatter.GetResult();
}

YString FormatAxisLoudnessUnits(const void*, double value)
{
    YString text = YString::FromDouble(value, 2);
    text.Append(" LU");
    return text;
}

// The row index is the kind. A value's position is its distance from the minimum over the range:
// in row 7, 0 LU lies at 18 / 27, two thirds up.
const YAxisKind AxisKinds[kAxisKindCount] = {
    {nullptr, 0.0, 1.0},
    {FormatAxisPercent, 0.0, 1.0},
    {FormatAxisPercent, -1.0, 1.0},
    {FormatAxisGainDecibels, 0.0, 1.0},
    {FormatAxisDecibels, -48.0, 48.0},
    {FormatAxisDecibels, -80.0, 0.0},
    {FormatAxisDecibels, -40.0, 0.0},
    {FormatAxisLoudnessUnits, -18.0, 9.0},
    {FormatAxisLoudnessUnits, -36.0, 18.0},
    {FormatAxisLoudnessUnits, -54.0, 27.0},
};

YScaleSet::~YScaleSet()
{
    for (int32_t i = kKindScales - 1; i >= 0; --i)
        scales[i].reset();
}

const YScale* YScaleSet::GetKindScale(int32_t ofKind) const noexcept
{
    // The range test comes before the subtraction, so kind 0 never reads index -1.
    return ofKind >= 1 && ofKind <= kKindScales ? scales[ofKind - 1].get() : nullptr;
}

bool YScaleSet::LayoutLabels(YDrawer& drawer, const YRect& rect, int32_t orientation, YAxisCache& cache,
                             const YScaleLabelOptions& options, double start, double end, int32_t labelFont)
{
    // SetKind takes any number, so this test protects the array index. The cache is left as it
    // was.
    if (kind < 1 || kind > kKindScales)
        return false;
    std::unique_ptr<YScale>& scale = scales[kind - 1];
    if (!scale)
    {
        auto made = std::make_unique<YScale>();
        switch (kind)
        {
        case 1:
            made->BuildPercentSteps(0, 100, 20);
            break;
        case 2:
            made->BuildPercentSteps(-100, 100, 20);
            break;
        case 3:
            made->BuildDecibelMeterSteps(0);
            break;
        case 4:
            made->BuildLinearSteps(-48.0, 48.0, 6, YString("dB"));
            break;
        case 5:
            made->BuildLinearSteps(-80.0, 0.0, 10, YString("dB"));
            break;
        case 6:
            made->BuildLinearSteps(-40.0, 0.0, 10, YString("dB"));
            break;
        case 7:
            made->BuildLinearSteps(-18.0, 9.0, 3, YString("LU"));
            break;
        case 8:
            made->BuildLinearSteps(-36.0, 18.0, 6, YString("LU"));
            break;
        // Only kind 9 gets here.
        default:
            made->BuildLinearSteps(-54.0, 27.0, 9, YString("LU"));
            break;
        }
        // Stored once its steps are complete: an exception during building leaves the slot empty,
        // and the next layout builds again.
        scale = std::move(made);
    }
    return scale->LayoutLabels(drawer, rect, orientation, cache, options, start, end, labelFont);
}

} // namespace corvale
