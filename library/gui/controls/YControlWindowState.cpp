// The saved state of windows and their controls: collapsed states, window position, size and
// maximised state, checked items and the same for every named sub-control, in one document per
// window ("Window_{0}.winstate" in the user data folder) and inside presets.

#include "gui/controls/YControl.h"

#include "core/YException.h"
#include "core/strings/YFormatScanner.h"
#include "core/strings/YFormatter.h"
#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"
#include "io/files/YFile.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace corvale
{

namespace cf = control_flags;

namespace
{

const char* const kStateRootName = "ControlState";

// States are stored under the control's name, so a control with an empty name or the placeholder
// name takes no part in saving or loading.
bool IsNamed(const YString& controlName)
{
    return !controlName.IsEmpty() && !(controlName == "IDNotDefined");
}

// A saved coordinate as a pixel count; numbers far outside any screen are held at a bound so
// that the arithmetic that follows cannot overflow.
int32_t ToPixels(double value)
{
    constexpr double kBound = 1.0e8;
    // Only a NaN differs from itself. It has to be caught here, because clamping would not give it
    // a usable value for the rounding.
    if (!(value == value))
        return 0;
    return static_cast<int32_t>(std::lround(std::clamp(value, -kBound, kBound)));
}

// "x,y", or "x;y" when the comma form does not give two fields; numbers that do not parse stay 0.
YPoint ParsePair(const YString& text)
{
    double first = 0.0;
    double second = 0.0;
    ScanNumberPair(text, first, second);
    return YPoint{ToPixels(first), ToPixels(second)};
}

// The start of an extent moved left so that the extent ends at high at the latest, then right so
// that it starts at low at the earliest (an extent longer than the range sticks out past high).
int64_t FitInside(int64_t start, int64_t extent, int32_t low, int32_t high)
{
    // With a range of 0 to 1919, a start of 1800 and an extent of 400 give 1520. An extent of 2500
    // first gives -580, and the next check brings it to 0.
    if (start + extent - 1 > high)
        start = int64_t(high) - extent + 1;
    if (start < low)
        start = low;
    return start;
}

// Writes the comma form that ParsePair tries first.
YString FormatPair(int32_t first, int32_t second)
{
    YFormatter formatter("{0.6},{1.6}");
    formatter.AddInteger(first).AddInteger(second);
    return formatter.GetResult();
}

// The result is finite and above zero, so callers can multiply and divide by it. A missing look or
// an unusable factor counts as 1.
double StyleScale(const YControl& control)
{
    YLook* look = control.GetLook();
    const double scale = look != nullptr ? look->GetScaleFactor() : 1.0;
    return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

} // namespace

// Turns a window name into one usable inside a file name, character by character, so the length
// stays the same: "Main/Tools:1" becomes "Main_Tools_1". Letters outside ASCII become underscores
// too.
YString YControl::SanitizeWindowName(const YString& windowName)
{
    YString result;
    for (int32_t i = 0; i < windowName.GetLength(); ++i)
    {
        const char16_t c = windowName.GetAt(i);
        // A dot is kept except as the first character, so ".main" becomes "_main".
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           c == u' ' || c == u'_' || c == u'-' || (c == u'.' && i > 0);
        result.Append(plain ? c : u'_');
    }
    return result;
}

YString YControl::GetWindowStateFilePath() const
{
    YFormatter formatter("Window_{0}.winstate");
    formatter.AddString(SanitizeWindowName(name));
    return GetUserDataFilePath(formatter.GetResult());
}

// Returns 0 when a state was loaded and 1 when there is no file or reading failed. What
// LoadWindowState applied before a failure stays applied.
int32_t YControl::LoadStateFile()
{
    try
    {
        const YString path = GetWindowStateFilePath();
        if (!YFile::Exists(path))
            return 1;
        YXMLNode root;
        YXMLNode::LoadFromFile(root, path);
        LoadWindowState(root);
        return 0;
    }
    catch (const YException&)
    {
        return 1;
    }
    catch (const std::bad_alloc&)
    {
        return 1;
    }
}

int32_t YControl::SaveWindowStateFile()
{
    try
    {
        // Each save starts from a new root, so nothing from an earlier file is carried over.
        YXMLNode root(kStateRootName);
        SaveWindowState(root);
        YXMLNode::SaveToFile(root, GetWindowStateFilePath(), true);
        return 0;
    }
    catch (const YException&)
    {
        return 1;
    }
}

// Returns whether anything was written. The call for the parent uses this to drop the sub-item of
// a child that has nothing to save.
bool YControl::SaveWindowState(YXMLNode& element)
{
    bool wrote = false;
    if (HasFlag(cf::kCollapsable))
    {
        element.SetAttribute("collapsed", YVariant(int8_t(IsCollapsed() ? 1 : 0)));
        wrote = true;
    }
    if (IsTopLevelWindow())
    {
        if (HasFlag(cf::kSaveWindowPos))
        {
            element.SetAttribute("WindowPos", YVariant(FormatPair(position.x, position.y)));
            wrote = true;
        }
        if (HasFlag(cf::kSaveWindowSize))
        {
            const YSize shown = GetEffectiveSize();
            // The size is stored without the scale factor, the position in pixels. A width of 600
            // at factor 1.5 is saved as 400 and comes back as 800 at factor 2.
            const double unscale = 1.0 / StyleScale(*this);
            element.SetAttribute("WindowSize", YVariant(FormatPair(ToPixels(shown.width * unscale),
                                                                   ToPixels(shown.height * unscale))));
            if (IsNativeMaximized())
                element.SetAttribute("maximized", YVariant(int32_t(1)));
            else
                element.RemoveAttribute("maximized");
            wrote = true;
        }
    }
    if (HasFlag(cf::kSaveSubControlState))
    {
        // SaveItemStates stands first in the expression because behind a true wrote it would be
        // skipped.
        wrote = SaveItemStates(element) || wrote;
        for (YControl* child : children)
        {
            if (!child->HasFlag(cf::kEnableSaveState) || !IsNamed(child->name))
                continue;
            YXMLNode* sub = element.GetOrAddSubItem(child->name);
            if (child->SaveWindowState(*sub))
                wrote = true;
            else
                element.RemoveSubItem(sub);
        }
    }
    return wrote;
}

void YControl::LoadWindowState(YXMLNode& element)
{
    if (HasFlag(cf::kCollapsable))
    {
        // A missing attribute expands the control. The collapsed state is set before
        // LoadWindowPlacement, which depends on it.
        const YXMLAttribute* attribute = element.FindAttribute("collapsed");
        SetCollapsed(attribute != nullptr && attribute->GetValue().GetInt64() != 0);
    }
    if (HasFlag(cf::kSaveSubControlState))
        LoadItemStates(element);

    if (IsTopLevelWindow() && (HasFlag(cf::kSaveWindowPos) || HasFlag(cf::kSaveWindowSize)))
        LoadWindowPlacement(element);

    if (HasFlag(cf::kSaveSubControlState))
    {
        // The count is read again in each pass, so a list that shrinks while a child loads its
        // state is not read past its end.
        for (int32_t i = 0; i < children.Count(); ++i)
        {
            YControl* child = children[i];
            if (!child->HasFlag(cf::kEnableSaveState) || !IsNamed(child->name))
                continue;
            YXMLNode* sub = element.FindSubItem(child->name);
            if (sub != nullptr)
                child->LoadWindowState(*sub);
            else
                child->LoadDefaultWindowState();
        }
    }
}

void YControl::LoadWindowPlacement(YXMLNode& element)
{
    // Only an expanded window that may be maximised and resized in both directions takes the saved
    // maximised state.
    if ((helpFlags & cf::kHelpAllowsMaximize) != 0 && !IsCollapsed() && HasFlag(cf::kResizableX) &&
        HasFlag(cf::kResizableY))
    {
        const YXMLAttribute* maximized = element.FindAttribute("maximized");
        if (maximized != nullptr && maximized->GetValue().GetInt64() != 0)
        {
            if (HasFlag(cf::kNativeWindow))
            {
                ReleaseCaptureChain();
                MaximizeNativeWindow();
            }
            windowByte = 0;
            SetFlag(cf::kFrameState, false);
            SetFlag(cf::kPositionFromState, true);
            // Saved position and size are left unread for a maximised window.
            return;
        }
    }
    // Without a saved position nothing is placed, even if a size was saved.
    const YXMLAttribute* savedPosition = element.FindAttribute("WindowPos");
    if (savedPosition == nullptr)
        return;
    const YPoint origin = ParsePair(savedPosition->GetValue().GetString());
    // size and minimalSize are used below, so they must be current.
    if (!HasFlag(cf::kSizesCurrent))
        ComputeSizes();

    const double scale = StyleScale(*this);
    int64_t left = origin.x;
    int64_t top = origin.y;
    int64_t right = 0;
    int64_t bottom = 0;
    if (const YXMLAttribute* savedSize = element.FindAttribute("WindowSize"))
    {
        const YPoint logical = ParsePair(savedSize->GetValue().GetString());
        // Edges are inclusive: left 100 and a saved width of 400 at factor 1.5 give 600 pixels and
        // a right edge of 699.
        right = left + ToPixels(logical.x * scale) - 1;
        bottom = top + ToPixels(logical.y * scale) - 1;
    }
    else
    {
        right = left + size.width - 1;
        bottom = top + size.height - 1;
    }

    // The work area is looked up at the saved position, so the limits are those that apply there.
    const YRect work = GetWorkAreaAt(origin);
    int64_t width = right - left + 1;
    int64_t height = bottom - top + 1;
    if (!work.IsEmpty())
    {
        // The start is moved before the extent is cut. On an area from 0 to 1919, a width of 2500
        // gives left 0 and then a width of 1920.
        left = FitInside(left, width, work.left, work.right);
        top = FitInside(top, height, work.top, work.bottom);
        width = std::min<int64_t>(width, int64_t(work.right) - work.left + 1);
        height = std::min<int64_t>(height, int64_t(work.bottom) - work.top + 1);
    }
    position = YPoint{static_cast<int32_t>(left), static_cast<int32_t>(top)};
    // The limits make the conversion to 32 bits fit, and a negative extent becomes 0 before the
    // minimum raises it.
    YSize applied{static_cast<int32_t>(std::clamp<int64_t>(width, 0, kUnlimited)),
                  static_cast<int32_t>(std::clamp<int64_t>(height, 0, kUnlimited))};
    // A saved size below the minimum (an older layout, a damaged file) grows to it.
    applied = YSize{std::max(applied.width, minimalSize.width), std::max(applied.height, minimalSize.height)};
    // The expanded size is stored before the collapsed case changes applied, so a collapsed window
    // can later open at its saved size.
    size = applied;
    if (IsCollapsed())
    {
        if (YLook* look = GetLook())
            look->GetFrameExtent(collapsedSize, this);
        applied = YSize{std::max(applied.width, collapsedSize.width), collapsedSize.height};
    }
    // An expanded window already has this size, so the call returns early and MoveNativeWindow
    // below does the work. For a collapsed one it leaves size alone and lays the window out if
    // applied differs.
    SetWindowSize(applied);
    if (!work.IsEmpty())
    {
        // The size shown can exceed the saved one (a collapsed size, a minimal size): the window
        // moves back inside the work area for the size it shows.
        const YSize shown = GetEffectiveSize();
        position.x = static_cast<int32_t>(FitInside(position.x, shown.width, work.left, work.right));
        position.y = static_cast<int32_t>(FitInside(position.y, shown.height, work.top, work.bottom));
    }
    MoveNativeWindow();
    SetFlag(cf::kPositionFromState, true);
}

// Changes no state of this control. It only passes the call down to the children that could have
// been saved.
void YControl::LoadDefaultWindowState()
{
    for (YControl* child : children)
        if (IsNamed(child->name) && child->HasFlag(cf::kEnableSaveState))
            child->LoadDefaultWindowState();
}

void YControl::SavePresetState(YXMLNode& preset)
{
    const bool subControls = HasFlag(cf::kSaveSubControlState);
    // A preset includes the sub-controls even when the window's own state file leaves them out;
    // the flag returns to its old value on success and on failure.
    SetFlag(cf::kSaveSubControlState, true);
    try
    {
        SaveWindowState(*preset.GetOrAddSubItem("state"));
    }
    catch (...)
    {
        SetFlag(cf::kSaveSubControlState, subControls);
        throw;
    }
    SetFlag(cf::kSaveSubControlState, subControls);
}

void YControl::LoadPresetState(YXMLNode& preset)
{
    const bool savePosition = HasFlag(cf::kSaveWindowPos);
    const bool saveSize = HasFlag(cf::kSaveWindowSize);
    const bool subControls = HasFlag(cf::kSaveSubControlState);
    // The laid-out flag belongs to the window, or to the control itself when it has none.
    YControl* const owner = window != nullptr ? window : this;
    const bool laidOut = owner->HasFlag(cf::kLaidOut);
    const bool wasCollapsed = IsCollapsed();
    auto restore = [&] {
        SetFlag(cf::kSaveWindowPos, savePosition);
        SetFlag(cf::kSaveWindowSize, saveSize);
        SetFlag(cf::kSaveSubControlState, subControls);
        owner->SetFlag(cf::kLaidOut, laidOut);
    };
    // With both placement flags off, LoadWindowState skips LoadWindowPlacement, so a preset
    // neither moves nor resizes the window.
    SetFlag(cf::kSaveWindowPos, false);
    SetFlag(cf::kSaveWindowSize, false);
    SetFlag(cf::kSaveSubControlState, true);
    // With the window marked as not laid out, SetSize on its controls only stores values during
    // the load; the layout follows once at the end.
    owner->SetFlag(cf::kLaidOut, false);
    try
    {
        LoadWindowState(*preset.GetOrAddSubItem("state"));
    }
    catch (...)
    {
        restore();
        throw;
    }
    restore();
    // Loading applied the preset's collapsed state to this control as well. It goes back to what
    // it was, while the sub-controls keep theirs.
    if (IsCollapsed() != wasCollapsed)
        SetCollapsed(wasCollapsed);
    // These run after restore so that they find the window's own laid-out flag again.
    Actualise();
    Relayout();
}

} // namespace corvale
