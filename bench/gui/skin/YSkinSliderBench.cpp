#include "RasterBenchSupport.h"
#include "RatioBenchSupport.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/skin/YSkinDefinitions.h"
#include "gui/skin/YSkinSlider.h"
#include "io/xml/YXMLNode.h"
#include "plugin/parameters/YNumberProperty.h"

#include <benchmark/benchmark.h>

namespace skin_slider_bench
{

using namespace corvale;

namespace
{

constexpr int32_t kTrackWidth = 40;
constexpr int32_t kTrackHeight = 200;
constexpr int32_t kHandleHeight = 20;

// A vertical slider of 40 x 200 with a track image, a highlight image and a handle at a value in
// the middle, painted through the software drawer, beside the same three blits issued directly:
// the track and the highlight copied 1:1 (the highlight under the fill's clip, as the nine-part
// layout does at the image's own size) and the handle stretched into its rectangle.
void BM_SkinSliderPaint(benchmark::State& state)
{
    YImageMap images;
    AddSkinImage(images, YString("track"), bench::MakeRasterPicture(kTrackWidth, kTrackHeight, false));
    AddSkinImage(images, YString("lit"), bench::MakeRasterPicture(kTrackWidth, kTrackHeight, true));
    AddSkinImage(images, YString("handle"), bench::MakeRasterPicture(kTrackWidth, kHandleHeight, true));
    YXMLNode node(YString("slider"));
    node.SetAttribute("image", YVariant(YString("handle")));
    node.SetAttribute("imagebg", YVariant(YString("track")));
    node.SetAttribute("imagehighlight", YVariant(YString("lit")));
    YControl root;
    YNumberProperty value;
    YSkinSlider slider(&root, YString("Slider"), &value, false);
    slider.LoadSkin(node, &images);
    value.SetNormalized(0.45);
    YBitmap target(kTrackWidth, kTrackHeight);
    target.Fill(0xFF202020u);
    YDrawerToYBitmap drawer(&target);
    for (auto _ : state)
        benchmark::DoNotOptimize(slider.PaintBackground(drawer));

    const double ours = bench::TimedNanoseconds([&] { benchmark::DoNotOptimize(slider.PaintBackground(drawer)); }, 200);
    YBitmap* track = slider.backgroundImages.SelectForSize(kTrackWidth, true);
    YBitmap* lit = slider.highlightImages.SelectForSize(kTrackWidth, true);
    YBitmap* handle = slider.handleImages.SelectForSize(kTrackWidth, true);
    const YRect whole{0, 0, kTrackWidth - 1, kTrackHeight - 1};
    const YRect fill{0, 109, kTrackWidth - 1, kTrackHeight - 1};
    const YRectF handleRect = slider.GetHandleRect();
    const double direct = bench::TimedNanoseconds(
        [&] {
            drawer.BitBlt(whole, *track, YPoint{}, 255, 1);
            YDrawerClipGuard clip(drawer, fill, true);
            drawer.BitBlt(whole, *lit, YPoint{}, 255, 1);
            clip.Restore();
            drawer.StretchBlt(handleRect, *handle, YRect{0, 0, kTrackWidth - 1, kHandleHeight - 1}, 255, 1);
        },
        200);
    state.SetLabel(bench::RatioLabel(ours, direct, "the same blits issued directly"));
}
BENCHMARK(BM_SkinSliderPaint)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace skin_slider_bench
