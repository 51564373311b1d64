#pragma once

#include <cstdint>

namespace corvale::platform
{

// The OpenGL values the drawer passes, as the GL headers define them (those headers stay inside
// the platform layer).
namespace gl
{
inline constexpr uint32_t kPoints = 0x0000;
inline constexpr uint32_t kLines = 0x0001;
inline constexpr uint32_t kLineLoop = 0x0002;
inline constexpr uint32_t kLineStrip = 0x0003;
inline constexpr uint32_t kTriangles = 0x0004;
inline constexpr uint32_t kTriangleStrip = 0x0005;
inline constexpr uint32_t kTriangleFan = 0x0006;
inline constexpr uint32_t kQuads = 0x0007;
inline constexpr uint32_t kPolygon = 0x0009;

inline constexpr uint32_t kZero = 0;
inline constexpr uint32_t kOne = 1;
inline constexpr uint32_t kSrcColor = 0x0300;
inline constexpr uint32_t kOneMinusSrcColor = 0x0301;
inline constexpr uint32_t kSrcAlpha = 0x0302;
inline constexpr uint32_t kOneMinusSrcAlpha = 0x0303;
inline constexpr uint32_t kDstColor = 0x0306;
inline constexpr uint32_t kOneMinusDstColor = 0x0307;

inline constexpr uint32_t kTexture2D = 0x0DE1;
inline constexpr uint32_t kTextureMagFilter = 0x2800;
inline constexpr uint32_t kTextureMinFilter = 0x2801;
inline constexpr uint32_t kTextureWrapS = 0x2802;
inline constexpr uint32_t kTextureWrapT = 0x2803;
inline constexpr uint32_t kNearest = 0x2600;
inline constexpr uint32_t kLinear = 0x2601;
inline constexpr uint32_t kRepeat = 0x2901;
inline constexpr uint32_t kClampToEdge = 0x812F;
inline constexpr uint32_t kTextureEnv = 0x2300;
inline constexpr uint32_t kTextureEnvMode = 0x2200;
inline constexpr uint32_t kModulate = 0x2100;

inline constexpr uint32_t kRGB = 0x1907;
inline constexpr uint32_t kRGBA = 0x1908;
inline constexpr uint32_t kAlpha = 0x1906;
inline constexpr uint32_t kBGRA = 0x80E1;
inline constexpr uint32_t kUnsignedByte = 0x1401;
inline constexpr uint32_t kFloat = 0x1406;

inline constexpr uint32_t kDepthTest = 0x0B71;
inline constexpr uint32_t kStencilTest = 0x0B90;
inline constexpr uint32_t kScissorTest = 0x0C11;
inline constexpr uint32_t kBlend = 0x0BE2;
inline constexpr uint32_t kPointSmooth = 0x0B10;
inline constexpr uint32_t kLineSmooth = 0x0B20;
inline constexpr uint32_t kPolygonSmooth = 0x0B41;
inline constexpr uint32_t kLineSmoothHint = 0x0C52;
inline constexpr uint32_t kPolygonSmoothHint = 0x0C53;
inline constexpr uint32_t kNicest = 0x1102;
inline constexpr uint32_t kVertexArray = 0x8074;
inline constexpr uint32_t kColorArray = 0x8076;
inline constexpr uint32_t kColorBufferBit = 0x4000;
inline constexpr uint32_t kProjection = 0x1701;
inline constexpr uint32_t kModelView = 0x1700;
inline constexpr uint32_t kMaxTextureSize = 0x0D33;
inline constexpr uint32_t kPackAlignment = 0x0D05;
inline constexpr uint32_t kUnpackAlignment = 0x0CF5;

inline constexpr uint32_t kFramebuffer = 0x8D40;
inline constexpr uint32_t kDrawFramebuffer = 0x8CA9;
inline constexpr uint32_t kColorAttachment0 = 0x8CE0;
inline constexpr uint32_t kFramebufferComplete = 0x8CD5;

inline constexpr uint32_t kNoError = 0;
inline constexpr uint32_t kInvalidEnum = 0x0500;
inline constexpr uint32_t kInvalidValue = 0x0501;
inline constexpr uint32_t kInvalidOperation = 0x0502;
inline constexpr uint32_t kStackOverflow = 0x0503;
inline constexpr uint32_t kStackUnderflow = 0x0504;
inline constexpr uint32_t kOutOfMemory = 0x0505;
inline constexpr uint32_t kInvalidFramebufferOperation = 0x0506;
} // namespace gl

// Every OpenGL entry the drawer calls, as plain function pointers. The real table reaches libGL
// (frame-buffer objects through the entries InitGLExtensions found); tests install a recording
// table in its place. GUI thread, with a context current (the tests' tables excepted).
struct GLFunctions
{
    void (*Begin)(uint32_t mode);
    void (*End)();
    void (*Vertex2i)(int32_t x, int32_t y);
    void (*Vertex2f)(float x, float y);
    void (*TexCoord2f)(float u, float v);
    void (*Color4ub)(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    void (*BlendFunc)(uint32_t source, uint32_t destination);
    void (*Scissor)(int32_t x, int32_t y, int32_t width, int32_t height);
    void (*Viewport)(int32_t x, int32_t y, int32_t width, int32_t height);
    void (*Enable)(uint32_t capability);
    void (*Disable)(uint32_t capability);
    void (*EnableClientState)(uint32_t array);
    void (*DisableClientState)(uint32_t array);
    void (*Hint)(uint32_t target, uint32_t mode);
    void (*LineWidth)(float width);
    void (*VertexPointer)(int32_t size, uint32_t type, int32_t stride, const void* pointer);
    void (*ColorPointer)(int32_t size, uint32_t type, int32_t stride, const void* pointer);
    void (*DrawArrays)(uint32_t mode, int32_t first, int32_t count);
    void (*GenTextures)(int32_t count, uint32_t* names);
    void (*DeleteTextures)(int32_t count, const uint32_t* names);
    void (*BindTexture)(uint32_t target, uint32_t name);
    void (*TexParameteri)(uint32_t target, uint32_t name, int32_t value);
    void (*TexEnvi)(uint32_t target, uint32_t name, int32_t value);
    void (*TexImage2D)(uint32_t target, int32_t level, int32_t internalFormat, int32_t width, int32_t height,
                       int32_t border, uint32_t format, uint32_t type, const void* pixels);
    uint32_t (*GetError)();
    void (*GetIntegerv)(uint32_t name, int32_t* values);
    void (*PixelStorei)(uint32_t name, int32_t value);
    void (*ReadPixels)(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t format, uint32_t type,
                       void* pixels);
    void (*ClearColor)(float red, float green, float blue, float alpha);
    void (*Clear)(uint32_t mask);
    void (*MatrixMode)(uint32_t mode);
    void (*LoadIdentity)();
    void (*Ortho)(double left, double right, double bottom, double top, double nearPlane, double farPlane);
    void (*Translatef)(float x, float y, float z);
    void (*Flush)();
    void (*Finish)();
    // Frame-buffer objects (looked up by InitGLExtensions).
    void (*GenFramebuffers)(int32_t count, uint32_t* names);
    void (*DeleteFramebuffers)(int32_t count, const uint32_t* names);
    void (*BindFramebuffer)(uint32_t target, uint32_t name);
    void (*FramebufferTexture2D)(uint32_t target, uint32_t attachment, uint32_t textureTarget, uint32_t texture,
                                 int32_t level);
    void (*DrawBuffers)(int32_t count, const uint32_t* buffers);
    uint32_t (*CheckFramebufferStatus)(uint32_t target);
};

// The table in use: the real one unless a test installed another.
const GLFunctions& GL() noexcept;
// Installs a table (the caller keeps it alive while installed); null puts the real one back.
void SetGLFunctions(const GLFunctions* table) noexcept;
// The table that reaches libGL.
const GLFunctions& RealGLFunctions() noexcept;

// The text of a core OpenGL error code as the GL utility library spells it; "unknown error" for
// any other value.
const char* GLErrorString(uint32_t code) noexcept;

} // namespace corvale::platform
