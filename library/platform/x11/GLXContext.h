#pragma once

#include "platform/x11/XDisplay.h"

#include <cstdint>
#include <string>

namespace corvale::platform
{

// OpenGL contexts over GLX (Mesa). A frame-buffer configuration (8-bit RGBA, double buffer,
// depth 16) stands for the pixel format that every drawable shares; windows meant for OpenGL are
// created with its visual. A context shares textures with another only when it is created with it
// as its share list. GUI thread only.

using GLContextHandle = void*;

// The steps of an OpenGL set-up that tests can make fail (GLSetupFailureHook).
enum class GLSetupStep : int32_t
{
    NoFailure,
    LoadLibrary,
    GlobalWindow,
    ChoosePixelFormat,
    GlobalPixelFormat,
    GlobalContext,
    WindowPixelFormat,
    WindowContext,
    ShareContext,
    InitExtensions,
};
// Tests: the step that is to fail from now on (NoFailure: nothing fails). GUI thread.
void SetGLSetupFailure(GLSetupStep step) noexcept;
// Whether the step is the one set to fail.
bool IsGLSetupFailing(GLSetupStep step) noexcept;

// libGL is linked; "loading" checks that GLX answers on the display. False without a display.
bool LoadGLLibrary();
// Frees the configuration chosen for the connection about to close (its visual), so that neither
// a later connection nor the object's unload finds it.
void ForgetGLXConfiguration() noexcept;
// Chooses the frame-buffer configuration once per connection; answers its index (1 and up) or 0
// when none fits.
int32_t ChooseGLPixelFormat();
// Whether a window was created with the configuration's visual (setting a pixel format on a
// drawable is choosing it at creation on X).
bool SetGLPixelFormat(NativeWindow window, int32_t format);
// A new context, sharing textures with shareWith when given; null on failure.
GLContextHandle CreateGLContext(GLContextHandle shareWith);
void DestroyGLContext(GLContextHandle context) noexcept;
// What a context draws into: a window created with the configuration's visual, or the GLX window
// that CreateGLDrawable makes over one.
using GLDrawable = unsigned long;
// The GLX window over a window created with the configuration's visual; 0 when none can be made.
// The driver keeps the drawable's state (its back buffer), and the GL dispatch its record of the
// drawable's vendor, until DestroyGLDrawable, where a bare window used as a drawable stays in the
// dispatch's table until the connection closes.
GLDrawable CreateGLDrawable(NativeWindow window) noexcept;
// Destroys a drawable of CreateGLDrawable on which no context is current; harmless for 0 and for
// a drawable whose window another client destroyed (the server destroyed the drawable with it).
void DestroyGLDrawable(GLDrawable drawable) noexcept;
// Makes the context current on the drawable; a null context makes none current.
bool MakeGLCurrent(GLDrawable drawable, GLContextHandle context) noexcept;
GLContextHandle GetCurrentGLContext() noexcept;
// Swaps the buffers of the drawable over the window unless the window is gone; answers whether it
// swapped. The software rasterizer sizes a frame's back buffer by the window when the frame first
// draws into it, and a window the server has destroyed meanwhile (a host destroyed its own window
// with ours inside, and we have not read the notice yet) has no size: the swap would copy the
// frame out of a buffer sized for nothing. Called after the frame's drawing: a window that exists
// now existed when the frame's buffer was sized.
bool SwapGLBuffers(NativeWindow window, GLDrawable drawable) noexcept;
// With a context current: looks up the frame-buffer entries and whether the context has frame-buffer
// objects (OpenGL 3.0 or GL_ARB_framebuffer_object); false when no context answers.
bool InitGLExtensions() noexcept;
// The frame-buffer entries found by InitGLExtensions (null before, or where the driver has none).
struct GLFramebufferEntries
{
    void (*genFramebuffers)(int32_t count, uint32_t* names) = nullptr;
    void (*deleteFramebuffers)(int32_t count, const uint32_t* names) = nullptr;
    void (*bindFramebuffer)(uint32_t target, uint32_t name) = nullptr;
    void (*framebufferTexture2D)(uint32_t target, uint32_t attachment, uint32_t textureTarget, uint32_t texture,
                                 int32_t level) = nullptr;
    void (*drawBuffers)(int32_t count, const uint32_t* buffers) = nullptr;
    uint32_t (*checkFramebufferStatus)(uint32_t target) = nullptr;
};
const GLFramebufferEntries& GetGLFramebufferEntries() noexcept;
// After InitGLExtensions: whether frame-buffer objects are available.
bool HasGLFramebufferObjects() noexcept;
// The visual id of the configuration (0 before ChooseGLPixelFormat), for window creation.
void* GetGLVisualInfo() noexcept;

} // namespace corvale::platform
