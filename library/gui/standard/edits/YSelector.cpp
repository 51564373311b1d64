#include "gui/standard/edits/YSelector.h"

#include "core/maps/YHashedName.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"
#include "gui/windows/YControlEvent.h"
#include "io/xml/YXMLNode.h"
#include "plugin/properties/YProperty.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// Options' captions keep their own alignment and are drawn from their own placement.
constexpr uint8_t kOptionCaptionPlacement = 0;
// "center,center" on one line, for options read from a definition.
constexpr uint8_t kItemCaptionAlignment = 24;
constexpr int32_t kMetricSelectedBrightnessShift = 34;
constexpr int32_t kSelectorCursor = 4;
// The paint state bit the selected option's caption is drawn with (the pressed look).
constexpr uint8_t kCaptionSelectedState = 0x08;

bool SelectorRectHolds(const YRect& rect, YPoint point) noexcept
{
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

bool SelectorRectIsEmpty(const YRect& rect) noexcept { return rect.right < rect.left || rect.bottom < rect.top; }

uint32_t SelectorWithAlpha(uint32_t color, uint32_t alpha) noexcept { return (color & 0x00FFFFFFu) | (alpha << 24); }

} // namespace

YSelector::YSelector(YControl* parent, const YString& name, YValueProperty* boundValue, bool fillFromValue)
    : YValueControl(parent, name, boundValue, false)
{
    controlType = kControlTypeSelector;
    if (boundValue != nullptr && fillFromValue)
        FillFromValue(*boundValue);
}

YSelector::~YSelector()
{
    ClearOptions();
    ClearGroups();
}

void YSelector::FillFromValue(YValueProperty& source)
{
    const int32_t count = source.GetStepCount();
    for (int32_t i = 0; i < count; ++i)
        AddOption(YSharedCaption(source.GetStepCaption(i), kItemCaptionAlignment));
    const int32_t choice = count < 2 ? 0 : int32_t(std::rint(double(count - 1) * source.GetNormalized()));
    selection.Set(choice);
}

void YSelector::AddOption(const YSharedCaption& caption)
{
    auto option = std::make_unique<YSelectorOption>();
    option->caption = caption;
    option->caption.Edit().placement = kOptionCaptionPlacement;
    options.push_back(std::move(option));
}

void YSelector::AddGroup(const YSharedCaption& caption)
{
    auto group = std::make_unique<YSelectorGroup>();
    group->caption = caption;
    group->firstOption = GetOptionCount();
    groups.push_back(std::move(group));
}

void YSelector::ClearOptions()
{
    options.clear();
    hoverOption = -1;
}

void YSelector::ClearGroups()
{
    groups.clear();
    currentGroup = 0;
    lastSeenSelection = -1;
}

int32_t YSelector::Bound(int32_t index) const noexcept
{
    if ((selectorFlags & kFreeIndex) != 0)
        return index;
    return options.empty() ? 0 : std::clamp(index, 0, GetOptionCount() - 1);
}

void YSelector::SetSelection(const YBoundValue<int32_t>& binding, bool notify)
{
    if (!selection.Assign(binding))
        return;
    const int32_t index = Bound(selection.Get());
    if (index != selection.Get())
        selection.Set(index);
    if (YValueProperty* bound = GetValue())
        bound->SetStep(index);
    Relayout();
    if (notify)
        onChange.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, 0});
}

int32_t YSelector::GetValueChoice() const
{
    const YValueProperty* bound = GetValue();
    if (bound == nullptr)
        return selection.Get();
    const int32_t count = bound->GetStepCount();
    return count < 2 ? 0 : int32_t(std::rint(double(count - 1) * bound->GetNormalized()));
}

void YSelector::StoreSelection(int32_t index)
{
    selection.Set(Bound(index));
    if (YValueProperty* bound = GetValue())
        bound->SetStep(selection.Get());
    Relayout();
}

int32_t YSelector::FindOption(YPoint point) const noexcept
{
    for (int32_t i = 0; i < GetOptionCount(); ++i)
        if (!SelectorRectIsEmpty(options[size_t(i)]->rect) && SelectorRectHolds(options[size_t(i)]->rect, point))
            return i;
    return -1;
}

int32_t YSelector::GroupEnd(int32_t group) const noexcept
{
    return group + 1 < GetGroupCount() ? groups[size_t(group + 1)]->firstOption : GetOptionCount();
}

int32_t YSelector::FindGroupOf(int32_t option) const noexcept
{
    int32_t found = 0;
    for (int32_t g = 0; g < GetGroupCount(); ++g)
        if (groups[size_t(g)]->firstOption <= option)
            found = g;
    return found;
}

// --- Sizes and placement ---------------------------------------------------------------------------

YSize YSelector::MeasureOptions(YDrawer& drawer, int32_t first, int32_t last)
{
    last = std::min(last, GetOptionCount() - 1);
    if (last < 0 || last < first)
        return YSize{drawer.ScaleValue(16), drawer.ScaleValue(16)};
    int32_t w = 0;
    int32_t h = 0;
    for (int32_t i = first; i <= last; ++i)
    {
        int32_t cw = 0;
        int32_t ch = 0;
        options[size_t(i)]->caption.GetSize(drawer, cw, ch);
        w = std::max(w, cw);
        h = std::max(h, ch);
    }
    w += optionMargin;
    h += optionMargin;
    const int32_t n = last - first + 1;
    if ((selectorFlags & kGrid) != 0)
    {
        const int32_t columns = std::max(columnCount, 1);
        return YSize{w * columns, h * ((n + columns - 1) / columns)};
    }
    return YSize{w * n, h};
}

void YSelector::ComputeOwnSize(int32_t& width, int32_t& height)
{
    YControlPaintContext context(this);
    YDrawer& drawer = context.GetDrawer();
    if (GetGroupCount() <= 1)
    {
        const YSize all = MeasureOptions(drawer, 0, GetOptionCount() - 1);
        width = all.width;
        height = all.height;
        return;
    }
    const bool grid = (selectorFlags & kGrid) != 0;
    const int32_t margin = drawer.ScaleValue(captionMargin);
    int32_t runWidth = 0, runHeight = 0, headerWidth = 0, headerHeight = 0, headerWidths = 0, headerHeights = 0;
    for (int32_t g = 0; g < GetGroupCount(); ++g)
    {
        int32_t cw = 0;
        int32_t ch = 0;
        groups[size_t(g)]->caption.GetSize(drawer, cw, ch);
        cw += margin;
        ch += margin;
        headerWidth = std::max(headerWidth, cw);
        headerHeight = std::max(headerHeight, ch);
        headerWidths += cw;
        headerHeights += ch;
        const YSize run = MeasureOptions(drawer, groups[size_t(g)]->firstOption, GroupEnd(g) - 1);
        runWidth = std::max(runWidth, run.width);
        runHeight = std::max(runHeight, run.height);
    }
    if (grid)
    {
        width = std::max(runWidth, headerWidth);
        height = runHeight + headerHeights;
    }
    else
    {
        width = runWidth + headerWidths;
        height = std::max(runHeight, headerHeight);
    }
}

void YSelector::GetResizableAxes(uint8_t& axes)
{
    if ((selectorFlags & kGrid) != 0)
    {
        axes = 3;
        return;
    }
    YValueControl::GetResizableAxes(axes);
}

void YSelector::UpdatePlacement()
{
    YValueControl::UpdatePlacement();
    YRect area = clientRect;
    int32_t first = 0;
    int32_t end = GetOptionCount();
    if (GetGroupCount() > 1)
    {
        if (selection.Get() != lastSeenSelection)
        {
            lastSeenSelection = selection.Get();
            currentGroup = FindGroupOf(selection.Get());
        }
        currentGroup = std::clamp(currentGroup, 0, GetGroupCount() - 1);
        for (auto& option : options)
            option->rect = YRect{0, 0, -1, -1};
        YControlPaintContext context(this);
        YDrawer& drawer = context.GetDrawer();
        const int32_t margin = drawer.ScaleValue(captionMargin);
        const bool grid = (selectorFlags & kGrid) != 0;
        auto extent = [&](int32_t g) {
            int32_t cw = 0;
            int32_t ch = 0;
            groups[size_t(g)]->caption.GetSize(drawer, cw, ch);
            return grid ? ch + margin : cw + margin;
        };
        for (int32_t g = 0; g <= currentGroup; ++g)
        {
            const int32_t e = extent(g);
            YRect& r = groups[size_t(g)]->rect;
            if (grid)
            {
                r = YRect{area.left, area.top, area.right, area.top + e - 1};
                area.top += e;
            }
            else
            {
                r = YRect{area.left, area.top, area.left + e - 1, area.bottom};
                area.left += e;
            }
        }
        for (int32_t g = GetGroupCount() - 1; g > currentGroup; --g)
        {
            const int32_t e = extent(g);
            YRect& r = groups[size_t(g)]->rect;
            if (grid)
            {
                r = YRect{area.left, area.bottom - e + 1, area.right, area.bottom};
                area.bottom -= e;
            }
            else
            {
                r = YRect{area.right - e + 1, area.top, area.right, area.bottom};
                area.right -= e;
            }
        }
        first = groups[size_t(currentGroup)]->firstOption;
        end = GroupEnd(currentGroup);
    }
    const int32_t n = end - first;
    if (n <= 0)
        return;
    const int32_t c = (selectorFlags & kGrid) != 0 ? std::max(columnCount, 1) : n;
    const int32_t r = (n + c - 1) / c;
    const int32_t w = area.right - area.left + 1;
    const int32_t h = area.bottom - area.top + 1;
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t column = i % c;
        const int32_t row = i / c;
        options[size_t(first + i)]->rect = YRect{w * column / c + area.left, h * row / r + area.top,
                                                 w * (column + 1) / c + area.left - 1, h * (row + 1) / r + area.top - 1};
    }
}

// --- Painting ------------------------------------------------------------------------------------------

uint32_t YSelector::ShiftBrightness(uint32_t color, int32_t shift) noexcept
{
    const uint32_t channels[3] = {(color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF};
    const int32_t m = int32_t(std::max({channels[0], channels[1], channels[2]}));
    const uint32_t alpha = color & 0xFF000000u;
    if (m >= 128)
    {
        if (shift >= m)
            return alpha;
        uint32_t out = alpha;
        for (int k = 0; k < 3; ++k)
            out |= (uint32_t(int32_t(channels[k]) * (m - shift) / m) & 0xFF) << (16 - 8 * k);
        return out;
    }
    const int32_t target = std::clamp(m + shift, 0, 255);
    if (m == 0)
        return alpha | uint32_t(target) << 16 | uint32_t(target) << 8 | uint32_t(target);
    uint32_t out = alpha;
    for (int k = 0; k < 3; ++k)
        out |= (uint32_t(int32_t(channels[k]) * target / m) & 0xFF) << (16 - 8 * k);
    return out;
}

uint32_t YSelector::ContrastColor(uint32_t base) noexcept
{
    const uint32_t channels[3] = {(base >> 16) & 0xFF, (base >> 8) & 0xFF, base & 0xFF};
    const uint32_t m = std::max({channels[0], channels[1], channels[2]});
    if (m >= 128)
        return 0xFF000000u;
    if (m == 0)
        return 0xFFFFFFFFu;
    uint32_t out = 0xFF000000u;
    for (int k = 0; k < 3; ++k)
        out |= (channels[k] * 255 / m) << (16 - 8 * k);
    return out;
}

uint32_t YSelector::GetSelectionColor()
{
    uint32_t color = 0xFFFFFFFFu;
    if (YLook* look = GetLook())
        look->ComputeValueColor(color, this, selectionTint, 0);
    return color;
}

void YSelector::Paint(YDrawer& drawer)
{
    uint32_t base = 0xFFFFFFFFu;
    if (YLook* look = GetLook())
        look->GetColor(base, 1, this, GetControlState());
    const uint32_t selected = GetSelectionColor();
    if (GetGroupCount() > 1)
    {
        const uint32_t contrast = ContrastColor(base);
        const uint32_t baseAlpha = base >> 24;
        for (int32_t g = 0; g < GetGroupCount(); ++g)
        {
            const YSelectorGroup& group = *groups[size_t(g)];
            if (SelectorRectIsEmpty(group.rect))
                continue;
            const YRect inset{group.rect.left + 1, group.rect.top + 1, group.rect.right - 1, group.rect.bottom - 1};
            drawer.Rectangle(inset, SelectorWithAlpha(contrast, baseAlpha), 1);
            const uint32_t fillAlpha = (baseAlpha + 1) * (g == currentGroup ? 140u : 100u) / 256u;
            drawer.FillRectangle(inset, SelectorWithAlpha(contrast, fillAlpha), 1);
            group.caption.Draw(drawer, group.rect);
        }
    }
    const int32_t shift = drawer.GetMetric(kMetricSelectedBrightnessShift);
    // The selected option's caption takes the colours that read best over its mark.
    YLook* look = GetLook();
    const bool copy = HasFlag(control_flags::kBackgroundBrightPaint);
    const bool selectedCopy =
        look != nullptr && look->ReadsBetterInAlternateColors(selected) ? !HasFlag(control_flags::kBackgroundBright) : copy;
    for (int32_t i = 0; i < GetOptionCount(); ++i)
    {
        const YSelectorOption& option = *options[size_t(i)];
        if (SelectorRectIsEmpty(option.rect))
            continue;
        uint8_t state = 0;
        drawer.GetState(state);
        const bool isSelected = i == selection.Get();
        if (isSelected)
        {
            if ((selectorFlags & kSelectedCaptionState) != 0)
                drawer.SetState(uint8_t(state | kCaptionSelectedState));
            if (shift != 0)
                drawer.FillGradientByType(option.rect, selected, ShiftBrightness(selected, shift), 2, 1);
            else
                drawer.FillRectangle(option.rect, selected, 1);
            if (frameWidth != 0)
            {
                YStyleFrame frame;
                frame.rect = option.rect;
                frame.borderWidth = frameWidth;
                frame.cornerSize = drawer.ScaleValue(frameCornerSize);
                frame.outlineColor = selected;
                drawer.PaintStyleFrame(frame);
            }
        }
        else if (i == hoverOption)
        {
            drawer.FillRectangle(option.rect, SelectorWithAlpha(selected, ((selected >> 24) + 1) * 30 / 256), 1);
        }
        SetFlag(control_flags::kBackgroundBrightPaint, isSelected ? selectedCopy : copy);
        option.caption.Draw(drawer, option.rect);
        SetFlag(control_flags::kBackgroundBrightPaint, copy);
        if (isSelected)
            drawer.SetState(state);
    }
}

void YSelector::Actualise()
{
    YValueControl::Actualise();
    if (GetValue() == nullptr)
        return;
    const int32_t choice = GetValueChoice();
    if (choice != selection.Get())
        StoreSelection(choice);
}

// --- Input -------------------------------------------------------------------------------------------

int32_t YSelector::HandleEvent(YControlEvent& event)
{
    const YPoint local{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y};
    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
        if (SelectorRectHolds(clientRect, local))
        {
            const int32_t option = FindOption(local);
            if (option >= 0)
                SetSelection(option, true);
            else if (GetGroupCount() > 1)
                for (int32_t g = 0; g < GetGroupCount(); ++g)
                    if (SelectorRectHolds(groups[size_t(g)]->rect, local))
                    {
                        currentGroup = g;
                        Relayout();
                        break;
                    }
        }
        [[fallthrough]];
    case YControlEvent::kMouseMove:
    {
        const int32_t over = FindOption(local);
        if (over != hoverOption)
        {
            hoverOption = over;
            Invalidate();
        }
        return 1;
    }
    case YControlEvent::kRightUp:
        if (ResetToDefault(event))
            SetSelection(GetValueChoice(), true);
        return 1;
    case YControlEvent::kMouseLeave:
        if (hoverOption >= 0)
        {
            hoverOption = -1;
            Invalidate();
        }
        break;
    case YControlEvent::kKeyDown:
        if (event.key == virtual_keys::kRight || event.key == virtual_keys::kLeft)
        {
            const int32_t current = selection.Get();
            if (event.key == virtual_keys::kRight && current < GetOptionCount() - 1)
                SetSelection(current + 1, true);
            else if (event.key == virtual_keys::kLeft && current > 0 && GetOptionCount() > 0)
                SetSelection(current - 1, true);
            return 1;
        }
        break;
    case YControlEvent::kKeyUp:
        if (event.key == virtual_keys::kRight || event.key == virtual_keys::kLeft)
            return 1;
        break;
    default:
        break;
    }
    // The selector's own clicks and keys above; the value control's editing does not apply.
    return YControl::HandleEvent(event);
}

int32_t YSelector::GetCursor(YPoint point, void*& customCursor)
{
    (void)point;
    customCursor = nullptr;
    return kSelectorCursor;
}

// --- Definition and window state -----------------------------------------------------------------------

void YSelector::LoadDefinition(const YXMLNode& definition)
{
    YStatic::LoadDefinition(definition);
    for (const YXMLNode* child = definition.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        if (child->GetName() == "item")
            AddOption(YSharedCaption(child->GetValue().GetString(), kItemCaptionAlignment));
}

YControl* YSelector::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* selector = new YSelector(owner, YString(), nullptr, false);
    selector->LoadDefinition(element);
    return selector;
}

bool YSelector::SaveWindowState(YXMLNode& element)
{
    YControl::SaveWindowState(element);
    element.SetAttribute(YHashedName("selected"), YVariant(selection.Get()));
    return true;
}

void YSelector::LoadWindowState(YXMLNode& element)
{
    const YXMLAttribute* stored = element.FindAttribute(YHashedName("selected"));
    if (stored == nullptr)
    {
        YValueControl::LoadWindowState(element);
        return;
    }
    const int32_t wanted = stored->GetValue().GetInt();
    YControl::LoadWindowState(element);
    const int32_t index = options.empty() ? 0 : std::clamp(wanted, 0, GetOptionCount() - 1);
    if (index != selection.Get())
        StoreSelection(index);
}

} // namespace corvale
