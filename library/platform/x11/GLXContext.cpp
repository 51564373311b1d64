/*
 * Picks one GLX frame-buffer configuration per X connection and builds contexts, GLX windows,
 * buffer swaps and frame-buffer entry points on it. The choice lives in one process-wide state,
 * which GLXStateForDisplay resets when the native display pointer changes. ChooseGLPixelFormat has
 * to succeed first: without a stored configuration SetGLPixelFormat, CreateGLContext and
 * CreateGLDrawable fail. InitGLExtensions belongs after MakeGLCurrent, since it questions the
 * current context. LoadGLLibrary, ChooseGLPixelFormat and InitGLExtensions ask IsGLSetupFailing,
 * so a test can force their failure paths.
 */
#include "platform/x11/GLXContext.h"
#include "platform/x11/GLDriverWarmup.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace corvale::platform
{

namespace
{

struct GLXState
{
    Display* display = nullptr; // the connection the configuration belongs to
    GLXFBConfig config = nullptr;
    // Allocated by GLX and owned by this state: XFree releases it when the connection changes or
    // the configuration is forgotten. It is set together with config, so a non-null config implies
    // a visual.
    XVisualInfo* visual = nullptr;
    // Position of config in the list GLX answered, plus one, so that 0 can mean "none chosen": the
    // third entry gives 3.
    int32_t formatIndex = 0;
    bool framebufferObjects = false;
};

GLFramebufferEntries& FramebufferEntries()
{
    static GLFramebufferEntries entries;
    return entries;
}

// A non-null answer does not prove support, because GLX may hand out an address for a function the
// driver lacks. InitGLExtensions therefore checks the version or the extension as well.
template <typename Entry>
void FindGLEntry(Entry& entry, const char* name) noexcept
{
    entry = reinterpret_cast<Entry>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

// Whether the space-separated extension list holds the name as a whole word.
bool ListsExtension(const char* list, const char* name) noexcept
{
    const size_t length = std::strlen(name);
    // A hit inside a longer word is passed over: looking for "GL_ab" in "GL_abc GL_ab", the first
    // hit is followed by 'c', so the search resumes behind it and accepts the second. The name
    // must not be empty, or the search would not advance.
    for (const char* at = list; (at = std::strstr(at, name)) != nullptr; at += length)
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

GLXState& GLXGlobals()
{
    static GLXState state;
    return state;
}

// Relaxed order is enough for this value, as no other data is published through it.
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
        // Clears the index and the frame-buffer flag too, so that nothing learnt on the old
        // connection answers for the new one.
        state = GLXState();
        state.display = display;
    }
    return state;
}

} // namespace

// Has to run before the connection closes. GLXStateForDisplay compares pointers only, so a later
// connection allocated at the same address would pass for the old one and keep its configuration.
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
    // NoFailure is ruled out explicitly: it is the stored value while no failure is set, and would
    // otherwise compare equal.
    return step != GLSetupStep::NoFailure && glxFailingStep.load(std::memory_order_relaxed) == step;
}

bool LoadGLLibrary()
{
    if (IsGLSetupFailing(GLSetupStep::LoadLibrary))
        return false;
    // The first GLX call loads the driver: a warm-up still loading it is waited for here.
    WaitForGLDriverWarmup();
    Display* display = GLXDisplay();
    int major = 0, minor = 0;
    // Frame-buffer configurations and GLX windows need GLX 1.3: version 1.4 passes by its minor
    // number, 2.0 by its major number, and 1.2 fails.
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
    // Pairs of name and value, closed by None. The colour, alpha and depth sizes are minimums, so
    // larger ones match as well.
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
        // The visual's depth is tested apart from the attributes above. Depths 24 and 32 pass; a
        // visual of depth 16 is freed at once, since the state does not take it over.
        if (visual->depth >= 24)
        {
            state.config = configs[i];
            state.visual = visual;
            state.formatIndex = i + 1;
        }
        else
            XFree(visual);
    }
    // Frees the array only. The chosen GLXFBConfig is a handle to data the library keeps for the
    // display, so it stays usable.
    XFree(configs);
    // Still 0 when no entry passed; config is null then too, so the next call searches again.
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
    // The visual is fixed when a window is created, so this can only verify it. The ids are
    // compared because they identify a visual on the server.
    return attributes.visual != nullptr && XVisualIDFromVisual(attributes.visual) == state.visual->visualid;
}

GLContextHandle CreateGLContext(GLContextHandle shareWith)
{
    GLXState& state = GLXStateForDisplay();
    if (state.config == nullptr)
        return nullptr;
    // True asks for direct rendering where it is possible.
    return glXCreateNewContext(state.display, state.config, GLX_RGBA_TYPE, static_cast<GLXContext>(shareWith), True);
}

void DestroyGLContext(GLContextHandle context) noexcept
{
    Display* display = GLXDisplay();
    if (display == nullptr || context == nullptr)
        return;
    // GLX puts off destroying a context while it is current, so it is released first. The test
    // sees the calling thread's current context only.
    if (glXGetCurrentContext() == static_cast<GLXContext>(context))
        glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, static_cast<GLXContext>(context));
}

GLDrawable CreateGLDrawable(NativeWindow window) noexcept
{
    GLXState& state = GLXStateForDisplay();
    if (state.config == nullptr || window == 0)
        return 0;
    return glXCreateWindow(state.display, state.config, Window(window), nullptr);
}

void DestroyGLDrawable(GLDrawable drawable) noexcept
{
    // A drawable whose window is gone draws an error from the server, which the connection's
    // handler ignores; the driver and the dispatch forget the drawable all the same.
    Display* display = GLXDisplay();
    if (display != nullptr && drawable != 0)
        glXDestroyWindow(display, GLXWindow(drawable));
}

bool MakeGLCurrent(GLDrawable drawable, GLContextHandle context) noexcept
{
    Display* display = GLXDisplay();
    if (display == nullptr)
        return false;
    // A zero drawable is treated like a null context: whatever is current is released, and the
    // result tells whether that release worked.
    if (context == nullptr || drawable == 0)
        return glXMakeCurrent(display, None, nullptr) == True;
    return glXMakeCurrent(display, GLXDrawable(drawable), static_cast<GLXContext>(context)) == True;
}

GLContextHandle GetCurrentGLContext() noexcept { return glXGetCurrentContext(); }

bool SwapGLBuffers(NativeWindow window, GLDrawable drawable) noexcept
{
    Display* display = GLXDisplay();
    if (display == nullptr || window == 0 || drawable == 0)
        return false;
    // A window that is gone answers with an error, which the connection's handler takes.
    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    // This is a round trip, so the answer reflects the window as the server knows it now. Only the
    // size is used; the other outputs are there because the call demands them.
    if (XGetGeometry(display, Window(window), &root, &x, &y, &width, &height, &border, &depth) == 0 || width == 0 ||
        height == 0)
        return false;
    glXSwapBuffers(display, GLXDrawable(drawable));
    return true;
}

bool InitGLExtensions() noexcept
{
    GLXState& state = GLXStateForDisplay();
    // Cleared before the early returns, so that a failed call does not leave the answer of an
    // earlier context behind.
    state.framebufferObjects = false;
    if (IsGLSetupFailing(GLSetupStep::InitExtensions))
        return false;
    // Only the frame-buffer entries are looked up: loading every entry point the driver knows
    // (thousands of look-ups) would cost each window's set-up tens of milliseconds.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Asking a core profile context for GL_EXTENSIONS answers null and raises an error. Draining
    // the errors keeps it from surfacing at a later, unrelated glGetError; the null list is
    // allowed for below.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    if (version == nullptr)
        return false;
    GLFramebufferEntries& entries = FramebufferEntries();
    FindGLEntry(entries.genFramebuffers, "glGenFramebuffers");
    FindGLEntry(entries.deleteFramebuffers, "glDeleteFramebuffers");
    FindGLEntry(entries.bindFramebuffer, "glBindFramebuffer");
    FindGLEntry(entries.framebufferTexture2D, "glFramebufferTexture2D");
    FindGLEntry(entries.drawBuffers, "glDrawBuffers");
    FindGLEntry(entries.checkFramebufferStatus, "glCheckFramebufferStatus");
    // atoi stops at the dot: "4.6" gives 4 and passes, while "2.1" gives 2 and then needs the
    // extension.
    const bool versionThree = std::atoi(version) >= 3;
    const bool extension = extensions != nullptr && ListsExtension(extensions, "GL_ARB_framebuffer_object");
    state.framebufferObjects = (versionThree || extension) && entries.genFramebuffers != nullptr &&
                               entries.bindFramebuffer != nullptr && entries.checkFramebufferStatus != nullptr;
    // True even without frame-buffer objects: a context answered, and HasGLFramebufferObjects
    // tells the rest.
    return true;
}

const GLFramebufferEntries& GetGLFramebufferEntries() noexcept { return FramebufferEntries(); }

bool HasGLFramebufferObjects() noexcept { return GLXGlobals().framebufferObjects; }

// Lends the XVisualInfo that the state owns: callers must not free it, nor keep it past
// ForgetGLXConfiguration or a change of connection.
void* GetGLVisualInfo() noexcept { return GLXGlobals().visual; }

} // namespace corvale::platform
