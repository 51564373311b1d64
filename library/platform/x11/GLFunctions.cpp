#include "platform/x11/GLFunctions.h"

#include "platform/x11/GLXContext.h"

#include <GL/gl.h>

#include <atomic>

namespace corvale::platform
{

namespace
{

// The frame-buffer entries exist only after InitGLExtensions found them; before that (or without
// them) they do nothing and report an incomplete buffer.
void GLFunctionsGenFramebuffers(int32_t count, uint32_t* names)
{
    if (const auto entry = GetGLFramebufferEntries().genFramebuffers)
        entry(count, names);
    else
        for (int32_t i = 0; i < count; ++i)
            names[i] = 0;
}

void GLFunctionsDeleteFramebuffers(int32_t count, const uint32_t* names)
{
    if (const auto entry = GetGLFramebufferEntries().deleteFramebuffers)
        entry(count, names);
}

void GLFunctionsBindFramebuffer(uint32_t target, uint32_t name)
{
    if (const auto entry = GetGLFramebufferEntries().bindFramebuffer)
        entry(target, name);
}

void GLFunctionsFramebufferTexture2D(uint32_t target, uint32_t attachment, uint32_t textureTarget, uint32_t texture,
                                     int32_t level)
{
    if (const auto entry = GetGLFramebufferEntries().framebufferTexture2D)
        entry(target, attachment, textureTarget, texture, level);
}

void GLFunctionsDrawBuffers(int32_t count, const uint32_t* buffers)
{
    if (const auto entry = GetGLFramebufferEntries().drawBuffers)
        entry(count, buffers);
}

uint32_t GLFunctionsCheckFramebufferStatus(uint32_t target)
{
    const auto entry = GetGLFramebufferEntries().checkFramebufferStatus;
    return entry != nullptr ? entry(target) : 0u;
}

const GLFunctions kRealGLFunctions = {
    glBegin,
    glEnd,
    glVertex2i,
    glVertex2f,
    glTexCoord2f,
    glColor4ub,
    glBlendFunc,
    glScissor,
    glViewport,
    glEnable,
    glDisable,
    glEnableClientState,
    glDisableClientState,
    glHint,
    glLineWidth,
    glVertexPointer,
    glColorPointer,
    glDrawArrays,
    glGenTextures,
    glDeleteTextures,
    glBindTexture,
    glTexParameteri,
    glTexEnvi,
    glTexImage2D,
    glGetError,
    glGetIntegerv,
    glPixelStorei,
    glReadPixels,
    glClearColor,
    glClear,
    glMatrixMode,
    glLoadIdentity,
    glOrtho,
    glTranslatef,
    glFlush,
    glFinish,
    GLFunctionsGenFramebuffers,
    GLFunctionsDeleteFramebuffers,
    GLFunctionsBindFramebuffer,
    GLFunctionsFramebufferTexture2D,
    GLFunctionsDrawBuffers,
    GLFunctionsCheckFramebufferStatus,
};

std::atomic<const GLFunctions*> installedGLFunctions{nullptr};

} // namespace

const GLFunctions& GL() noexcept
{
    const GLFunctions* table = installedGLFunctions.load(std::memory_order_relaxed);
    return table != nullptr ? *table : kRealGLFunctions;
}

void SetGLFunctions(const GLFunctions* table) noexcept { installedGLFunctions.store(table, std::memory_order_relaxed); }

const GLFunctions& RealGLFunctions() noexcept { return kRealGLFunctions; }

const char* GLErrorString(uint32_t code) noexcept
{
    switch (code)
    {
    case gl::kNoError:
        return "no error";
    case gl::kInvalidEnum:
        return "invalid enumerant";
    case gl::kInvalidValue:
        return "invalid value";
    case gl::kInvalidOperation:
        return "invalid operation";
    case gl::kStackOverflow:
        return "stack overflow";
    case gl::kStackUnderflow:
        return "stack underflow";
    case gl::kOutOfMemory:
        return "out of memory";
    case gl::kInvalidFramebufferOperation:
        return "invalid framebuffer operation";
    default:
        return "unknown error";
    }
}

} // namespace corvale::platform
