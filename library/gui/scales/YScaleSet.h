#pragma once

#include "core/strings/YString.h"
#include "gui/scales/YScale.h"

#include <cstdint>
#include <memory>

namespace corvale
{

// The text of a value on an axis, asked by the axis's owner (a graph editor or a meter, which
// none of the functions below uses). Pure: any thread.
using YAxisTextFunction = YString (*)(const void* owner, double value);

// A fraction as percent ("25.0%", "0.50%"): the default wherever an axis has no text function.
YString FormatAxisPercent(const void* owner, double value);
// A square-root amplitude as the gain in dB of its square ("0.00 dB", "silence").
YString FormatAxisGainDecibels(const void* owner, double value);
// A value in dB with its sign ("+3.00 dB").
YString FormatAxisDecibels(const void* owner, double value);
// A loudness in LU with two decimals ("-18.00 LU").
YString FormatAxisLoudnessUnits(const void* owner, double value);

// What the value axis of a meter or time graph shows for one axis kind: its text function (null
// for the default) and the value range that the kind's scale spans from position 0 to 1.
struct YAxisKind
{
    YAxisTextFunction text;
    double minimum;
    double maximum;
};

// The axis kinds 0 to 9: a fraction, percent, signed percent, a meter level, gains in dB over
// three ranges and loudness in LU over three ranges.
inline constexpr int32_t kAxisKindCount = 10;
extern const YAxisKind AxisKinds[kAxisKindCount];

// Stands in for a scale on an axis whose kind the user chooses: lays out the scale of its current
// kind (1 to 9), building each kind's scale at its first layout and keeping it. Kind 0 and kinds
// above 9 lay out nothing. GUI thread only; building a kind's scale is not locked.
class YScaleSet : public YScale
{
public:
    YScaleSet() = default;
    ~YScaleSet() override;

    void SetKind(int32_t newKind) noexcept { kind = newKind; }
    int32_t GetKind() const noexcept { return kind; }
    // The scale of a kind 1 to 9 once laid out, else null.
    const YScale* GetKindScale(int32_t ofKind) const noexcept;

    bool LayoutLabels(YDrawer& drawer, const YRect& rect, int32_t orientation, YAxisCache& cache,
                      const YScaleLabelOptions& options, double start, double end, int32_t labelFont) override;

private:
    static constexpr int32_t kKindScales = 9;
    std::unique_ptr<YScale> scales[kKindScales];
    int32_t kind = 0;
};

} // namespace corvale
