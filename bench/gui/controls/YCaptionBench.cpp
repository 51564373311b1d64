#include "gui/controls/YCaption.h"
#include "gui/fonts/YFont.h"
#include "FontBenchSupport.h"
#include "RatioBenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace caption_bench
{

using namespace corvale;

namespace
{

// A caption text of 60 words.
YString MakeSixtyWords()
{
    const char* words[] = {"reverb", "decay", "early", "reflections", "diffusion", "of", "the", "hall", "Quenfold",
                           "density"};
    std::string text;
    for (int k = 0; k < 60; ++k)
    {
        if (k > 0)
            text += ' ';
        text += words[(k * 7) % 10];
    }
    return YString(text.c_str());
}

// The narrowest width of a 60-word caption for the height of four lines (the size pass asks it
// of wrapping captions), beside one GetTextExtent of the same text.
void BM_CaptionWidthForHeight(benchmark::State& state)
{
    auto font = bench::LoadDejaVuBenchFont(14.0);
    if (!font)
    {
        state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
        return;
    }
    bench::FontBenchDrawer drawer(font.get());
    const YString text = MakeSixtyWords();
    YSharedCaption caption(text, 0);
    const int32_t height = 4 * font->GetFace()->lineHeight;
    for (auto _ : state)
        benchmark::DoNotOptimize(caption.GetWidthForHeight(drawer, height));
    const double ours = bench::TimedNanoseconds(
        [&] { benchmark::DoNotOptimize(caption.GetWidthForHeight(drawer, height)); }, 50);
    const double extent = bench::TimedNanoseconds(
        [&] {
            int32_t width = 0;
            int32_t lineHeight = 0;
            font->GetTextExtent(text, width, lineHeight);
            benchmark::DoNotOptimize(width);
        },
        50);
    state.SetLabel(bench::RatioLabel(ours, extent, "GetTextExtent"));
}
BENCHMARK(BM_CaptionWidthForHeight)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace caption_bench
