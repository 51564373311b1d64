/*
 * Builds, links and tears down the nodes of the control tree, and runs windows modally or
 * modeless. A constructor sets the defaults first and then links the control to its parent, from
 * which the window pointer, module and colour come down. Focus, hover, capture and tab links are
 * plain pointers between nodes, so moving or destroying a control has to clear them before the
 * tree changes hands. The modal runs share the modal result and the modal-loop flag with
 * HideWindow, and the owner window gets its pointer state reset around them. Captions, layouts and
 * items are kept here too, the latter two as owned arrays.
 */
#include "gui/controls/YControl.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "gui/controls/YControlItem.h"
#include "gui/controls/YLayout.h"
#include "gui/controls/YWindowPainter.h"
#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindows.h"
#include "core/maps/YHashedName.h"
#include "io/xml/YXMLNode.h"
#include "module/YControlTypeRegistry.h"
#include "module/YSharedResources.h"

#include <algorithm>
#include <vector>

namespace corvale
{

namespace cf = control_flags;

YControl::YControl()
{
    // IsCollapsed reads through this pointer without a null check, so it must be set before
    // anything else can ask.
    collapsed.cell = &collapsed.value;
    InitDefaults();
}

YControl::YControl(YControl* parentControl, const YString& controlName)
{
    collapsed.cell = &collapsed.value;
    InitDefaults();
    // The name comes after InitDefaults, which writes "IDNotDefined" into it. Construct comes
    // last, so that the parent's colorize replaces the default one.
    name = controlName;
    Construct(parentControl);
}

void YControl::Construct(YControl* parentControl)
{
    if (parentControl == nullptr)
        throw YException(YString(kLiteral, "A control needs a parent."), kErrorGeneral);
    module = parentControl->module;
    // A child of a window container becomes its own window and keeps a null parent. It is in no
    // children array, so the container's destructor does not delete it.
    if (parentControl->HasFlag(control_flags::kWindowContainer))
    {
        window = this;
    }
    else
    {
        parent = parentControl;
        window = parentControl->window;
        parentControl->children.Add(this);
    }
    colorize = parentControl->colorize;
    position = YPoint{};
}

void YControl::InitDefaults()
{
    name = YString(kLiteral, "IDNotDefined");
    // The top two bits of byte 11 survive a reset, so they are read before the loop overwrites
    // them. In a new control they are still zero and only the defaults count.
    const uint8_t keptB11 = flags[11] & 0xC0;
    for (int32_t i = 0; i < control_flags::kFlagBytes; ++i)
        flags[i] = control_flags::kDefaults[i];
    flags[11] = uint8_t(control_flags::kDefaults[11] | keptB11);
    if (GetDocumentationExportMode() != 0)
        SetFlag(control_flags::kDocumentationExport, true);
    position = YPoint{};
    size = YSize{};
    minimalSize = YSize{};
    maximalSize = YSize{kUnlimited, kUnlimited};
    minimalClientSize = YSize{};
    collapsedSize = YSize{};
    layoutRatio = YPoint{100, 100};
    layoutBorder = YPoint{};
    effectiveLayoutBorder = YPoint{};
    layoutPlacement = 1;
    proportionFactor = 1.0f;
    // Only the own value is reset. The cell pointer stays as it is, so a control that shares
    // another's collapsed state goes on sharing it.
    collapsed.value = 0;
    collapsed.set = 1;
    for (YRect& rect : layoutRects)
        rect = YRect{};
    for (YRect& rect : placementRects)
        rect = YRect{};
    captionType = 0;
    controlType = 4;
    fontIndex = 0;
    helpFlags = 0x1F;
    colorize = 0x808080;
    focusedControl = nullptr;
    activeChild = nullptr;
    hoveredChild = nullptr;
    capturedChild = nullptr;
    modalResult = 0;
    resizeBorderWidth = 24;
    windowByte = 0;
}

YControl::~YControl()
{
    // Nothing is laid out while the tree shrinks.
    YControl* const owningWindow = window;
    // Children are deleted while the flag is already off, so they read false and put false back.
    // Only the outermost control deleted restores the true it saw. A window deleting itself
    // restores nothing.
    const bool laidOut = owningWindow != nullptr && owningWindow->HasFlag(cf::kLaidOut);
    if (owningWindow != nullptr)
        owningWindow->SetFlag(cf::kLaidOut, false);
    GuardedCall("YControl::~YControl", [&] { onDestroy.ExecuteImmediately(YControlNotifyPayload{nullptr, this, 0}); });
    // The hub's next tick must not repaint a control that is gone.
    if (YWindows* hub = YWindows::Get())
        hub->RemoveWindow(this);
    GuardedCall("YControl::~YControl", [&] { Unhook(); });

    // The loop ends because each child's destructor takes the child out of this array, which is
    // why it starts again at index 0.
    while (children.Count() > 0)
        delete children[0];
    if (parent != nullptr)
        RemoveFrom(parent->children, this);
    if (IsTopLevelWindow())
        GuardedCall("YControl::~YControl", [&] { UnregisterWindow(); });
    delete placementCache;
    placementCache = nullptr;
    if (IsTopLevelWindow())
    {
        SetFlag(cf::kAutoSaveState, false);
        // Each owned window leaves the list and loses its owner pointer before it is cancelled.
        // Otherwise its own destructor would later reach into the list of a window that is gone.
        while (ownedWindows.Count() > 0)
        {
            YControl* owned = ownedWindows[0];
            ownedWindows.RemoveAt(0);
            owned->ownerWindow = nullptr;
            GuardedCall("YControl::~YControl", [&] { owned->CancelOwnedWindows(); });
        }
    }
    if (ownerWindow != nullptr)
        RemoveFrom(ownerWindow->ownedWindows, this);
    if (owningWindow != nullptr && owningWindow != this)
        owningWindow->SetFlag(cf::kLaidOut, laidOut);
    ReleaseCachedCaption();
    // The painter goes last, because the children deleted above still report their end to it
    // through their window pointer.
    delete windowPainter;
}

void YControl::ClearFocusLinks() noexcept
{
    // The window drops its focused control whichever one that was, not only when it is this
    // control.
    if (window != nullptr)
        window->focusedControl = nullptr;
    tabNext = nullptr;
    tabPrevious = nullptr;
    focusedControl = nullptr;
    activeChild = nullptr;
    hoveredChild = nullptr;
    capturedChild = nullptr;
    auxiliaryControls.SetCount(0);
}

void YControl::RemoveFrom(YArray<YControl*>& list, const YControl* control) noexcept
{
    // Walking backwards keeps the indexes still to be visited valid after a removal, and every
    // occurrence goes: removing a from [a, b, a] takes index 2, then index 0, and leaves [b].
    for (int32_t i = list.Count() - 1; i >= 0; --i)
        if (list[i] == control)
            list.RemoveAt(i);
}

void YControl::Unhook()
{
    if (window != nullptr)
        RemoveFrom(window->auxiliaryControls, this);
    ClearFocusLinks();
    ReleaseCachedCaption();
    if (IsTopLevelWindow() && HasFlag(cf::kNativeWindow) && IsNativeVisible())
        HideWindowTree();
    // The layout that holds the control is told first. The parent's client link is cleared here
    // only for a control that is in no layout.
    if (ownerLayout != nullptr)
        ownerLayout->Remove(this);
    else if (parent != nullptr && parent->clientControl == this)
        SetClientControl(parent, nullptr);
    // The control's own layouts go while its children still exist, since the destructor deletes
    // those after this method.
    DeleteLayouts();
    SetFlag(cf::kPlaced, false);
    if (window != nullptr && window->windowPainter != nullptr)
        window->windowPainter->OnControlDestroyed(this);
    if (YLook* look = GetLook())
        look->ReleaseControl(this);
    DeleteItems();
    LeaveParentLinks();
}

void YControl::LeaveParentLinks() noexcept
{
    if (parent == nullptr)
        return;
    if (parent->activeChild == this)
        parent->activeChild = nullptr;
    if (parent->hoveredChild == this)
        parent->hoveredChild = nullptr;
    if (parent->capturedChild == this)
        parent->capturedChild = nullptr;
}

// --- Default virtual operations ----------------------------------------------------------------

bool YControl::SavePreset(YXMLNode& preset, int32_t index, void* owner, bool quiet, const YString& name)
{
    // The state is written only when the base has saved the preset, and its refusal is passed on.
    if (!YPresetTarget::SavePreset(preset, index, owner, quiet, name))
        return false;
    SavePresetState(preset);
    return true;
}

bool YControl::LoadPreset(YXMLNode& preset)
{
    LoadPresetState(preset);
    return true;
}

void YControl::ComputeOwnSize(int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
}

int32_t YControl::ComputePlasticControlSize(int32_t, int32_t)
{
    throw YException(YString(kLiteral, "Service \"compute plastic control size\" is not implemented."), 1);
}

uint8_t YControl::GetControlState()
{
    // Hover and press count only when the control also has the flag that asks for that state. An
    // enabled, focused control under the mouse gives 1 + 2 + 4 = 7 with the hover-state flag and 3
    // without it.
    uint8_t state = 0;
    if (IsEnabledInTree() && !IsSwitchedOffInTree())
        state |= 1;
    if (IsFocused())
        state |= 2;
    if (HasFlag(control_flags::kHoverState) && HasFlag(control_flags::kHovered))
        state |= 4;
    if (HasFlag(control_flags::kPressState) && HasFlag(control_flags::kDragPressed))
        state |= 8;
    return state;
}

bool YControl::PaintBackground(YDrawer& drawer)
{
    YLook* look = GetLook();
    // Without a look nothing is painted here, but true still lets the contents be drawn.
    return look != nullptr ? look->PaintControl(this, drawer) : true;
}

void YControl::Actualise()
{
    Invalidate();
}

void YControl::ResetState()
{
    // An override that does not call this leaves the children as they are.
    for (YControl* child : children)
        child->ResetState();
}

bool YControl::AcceptsDrop(YControl* source, const YString& text, YPoint point)
{
    return parent != nullptr ? parent->AcceptsDrop(source, text, point) : false;
}

bool YControl::Drop(YControl* source, const YString& text, YPoint point)
{
    return parent != nullptr ? parent->Drop(source, text, point) : false;
}

void YControl::DragFinished(YControl*, const YString&, YPoint, bool) {}

void YControl::HideWindow()
{
    if (!HasFlag(control_flags::kNativeWindow))
        return;
    // Read before the flag is cleared, because the owner's pointer state is reset at the end only
    // when this call ended a run.
    const bool endsRun = HasFlag(control_flags::kModalLoop);
    SetFlag(control_flags::kModalLoop, false);
    // With skip-state-on-cancel, a result of 2 or more saves nothing, while 0 and 1 still save.
    // Without that flag the result does not matter.
    if (IsTopLevelWindow() && HasFlag(control_flags::kAutoSaveState) &&
        !(HasFlag(control_flags::kSkipStateOnCancel) && modalResult >= 2))
        SaveWindowStateFile();
    for (int32_t i = ownedWindows.Count() - 1; i >= 0; --i)
        if (i < ownedWindows.Count())
            if (ownedWindows[i]->IsVisible())
                ownedWindows[i]->HideWindow();
    ReleaseCaptureChain();
    if (YNativeWindowSystem* system = GetWindowSystem())
        system->Hide(this);
    SetFlag(control_flags::kVisible, false);
    NotifyHidden();
    if (endsRun && ownerWindow != nullptr && ownerWindow != this)
        ownerWindow->ResetPointerState();
}

void YControl::PostClosedEvent()
{
    onClosed.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, 0});
}

void YControl::ShowAsModal(bool modeless)
{
    SetFlag(control_flags::kModalLoop, true);
    SetFlag(control_flags::kModelessRun, modeless);
    // The flag is off only while ShowWindow runs. Its earlier value comes back on both ways out,
    // the normal one and the exception.
    const bool closeWhenDeactivated = HasFlag(control_flags::kCloseWhenDeactivated);
    SetFlag(control_flags::kCloseWhenDeactivated, false);
    // A result left over from an earlier run would end the new one at once.
    modalResult = 0;
    // The mouse belongs to the popup now: the opener keeps no capture (a pointer grab of its
    // window would take the popup's clicks) and no press.
    if (ownerWindow != nullptr && ownerWindow != this)
        ownerWindow->ResetPointerState();
    try
    {
        ShowWindow();
    }
    catch (...)
    {
        SetFlag(control_flags::kCloseWhenDeactivated, closeWhenDeactivated);
        throw;
    }
    SetFlag(control_flags::kCloseWhenDeactivated, closeWhenDeactivated);
}

int32_t YControl::ShowModal()
{
    YNativeWindowSystem* system = GetWindowSystem();
    // 2 is in the range HideWindow treats as a cancel, so callers see a window that could not be
    // shown as cancelled.
    if (!HasFlag(control_flags::kNativeWindow) || system == nullptr)
        return 2;
    ShowAsModal(false);
    // The host's GUI thread stays in this loop until the window ends its run.
    system->RunModalLoop(this);
    // With the flag cleared first, HideWindow does not take this for the end of a run, so the
    // owner's pointer reset is made below instead.
    SetFlag(control_flags::kModalLoop, false);
    SetFlag(control_flags::kShown, false);
    HideWindow();
    if (ownerWindow != nullptr && ownerWindow != this)
        ownerWindow->ResetPointerState();
    if (ownerWindow != nullptr)
    {
        // A non-zero result left on the owner would end the owner's own modal loop, if it is in
        // one.
        ownerWindow->modalResult = 0;
        // The owner comes to the front again, unless the user went to another program meanwhile
        // (which may have ended the run: the focus stays with that program's window, and nothing
        // of ours comes over it) or the owner is an editor in the host's window: the host's window
        // stays where it is among the others, over none of the editor's own windows (an open
        // presets window).
        if (!ownerWindow->HasFlag(control_flags::kHosted) && !system->IsFocusWithAnotherProgram())
            ownerWindow->BringToFront();
    }
    // The result is read from the window after the run, so no handler may delete the window while
    // the loop is going on.
    return modalResult;
}

void YControl::ShowModeless()
{
    if (!HasFlag(control_flags::kNativeWindow) || GetWindowSystem() == nullptr)
        return;
    ShowAsModal(true);
}

bool YControl::HasCollapseButton() const noexcept
{
    return HasFlag(control_flags::kCollapsable) && HasFlag(control_flags::kCollapseButton);
}

bool YControl::CanMinimize() const noexcept
{
    // A modal dialog whose owner is modeless gets true at the second step. If that owner has a
    // fixed origin, the answer is false, because that test comes first.
    for (const YControl* current = window; current != nullptr; current = current->ownerWindow)
    {
        if (current->HasFlag(control_flags::kFixedOrigin))
            return false;
        if (!current->HasFlag(control_flags::kModalLoop))
            return true;
        // A window that owns itself would keep the walk going forever.
        if (current->ownerWindow == current)
            break;
    }
    return true;
}

bool YControl::AcceptFiles(const YStringArray& files)
{
    return parent != nullptr ? parent->AcceptFiles(files) : false;
}

// --- Tree ------------------------------------------------------------------------------------------

void YControl::SetParent(YControl* newParent)
{
    if (newParent == parent)
        return;
    // Layout, client link and placement are dropped while the parent pointer still names the old
    // parent.
    if (ownerLayout != nullptr)
        ownerLayout->DetachControl(this);
    else if (parent != nullptr && parent->clientControl == this)
        SetClientControl(parent, nullptr);
    ResetPlacement();
    if (parent != nullptr)
    {
        RemoveFrom(parent->children, this);
        LeaveParentLinks();
    }
    // The old window has to be kept here, since the pointer is overwritten below and both windows
    // need their links cleared.
    YControl* const oldWindow = window;
    parent = newParent;
    if (newParent != nullptr)
    {
        window = newParent->window;
        newParent->children.Add(this);
    }
    else
    {
        window = this;
    }
    UpdateWindowPointers();
    // The windows on both sides drop their focus, hover, capture and tab links.
    for (YControl* affected : {oldWindow, window})
        if (affected != nullptr)
            affected->ClearFocusLinks();
    if (window != nullptr)
        window->PropagateSubtreeFlag();
}

void YControl::UpdateWindowPointers()
{
    // Only descendants are changed, so the caller must set this control's own window first.
    for (YControl* child : children)
    {
        child->window = window;
        child->UpdateWindowPointers();
    }
}

bool YControl::PropagateSubtreeFlag()
{
    for (YControl* child : children)
    {
        // The search stops at the first match, as one is enough to mark the window. The flag is
        // only ever set here, never cleared, and the control the call starts on is not tested
        // itself.
        if (child->HasFlag(control_flags::kAcceptsFiles) || child->PropagateSubtreeFlag())
        {
            if (window != nullptr)
                window->SetFlag(control_flags::kAcceptsFiles, true);
            return true;
        }
    }
    return false;
}

int32_t YControl::CountDescendants() const
{
    int32_t count = 0;
    // Two children, one of them with three of its own, count (1 + 3) + (1 + 0) = 5. The control
    // itself is not included.
    for (const YControl* child : children)
        count += 1 + child->CountDescendants();
    return count;
}

int32_t YControl::GetParentFrameKind() const
{
    // The walk starts at the parent, so the control's own type plays no part, and the nearest
    // match wins.
    for (const YControl* ancestor = parent; ancestor != nullptr; ancestor = ancestor->parent)
    {
        const int32_t type = ancestor->controlType;
        if (type == 2 || type == 3 || type == 4 || type == 5 || type == 17 || type == 23)
            return type;
    }
    return 2;
}

void YControl::SortChildren()
{
    std::stable_sort(children.begin(), children.end(),
                     [](const YControl* a, const YControl* b) { return CompareNoCase(a->name, b->name) < 0; });
}

void YControl::SortChildren(int32_t (*compare)(const YControl* first, const YControl* second))
{
    std::stable_sort(children.begin(), children.end(),
                     [compare](const YControl* a, const YControl* b) { return compare(a, b) < 0; });
}

int32_t CompareSortIndex(const YControl* first, const YControl* second) noexcept
{
    // Both values are widened first, so the difference cannot overflow: 127 and -128 give 255.
    return int32_t(first->sortIndex) - int32_t(second->sortIndex);
}

YString YControl::GetNamePath(const YControl* control, int32_t maxLength)
{
    // The path is collected from the control upwards and then read in reverse. With maxLength 3,
    // "Main", "IDNotDefined" and "Volume" give "Mai_Vol". A null control gives an empty text.
    std::vector<const YControl*> path;
    for (const YControl* current = control; current != nullptr; current = current->parent)
        path.push_back(current);
    YString result;
    for (auto it = path.rbegin(); it != path.rend(); ++it)
    {
        const YString& levelName = (*it)->name;
        if (levelName.IsEmpty() || levelName == "IDNotDefined")
            continue;
        if (!result.IsEmpty())
            result.Append("_");
        result.Append(levelName.Left(std::min(maxLength, levelName.GetLength())).GetRef());
    }
    return result;
}

// Links the subtree in depth-first order and returns its last control, to which the next sibling
// is then tied. For a window W with children A (holding A1) and B, the order is W, A, A1, B.
YControl* YControl::LinkTabOrder(YControl* previous)
{
    previous->tabNext = this;
    tabPrevious = previous;
    YControl* last = this;
    for (YControl* child : children)
        last = child->LinkTabOrder(last);
    return last;
}

void YControl::BuildTabOrder()
{
    // Passing the control as its own predecessor makes it point to itself for a moment. The first
    // child overwrites tabNext, and the lines below close the ring. A control without children
    // stays linked to itself.
    YControl* last = LinkTabOrder(this);
    tabPrevious = last;
    last->tabNext = this;
}

void YControl::ExecuteOnChange()
{
    onChange.ExecuteImmediately(YControlNotifyPayload{nullptr, this, 0});
}

// --- Attached data -----------------------------------------------------------------------------------

static void ThrowAttachmentTableFull()
{
    throw YException(YString(kLiteral, "The control's attached-data table is full."), kErrorGeneral);
}

void YControl::AttachValue(int32_t key, int64_t value)
{
    if (!attached.AttachValue(key, value))
        ThrowAttachmentTableFull();
}

void YControl::AttachObject(int32_t key, YAttachedObject* object)
{
    if (!attached.AttachObject(key, object))
        ThrowAttachmentTableFull();
}

// --- Layouts and items ------------------------------------------------------------------------------------

// Appends an object the array then owns; when no room can be had the object is deleted.
template <typename T>
static void AddOwned(YArray<T*>& owned, T* object)
{
    try
    {
        owned.Add(object);
    }
    catch (...)
    {
        delete object;
        throw;
    }
}

void YControl::AddLayout(YLayout* layout)
{
    AddOwned(layouts, layout);
}

void YControl::AddItem(YControlItem* item)
{
    // The item belongs to this control; a fully transparent colour takes the control's colorize.
    item->owner = this;
    // Only the top byte decides: 0x00FF8040 is replaced by the control's colorize, 0x80FF8040 is
    // kept.
    if ((item->color >> 24) == 0)
        item->color = colorize;
    AddOwned(items, item);
}

void YControl::DeleteItems() noexcept
{
    while (items.Count() > 0)
    {
        YControlItem* item = items[items.Count() - 1];
        // The entry leaves the array before the item is deleted, so the array never holds a
        // pointer to a deleted item while the destructor runs.
        items.RemoveAt(items.Count() - 1);
        delete item;
    }
}

void YControl::ReleaseCachedCaption() noexcept
{
    captionObject.Release();
}

void YControl::SetCaption(const YString& text, int32_t type)
{
    // The caption object is dropped even when the text and type turn out to be unchanged, so from
    // here on the plain text serves.
    ReleaseCachedCaption();
    // A change of case alone counts as no change: "VOLUME" over "Volume" with the same type keeps
    // the old spelling and lays nothing out.
    if (type == captionType && CompareNoCase(text, caption) == 0)
        return;
    caption = text;
    captionType = type;
    if (IsTopLevelWindow() && HasFlag(cf::kNativeWindow))
        if (YWindows* hub = YWindows::Get(); hub != nullptr && hub->GetNativeWindowSystem() != nullptr)
            hub->GetNativeWindowSystem()->UpdateTitle(this);
    Relayout();
}

YSharedCaption YControl::GetSharedCaption() const
{
    if (captionObject.Get() != nullptr)
        return captionObject;
    return YSharedCaption(caption, 24);
}

bool YControl::SaveItemStates(YXMLNode& element)
{
    bool wrote = false;
    for (YControlItem* item : items)
        wrote = item->SaveState(element) || wrote;
    return wrote;
}

void YControl::LoadItemStates(YXMLNode& element)
{
    for (YControlItem* item : items)
        item->LoadState(element);
}

void YControl::DeleteLayouts()
{
    while (layouts.Count() > 0)
    {
        YLayout* layout = layouts[layouts.Count() - 1];
        // As with the items, the entry goes before the object, so the array holds no deleted
        // layout during its destructor.
        layouts.RemoveAt(layouts.Count() - 1);
        delete layout;
    }
}

} // namespace corvale
