#pragma once

#include "core/strings/YString.h"
#include "gui/drawing/YDrawer.h"
#include "platform/x11/GLXContext.h"
#include "platform/x11/XDisplay.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace corvale
{

class YAlphaMask;
class YOpenGLTexture;

// The hardware back-end of the drawing interface: draws one window with fixed-function OpenGL
// through the platform's table of GL entries. A process-wide global context on a hidden window
// shares its textures with every window's context, so a bitmap is uploaded once for all windows.
// Frames begin and end around each paint; with an off-screen frame buffer the window keeps its
// content between frames and only what changed is repainted. A failed set-up answers false with
// a reason, and the window paints in software instead. GUI thread only; every drawing operation
// runs inside a frame. SetPixel blends the colour over the pixel (source alpha, one minus source
// alpha).
class YDrawerOpenGL : public YDrawer
{
public:
    using YDrawer::AlignedTextOut;
    using YDrawer::AlphaMask;
    using YDrawer::BitBlt;

    static constexpr int32_t kMaskSlots = 64;

    YDrawerOpenGL();
    // Releases the context, then the masks and scratch arrays.
    ~YDrawerOpenGL() override;

    // Sets the drawer up for the window (SetupContext); false with GetErrorText on failure.
    bool Attach(platform::NativeWindow window);
    bool SetupContext(platform::NativeWindow window);
    // The window attach step after a successful set-up: remembers the window control, reads the
    // maximum texture size, initialises the extensions and makes the off-screen buffer when it
    // can; leaves no context current.
    void StartOpenGL(YControl* windowControl);
    // Makes the window's context current and prepares a frame of that size (scales: 1, 1).
    void BeginFrame(int32_t width, int32_t height, double scaleX = 1.0, double scaleY = 1.0);
    // Presents the frame (from the off-screen buffer when there is one) and makes no context current.
    void EndFrame();
    // 0 no off-screen buffer, 1 kept with last frame's content, 2 (re)allocated.
    int32_t UpdateOffscreenBuffer();
    // Reads the current frame into the bitmap (alpha 255, top row first); 1 on success, 0 when no
    // context can be current or the read fails.
    int32_t GetScreenShot(YBitmap& bitmap) noexcept;
    // Lets go of the window's context and drawable, deletes its off-screen frame buffer and
    // texture (through the global context: they may outlive the window's) and forgets the window.
    void ReleaseContext() noexcept;
    // Releases every OpenGL resource of the process (the last GUI module goes).
    static void ReleaseGlobalGLResources() noexcept;

    const YString& GetErrorText() const noexcept { return errorText; }
    // The process-wide hidden window of the global context (0 before the first set-up) and the
    // pixel format chosen for it (-1 before).
    static platform::NativeWindow GetGlobalWindow() noexcept;
    static int32_t GetGlobalPixelFormat() noexcept;
    // Set by a frame whose off-screen buffer did not keep the last frame: the window repaints all.
    bool NeedsFullRepaint() const noexcept { return fullRepaint; }
    void ClearFullRepaint() noexcept { fullRepaint = false; }
    platform::NativeWindow GetWindowHandle() const noexcept { return windowHandle; }
    uint32_t GetOffscreenBuffer() const noexcept { return offscreenBuffer; }
    int32_t GetOffscreenTextureWidth() const noexcept { return offscreenTextureWidth; }
    int32_t GetOffscreenTextureHeight() const noexcept { return offscreenTextureHeight; }
    bool IsClipChanged() const noexcept { return clipChanged; }

    // --- YDrawer -----------------------------------------------------------------------------
    int32_t GetWidth() override { return frameWidth; }
    int32_t GetHeight() override { return frameHeight; }
    YRect& GetClipRect(YRect& rect) override;
    void SetClipRect(const YRect& rect) override;
    void StretchBlt(const YRectF& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                    int32_t blendMode) override;
#include "gui/drawing/YDrawerOperations.inl"

    // --- Steps shared by the drawing operations ---------------------------------------------
    // Ends an open run of LineTo points, then gives a changed clip rectangle to OpenGL as the
    // scissor box.
    void ApplyPendingClip();
    // Ends an open run of LineTo points (another operation is about to talk to OpenGL).
    void EndOpenRun();
    // The current colour from 0xAARRGGBB (given as red, green, blue, alpha, unchanged).
    static void SetColor(uint32_t color);
    // 0xAARRGGBB as the bytes red, green, blue, alpha in memory, for colour arrays.
    static uint32_t ToArrayColor(uint32_t color) noexcept
    {
        return ((color >> 16) & 0xFFu) | (color & 0xFF00u) | ((color & 0xFFu) << 16) | (color & 0xFF000000u);
    }
    // glBlendFunc for the blend mode: Modulate, Copy, Invert, Add and Subtract have factors of
    // their own; every other mode is ordinary alpha blending.
    static void ApplyBlendMode(int32_t blendMode);
    // One textured quad from the source rectangle of the texture; nothing without a texture.
    void PaintGLTexture(const YRect& destination, const YRect& source, YOpenGLTexture* texture, int32_t blendMode);
    void PaintGLTexture(const YRectF& destination, const YRect& source, YOpenGLTexture* texture, int32_t blendMode);
    // The arc arrays for n points of a quarter circle of radius x (from the corner of the
    // bounding square with fromCorner).
    void ComputeQuarterArc(double radius, int32_t count, bool fromCorner);
    // Per-point normals of a poly-line of length scale.
    void ComputeLineNormals(std::span<const YPointF> points, double scale);
    void InitMaskSlots();
    void DestroyMaskSlots() noexcept;

    // Scratch state, public for the operations' tests.
    std::vector<double> arcA;
    std::vector<double> arcB;
    std::vector<double> normals; // x, y pairs
    std::vector<float> vertices; // x, y pairs
    std::vector<float> vertices2;
    std::vector<uint32_t> colors; // red, green, blue, alpha bytes in memory order
    std::unique_ptr<YAlphaMask[]> cornerMasks;
    std::unique_ptr<YAlphaMask[]> discMasks;
    int32_t runCount = 0;

private:
    void PaintGLTextureQuad(float left, float top, float right, float bottom, const YRect& source,
                            YOpenGLTexture* texture, bool nearest, int32_t blendMode);
    void DrawBand(std::span<const YPointF> points, const YPen& pen, YPoint offset);
    // Opens a run with the pen when none is open, else takes only its colour.
    void StartRunPoint(const YPen& pen);
    template <typename Point>
    void FillPolygonPoints(std::span<const Point> points, uint32_t color, int32_t blendMode, YPoint offset);

    platform::NativeWindow windowHandle = 0;
    bool deviceContext = false; // the window's pixel format was accepted
    // The GLX window over the window, which the context draws into; the driver's state for it
    // (its back buffer) goes with it at the release.
    platform::GLDrawable drawable = 0;
    void* renderingContext = nullptr;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    YControl* window = nullptr;
    YRect clip;
    bool clipChanged = false;
    bool fullRepaint = false;
    uint32_t offscreenBuffer = 0;
    uint32_t offscreenTexture = 0;
    int32_t offscreenTextureWidth = 0;
    int32_t offscreenTextureHeight = 0;
    YString errorText;
};

} // namespace corvale
