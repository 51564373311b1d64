/*
 * Stands in for OpenGL in tests: most entries of a function table append their name and arguments
 * to a list, and none reaches a driver. The entries are lambdas without captures, as plain
 * function pointers require, so they know no object and write to one static state. Every recorder
 * therefore shares that state: creating one resets it, destroying one uninstalls the table, and
 * only one should exist at a time. Create it before the tested code makes its first GL call, then
 * read the list through Calls, Named, Count or Text.
 */
#pragma once

#include "platform/x11/GLFunctions.h"

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace corvale::test
{

// One recorded OpenGL call: its name and its arguments as numbers. DrawArrays also carries the
// vertices (x, y pairs) and, while the colour array is on, the colours it read.
struct GLCall
{
    std::string name;
    // A double holds every 32-bit integer exactly, so enums, names and sizes can be compared
    // without rounding.
    std::vector<double> args;
    // Two entries per vertex, so a draw of 3 vertices leaves 6 here and, with the colour array on,
    // 3 in colors.
    std::vector<float> vertices;
    std::vector<uint32_t> colors;
};

// Installs a GL table that records every call instead of drawing, for the lifetime of the object.
// Texture names count up from 1; GetError answers the queued errors, then GL_NO_ERROR.
class GLRecorder
{
public:
    GLRecorder()
    {
        // Drops the calls, queued errors and array pointers of an earlier recorder and restarts
        // the names at 1, so a test does not depend on those before it.
        State() = StateData();
        platform::SetGLFunctions(&Table());
    }
    ~GLRecorder() { platform::SetGLFunctions(nullptr); }
    GLRecorder(const GLRecorder&) = delete;
    GLRecorder& operator=(const GLRecorder&) = delete;

    // This is the live list: further GL calls append to it and may move its elements, so don't
    // hold a reference to one across drawing.
    std::vector<GLCall>& Calls() { return State().calls; }
    // Only the calls go; the name counter, queued errors, texture limit and array state stay as
    // they are.
    void Clear() { State().calls.clear(); }
    void QueueError(uint32_t error) { State().errors.push_back(error); }
    void SetMaxTextureSize(int32_t size) { State().maxTextureSize = size; }
    // The calls of one name.
    std::vector<GLCall> Named(const std::string& name)
    {
        // The calls are copied, so the result stays valid after Clear or further drawing.
        std::vector<GLCall> result;
        for (const GLCall& call : State().calls)
            if (call.name == name)
                result.push_back(call);
        return result;
    }
    int32_t Count(const std::string& name) { return int32_t(Named(name).size()); }
    // Every call on one line each ("Name a, b, c"), for failure messages.
    std::string Text()
    {
        std::string text;
        for (const GLCall& call : State().calls)
        {
            text += call.name;
            for (double a : call.args)
            {
                char number[32];
                // Each argument follows a space, as in "Scissor 0 0 4 4". %g keeps six significant
                // digits, so 1234567 prints as 1.23457e+06; exact checks belong on args.
                std::snprintf(number, sizeof number, " %g", a);
                text += number;
            }
            text += "\n";
        }
        return text;
    }

private:
    struct StateData
    {
        std::vector<GLCall> calls;
        std::deque<uint32_t> errors;
        // Textures and framebuffers draw from the same counter: after two textures, 1 and 2, the
        // first framebuffer is 3. Deleted names are not used again.
        uint32_t nextName = 1;
        int32_t maxTextureSize = 16384;
        bool colorArray = false;
        // Points into the caller's array, which has to stay alive until DrawArrays reads it.
        const float* vertexPointer = nullptr;
        // Counted in floats, not in bytes.
        int32_t vertexStride = 0;
        const uint32_t* colorPointer = nullptr;
    };
    static StateData& State()
    {
        static StateData state;
        return state;
    }
    static void Add(const char* name, std::vector<double> args) { State().calls.push_back({name, std::move(args), {}, {}}); }

    static const platform::GLFunctions& Table()
    {
        // The entries are matched to the table's members by position alone. Their order must
        // follow the declaration of GLFunctions: two swapped entries of the same signature would
        // still compile but record under each other's name.
        static const platform::GLFunctions table = {
            [](uint32_t m) { Add("Begin", {double(m)}); },
            [] { Add("End", {}); },
            [](int32_t x, int32_t y) { Add("Vertex2i", {double(x), double(y)}); },
            [](float x, float y) { Add("Vertex2f", {x, y}); },
            [](float u, float v) { Add("TexCoord2f", {u, v}); },
            [](uint8_t r, uint8_t g, uint8_t b, uint8_t a) { Add("Color4ub", {double(r), double(g), double(b), double(a)}); },
            [](uint32_t s, uint32_t d) { Add("BlendFunc", {double(s), double(d)}); },
            [](int32_t x, int32_t y, int32_t w, int32_t h) { Add("Scissor", {double(x), double(y), double(w), double(h)}); },
            [](int32_t x, int32_t y, int32_t w, int32_t h) { Add("Viewport", {double(x), double(y), double(w), double(h)}); },
            [](uint32_t c) { Add("Enable", {double(c)}); },
            [](uint32_t c) { Add("Disable", {double(c)}); },
            [](uint32_t a) {
                // The colour array is the only client state that changes what DrawArrays reads;
                // the others are just recorded.
                if (a == platform::gl::kColorArray)
                    State().colorArray = true;
                Add("EnableClientState", {double(a)});
            },
            [](uint32_t a) {
                if (a == platform::gl::kColorArray)
                    State().colorArray = false;
                Add("DisableClientState", {double(a)});
            },
            [](uint32_t t, uint32_t m) { Add("Hint", {double(t), double(m)}); },
            [](float w) { Add("LineWidth", {w}); },
            [](int32_t size, uint32_t type, int32_t stride, const void* pointer) {
                State().vertexPointer = static_cast<const float*>(pointer);
                // GL gives the stride in bytes, with 0 for packed data. Packed x, y pairs are 2
                // floats apart, and a stride of 16 becomes 4 floats.
                State().vertexStride = stride == 0 ? 2 : stride / 4;
                // The pointer is left out of the arguments, since an address differs from run to
                // run.
                Add("VertexPointer", {double(size), double(type), double(stride)});
            },
            [](int32_t size, uint32_t type, int32_t stride, const void* pointer) {
                State().colorPointer = static_cast<const uint32_t*>(pointer);
                Add("ColorPointer", {double(size), double(type), double(stride)});
            },
            [](uint32_t mode, int32_t first, int32_t count) {
                GLCall call{"DrawArrays", {double(mode), double(first), double(count)}, {}, {}};
                // The vertices are copied at the time of the draw, because the caller may refill
                // its array afterwards. With first = 2, count = 3 and a stride of 2 floats, the
                // loop reads floats 4 to 9.
                for (int32_t i = first; i < first + count; ++i)
                {
                    call.vertices.push_back(State().vertexPointer[i * State().vertexStride]);
                    call.vertices.push_back(State().vertexPointer[i * State().vertexStride + 1]);
                    // While the array is off, colorPointer may be null or left over from an
                    // earlier draw, so it is not touched.
                    if (State().colorArray)
                        call.colors.push_back(State().colorPointer[i]);
                }
                State().calls.push_back(std::move(call));
            },
            [](int32_t n, uint32_t* names) {
                for (int32_t i = 0; i < n; ++i)
                    names[i] = State().nextName++;
                Add("GenTextures", {double(n)});
            },
            [](int32_t n, const uint32_t* names) {
                // Records the names themselves and not their number, so a test can tell which
                // textures were freed.
                std::vector<double> args;
                for (int32_t i = 0; i < n; ++i)
                    args.push_back(names[i]);
                Add("DeleteTextures", args);
            },
            [](uint32_t t, uint32_t n) { Add("BindTexture", {double(t), double(n)}); },
            [](uint32_t t, uint32_t n, int32_t v) { Add("TexParameteri", {double(t), double(n), double(v)}); },
            [](uint32_t t, uint32_t n, int32_t v) { Add("TexEnvi", {double(t), double(n), double(v)}); },
            [](uint32_t t, int32_t level, int32_t internal, int32_t w, int32_t h, int32_t border, uint32_t format,
               uint32_t type, const void*) {
                // The pixel pointer is the one argument not recorded, and the pixels are not read.
                Add("TexImage2D", {double(t), double(level), double(internal), double(w), double(h), double(border),
                                   double(format), double(type)});
            },
            []() -> uint32_t {
                // Asking for errors is not recorded, so error checks in the tested code leave no
                // trace in the call list. Each queued error is answered once, oldest first.
                if (State().errors.empty())
                    return platform::gl::kNoError;
                const uint32_t e = State().errors.front();
                State().errors.pop_front();
                return e;
            },
            [](uint32_t name, int32_t* values) {
                // Any other query is recorded but leaves the caller's values untouched, so the
                // caller has to initialise them.
                if (name == platform::gl::kMaxTextureSize)
                    values[0] = State().maxTextureSize;
                Add("GetIntegerv", {double(name)});
            },
            [](uint32_t n, int32_t v) { Add("PixelStorei", {double(n), double(v)}); },
            [](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t f, uint32_t t, void*) {
                // Nothing is written to the caller's buffer; it keeps what it held before.
                Add("ReadPixels", {double(x), double(y), double(w), double(h), double(f), double(t)});
            },
            [](float r, float g, float b, float a) { Add("ClearColor", {r, g, b, a}); },
            [](uint32_t m) { Add("Clear", {double(m)}); },
            [](uint32_t m) { Add("MatrixMode", {double(m)}); },
            [] { Add("LoadIdentity", {}); },
            [](double l, double r, double b, double t, double n, double f) { Add("Ortho", {l, r, b, t, n, f}); },
            [](float x, float y, float z) { Add("Translatef", {x, y, z}); },
            [] { Add("Flush", {}); },
            [] { Add("Finish", {}); },
            [](int32_t n, uint32_t* names) {
                for (int32_t i = 0; i < n; ++i)
                    names[i] = State().nextName++;
                Add("GenFramebuffers", {double(n)});
            },
            [](int32_t n, const uint32_t*) { Add("DeleteFramebuffers", {double(n)}); },
            [](uint32_t t, uint32_t n) { Add("BindFramebuffer", {double(t), double(n)}); },
            [](uint32_t t, uint32_t a, uint32_t tt, uint32_t tex, int32_t l) {
                Add("FramebufferTexture2D", {double(t), double(a), double(tt), double(tex), double(l)});
            },
            [](int32_t n, const uint32_t*) { Add("DrawBuffers", {double(n)}); },
            [](uint32_t) -> uint32_t { return platform::gl::kFramebufferComplete; },
        };
        // The table is static, so the pointer handed to SetGLFunctions stays valid beyond any
        // single recorder.
        return table;
    }
};

} // namespace corvale::test
