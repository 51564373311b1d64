#include "platform/x11/GLXContext.h"

#include <GL/glew.h>
#include <GL/glx.h>

#include <atomic>

namespace corvale::platform
{

namespace
{

struct GLXState
{
    Display* display = nullptr; // the connection the configuration belongs to
    GLXFBConfig config = nullptr;
    XVisualInfo* visual = nullptr;
    int32_t formatIndex = 0;
    bool framebufferObjects = false;
};

GLXState& GLXGlobals()
{
    static GLXState state;
    return state;
}

std::atomic<GLSetupStep> glxFailingStep{GLSetupStep::NoFailure};

Display* GLXDisplay() { return static_cast<Display*>(GetNativeDisplay()); }

// A configuration belongs to one connection; a new connection chooses again.
GLXState& GLXStateForDisplay()
{
    GLXState& state = GLXGlobals();
    Display* display = GLXDisplay();
    if (state.display != display)
    {
        if (state.visual != nullptr)
            XFree(state.visual);
        state = GLXState();
        state.display = display;
    }
    return state;
}

} // namespace

void ForgetGLXConfiguration() noexcept
{
    GLXState& state = GLXGlobals();
    if (state.visual != nullptr)
        XFree(state.visual);
    state = GLXState();
}

void SetGLSetupFailure(GLSetupStep step) noexcept { glxFailingStep.store(step, std::memory_order_relaxed); }

bool IsGLSetupFailing(GLSetupStep step) noexcept
{
    return step != GLSetupStep::NoFailure && glxFailingStep.load(std::memory_order_relaxed) == step;
}

bool LoadGLLibrary()
{
    if (IsGLSetupFailing(GLSetupStep::LoadLibrary))
        return false;
    Display* display = GLXDisplay();
    int major = 0, minor = 0;
    return display != nullptr && glXQueryVersion(display, &major, &minor) == True && (major > 1 || minor >= 3);
}

int32_t ChooseGLPixelFormat()
{
    if (IsGLSetupFailing(GLSetupStep::ChoosePixelFormat))
        return 0;
    GLXState& state = GLXStateForDisplay();
    if (state.display == nullptr)
        return 0;
    if (state.config != nullptr)
        return state.formatIndex;
    const int attributes[] = {GLX_X_RENDERABLE, True,     GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,     GLX_DOUBLEBUFFER, True,      GLX_RED_SIZE,   8,
                              GLX_GREEN_SIZE,   8,        GLX_BLUE_SIZE,     8,              GLX_ALPHA_SIZE,
                              8,                GLX_DEPTH_SIZE,   16,        None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(state.display, DefaultScreen(state.display), attributes, &count);
    if (configs == nullptr)
        return 0;
    // The first configuration whose visual is a true-colour visual the windows can use.
    for (int i = 0; i < count && state.config == nullptr; ++i)
    {
        XVisualInfo* visual = glXGetVisualFromFBConfig(state.display, configs[i]);
        if (visual == nullptr)
            continue;
        if (visual->depth >= 24)
        {
            state.config = configs[i];
            state.visual = visual;
            state.formatIndex = i + 1;
        }
        else
            XFree(visual);
    }
    XFree(configs);
    return state.formatIndex;
}

bool SetGLPixelFormat(NativeWindow window, int32_t format)
{
    if (window == 0 || format <= 0)
        return false;
    GLXState& state = GLXStateForDisplay();
    if (state.config == nullptr || format != state.formatIndex)
        return false;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(state.display, Window(window), &attributes) == 0)
        return false;
    return attributes.visual != nullptr && XVisualIDFromVisual(attributes.visual) == state.visual->visualid;
}

GLContextHandle CreateGLContext(GLContextHandle shareWith)
{
    GLXState& state = GLXStateForDisplay();
    if (state.config == nullptr)
        return nullptr;
    return glXCreateNewContext(state.display, state.config, GLX_RGBA_TYPE, static_cast<GLXContext>(shareWith), True);
}

void DestroyGLContext(GLContextHandle context) noexcept
{
    Display* display = GLXDisplay();
    if (display == nullptr || context == nullptr)
        return;
    if (glXGetCurrentContext() == static_cast<GLXContext>(context))
        glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, static_cast<GLXContext>(context));
}

bool MakeGLCurrent(NativeWindow window, GLContextHandle context) noexcept
{
    Display* display = GLXDisplay();
    if (display == nullptr)
        return false;
    if (context == nullptr || window == 0)
        return glXMakeCurrent(display, None, nullptr) == True;
    return glXMakeCurrent(display, GLXDrawable(window), static_cast<GLXContext>(context)) == True;
}

GLContextHandle GetCurrentGLContext() noexcept { return glXGetCurrentContext(); }

void SwapGLBuffers(NativeWindow window) noexcept
{
    Display* display = GLXDisplay();
    if (display != nullptr && window != 0)
        glXSwapBuffers(display, GLXDrawable(window));
}

bool InitGLExtensions() noexcept
{
    GLXState& state = GLXStateForDisplay();
    state.framebufferObjects = false;
    if (IsGLSetupFailing(GLSetupStep::InitExtensions))
        return false;
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    // glewInit may leave an error of its own probing behind.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    if (result != GLEW_OK)
        return false;
    state.framebufferObjects = (GLEW_ARB_framebuffer_object || GLEW_VERSION_3_0) && glGenFramebuffers != nullptr &&
                               glBindFramebuffer != nullptr && glCheckFramebufferStatus != nullptr;
    return true;
}

bool HasGLFramebufferObjects() noexcept { return GLXGlobals().framebufferObjects; }

void* GetGLVisualInfo() noexcept { return GLXGlobals().visual; }

} // namespace corvale::platform
