/*
 * Draws bitmaps and alpha masks as textured OpenGL quads, or as a triangle fan for arcs. An
 * operation ends any open LineTo run, sets the current colour, fetches the texture for its source,
 * then applies the clip and blend mode, binds, picks a filter, emits the vertices and unbinds. The
 * colour travels as OpenGL state and not as an argument, so it must be set before the shared paint
 * step runs. Integer rectangles include their right and bottom pixels, which is why extents gain
 * one and edges move out by half a pixel.
 */
#include "gui/opengl/YDrawerOpenGL.h"

#include "core/YErrorReporting.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/opengl/YOpenGLTexture.h"
#include "platform/x11/GLFunctions.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

using platform::GL;
namespace gl = platform::gl;

namespace
{

// OpenGL's default texture environment multiplies texels by the current colour, so white keeps the
// bitmap's own colours and only alpha fades them: 128 draws at about half strength.
void BlitsSetBitmapColor(uint8_t alpha) { GL().Color4ub(255, 255, 255, alpha); }

// Works on the texture bound at the time, so it has to follow BindTexture. The filter is stored in
// the texture object and outlives the draw; it is set anew for each one because the same texture
// may next be drawn at another size.
void BlitsSetFilter(bool nearest)
{
    const int32_t filter = int32_t(nearest ? gl::kNearest : gl::kLinear);
    GL().TexParameteri(gl::kTexture2D, gl::kTextureMinFilter, filter);
    GL().TexParameteri(gl::kTexture2D, gl::kTextureMagFilter, filter);
}

// Pixel-exact textures magnified in both directions take the nearest pixel.
bool BlitsNearest(const YOpenGLTexture* texture, const YRect& destination, const YRect& source)
{
    // Both comparisons are strict: a 10 by 10 source drawn 20 wide but still 10 high stays linear,
    // as does one drawn at its own size.
    return texture->IsPixelExact() && source.right - source.left + 1 < destination.right - destination.left + 1 &&
           source.bottom - source.top + 1 < destination.bottom - destination.top + 1;
}

// Texture coordinates of the outer edges of a source rectangle, not of the centres of its border
// pixels.
struct BlitsTextureCoordinates
{
    float left, right, top, bottom;
};

// Converts inclusive source pixels to texture coordinates; the added one reaches the far edge of
// the last pixel. With scaleU 1 and sourceWidth 64, pixels 16 to 31 give 0.25 to 0.5. Nothing is
// clamped, so a rectangle larger than the texture gives coordinates past its end, which the
// repeating operations rely on.
BlitsTextureCoordinates BlitsCoordinates(const YOpenGLTexture* texture, const YRect& source)
{
    const double su = texture->scaleU / double(texture->sourceWidth);
    const double sv = texture->scaleV / double(texture->sourceHeight);
    return {float(source.left * su), float((source.right + 1) * su), float(source.top * sv),
            float((source.bottom + 1) * sv)};
}

} // namespace

void YDrawerOpenGL::ApplyBlendMode(int32_t blendMode)
{
    uint32_t source = gl::kSrcAlpha;
    uint32_t destination = gl::kOneMinusSrcAlpha;
    switch (blendMode)
    {
    // The result is destination times source, so white leaves the pixel as it is and black turns
    // it black. Source alpha plays no part.
    case 3: // Modulate
        source = gl::kZero;
        destination = gl::kSrcColor;
        break;
    case 12: // Copy
        source = gl::kOne;
        destination = gl::kZero;
        break;
    // The result is source times (one minus destination): a white source turns a channel of 200
    // into 55, while a black source gives black.
    case 14: // Invert
        source = gl::kOneMinusDstColor;
        destination = gl::kZero;
        break;
    // Only the source is weighted by alpha; the destination is kept whole and OpenGL clamps the
    // sum at full intensity.
    case 15: // Add
        source = gl::kSrcAlpha;
        destination = gl::kOne;
        break;
    // Scales the destination by one minus the source and does not take a plain difference: a
    // source channel of 51 (0.2) turns 200 into 160.
    case 16: // Subtract
        source = gl::kZero;
        destination = gl::kOneMinusSrcColor;
        break;
    default:
        break;
    }
    GL().BlendFunc(source, destination);
}

// The common end of the unrotated blits. It expects a non-null texture and the current colour
// already set, and takes float edges that the callers have already widened by half a pixel.
void YDrawerOpenGL::PaintGLTextureQuad(float left, float top, float right, float bottom, const YRect& source,
                                       YOpenGLTexture* texture, bool nearest, int32_t blendMode)
{
    // Clip, blend function, binding and filter all have to be settled before Begin, because OpenGL
    // rejects such state changes between Begin and End.
    ApplyPendingClip();
    ApplyBlendMode(blendMode);
    const BlitsTextureCoordinates t = BlitsCoordinates(texture, source);
    const platform::GLFunctions& gl = GL();
    gl.BindTexture(gl::kTexture2D, texture->name);
    BlitsSetFilter(nearest);
    gl.Begin(gl::kQuads);
    gl.TexCoord2f(t.left, t.top);
    gl.Vertex2f(left, top);
    gl.TexCoord2f(t.right, t.top);
    gl.Vertex2f(right, top);
    gl.TexCoord2f(t.right, t.bottom);
    gl.Vertex2f(right, bottom);
    gl.TexCoord2f(t.left, t.bottom);
    gl.Vertex2f(left, bottom);
    gl.End();
    // Unbinding keeps later untextured drawing from sampling this bitmap.
    gl.BindTexture(gl::kTexture2D, 0);
}

void YDrawerOpenGL::PaintGLTexture(const YRect& destination, const YRect& source, YOpenGLTexture* texture,
                                   int32_t blendMode)
{
    GuardedCall("YDrawerOpenGL::PaintGLTexture", [&] {
        if (texture == nullptr)
            return;
        // Half a pixel on each side makes the quad cover the inclusive rectangle: 10 to 19 becomes
        // 9.5 to 19.5, ten units wide.
        PaintGLTextureQuad(float(destination.left - 0.5), float(destination.top - 0.5),
                           float(destination.right + 0.5), float(destination.bottom + 0.5), source, texture,
                           BlitsNearest(texture, destination, source), blendMode);
    });
}

void YDrawerOpenGL::PaintGLTexture(const YRectF& destination, const YRect& source, YOpenGLTexture* texture,
                                   int32_t blendMode)
{
    GuardedCall("YDrawerOpenGL::PaintGLTexture", [&] {
        if (texture == nullptr)
            return;
        // The extent is taken here without the extra pixel the integer overload adds. A
        // destination from 0 to 10 over a ten-pixel source therefore stays linear, where the
        // integer overload would count eleven and could take the nearest pixel.
        const bool nearest = texture->IsPixelExact() &&
                             destination.right - destination.left > double(source.right - source.left + 1) &&
                             destination.bottom - destination.top > double(source.bottom - source.top + 1);
        PaintGLTextureQuad(float(destination.left - 0.5), float(destination.top - 0.5),
                           float(destination.right + 0.5), float(destination.bottom + 0.5), source, texture, nearest,
                           blendMode);
    });
}

void YDrawerOpenGL::PatBlt(const YRect& destination, YBitmap& bitmap, const YRect& patternArea, uint8_t alpha,
                           int32_t blendMode)
{
    GuardedCall("YDrawerOpenGL::PatBlt", [&] {
        EndOpenRun();
        BlitsSetBitmapColor(alpha);
        // Get takes the rectangle by non-const reference, so it is given a copy of the caller's
        // constant area.
        YRect pattern = patternArea;
        YOpenGLTexture* texture = YOpenGLTexture::Get(bitmap, pattern, *this, true);
        // The source is as large as the destination and starts at zero, so the pattern begins at
        // the destination's top left corner and keeps its own size. With an 8-pixel tile, scaleU 1
        // and a destination 32 wide, u runs from 0 to 4, which is four tiles under repeat
        // wrapping.
        const YRect source{0, 0, destination.right - destination.left, destination.bottom - destination.top};
        PaintGLTexture(destination, source, texture, blendMode);
    });
}

void YDrawerOpenGL::BitBlt(YRect& destination, YBitmap& bitmap, YPoint sourcePoint, uint8_t alpha, int32_t blendMode)
{
    GuardedCall("YDrawerOpenGL::BitBlt", [&] {
        // A source point outside the bitmap leaves nothing to draw.
        if (sourcePoint.x < 0 || sourcePoint.y < 0 || sourcePoint.x >= bitmap.GetWidth() ||
            sourcePoint.y >= bitmap.GetHeight())
            return;
        EndOpenRun();
        // Trims the caller's own rectangle to what the bitmap can supply, so the caller sees the
        // area left after the call. For a bitmap 100 wide, source x 90 and a destination from 20
        // to 50, right becomes 29: ten pixels, taken from columns 90 to 99. The source rectangle
        // below is built from these trimmed edges and must come after them.
        destination.right = std::min(destination.right, destination.left + bitmap.GetWidth() - sourcePoint.x - 1);
        destination.bottom = std::min(destination.bottom, destination.top + bitmap.GetHeight() - sourcePoint.y - 1);
        YRect source{sourcePoint.x, sourcePoint.y, sourcePoint.x + destination.right - destination.left,
                     sourcePoint.y + destination.bottom - destination.top};
        BlitsSetBitmapColor(alpha);
        YOpenGLTexture* texture = YOpenGLTexture::Get(bitmap, source, *this, false);
        PaintGLTexture(destination, source, texture, blendMode);
    });
}

void YDrawerOpenGL::AlphaMask(YRect& destination, YAlphaMask& mask, YPoint sourcePoint, const uint32_t& color,
                              int32_t blendMode)
{
    GuardedCall("YDrawerOpenGL::AlphaMask", [&] {
        // Skips a mask wholly outside the clip before any texture is fetched, leaving the
        // destination untrimmed. Edges are inclusive, so a destination ending at 20 and a clip
        // starting at 20 still share a column and are drawn.
        if (std::min(destination.right, clip.right) < std::max(destination.left, clip.left) ||
            std::min(destination.bottom, clip.bottom) < std::max(destination.top, clip.top))
            return;
        if (sourcePoint.x < 0 || sourcePoint.y < 0 || sourcePoint.x >= mask.GetWidth() ||
            sourcePoint.y >= mask.GetHeight())
            return;
        EndOpenRun();
        destination.right = std::min(destination.right, destination.left + mask.GetWidth() - sourcePoint.x - 1);
        destination.bottom = std::min(destination.bottom, destination.top + mask.GetHeight() - sourcePoint.y - 1);
        const YRect source{sourcePoint.x, sourcePoint.y, sourcePoint.x + destination.right - destination.left,
                           sourcePoint.y + destination.bottom - destination.top};
        // Unlike the bitmap operations, this sets the caller's colour and not white, so the mask's
        // texture is tinted by it.
        SetColor(color);
        YOpenGLTexture* texture = YOpenGLTexture::Get(mask, *this);
        PaintGLTexture(destination, source, texture, blendMode);
    });
}

namespace
{

// The whole source rectangle scaled into the destination (integer or RectangleF).
template <typename Destination>
void BlitsStretch(YDrawerOpenGL& drawer, const Destination& destination, YBitmap& bitmap, const YRect& source,
                  uint8_t alpha, int32_t blendMode)
{
    GuardedCall("YDrawerOpenGL::StretchBlt", [&] {
        drawer.EndOpenRun();
        BlitsSetBitmapColor(alpha);
        // The interface passes the source as const: a part texture's rewritten rectangle is used
        // here without reaching the caller.
        YRect callerSource = source;
        YOpenGLTexture* texture = YOpenGLTexture::Get(bitmap, callerSource, drawer, false);
        // The destination's type selects the PaintGLTexture overload, and with it the rule for
        // nearest or linear filtering.
        drawer.PaintGLTexture(destination, callerSource, texture, blendMode);
    });
}

// The source area repeated at its own size across (horizontal false) or down (true) and
// stretched in the other direction.
void BlitsStretchRepeated(YDrawerOpenGL& drawer, const char* logName, const YRect& destination, YBitmap& bitmap,
                          const YRect& source, uint8_t alpha, int32_t blendMode, bool repeatDown)
{
    GuardedCall(logName, [&] {
        drawer.EndOpenRun();
        BlitsSetBitmapColor(alpha);
        YRect area = source;
        YOpenGLTexture* texture = YOpenGLTexture::Get(bitmap, area, drawer, true);
        // Along the repeated direction the rectangle takes the destination's length, along the
        // other the source's. An 8-row source repeated down 32 rows gives v from 0 to 4 with
        // scaleV 1. It starts at zero and not at the area's corner, so the texture has to hold the
        // area alone. As the repeated lengths are equal, BlitsNearest is false here and filtering
        // stays linear.
        const YRect repeated = repeatDown
                                   ? YRect{0, 0, source.right - source.left, destination.bottom - destination.top}
                                   : YRect{0, 0, destination.right - destination.left, source.bottom - source.top};
        drawer.PaintGLTexture(destination, repeated, texture, blendMode);
    });
}

} // namespace

void YDrawerOpenGL::StretchBlt(const YRect& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                               int32_t blendMode)
{
    BlitsStretch(*this, destination, bitmap, source, alpha, blendMode);
}

void YDrawerOpenGL::StretchBlt(const YRectF& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                               int32_t blendMode)
{
    BlitsStretch(*this, destination, bitmap, source, alpha, blendMode);
}

void YDrawerOpenGL::StretchBltH(const YRect& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                                int32_t blendMode)
{
    // Stretching horizontally means repeating down, hence true; StretchBltV is the reverse.
    BlitsStretchRepeated(*this, "YDrawerOpenGL::StretchBltH", destination, bitmap, source, alpha, blendMode, true);
}

void YDrawerOpenGL::StretchBltV(const YRect& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                                int32_t blendMode)
{
    BlitsStretchRepeated(*this, "YDrawerOpenGL::StretchBltV", destination, bitmap, source, alpha, blendMode, false);
}

// Turns the quad about the destination's centre by an angle in radians. It emits its own vertices
// because PaintGLTextureQuad can only draw upright edges, so it repeats that method's set-up and
// unbinding.
void YDrawerOpenGL::RotatedBlt(const YRect& destination, YBitmap& bitmap, const YRect& source, float angle,
                               uint8_t alpha, int32_t blendMode)
{
    GuardedCall("YDrawerOpenGL::RotatedBlt", [&] {
        EndOpenRun();
        BlitsSetBitmapColor(alpha);
        // The interface passes the source as const: a part texture's rewritten rectangle is used
        // here without reaching the caller.
        YRect callerSource = source;
        YOpenGLTexture* texture = YOpenGLTexture::Get(bitmap, callerSource, *this, false);
        if (texture == nullptr)
            return;
        ApplyPendingClip();
        ApplyBlendMode(blendMode);
        const platform::GLFunctions& gl = GL();
        gl.BindTexture(gl::kTexture2D, texture->name);
        BlitsSetFilter(BlitsNearest(texture, destination, callerSource));
        // With inclusive edges 10 and 19 the centre is 14.5 and the half width 5, so angle 0 gives
        // 9.5 to 19.5, the same edges as an unrotated blit.
        const double cx = (destination.left + destination.right) / 2.0;
        const double cy = (destination.top + destination.bottom) / 2.0;
        const double hw = (destination.right - destination.left + 1) / 2.0;
        const double hh = (destination.bottom - destination.top + 1) / 2.0;
        const double s = std::sin(double(angle));
        const double c = std::cos(double(angle));
        const BlitsTextureCoordinates t = BlitsCoordinates(texture, callerSource);
        // With y growing downwards, a positive angle turns the image counter-clockwise: at a
        // quarter turn the middle of the right side moves to (cx, cy - hw), above the centre.
        auto corner = [&](double dx, double dy, float u, float v) {
            gl.TexCoord2f(u, v);
            gl.Vertex2f(float(cx + dx * c + dy * s), float(cy - dx * s + dy * c));
        };
        gl.Begin(gl::kQuads);
        corner(-hw, -hh, t.left, t.top);
        corner(hw, -hh, t.right, t.top);
        corner(hw, hh, t.right, t.bottom);
        corner(-hw, hh, t.left, t.bottom);
        gl.End();
        gl.BindTexture(gl::kTexture2D, 0);
    });
}

namespace
{

// Turns an angle's sine and cosine into a point on the unit square's edge.
void BlitsSquareDirection(double angle, double& s, double& c)
{
    // Only the smaller of the two values is divided; the larger keeps its plain sine or cosine.
    // That suffices for edgePoint, which reads the divided one and fixes the other coordinate at 0
    // or 1.
    s = std::sin(angle);
    c = std::cos(angle);
    if (std::fabs(std::fabs(s) - std::fabs(c)) < 1e-8)
    {
        // Close to a diagonal both become exactly 1 or -1, so the point lands on the corner
        // without rounding error.
        s = double((s > 0) - (s < 0));
        c = double((c > 0) - (c < 0));
    }
    else if (std::fabs(s) >= std::fabs(c))
        c = c / std::max(std::fabs(s), 1e-10);
    else
        s = s / std::max(std::fabs(c), 1e-10);
}

// Index of the eighth of a turn that holds the angle, in radians. Results are held to 0 to 7: a
// full turn of 2 pi would give 8 and counts as 7, while negative angles and NaN give 0.
int32_t BlitsOctant(double angle)
{
    const double octant = std::floor(angle * 1.2732395447351628);
    if (!(octant >= 0.0))
        return 0;
    return octant > 7.0 ? 7 : int32_t(octant);
}

} // namespace

// Draws the wedge of the stretched bitmap between two angles, reaching to the rectangle's edge and
// not to an ellipse. Angles are in radians from 0 to 2 pi, with 0 at the middle of the bottom edge
// and growing clockwise through left, top and right. The image stays in place; the angles only
// choose how much of it shows.
void YDrawerOpenGL::StretchBltArc(const YRect& destination, YBitmap& bitmap, const YRect& source,
                                  double startAngle, double endAngle, uint8_t alpha, int32_t blendMode)
{
    GuardedCall("YDrawerOpenGL::StretchBltArc", [&] {
        EndOpenRun();
        BlitsSetBitmapColor(alpha);
        // The interface passes the source as const: a part texture's rewritten rectangle is used
        // here without reaching the caller.
        YRect callerSource = source;
        YOpenGLTexture* texture = YOpenGLTexture::Get(bitmap, callerSource, *this, false);
        if (texture == nullptr)
            return;
        ApplyPendingClip();
        ApplyBlendMode(blendMode);
        // The order of the angles does not matter, so a span cannot pass through zero: 5.5 and 0.5
        // draw the long way from 0.5 to 5.5. Equal angles draw nothing, and a full picture needs 0
        // and 2 pi.
        const double lo = std::min(startAngle, endAngle);
        const double hi = std::max(startAngle, endAngle);
        if (std::fabs(lo - hi) < 1e-10)
            return;
        const BlitsTextureCoordinates t = BlitsCoordinates(texture, callerSource);
        const float du = t.right - t.left;
        const float dv = t.bottom - t.top;
        const double left = destination.left, top = destination.top;
        const double width = destination.right - destination.left;
        const double height = destination.bottom - destination.top;
        const platform::GLFunctions& gl = GL();
        // Takes a position as fractions of the rectangle for the texture and as window coordinates
        // for the vertex.
        auto vertex = [&](double fx, double fy, double x, double y) {
            gl.TexCoord2f(float(t.left + fx * du), float(t.top + fy * dv));
            gl.Vertex2f(float(x), float(y));
        };
        // The point of an angle on the destination's edge, by the angle's octant.
        auto edgePoint = [&](double angle) {
            double s = 0.0, c = 0.0;
            BlitsSquareDirection(angle, s, c);
            const double fx = 0.5 - s / 2.0;
            const double fy = 0.5 + c / 2.0;
            switch (BlitsOctant(angle))
            {
            case 0:
            case 7:
                vertex(fx, 1.0, left + fx * width + 0.5, destination.bottom + 0.5);
                break;
            case 1:
            case 2:
                vertex(0.0, fy, left - 0.5, top + fy * height + 0.5);
                break;
            case 3:
            case 4:
                vertex(fx, 0.0, left + fx * width - 0.5, top - 0.5);
                break;
            default:
                vertex(1.0, fy, destination.right + 0.5, top + fy * height - 0.5);
                break;
            }
        };
        struct Boundary
        {
            double fx, fy, ox, oy;
        };
        // Entry i is the point where octant i ends, from the bottom left corner clockwise to the
        // bottom right, with the half-pixel shift outwards. Seven are enough: the loop stops below
        // the octant of hi, which is at most 7, so the index never passes 6.
        static constexpr Boundary kBoundaries[7] = {{0, 1, -0.5, 0.5}, {0, 0.5, -0.5, 0},  {0, 0, -0.5, -0.5},
                                                    {0.5, 0, 0, -0.5}, {1, 0, 0.5, -0.5},  {1, 0.5, 0.5, 0},
                                                    {1, 1, 0.5, 0.5}};
        gl.BindTexture(gl::kTexture2D, texture->name);
        BlitsSetFilter(BlitsNearest(texture, destination, callerSource));
        gl.Begin(gl::kTriangleFan);
        // The fan's first vertex is the centre, shared by all its triangles; the edge points must
        // then follow in order of rising angle.
        gl.TexCoord2f(t.left + du / 2, t.top + dv / 2);
        gl.Vertex2f(float(width / 2 + left), float(height / 2 + top));
        edgePoint(lo);
        // Adds the points passed between the two angles, without which the fan would cut across
        // corners. From 0.5 to 2.0 the octants are 0 and 2, so the bottom left corner and the
        // middle of the left edge are added. Within one octant nothing is added and a single
        // triangle remains.
        for (int32_t i = BlitsOctant(lo); i < BlitsOctant(hi); ++i)
        {
            const Boundary& b = kBoundaries[i];
            vertex(b.fx, b.fy, left + b.fx * width + b.ox, top + b.fy * height + b.oy);
        }
        edgePoint(hi);
        gl.End();
        gl.BindTexture(gl::kTexture2D, 0);
    });
}

} // namespace corvale
