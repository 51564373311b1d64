#pragma once

#include "core/containers/YAttachmentTable.h"
#include "core/strings/YString.h"
#include "gui/YBitmap.h"

#include <cstdint>

namespace corvale
{

class YAttachedObject;
class YDrawerOpenGL;
class YStringArray;
struct YControlEvent;

// What the window service reads of a window's kind, answered afresh at each question.
struct YWindowKind
{
    // A borderless popup of a value control, and a menu: both override-redirect, never placed by
    // a window manager.
    bool shownAsPopup = false;
    bool menu = false;
    // The window draws a caption bar of its own.
    bool ownCaption = false;
    bool resizableX = false;
    bool resizableY = false;
    // Embedded in a host's window.
    bool hosted = false;
    bool hasSystemFocus = false;
    // A modal loop runs for the window now.
    bool modalLoop = false;
    // The client has a native window of its own (not only a place in another's).
    bool nativeWindow = false;
};

// The geometry the window service reads: position on the screen, the size asked for and the
// size shown (smaller while collapsed), and the limits a user's resize keeps to (kUnlimited: none).
struct YWindowGeometry
{
    YPoint position;
    YSize size;
    YSize shownSize;
    YSize minimalSize;
    YSize maximalSize;
};

// What the native window service and the windows hub ask of the client that owns a native
// window: the service delivers input, paints and geometry changes through it, the hub its repaint
// queue and window list. The control base implements it; every client is a control. GUI thread
// only.
class YWindowClient
{
public:
    static constexpr int32_t kUnlimited = 0x7fffffff;
    using AttachmentTable = YAttachmentTable<16>;

    // --- Identity, tree and kind ---------------------------------------------------------------
    // The client's attached data, where the service files its window record.
    virtual AttachmentTable& GetAttached() noexcept = 0;
    // Throws YException when the table is full, leaving the object with the caller.
    virtual void AttachObject(int32_t key, YAttachedObject* object) = 0;
    // The top-level window the client belongs to (itself for a window); null while it has none.
    virtual YWindowClient* GetTopClient() const noexcept = 0;
    // The window that opened this one; null for a window of its own.
    virtual YWindowClient* GetOwnerClient() const noexcept = 0;
    // The value an event's sender and other fields carry to name this client.
    virtual uint64_t GetEventIdentity() const noexcept = 0;
    virtual YWindowKind GetWindowKind() const noexcept = 0;
    virtual YWindowGeometry GetWindowGeometry() const noexcept = 0;
    // The window's position as the window manager reports it, stored without moving anything.
    virtual void StoreNativePosition(YPoint position) noexcept = 0;
    // The text of the window's title.
    virtual const YString& GetTitleText() const noexcept = 0;
    // Non-zero once the window's modal run has ended with that result.
    virtual int32_t GetModalResult() const noexcept = 0;
    virtual void SetModalResult(int32_t result) noexcept = 0;
    // The scale the window's look draws at; 0 when it has no look to ask.
    virtual double GetLookScale() const = 0;

    // --- Input ---------------------------------------------------------------------------------
    // Makes the client's control the event's target; the service addresses every event so.
    virtual void AddressEvent(YControlEvent& event) noexcept = 0;
    // An event for the window, through the control base's dispatch (hover, capture, focus).
    virtual int32_t DispatchEvent(YControlEvent& event) = 0;
    // An event straight to this client, not through its window's dispatch; passOn: an unhandled
    // event goes on to the window's dispatch.
    virtual int32_t ProcessEvent(YControlEvent& event, bool passOn) = 0;
    // The innermost enabled client under the point (window coordinates), or null.
    virtual YWindowClient* FindClientAt(YPoint point) = 0;
    virtual void MouseLeave() = 0;
    // False while a modal window of the client's chain refuses the input.
    virtual bool AcceptsInputUnderModal() = 0;
    virtual bool AcceptDroppedFilesAt(const YStringArray& files, YPoint point) = 0;
    virtual void BringToFront() = 0;
    virtual void CancelOwnedWindows() = 0;
    virtual void UpdateMouseCursor() = 0;
    virtual YPoint GetCursorPos() = 0;
    virtual YPoint WarpCursor(YPoint point, YPoint current, bool noWarp) = 0;
    virtual bool IsNativeVisible() = 0;

    // --- Painting and sizes --------------------------------------------------------------------
    virtual void PerformPaintDispatch() = 0;
    virtual bool AddDirtyRect(const YRect& rect) = 0;
    virtual bool MarkAllDirty() = 0;
    // The window's picture is gone (a new back buffer): the next paint draws it whole, and the
    // window's request for a full repaint is met by that.
    virtual void RepaintAfterLostPicture() = 0;
    virtual void Invalidate() = 0;
    // Hands the window's invalid rectangle on to the window service (the hub's tick).
    virtual void FlushInvalidRect() = 0;
    virtual void AttachOpenGLDrawer(YDrawerOpenGL& drawer) = 0;
    // The opaque colour (0xFFRRGGBB) the window's own painting lays over most of it (its panel),
    // which the native window shows until it paints and where a resize adds to it; 0 when none
    // is known (the native window then keeps what the screen showed).
    virtual uint32_t GetGroundColor() = 0;
    // A size the window system reports that the client did not ask for.
    virtual void AdoptNativeSize(YSize size) = 0;
    virtual void RescaleWindow(double oldScale, double newScale) = 0;

protected:
    // Never deleted through the interface.
    ~YWindowClient() = default;
};

// The process-wide documentation-export mode of the GUI: 0 off, 1 and 2 on (screenshots and help
// pages are written). Windows then paint even without an invalid area, and controls constructed
// while it is on carry B10 0x08.
int32_t GetDocumentationExportMode() noexcept;
void SetDocumentationExportMode(int32_t mode) noexcept;

} // namespace corvale
