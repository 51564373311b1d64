/*
 * Keeps a scrolling history of spectra and paints it as a sonogram with the newest row at the
 * bottom. OnFrame captures each spectrum into a small pending store, and Paint moves those rows
 * into a ring, renders the new ones into strips of bitmaps and blits the strips. The ring holds
 * spectra from before the prefilter and display processing, so a change of view, colours or gain
 * can redraw the whole history. Where both locks are needed, ringLock is taken before pendingLock.
 * No frame is stored until a first Paint with a non-empty plot has sized the ring.
 */
#include "gui/analyzer/YSonogram.h"

#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "dsp/filters/YSmoothingBank.h"
#include "dsp/analysis/YSpectrumAnalyzer.h"
#include "gui/drawing/YDrawer.h"
#include "gui/graphs/YGraphEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvale
{

YSonogram::YSonogram() = default;
YSonogram::~YSonogram() = default;

void YSonogram::OnFrame(YSpectrumSource& source) noexcept
{
    (void)source;
    // Only tries the lock, so the feeding thread never waits for a paint; a frame that meets a
    // held lock is counted as dropped.
    YTriedLock hold(pendingLock);
    if (!hold.IsHeld())
    {
        droppedRows.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // Never painted (or cleared): nobody shows the rows yet.
    if (rowCount == 0 || pendingRows.Count() < kMaxPendingRows * kPoints)
        return;
    // The full store is tested first, so no spectrum is computed that has no slot. pendingCount
    // rises only after a successful capture, and a slot left half written by a failure is reused
    // by the next frame.
    if (pendingCount >= kMaxPendingRows || !CaptureSpectrum(pendingRows.Data() + int64_t(pendingCount) * kPoints))
    {
        droppedRows.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    ++pendingCount;
}

// Turns an exception from GetSpectrum into false, because OnFrame is noexcept and a throw leaving
// it would end the program.
bool YSonogram::CaptureSpectrum(float* output) noexcept
{
    try
    {
        GetSpectrum(output);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

int32_t YSonogram::GetPendingCount()
{
    YScopedLock hold(pendingLock);
    return pendingCount;
}

void YSonogram::UpdateMapping(YGraphEditor& owner)
{
    (void)owner;
}

// Empty because CreateBitmap runs the processing itself, row by row, with DisplayCurve as its
// scratch.
void YSonogram::ProcessDisplay() {}

void YSonogram::Normalize() {}

void YSonogram::GetSpectrum(float* output)
{
    (void)output;
}

float YSonogram::Refresh()
{
    return 0.0f;
}

// Setting rowCount to 0 makes OnFrame ignore frames and forces the next Paint of a non-empty plot
// to build the ring again.
void YSonogram::Clear()
{
    YScopedLock ring(ringLock);
    YScopedLock hold(pendingLock);
    rows.Clear();
    pendingRows.Clear();
    rowBitmaps.clear();
    pendingCount = 0;
    rowCount = 0;
    writeRow = 0;
    renderedRow = 0;
    rendered = YRenderParameters{};
}

// Called with ringLock held. Rows that were pending while there is no ring are discarded.
// Afterwards writeRow is the oldest row: with 4 rows and writeRow 3, two moved rows go to 3 and 0
// and writeRow becomes 1. More rows than the ring holds simply overwrite the earlier ones.
int32_t YSonogram::TakePendingRows()
{
    YScopedLock hold(pendingLock);
    const int32_t moved = rowCount > 0 ? pendingCount : 0;
    for (int32_t i = 0; i < moved; ++i)
    {
        std::memcpy(rows.Data() + int64_t(writeRow) * kPoints, pendingRows.Data() + int64_t(i) * kPoints,
                    sizeof(float) * kPoints);
        writeRow = writeRow + 1 == rowCount ? 0 : writeRow + 1;
    }
    pendingCount = 0;
    return moved;
}

// Gathers what a rendered row depends on, so that Paint can tell when the finished bitmaps no
// longer fit.
YSonogram::YRenderParameters YSonogram::CurrentParameters(const YGraphEditor& owner, int32_t width) const noexcept
{
    YRenderParameters p;
    p.slope = Processing.GetSlope();
    p.gain = Processing.GetGain();
    if (Processing.Smoothing != nullptr)
    {
        p.smoothingMin = Processing.Smoothing->MinWidth;
        p.smoothingMax = Processing.Smoothing->MaxWidth;
    }
    p.viewMinX = owner.GetViewMinX();
    p.viewMaxX = owner.GetViewMaxX();
    p.width = width;
    p.floor = GetFloorLevel();
    const uint32_t* colors = Analyzer != nullptr ? Analyzer->Colors : SonogramDefaultColors;
    std::copy(colors, colors + 5, p.colors);
    return p;
}

bool YSonogram::SameParameters(const YRenderParameters& a, const YRenderParameters& b) noexcept
{
    // The negated comparison treats NaN as equal; otherwise one NaN parameter would redraw the
    // whole ring at every paint.
    auto same = [](double x, double y) { return !(std::abs(x - y) >= 1e-10); };
    return same(a.slope, b.slope) && same(a.gain, b.gain) && same(a.smoothingMin, b.smoothingMin) &&
           same(a.smoothingMax, b.smoothingMax) && same(a.viewMinX, b.viewMinX) && same(a.viewMaxX, b.viewMaxX) &&
           a.width == b.width && same(a.floor, b.floor) && std::equal(a.colors, a.colors + 5, b.colors);
}

void YSonogram::ResizeRing(int32_t height)
{
    rows.SetCount(height * kPoints);
    // Rounds up, so a last strip that is only partly used still gets its bitmap.
    const size_t bitmaps = size_t((height + kBitmapRows - 1) / kBitmapRows);
    while (rowBitmaps.size() < bitmaps)
        rowBitmaps.push_back(std::make_unique<YBitmap>());
    rowBitmaps.resize(bitmaps);
    // The pending rows are made here, on the GUI side, so that the feeding thread never allocates.
    YArray<float> pending;
    if (pendingRows.Count() == 0)
        pending.SetCount(kMaxPendingRows * kPoints);
    // The allocations are done by now, so the lock is held only for the swap and the indices.
    // OnFrame reads rowCount and pendingRows under the same lock and sees them change together.
    YScopedLock hold(pendingLock);
    if (pending.Count() > 0)
        std::swap(pending, pendingRows);
    rowCount = height;
    writeRow = 0;
    renderedRow = 0;
}

void YSonogram::Paint(YGraphEditor& owner, YDrawer& drawer)
{
    YScopedLock ring(ringLock);
    // Done before the test for an empty plot, so the pending store is drained even when nothing
    // can be drawn.
    const int32_t moved = TakePendingRows();
    const YRect& plot = owner.plotRect;
    const int32_t width = plot.right - plot.left + 1;
    const int32_t height = plot.bottom - plot.top + 1;
    if (plot.IsEmpty())
        return;
    if (rowCount > 0)
    {
        // A whole ring's worth of new rows brings the write row back to the rendered row: every
        // row is new then, not none.
        int32_t count = (writeRow - renderedRow + rowCount) % rowCount;
        if (moved >= rowCount)
        {
            // Starting at the write row renders the wrapped ring from its oldest row on.
            renderedRow = writeRow;
            count = rowCount;
        }
        for (int32_t i = 0; i < count; ++i)
        {
            CreateBitmap(owner, renderedRow);
            renderedRow = renderedRow + 1 == rowCount ? 0 : renderedRow + 1;
        }
    }
    const YRenderParameters wanted = CurrentParameters(owner, width);
    // New rows were rendered above with the current view; a change of size or look also makes the
    // older ones stale, so every row is rendered again from its stored spectrum.
    if (height != rowCount || !SameParameters(wanted, rendered))
    {
        rendered = wanted;
        if (height != rowCount)
            ResizeRing(height);
        for (int32_t r = 0; r < rowCount; ++r)
            CreateBitmap(owner, r);
        // Marks the whole ring as rendered, so the next paint draws only rows that arrive after
        // this one.
        renderedRow = writeRow;
    }
    uint32_t color = 0;
    drawer.GetColor(color, 1);
    // The factor runs from 1 to 256 so that the shift by 8 loses nothing at full strength: 1.0
    // gives 256 and leaves an alpha of 255 at 255, while 0.5 gives 128 and turns it into 127.
    const uint32_t factor = (uint32_t(int32_t(alphaFactor * 255.0f)) & 0xFFu) + 1u;
    BlitRows(plot, drawer, uint8_t((factor * (color >> 24)) >> 8));
}

void YSonogram::BlitRows(const YRect& plot, YDrawer& drawer, uint8_t alpha)
{
    int32_t y = plot.top;
    // Blits a range of ring rows in runs that end at strip boundaries, as one BitBlt reads from
    // one bitmap. y is captured by reference, so the second range continues below the first.
    auto blitRange = [&](int32_t from, int32_t to) {
        for (int32_t r = from; r < to;)
        {
            const int32_t inBitmap = r % kBitmapRows;
            const int32_t run = std::min(to - r, kBitmapRows - inBitmap);
            // Our rectangles are inclusive: the run covers the plot's whole width.
            drawer.BitBlt(YRect{plot.left, y, plot.right, y + run - 1}, *rowBitmaps[size_t(r / kBitmapRows)],
                          YPoint{0, inBitmap}, alpha, 1);
            y += run;
            r += run;
        }
    };
    // Oldest (the write row) at the top, newest at the bottom.
    blitRange(writeRow, rowCount);
    blitRange(0, writeRow);
}

void YSonogram::CreateBitmap(YGraphEditor& owner, int32_t row)
{
    GuardedCall("YSonogram::CreateBitmap", [&] {
        const YRect& plot = owner.plotRect;
        const int32_t width = plot.right - plot.left + 1;
        if (row < 0 || row >= rowCount || width < 1)
            return;
        YBitmap& bitmap = *rowBitmaps[size_t(row / kBitmapRows)];
        // Runs for every row although a strip shares one bitmap, so it relies on SetSize keeping
        // the pixels when the size is unchanged.
        bitmap.SetSize(width, kBitmapRows);
        bitmap.SetChanged(true);
        // Works on a copy because the prefilter and the processing change the curve in place, and
        // the stored row is needed for later redraws.
        std::memcpy(DisplayCurve, GetRow(row), sizeof(float) * kPoints);
        if (Analyzer != nullptr)
            Analyzer->ApplyPrefilter(DisplayCurve);
        Processing.Process(DisplayCurve);
        ComputeLevelCurve();
        const double viewMin = owner.GetViewMinX();
        const double viewMax = owner.GetViewMaxX();
        ChooseSampler(viewMin, viewMax, width);
        const uint32_t* colors = Analyzer != nullptr ? Analyzer->Colors : SonogramDefaultColors;
        uint32_t* pixels = bitmap.GetPixels() + int64_t(row % kBitmapRows) * width;
        // A plot one pixel wide shows the view's left end.
        const double span = double(std::max(plot.right - plot.left, 1));
        // Dividing by width - 1 puts the first column on the view's left end and the last on its
        // right: with 5 columns, j = 4 gives viewMax.
        for (int32_t j = 0; j < width; ++j)
            pixels[j] = MapLevelColor(colors, Sample(viewMin + (viewMax - viewMin) * double(j) / span));
    });
}

// Keeps only the addresses of the analyzer and the source, so both must outlive the item.
YAnalyzerSonogram::YAnalyzerSonogram(YSpectrumAnalyzer& analyzer, YSpectrumSource& source, int32_t kind)
    : SpectrumSource(&source), AccumulatorKind(kind)
{
    Analyzer = &analyzer;
}

void YAnalyzerSonogram::GetSpectrum(float* output)
{
    if (Analyzer == nullptr || SpectrumSource == nullptr)
    {
        std::fill(output, output + kPoints, 0.0f);
        return;
    }
    Analyzer->RenderCurve(*SpectrumSource, output, AccumulatorKind, Processing.GetDeharmonize());
}

// Replaces the catching version with the analyzer's own Try call. A false result makes OnFrame
// count a dropped row instead of storing a blank one.
bool YAnalyzerSonogram::CaptureSpectrum(float* output) noexcept
{
    if (Analyzer == nullptr || SpectrumSource == nullptr)
        return false;
    return Analyzer->TryRenderCurve(*SpectrumSource, output, AccumulatorKind, Processing.GetDeharmonize());
}

} // namespace corvale
