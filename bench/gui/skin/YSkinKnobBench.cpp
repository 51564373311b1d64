#include "RasterBenchSupport.h"
#include "RatioBenchSupport.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/skin/YSkinDefinitions.h"
#include "gui/skin/YSkinKnob.h"
#include "io/xml/YXMLNode.h"
#include "plugin/parameters/YNumberProperty.h"

#include <benchmark/benchmark.h>

namespace skin_knob_bench
{

using namespace corvale;

namespace
{

constexpr int32_t kKnobSize = 64;
constexpr int32_t kKnobFrames = 128;

// A 64 x 64 knob over a filmstrip of 128 frames at a value between two frames, painted through
// the software drawer (state.range(0): cross-fading off or on), beside one StretchBlt of a frame
// of the same strip into the same bitmap.
void BM_SkinKnobFilmstrip(benchmark::State& state)
{
    const bool blend = state.range(0) != 0;
    YImageMap images;
    AddSkinImage(images, YString("strip"), bench::MakeRasterPicture(kKnobSize, kKnobSize * kKnobFrames, true));
    YXMLNode node(YString("knob"));
    node.SetAttribute("image", YVariant(YString("strip")));
    node.SetAttribute("count", YVariant(int32_t(kKnobFrames)));
    node.SetAttribute("blend", YVariant(int32_t(blend ? 1 : 0)));
    YControl root;
    YNumberProperty value;
    YSkinKnob knob(&root, YString("Knob"), &value, false);
    knob.LoadSkin(node, &images);
    value.SetNormalized(0.4321);
    YBitmap target(kKnobSize, kKnobSize);
    target.Fill(0xFF202020u);
    YDrawerToYBitmap drawer(&target);
    for (auto _ : state)
        benchmark::DoNotOptimize(knob.PaintBackground(drawer));

    const double ours = bench::TimedNanoseconds([&] { benchmark::DoNotOptimize(knob.PaintBackground(drawer)); }, 200);
    YBitmap* strip = knob.images.SelectForSize(kKnobSize, true);
    const YRect whole{0, 0, kKnobSize - 1, kKnobSize - 1};
    const YRect frame{0, 55 * kKnobSize, kKnobSize - 1, 56 * kKnobSize - 1};
    const double blit = bench::TimedNanoseconds([&] { drawer.StretchBlt(whole, *strip, frame, 255, 1); }, 200);
    state.SetLabel(bench::RatioLabel(ours, blit, "one StretchBlt of a frame"));
}
BENCHMARK(BM_SkinKnobFilmstrip)->Arg(0)->Arg(1)->ArgName("blend")->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace skin_knob_bench
