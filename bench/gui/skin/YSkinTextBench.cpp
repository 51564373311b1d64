#include "RatioBenchSupport.h"
#include "core/YException.h"
#include "gui/controls/YControl.h"
#include "gui/fonts/YFont.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/skin/YSkinText.h"
#include "io/streams/YFileStream.h"
#include "module/YFreeTypeLibrary.h"

#include <benchmark/benchmark.h>

namespace skin_text_bench
{

using namespace corvale;

namespace
{

const char* const kSkinBenchFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Reads DejaVu Sans into the font (no font list, nothing written); false without the file.
bool LoadSkinBenchFont(YFont& font)
{
    static const bool started = [] {
        YFreeTypeLibrary::Start();
        return true;
    }();
    (void)started;
    try
    {
        YFileStream file(YString(kSkinBenchFont), YFileStream::kRead);
        font.LoadFromStream(file, false, false, 16.0, 0.0);
        return true;
    }
    catch (const YException&)
    {
        return false;
    }
}

// One paint of a skin text (a value-like text in a 120 x 24 element, prepared and aligned by its
// text block, font already selected for the scale) into a software-drawn bitmap; the label
// compares it with the AlignedTextOut of the same text alone.
void BM_SkinTextPaint(benchmark::State& state)
{
    YControl window;
    YSkinText text(&window, YString("Text"));
    if (!LoadSkinBenchFont(text.textStyle.font))
    {
        state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
        return;
    }
    // The face is the one for scale 1, so UpdateFont only sets the spacing, as in every paint
    // after the first.
    text.textStyle.lastScaleX = 1.0;
    text.textStyle.lastScaleY = 1.0;
    text.textStyle.textColor = 0xFFE0E0E0u;
    text.text = text.textStyle.PrepareText(YString("Decay 2.50 s"));
    text.SetSize(YSize{120, 24});
    YBitmap target(128, 32);
    target.Fill(0xFF202020u);
    YDrawerToYBitmap drawer(&target);

    const auto paint = [&] { benchmark::DoNotOptimize(text.PaintBackground(drawer)); };
    const auto plain = [&] {
        YRect rect{0, 0, 119, 23};
        benchmark::DoNotOptimize(
            drawer.AlignedTextOut(text.textStyle.font, rect, text.text, text.textStyle.layout, &text.textStyle.textColor, 1));
    };
    for (auto _ : state)
        paint();
    const double ours = bench::TimedNanoseconds(paint, 2000);
    const double yardstick = bench::TimedNanoseconds(plain, 2000);
    state.SetLabel(bench::RatioLabel(ours, yardstick, "AlignedTextOut alone"));
    text.textStyle.font.Clear();
}
BENCHMARK(BM_SkinTextPaint)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace skin_text_bench
