/*
 * Presents the equalizer's own band records as the draggable points of a graph, so reading, moving
 * or selecting a point touches the band itself. Paint draws handles and marks and supplies the
 * hint text. An edit writes the band first and is then handed on by CommitBand, which notifies the
 * bound band parameter or, without one, takes the targets over directly, and sets needsUpdate
 * either way. Drags are bracketed by BeginGestures and EndGestures, which share a mask of bands
 * and the edit flags. A type change takes its own path through ChooseBandType and SetBandType.
 */
#include "gui/graphs/equalizer/YEqualizerGraph.h"

#include "core/strings/YFormatter.h"
#include "core/threads/YScopedLock.h"
#include "core/values/YValueText.h"
#include "eq/YBandParameter.h"
#include "eq/YIntegratedEqualizer.h"
#include "gui/controls/YListItem.h"
#include "gui/drawing/YDrawer.h"
#include "gui/graphs/YGraphClip.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// Style metrics of the point graphs.
constexpr int32_t kPointGraphAlphaMetric = 41;
constexpr int32_t kPointGraphAxisAlphaMetric = 42;

// Replaces the top byte of the colour. Without the limit an alpha of 256 would be shifted out and
// leave the colour fully transparent.
uint32_t WithAlpha(uint32_t rgb, uint32_t alpha) noexcept
{
    return (rgb & 0x00FFFFFFu) | (std::min(alpha, 255u) << 24);
}

// A filled rectangle between two corners given in any order.
void FillBetween(YDrawer& drawer, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill)
{
    drawer.FillRectangle(YRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)}, fill, 1);
}

} // namespace

// The entries carry no alpha, and GetPointColor rescales them, so only the ratio between the
// channels counts. Entries 8 and 9 repeat entries 0 and 1, which gives bands 0 and 8 the same
// colour.
const uint32_t YEqualizerGraph::kPointColors[kPointColorCount] = {0x3C0078, 0x000F3C, 0x007878, 0x003C0F, 0x3C7800,
                                                                  0x3C2D00, 0x780002, 0x3C002D, 0x3C0078, 0x000F3C};

// The graph keeps a pointer to the equalizer and the addresses of its selectedBand and bandHeld,
// so the equalizer must outlive the graph, and a selection made here shows up there at once.
YEqualizerGraph::YEqualizerGraph(YIntegratedEqualizer& owner) : equalizer(&owner)
{
    if (owner.GetConfiguration() == YEqualizerConfiguration::Dynamic)
        markOptions |= point_mark_options::kDynamicGain | point_mark_options::kGainOneSide;
    else
        markOptions = static_cast<uint8_t>((markOptions & ~point_mark_options::kDynamicGain) |
                                           point_mark_options::kGainOneSide);
    minX = kBandXMin;
    maxX = kBandXMax;
    minY = kBandYMin;
    maxY = kBandYMax;
    selectedPoint = &owner.selectedBand;
    pointHeld = &owner.bandHeld;
    lock = owner.processLock;
    // The callback captures this, so the graph must stay at its address while the subscription
    // lasts.
    typeMenuEvent.Subscribe(&typeMenuListener,
                            [this](const YPointGraphPayload& payload) { ChooseBandType(payload.index); });
}

// --- Points --------------------------------------------------------------------------------------

int32_t YEqualizerGraph::GetPointCount() const
{
    return equalizer->bands.Count();
}

// The index must lie in 0 to GetPointCount() - 1; no check is made here. The reference is writable
// although the method is const, because the record belongs to the equalizer and not to the graph.
YEqualizerBand& YEqualizerGraph::GetBand(int32_t index) const
{
    return *equalizer->bands[index];
}

double YEqualizerGraph::GetPointX(int32_t index) const
{
    return GetBand(index).X;
}

double YEqualizerGraph::GetPointY(int32_t index) const
{
    return GetBand(index).Y;
}

// Writes the targets only. It takes no lock and notifies nobody, so locking and CommitBand are
// left to the caller.
void YEqualizerGraph::SetPointPosition(int32_t index, double x, double y)
{
    GetBand(index).X = x;
    GetBand(index).Y = y;
}

bool YEqualizerGraph::IsPointEnabled(int32_t index) const
{
    return GetBand(index).Enabled;
}

bool YEqualizerGraph::IsPointSelected(int32_t index) const
{
    return GetBand(index).Selected;
}

void YEqualizerGraph::SetPointSelected(int32_t index, bool selected)
{
    GetBand(index).Selected = selected;
}

// Looked up at each use because the equalizer can receive its lock after the constructor made its
// copy. The result is null while neither is set.
YLockable* YEqualizerGraph::GetLock() const noexcept
{
    // The equalizer's processing lock once its owner gave it one.
    return equalizer->processLock != nullptr ? equalizer->processLock : lock;
}

// --- Band rules ----------------------------------------------------------------------------------

bool YEqualizerGraph::HasWidth(const YEqualizerBand& band) const noexcept
{
    // A type is an index into the list of its own configuration, so the same number can stand for
    // different filters. The configuration has to be tested before the type is compared.
    if (equalizer->GetConfiguration() == YEqualizerConfiguration::Dynamic)
        return band.type != kDynamicLowSlope && band.type != kDynamicHighSlope;
    return band.type != kPlainLowPass6 && band.type != kPlainHighPass6;
}

bool YEqualizerGraph::ShowsDynamicGain(const YEqualizerBand& band) const noexcept
{
    // Relies on the order of the dynamic type constants: a type inserted between kDynamicPeak and
    // kDynamicHighSlope would count as having a dynamic gain.
    return equalizer->GetConfiguration() == YEqualizerConfiguration::Dynamic && band.type >= kDynamicPeak &&
           band.type <= kDynamicHighSlope;
}

YString YEqualizerGraph::FormatBandQ(double width)
{
    return YFormatter("{0;.2}").AddDouble(QualityFromWidth(width)).GetResult();
}

YString YEqualizerGraph::FormatBandWidth(const YEqualizerBand& band) const
{
    // This is a range test as well, so the higher-order shelf types must stay next to each other.
    // For them the stored width is printed as it is, while for other types it is first converted
    // to a quality factor.
    const bool percent = equalizer->GetConfiguration() == YEqualizerConfiguration::Dynamic &&
                         band.type >= kDynamicBandShelfHO && band.type <= kDynamicHighShelfHO;
    YString text("Q ");
    text.Append((percent ? FormatPercent(band.Width) : FormatBandQ(band.Width)).GetRef());
    return text;
}

YString YEqualizerGraph::FormatDynamicGain(const YEqualizerBand& band)
{
    return YFormatter("Dynamic gain {+0.2} dB").AddDouble(band.Dynamics.Depth).GetResult();
}

// Scales the three channels by one factor, which keeps the hue. Entry 0x3C0078 at brightness 200
// gives red 60 * 200 / 120 = 100, green 0 and blue 200. The double modulo also covers negative
// indices: -1 becomes 9.
uint32_t YEqualizerGraph::GetPointColor(int32_t index, int32_t brightness, uint32_t alpha) noexcept
{
    // Any band index picks an entry: the table repeats every ten bands.
    const uint32_t entry = kPointColors[((index % kPointColorCount) + kPointColorCount) % kPointColorCount];
    const uint32_t r = (entry >> 16) & 0xFF;
    const uint32_t g = (entry >> 8) & 0xFF;
    const uint32_t b = entry & 0xFF;
    // The 1 keeps the divisions below from dividing by zero for a black entry.
    const uint32_t top = std::max({r, g, b, 1u});
    // Must be within 0 to 255, or a channel would spill into its neighbour; Paint passes 50 to
    // 200.
    const uint32_t l = static_cast<uint32_t>(brightness);
    return (std::min(alpha, 255u) << 24) | ((r * l / top) << 16) | ((g * l / top) << 8) | (b * l / top);
}

// --- Edits ---------------------------------------------------------------------------------------

void YEqualizerGraph::CommitBand(int32_t index, uint8_t edits)
{
    YEqualizerBand& band = GetBand(index);
    YBandParameterSet& parameters = equalizer->bandParameters;
    // There can be fewer parameters than bands, and a parameter can be bound to a different band,
    // so both are checked before the parameter path is taken.
    YBandParameter* parameter = index < parameters.Count() ? parameters[index] : nullptr;
    if (parameter != nullptr && parameter->GetBoundBand() == &band)
    {
        if ((edits & kEditX) != 0)
            parameter->frequency.NotifyValueChanged(true, false, false);
        if ((edits & kEditY) != 0)
            parameter->gain.NotifyValueChanged(true, false, false);
        if ((edits & kEditWidth) != 0)
            parameter->width.NotifyValueChanged(true, false, false);
        if ((edits & kEditDepth) != 0 && equalizer->GetConfiguration() == YEqualizerConfiguration::Dynamic)
            parameter->dynamics.NotifyValueChanged(true, false, false);
        // The enabled state is notified on the band parameter itself, the other edits on its
        // members.
        if ((edits & kEditEnabled) != 0)
            parameter->NotifyValueChanged(true, false, false);
    }
    else
    {
        // Without a bound parameter nothing else carries the targets over, so the applied fields
        // are written here. The lock is taken at this point, so callers release theirs first.
        YScopedLock hold(GetLock());
        band.SyncApplied();
        band.AppliedDynamicsDepth = band.Dynamics.Depth;
    }
    // Set after the values were handed on, so the rebuild it asks for finds them in place.
    equalizer->needsUpdate = true;
}

// Commits the edited band, then the other selected ones, and reports only when all are done, so a
// listener doesn't meet a half-committed group. Call it after the edit's lock has been released.
void YEqualizerGraph::CommitAndReport(YPointerDragState& pointer, int32_t index, bool group, uint8_t edits)
{
    CommitBand(index, edits);
    const int32_t count = GetPointCount();
    if (group)
        for (int32_t i = 0; i < count; ++i)
            if (i != index && GetBand(i).Selected)
                CommitBand(i, edits);
    NotifyGroupChanged(pointer, index, group);
}

namespace
{

// Sends the gesture code to each parameter whose flag is set. kEditEnabled has no branch here, and
// the depth flag counts only in the dynamic configuration.
void SendGesture(YBandParameter& parameter, uint8_t edits, int32_t gesture, bool dynamic)
{
    const auto send = [gesture](YParameter& target) {
        target.GestureRequested.ExecuteImmediately({nullptr, &target, 0, gesture});
    };
    if ((edits & YEqualizerGraph::kEditX) != 0)
        send(parameter.frequency);
    if ((edits & YEqualizerGraph::kEditY) != 0)
        send(parameter.gain);
    if ((edits & YEqualizerGraph::kEditWidth) != 0)
        send(parameter.width);
    if ((edits & YEqualizerGraph::kEditDepth) != 0 && dynamic)
        send(parameter.dynamics);
}

} // namespace

// Opens the gesture for the given band and, in a group edit, for the selected ones. The selection
// must be settled before the call, because Selected is read here.
void YEqualizerGraph::BeginGestures(int32_t index, uint8_t edits)
{
    // A gesture still open from an earlier press is closed first, so that its press does not stay
    // without a release.
    EndGestures();
    YBandParameterSet& parameters = equalizer->bandParameters;
    const bool dynamic = equalizer->GetConfiguration() == YEqualizerConfiguration::Dynamic;
    const bool group = IsGroupEdit();
    // gestureBands has one bit per band, hence the limit of 32; bands from index 32 on take part
    // in no gesture.
    const int32_t count = std::min({GetPointCount(), parameters.Count(), 32});
    for (int32_t i = 0; i < count; ++i)
    {
        if (i != index && !(group && GetBand(i).Selected))
            continue;
        YBandParameter* parameter = parameters[i];
        if (parameter == nullptr || parameter->GetBoundBand() != &GetBand(i))
            continue;
        SendGesture(*parameter, edits, kGesturePress, dynamic);
        // The pressed bands are remembered because the selection may change before the release.
        // Bands 0 and 3 give the mask 9.
        gestureBands |= 1u << i;
    }
    // Stored only now, since the EndGestures call above still needed the previous flags.
    gestureEdits = edits;
}

// Releases the bands that BeginGestures recorded, with the flags of that press. With no gesture
// open the mask is 0 and nothing is sent.
void YEqualizerGraph::EndGestures()
{
    YBandParameterSet& parameters = equalizer->bandParameters;
    const bool dynamic = equalizer->GetConfiguration() == YEqualizerConfiguration::Dynamic;
    const uint32_t bands = gestureBands;
    // Cleared before the releases go out, so a listener that ends up here again finds nothing to
    // release twice.
    gestureBands = 0;
    // The parameter count is compared again because the set may have shrunk since the press.
    for (int32_t i = 0; i < 32 && i < parameters.Count(); ++i)
        if ((bands & (1u << i)) != 0 && parameters[i] != nullptr)
            SendGesture(*parameters[i], gestureEdits, kGestureRelease, dynamic);
}

// --- Band type ---------------------------------------------------------------------------------

void YEqualizerGraph::ChooseBandType(int32_t index)
{
    // The request arrives through a queued event, so the band count may have dropped since the
    // click.
    if (editor == nullptr || index < 0 || index >= GetPointCount())
        return;
    const YNameIndexBase& names = GetBandTypeNames(equalizer->GetConfiguration());
    const int32_t count = GetBandTypeCount(equalizer->GetConfiguration());
    const int32_t current = GetBand(index).type;
    YPopupMenu menu(editor, YString(kLiteral, "BandTypeMenu"));
    for (int32_t i = 0; i < count; ++i)
    {
        // Each item carries its type number as its value, which comes back as chosenValue.
        auto* item = new YListItem(YSharedCaption(YString(names.GetName(i)), 0), i);
        item->SetCheck(i == current ? 1 : 0);
        menu.GetMenuItems().Add(item);
    }
    menu.Actualise();
    // The handle's position in the graph, shifted by the window's origin so that the menu opens at
    // the handle.
    const YPoint handle{int32_t(ToPixelX(GetPointX(index))) + editor->windowOrigin.x,
                        int32_t(ToPixelY(GetPointY(index))) + editor->windowOrigin.y};
    if (menu.ShowModal(handle) != 1 || menu.chosenValue < 0)
        return;
    // The menu ran its own loop: the band may have gone meanwhile.
    if (index >= GetPointCount() || !SetBandType(index, int32_t(menu.chosenValue)))
        return;
    // Reached only after a real change: choosing the type the band already has makes SetBandType
    // return false above.
    PostAtOnce(changeEvent, index);
    // Tested again because the menu's loop or a listener may have cleared the editor since the
    // first check.
    if (editor != nullptr)
        editor->Invalidate();
}

bool YEqualizerGraph::SetBandType(int32_t index, int32_t type)
{
    const int32_t count = GetBandTypeCount(equalizer->GetConfiguration());
    // Limited before the comparison, so with 10 types a request for 12 on a band of type 9 counts
    // as no change.
    type = std::clamp(type, 0, count - 1);
    YEqualizerBand& band = GetBand(index);
    if (band.type == type)
        return false;
    {
        // The lock covers just the write and is released before the parameter's listeners run.
        YScopedLock hold(GetLock());
        band.type = type;
    }
    YBandParameterSet& parameters = equalizer->bandParameters;
    YBandParameter* parameter = index < parameters.Count() ? parameters[index] : nullptr;
    if (parameter != nullptr && parameter->GetBoundBand() == &band)
    {
        // The change is notified between press and release, which makes the choice one complete
        // gesture.
        YParameter& target = parameter->type;
        target.GestureRequested.ExecuteImmediately({nullptr, &target, 0, kGesturePress});
        parameter->type.NotifyValueChanged(true, false, false);
        target.GestureRequested.ExecuteImmediately({nullptr, &target, 0, kGestureRelease});
    }
    equalizer->needsUpdate = true;
    return true;
}

// --- State ---------------------------------------------------------------------------------------

bool YEqualizerGraph::SaveState(YXMLNode& node)
{
    YStoreContext context(YStoreContext::kStoring, &node);
    equalizer->bands.StoreFixed(context);
    return true;
}

void YEqualizerGraph::LoadState(YXMLNode& node)
{
    // The same StoreFixed call as in SaveState reads here, because the context is opened without
    // kStoring.
    YStoreContext context(0, &node);
    equalizer->bands.StoreFixed(context);
    // Stored positions can lie outside the range, so they are limited before the rebuild is
    // requested.
    ClampAllPoints();
    equalizer->needsUpdate = true;
}

// --- Painting ------------------------------------------------------------------------------------

void YEqualizerGraph::PaintPointAxes(YDrawer& drawer, const YRect& frame, YPoint centre, uint32_t axisColor)
{
    // Rectangle edges are inclusive, so two equal coordinates on an axis give a line one pixel
    // thick.
    if ((viewOptions & point_view_options::kAxisLeft) != 0)
        FillBetween(drawer, frame.left, centre.y, centre.x, centre.y, axisColor);
    if ((viewOptions & point_view_options::kAxisRight) != 0)
        FillBetween(drawer, centre.x, centre.y, frame.right, centre.y, axisColor);
    if ((viewOptions & point_view_options::kAxisTop) != 0)
        FillBetween(drawer, centre.x, frame.top, centre.x, centre.y, axisColor);
    if ((viewOptions & point_view_options::kAxisBottom) != 0)
        FillBetween(drawer, centre.x, centre.y, centre.x, frame.bottom, axisColor);
}

// Besides drawing, this leaves state behind for the input code: handleRadius, which the hit tests
// use, and the editor's hint position.
void YEqualizerGraph::Paint(YGraphEditor& owner, YDrawer& drawer)
{
    const int32_t count = GetPointCount();
    if (count == 0 || !mapping.valid)
        return;
    const YRect& frame = owner.frameRect;
    const YGraphClip scope(drawer, frame);
    if (scope.IsEmpty())
        return;

    uint32_t itemColor = 0;
    GetColor(itemColor, owner, drawer);
    const uint32_t a = itemColor >> 24;
    // Scales the metric by the item's alpha. At alpha 255 the factor is 256 / 256, so the metric
    // passes unchanged.
    const uint32_t axisAlpha = ((a + 1) * static_cast<uint32_t>(drawer.GetMetric(kPointGraphAxisAlphaMetric))) / 256;
    const uint32_t axisColor = WithAlpha(itemColor, axisAlpha);
    const uint32_t pointMetric = static_cast<uint32_t>(drawer.GetMetric(kPointGraphAlphaMetric));
    uint32_t styleColor = 0;
    drawer.GetColor(styleColor, 1);
    // The strongest channel of the style colour sets the brightness of the points: 0x202020 gives
    // 32, which is raised to 50.
    const int32_t brightness = std::clamp<int32_t>(
        static_cast<int32_t>(std::max({(styleColor >> 16) & 0xFF, (styleColor >> 8) & 0xFF, styleColor & 0xFF})), 50,
        200);
    handleRadius = ScaleLength(owner, baseHandleRadius);
    const int32_t near = ScaleLength(owner, baseHandleRadius + kNearExtra);
    const int32_t far = ScaleLength(owner, baseHandleRadius + kFarExtra);
    // Half the thickness of the mark stems, and below it half the length of their end ticks.
    // Scaled lengths of 3 and 6 give 1 and 3, so stems are 3 pixels thick and ticks 7 long.
    const int32_t s = ScaleLength(owner, 3) / 2;
    const int32_t t = ScaleLength(owner, 6) / 2;
    const bool dynamicMarks = (markOptions & point_mark_options::kDynamicGain) != 0;
    const bool widthMarks = (markOptions & point_mark_options::kWidth) != 0;

    YScopedLock hold(GetLock(), true, false);
    // Going from last to first leaves band 0 on top, which matches FindPoint, where the lowest
    // enabled index wins.
    for (int32_t i = count - 1; i >= 0; --i)
    {
        YEqualizerBand& band = GetBand(i);
        YBitmap* image = band.Bitmap;
        const bool hasImage = image != nullptr && !image->IsEmpty();
        int32_t imageWidth = 0;
        int32_t imageHeight = 0;
        if (hasImage)
        {
            imageWidth = ScaleLength(owner, image->GetWidth());
            imageHeight = ScaleLength(owner, image->GetHeight());
            baseHandleRadius = imageWidth / 2;
            handleRadius = imageWidth / 2;
        }
        const int32_t r = handleRadius;
        const YPoint c = GetPaintCentre(i);
        // Keeps the hint at the handle the main pointer holds; the position is read back after the
        // loop.
        if (pointers[0].pointIndex == i)
            owner.hintPosition = c;
        // A disabled band keeps about a fifth of its opacity: 255 becomes 50.
        const uint32_t b = band.Enabled ? a : (a * 51) / 256;
        const uint32_t pointAlpha = (b * (pointMetric + 1)) / 256;
        const uint32_t pointColor = GetPointColor(i, brightness, pointAlpha);
        if (band.Enabled)
        {
            const bool faint = (viewOptions & point_view_options::kHandles) != 0;
            PaintPointAxes(drawer, frame, c, faint ? axisColor : pointColor);
            if (widthMarks && HasWidth(band))
            {
                // Width 0 puts the tick at near and width 1 at far. With near 15 and far 55, a
                // width of 0.25 gives 25 pixels.
                const int32_t d = static_cast<int32_t>(std::nearbyint(band.Width * (far - near) + near));
                // Stem and tick on the left, then the same mirrored on the right. The stems begin
                // at the handle's edge, so a translucent handle isn't painted over.
                FillBetween(drawer, c.x - d + s, c.y - s, c.x - r, c.y + s, pointColor);
                FillBetween(drawer, c.x - d - s, c.y - t, c.x - d + s, c.y + t, pointColor);
                FillBetween(drawer, c.x + r, c.y - s, c.x + d - s, c.y + s, pointColor);
                FillBetween(drawer, c.x + d - s, c.y - t, c.x + d + s, c.y + t, pointColor);
            }
            if (dynamicMarks && ShowsDynamicGain(band) && band.Dynamics.Enabled)
            {
                // Depths of -24 to +24 dB give -0.5 to +0.5, which is why the distance below
                // doubles the value. With near 15 and far 55, 12 dB gives 0.25 and a distance of
                // 35 pixels.
                const double g = band.Dynamics.Depth / 48.0;
                const auto above = [&](int32_t d) {
                    FillBetween(drawer, c.x - s, c.y - d + s, c.x + s, c.y - r, pointColor);
                    FillBetween(drawer, c.x - t, c.y - d - s, c.x + t, c.y - d + s, pointColor);
                };
                const auto below = [&](int32_t d) {
                    FillBetween(drawer, c.x - s, c.y + r, c.x + s, c.y + d - s, pointColor);
                    FillBetween(drawer, c.x - t, c.y + d - s, c.x + t, c.y + d + s, pointColor);
                };
                const int32_t d = static_cast<int32_t>(std::nearbyint(std::fabs(g) * 2.0 * (far - near) + near));
                // Below about 0.05 dB the gain has no visible direction, so the shortest mark is
                // drawn on both sides.
                if (std::fabs(g) < 0.001)
                {
                    above(near);
                    below(near);
                }
                else if (band.Dynamics.Depth >= 0.0)
                    above(d);
                else
                    below(d);
            }
        }
        if ((viewOptions & point_view_options::kHandles) != 0)
        {
            if (band.Selected)
            {
                // The ring is painted before the handle, which stays on top. It gets under a
                // quarter of the point's alpha: 255 gives 60.
                const uint32_t ringAlpha = ((pointAlpha + 1) * 60) / 256;
                PaintRing(drawer, c, drawer.ScaleValue(8) + r, r, WithAlpha(pointColor, ringAlpha));
            }
            if (hasImage)
            {
                // At its own size the image is copied pixel by pixel, which avoids resampling.
                if (imageWidth == image->GetWidth() && imageHeight == image->GetHeight())
                {
                    const YPoint corner{c.x - imageWidth / 2, c.y - imageHeight / 2};
                    const YRect target{corner.x, corner.y, corner.x + imageWidth - 1, corner.y + imageHeight - 1};
                    drawer.BitBlt(target, *image, YPoint{0, 0}, static_cast<uint8_t>(b), 1);
                }
                else
                    drawer.StretchBitmapCentered(c, *image, imageWidth, imageHeight, static_cast<uint8_t>(b), 1);
            }
            else
                drawer.FillCircle(c, r, pointColor, 1);
        }
    }

    PaintRubberBand(drawer);

    const YPointerDragState& mouse = pointers[0];
    YString text;
    // The drag state may hold an index from before the band count changed, hence the range tests.
    // A held handle comes before a width mark and that before a gain mark; with none held the hint
    // is left alone.
    if (mouse.pointIndex >= 0 && mouse.pointIndex < count)
    {
        const YEqualizerBand& band = GetBand(mouse.pointIndex);
        const double value[2] = {band.X, band.Y};
        text = owner.GetHintText(value);
        if (widthMarks && HasWidth(band))
        {
            text.Append("\n");
            text.Append(FormatBandWidth(band).GetRef());
        }
        if (dynamicMarks && ShowsDynamicGain(band) && band.Dynamics.Enabled)
        {
            text.Append("\n");
            text.Append(FormatDynamicGain(band).GetRef());
        }
    }
    else if (mouse.widthMarkIndex >= 0 && mouse.widthMarkIndex < count)
        text = FormatBandWidth(GetBand(mouse.widthMarkIndex));
    else if (mouse.gainMarkIndex >= 0 && mouse.gainMarkIndex < count)
        text = FormatDynamicGain(GetBand(mouse.gainMarkIndex));
    else
        return;
    const YPoint anchor = owner.hintPosition;
    owner.SetHint(text, 0);
    // For a held handle the position found in the loop is put back after SetHint. For the marks,
    // whatever position SetHint leaves stays.
    if (mouse.pointIndex >= 0)
        owner.hintPosition = anchor;
}

} // namespace corvale
