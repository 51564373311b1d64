/*
 * Keeps a window, given by a start and a length in real numbers, inside a total range and mirrors
 * it on a scroll bar and buttons. Loading, binding, built-in zooming and dragging the bar change
 * the stored numbers first; Update then corrects them, moves the bar without its event and enables
 * the buttons. The way back is the bar's change event, from which OnBarChanged turns bar units
 * into a position. The lock is reached through a pointer, so the lock button and a view that
 * shares it see one flag.
 */
#include "gui/standard/containers/YZoomer.h"

#include "core/maps/YHashedName.h"
#include "gui/controls/YCaption.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/standard/containers/YScrollBar.h"
#include "gui/standard/YStandardHelp.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace corvale
{

namespace cf = control_flags;

namespace
{

// One more than kBarUnits: a page of this length marks a window that covers the whole range.
constexpr double kBarLength = 1073741824.0; // 2^30
constexpr int32_t kIconZoomIn = 82;
constexpr int32_t kIconZoomOut = 83;
constexpr int32_t kIconZoomDefault = 84;
constexpr int32_t kIconLock = 61;

// Bar units held to 0 .. limit; NaN gives 0.
int32_t ToBarUnits(double units, double limit) noexcept
{
    // The test is written negated because NaN compares false; converting NaN or a value out of
    // range to an integer is undefined. The limit itself must therefore fit in int32_t, as the
    // 2^30 used by Update does.
    if (!(units > 0.0))
        return 0;
    return static_cast<int32_t>(std::min(units, limit));
}

// A finite number attribute into the value; anything else leaves it.
void ReadZoomerNumber(const YXMLNode& node, const char* name, double& value)
{
    if (const YXMLAttribute* found = node.FindAttribute(YHashedName(name)); found != nullptr)
    {
        const double read = found->GetValue().GetDouble();
        if (std::isfinite(read))
            value = read;
    }
}

void ReadZoomerNumber(const YXMLNode& node, const char* name, YBoundValue<double>& value)
{
    // Starts from the current value, so a missing or non-finite attribute writes back what was
    // there.
    double read = value.Get();
    ReadZoomerNumber(node, name, read);
    value.Set(read);
}

} // namespace

YZoomer::YZoomer(YControl* parent, const YString& name) : YControl(parent, name)
{
    // The in-class values give the range 0 .. 1 with the window over all of it; the public
    // constructor and LoadDefinition replace them before their Update.
    controlType = 0; // "empty"
    SetFlag(cf::kTabStop, false);
    minimumSize = 0.1;
}

YZoomer::YZoomer(YControl* parent, const YString& name, int32_t orientation, double minimumValue,
                 double maximumValue, uint32_t buttons, double minimumWindow)
    : YZoomer(parent, name)
{
    minimum = minimumValue;
    maximum = maximumValue;
    minimumSize = minimumWindow;
    position.Set(minimum);
    pageSize.Set(maximum - minimum);
    // The children must exist before Update, which is what gives the bar its range and the buttons
    // their enabled state.
    CreateChildren(orientation == YScrollBar::kHorizontal, buttons);
    Update(false);
}

YZoomer::~YZoomer() = default;

YControl* YZoomer::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* zoomer = new YZoomer(owner, YString());
    zoomer->LoadDefinition(element);
    return zoomer;
}

void YZoomer::CreateChildren(bool horizontal, uint32_t buttons)
{
    scrollBar = new YScrollBar(this, YString(kLiteral, "ScrollBar"), horizontal ? YScrollBar::kHorizontal : 0, 0,
                               100, 0, 10);
    SetClientControl(this, scrollBar);
    // Only changes the bar reports come back through this event; Update sets the bar with
    // notification off, so the two do not call each other in a loop.
    scrollBar->onChange.Subscribe(this, &YZoomer::OnBarChanged);
    if ((buttons & kDefaultButton) != 0)
        defaultButton = AddButton(horizontal, YString(kLiteral, "ZoomDefault"), kIconZoomDefault,
                                  &YZoomer::OnDefaultClick, nullptr);
    if ((buttons & kZoomOutButton) != 0)
        zoomOutButton =
            AddButton(horizontal, YString(kLiteral, "ZoomOut"), kIconZoomOut, &YZoomer::OnZoomOutClick, nullptr);
    if ((buttons & kZoomInButton) != 0)
        zoomInButton =
            AddButton(horizontal, YString(kLiteral, "ZoomIn"), kIconZoomIn, &YZoomer::OnZoomInClick, nullptr);
    if ((buttons & kLockButton) != 0)
        lockButton = AddButton(horizontal, YString(kLiteral, "ZoomLock"), kIconLock, &YZoomer::OnLockClick, lock);
}

YButton* YZoomer::AddButton(bool horizontal, const YString& buttonName, int32_t icon,
                            void (YZoomer::*onClick)(const YButtonValuePayload&), bool* switchValue)
{
    YSharedCaption caption;
    YCaption& shown = caption.Edit();
    shown.SetIcon(icon);
    if (horizontal)
    {
        shown.spacingX = 4;
        shown.flags = uint16_t(shown.flags | YCaption::kOwnSpacingX);
    }
    else
    {
        shown.spacingY = 4;
        shown.flags = uint16_t(shown.flags | YCaption::kOwnSpacingY);
    }
    auto* button = new YButton(this, buttonName, caption);
    button->onClick.Subscribe(this, onClick);
    button->ShowBackground(false);
    button->SetFlag(cf::kTabStop, false);
    auto* side = new YSideLayout(this, horizontal ? 1 : 3);
    side->Add(button);
    if (switchValue != nullptr)
    {
        // The button switches the lock variable itself, which is why OnLockClick has no flag to
        // flip. When the lock pointer moves, BindLock has to call MakeSwitchable again.
        button->MakeSwitchable(YBoolReference::Shared(switchValue));
        // While switched on the icon shows in the style's colour 2.
        YSharedCaption switched = caption;
        YCaption& alternate = switched.Edit();
        alternate.colorIndex = 2;
        alternate.maskColorIndex = 2;
        button->SetAlternateCaption(switched);
    }
    return button;
}

void YZoomer::LoadDefinition(const YXMLNode& definition)
{
    YControl::LoadDefinition(definition);
    bool vertical = true;
    if (const YXMLAttribute* found = definition.FindAttribute(YHashedName("vertical")); found != nullptr)
        vertical = found->GetValue().GetBool();
    ReadZoomerNumber(definition, "mmin", minimum);
    ReadZoomerNumber(definition, "mmax", maximum);
    ReadZoomerNumber(definition, "minpagesize", minimumSize);
    ReadZoomerNumber(definition, "pagesize", pageSize);
    ReadZoomerNumber(definition, "position", position);
    // Loading a second definition keeps the existing children, so its "vertical" has no effect
    // then; the numbers are still taken over by Update.
    if (scrollBar == nullptr)
        CreateChildren(!vertical, kAllButtons);
    Update(false);
}

void YZoomer::BuildHelp(YXMLNode& help)
{
    YControl::BuildHelp(help);
    SetHelpDescription(help, "Zoomer", "Zoomer provides a simple way to zoom and move in an enlargeable view. ");
    for (const char* line : {"<control><img icon=zoomin> Plus button</control> zooms-in.",
                             "<control><img icon=zoomout> Minus button</control> zooms-out.",
                             "<control><img icon=zoomdefault> Zoom default button</control> zooms to the default "
                             "ratio, which typically means full zoom-out.",
                             "<control><img icon=lock> Lock button</control> locks the zoom ratio."})
        help.AddSubItem(YString(kLiteral, "controlitem").GetRef())->SetValue(YVariant(YString(line)));
}

bool YZoomer::SaveWindowState(YXMLNode& element)
{
    YControl::SaveWindowState(element);
    element.SetAttribute("mmin", YVariant(minimum));
    element.SetAttribute("mmax", YVariant(maximum));
    element.SetAttribute("pos", YVariant(position.Get()));
    element.SetAttribute("pagesize", YVariant(pageSize.Get()));
    return true;
}

void YZoomer::LoadWindowState(YXMLNode& element)
{
    YControl::LoadWindowState(element);
    // State files are outside bytes: only finite numbers are taken.
    ReadZoomerNumber(element, "pagesize", pageSize);
    // The window state uses "pos" where the definition uses "position". The numbers are read
    // without checks against each other, since the one Update at the end fits the window to the
    // range once all four are in.
    ReadZoomerNumber(element, "pos", position);
    ReadZoomerNumber(element, "mmax", maximum);
    ReadZoomerNumber(element, "mmin", minimum);
    Update(false);
}

void YZoomer::SetView(double newMinimum, double newMaximum, double newPosition, double newSize, bool notify)
{
    minimum = newMinimum;
    maximum = newMaximum;
    position.Set(newPosition);
    pageSize.Set(newSize);
    Update(notify);
}

// The corrected position and size are written back, so variables shared with a view can change
// here even when notify is false.
void YZoomer::Update(bool notify)
{
    const double range = GetRange();
    // The minimum size is applied last and wins over a smaller range. The start depends on the
    // corrected size, so it comes second, and there the lower end wins. Example: range 0 .. 10,
    // position 9.5, size 2 gives size 2 and start 8.
    const double size = std::max(std::min(range, pageSize.Get()), minimumSize);
    const double start = std::max(std::min(maximum - size, position.Get()), minimum);
    pageSize.Set(size);
    position.Set(start);
    if (scrollBar != nullptr)
    {
        // A range of almost zero would make the division blow up, so the scale of a range of 1 is
        // used.
        const double scale = std::fabs(range) < 1e-10 ? double(kBarUnits) : double(kBarUnits) / range;
        // A window over the whole range fills the whole bar (its 2^30 units; the scale alone gives
        // one unit less), so that the bar is inactive then.
        const int32_t page = size >= range
                                 ? int32_t(kBarLength)
                                 : std::max(ToBarUnits(std::floor(std::max(size * scale, 1.0) + 0.5), kBarLength), 1);
        // The limit keeps first + page within 2^30. Example: range 0 .. 10, start 8, size 2 gives
        // a page of 214748365 and a first unit of 858993458, just under the limit of 858993459.
        const int32_t first = ToBarUnits((start - minimum) * scale, kBarLength - page);
        // The bar's own change event does not run; its range setter shows or hides it by its
        // activity (a page below 2^30) and repaints it.
        scrollBar->SetRange(0, kBarUnits, first, page, false);
    }
    // The clamping above makes the size exactly equal to the minimum size or the range at the
    // ends, so plain comparisons are enough to disable a button that could do nothing more.
    const bool unlocked = !*lock;
    if (zoomInButton != nullptr)
        zoomInButton->SetEnabled(size > minimumSize && unlocked);
    for (YButton* button : {zoomOutButton, defaultButton})
        if (button != nullptr)
            button->SetEnabled(size < range && unlocked);
    if (notify)
    {
        ExecuteOnChange();
        if (linkedControl != nullptr)
            linkedControl->Invalidate();
    }
}

void YZoomer::ZoomAboutCentre(bool in)
{
    // Both old values are taken before a custom handler can change the size.
    const double oldPosition = position.Get();
    const double oldSize = pageSize.Get();
    if ((zoomFlags & kCustomZoom) != 0)
    {
        (in ? onZoomIn : onZoomOut).ExecuteImmediately(YZoomerPayload{nullptr, this, 0});
        // The handler has set only the size; half the difference moves the start so that the
        // centre stays. Example: position 2, size 10, new size 6 gives position 4, with the centre
        // at 7 both times.
        position.Set(oldPosition + (oldSize - pageSize.Get()) * 0.5);
        return;
    }
    if (in)
    {
        // With factor 0.8, position 0 and size 10 become position 1 and size 8. Zooming out from
        // there divides 8 by 0.8 and moves back by 0.1 * 10, so the two steps undo each other
        // until Update clamps.
        position.Set(oldPosition + (0.5 - 0.5 * zoomFactor) * oldSize);
        pageSize.Set(oldSize * zoomFactor);
    }
    else
    {
        const double newSize = oldSize / zoomFactor;
        pageSize.Set(newSize);
        position.Set(oldPosition - 0.5 * (1.0 - zoomFactor) * newSize);
    }
}

void YZoomer::ZoomIn(bool notify, bool force)
{
    if (*lock && !force)
        return;
    ZoomAboutCentre(true);
    Update(notify);
}

void YZoomer::ZoomOut(bool notify, bool force)
{
    if (*lock && !force)
        return;
    ZoomAboutCentre(false);
    Update(notify);
}

void YZoomer::ZoomInAt(double value, bool notify, bool force)
{
    if (*lock && !force)
        return;
    if ((zoomFlags & kCustomZoom) != 0)
    {
        // The handler has to set the position as well as the size and show the result: unlike
        // zooming about the centre, this path neither moves the window nor calls Update.
        onZoomIn.ExecuteImmediately(YZoomerPayload{nullptr, this, 0});
        return;
    }
    // Keeps the value at the same relative place in the window. Example: position 2, size 10,
    // value 5, factor 0.8 gives position 2.6 and size 8; the value lies 30 percent into the window
    // before and after.
    position.Set((position.Get() - value) * zoomFactor + value);
    pageSize.Set(pageSize.Get() * zoomFactor);
    Update(notify);
}

void YZoomer::ZoomOutAt(double value, bool notify, bool force)
{
    if (*lock && !force)
        return;
    if ((zoomFlags & kCustomZoom) != 0)
    {
        onZoomOut.ExecuteImmediately(YZoomerPayload{nullptr, this, 0});
        return;
    }
    pageSize.Set(pageSize.Get() / zoomFactor);
    position.Set((position.Get() - value) / zoomFactor + value);
    Update(notify);
}

void YZoomer::Scroll(int32_t steps, bool notify)
{
    if (scrollBar == nullptr)
        return;
    // Counted in 64 bits because the absolute value of the smallest int32_t does not fit in 32;
    // the sum below is also formed in 64 bits before it is clamped.
    const int64_t count = std::llabs(int64_t(steps));
    for (int64_t i = 0; i < count; ++i)
    {
        const int64_t step = scrollBar->GetLineStep();
        const int64_t moved = int64_t(scrollBar->GetPosition()) + (steps < 0 ? step : -step);
        // At an end the remaining steps change nothing.
        if (!scrollBar->SetPosition(int32_t(std::clamp<int64_t>(moved, 0, kBarUnits)), notify))
            break;
    }
}

void YZoomer::BindLock(const YBoolReference& reference, bool notify)
{
    (void)notify;
    bool* before = lock;
    // Reads through the old pointer, so a variable shared until now must still exist when the lock
    // is bound elsewhere.
    const bool wasLocked = *lock;
    if (reference.shared != nullptr)
        lock = reference.shared;
    else if (reference.copyStart)
        *lock = reference.start;
    else
        lock = &ownLock;
    if (lock != before || *lock != wasLocked)
        Update(false);
    if (lockButton != nullptr)
    {
        // The button was made over the earlier pointer and would go on switching that flag.
        lockButton->MakeSwitchable(YBoolReference::Shared(lock));
        lockButton->Invalidate();
    }
}

void YZoomer::BindView(const YBoundValue<double>& newPosition, const YBoundValue<double>& newSize, bool notify)
{
    // Two separate statements, because joining the calls with || would skip the size whenever the
    // position changed. One Update follows both, so the new position is not clamped against the
    // old size.
    const bool movedPosition = position.Assign(newPosition);
    const bool resized = pageSize.Assign(newSize);
    if (movedPosition || resized)
        Update(notify);
}

void YZoomer::SetPosition(const YBoundValue<double>& value, bool notify)
{
    // Update clamps at once against the current size. With range 0 .. 10 and size 10, position 4
    // becomes 0, so a narrower window needs its size set first, or BindView for both.
    if (position.Assign(value))
        Update(notify);
}

void YZoomer::SetSize(const YBoundValue<double>& value, bool notify)
{
    if (pageSize.Assign(value))
        Update(notify);
}

void YZoomer::OnBarChanged(const YControlNotifyPayload&)
{
    // The inverse of the scaling in Update: half of the bar's units over a range of 0 .. 10 gives
    // a position of about 5.
    position.Set(double(scrollBar->GetPosition()) * (1.0 / double(kBarUnits)) * GetRange() + minimum);
    Update(true);
}

void YZoomer::OnDefaultClick(const YButtonValuePayload&)
{
    if (*lock)
        return;
    pageSize.Set(GetRange());
    position.Set(minimum);
    Update(true);
}

void YZoomer::OnZoomInClick(const YButtonValuePayload&) { ZoomIn(true, false); }

void YZoomer::OnZoomOutClick(const YButtonValuePayload&) { ZoomOut(true, false); }

// The button has already switched the shared flag; Update only brings the enabled state of the
// zoom buttons in line with it.
void YZoomer::OnLockClick(const YButtonValuePayload&) { Update(false); }

} // namespace corvale
