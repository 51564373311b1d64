/*
 * Times drawing a justified paragraph into a coverage mask and sets it against FreeType loading
 * the same characters one by one. Both benchmarks build the same text and font size, so their
 * figures can be compared. The first also measures both sides itself and puts their ratio in its
 * label, while the second reports the FreeType side alone. Without the font, both skip with an
 * error.
 */
#include "FontBenchSupport.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/fonts/YFont.h"
#include "gui/fonts/YTextLayout.h"
#include "RatioBenchSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <cstdio>
#include <memory>
#include <string>

namespace text_layout_bench
{

using namespace corvale;

namespace
{

// A paragraph of 1,000 characters: words of varied length separated by blanks.
YString MakeParagraph()
{
    const char* words[] = {"reverb ", "decay ", "early ", "reflections ", "diffusion ", "of ", "the ", "hall ",
                           "Quenfold ", "density, "};
    std::string text;
    // Stepping by 7 modulo 10 visits all ten words before repeating: 0, 7, 4, 1, 8, 5, 2, 9, 6, 3.
    for (int k = 0; text.size() < 1000; ++k)
        text += words[(k * 7) % 10];
    // The loop stops at or past 1,000 characters, so this cuts the last word to reach the exact
    // length.
    text.resize(1000);
    return YString(text.c_str());
}

void DrawParagraph(YFont& font, const YString& text, YAlphaMask& mask)
{
    // Clears the previous round's coverage, so every round starts from an empty mask. The clearing
    // is part of the measured time.
    mask.Fill(0);
    DrawTextIntoMask(mask, YRect{0, 0, mask.GetWidth() - 1, mask.GetHeight() - 1}, text, font, kTextJustify,
                     255);
}

// FreeType alone: the advances of the same text summed from FT_Load_Glyph.
int64_t SumFreeTypeAdvances(FT_Face face, const YString& text)
{
    // The advances are in FreeType's 26.6 format, 64 units to a pixel, so an advance of 9 pixels
    // adds 576. A glyph that fails to load adds nothing.
    int64_t sum = 0;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        if (FT_Load_Glyph(face, FT_Get_Char_Index(face, text[i]), FT_LOAD_DEFAULT) == 0)
            sum += face->glyph->advance.x;
    return sum;
}

// The layout drawing a justified 1,000-character paragraph into a 600 x 400 mask with cached
// glyphs; the label compares it with summing FreeType's advances of the same text.
void BM_TextLayoutParagraphIntoMask(benchmark::State& state)
{
    auto font = bench::LoadDejaVuBenchFont(14.0);
    if (!font)
    {
        state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
        return;
    }
    const YString text = MakeParagraph();
    YAlphaMask mask;
    mask.SetSize(600, 400);
    for (auto _ : state)
    {
        DrawParagraph(*font, text, mask);
        benchmark::DoNotOptimize(mask.GetCoverage());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * text.GetLength());
    const double ours = bench::TimedNanoseconds([&] { DrawParagraph(*font, text, mask); }, 20);
    // The face is reached through the font, so the font has to stay alive while it is used.
    FT_Face face = font->GetFace()->GetFTFace();
    const double freetype = bench::TimedNanoseconds([&] { benchmark::DoNotOptimize(SumFreeTypeAdvances(face, text)); }, 20);
    char label[96];
    // Below 1 the whole drawing is faster than loading the glyphs: 50 against 100 microseconds
    // prints 0.50x.
    std::snprintf(label, sizeof label, "%.2fx the time of FT_Load_Glyph advances", ours / freetype);
    state.SetLabel(label);
}
BENCHMARK(BM_TextLayoutParagraphIntoMask)->Unit(benchmark::kMicrosecond);

void BM_FreeTypeAdvancesOfParagraph(benchmark::State& state)
{
    auto font = bench::LoadDejaVuBenchFont(14.0);
    if (!font)
    {
        state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
        return;
    }
    const YString text = MakeParagraph();
    FT_Face face = font->GetFace()->GetFTFace();
    for (auto _ : state)
        benchmark::DoNotOptimize(SumFreeTypeAdvances(face, text));
    state.SetItemsProcessed(int64_t(state.iterations()) * text.GetLength());
}
BENCHMARK(BM_FreeTypeAdvancesOfParagraph)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace text_layout_bench
