/*
 * Draws a window through OpenGL, using one context per drawer and a process-wide global context
 * that shares its textures with them. SetupContext prepares the global part once and then the
 * window's own context; StartOpenGL follows it and probes the driver. A frame runs from BeginFrame
 * to EndFrame with the context current in between, and goes either straight to the window or into
 * an offscreen texture that EndFrame copies there. Clip changes are only noted and reach OpenGL
 * with the next drawing operation. ReleaseContext undoes the window's part and
 * ReleaseGlobalGLResources the shared part.
 */
#include "gui/opengl/YDrawerOpenGL.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/opengl/YOpenGLTexture.h"
#include "gui/opengl/YGPUSettings.h"
#include "platform/x11/GLFunctions.h"
#include "platform/x11/GLXContext.h"

namespace corvale
{

using platform::GL;
namespace gl = platform::gl;

namespace
{

// The process-wide part of the OpenGL set-up: the hidden window with the global context that
// every window context shares its textures with, and the chosen pixel format.
struct DrawerOpenGLGlobal
{
    // Each field records one finished step of the set-up, so an attempt after a failure goes on
    // from the step that failed instead of repeating the earlier ones.
    bool libraryLoaded = false;
    platform::NativeWindow hiddenWindow = 0;
    void* globalContext = nullptr;
    // Stays -1 until a format is chosen. The windows use the same format as the hidden one, so
    // that their contexts can share with the global context.
    int32_t pixelFormat = -1;
    // The display reference the set-up holds while the global context lives.
    bool holdsDisplay = false;
};

DrawerOpenGLGlobal& DrawerOpenGLGlobals()
{
    // Made on first use, so it does not depend on the order in which static objects of other files
    // are set up.
    static DrawerOpenGLGlobal global;
    return global;
}

YString DrawerOpenGLFailure(const char* message)
{
    return YString(message) + GetLastErrorText();
}

} // namespace

YDrawerOpenGL::YDrawerOpenGL() { InitMaskSlots(); }

platform::NativeWindow YDrawerOpenGL::GetGlobalWindow() noexcept { return DrawerOpenGLGlobals().hiddenWindow; }

int32_t YDrawerOpenGL::GetGlobalPixelFormat() noexcept { return DrawerOpenGLGlobals().pixelFormat; }

YDrawerOpenGL::~YDrawerOpenGL()
{
    // The context goes first, while the drawer's other members are still whole; the masks do not
    // need it.
    ReleaseContext();
    DestroyMaskSlots();
}

void YDrawerOpenGL::InitMaskSlots()
{
    cornerMasks = std::make_unique<YAlphaMask[]>(kMaskSlots);
    discMasks = std::make_unique<YAlphaMask[]>(kMaskSlots);
}

void YDrawerOpenGL::DestroyMaskSlots() noexcept
{
    // From the last mask to the first, as they were made.
    for (auto* table : {&cornerMasks, &discMasks})
        if (*table)
            for (int32_t slot = kMaskSlots - 1; slot >= 0; --slot)
                (*table)[size_t(slot)].Free();
    // With the tables reset to null, a second call finds nothing to free.
    cornerMasks.reset();
    discMasks.reset();
}

bool YDrawerOpenGL::Attach(platform::NativeWindow windowToDraw) { return SetupContext(windowToDraw); }

bool YDrawerOpenGL::SetupContext(platform::NativeWindow windowToDraw)
{
    errorText = YString();
    DrawerOpenGLGlobal& global = DrawerOpenGLGlobals();
    try
    {
        // The display comes before the library and the contexts, since those steps need an open
        // connection. The reference is taken once for the process, not once per drawer.
        if (!global.holdsDisplay)
        {
            std::string reason;
            if (!platform::AcquireDisplay(&reason))
            {
                errorText = YString("Error opening OpenGL library. ") + YString(reason.c_str());
                return false;
            }
            global.holdsDisplay = true;
        }
        if (!global.libraryLoaded)
        {
            if (!platform::LoadGLLibrary())
            {
                errorText = DrawerOpenGLFailure("Error opening OpenGL library. ");
                return false;
            }
            global.libraryLoaded = true;
        }
        if (global.globalContext == nullptr)
        {
            // The hidden window is kept when a later step fails, so the next attempt reuses it and
            // makes no second one.
            if (global.hiddenWindow == 0)
            {
                // Where IsGLSetupFailing returns true for a step, the code takes that step's
                // failure path without making the real call. The later checks of this kind work
                // alike.
                if (platform::IsGLSetupFailing(platform::GLSetupStep::GlobalWindow))
                    throw YException("Could not create temporary background window.");
                global.hiddenWindow = platform::CreateTimerWindow();
                if (global.hiddenWindow == 0)
                    throw YException("Could not create temporary background window.");
            }
            const int32_t format = platform::ChooseGLPixelFormat();
            // Here 0 means that no format was found, while -1 in the global record means that none
            // was chosen yet.
            if (format == 0)
            {
                errorText = DrawerOpenGLFailure("Error retrieving OpenGL pixel format. ");
                return false;
            }
            global.pixelFormat = format;
            if (platform::IsGLSetupFailing(platform::GLSetupStep::GlobalPixelFormat) ||
                !platform::SetGLPixelFormat(global.hiddenWindow, format))
            {
                errorText = DrawerOpenGLFailure("Error initializing global device context. ");
                return false;
            }
            global.globalContext = platform::IsGLSetupFailing(platform::GLSetupStep::GlobalContext)
                                       ? nullptr
                                       : platform::CreateGLContext(nullptr);
            if (global.globalContext == nullptr)
            {
                errorText = DrawerOpenGLFailure("Error creating global OpenGL context. ");
                return false;
            }
            GetOpenGLShared().globalContextExists = true;
        }
        // A drawer set up again lets go of the window it drew before.
        if (renderingContext != nullptr || drawable != 0)
            ReleaseContext();
        windowHandle = windowToDraw;
        // The order matters: the drawable is made only once the window has accepted the pixel
        // format. If the format is refused, the chain stops early and drawable keeps the 0 it had.
        deviceContext = !platform::IsGLSetupFailing(platform::GLSetupStep::WindowPixelFormat) &&
                        platform::SetGLPixelFormat(windowToDraw, global.pixelFormat) &&
                        (drawable = platform::CreateGLDrawable(windowToDraw)) != 0;
        if (!deviceContext)
        {
            errorText = DrawerOpenGLFailure("Error initializing OpenGL pixel format. ");
            return false;
        }
        // GLX shares textures only with a context named at creation, so creating and joining the
        // global context are one step here; a failure of either reports its own text.
        renderingContext = platform::IsGLSetupFailing(platform::GLSetupStep::WindowContext)
                               ? nullptr
                               : platform::CreateGLContext(global.globalContext);
        if (renderingContext == nullptr)
        {
            // When creation fails while the sharing step is marked as failing, the text names the
            // joining, because both happen in the same call.
            errorText = DrawerOpenGLFailure(platform::IsGLSetupFailing(platform::GLSetupStep::ShareContext)
                                                ? "Error joining OpenGL context to global. "
                                                : "Error creating OpenGL context. ");
            return false;
        }
        if (platform::IsGLSetupFailing(platform::GLSetupStep::ShareContext))
        {
            // The context already exists at this point and stays in renderingContext; the next
            // set-up or the destructor releases it.
            errorText = DrawerOpenGLFailure("Error joining OpenGL context to global. ");
            return false;
        }
        return true;
    }
    catch (const YException& exception)
    {
        // Only the hidden window's failures are thrown above; they end up in errorText like the
        // failures that return directly.
        errorText = exception.GetMessage();
        return false;
    }
}

void YDrawerOpenGL::StartOpenGL(YControl* windowControl)
{
    window = windowControl;
    if (!platform::MakeGLCurrent(drawable, renderingContext))
        return;
    const platform::GLFunctions& gl = GL();
    // Texture names queued for deletion can be deleted only while a context is current, so this
    // waits until MakeGLCurrent has succeeded.
    DeleteQueuedGLTextures();
    YOpenGLShared& shared = GetOpenGLShared();
    int32_t maxSize = 0;
    gl.GetIntegerv(gl::kMaxTextureSize, &maxSize);
    shared.maxTextureSize = maxSize;
    if (maxSize <= 2048)
        shared.nonPowerOfTwoTextures = false;
    const bool extensions = platform::InitGLExtensions();
    if (!extensions)
        shared.nonPowerOfTwoTextures = true;
    fullRepaint = true;
    // The offscreen way needs a texture limit above 4096, so exactly 4096 is not enough, as well
    // as frame buffer objects and a setting other than 2. Otherwise offscreenBuffer stays 0 and
    // frames are drawn straight to the window.
    if (extensions && maxSize > 4096 && platform::HasGLFramebufferObjects() &&
        GetGPUSettings().enableOpenGL.load() != 2)
    {
        // Takes an error left by earlier calls off the record, so that the check below reports on
        // GenFramebuffers.
        gl.GetError();
        gl.GenFramebuffers(1, &offscreenBuffer);
        if (gl.GetError() != gl::kNoError)
            offscreenBuffer = 0;
        if (offscreenBuffer != 0)
        {
            gl.GenTextures(1, &offscreenTexture);
            if (gl.GetError() != gl::kNoError)
            {
                // A frame buffer without a texture is of no use, so both names go back to 0 and
                // drawing falls back to the window.
                gl.DeleteFramebuffers(1, &offscreenBuffer);
                offscreenBuffer = 0;
                offscreenTexture = 0;
            }
        }
        if (offscreenBuffer != 0)
            UpdateOffscreenBuffer();
    }
    if (offscreenBuffer != 0)
        gl.BindFramebuffer(gl::kFramebuffer, 0);
    // The context is let go between frames; BeginFrame and GetScreenShot make it current again
    // themselves.
    platform::MakeGLCurrent(0, nullptr);
}

// Returns 0 when there is no usable offscreen buffer, 1 when its texture already has the right
// size and 2 when it was allocated anew. Apart from the 0 cases, the buffer is left bound, so the
// drawing that follows goes into it.
int32_t YDrawerOpenGL::UpdateOffscreenBuffer()
{
    if (offscreenBuffer == 0)
        return 0;
    const platform::GLFunctions& gl = GL();
    gl.BindFramebuffer(gl::kFramebuffer, offscreenBuffer);
    int32_t wantedWidth = frameWidth;
    int32_t wantedHeight = frameHeight;
    if (!GetOpenGLShared().nonPowerOfTwoTextures)
    {
        // Gives the next power of two and at least 64: a frame of 800 by 600 gets a texture of
        // 1024 by 1024, and a side of 50 gets 64. The frame then fills only part of the texture,
        // which EndFrame allows for.
        auto roundUp = [](int32_t side) {
            int32_t result = 1;
            while (result < side)
                result <<= 1;
            return side <= 64 ? 64 : result;
        };
        wantedWidth = roundUp(wantedWidth);
        wantedHeight = roundUp(wantedHeight);
    }
    if (wantedWidth == offscreenTextureWidth && wantedHeight == offscreenTextureHeight)
        return 1;
    offscreenTextureWidth = wantedWidth;
    offscreenTextureHeight = wantedHeight;
    gl.BindTexture(gl::kTexture2D, offscreenTexture);
    // A null pointer allocates the texture without filling it, so its content is undefined and the
    // result 2 has to lead to a full repaint.
    gl.TexImage2D(gl::kTexture2D, 0, int32_t(gl::kRGB), wantedWidth, wantedHeight, 0, gl::kRGB, gl::kUnsignedByte,
                  nullptr);
    gl.BindTexture(gl::kTexture2D, 0);
    gl.FramebufferTexture2D(gl::kDrawFramebuffer, gl::kColorAttachment0, gl::kTexture2D, offscreenTexture, 0);
    const uint32_t drawBuffer = gl::kColorAttachment0;
    gl.DrawBuffers(1, &drawBuffer);
    if (gl.CheckFramebufferStatus(gl::kFramebuffer) == gl::kFramebufferComplete)
        return 2;
    // The driver refused this combination. Both objects are deleted and their names cleared, so
    // this frame and the later ones go directly to the window.
    gl.BindFramebuffer(gl::kFramebuffer, 0);
    gl.DeleteFramebuffers(1, &offscreenBuffer);
    gl.DeleteTextures(1, &offscreenTexture);
    offscreenBuffer = 0;
    offscreenTexture = 0;
    return 0;
}

void YDrawerOpenGL::BeginFrame(int32_t width, int32_t height, double, double)
{
    const platform::GLFunctions& gl = GL();
    platform::MakeGLCurrent(drawable, renderingContext);
    DeleteQueuedGLTextures();
    frameWidth = width;
    frameHeight = height;
    // Only an unchanged offscreen texture still holds the previous picture. A new one, or drawing
    // straight to the window, needs everything painted again.
    if (UpdateOffscreenBuffer() != 1)
        fullRepaint = true;
    // Clip rectangles include their right and bottom edges, hence the -1. The scissor set below
    // already matches this one, so no change is pending.
    clip = YRect{0, 0, width - 1, height - 1};
    clipChanged = false;
    runCount = 0;
    gl.Viewport(0, 0, width, height);
    gl.Scissor(0, 0, width, height);
    // An offscreen picture is not cleared, because a partial repaint builds on what it holds.
    if (offscreenBuffer == 0)
    {
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.Clear(gl::kColorBufferBit);
    }
    gl.MatrixMode(gl::kProjection);
    gl.LoadIdentity();
    // The top is 0 and the bottom is the height, so y grows downwards as in the controls.
    gl.Ortho(0.0, double(width), double(height), 0.0, 0.0, 1.0);
    gl.MatrixMode(gl::kModelView);
    gl.LoadIdentity();
    // Moves whole coordinates to pixel centres: the point (3, 5) is drawn at (3.5, 5.5), inside
    // its pixel and not on the border between two.
    gl.Translatef(0.5f, 0.5f, 0.0f);
    gl.Disable(gl::kDepthTest);
    gl.Disable(gl::kStencilTest);
    gl.Enable(gl::kScissorTest);
    gl.Enable(gl::kBlend);
    gl.Enable(gl::kPointSmooth);
    gl.Enable(gl::kLineSmooth);
    gl.Disable(gl::kPolygonSmooth);
    gl.Hint(gl::kLineSmoothHint, gl::kNicest);
    gl.Hint(gl::kPolygonSmoothHint, gl::kNicest);
    gl.Enable(gl::kTexture2D);
    gl.TexEnvi(gl::kTextureEnv, gl::kTextureEnvMode, int32_t(gl::kModulate));
    gl.EnableClientState(gl::kVertexArray);
    gl.DisableClientState(gl::kColorArray);
}

void YDrawerOpenGL::EndFrame()
{
    const platform::GLFunctions& gl = GL();
    // An open line strip has to be closed first, as OpenGL accepts no binding or state change
    // inside it.
    EndOpenRun();
    if (offscreenBuffer != 0)
    {
        gl.BindFramebuffer(gl::kFramebuffer, 0);
        gl.Viewport(0, 0, frameWidth, frameHeight);
        clip = YRect{0, 0, frameWidth - 1, frameHeight - 1};
        clipChanged = false;
        gl.Scissor(0, 0, frameWidth, frameHeight);
        // Drops the half-pixel shift of BeginFrame, so that the quad covers the window exactly,
        // edge to edge.
        gl.LoadIdentity();
        // The picture replaces what the window holds, without blending. BeginFrame turns the
        // scissor test and blending on again for the next frame.
        gl.BlendFunc(gl::kOne, gl::kZero);
        gl.Disable(gl::kScissorTest);
        gl.Disable(gl::kBlend);
        gl.Color4ub(255, 255, 255, 255);
        gl.BindTexture(gl::kTexture2D, offscreenTexture);
        // The copy is one texel to one pixel, so nothing needs smoothing. The texture also has no
        // smaller levels, which the default minifying filter would require.
        gl.TexParameteri(gl::kTexture2D, gl::kTextureMagFilter, int32_t(gl::kNearest));
        gl.TexParameteri(gl::kTexture2D, gl::kTextureMinFilter, int32_t(gl::kNearest));
        // Only the used part of the texture is shown: 800 of 1024 texels give u = 0.78125 and 600
        // of 1024 give v = 0.5859375.
        const float u = float(frameWidth) / float(offscreenTextureWidth);
        const float v = float(frameHeight) / float(offscreenTextureHeight);
        const float w = float(frameWidth);
        const float h = float(frameHeight);
        gl.Begin(gl::kQuads);
        // Texture rows count from the bottom, so the window's top edge takes the coordinate v and
        // its bottom edge takes 0. Otherwise the picture would stand on its head.
        gl.TexCoord2f(0.0f, v);
        gl.Vertex2f(0.0f, 0.0f);
        gl.TexCoord2f(u, v);
        gl.Vertex2f(w, 0.0f);
        gl.TexCoord2f(u, 0.0f);
        gl.Vertex2f(w, h);
        gl.TexCoord2f(0.0f, 0.0f);
        gl.Vertex2f(0.0f, h);
        gl.End();
        gl.BindTexture(gl::kTexture2D, 0);
    }
    // The window tint comes with the window control; a frame without one draws none.
    gl.Flush();
    platform::SwapGLBuffers(windowHandle, drawable);
    platform::MakeGLCurrent(0, nullptr);
}

int32_t YDrawerOpenGL::GetScreenShot(YBitmap& bitmap) noexcept
{
    return GuardedCall("YDrawerOpenGL::GetScreenShot", int32_t(0), [&]() -> int32_t {
        if (frameWidth <= 0 || frameHeight <= 0)
            return 0;
        // Without a context that can be made current there is nothing to read.
        if (renderingContext == nullptr || !platform::MakeGLCurrent(drawable, renderingContext))
            return 0;
        const platform::GLFunctions& gl = GL();
        // The size is set before the read, because ReadPixels writes width times height pixels of
        // four bytes into the bitmap's memory.
        bitmap.SetSize(frameWidth, frameHeight);
        DeleteQueuedGLTextures();
        gl.GetError();
        gl.PixelStorei(gl::kPackAlignment, 1);
        gl.ReadPixels(0, 0, frameWidth, frameHeight, gl::kBGRA, gl::kUnsignedByte, bitmap.GetPixels());
        const bool failed = gl.GetError() != gl::kNoError;
        if (offscreenBuffer != 0)
            gl.BindFramebuffer(gl::kFramebuffer, 0);
        platform::MakeGLCurrent(0, nullptr);
        if (failed)
            return 0;
        // The alpha values read back are replaced by 255, which makes the picture opaque; the flip
        // is needed because OpenGL delivers the bottom row first.
        bitmap.SetAlpha(255);
        bitmap.FlipVertical();
        return 1;
    });
}

void YDrawerOpenGL::ReleaseContext() noexcept
{
    // The names are copied before the members are cleared, since the objects are deleted at the
    // very end, after the window's context is gone. A frame size of 0 also makes GetScreenShot
    // return 0 from here on.
    const uint32_t buffer = offscreenBuffer;
    const uint32_t texture = offscreenTexture;
    frameWidth = 0;
    frameHeight = 0;
    offscreenBuffer = 0;
    offscreenTexture = 0;
    offscreenTextureWidth = 0;
    offscreenTextureHeight = 0;
    if (platform::IsDisplayOpen())
    {
        // The context is taken off the thread before it is destroyed, and the context goes before
        // the drawable it drew to.
        platform::MakeGLCurrent(0, nullptr);
        if (renderingContext != nullptr)
            platform::DestroyGLContext(renderingContext);
        platform::DestroyGLDrawable(drawable);
    }
    renderingContext = nullptr;
    drawable = 0;
    deviceContext = false;
    windowHandle = 0;
    // The window-sized texture lives in the namespace the window's context shared with the global
    // one and outlives the context; so does the frame buffer that holds it where the driver shares
    // frame buffers too (Mesa does). Both are deleted through the global context, which the window
    // need not exist for; a driver that kept the frame buffer in the window's context has already
    // deleted it, and the global context makes none of its own that the name could meet.
    const DrawerOpenGLGlobal& global = DrawerOpenGLGlobals();
    if (texture == 0 || global.globalContext == nullptr || !platform::IsDisplayOpen() ||
        !platform::MakeGLCurrent(global.hiddenWindow, global.globalContext))
        return;
    GuardedCall("YDrawerOpenGL::ReleaseContext", [&] {
        const platform::GLFunctions& gl = GL();
        if (buffer != 0)
            gl.DeleteFramebuffers(1, &buffer);
        gl.DeleteTextures(1, &texture);
    });
    platform::MakeGLCurrent(0, nullptr);
}

void YDrawerOpenGL::ReleaseGlobalGLResources() noexcept
{
    YOpenGLShared& shared = GetOpenGLShared();
    // The loop ends only when the list is empty, so each deletion has to take its texture off the
    // list. A texture its bitmap still refers to is deleted through that bitmap, so that the
    // bitmap keeps no pointer to it.
    while (!shared.liveTextures.empty())
    {
        YOpenGLTexture* texture = shared.liveTextures.back();
        YBitmapBase* owner = texture->source;
        if (owner != nullptr && owner->GetTexture() != nullptr)
            owner->DeleteTexture();
        else
            delete texture;
    }
    DrawerOpenGLGlobal& global = DrawerOpenGLGlobals();
    if (global.globalContext != nullptr)
    {
        // The last queued names are deleted while the global context still exists; after
        // DestroyGLContext there would be none to delete them through.
        platform::MakeGLCurrent(global.hiddenWindow, global.globalContext);
        GuardedCall("ReleaseGlobalGLResources", [] { DeleteQueuedGLTextures(); });
        platform::MakeGLCurrent(0, nullptr);
        platform::DestroyGLContext(global.globalContext);
        global.globalContext = nullptr;
    }
    shared.globalContextExists = false;
    {
        std::lock_guard<std::mutex> guard(shared.deletionLock);
        // Swapping with an empty temporary also frees the vector's memory, which clear() would
        // keep. The lock is held only for the queue.
        std::vector<uint32_t>().swap(shared.deletionQueue);
    }
    std::vector<YOpenGLTexture*>().swap(shared.liveTextures);
    if (global.hiddenWindow != 0)
        platform::DestroyNativeWindow(global.hiddenWindow);
    // With the fields back at their starting values, a later SetupContext goes through the whole
    // global set-up again.
    global.hiddenWindow = 0;
    global.pixelFormat = -1;
    if (global.holdsDisplay)
        platform::ReleaseDisplay();
    global.holdsDisplay = false;
    // The connection may close with the reference: the next set-up checks OpenGL on the new one.
    global.libraryLoaded = false;
}

YRect& YDrawerOpenGL::GetClipRect(YRect& rect)
{
    rect = clip;
    return rect;
}

void YDrawerOpenGL::SetClipRect(const YRect& rect)
{
    if (rect == clip)
        return;
    clip = rect;
    // Only noted here, so that several changes between two drawing operations cost a single
    // scissor call.
    clipChanged = true;
}

void YDrawerOpenGL::EndOpenRun()
{
    // With no run open this does nothing, so callers need not check first.
    if (runCount > 0)
        EndLineTo();
}

void YDrawerOpenGL::ApplyPendingClip()
{
    // Nothing but vertices may go to OpenGL inside a line strip: another operation ends the run.
    EndOpenRun();
    if (!clipChanged)
        return;
    clipChanged = false;
    // OpenGL measures the scissor box from the bottom left corner, while the clip counts from the
    // top and includes its edges. In a frame 100 high, a clip from top 10 to bottom 29 gives y =
    // 70 and a height of 20.
    GL().Scissor(clip.left, frameHeight - 1 - clip.bottom, clip.right - clip.left + 1, clip.bottom - clip.top + 1);
}

void YDrawerOpenGL::SetColor(uint32_t color)
{
    // The colour holds alpha in the top byte, then red, green and blue: 0x80FF0000 becomes red
    // 255, green 0, blue 0 and alpha 128.
    GL().Color4ub(uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color), uint8_t(color >> 24));
}

void YDrawerOpenGL::SetPixel(YPoint point, const uint32_t& color)
{
    GuardedCall("YDrawerOpenGL::SetPixel", [&] {
        // This has to come before Begin, as it may end a line strip and set the scissor, and
        // neither is allowed between Begin and End.
        ApplyPendingClip();
        const platform::GLFunctions& gl = GL();
        SetColor(color);
        gl.BlendFunc(gl::kSrcAlpha, gl::kOneMinusSrcAlpha);
        gl.Begin(gl::kPoints);
        gl.Vertex2i(point.x, point.y);
        gl.End();
    });
}

} // namespace corvale
