/*
 * Paints a sample buffer as a waveform through a cached bitmap the size of the plot. SetSample and
 * UpdateMapping only mark the picture stale; Paint calls UpdateBitmap, which redraws it when it is
 * stale or the plot size has changed, and then copies it to the screen. The visible part of the
 * owner's view selects the frames and the amplitude range. An empty bitmap is the sign that there
 * is nothing to show.
 */
#include "gui/graphs/YWaveformGraph.h"

#include "audiofiles/YSampleBuffer.h"
#include "core/strings/YFormatter.h"
#include "dsp/colors/YColor.h"
#include "gui/drawing/YDrawer.h"
#include "gui/graphs/YGraphEditor.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

YWaveformGraph::YWaveformGraph()
{
    colorIndex = 1;
    color = 0x00FFFFFFu;
    alphaFactor = 0.75f;
    flags = graph_flags::kDefault;
    bitmap = &waveBitmap;
}

YWaveformGraph::~YWaveformGraph()
{
    // The bitmap is a member, not the base's to delete.
    bitmap = nullptr;
}

// Stores only the pointer, so the buffer must outlive its use here; pass null before destroying
// it. Samples changed in place do not make the picture stale by themselves.
void YWaveformGraph::SetSample(const YSampleBuffer* newSample) noexcept
{
    sample = newSample;
    waveBitmap.Free();
    waveFlags |= kWaveDirty;
}

void YWaveformGraph::UpdateMapping(YGraphEditor&)
{
    waveFlags |= kWaveDirty;
}

void YWaveformGraph::GetChannelColors(uint32_t itemColor, bool ownColor, uint32_t& even, uint32_t& odd) noexcept
{
    // Works on an opaque colour; the item's own alpha is applied when Paint copies the bitmap.
    const uint32_t c = itemColor | 0xFF000000u;
    uint8_t hue = 0;
    uint8_t saturation = 0;
    uint8_t value = 0;
    RGBToHSV(c, hue, saturation, value);
    if (ownColor)
    {
        even = c;
        odd = c;
        // The hue is a byte and wraps round: 230 + 40 becomes 14.
        HSVToRGB(odd, uint8_t(hue + 40), saturation, value);
        return;
    }
    // The floor of 64 keeps both channel colours visible when the item colour is very dark or
    // black.
    const uint8_t shown = std::max<uint8_t>(value, 64);
    even = 0xFF000000u;
    odd = 0xFF000000u;
    HSVToRGB(even, 0, 255, shown);
    HSVToRGB(odd, 96, 255, shown);
}

void YWaveformGraph::GetFrameRange(int32_t length, double start, double end, int32_t& first,
                                   int32_t& last) noexcept
{
    // Truncated, at most length - 1, 0 below 1 (and for a window that is not a number).
    const auto frame = [length](double at) {
        const double f = std::trunc(at * double(length));
        if (!(f >= 1.0))
            return 0;
        return std::max(0, int32_t(std::min(f, double(length) - 1.0)));
    };
    // With 1000 frames, a window from 0.25 to 1.0 gives frames 250 and 999. An empty buffer gives
    // 0 for both.
    first = frame(start);
    last = frame(end);
}

YString YWaveformGraph::FormatLength(int32_t length, double rate)
{
    // The negated test also catches a rate that is not a number. Paint takes the empty text as no
    // label.
    if (!(rate > 0.0) || !std::isfinite(rate))
        return YString();
    // Rounded to whole milliseconds first, then split: 66150 frames at 44100 per second are 1500
    // ms, giving 1 and 500.
    const int64_t d = int64_t(std::rint(double(length) * 1000.0 / rate));
    return YFormatter("{0}.{1;03}").AddInteger(d / 1000).AddInteger(d % 1000).GetResult();
}

void YWaveformGraph::UpdateBitmap(YGraphEditor& owner, YDrawer& drawer)
{
    const YRect& plot = owner.plotRect;
    const int32_t w = plot.right - plot.left + 1;
    const int32_t h = plot.bottom - plot.top + 1;
    // A plot without pixels frees the bitmap: an empty bitmap cannot be drawn into.
    if (sample == nullptr || w < 1 || h < 1)
    {
        waveBitmap.Free();
        return;
    }
    if ((waveFlags & kWaveDirty) == 0 && waveBitmap.GetWidth() == w && waveBitmap.GetHeight() == h)
        return;
    waveFlags &= uint8_t(~kWaveDirty);
    waveBitmap.SetSize(w, h);
    // White with alpha 0, so the background stays transparent wherever the waveform draws nothing.
    waveBitmap.Fill(0x00FFFFFFu);

    uint32_t itemColor = 0;
    GetColor(itemColor, owner, drawer);
    uint32_t even = 0;
    uint32_t odd = 0;
    // A non-zero alpha in the colour field marks an own colour, from which the second channel's
    // hue is derived.
    GetChannelColors(itemColor, (color >> 24) != 0, even, odd);

    const bool vertical = (waveFlags & kWaveVertical) != 0;
    const double timeStart = vertical ? owner.GetViewMinY() : owner.GetViewMinX();
    const double timeEnd = vertical ? owner.GetViewMaxY() : owner.GetViewMaxX();
    const double amplitudeStart = vertical ? owner.GetViewMinX() : owner.GetViewMinY();
    const double amplitudeEnd = vertical ? owner.GetViewMaxX() : owner.GetViewMaxY();

    const YSampleBuffer* source = sample;
    // Presents a single channel as a buffer of its own, so both ways of rendering below can take
    // it like a whole sample. It is local and must last until they return.
    YSampleBuffer oneChannel;
    if (channel >= 0)
    {
        // Only channels with samples can be shown alone.
        if (channel >= sample->GetChannelCount() || channel >= sample->GetStoredChannelCount())
        {
            // The freed bitmap no longer matches the plot size, so the next paint tries again
            // although the stale flag is already cleared.
            waveBitmap.Free();
            return;
        }
        float* data = sample->GetChannel(channel);
        oneChannel.Attach(&data, 1, sample->GetLength(), 0);
        oneChannel.sampleRate = sample->sampleRate;
        source = &oneChannel;
    }

    int32_t first = 0;
    int32_t last = 0;
    GetFrameRange(source->GetLength(), timeStart, timeEnd, first, last);
    if ((waveFlags & kWaveThreaded) != 0)
    {
        renderJob.vertical = vertical;
        renderJob.firstSample = first;
        renderJob.lastSample = last;
        renderJob.frequencyLow = double(float(amplitudeStart));
        renderJob.frequencyHigh = double(float(amplitudeEnd));
        renderJob.levelLow = levelRange[0];
        renderJob.levelHigh = levelRange[1];
        renderJob.Render(*source, waveBitmap);
    }
    else
    {
        double low = amplitudeStart;
        double high = amplitudeEnd;
        if (amplitudeScale == 0)
        {
            // At scale 0 the view's 0..1 is turned into sample amplitudes -1..1: a view from 0.25
            // to 0.75 shows -0.5 to 0.5. Other scales receive the view range unchanged.
            low = 2.0 * amplitudeStart - 1.0;
            high = 2.0 * amplitudeEnd - 1.0;
        }
        DrawWaveform(*source, waveBitmap, vertical, first, last, low, high, even, odd, amplitudeScale);
    }
    waveBitmap.SetChanged(true);
}

void YWaveformGraph::Paint(YGraphEditor& owner, YDrawer& drawer)
{
    if (sample == nullptr)
        return;
    // Must come before the size test, since it may create, resize or free the bitmap.
    UpdateBitmap(owner, drawer);
    if (waveBitmap.GetWidth() <= 0 || waveBitmap.GetHeight() <= 0)
        return;
    uint32_t itemColor = 0;
    GetColor(itemColor, owner, drawer);
    const YRect source{0, 0, waveBitmap.GetWidth() - 1, waveBitmap.GetHeight() - 1};
    drawer.StretchBlt(owner.plotRect, waveBitmap, source, uint8_t(itemColor >> 24), 1);
    if ((waveFlags & kWaveTimeLabel) == 0)
        return;
    YFont* font = drawer.GetFont(labelFont);
    // Gives the length of the whole sample, whatever part of it is in view.
    const YString text = FormatLength(sample->GetLength(), sample->sampleRate);
    if (font == nullptr || text.IsEmpty())
        return;
    // The label in the item colour, opaque.
    const uint32_t textColor = itemColor | 0xFF000000u;
    YRect box = owner.plotRect;
    drawer.AlignedTextOut(*font, box, text, 2, &textColor, 1);
}

} // namespace corvale
