#pragma once

#include "gui/YBitmap.h"
#include "gui/YWaveformRenderer.h"
#include "gui/graphs/YGraph.h"

#include <cstdint>

namespace corvale
{

class YSampleBuffer;

// The graph item that shows an audio sample's waveform: a bitmap of one pixel per plot pixel,
// rendered for the view's frame range when the view or the plot size changes and otherwise only
// blitted over the plot in the item colour. The sample belongs to the owner, which keeps it valid
// while set. GUI thread.
class YWaveformGraph : public YGraph
{
public:
    // WaveFlags.
    // Time runs along y (from the bottom), amplitude along x.
    static constexpr uint8_t kWaveVertical = 0x01;
    // The bitmap is rebuilt at the next paint.
    static constexpr uint8_t kWaveDirty = 0x02;
    // Rendered as a spectrogram by the multi-threaded renderer.
    static constexpr uint8_t kWaveThreaded = 0x04;
    // The paint writes the sample's length in seconds.
    static constexpr uint8_t kWaveTimeLabel = 0x08;

    // Style colour index 1, alpha factor 0.75, flags 0x73, no sample, an empty bitmap, dirty.
    YWaveformGraph();
    ~YWaveformGraph() override;

    // Shows the sample (null: none); frees the bitmap and marks it for rebuilding.
    void SetSample(const YSampleBuffer* newSample) noexcept;
    const YSampleBuffer* GetSample() const noexcept { return sample; }
    const YBitmap& GetBitmap() const noexcept { return waveBitmap; }

    // The bitmap brought up to date, stretched over the plot with the item colour's alpha, and
    // with kWaveTimeLabel the length right-aligned in the plot. Nothing without a sample or with
    // an empty bitmap.
    void Paint(YGraphEditor& owner, YDrawer& drawer) override;
    // Marks the bitmap for rebuilding.
    void UpdateMapping(YGraphEditor& owner) override;
    // Rebuilds the bitmap when it is dirty or its size differs from the plot's; frees it without a
    // sample, for a plot without pixels or for a channel the sample does not have.
    void UpdateBitmap(YGraphEditor& owner, YDrawer& drawer);

    // The colours of even and odd channels for an item colour (alpha forced to 255): an own
    // colour and its hue raised by 40; the style colour gives a red and a green hue (0 and 96) of
    // its value, at least 64.
    static void GetChannelColors(uint32_t itemColor, bool ownColor, uint32_t& even, uint32_t& odd) noexcept;
    // The first and last frame shown of length frames for a time window of the view (0..1).
    static void GetFrameRange(int32_t length, double start, double end, int32_t& first, int32_t& last) noexcept;
    // The length label "seconds.milliseconds" of length frames at the rate; empty for a rate that
    // is not positive.
    static YString FormatLength(int32_t length, double rate);

    uint8_t waveFlags = kWaveDirty;
    // The level window (dB) of the multi-threaded renderer.
    double levelRange[2] = {-140.0, 0.0};
    // The drawer font of the length label.
    int32_t labelFont = 4;
    // The amplitude law of the single-threaded path: 0 linear, 1 to 4 the renderer's others.
    int32_t amplitudeScale = 0;
    // The channel shown; -1 all.
    int32_t channel = -1;

private:
    const YSampleBuffer* sample = nullptr;
    YBitmap waveBitmap;
    // The multi-threaded renderer with its job (orientation, frames, windows).
    YWaveformRenderer renderJob;
};

} // namespace corvale
