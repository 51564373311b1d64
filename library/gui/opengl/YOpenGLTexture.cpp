/*
 * Gives bitmaps and alpha masks their OpenGL textures and uploads pixels when a draw finds them
 * missing or changed. A Get call asks CreateDescriptor for the raster's descriptor and then
 * uploads if needed; FinishUpload checks the result, sets filter and wrap mode and unbinds. Parts
 * of a bitmap get textures of their own, which the descriptor holds in rectangle order. A
 * destroyed texture queues its name while a global context exists, and DeleteQueuedGLTextures
 * later frees the queue. The size limit, the queue and the list of live textures sit in one shared
 * object.
 */
#include "gui/opengl/YOpenGLTexture.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/raster/YBitmapScaling.h"
#include "platform/x11/GLFunctions.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace corvale
{

using platform::GL;
namespace gl = platform::gl;

namespace
{

// Sides of 1 and 2 stay; others go up to the next power of two.
int32_t TextureRoundUpToPowerOfTwo(int32_t side) noexcept
{
    // Stops at the first power of two not below the side: 256 stays 256, 300 gives 512, and 0
    // gives 1.
    int32_t result = 1;
    while (result < side)
        result <<= 1;
    return result;
}

void TextureRaiseUploadError(uint32_t error)
{
    throw YException(YFormatter("Error loading OpenGL texture: {0}")
                         .AddString(YString(platform::GLErrorString(error)))
                         .GetResult());
}

// The wrap mode of the bound texture, recorded in its flags.
void TextureSetWrap(YOpenGLTexture& texture, bool repeat)
{
    // TexParameteri acts on whatever is bound, so the caller must have bound this very texture;
    // otherwise the flag and the real wrap mode part ways.
    const platform::GLFunctions& gl = GL();
    const int32_t wrap = int32_t(repeat ? gl::kRepeat : gl::kClampToEdge);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureWrapS, wrap);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureWrapT, wrap);
    texture.flags = uint8_t(repeat ? texture.flags | YOpenGLTexture::kRepeatFlag
                                   : texture.flags & ~YOpenGLTexture::kRepeatFlag);
}

} // namespace

// A total order over all four sides, zero just for identical rectangles. FindSubTexture and
// InsertSubTexture must both use it, since the binary search relies on the order the insertion
// made. Example: (0, 0, 9, 9) comes before (0, 0, 19, 9) by its right side.
int32_t CompareTextureRects(const YRect& first, const YRect& second) noexcept
{
    if (first.left != second.left)
        return first.left < second.left ? -1 : 1;
    if (first.top != second.top)
        return first.top < second.top ? -1 : 1;
    if (first.right != second.right)
        return first.right < second.right ? -1 : 1;
    if (first.bottom != second.bottom)
        return first.bottom < second.bottom ? -1 : 1;
    return 0;
}

YOpenGLShared& GetOpenGLShared() noexcept
{
    // Never destroyed: bitmaps of static lifetime (the shared image map's skin pictures) may
    // release their textures after every other static of the process is gone. It lives in the
    // object's own storage, not on the heap, so that unloading the object leaves no block behind
    // (ReleaseGlobalGLResources gives back its lists' memory).
    alignas(YOpenGLShared) static unsigned char storage[sizeof(YOpenGLShared)];
    // The initialiser of a local static runs once, so a single object is built in the storage, and
    // a plain pointer has no destructor to run at exit.
    static YOpenGLShared* const shared = new (storage) YOpenGLShared;
    return *shared;
}

void DeleteQueuedGLTextures()
{
    YOpenGLShared& shared = GetOpenGLShared();
    std::lock_guard<std::mutex> guard(shared.deletionLock);
    if (shared.deletionQueue.empty())
        return;
    GL().DeleteTextures(int32_t(shared.deletionQueue.size()), shared.deletionQueue.data());
    // Cleared under the same lock as the deletion, so no name is deleted twice; OpenGL may hand a
    // freed name out again for a new texture.
    shared.deletionQueue.clear();
}

YOpenGLTexture::YOpenGLTexture()
{
    GL().GenTextures(1, &name);
    GetOpenGLShared().liveTextures.push_back(this);
}

YOpenGLTexture::~YOpenGLTexture()
{
    YOpenGLShared& shared = GetOpenGLShared();
    auto& live = shared.liveTextures;
    // Searches from the back, where the newest textures are. The base() of a reverse iterator
    // points one element further on, hence the std::next: for the last of three entries it yields
    // the position of that entry, not the end.
    const auto found = std::find(live.rbegin(), live.rend(), this);
    if (found != live.rend())
        live.erase(std::next(found).base());
    if (shared.globalContextExists)
    {
        // The lock ends with this block, before the sub-textures are cleared. Their destructors
        // run this same code and take the same lock, which a std::mutex does not allow twice in
        // one thread.
        std::lock_guard<std::mutex> guard(shared.deletionLock);
        shared.deletionQueue.push_back(name);
    }
    subTextures.clear();
}

bool YOpenGLTexture::CreateDescriptor(YBitmapBase& source, YDrawerOpenGL&, YOpenGLTexture*& out)
{
    if (source.GetWidth() <= 0 || source.GetHeight() <= 0)
        return false;
    // The cast is unchecked: it requires that the raster's texture slot holds a YOpenGLTexture,
    // the kind put there below.
    auto* descriptor = static_cast<YOpenGLTexture*>(source.GetTexture());
    if (!source.IsChanged() && descriptor != nullptr)
    {
        out = descriptor;
        return false;
    }
    // Cleared before the caller has uploaded anything. From here on it is the missing uploaded
    // flag that records the outstanding work, so callers must test IsUploaded as well as the
    // result.
    source.SetChanged(false);
    if (descriptor == nullptr)
    {
        auto made = std::make_unique<YOpenGLTexture>();
        descriptor = made.get();
        descriptor->source = &source;
        source.SetTexture(std::move(made));
    }
    // The raster owns the descriptor now; out is a borrowed pointer and must not be deleted.
    out = descriptor;
    // Right and bottom are inclusive, so a 100 by 50 bitmap has the rectangle (0, 0, 99, 49).
    descriptor->rect = YRect{0, 0, source.GetWidth() - 1, source.GetHeight() - 1};
    descriptor->flags &= uint8_t(~kUploadedFlag);
    // The parts were cut from the old pixels. Dropping them here makes the next draw of each part
    // copy and upload it afresh.
    descriptor->subTextures.clear();
    return true;
}

YOpenGLTexture* YOpenGLTexture::Get(YBitmap& bitmap, YDrawerOpenGL& drawer, bool repeat)
{
    YOpenGLTexture* descriptor = nullptr;
    const bool upload = CreateDescriptor(bitmap, drawer, descriptor);
    // Null here means an empty bitmap, the one case in which CreateDescriptor leaves out
    // untouched.
    if (descriptor == nullptr)
        return nullptr;
    if (!upload && descriptor->IsUploaded())
    {
        if (descriptor->IsRepeated() == repeat)
            return descriptor;
        // Drawn before with the other wrap mode: the same pixels take the new one.
        if (descriptor->textureWidth == descriptor->sourceWidth &&
            descriptor->textureHeight == descriptor->sourceHeight)
        {
            const platform::GLFunctions& gl = GL();
            gl.BindTexture(gl::kTexture2D, descriptor->name);
            TextureSetWrap(*descriptor, repeat);
            gl.BindTexture(gl::kTexture2D, 0);
            return descriptor;
        }
    }
    descriptor->ownerBitmap = &bitmap;
    GuardedCall("YOpenGLTexture::Get (create texture)", [&] { descriptor->Upload(bitmap, repeat); });
    return descriptor->IsUploaded() ? descriptor : nullptr;
}

YOpenGLTexture* YOpenGLTexture::Get(YBitmap& bitmap, YRect& sourceRect, YDrawerOpenGL& drawer, bool repeat)
{
    return GuardedCall("YOpenGLTexture::Get", static_cast<YOpenGLTexture*>(nullptr), [&]() -> YOpenGLTexture* {
        const int32_t width = bitmap.GetWidth();
        const int32_t height = bitmap.GetHeight();
        // The whole bitmap needs no part texture, even when it repeats; the descriptor's own
        // texture is used and the rectangle already fits it.
        if (sourceRect == YRect{0, 0, width - 1, height - 1})
            return Get(bitmap, drawer, repeat);
        const int32_t maxSize = GetOpenGLShared().maxTextureSize;
        // A part drawn without repeating can be read straight out of the whole texture, so
        // sourceRect stays in bitmap coordinates. What remains below is a repeated part, whose
        // wrap must happen at the part's own edges, or a bitmap over the size limit.
        if (!repeat && width <= maxSize && height <= maxSize)
            return Get(bitmap, drawer, false);
        YOpenGLTexture* descriptor = nullptr;
        // The result is not needed: a changed bitmap has lost its sub-textures inside this call,
        // so the search below finds none and a new one is made. The descriptor itself may stay
        // without an upload and just hold the parts.
        CreateDescriptor(bitmap, drawer, descriptor);
        if (descriptor == nullptr)
            return nullptr;
        YOpenGLTexture* texture = nullptr;
        const int32_t index = descriptor->FindSubTexture(sourceRect);
        if (index >= 0)
            texture = descriptor->subTextures[size_t(index)].get();
        else
        {
            auto made = std::make_unique<YOpenGLTexture>();
            texture = made.get();
            texture->ownerBitmap = &bitmap;
            texture->source = &bitmap;
            texture->rect = sourceRect;
            descriptor->InsertSubTexture(std::move(made));
        }
        // A part whose upload failed before is tried again.
        if (!texture->IsUploaded())
        {
            // Inclusive sides again: left 10 to right 19 is a part 10 pixels wide.
            YBitmap part(sourceRect.right - sourceRect.left + 1, sourceRect.bottom - sourceRect.top + 1);
            YRect whole{0, 0, part.GetWidth() - 1, part.GetHeight() - 1};
            part.CopyBlit(whole, bitmap, YPoint{sourceRect.left, sourceRect.top});
            texture->Upload(part, repeat);
        }
        // The part's texture starts at its own origin, so the caller must draw from the rewritten
        // rectangle. (3000, 0, 3099, 49) becomes (0, 0, 99, 49).
        if (!repeat)
            sourceRect = YRect{0, 0, texture->sourceWidth - 1, texture->sourceHeight - 1};
        return texture;
    });
}

YOpenGLTexture* YOpenGLTexture::Get(YAlphaMask& mask, YDrawerOpenGL& drawer)
{
    YOpenGLTexture* descriptor = nullptr;
    // A false result covers three cases: an empty mask returns null, an uploaded one returns its
    // texture, and one whose earlier upload failed goes on to try again.
    if (!CreateDescriptor(mask, drawer, descriptor) && (descriptor == nullptr || descriptor->IsUploaded()))
        return descriptor;
    descriptor->ownerMask = &mask;
    GuardedCall("YOpenGLTexture::Get (create texture alphamask)", [&] { descriptor->UploadAlphaMask(mask); });
    return descriptor->IsUploaded() ? descriptor : nullptr;
}

void YOpenGLTexture::Upload(const YBitmap& bitmap, bool repeat)
{
    const platform::GLFunctions& gl = GL();
    // Set in advance; FinishUpload takes the flag back when OpenGL reports an error.
    flags |= kUploadedFlag;
    gl.BindTexture(gl::kTexture2D, name);
    flags = uint8_t((flags & ~kPixelExactFlag) | (bitmap.IsPixelExact() ? kPixelExactFlag : 0));
    sourceWidth = bitmap.GetWidth();
    sourceHeight = bitmap.GetHeight();
    textureWidth = sourceWidth;
    textureHeight = sourceHeight;
    scaleU = 1.0;
    scaleV = 1.0;
    YOpenGLShared& shared = GetOpenGLShared();
    // Declared out here because pixelsOf may point to it until the last TexImage2D call of the
    // method.
    YBitmap expanded;
    const YBitmap* pixelsOf = &bitmap;
    if (bitmap.IsPalette())
    {
        expanded.CopyFrom(bitmap);
        expanded.ExpandPalette();
        pixelsOf = &expanded;
    }
    if (shared.nonPowerOfTwoTextures)
    {
        gl.TexImage2D(gl::kTexture2D, 0, int32_t(gl::kRGBA), sourceWidth, sourceHeight, 0, gl::kBGRA,
                      gl::kUnsignedByte, pixelsOf->GetPixels());
        // GetError also resets the recorded error, so a failure here does not show up again when
        // FinishUpload checks the second attempt.
        if (gl.GetError() == gl::kNoError)
        {
            FinishUpload(repeat);
            return;
        }
    }
    shared.nonPowerOfTwoTextures = false;
    textureWidth = TextureRoundUpToPowerOfTwo(sourceWidth);
    textureHeight = TextureRoundUpToPowerOfTwo(sourceHeight);
    // A repeating image has to fill its texture, or the padding would appear between the tiles. It
    // is stretched instead, 300 by 200 to 512 by 256, and the scales stay 1.
    if (repeat)
    {
        YBitmap scaled;
        ScaleFrom(scaled, *pixelsOf, textureWidth, textureHeight, 1);
        gl.TexImage2D(gl::kTexture2D, 0, int32_t(gl::kRGBA), textureWidth, textureHeight, 0, gl::kBGRA,
                      gl::kUnsignedByte, scaled.GetPixels());
    }
    else
    {
        std::vector<uint32_t> padded(size_t(textureWidth) * size_t(textureHeight));
        const uint32_t* pixels = pixelsOf->GetPixels();
        for (int32_t row = 0; row < textureHeight; ++row)
        {
            // Rows below the image repeat its last row, and the fill further down repeats the last
            // pixel of each row. Linear filtering at the border then blends with the edge colour
            // instead of with empty texels.
            const uint32_t* from = pixels + size_t(std::min(row, sourceHeight - 1)) * size_t(sourceWidth);
            uint32_t* to = padded.data() + size_t(row) * size_t(textureWidth);
            std::memcpy(to, from, size_t(sourceWidth) * 4);
            std::fill(to + sourceWidth, to + textureWidth, from[sourceWidth - 1]);
        }
        gl.TexImage2D(gl::kTexture2D, 0, int32_t(gl::kRGBA), textureWidth, textureHeight, 0, gl::kBGRA,
                      gl::kUnsignedByte, padded.data());
        // The share of the texture that holds the image, for turning image positions into texture
        // coordinates: 300 of 512 gives 0.5859375.
        scaleU = double(sourceWidth) / double(textureWidth);
        scaleV = double(sourceHeight) / double(textureHeight);
        repeat = false;
    }
    FinishUpload(repeat);
}

void YOpenGLTexture::UploadAlphaMask(const YAlphaMask& mask)
{
    const platform::GLFunctions& gl = GL();
    flags |= kUploadedFlag;
    gl.BindTexture(gl::kTexture2D, name);
    flags = uint8_t((flags & ~kPixelExactFlag) | (mask.IsPixelExact() ? kPixelExactFlag : 0));
    sourceWidth = mask.GetWidth();
    sourceHeight = mask.GetHeight();
    // The minimum applies after rounding: a 5 by 1 mask gets an 8 by 4 texture, with scales 0.625
    // and 0.25.
    textureWidth = std::max(TextureRoundUpToPowerOfTwo(sourceWidth), 4);
    textureHeight = std::max(TextureRoundUpToPowerOfTwo(sourceHeight), 4);
    scaleU = double(sourceWidth) / double(textureWidth);
    scaleV = double(sourceHeight) / double(textureHeight);
    std::vector<uint8_t> padded(size_t(textureWidth) * size_t(textureHeight));
    const uint8_t* coverage = mask.GetCoverage();
    for (int32_t row = 0; row < textureHeight; ++row)
    {
        // Padded by repeating the edge, as for bitmaps, so that filtered coverage does not fade at
        // the right and bottom borders.
        const uint8_t* from = coverage + size_t(std::min(row, sourceHeight - 1)) * size_t(sourceWidth);
        uint8_t* to = padded.data() + size_t(row) * size_t(textureWidth);
        std::memcpy(to, from, size_t(sourceWidth));
        std::fill(to + sourceWidth, to + textureWidth, from[sourceWidth - 1]);
    }
    // Rows of any width: the coverage rows are bytes, not words.
    gl.PixelStorei(gl::kUnpackAlignment, 1);
    gl.TexImage2D(gl::kTexture2D, 0, int32_t(gl::kAlpha), textureWidth, textureHeight, 0, gl::kAlpha,
                  gl::kUnsignedByte, padded.data());
    FinishUpload(false);
}

void YOpenGLTexture::FinishUpload(bool repeat)
{
    const platform::GLFunctions& gl = GL();
    const uint32_t error = gl.GetError();
    if (error != gl::kNoError)
    {
        // Not uploaded after all: the next draw tries again, and this one draws nothing.
        flags &= uint8_t(~kUploadedFlag);
        gl.BindTexture(gl::kTexture2D, 0);
        TextureRaiseUploadError(error);
    }
    // The minifying filter must be set: OpenGL's default expects mipmaps, and with only level 0
    // uploaded the texture would count as incomplete.
    gl.TexParameteri(gl::kTexture2D, gl::kTextureMagFilter, int32_t(gl::kLinear));
    gl.TexParameteri(gl::kTexture2D, gl::kTextureMinFilter, int32_t(gl::kLinear));
    TextureSetWrap(*this, repeat);
    gl.BindTexture(gl::kTexture2D, 0);
}

int32_t YOpenGLTexture::FindSubTexture(const YRect& wanted) const noexcept
{
    int32_t low = 0;
    // An empty list starts with high at -1, so the loop is skipped and the answer is -1.
    int32_t high = int32_t(subTextures.size()) - 1;
    while (low <= high)
    {
        const int32_t middle = (low + high) / 2;
        const int32_t order = CompareTextureRects(subTextures[size_t(middle)]->rect, wanted);
        if (order == 0)
            return middle;
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

int32_t YOpenGLTexture::InsertSubTexture(std::unique_ptr<YOpenGLTexture> texture)
{
    const YRect wanted = texture->rect;
    const int32_t count = int32_t(subTextures.size());
    int32_t index = count;
    // Up to seven entries are scanned in turn for the first one not below the new rectangle. If
    // there is none, index keeps its initial value, the end of the list.
    if (count <= 7)
    {
        for (int32_t i = 0; i < count; ++i)
            if (CompareTextureRects(subTextures[size_t(i)]->rect, wanted) >= 0)
            {
                index = i;
                break;
            }
    }
    else if (CompareTextureRects(wanted, subTextures[size_t(count - 1)]->rect) <= 0)
    {
        // Finds the first entry not below the wanted rectangle. high is exclusive here, unlike in
        // FindSubTexture, so it moves to middle and not to middle - 1. With eight entries and a
        // rectangle between the third and fourth, middle goes 4, 2, 3 and low ends at 3.
        int32_t low = 0, high = count;
        while (low < high)
        {
            const int32_t middle = (low + high) / 2;
            if (CompareTextureRects(subTextures[size_t(middle)]->rect, wanted) < 0)
                low = middle + 1;
            else
                high = middle;
        }
        index = low;
    }
    subTextures.insert(subTextures.begin() + index, std::move(texture));
    return index;
}

} // namespace corvale
