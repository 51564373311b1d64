#pragma once

#include "gui/YBitmap.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

namespace corvale
{

class YAlphaMask;
class YControl;
class YCursorImage;
class YDrawer;
struct YControlEvent;
class YFont;
class YResourceLibrary;
class YString;
class YWindowsModule;
class YXMLNode;

// The pen of the line operations: colour 0xAARRGGBB, width in pixels and blend mode (1 to 26).
struct YPen
{
    uint32_t color = 0xFF000000u;
    int32_t width = 1;
    int32_t blendMode = 1;

    bool operator==(const YPen&) const = default;
};
// The line style record: the pen under its other name.
using YLineStyle = YPen;

// Answers the fill colours of a horizontal graph: a flag whose meaning belongs to the painter that
// made the source (the two-colour form: uniform), the colour at a position from 0 to 1, the colour
// a drawer takes as its current colour, and a scaling of every alpha it holds. Same thread as the
// drawer that asks.
class YColorSource
{
public:
    virtual ~YColorSource();
    virtual bool GetFlag() const = 0;
    virtual uint32_t& GetColorAt(uint32_t& color, float position) const = 0;
    virtual uint32_t& GetCurrentColor(uint32_t& color, float position) const = 0;
    // Each alpha becomes the integer part of min(255, alpha x factor), never below 0.
    virtual void ScaleAlphas(float factor) = 0;
};

// The style that serves a window, as far as drawers ask it: the effective style for a window,
// standard icons and bitmaps, fonts, colours, metrics, the per-control-kind flag and the scaling
// of sizes. The style implementation completes the interface. GUI thread.
class YStyle
{
public:
    virtual ~YStyle();
    // The effective style for a window: this style, or a copy for the window's display scale.
    virtual YStyle* GetStyleForWindow(YControl* window) = 0;
    virtual YAlphaMask* GetStdIcon(int32_t index, YControl* control, uint8_t state) = 0;
    virtual YBitmap* GetStdBitmap(int32_t index, YControl* control, uint8_t state) = 0;
    virtual YFont* GetFont(int32_t index, YControl* control, uint8_t state) = 0;
    virtual uint32_t& GetColor(uint32_t& color, int32_t index, YControl* control, uint8_t state) = 0;
    // The window tint colour with its alpha halved.
    virtual uint32_t GetWindowTint() = 0;
    virtual uint32_t& ApplyStateToColor(uint32_t& color, uint32_t source, YControl* control, uint8_t state) = 0;
    virtual int32_t GetMetric(int32_t index) = 0;
    virtual uint8_t GetControlKindFlag(int32_t controlKind) = 0;
    // Horizontal and vertical sizes multiplied by the scale factor and rounded; unchanged while
    // the factor is within 0.01 of 1.
    virtual int32_t ScaleValue(int32_t pixels) = 0;
    virtual int32_t ScaleSize(int32_t pixels) = 0;
    virtual double GetScaleFactor() = 0;

    // What the control base asks of the style for sizes, layout borders, collapsing and
    // painting controls.
    // The size plus twice the style's border for the control (vertical: the height).
    virtual int32_t AddBorders(YControl* control, bool vertical, int32_t size) = 0;
    // The size less twice the style's border for the control.
    virtual int32_t RemoveBorders(YControl* control, bool vertical, int32_t size) = 0;
    // The smallest content size the style allows the control.
    virtual YSize& GetOverhang(YSize& size, YControl* control) = 0;
    // The layout border the style asks for the control's type.
    virtual YSize& GetMinimumControlSize(YSize& size, YControl* control) = 0;
    // The size a collapsed control keeps (its frame and caption).
    virtual YSize& GetFrameExtent(YSize& size, YControl* control) = 0;
    // Whether a point relative to the window's origin lies in its caption band; the base takes
    // the band as the top of the frame extent (the collapsed height).
    virtual bool IsInCaption(YControl* window, YPoint point);
    // The control's outer size for a content size.
    virtual YSize& GetWindowSize(YSize& size, YControl* control, YSize clientSize, int32_t variant) = 0;
    // Builds and drops the style's per-control data.
    virtual void PrepareControl(YControl* control) = 0;
    virtual void ReleaseControl(YControl* control) = 0;
    // Paints a control by its control type; true when the control's contents are painted too.
    virtual bool PaintControl(YControl* control, YDrawer& drawer) = 0;

    // What the control base's placement, event dispatch and painting ask besides; the bases
    // answer as a style without frames, previews or cursors of its own would.
    // The client rectangle and client area of the control, relative to its origin; the base:
    // the whole effective size for both.
    virtual void GetClientRects(YControl* control, YRect& clientRect, YRect& clientArea);
    // Sees every event before the window's controls; non-zero: handled.
    virtual int32_t PreviewControlEvent(YControl* control, YControlEvent& event)
    {
        (void)control;
        (void)event;
        return 0;
    }
    // The image of a standard cursor (0 to 15) for the control in its state; null: the window
    // service's own.
    virtual YCursorImage* GetCursor(int32_t index, YControl* control, uint8_t state)
    {
        (void)index;
        (void)control;
        (void)state;
        return nullptr;
    }
    // Runs before each control paints (sets its background-brightness flag).
    virtual void PreparePaint(YControl* control) { (void)control; }
    // Collapses a window's frame to its caption bar.
    virtual void CollapseControl(YControl* control) { (void)control; }

    // --- Sharing and settings, as the GUI module and the windows hub use them ----------------
    // Takes over the resource library the style loads itself from, destroying one it held.
    virtual void SetResources(std::unique_ptr<YResourceLibrary> library) = 0;
    // Applies a style settings document ("Style", "MainColor", "ColorScheme", "InvertColors",
    // "Resize", "EnableUpperCase" and the one-shot "SetDefaultColors").
    virtual void ApplySettings(YXMLNode& settings) = 0;
    // Stores the style's settings as attributes of the document ("Style" is the style's name).
    virtual void StoreSettings(YXMLNode& settings) = 0;
    // Whether the document describes this style: the same "Style" name, letter case aside, and
    // equal base settings.
    virtual bool MatchesSettings(YXMLNode& settings) = 0;
    // A copy with a reference count of its own (0).
    virtual YStyle* Clone() = 0;
    // Attaches the style to a module and builds its element definitions; called after every
    // change of settings.
    virtual void Load(YWindowsModule* owner) = 0;

    // The users of the style, counted by the windows hub only (under the windows lock).
    std::atomic<int32_t>& GetReferenceCount() noexcept { return referenceCount; }
    YWindowsModule* GetModule() const noexcept { return module; }
    void SetModule(YWindowsModule* owner) noexcept { module = owner; }

private:
    std::atomic<int32_t> referenceCount{0};
    YWindowsModule* module = nullptr;
};

// A style element's frame: rectangle, blend modes, border width, corner size, outline and fill
// colours (alpha 0: not drawn), the gradient end colour and type, and the shape (0 square, 1
// rounded, 2 quarter-disc corners, 3 to 8 single sides, 9 chamfered, 10 bevelled).
struct YStyleFrame
{
    YRect rect;
    int32_t outlineBlendMode = 1;
    int32_t fillBlendMode = 1;
    int32_t borderWidth = 1;
    int32_t cornerSize = 0;
    uint32_t outlineColor = 0;
    uint32_t fillColor = 0;
    uint32_t secondFillColor = 0;
    int32_t gradientType = 0;
    int32_t shape = 0;
};

// The one drawing interface of the GUI: 48 virtual operations that every painter calls and that
// the OpenGL and software back-ends implement. A drawer also carries the paint context (style,
// control, paint state), so painters ask the drawer for icons, fonts, colours and scaled sizes.
// Drawers are used by the thread that paints (the GUI thread, or a background painter that owns
// its target).
class YDrawer
{
public:
    YDrawer() noexcept = default;
    YDrawer(const YDrawer&) = delete;
    YDrawer& operator=(const YDrawer&) = delete;
    virtual ~YDrawer();

    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;

    // Paint-context questions. A paint context answers them from its style; any other drawer asks
    // its delegate. Without either the answers are neutral (null, 0, the out value untouched).
    virtual YAlphaMask* GetStdIcon(int32_t index);
    virtual YBitmap* GetStdBitmap(int32_t index);
    // Index -1 is the painted control's own font (font 0 without a control).
    virtual YFont* GetFont(int32_t index);
    virtual uint32_t& GetColor(uint32_t& color, int32_t index);
    virtual uint32_t& ApplyStateToColor(uint32_t& color, const uint32_t& source);
    virtual int32_t GetMetric(int32_t index);
    virtual int32_t ScaleValue(int32_t value);
    virtual int32_t ScaleSize(int32_t value);
    virtual uint8_t& GetState(uint8_t& state);
    virtual void SetState(uint8_t state);

    virtual YRect& GetClipRect(YRect& rect) = 0;
    virtual void SetClipRect(const YRect& rect) = 0;

    virtual void PatBlt(const YRect& destination, YBitmap& bitmap, const YRect& patternArea, uint8_t alpha,
                        int32_t blendMode) = 0;
    // The software drawer leaves destination as it was (it clips a copy).
    virtual void BitBlt(YRect& destination, YBitmap& bitmap, YPoint source, uint8_t alpha, int32_t blendMode) = 0;
    // The software drawer leaves destination as it was (it clips a copy).
    virtual void AlphaMask(YRect& destination, YAlphaMask& mask, YPoint source, const uint32_t& color,
                           int32_t blendMode) = 0;
    virtual void StretchBlt(const YRect& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                            int32_t blendMode) = 0;
    // Rounds every coordinate to the nearest integer (halves to even) and draws through the
    // integer StretchBlt.
    virtual void StretchBlt(const YRectF& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                            int32_t blendMode);
    // The same as the cutting forms on a copy of the destination.
    virtual void AlphaMask(const YRect& destination, YAlphaMask& mask, YPoint source, const uint32_t& color,
                           int32_t blendMode);
    virtual void BitBlt(const YRect& destination, YBitmap& bitmap, YPoint source, uint8_t alpha, int32_t blendMode);
    virtual void StretchBltH(const YRect& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                             int32_t blendMode) = 0;
    virtual void StretchBltV(const YRect& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                             int32_t blendMode) = 0;
    virtual void RotatedBlt(const YRect& destination, YBitmap& bitmap, const YRect& source, float angle,
                            uint8_t alpha, int32_t blendMode) = 0;
    virtual void StretchBltArc(const YRect& destination, YBitmap& bitmap, const YRect& source, double startAngle,
                               double endAngle, uint8_t alpha, int32_t blendMode) = 0;
    // The back-end's text operation: the text laid out in the rectangle with the text layout
    // flags. Answers non-zero when it drew. Painters call the non-virtual entry below.
    virtual int32_t AlignedTextOut(YFont& font, const YRect& rect, const YString& text, int32_t flags,
                                   const uint32_t& color, int32_t blendMode) = 0;
    virtual void LineTo(YPoint point, const YPen& pen) = 0;
    virtual void Line(YPoint from, YPoint to, const YPen& pen) = 0;
    virtual void LineToF(YPointF point, const YPen& pen) = 0;
    virtual void LineToF(YPointF from, YPointF to, const YPen& pen) = 0;
    // Ends the current run of LineTo/LineToF points.
    virtual void EndLineTo() = 0;
    virtual void Rectangle(const YRect& rect, const uint32_t& color, int32_t blendMode) = 0;
    virtual void FillRectangle(const YRect& rect, const uint32_t& color, int32_t blendMode) = 0;
    // direction 1: left to right, else top to bottom.
    virtual void FillRectangleGradient(const YRect& rect, const uint32_t& first, const uint32_t& second,
                                       int32_t direction, int32_t blendMode) = 0;
    virtual void RoundRectangle(const YRect& rect, int32_t radius, const uint32_t& color, int32_t blendMode) = 0;
    // Normalises the rectangle in place.
    virtual void FillRoundRectangle(YRect& rect, int32_t radius, const uint32_t& color, int32_t blendMode) = 0;
    virtual void Circle(YPoint centre, int32_t radius, const uint32_t& color, int32_t blendMode) = 0;
    virtual void FillCircle(YPoint centre, int32_t radius, const uint32_t& color, int32_t blendMode) = 0;
    virtual void FillTriangle(YPoint a, YPoint b, YPoint c, const uint32_t& color, int32_t blendMode) = 0;
    virtual void PolyLine(std::span<const YPoint> points, const YPen& pen, YPoint offset) = 0;
    virtual void PolyLineF(std::span<const YPointF> points, const YPen& pen, YPoint offset) = 0;
    virtual void FillPolygon(std::span<const YPoint> points, const uint32_t& color, int32_t blendMode,
                             YPoint offset) = 0;
    virtual void FillPolygon(std::span<const YPointF> points, const uint32_t& color, int32_t blendMode,
                             YPoint offset) = 0;
    virtual void PaintHorizontalPolyLine(std::span<const YPointF> points, const YPen& pen, YPoint offset) = 0;
    virtual void PaintHorizontalGraph(std::span<const YPointF> points, int32_t baseLine, const YColorSource& colors,
                                      int32_t blendMode, YPoint offset) = 0;
    virtual void PaintHorizontalIntervalGraph(std::span<const YPointF> upper, std::span<const YPointF> lower,
                                              const uint32_t& color, int32_t blendMode, YPoint offset) = 0;
    // Writes the colour as it is, without blending.
    virtual void SetPixel(YPoint point, const uint32_t& color) = 0;

    // --- Non-virtual drawing built on the operations above ----------------------------------

    // Draws text laid out in the rectangle (text layout flags), with a contrast shadow under
    // fonts of 11 pixels and more when the kind flag asks for one. The rectangle is moved by the
    // origin in place. Answers the text operation's result, 0 when nothing was drawn; no failure
    // leaves it.
    int32_t AlignedTextOut(YFont& font, YRect& rect, const YString& text, uint8_t flags, const uint32_t* color,
                           int32_t blendMode) noexcept;

    // Nine-part bitmap layouts, placements and gradients (YDrawerLayouts.cpp).
    void PaintBitmapPart(const YRect& destination, YBitmap& bitmap, const YRect& source, int32_t layoutFlags,
                         uint8_t alpha, int32_t blendMode);
    double PaintBitmapLayout(const YRect& destination, YBitmap& bitmap, const YRect& source, int32_t cornerWidth,
                             int32_t cornerHeight, int32_t centreFlags, int32_t topBottomFlags,
                             int32_t leftRightFlags, uint8_t alpha, int32_t blendMode, double scale);
    void StretchBitmapCentered(YPoint centre, YBitmap& bitmap, int32_t width, int32_t height, uint8_t alpha,
                               int32_t blendMode);
    void PaintBitmapFitWidth(const YRect& destination, YBitmap& bitmap, int32_t fillRows, uint32_t fillColor,
                             uint8_t alpha, int32_t blendMode);
    // The gradient routine of the software back-end: one FillRectangle per column (direction 1)
    // or row, clipped to the clip rectangle. An inverted rectangle draws nothing.
    void FillGradient(const YRect& rect, const uint32_t& first, const uint32_t& second, int32_t direction,
                      int32_t blendMode);
    void FillGradientByType(const YRect& rect, uint32_t first, uint32_t second, int32_t gradientType,
                            int32_t blendMode);
    void FillMirroredGradient(const YRect& rect, uint32_t first, uint32_t second, int32_t direction,
                              int32_t blendMode);
    // Fitted images (YDrawerFitted.cpp). The image's extent is displaySize less one in each
    // direction, or the source rectangle's extent when displaySize.x is negative; an image larger
    // than the area shrinks keeping its aspect ratio. Placement flags: 0x01 left, 0x02 right,
    // 0x04 full width, 0x08 top, 0x10 bottom, 0x20 full height, otherwise centred. An image of
    // exactly the source's extent is copied unscaled. Both answer the rectangle used, or
    // (0, 0, -1, -1) when the image or the area is empty.
    YRect DrawBitmapFitted(const YRect& area, YBitmap& bitmap, const YRect& source, int32_t flags, uint8_t alpha,
                           int32_t blendMode, YPoint displaySize);
    // The same for a coverage mask drawn in a colour: unscaled through AlphaMask, scaled as the
    // mask's bitmap in that colour through StretchBlt at alpha 255.
    YRect PaintIcon(const YRect& area, YAlphaMask& icon, const YRect& source, int32_t flags, const uint32_t& color,
                    int32_t blendMode, YPoint displaySize);

    // Style frames: border strips and the whole frame.
    void PaintFrameSidesV(const YStyleFrame& frame, int32_t inset, bool first, bool second);
    void PaintFrameSidesH(const YStyleFrame& frame, int32_t inset, bool first, bool second);
    void PaintStyleFrame(const YStyleFrame& frame);

    // --- Fields -------------------------------------------------------------------------------

    // The drawer that a non-context drawer asks, and that an offset drawer draws into.
    YDrawer* delegate = nullptr;
    // Added to coordinates by an offset drawer.
    YPoint origin;
    // When non-zero an offset drawer reports it as its width and height.
    int32_t sizeWidth = 0;
    int32_t sizeHeight = 0;
    // The style's flag for the painted control's kind (contrast shadows of text).
    uint8_t kindFlag = 0;

    // Paint context: set on drawers that answer the style questions themselves.
    bool paintContext = false;
    YBitmap* target = nullptr;
    YControl* control = nullptr;
    // The painted control's own font index, used for GetFont(-1).
    int32_t controlFontIndex = 0;
    uint8_t state = 0;
    YStyle* style = nullptr;
};

// Narrows a drawer's clip rectangle for a block of drawing and puts the saved clip back at its end
// when it was changed. Lives on the painter's stack.
class YDrawerClipGuard
{
public:
    explicit YDrawerClipGuard(YDrawer& drawer);
    // Saves the clip, then Set(rect, intersect).
    YDrawerClipGuard(YDrawer& drawer, const YRect& rect, bool intersect);
    ~YDrawerClipGuard();
    YDrawerClipGuard(const YDrawerClipGuard&) = delete;
    YDrawerClipGuard& operator=(const YDrawerClipGuard&) = delete;

    // With intersect the new clip is the rectangle cut to the saved clip, else the rectangle. An
    // empty result leaves the drawer's clip as it is and sets IsEmpty.
    void Set(const YRect& rect, bool intersect);
    bool IsEmpty() const noexcept { return empty != 0; }
    // Puts the saved clip back now (when it was changed).
    void Restore();

private:
    YDrawer& drawer;
    YRect saved;
    uint8_t empty = 0;
    uint8_t changed = 0;
};

// The clip scope of text and captions: the same guard, made with its first rectangle.
class YClipScope : public YDrawerClipGuard
{
public:
    YClipScope(YDrawer& drawer, const YRect& rect, bool intersect) : YDrawerClipGuard(drawer, rect, intersect) {}
};

// Rounds to the nearest integer, halves to even.
int32_t RoundHalfEven(double value) noexcept;

} // namespace corvale
