#pragma once

#include "core/containers/YArray.h"
#include "core/containers/YAttachmentTable.h"
#include "core/threads/YCriticalSection.h"
#include "core/strings/YString.h"
#include "gui/YBitmap.h"
#include "gui/controls/YCaption.h"
#include "gui/controls/YControlFlags.h"
#include "gui/windows/YControlEvent.h"
#include "gui/windows/YWindowClient.h"
#include "module/YEvent.h"
#include "presets/YPresetTarget.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

class YControl;
class YControlItem;
class YFont;
class YDrawer;
class YLayout;
class YGuiModule;
class YLook;
class YNativeWindowSystem;
class YStringArray;
class YWindowPainter;
class YXMLNode;
class YDrawerOpenGL;

// The payload of a control's click-like events: the control and the pointer position in the
// control's window.
struct YControlClickPayload
{
    YEventQueue* queue = nullptr;
    YControl* control = nullptr;
    YPoint position;
};

// The payload of a control's notifications (change, hidden, destroyed): the control and a value.
struct YControlNotifyPayload
{
    YEventQueue* queue = nullptr;
    YControl* control = nullptr;
    int64_t value = 0;
};

// The payload of the edit-gesture event that parameter bindings follow: begin (0) or end (3).
struct YControlGesturePayload
{
    YEventQueue* queue = nullptr;
    YControl* control = nullptr;
    int32_t gesture = 0;
};

// The payload of the input event that the event dispatcher raises before it dispatches; a
// subscriber may stop the dispatch through the event record.
struct YControlInputPayload
{
    YEventQueue* queue = nullptr;
    YControl* control = nullptr;
    YControlEvent* event = nullptr;
};

// A control's collapsed state: its own value, the cell in use (the own value or another
// control's, which is then shared) and a mark that the value was set. Every test of "collapsed"
// reads through the cell.
struct YCollapseRecord
{
    uint8_t value = 0;
    uint8_t* cell = nullptr;
    uint8_t set = 0;
};

// The one base class of every window and control of the GUI. A window is a control whose
// top-level pointer designates itself; everything inside it is a control in the window's tree.
// A control owns its children, layouts, items and attached objects, and links (never owns) its
// parent, window, focus, hover and owner windows. It is the client the window service and the
// windows hub address (YWindowClient). GUI thread only.
class YControl : public YPresetTarget, public YWindowClient
{
public:
    // The key under which the native window service files its per-window record.
    static constexpr int32_t kNativeWindowKey = 0x44573357;
    using YWindowClient::kUnlimited;
    using YWindowClient::AttachmentTable;

    // The root control of a GUI module: no parent, the construction defaults.
    YControl();
    // A control under the parent; a parent with B0 0x01 (a module's root) makes it a top-level
    // window that is not entered in any children array. The parent must exist.
    YControl(YControl* parent, const YString& name);
    YControl(const YControl&) = delete;
    YControl& operator=(const YControl&) = delete;
    ~YControl() override;

    // --- Virtual operations (0 to 5 are the preset target's) --------------------------------

    bool SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, const YString& name) override;
    bool LoadPreset(YXMLNode& preset) override;
    // Reads the control's definition element: the base has the installed definition reader
    // (YDefinitionReader.h) read the attributes every control takes and create its children.
    virtual void LoadDefinition(const YXMLNode& definition);
    virtual void OnDefinitionLoaded() {}
    virtual void ResetPlacement();
    // The effective layout border: per axis the larger of the own border and the look's.
    virtual void ComputeLayoutBorders();
    // Receives the size the size pass computed, and may change it.
    virtual void AdjustComputedSize(int32_t& width, int32_t& height)
    {
        (void)width;
        (void)height;
    }
    // The control's own content size; the base has none.
    virtual void ComputeOwnSize(int32_t& width, int32_t& height);
    // Bit 0x01 horizontally and 0x02 vertically resizable.
    virtual void GetResizableAxes(uint8_t& axes);
    // Axis 0 with a width answers the height it needs, axis 1 with a height the width. Only
    // plastic controls offer it: the base throws the not-implemented service exception.
    virtual int32_t ComputePlasticControlSize(int32_t axis, int32_t extent);
    virtual void UpdatePlacement();
    // A size the window system reports for the native window that the control did not ask for
    // (a host's or a window manager's resize); the base takes it as the window's size.
    void AdoptNativeSize(YSize size) override { SetWindowSize(size); }
    virtual void OnSizeChanged(const YSize& previous, const YSize& current)
    {
        (void)previous;
        (void)current;
    }
    // Paint state bits for the look: 1 enabled in the tree and not painted switched off
    // (IsSwitchedOffInTree), 2 focused, 4 hovered, 8 pressed.
    virtual uint8_t GetControlState();
    // Has the look paint the control by its control type; true when Paint should
    // draw the contents too.
    virtual bool PaintBackground(YDrawer& drawer);
    virtual void Paint(YDrawer& drawer) { (void)drawer; }
    void Invalidate() override;
    virtual void Actualise();
    virtual void BuildHelp(YXMLNode& help);
    virtual bool IsDerivedQuery() { return false; }
    // Resets the control and, through the same operation, its children.
    virtual void ResetState();
    // A value given to the control; the base ignores it.
    virtual int32_t OnValue(int64_t value)
    {
        (void)value;
        return 0;
    }
    virtual int32_t PreviewChildEvent(YControl* child, YControlEvent& event);
    virtual int32_t BeginWindowDrag(YControlEvent& event);
    virtual int32_t HandleEvent(YControlEvent& event);
    virtual bool QueryClose();
    virtual void OnCollapsedChanged(const YCollapseRecord& record) { (void)record; }
    // Both pass the question to the parent unchanged; false at the root.
    virtual bool AcceptsDrop(YControl* source, const YString& text, YPoint point);
    virtual bool Drop(YControl* source, const YString& text, YPoint point);
    virtual void DragFinished(YControl* target, const YString& text, YPoint point, bool accepted);
    virtual int32_t GetCursor(YPoint point, void*& customCursor);
    // Saves the state when "autosavestate" is set (not after a cancel with skip-state-on-cancel),
    // hides the owned windows, releases the capture and hides the native window.
    virtual void HideWindow();
    // Queues the closed event for the next pass of the GUI timer.
    virtual void PostClosedEvent();
    // Shows the window and runs the window service's modal loop until the window's modal result
    // becomes non-zero or its close arrives; returns the result (2 without a native window).
    virtual int32_t ShowModal();
    // Shows the window as a modeless run; the caller learns of its end from the closed event.
    virtual void ShowModeless();
    virtual void BeginWindowResize(YPoint point, int32_t borders, uint8_t keys);
    // Moving and resizing with the mouse. Collapsed: false; otherwise resizable in either
    // direction, or with both set, in both.
    bool IsResizable(bool both) const noexcept;
    // The border bits (1 left, 2 right, 4 top, 8 bottom) under a point in window coordinates:
    // the grip width near the corners, a quarter of it along the edges, none over a control.
    int32_t HitTestBorder(YPoint point);
    void BeginWindowMove(YPoint point);
    // True while a move or resize goes on (and was carried on to the point).
    bool ContinueWindowDrag(YPoint point);
    // True when it ended a move or resize.
    bool EndWindowDrag(YPoint point);
    // The size the window takes when a resize proposes one: the base keeps it.
    virtual YSize AdjustDragSize(YSize size) { return size; }
    virtual int32_t GetResizeBorderWidth() { return resizeBorderWidth; }
    virtual bool AcceptFiles(const YStringArray& files);
    // Writes the control's state into the element; true when anything was written.
    virtual bool SaveWindowState(YXMLNode& element);
    virtual void LoadWindowState(YXMLNode& element);
    // Told instead of LoadWindowState when a named sub-control has no element.
    virtual void LoadDefaultWindowState();

    // --- Tree ----------------------------------------------------------------------------------

    void InitDefaults();
    const YString& GetName() const noexcept { return name; }
    void SetName(const YString& newName) { name = newName; }
    YControl* GetParent() const noexcept { return parent; }
    YControl* GetWindow() const noexcept { return window; }
    YGuiModule* GetModule() const noexcept { return module; }
    void SetModule(YGuiModule* newModule) noexcept { module = newModule; }
    const YArray<YControl*>& GetChildren() const noexcept { return children; }
    int32_t GetChildCount() const noexcept { return children.Count(); }
    YControl* GetChild(int32_t index) const noexcept { return children[index]; }
    // Moves the control in the tree; null makes it a top-level window.
    void SetParent(YControl* newParent);
    void UpdateWindowPointers();
    bool PropagateSubtreeFlag();
    int32_t CountDescendants() const;
    // Stable sort of the children by the framework's control comparison (names, no case).
    void SortChildren();
    // Stable sort of the children by a comparison answering below 0 when the first comes first
    // (CompareSortIndex sorts by sort index).
    void SortChildren(int32_t (*compare)(const YControl* first, const YControl* second));
    bool IsTopLevelWindow() const noexcept { return window == this; }
    bool IsFocused() const noexcept { return window != nullptr && window->focusedControl == this; }
    bool IsNativeVisible() override;
    // The names from the window down to the control joined by "_", each cut to maxLength
    // characters, unnamed levels skipped.
    static YString GetNamePath(const YControl* control, int32_t maxLength);
    void BuildTabOrder();
    YControl* LinkTabOrder(YControl* previous);
    YControl* GetTabNext() const noexcept { return tabNext; }
    YControl* GetTabPrevious() const noexcept { return tabPrevious; }
    void HideWindowTree();
    void UnregisterWindow();
    // Cuts a top-level window that lives on (its owner deletes it later) off its GUI module, which
    // is about to go: its native window is destroyed and it leaves the hub's list, it reads as
    // closed, it and the windows it owned no longer know each other, and neither it nor any control
    // of its tree asks the module anything again (their look is their own window look or none).
    // The GUI module's close calls it for every such window of its own. GUI thread.
    void DetachFromModule() noexcept;
    void CancelOwnedWindows() override;
    void ExecuteOnChange();

    // --- Flags and attached data -----------------------------------------------------------

    bool HasFlag(YControlFlag flag) const noexcept { return (flags[flag.byte] & flag.bit) != 0; }
    void SetFlag(YControlFlag flag, bool on) noexcept
    {
        flags[flag.byte] = on ? uint8_t(flags[flag.byte] | flag.bit) : uint8_t(flags[flag.byte] & ~flag.bit);
    }
    uint8_t GetFlagByte(int32_t index) const noexcept { return flags[index]; }
    void SetFlagByte(int32_t index, uint8_t value) noexcept { flags[index] = value; }
    bool IsEnabled() const noexcept { return HasFlag(control_flags::kEnabled); }
    bool IsVisible() const noexcept { return HasFlag(control_flags::kVisible); }
    bool IsCollapsed() const noexcept { return *collapsed.cell != 0; }
    bool IsEnabledInTree() const noexcept;
    // Whether the control is painted as switched off by a quiet enable switch
    // (control_flags::kSwitchedOff): an ancestor carries the mark, or the control itself does and
    // has no children (a control with children keeps its own frame, which shows the switch, and
    // marks its contents). The control stays enabled and takes input; only its look follows.
    bool IsSwitchedOffInTree() const noexcept;

    // Attached data: 16 slots. Attaching to a full table throws YException and leaves the table
    // unchanged (the object stays with the caller).
    void AttachValue(int32_t key, int64_t value);
    void AttachObject(int32_t key, YAttachedObject* object) override;
    const AttachmentTable& GetAttached() const noexcept { return attached; }
    AttachmentTable& GetAttached() noexcept override { return attached; }

    // --- Sizes, look and re-layout -------------------------------------------------------------

    // The look the control is shown in: its window's look (GetWindowLook) for the display scale
    // and the window's zoom; null without one. Controls ask the look, never the style behind it.
    YLook* GetLook() const;
    // The look given to the control's window (SetLook, TakeOwnerLook), else its module's; null
    // without either.
    YLook* GetWindowLook() const;
    void ComputeSizes();
    // Gives the control the look as its own (null: its module's) and re-lays it out; nothing when
    // it is shown in that look already.
    void SetLook(YLook* look);
    // Takes the look given to the other control's window.
    void TakeOwnerLook(const YControl* other);
    void RefreshLayout();
    void Relayout();
    void ResetSizeCache();
    int32_t ResetLayoutTree(int32_t fromIndex);
    void MouseLeave() override;
    void ResetInputState();
    void PrepareStyleChange();
    void RescaleWindow(double oldScale, double newScale) override;
    void SetFont(int32_t index) noexcept { fontIndex = index; }
    int32_t GetFontIndex() const noexcept { return fontIndex; }
    static void SetClientControl(YControl* parent, YControl* control);
    YControl* GetClientControl() const noexcept { return clientControl; }
    // The size shown: while collapsed the larger of width and collapsed width, and the
    // collapsed height.
    YSize GetEffectiveSize() const noexcept;
    // A top-level window with a native window is cut to the work area of its monitor.
    void SetSize(YSize size);
    // The size as SetSize leaves it: cut to the work area of the monitor of a top-level window
    // with a native window, else the size itself.
    YSize CutToWorkArea(YSize size);
    void SetWindowSize(YSize size);
    void LayoutWindow();
    void UpdatePlacementTree();
    void MoveNativeWindow();
    void SetCollapsed(const YCollapseRecord& record);
    // Assigns the own collapsed value.
    void SetCollapsed(bool value);
    void SetEnabled(bool enabled);
    bool SetVisible(bool visible);
    void FlushInvalidRect() override;
    void UpdateMouseCursor() override;

    // --- Caption ---------------------------------------------------------------------------------

    // Drops the caption object, then stores the text and the caption type (0 "none" to 3 "large")
    // and re-lays the control out; nothing when both are unchanged (text without regard to case).
    void SetCaption(const YString& text, int32_t type);
    void SetCaptionType(int32_t type) { SetCaption(caption, type); }
    const YString& GetCaptionText() const noexcept { return caption; }
    // A new reference to the caption object, or a new caption of the text (vertically centred on
    // one line) when there is none.
    YSharedCaption GetSharedCaption() const;

    // --- Layouts ---------------------------------------------------------------------------------

    // Takes ownership of a layout (a layout's constructor calls it).
    void AddLayout(YLayout* layout);
    const YArray<YLayout*>& GetLayouts() const noexcept { return layouts; }
    YLayout* GetOwnerLayout() const noexcept { return ownerLayout; }
    void SetOwnerLayout(YLayout* layout) noexcept { ownerLayout = layout; }
    void DeleteLayouts();

    // --- Look queries and developer exports -------------------------------------------------

    // Through the look of the control's window, for the control in its current state.
    YFont* GetFont();
    uint32_t GetStyleColor(int32_t index);
    uint32_t GetColorize() const noexcept { return colorize; }
    // The control type of the nearest ancestor that is a frame (window, panel, control, display,
    // edit or menu); "window" (2) without one.
    int32_t GetParentFrameKind() const;
    // Writes the control and its subtree into the element: identity, state, geometry, ratios, the
    // controls of each layout ("layout" elements) and each child ("control" elements).
    void StoreStructure(YXMLNode& element);
    // The caption-bar commands: Ctrl+Shift writes the screenshots page, with Alt also held the
    // control structure file. Only windows with a native window take them.
    void OnCaptionClick();
    // "ControlStructure_{name}.xml" in the private temporary folder; errors go to an error box.
    void ExportControlStructure();
    // A PNG of the window and of each owned window, drawn by the software drawer, and an HTML page
    // showing them, in the private temporary folder; answers the page's path.
    YString WriteScreenshotsPage();

    // --- Items -----------------------------------------------------------------------------------

    // Takes ownership of an item.
    void AddItem(YControlItem* item);
    const YArray<YControlItem*>& GetItems() const noexcept { return items; }

    // --- Window state ------------------------------------------------------------------------

    YString GetWindowStateFilePath() const;
    // Reads the state file and applies it; 0 when applied, 1 when there was no file or reading
    // or applying failed.
    int32_t LoadStateFile();
    // Writes the state file; 0, or 1 when writing failed.
    int32_t SaveWindowStateFile();
    // The name a window's state file is named after: letters, digits, blank, '_', '-' and '.'
    // stay, every other character and a leading '.' become '_'.
    static YString SanitizeWindowName(const YString& windowName);

    // --- Visibility, enabling, focus and windows ---------------------------------------------

    // The control and every ancestor have the visible flag.
    bool IsShown() const noexcept;
    // Shown, and both components of the effective size are above 0.
    bool IsShownWithSize() const noexcept;
    bool CanTakeFocus();
    void SetFocus();
    void FocusNext();
    void FocusPrevious();
    static void SetControlsEnabled(const YArray<YControl*>& controls, bool enabled);
    void NotifyHidden();
    YControl* FindModalWindow();
    bool AcceptsInputUnderModal() override;
    bool IsMaximized();
    void ShowWindow();
    void BringToFront() override;
    void CloseWindow(int32_t result);
    // Collapsible with the collapse-button flag.
    bool HasCollapseButton() const noexcept;
    // False for a window hosted in a host window, or a modal window whose owners up to the first
    // modeless one include such a window.
    bool CanMinimize() const noexcept;
    void MinimizeWindow();
    void MaximizeWindow();
    void RestoreWindow();
    void ToggleMaximized();
    void ToggleCollapsed();
    void OnCloseButton();
    // The handler of a caption-bar button made for one of the control's items: a switchable
    // button is switched as the item's bound value says, the button's change event runs at once
    // with this control as sender and that value, then the item's click event (after which the
    // button follows the item's value again).
    void OnCaptionItemClick(YControlItem* item, YControl* button);
    // The controls that see every event the window leaves unhandled, in the order added.
    void AddDefaultControl(YControl* control);
    // The active native window service, null before the windows hub made one ready.
    static YNativeWindowSystem* GetWindowSystem() noexcept;
    // Gives the focus to the next control of the tab ring that can take it when the control lies
    // on its window's focus path.
    void MoveFocusAway();
    // The window the modal rules start from: the control when it is modal, else its first modal
    // owner, else its outermost owner.
    YControl* GetModalStart();
    // The innermost shown modal window below this window, or null.
    YControl* FindInnermostModalWindow();
    // No resize borders, no window drag.
    void ClearDragState() noexcept;
    // Every ancestor records the child on the path to this control as its captured child (and,
    // with hoverAlways or when another child was hovered, as its hovered child; that other one
    // leaves), and the outermost control's native window captures the mouse.
    void CaptureAlongPath(bool hoverAlways);

    // --- Placement -----------------------------------------------------------------------------

    void PlaceInRect(const YRect& rect);
    // True when there was no state file or reading it failed.
    bool LoadWindowStateOnce();
    void FitToContents(bool apply);
    void InvalidateAndFlush();
    // The origin a child has in this control by its placement mode (relative to this origin).
    YPoint GetChildOrigin(const YControl* child) const noexcept;

    // --- Events --------------------------------------------------------------------------------

    int32_t DispatchEvent(YControlEvent& event) override;
    int32_t SendEvent(YControlEvent& event) { return DispatchEvent(event); }
    int32_t ProcessEvent(YControlEvent& event, bool passOn) override;
    void PreHandleEvent(YControlEvent& event);
    int32_t PostHandleEvent(YControlEvent& event, int32_t result);
    int32_t ForwardEvent(YControl* target, YControlEvent& event);
    // The point in window coordinates.
    YControl* FindChildAt(YPoint point, bool enabledOnly);
    YControl* FindDeepestChildAt(YPoint point, bool enabledOnly);
    YControl* FindSiblingAt(YPoint point, bool enabledOnly);
    // Subscribes a callable to the shortcut event for a key combination and phase.
    template <typename Callable>
    void AddShortcut(YEventSubscriber* subscriber, const YControlShortcut& shortcut, Callable&& callable)
    {
        onShortcut.Subscribe(subscriber, static_cast<Callable&&>(callable), shortcut);
    }
    // Ends a drag and drop at a left release (the drop itself belongs to drag and drop).
    void FinishDragDrop(YControlEvent& event);
    // Starts a drag of the text with this control as its source and releases the capture path.
    void StartDragDrop(const YString& text);
    // Files dropped on the window: the control under the pointer, or its nearest ancestor with
    // the accepts-files flag, gets them; refused while the window is under a modal dialog.
    bool AcceptDroppedFiles(const YStringArray& files);
    // The same for a known point in window coordinates (the window service's drop position).
    bool AcceptDroppedFilesAt(const YStringArray& files, YPoint point) override;
    // Repaints the control when it shows hover and is not passive.
    void RepaintOnStateChange();
    // Releases the mouse capture held by the control (every ancestor forgets its captured child).
    void ReleaseMouseCapture();

    // --- Hover, capture, cursor and pointer ----------------------------------------------------

    void UpdateHover(YPoint point, YControl* childUnderPoint);
    void BeginHover();
    void ClearHoverChain();
    void CaptureMouse();
    void ApplyCursor(YPoint point);
    uint8_t GetKeyState();
    YPoint GetCursorPos() override;
    YPoint GetScreenCursorPos();
    YPoint GetMousePosition();
    YPoint WarpCursor(YPoint point, YPoint current, bool noWarp) override;

    // --- Painting ------------------------------------------------------------------------------

    // Any thread: off the GUI thread the control only joins the windows hub's repaint queue.
    void InvalidateRect(const YRect& rect);
    bool AddDirtyRect(const YRect& rect) override;
    bool MarkAllDirty() override;
    void UpdateWindowNow();
    void PerformPaintDispatch() override;
    void ComputePaintRects(const YRect* clip);
    void PaintTree();
    // On a top-level window after its paint pass: the focus mark of its focused control.
    void PaintFocusMark();
    void AttachOpenGLDrawer(YDrawerOpenGL& drawer) override;
    // The look's panel colour of the window (0 without a look).
    uint32_t GetGroundColor() override;
    // The process-wide re-entrant lock of every dirty, paint and native invalid rectangle.
    static YCriticalSection& GetRepaintLock();

    // --- Sizes ---------------------------------------------------------------------------------

    void ComputePlasticSize(int32_t& width, int32_t& height);
    YSize GetScreenSize();
    void SetDefaultSize(YSize size);
    void ComputeResizeRect(YPoint point);

    // --- Top-level, hosted and popup windows ---------------------------------------------------

    void InitTopLevelWindow(YControl* owner, const YString& title, int32_t createFlags, YPoint position,
                            YSize size, bool taskBar);
    void OpenNativeWindow(const YString& title, int32_t createFlags, YPoint position, YSize size,
                          YControl* owner, bool taskBar);
    void SetOwnerWindow(YControl* control);
    bool InitHostedWindow(int32_t createFlags, bool taskBar);
    // host: the native handle of the host's window (0: detach).
    void SetHostWindow(unsigned long host, int32_t flags);
    void MoveWindowOnScreen(YPoint point);
    void PlaceWindowNear(YControl* anchor, bool below);

    // --- Help ----------------------------------------------------------------------------------

    void SetHelp(const YString& text);
    void ShowHelpFor(YControl* target);
    // The base handling of a right release: a control (not a window) with a help text, nobody
    // subscribed to its right click and a right press its own handler did not take shows a modal
    // one-item "Help" menu at the point (window coordinates) and, when the item is chosen, its
    // help. True when the menu was shown.
    bool ShowHelpMenu(YPoint point);

    // --- The window service's client (YWindowClient) ------------------------------------------

    // The control of a client that the window service or the hub hands out: every client is a
    // control.
    static YControl* OfClient(YWindowClient* client) noexcept { return static_cast<YControl*>(client); }
    YWindowClient* GetTopClient() const noexcept override { return window; }
    YWindowClient* GetOwnerClient() const noexcept override { return ownerWindow; }
    // The control's address, as the receivers of a window-focus event read it back.
    uint64_t GetEventIdentity() const noexcept override { return uint64_t(reinterpret_cast<uintptr_t>(this)); }
    YWindowKind GetWindowKind() const noexcept override;
    YWindowGeometry GetWindowGeometry() const noexcept override;
    void StoreNativePosition(YPoint nativePosition) noexcept override { position = nativePosition; }
    const YString& GetTitleText() const noexcept override { return caption; }
    int32_t GetModalResult() const noexcept override { return modalResult; }
    void SetModalResult(int32_t result) noexcept override { modalResult = result; }
    // The scale factor of the look; 0 without one.
    double GetLookScale() const override;
    void AddressEvent(YControlEvent& event) noexcept override { event.target = this; }
    YWindowClient* FindClientAt(YPoint point) override { return FindDeepestChildAt(point, true); }
    void RepaintAfterLostPicture() override;

    // --- Fields --------------------------------------------------------------------------------

    uint8_t flags[control_flags::kFlagBytes] = {};
    AttachmentTable attached;
    YString name;
    YGuiModule* module = nullptr;
    // The look given to the control as a window (SetLook); null: its module's.
    YLook* windowLook = nullptr;
    // How much larger than the display's scale the window's look draws (1: as the display): a
    // window opened by another takes its owner's zoom times the zoom the owner gives the windows
    // it opens, so that the popups and dialogs of the product's editor at 200 % draw at twice
    // the size. GUI thread.
    double styleZoom = 1.0;
    double openedWindowZoom = 1.0;
    // The painter a top-level window keeps (owned): told when a control loses its placement.
    YWindowPainter* windowPainter = nullptr;
    YArray<YControl*> children;
    YControl* window = nullptr;
    YArray<YControl*> auxiliaryControls;
    YControl* parent = nullptr;
    YControl* tabNext = nullptr;
    YControl* tabPrevious = nullptr;
    YAttachedObject* placementCache = nullptr;
    YPoint position;
    YSize size;
    YSize minimalSize;
    YSize maximalSize{kUnlimited, kUnlimited};
    // Unscaled; 0 means none.
    YSize minimalClientSize;
    YSize collapsedSize;
    YControl* placementLink = nullptr;
    YPoint windowOrigin;
    YRect layoutRects[4];
    float proportionFactor = 1.0f;
    YCollapseRecord collapsed;
    std::atomic<int32_t> moveGuard{0};
    YControl* collapseNext = nullptr;
    int16_t horizontalSpan = 0;
    int16_t verticalSpan = 0;
    YPoint layoutRatio{100, 100};
    YPoint layoutBorder;
    YPoint effectiveLayoutBorder;
    YControl* clientControl = nullptr;
    YArray<YLayout*> layouts;
    YLayout* ownerLayout = nullptr;
    uint8_t layoutPlacement = 1;
    YRect placementRects[3];
    int16_t layoutSpace = 0;
    uint8_t placementByte = 0;
    YString caption;
    // The caption object; empty while the caption text serves.
    YSharedCaption captionObject;
    int32_t captionType = 0;
    int32_t controlType = 4;
    // The order among siblings that SortChildren with CompareSortIndex gives.
    int8_t sortIndex = 0;
    int32_t fontIndex = 0;
    uint8_t helpFlags = 0x1F;
    uint32_t colorize = 0x808080;
    YArray<YControlItem*> items;
    YString help;

    YEvent<YControlClickPayload> onLeftClick;
    YEvent<YControlClickPayload> onRightClick;
    YEvent<YControlClickPayload> onMiddleClick;
    YEvent<YControlClickPayload> onLinkPress;
    YEvent<YControlClickPayload> onLeftDoubleClick;
    YEvent<YControlClickPayload> onRightDoubleClick;
    YEvent<YControlClickPayload> onMiddleDoubleClick;
    // Run at once by ExecuteOnChange; parameter bindings follow it.
    YEvent<YControlNotifyPayload> onChange;
    YEvent<YControlNotifyPayload> onNotify;
    // Queued when the window is hidden.
    YEvent<YControlNotifyPayload> onClosed;
    // Run at once when the control is destroyed.
    YEvent<YControlNotifyPayload> onDestroy;
    YEvent<YControlGesturePayload> onEditGesture;
    YEvent<YControlInputPayload> onInput;

    YControl* focusedControl = nullptr;
    // On a top-level window: the keyboard moved the focus last, so the focused control shows the
    // look's focus mark (YWindowPainter.h).
    bool focusMarkShown = false;
    YControl* activeChild = nullptr;
    YControl* twinControl = nullptr;
    // Placement: the origin's extra offset, the client rectangle and client area (relative to
    // the origin; the area's top-left is the client offset), the area before the layouts shrank
    // it, and the part of the control visible inside its parents.
    YPoint layoutOffset;
    YRect clientRect;
    YRect clientArea;
    YRect fullClientArea;
    YRect visibleRect;
    // Repaint requests, under the repaint lock. The native rectangle has exclusive right and
    // bottom.
    YRect dirtyRect;
    YRect paintRect;
    YRect nativeInvalidRect;
    bool dirtyFlag = false;
    bool paintFlag = false;
    bool nativeInvalidFlag = false;
    // The window resize under way: borders (1 left, 2 right, 4 top, 8 bottom) and the rectangle
    // that follows the mouse (position and size).
    int32_t resizeBorders = 0;
    // The press point of a window move, relative to the window.
    YPoint moveGrabPoint;
    YRect resizeRect;
    YControlShortcutEvent onShortcut;
    YControl* hoveredChild = nullptr;
    YControl* capturedChild = nullptr;
    int32_t modalResult = 0;
    YControl* ownerWindow = nullptr;
    YArray<YControl*> ownedWindows;
    uint8_t resizeBorderWidth = 24;
    uint8_t windowByte = 0;
    uint64_t reservedWords[2] = {};

private:
    void Construct(YControl* parentControl);
    void DeleteItems() noexcept;
    // The unhooking part of destruction: links, layouts, painter, look data and items.
    void Unhook();
    // Clears the window's focused control and this control's tab, focus, hover and capture links
    // and its auxiliary list.
    void ClearFocusLinks() noexcept;
    // The parent forgets this control as its active, hovered and captured child.
    void LeaveParentLinks() noexcept;
    static void RemoveFrom(YArray<YControl*>& list, const YControl* control) noexcept;
    void NotifyPlacementLost();
    // The plastic adaptation of "plasticadaptsize" controls; may enlarge the minimal size.
    void AdaptPlasticSize(int32_t& width, int32_t& height);
    // Releases the mouse capture along the captured chain of the window.
    void ReleaseCaptureChain();
    // The window hands the mouse to a modal popup it opened, or takes it back after one: the
    // controls along its captured chain forget their pressed buttons, the capture is released and
    // the hover is found again under the pointer, so that no control keeps a press whose release
    // went to the popup.
    void ResetPointerState();
    // The common start of both runs: the modal flags, the result reset and ShowWindow.
    void ShowAsModal(bool modeless);
    void NotifyNativeStyleChange();
    YPoint GetNativeWindowPosition();
    // The full path of a file in the GUI module's user data folder.
    YString GetUserDataFilePath(const YString& fileName) const;
    bool IsNativeMaximized();
    void MaximizeNativeWindow();
    // The work area of the monitor at a screen point (inclusive); empty without a window service.
    YRect GetWorkAreaAt(YPoint point);
    bool SaveItemStates(YXMLNode& element);
    void LoadItemStates(YXMLNode& element);
    void LoadWindowPlacement(YXMLNode& element);
    // Posts a close request with the result to the native window's modal loop.
    void PostNativeClose(int32_t result);
    void ReleaseCachedCaption() noexcept;
    // The "state" sub-element of a preset (Relayout after loading).
    void SavePresetState(YXMLNode& preset);
    void LoadPresetState(YXMLNode& preset);
};

// The first control's sort index minus the second's: ascending order for SortChildren.
int32_t CompareSortIndex(const YControl* first, const YControl* second) noexcept;

} // namespace corvale
