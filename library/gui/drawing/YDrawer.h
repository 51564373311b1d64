#pragma once

#include "gui/YBitmap.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/drawing/YPaintStyle.h"
#include "gui/fonts/YFont.h"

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
    // Whether the software drawer is to colour the fill across with GetColorAt as OpenGL does
    // (the analyzer's rainbow); otherwise it fills in GetCurrentColor alone.
    virtual bool ColorsAcross() const { return false; }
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
    YPaintStyle* style = nullptr;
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
