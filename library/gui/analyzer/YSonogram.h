#pragma once

#include "core/containers/YArray.h"
#include "core/threads/YCriticalSection.h"
#include "dsp/analysis/YSpectrumSource.h"
#include "gui/analyzer/YAnalyzerGraph.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

class YSpectrumAnalyzer;

// The analyzer's scrolling time-frequency picture: one pixel row per analysed frame of its
// source, the newest at the bottom of the plot, coloured from the analyzer's five-colour map by
// the level at each column. Frames arrive through the listener part on the feeding thread as
// pending rows; each paint moves them into a ring of rows as tall as the plot, renders the new
// rows into bitmaps of 64 rows and blits those. The rows keep their linear curves, so a change of
// colours, zoom, level range, slope, gain or width re-renders the whole history. GUI thread,
// except OnFrame.
class YSonogram : public YAnalyzerGraph, public YSpectrumListener
{
public:
    // Ring rows per bitmap.
    static constexpr int32_t kBitmapRows = 64;
    // The rows that wait between two paints at most; later frames are dropped.
    static constexpr int32_t kMaxPendingRows = 256;

    YSonogram();
    ~YSonogram() override;

    // A finished frame of the source becomes a pending row, once a paint has sized the ring.
    // Feeding thread (the source's lock held): only tries the sonogram's lock and never
    // allocates; a busy lock, a busy render or a full set of pending rows drops the frame and
    // counts it.
    void OnFrame(YSpectrumSource& source) noexcept override;
    void Paint(YGraphEditor& owner, YDrawer& drawer) override;
    // The sonogram maps through the editor's view at each paint and keeps no curve of its own:
    // these do nothing, and Refresh answers 0 (it adds nothing to the analyzer's maximum).
    void UpdateMapping(YGraphEditor& owner) override;
    void ProcessDisplay() override;
    void Normalize() override;
    void GetSpectrum(float* output) override;
    float Refresh() override;
    // Frees the rows, pending rows and bitmaps and restarts the ring (the sonogram was switched
    // off); captures stop until the next paint. The analyzer's set-up calls it, on whichever
    // thread sets up: it waits for a paint in progress.
    void Clear();
    // Renders ring row r into pixel row r mod 64 of bitmap r / 64 over the plot's width.
    void CreateBitmap(YGraphEditor& owner, int32_t row);

    // --- State, for the display part and tests ------------------------------------------------

    int32_t GetRowCount() const noexcept { return rowCount; }
    // The ring row the next captured row overwrites: the oldest row.
    int32_t GetWriteRow() const noexcept { return writeRow; }
    // The stored linear curve of ring row r (1,024 points).
    const float* GetRow(int32_t row) const noexcept { return rows.Data() + int64_t(row) * kPoints; }
    int32_t GetBitmapCount() const noexcept { return int32_t(rowBitmaps.size()); }
    const YBitmap& GetBitmap(int32_t index) const noexcept { return *rowBitmaps[size_t(index)]; }
    // Rows waiting for the next paint.
    int32_t GetPendingCount();
    // Frames that did not become a row since construction.
    int64_t GetDroppedRows() const noexcept { return droppedRows.load(std::memory_order_relaxed); }

protected:
    // The spectrum of a captured frame into output, on the feeding thread: without waiting or
    // allocating; false when it could not be had so. The base takes GetSpectrum.
    virtual bool CaptureSpectrum(float* output) noexcept;

private:
    // What shapes the picture, as of the last full rendering.
    struct YRenderParameters
    {
        double slope = 0.0;
        double gain = 0.0;
        double smoothingMin = 0.0;
        double smoothingMax = 0.0;
        double viewMinX = 0.0;
        double viewMaxX = 0.0;
        int32_t width = 0;
        double floor = 0.0;
        uint32_t colors[5] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    };

    // The parameters the plot of the editor now asks for.
    YRenderParameters CurrentParameters(const YGraphEditor& owner, int32_t width) const noexcept;
    static bool SameParameters(const YRenderParameters& a, const YRenderParameters& b) noexcept;
    // Moves the pending rows into the ring under the lock; answers how many.
    int32_t TakePendingRows();
    // A new ring height: rows kept keep their curves, new ones are silent, the ring restarts.
    void ResizeRing(int32_t height);
    void BlitRows(const YRect& plot, YDrawer& drawer, uint8_t alpha);

    // Held by every paint and by Clear, so that a clear from the set-up side never frees the ring
    // under a paint; taken before pendingLock.
    YCriticalSection ringLock;
    // The ring: rowCount rows of 1,024 floats, row r at r x 1024.
    YArray<float> rows;
    std::vector<std::unique_ptr<YBitmap>> rowBitmaps;
    int32_t rowCount = 0;
    int32_t writeRow = 0;
    int32_t renderedRow = 0;
    // Guards the pending rows and rowCount against the feeding thread.
    YCriticalSection pendingLock;
    // kMaxPendingRows rows of 1,024 floats, made when a paint first sizes the ring.
    YArray<float> pendingRows;
    int32_t pendingCount = 0;
    std::atomic<int64_t> droppedRows{0};
    YRenderParameters rendered;
};

// The analyzer's sonogram: its rows are the accumulator kind of the source, rendered through the
// analyzer. The analyzer's display part builds it, wires its processing record and registers it
// as a listener of the source.
class YAnalyzerSonogram final : public YSonogram
{
public:
    YAnalyzerSonogram(YSpectrumAnalyzer& analyzer, YSpectrumSource& source, int32_t kind);

    // The analyzer's render of the source's kind with the record's deharmonize amount.
    void GetSpectrum(float* output) override;

    YSpectrumSource* SpectrumSource = nullptr;
    int32_t AccumulatorKind = 0;

protected:
    // The analyzer's tried render: a render busy on the GUI side drops the frame.
    bool CaptureSpectrum(float* output) noexcept override;
};

} // namespace corvale
