/*
 * Draws a generator's harmonics as bars and turns pointer input into new values. Paint derives a
 * fresh Geometry from the editor's plot rectangle and view, while hit testing goes through the
 * stored mapping, so UpdateMapping must have produced a valid one before events have an effect.
 * Drags and resets both end in SetHarmonic, which writes the owner's array, runs changeEvent and
 * asks for a repaint. RelayTo passes that event on to the generator.
 */
#include "gui/graphs/generators/YSignalGeneratorGraph.h"

#include "core/strings/YFormatter.h"
#include "gui/drawing/YDrawer.h"
#include "gui/fonts/YFont.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/graphs/YGraphPointerInput.h"
#include "gui/windows/YControlEvent.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{
// Harmonic numbers are index + 1, and a power of two shares no bit with its predecessor: index 7
// gives 8 & 7 = 0, index 5 gives 6 & 5 = 4. Index -1 would pass as well, so GetLabelText rejects
// negatives first.
bool IsOctave(int32_t index) noexcept
{
    const uint32_t number = uint32_t(index) + 1u;
    return (number & (number - 1u)) == 0u;
}

uint32_t WithAlpha(uint32_t color, uint32_t alpha) noexcept
{
    // Without the cap an alpha of 256 would lose its top bit in the shift and come out as 0, fully
    // transparent.
    return (color & 0x00FFFFFFu) | (std::min(alpha, 255u) << 24);
}
} // namespace

// The pixel layout of one paint or one event: the harmonic axis and the value axis.
struct YSignalGeneratorGraph::Geometry
{
    bool columns = true;
    int32_t n = 0;
    // Pixels the whole harmonic axis would take at the current zoom, visible or not.
    double full = 0.0;
    // Pixels per harmonic.
    double per = 0.0;
    // Where the view begins on the harmonic axis, as a fraction of the axis.
    double start = 0.0;
    double valueFull = 0.0;
    // Pixels per unit of value; valueFull is the same length for the whole range from minimum to
    // maximum.
    double valueScale = 0.0;
    double valueStart = 0.0;
};

YSignalGeneratorGraph::~YSignalGeneratorGraph()
{
    labels.Clear();
}

void YSignalGeneratorGraph::GetRange(double& x0, double& x1, double& y0, double& y1)
{
    // Both axes span 0 to 1 whatever the count and value range are; ComputeGeometry and HarmonicAt
    // do the scaling.
    x0 = 0.0;
    x1 = 1.0;
    y0 = 0.0;
    y1 = 1.0;
}

void YSignalGeneratorGraph::UpdateMapping(YGraphEditor& owner)
{
    ComputeGraphMapping(mapping, owner, flags, 0.0, 1.0, 0.0, 1.0);
}

bool YSignalGeneratorGraph::ComputeGeometry(const YGraphEditor& owner, Geometry& geometry) const
{
    // Written as a negated comparison so that a NaN limit is refused along with an empty or
    // reversed range.
    if (count == nullptr || values == nullptr || *count <= 0 || !(maximum > minimum))
        return false;
    const YRect& plot = owner.plotRect;
    geometry.columns = (options & kColumns) != 0;
    geometry.n = *count;
    // Rows run downwards from the top, so their window starts at the top of the view.
    const double hStart = geometry.columns ? owner.GetViewMinX() : 1.0 - owner.GetViewMaxY();
    const double hWidth = geometry.columns ? owner.GetViewMaxX() - owner.GetViewMinX()
                                           : owner.GetViewMaxY() - owner.GetViewMinY();
    const double vStart = geometry.columns ? owner.GetViewMinY() : owner.GetViewMinX();
    const double vWidth = geometry.columns ? owner.GetViewMaxY() - owner.GetViewMinY()
                                           : owner.GetViewMaxX() - owner.GetViewMinX();
    if (!(hWidth > 0.0) || !(vWidth > 0.0))
        return false;
    // Counts the pixels strictly between the plot's edges, which the bars leave free.
    const int32_t hExtent = geometry.columns ? plot.right - plot.left - 1 : plot.bottom - plot.top - 1;
    const int32_t vExtent = geometry.columns ? plot.bottom - plot.top - 1 : plot.right - plot.left - 1;
    // With 400 pixels, half the axis in view and 64 harmonics, full is 800 and per is 12.5.
    geometry.full = double(hExtent) / hWidth;
    geometry.per = geometry.full / double(geometry.n);
    geometry.start = hStart;
    geometry.valueFull = double(vExtent) / vWidth;
    geometry.valueScale = geometry.valueFull / (maximum - minimum);
    geometry.valueStart = vStart;
    // Below one pixel per harmonic Paint draws no bars at all.
    return geometry.per >= 1.0;
}

YString YSignalGeneratorGraph::GetLabelText(int32_t index)
{
    if (index == 0)
        return YString("Fundamental");
    if (index < 0 || !IsOctave(index))
        return YString();
    int32_t octave = 0;
    // Counts the halvings down to 1: index 7 is harmonic 8, which takes three and gives three
    // octaves.
    for (uint32_t number = uint32_t(index) + 1u; number > 1u; number >>= 1)
        ++octave;
    YFormatter formatter("{0+} oct");
    formatter.AddInteger(octave);
    return formatter.GetResult();
}

const YSignalGeneratorGraphLabel* YSignalGeneratorGraph::GetCachedLabel(int32_t index) const noexcept
{
    // Entries appear only when PaintLabel runs in column layout, so this finds nothing for rows
    // that were never shown as columns.
    return labels.Find(int64_t(index));
}

int32_t YSignalGeneratorGraph::GetLockedHarmonic(int32_t pointer) const noexcept
{
    return pointer >= 0 && pointer < kGraphPointerCount ? pointers[pointer].locked : -1;
}

void YSignalGeneratorGraph::PaintLabel(YDrawer& drawer, int32_t index, const YRect& area, uint32_t color,
                                       bool columns)
{
    const YString text = GetLabelText(index);
    if (text.IsEmpty())
        return;
    YFont* font = drawer.GetFont(0);
    if (font == nullptr)
        return;
    // Rows write their text directly. Columns go through a mask cached per harmonic, which takes
    // its colour only when painted, so a new colour needs no new rendering.
    if (!columns)
    {
        YRect box = area;
        drawer.AlignedTextOut(*font, box, text, 0x18, &color, 1);
        return;
    }
    YSignalGeneratorGraphLabel* label = labels.Find(int64_t(index));
    if (label == nullptr)
    {
        // An int32_t count holds at most 31 powers of two, 2^0 to 2^30, so 32 covers every label.
        if (labels.IsEmpty())
            labels.Reserve(32);
        label = new YSignalGeneratorGraphLabel();
        labels.Insert(int64_t(index), label);
    }
    // Renders again only when the mask is empty or holds another text.
    if (label->IsEmpty() || label->text != text)
    {
        font->RenderText(text, *label, true);
        label->text = text;
    }
    if (label->IsEmpty())
        return;
    const YRect source{0, 0, label->GetWidth() - 1, label->GetHeight() - 1};
    drawer.PaintIcon(area, *label, source, 0x10, color, 1, YPoint{-1, -1});
}

void YSignalGeneratorGraph::Paint(YGraphEditor& owner, YDrawer& drawer)
{
    Geometry g;
    if (!ComputeGeometry(owner, g))
        return;
    const YRect& plot = owner.plotRect;
    const int32_t L = plot.left, T = plot.top, R = plot.right, B = plot.bottom;
    YRect saved;
    drawer.GetClipRect(saved);
    // Stays inside the plot's edges and inside the clip already set, so a partial repaint does not
    // spill over.
    const YRect clip{std::max(saved.left, L + 1), std::max(saved.top, T + 1), std::min(R - 1, saved.right),
                     std::min(B - 1, saved.bottom)};
    if (clip.right < clip.left || clip.bottom < clip.top)
        return;
    YDrawerClipGuard guard(drawer, clip, false);

    uint32_t main = 0xFF000000u;
    drawer.GetColor(main, barColorIndex);
    // Scales the colour's own alpha by barAlpha: 255 with 220 gives 256 * 220 >> 8 = 220. A
    // negative barAlpha counts as 0.
    main = WithAlpha(main, (((main >> 24) + 1u) * uint32_t(std::max(barAlpha, 0))) >> 8);
    uint32_t second = 0xFF000000u;
    drawer.GetColor(second, highlightColorIndex);
    const uint32_t secondAlpha = second >> 24;
    uint32_t highlight = main;
    // A nearly transparent highlight colour is ignored, and octave bars then keep the main colour.
    if (secondAlpha > 2)
    {
        // The highlight's weight out of 255: an opaque colour gives (255 * 70 + 70) >> 8 = 70, a
        // bit over a quarter. The mix keeps the main colour's alpha.
        const uint32_t w = (secondAlpha * 70u + 70u) >> 8;
        highlight = main & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8)
        {
            const uint32_t c = (main >> shift) & 0xFFu;
            const uint32_t c2 = (second >> shift) & 0xFFu;
            highlight |= (((c2 * w + c * (255u - w)) >> 8) & 0xFFu) << shift;
        }
    }
    const uint32_t band = WithAlpha(second, (((secondAlpha + 1u) * 100u) >> 8) & 0x7Fu);
    const int32_t inset = drawer.ScaleValue(5);

    // Pixels from the visible start of the value axis. With range 0 to 1, valueFull 200 and
    // valueStart 0.25, the value 0.5 gives 100 - 50 = 50. Values scrolled out of view fall below 0
    // or beyond the plot.
    const auto offset = [&](double v) {
        return int32_t((v - minimum) * g.valueScale - g.valueStart * g.valueFull);
    };
    // The default value is the base of the bars, so they can grow to either side of it.
    const int32_t q = offset(defaultValue);
    for (int32_t i = 0; i < g.n; ++i)
    {
        // Neighbours compute their shared edge with the same expression, so rounding opens no gap
        // and does not add up. At 12.5 pixels per harmonic from start 0, bar 0 covers L + 1 to L +
        // 12 and bar 1 covers L + 13 to L + 25.
        const int32_t first = int32_t(double(i) * g.per - g.full * g.start);
        const int32_t second2 = int32_t(double(i + 1) * g.per - g.full * g.start);
        const int32_t r = offset(double(values[i]));
        YRect bar;
        YRect across;
        YRect labelArea;
        if (g.columns)
        {
            // Screen y grows downwards, so the larger offset gives the top. Only the value ends
            // are limited to the plot here; the clip cuts the harmonic ends.
            bar = YRect{L + 1 + first, std::max(T + 1, B - 1 - std::max(q, r)), L + second2,
                        std::min(B - 1 - std::min(q, r), B - 1)};
            across = YRect{bar.left, T + 1, bar.right, B - 1};
            labelArea = YRect{bar.left, T + inset, bar.right, B - inset};
        }
        else
        {
            bar = YRect{std::max(L + 1, L + 1 + std::min(q, r)), T + 1 + first, std::min(L + 1 + std::max(q, r), R - 1),
                        T + second2};
            across = YRect{L + 1, bar.top, R - 1, bar.bottom};
            labelArea = YRect{L + inset, bar.top, R - inset, bar.bottom};
        }
        const bool octave = IsOctave(i);
        if (octave)
            drawer.FillRectangle(across, band, 1);
        const uint32_t color = octave ? highlight : main;
        uint32_t fill = color;
        if ((options & kPlainAlpha) == 0)
        {
            // Even indices get 100, odd ones 80, and octaves 100 more, as parts of 256: index 0
            // with alpha 220 ends at 221 * 200 >> 8 = 172.
            const uint32_t k = 80u + (i % 2 == 0 ? 20u : 0u) + (octave ? 100u : 0u);
            fill = WithAlpha(color, (((color >> 24) + 1u) * k) >> 8);
        }
        // The tested length is the bar's width: along the harmonics in columns, along the values
        // in rows.
        const int32_t length = bar.right - bar.left + 1;
        YRect filled = bar;
        if (length >= 3)
        {
            // The trim separates neighbouring bars, so it is applied along the harmonic axis in
            // either layout.
            if (g.columns)
            {
                ++filled.left;
                --filled.right;
            }
            else
            {
                ++filled.top;
                --filled.bottom;
            }
        }
        // A bar wholly outside the visible values has its ends reversed by the limits above and is
        // skipped. Edges are inclusive, so a value equal to the default still leaves a thin line.
        if (filled.right >= filled.left && filled.bottom >= filled.top)
            drawer.FillRectangle(filled, fill, 1);
        if (i == 0 || octave)
        {
            // The weights add up to 65535 and the threshold is 128 * 65536, so a grey of 129 gets
            // black text and 128 still gets white.
            const uint32_t luminance = ((color >> 16) & 0xFFu) * 19595u + ((color >> 8) & 0xFFu) * 38469u +
                                       (color & 0xFFu) * 7471u;
            const uint32_t text = (luminance >= 8388608u ? 0x000000u : 0xFFFFFFu) | (color & 0xFF000000u);
            PaintLabel(drawer, i, labelArea, text, g.columns);
        }
    }
}

int32_t YSignalGeneratorGraph::HarmonicAt(YPoint point) const
{
    if (count == nullptr || *count <= 0 || !mapping.valid)
        return -1;
    const double u = (options & kColumns) != 0 ? mapping.ToValueX(double(point.x))
                                               : 1.0 - mapping.ToValueY(double(point.y));
    // Floor matters left of the first bar: -0.3 becomes -1 and is refused, where a plain cast
    // would pick harmonic 0. With 16 harmonics, 0.2 gives 3.2 and so index 3.
    const double at = std::floor(double(*count) * u);
    return at >= 0.0 && at < double(*count) ? int32_t(at) : -1;
}

void YSignalGeneratorGraph::SetHarmonic(int32_t index, double value)
{
    // Index and pointer are not checked here; callers must have done so. The value is stored
    // before the event runs, so subscribers already read the new one.
    values[index] = float(value);
    changeEvent.ExecuteImmediately(YSignalGeneratorGraphPayload{nullptr, this, index});
    if (editor != nullptr)
        editor->InvalidateGraph(this);
}

void YSignalGeneratorGraph::ResetHarmonic(int32_t index)
{
    if (values == nullptr || count == nullptr || index < 0 || index >= *count)
        return;
    SetHarmonic(index, defaultValue);
}

void YSignalGeneratorGraph::RelayTo(YSignalGenerator& generator, YSignalGenerator::IndexedSetting setting)
{
    // The handler keeps a reference to the generator, which must therefore outlive this
    // subscription.
    changeEvent.Subscribe(&relay, [&generator, setting](const YSignalGeneratorGraphPayload& payload) {
        generator.indexedSettingChanged[setting].ExecuteImmediately(
            YSignalGeneratorSettingPayload{nullptr, &generator, payload.index});
    });
}

void YSignalGeneratorGraph::RightButtonAction(YGraphEditor& owner, YPoint point, uint8_t modifiers)
{
    // Found before the menu runs, so moving the pointer to a menu entry cannot change which
    // harmonic is reset.
    const int32_t harmonic = HarmonicAt(point);
    if (harmonic < 0)
        return;
    // The modifiers are tested first, and a direct reset opens no menu. Otherwise only the default
    // value entry resets the harmonic.
    if (IsRightButtonReset(modifiers) || RunGraphResetMenu(owner, point) == graph_reset_menu::kDefaultValue)
        ResetHarmonic(harmonic);
}

int32_t YSignalGeneratorGraph::HandleEvent(YGraphEditor& owner, YControlEvent& event)
{
    if (count == nullptr || values == nullptr || *count <= 0 || !mapping.valid)
        return 0;
    // Rebuilt for each event, so a changed count, range or layout takes effect at once. What must
    // last between events stays in pointers and lastPoint.
    const YGraphBarDrag bars{
        .barsAlongX = (options & kColumns) != 0,
        .barCount = *count,
        .minimum = minimum,
        .maximum = maximum,
        .levels = steps,
        .halvesToEven = true,
        .mapping = mapping,
        .barAt = [this](YPoint point) { return HarmonicAt(point); },
        .valueOf = [this](int32_t index) { return double(values[index]); },
        .setValue = [this](int32_t index, double value) { SetHarmonic(index, value); },
        .rightAction = [this, &owner](YPoint point, uint8_t modifiers) { RightButtonAction(owner, point, modifiers); },
    };
    return HandleGraphBarEvent(pointers, lastPoint, owner, event, bars);
}

int32_t YSignalGeneratorGraph::GetCursor(YGraphEditor& owner, YPoint)
{
    // Only the first pointer decides the cursor.
    return GetGraphPointerCursor(pointers[0], owner);
}

} // namespace corvale
