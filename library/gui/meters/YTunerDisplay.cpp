/*
 * Paints a tuner in one of three forms: a notice while it is disabled, a single pitch with a
 * deviation meter, or a cell for each used note of a chord. The detector and the chord tuner are
 * both optional, and which of them is present decides the enabled flag, the notice and the view.
 * Readings are fetched from them at paint time, so a repaint is enough to show new ones. Clicks
 * toggle the enabled flag or open the settings window, which belongs to this control. Without
 * settings the control paints nothing and ignores those clicks.
 */
#include "gui/meters/YTunerDisplay.h"

#include "core/YException.h"
#include "core/values/YValueText.h"
#include "dsp/colors/YColor.h"
#include "dsp/spectral/YPitchDetectionSettings.h"
#include "dsp/analysis/YPitchDetector.h"
#include "dsp/analysis/YTuner.h"
#include "dsp/analysis/YTunerAnalysis.h"
#include "gui/drawing/YDrawer.h"
#include "gui/fonts/YTextLayout.h"
#include "gui/meters/YTunerSettingsWindow.h"
#include "gui/styles/YStyle.h"
#include "gui/windows/YControlEvent.h"
#include "io/store/YStoreContext.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

constexpr int32_t kTunerBlend = 1;
constexpr uint8_t kOneLine = kTextCentre | kTextCentreVertically | kTextSingleLine;
constexpr uint8_t kWrapped = kTextCentre | kTextCentreVertically;
constexpr uint32_t kMeterFrame = 0x64000000u;
constexpr uint32_t kMeterMark = 0xFF000000u;
// The extra line spacing of the polyphonic view's own note font, in pixels.
constexpr int32_t kChordLineSpacing = 2;
constexpr uint32_t kBarFlat = 0xF07F4040u;
constexpr uint32_t kBarSharp = 0xF03F647Fu;
constexpr uint32_t kBarInTune = 0xF03F7F4Bu;
constexpr uint32_t kNameInTune = 0xFF3F7F4Bu;
constexpr uint32_t kNameFlat = 0xFF7F4040u;
constexpr uint32_t kNameSharp = 0xFF3F647Fu;
constexpr uint32_t kCentsFlatFill = 0x7F4040u;
constexpr uint32_t kCentsSharpFill = 0x3F647Fu;

// The colour with its alpha a scaled to (a x factor + factor) / 256.
uint32_t FadeTunerColor(uint32_t color, uint32_t factor) noexcept
{
    // This equals (alpha + 1) * factor / 256, so an opaque colour ends up with exactly the factor
    // as its alpha: 255 with factor 80 gives 80, and 127 gives 40.
    const uint32_t alpha = ((color >> 24) * factor + factor) / 256u;
    return (color & 0x00FFFFFFu) | (alpha << 24);
}

// A deviation bar of a polyphonic cell: from the label's edge towards the cell's edge over
// round(amount x the pixels between them, both included), across the whole cell.
YRect GetTunerBarRect(const YRect& cell, int32_t labelEdge, int32_t cellEdge, double amount, bool horizontal) noexcept
{
    const int32_t length = int32_t(std::nearbyint(amount * double(std::abs(cellEdge - labelEdge) + 1)));
    // The result for no length has its right edge left of its left edge, which the caller tests
    // before it fills.
    if (length <= 0)
        return YRect{0, 0, -1, -1};
    // The label's edge is the first pixel of the bar. With label edge 49, cell edge 10 and amount
    // 0.5 the length is 40 * 0.5 = 20 and the bar covers 30 to 49.
    const int32_t far = cellEdge >= labelEdge ? labelEdge + length - 1 : labelEdge - length + 1;
    const int32_t low = std::min(labelEdge, far);
    const int32_t high = std::max(labelEdge, far);
    return horizontal ? YRect{low, cell.top, high, cell.bottom} : YRect{cell.left, low, cell.right, high};
}

void DrawTunerText(YDrawer& drawer, YFont& font, const YRect& rect, const YString& text, uint8_t flags, uint32_t color)
{
    YRect box = rect;
    drawer.AlignedTextOut(font, box, text, flags, &color, kTunerBlend);
}

} // namespace

// A null analysis leaves all three pointers null, and the control then stays blank.
YTunerDisplay::YTunerDisplay(YControl* parent, const YString& name, YTunerAnalysis* shown)
    : YTunerDisplay(parent, name, shown != nullptr ? &shown->settings : nullptr,
                    shown != nullptr ? &shown->detector : nullptr, shown != nullptr ? &shown->tuner : nullptr)
{
}

YTunerDisplay::YTunerDisplay(YControl* parent, const YString& name, YPitchDetectionSettings* record,
                             YPitchDetector* pitch, YTuner* chord)
    : YControl(parent, name), detector(pitch), tuner(chord), settings(record)
{
    controlType = 5;
    minimalClientSize = YSize{300, 100};
    fontIndex = 4;
}

YTunerDisplay::~YTunerDisplay() { DeleteSettingsWindow(); }

// To be called before the analysis objects go while the control lives on. The window goes first,
// since it was made for this display; afterwards painting, clicks and presets stop at the null
// settings.
void YTunerDisplay::ReleaseAnalysis() noexcept
{
    DeleteSettingsWindow();
    detector = nullptr;
    tuner = nullptr;
    settings = nullptr;
}

void YTunerDisplay::DeleteSettingsWindow() noexcept
{
    YTunerSettingsWindow* shown = settingsWindow;
    // The member is cleared first, so a call that comes back here while the window hides or is
    // deleted finds nothing left to do.
    settingsWindow = nullptr;
    if (shown == nullptr)
        return;
    // An exception that left this noexcept function would end the program.
    try
    {
        shown->HideWindow();
    }
    catch (const YException&)
    {
        // A window that cannot save its state still goes.
    }
    delete shown;
}

bool YTunerDisplay::IsDisplayEnabled() const noexcept
{
    if (settings == nullptr)
        return false;
    // With a detector the tuner flag counts, even when a chord tuner is there too; the chord flag
    // counts only without a detector. ToggleEnabled has to choose in the same way.
    return detector != nullptr ? settings->TunerEnabled.load(std::memory_order_relaxed)
                               : settings->ChordpitchEnabled.load(std::memory_order_relaxed);
}

// A negative note number marks an unused slot.
int32_t YTunerDisplay::CountUsedNotes() const noexcept
{
    int32_t count = 0;
    if (settings != nullptr)
        for (const auto& note : settings->Notes)
            count += note.load(std::memory_order_relaxed) >= 0 ? 1 : 0;
    return count;
}

int32_t YTunerDisplay::CountDetectedNotes() const noexcept
{
    int32_t count = 0;
    if (settings == nullptr || tuner == nullptr)
        return 0;
    // A slot can still be flagged as detected after its note was switched off, so both conditions
    // are checked.
    for (int32_t i = 0; i < YTuner::kTargetCount; ++i)
        if (settings->Notes[i].load(std::memory_order_relaxed) >= 0 && tuner->detected[i].load(std::memory_order_relaxed))
            ++count;
    return count;
}

bool YTunerDisplay::ShowsPolyphonicView() const noexcept
{
    if (tuner == nullptr || (displayFlags & kNoChordpitch) != 0)
        return false;
    // In automatic mode with both engines the chord view needs at least five detected notes; four
    // or fewer show the single pitch. Without a detector there is nothing to switch to and the
    // chord view stays.
    return !((displayFlags & kAutomatic) != 0 && detector != nullptr && CountDetectedNotes() <= 4);
}

// For new readings: while disabled only the fixed notice is on view, so no repaint is requested.
void YTunerDisplay::Actualise()
{
    if (IsDisplayEnabled())
        Invalidate();
}

int32_t YTunerDisplay::HandleEvent(YControlEvent& event)
{
    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
    // The second press of a fast pair arrives as a double click and has to toggle like the first.
    case YControlEvent::kLeftDoubleClick:
        ToggleEnabled();
        return 1;
    case YControlEvent::kRightDown:
        OpenSettingsWindow();
        return 1;
    default:
        return YControl::HandleEvent(event);
    }
}

void YTunerDisplay::ToggleEnabled()
{
    if (settings == nullptr)
        return;
    std::atomic<bool>& flag = detector != nullptr ? settings->TunerEnabled : settings->ChordpitchEnabled;
    flag.store(!flag.load(std::memory_order_relaxed), std::memory_order_relaxed);
    // Both states repaint: the notice replaces the view and the view the notice.
    Invalidate();
}

void YTunerDisplay::OpenSettingsWindow()
{
    if (settings == nullptr)
        return;
    if (settingsWindow == nullptr)
    {
        try
        {
            settingsWindow = new YTunerSettingsWindow(this);
        }
        catch (const YException&)
        {
            // No window can be made (no GUI module): the click has no further effect.
            return;
        }
    }
    // The window is made on the first right click and kept, so later clicks show the same one
    // again.
    settingsWindow->ShowWindow();
}

bool YTunerDisplay::SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet,
                               const YString& presetName)
{
    // The base class saves first; if it fails, no settings are written into the preset.
    if (settings == nullptr || !YPresetTarget::SavePreset(preset, index, ownerWindow, quiet, presetName))
        return false;
    YStoreContext context(1, &preset);
    settings->Store(context);
    return true;
}

bool YTunerDisplay::LoadPreset(YXMLNode& preset)
{
    if (settings == nullptr)
        return false;
    // The same Store call serves both directions; the context's first argument is 1 for saving and
    // 0 for loading.
    YStoreContext context(0, &preset);
    settings->Store(context);
    return true;
}

uint32_t YTunerDisplay::GetNoteColor(double deviation) noexcept
{
    // The full flat or sharp colour is reached at an eighth of a semitone. A deviation of 0.05
    // gives 0.4 and so t = 102.
    const double amount = std::min(8.0 * std::abs(deviation), 1.0);
    // A NaN passes through std::min unchanged and is taken as the full amount here, as its
    // conversion to an integer would be undefined.
    const uint32_t t = uint32_t(std::nearbyint((std::isfinite(amount) ? amount : 1.0) * 255.0));
    const uint32_t target = deviation < 0.0 ? kNameFlat : kNameSharp;
    // The ends are the colours themselves; in between each channel blends, rounded down.
    if (t == 0)
        return kNameInTune;
    if (t == 255)
        return target;
    return BlendColors(target, kNameInTune, int32_t(t));
}

YString YTunerDisplay::FormatCents(double deviation)
{
    // The deviation is in semitones and must be finite, which PaintSinglePitch checks beforehand.
    // 0.12 gives "+12", and -0.004 rounds to zero and gives "ok".
    const int64_t cents = int64_t(std::nearbyint(100.0 * deviation));
    if (cents == 0)
        return YString::Literal("ok");
    YString text(YString::Literal(cents > 0 ? "+" : "-"));
    text.Append(YString::FromInteger(cents > 0 ? cents : -cents));
    return text;
}

YFont* YTunerDisplay::SelectOwnFont(OwnFont& own, double size) noexcept
{
    // Written as a negation so that a NaN is refused as well. Negative sizes are allowed; the rows
    // of the chord view ask for them.
    if (!(std::abs(size) >= 1.0))
        return nullptr;
    YFont& font = own.font;
    // The face chain raises for every face that is missing: a size found once is kept.
    if (own.size == size && font.GetFace() != nullptr)
        return &font;
    // Cleared before the attempt, so that a failure is not taken for a found size on the next
    // paint. Zero matches no request, since sizes below 1 are refused above.
    own.size = 0.0;
    YFontRequest request;
    request.name = YString::Literal("Roboto");
    request.size = size;
    try
    {
        // "Roboto" first; without it the style's default faces, down to the first system face.
        SelectStyleDefaultFace(font, request);
    }
    catch (const YException&)
    {
        return nullptr;
    }
    if (font.GetFace() == nullptr)
        return nullptr;
    own.size = size;
    return &font;
}

void YTunerDisplay::Paint(YDrawer& drawer)
{
    const YRect rect = clientRect;
    if (settings == nullptr || rect.right < rect.left || rect.bottom < rect.top)
        return;
    if (!IsDisplayEnabled())
    {
        uint32_t text = 0xFF000000u;
        drawer.GetColor(text, 1);
        // The notice names the one engine that is present; with both it is just "Disabled".
        const char* notice = tuner == nullptr ? "Tuner Disabled" : detector == nullptr ? "Chordpitch Disabled" : "Disabled";
        if (YFont* font = drawer.GetFont(0))
            DrawTunerText(drawer, *font, rect, YString::Literal(notice), kOneLine, FadeTunerColor(text, 80));
        return;
    }
    if (ShowsPolyphonicView())
    {
        PaintPolyphonic(drawer, rect);
        return;
    }
    // Reached with only a chord tuner when its view is switched off by the flags: the control
    // stays blank.
    if (detector == nullptr)
        return;
    double frequency = 0.0;
    double deviation = 0.0;
    YString name;
    // Nothing is painted while the detector has no pitch to report.
    if (detector->GetPitch(frequency, deviation, name))
        PaintSinglePitch(drawer, rect, frequency, deviation, name);
}

void YTunerDisplay::PaintSinglePitch(YDrawer& drawer, const YRect& rect, double frequency, double deviation,
                                     const YString& name)
{
    const int32_t L = rect.left;
    const int32_t T = rect.top;
    const int32_t R = rect.right;
    const int32_t B = rect.bottom;
    const int32_t w = R - L + 1;
    // Everything below converts the deviation to integers, which is undefined for NaN and
    // infinity.
    if (!std::isfinite(deviation))
        return;
    YFont* nameFont = nullptr;
    YFont* small = nullptr;
    if ((displayFlags & kOwnFonts) != 0)
    {
        // The own fonts follow the width: 300 pixels ask for sizes 75 and 37. Below 8 pixels the
        // small size is 0, SelectOwnFont answers null and just the meter is drawn.
        nameFont = SelectOwnFont(noteFont, double(w / 4));
        small = SelectOwnFont(smallFont, double(w / 8));
    }
    else
    {
        const bool fonts54 = (displayFlags & kStyleFonts54) != 0;
        nameFont = drawer.GetFont(fonts54 ? 5 : 7);
        small = drawer.GetFont(fonts54 ? 4 : 6);
    }
    uint32_t text = 0xFF000000u;
    drawer.GetColor(text, 1);

    // The meter in the lower half: full scale is half a semitone to each side.
    const int32_t midY = (T + B) / 2;
    const int32_t midX = (L + R) / 2;
    // Half the width of the centre mark, which covers 2 * s - 1 columns; with s at least 1 it
    // keeps one column at any scaling.
    int32_t s = drawer.ScaleValue(5);
    if (s < 2)
        s = 1;
    drawer.Rectangle(YRect{L, midY, R, B}, kMeterFrame, kTunerBlend);
    // Half a semitone fills one side, as the mark's share is taken off the width first. With w =
    // 310 and s = 5 a deviation of 0.1 gives 300 * 0.1 = 30 columns to the right, and -0.1 the
    // same number to the left.
    const int32_t bar = int32_t(std::nearbyint(double(w - 2 * s) * deviation));
    if (bar != 0)
    {
        // Within two cents of the note the bar keeps the in-tune colour.
        const uint32_t color = deviation < -0.02 ? kBarFlat : deviation > 0.02 ? kBarSharp : kBarInTune;
        const YRect filled = bar > 0 ? YRect{midX + s, midY, midX + s + bar - 1, B} : YRect{midX - s + bar + 1, midY, midX - s, B};
        drawer.FillRectangle(filled, color, kTunerBlend);
    }
    drawer.FillRectangle(YRect{midX - s + 1, midY, midX + s - 1, B}, kMeterMark, kTunerBlend);
    // The meter above needs no font, so it is drawn even when a font is unavailable.
    if (nameFont == nullptr || small == nullptr)
        return;

    const uint32_t nameColor = GetNoteColor(deviation);
    const YString cents = FormatCents(deviation);
    // Rounded as in FormatCents, so a side box is tinted only when the text shows a sign and not
    // "ok".
    const int64_t centValue = int64_t(std::nearbyint(100.0 * deviation));
    YString hertz = YString::FromDouble(frequency, 1);
    hertz.Append(YString::Literal(" Hz"));
    // The wide layout has the name in the middle and a box of about a third of the width at each
    // side. Name and frequency may take up to two fifths, 120 of 300 pixels; otherwise the narrow
    // layout below splits the upper half between name and cents and drops the frequency.
    const int32_t limit = 2 * w / 5;
    if (nameFont->GetTextWidth(name) <= limit && small->GetTextWidth(hertz) < limit)
    {
        DrawTunerText(drawer, *nameFont, YRect{L, T, R, midY}, name, kOneLine, nameColor);
        // The tint grows with the deviation: 0.1 gives alpha 100, and from 0.255 on it is opaque.
        const uint32_t alpha = uint32_t(std::min(std::nearbyint(1000.0 * std::abs(deviation)), 255.0)) << 24;
        const YRect left{L, T, L + w / 3, midY};
        if (centValue < 0)
            drawer.FillRectangle(left, kCentsFlatFill | alpha, kTunerBlend);
        DrawTunerText(drawer, *small, left, cents, kOneLine, text);
        const YRect right{R - w / 3, T, R, midY};
        if (centValue > 0)
            drawer.FillRectangle(right, kCentsSharpFill | alpha, kTunerBlend);
        DrawTunerText(drawer, *small, right, hertz, kWrapped, text);
        return;
    }
    DrawTunerText(drawer, *nameFont, YRect{L, T, midX, midY}, name, kOneLine, nameColor);
    DrawTunerText(drawer, *nameFont, YRect{midX, T, R, midY}, cents, kOneLine, nameColor);
}

void YTunerDisplay::PaintPolyphonic(YDrawer& drawer, const YRect& rect)
{
    const int32_t n = CountUsedNotes();
    // Also keeps the divisions by n below from dividing by zero.
    if (n == 0 || tuner == nullptr)
        return;
    const int32_t L = rect.left;
    const int32_t T = rect.top;
    const int32_t R = rect.right;
    const int32_t B = rect.bottom;
    const int32_t w = R - L + 1;
    const int32_t h = B - T + 1;
    const bool columns = (displayFlags & kColumns) != 0;
    YFont* font = nullptr;
    if ((displayFlags & kOwnFonts) != 0)
    {
        // Columns ask for the cell width as the size, rows for 0.8 of the cell height as a
        // negative size: a height of 120 with 6 notes gives 20 * 0.8 and so -16.
        font = SelectOwnFont(chordFont, columns ? double(w / n) : -std::nearbyint(double(h / n) * 0.8));
        // The note font keeps two pixels between lines of a label that wraps.
        if (font != nullptr)
            font->extraLineSpacing = kChordLineSpacing;
    }
    else
        font = GetFont();
    if (font == nullptr)
        return;
    // The space kept for the label between the two bar directions: the width of two letters in
    // rows, one and a half times the face size in columns, so size 20 keeps 30 pixels. The face
    // size is taken without its sign, as it can be negative.
    int32_t extent = 0;
    if (!columns)
        extent = font->GetTextWidth(YString::Literal("XX"));
    else if (const YFontFace* face = font->GetFace())
        extent = int32_t(std::ceil(std::abs(face->GetSize()) * 1.5));

    uint32_t text = 0xFF000000u;
    drawer.GetColor(text, 1);
    const uint32_t faded = FadeTunerColor(text, 30);
    const int32_t g = drawer.ScaleValue(2);
    int32_t remainingCells = n;
    int32_t remaining = columns ? w : h;
    // Columns run from the left, rows from the bottom up, so the first used slot is the lowest
    // row.
    int32_t edge = columns ? L : B;
    for (int32_t slot = 0; slot < YTuner::kTargetCount; ++slot)
    {
        const int32_t note = settings->Notes[slot].load(std::memory_order_relaxed);
        if (note < 0)
            continue;
        // Dividing what is left by the cells left spreads the rounding remainder, so that the
        // cells fill the control without a gap at the end. A width of 100 with 6 notes gives 16,
        // 16, 17, 17, 17 and 17.
        const int32_t q = remaining / remainingCells;
        remaining -= q;
        --remainingCells;
        YRect cell;
        if (columns)
        {
            cell = YRect{edge + g, T, edge + q - g, B};
            edge += q;
        }
        else
        {
            cell = YRect{L, edge - q + g, R, edge - g};
            edge -= q;
        }
        const YString label = FormatMIDINoteName(note);
        // A note that is not heard keeps its cell with a faint label, so the others do not move
        // when it comes or goes.
        if (!tuner->detected[slot].load(std::memory_order_relaxed))
        {
            DrawTunerText(drawer, *font, cell, label, kOneLine, faded);
            continue;
        }
        uint32_t color = 0;
        // The colour depends on the slot and not on the note, so a slot keeps its colour when its
        // note is changed.
        MakeIndexColor(color, slot, 128, 128);
        drawer.ApplyStateToColor(color, color);
        const double d = tuner->deviation[slot].load(std::memory_order_relaxed);
        // Less than one cent draws no bar, and neither does a NaN, for which the comparison is
        // false. The factor 4 below gives the full bar at a quarter of a semitone; 0.1 fills 0.4
        // of the way.
        if (std::abs(d) >= 0.01)
        {
            // Flat: left of the label (rows) or below it (columns); sharp: right of it or above.
            const double e = std::clamp(d * 4.0, -1.0, 1.0);
            const bool flat = e < 0.0;
            int32_t labelEdge = 0;
            int32_t cellEdge = 0;
            if (!columns)
            {
                // The label is centred, so its edges lie half the extent from the middle: a cell
                // from 0 to 100 with extent 20 starts a flat bar at 40 and a sharp one at 60.
                labelEdge = flat ? (cell.left + cell.right - extent) / 2 : (cell.left + cell.right + extent) / 2;
                cellEdge = flat ? cell.left : cell.right;
            }
            else
            {
                labelEdge = flat ? (cell.top + cell.bottom + extent) / 2 : (cell.top + cell.bottom - extent) / 2;
                cellEdge = flat ? cell.bottom : cell.top;
            }
            const YRect filled = GetTunerBarRect(cell, labelEdge, cellEdge, std::abs(e), !columns);
            if (filled.right >= filled.left && filled.bottom >= filled.top)
                drawer.FillRectangle(filled, color, kTunerBlend);
        }
        // The label is drawn after the bar, so it stays on top where the two overlap.
        DrawTunerText(drawer, *font, cell, label, kOneLine, color);
    }
}

} // namespace corvale
