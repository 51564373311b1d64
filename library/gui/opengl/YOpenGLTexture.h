#pragma once

#include "gui/YBitmap.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace corvale
{

class YAlphaMask;
class YDrawerOpenGL;

// The OpenGL texture that a bitmap or an alpha mask carries once the OpenGL drawer has drawn it:
// uploaded on the first draw and again only after the pixels changed, shared by every window
// (each window context shares textures with the global one). A descriptor also keeps textures of
// parts of its bitmap (repeated parts, or parts of a bitmap too large for one texture), sorted by
// rectangle. Textures die with their raster; their names are queued and deleted the next time a
// context is current. GUI thread, inside a frame of a drawer.
class YOpenGLTexture : public YRasterTexture
{
public:
    static constexpr uint8_t kUploadedFlag = 1;
    static constexpr uint8_t kPixelExactFlag = 2;
    // The texture repeats outside its image (wrap mode repeat), else it clamps to its edge.
    static constexpr uint8_t kRepeatFlag = 4;

    // Generates a texture name (a context must be current) and joins the list of live textures.
    YOpenGLTexture();
    // Leaves the list; queues the name for deletion while a global context exists; destroys the
    // sub-textures.
    ~YOpenGLTexture() override;

    bool IsUploaded() const noexcept { return (flags & kUploadedFlag) != 0; }
    bool IsPixelExact() const noexcept { return (flags & kPixelExactFlag) != 0; }
    bool IsRepeated() const noexcept { return (flags & kRepeatFlag) != 0; }

    // The raster's descriptor: false with out untouched for an empty raster; false with out = the
    // descriptor when it is unchanged and has one; else (changed, or no descriptor yet) the
    // changed flag is cleared, a descriptor made when needed and reset (no sub-textures, not
    // uploaded), and true: the caller uploads.
    static bool CreateDescriptor(YBitmapBase& source, YDrawerOpenGL& drawer, YOpenGLTexture*& out);
    // The uploaded descriptor of the whole bitmap, or null. A texture drawn before with the other
    // repeat flag changes its wrap mode (uploaded again when its pixels were padded or resampled
    // to power-of-two sides), so a whole bitmap repeats in a pattern after it was blitted.
    static YOpenGLTexture* Get(YBitmap& bitmap, YDrawerOpenGL& drawer, bool repeat);
    // The texture to draw the source rectangle from, or null. A separate texture for the part
    // (repeated, or the bitmap is larger than the maximum texture size) rewrites the rectangle to
    // that texture's own (0, 0, width - 1, height - 1) unless repeat is set.
    static YOpenGLTexture* Get(YBitmap& bitmap, YRect& sourceRect, YDrawerOpenGL& drawer, bool repeat);
    // The uploaded coverage texture of the mask, or null.
    static YOpenGLTexture* Get(YAlphaMask& mask, YDrawerOpenGL& drawer);

    // Uploads 32-bit pixels; without non-power-of-two textures the texture is padded (or, with
    // repeat, the bitmap resampled) to power-of-two sides. Raises "Error loading OpenGL
    // texture: ..." when OpenGL reports an error.
    void Upload(const YBitmap& bitmap, bool repeat);
    // Uploads coverage as an alpha texture padded to power-of-two sides of at least 4.
    void UploadAlphaMask(const YAlphaMask& mask);
    void FinishUpload(bool repeat);

    // The index of the sub-texture of exactly that rectangle, or -1 (binary search).
    int32_t FindSubTexture(const YRect& rect) const noexcept;
    // Inserts in rectangle order; answers the index.
    int32_t InsertSubTexture(std::unique_ptr<YOpenGLTexture> texture);

    YBitmap* ownerBitmap = nullptr;
    YAlphaMask* ownerMask = nullptr;
    // The raster whose descriptor this is (or whose descriptor holds it): what the global release
    // lets go of.
    YBitmapBase* source = nullptr;
    uint32_t name = 0;
    uint8_t flags = 0;
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    double scaleU = 1.0;
    double scaleV = 1.0;
    YRect rect;
    std::vector<std::unique_ptr<YOpenGLTexture>> subTextures;
};

// Rectangles in the order of the sub-texture list: left, then top, right, bottom.
int32_t CompareTextureRects(const YRect& first, const YRect& second) noexcept;

// The OpenGL state that all drawers of the process share. GUI thread, except the deletion queue,
// which is changed under its lock.
struct YOpenGLShared
{
    // From GL_MAX_TEXTURE_SIZE when a window is attached; no limit before.
    int32_t maxTextureSize = 2147483647;
    // Cleared for the rest of the process by a failed non-power-of-two upload.
    bool nonPowerOfTwoTextures = true;
    // Texture names are queued only while a global context exists to delete them in.
    bool globalContextExists = false;
    std::mutex deletionLock;
    std::vector<uint32_t> deletionQueue;
    std::vector<YOpenGLTexture*> liveTextures;
};

YOpenGLShared& GetOpenGLShared() noexcept;

// Deletes the queued texture names with one call; a context of the process must be current.
void DeleteQueuedGLTextures();

} // namespace corvale
