/*
 * Loads font files through FreeType, shares the opened faces between fonts, renders glyphs on
 * demand and measures text with them. A YFont holds one YFontFace, either taken from the
 * process-wide cache by Acquire or owned by that font alone, and gives it back through Release.
 * Opening a face reads the file into memory, registers the face as open, takes its name and
 * styles, and then applies synthetic styles and the size. Glyphs are rendered at first use and
 * kept in the face. Two locks are involved: the shared one for the cache and the list of open
 * faces, and one in each face for its glyphs; where both are needed, the shared one is taken
 * first.
 */
#include "gui/fonts/YFont.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/threads/YScopedLock.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YXMLNode.h"
#include "module/YFreeTypeLibrary.h"
#include "module/YSharedResources.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace corvale
{
namespace
{

constexpr char16_t kEllipsisCharacter = u'\u2026';

// The process-wide face cache: every face made by YFontFace::Acquire, guarded by the shared
// resources' font face lock.
std::vector<YFontFace*>& FontFaceCache()
{
    static std::vector<YFontFace*> cache;
    return cache;
}

// Has to be re-entrant: Acquire holds it while OpenMemoryFace takes it again, and Release holds it
// while the destructor reaches FreeFace.
YCriticalSection& FontFaceCacheLock()
{
    return YSharedResources::Get().GetFontFaceLock();
}

// Every face whose FreeType face is open, cached or a font's own, guarded by the face cache's
// lock: closing FreeType closes them first.
std::vector<YFontFace*>& OpenFontFaces()
{
    static std::vector<YFontFace*> faces;
    return faces;
}

bool FontFaceNamesEqual(const YString& a, const YString& b) noexcept
{
    return a.GetLength() == b.GetLength() && a.CompareNoCase(0, b, 0, a.GetLength()) == 0;
}

FT_Library FontLibrary()
{
    FT_Library library = YFreeTypeLibrary::GetLibrary();
    if (library == nullptr)
        throw YException(YString::Literal("FreeType could not be initialized."), kErrorNotInitialized);
    // Set before the library is handed out, so the hook is in place before a face can be opened
    // with it.
    YFreeTypeLibrary::SetReleaseHook(&ReleaseFontsOfFreeType);
    return library;
}

} // namespace

std::atomic<int64_t> YFontFace::fileOpenCount{0};

// ---------------------------------------------------------------------------------------------
// YFontFaceInfo

YFontFaceInfo::~YFontFaceInfo() = default;

// Builds the name from the family and any style other than regular, italic or bold, which the
// flags express. Family "Sans" with style "Light" becomes "Sans Light"; with style "Bold" it stays
// "Sans" and bold is set. A missing family name throws before the fields are changed.
void YFontFaceInfo::SetFromFace(FT_FaceRec_* ftFace)
{
    if (ftFace->family_name == nullptr || ftFace->family_name[0] == 0)
        throw YException(YString::Literal("Invalid font family name."), kErrorGeneral);
    YString name;
    name.AssignAnsi(ftFace->family_name);
    if (ftFace->style_name != nullptr && ftFace->style_name[0] != 0)
    {
        YString styleName;
        styleName.AssignAnsi(ftFace->style_name);
        bool plain = false;
        for (const char* known : {"regular", "italic", "bold"})
            plain = plain || FontFaceNamesEqual(styleName, YString(known));
        if (!plain)
        {
            name.Append(u' ');
            name.Append(styleName);
        }
    }
    Face = name;
    italic = (ftFace->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    bold = (ftFace->style_flags & FT_STYLE_FLAG_BOLD) != 0;
}

// ---------------------------------------------------------------------------------------------
// YGlyph and YGlyphMap

YGlyph::YGlyph() noexcept = default;
YGlyph::~YGlyph() = default;

YGlyphMap::~YGlyphMap()
{
    Clear(false);
}

// Each bucket is sorted by code, which the binary search relies on. Masking with kBuckets - 1
// picks a bucket correctly only if kBuckets is a power of two.
YGlyph* YGlyphMap::Find(uint16_t code) const noexcept
{
    if (!buckets)
        return nullptr;
    const auto& bucket = buckets[code & (kBuckets - 1)];
    auto it = std::lower_bound(bucket.begin(), bucket.end(), code,
                               [](const auto& pair, uint16_t wanted) { return pair.first < wanted; });
    return (it != bucket.end() && it->first == code) ? it->second : nullptr;
}

// Takes ownership of the glyph, even when an allocation throws. Duplicates are not checked, so
// callers use Find first, as GetGlyph does under one lock.
void YGlyphMap::Insert(uint16_t code, YGlyph* glyph)
{
    std::unique_ptr<YGlyph> owned(glyph);
    if (!buckets)
        buckets = std::make_unique<std::vector<std::pair<uint16_t, YGlyph*>>[]>(kBuckets);
    auto& bucket = buckets[code & (kBuckets - 1)];
    // Room is made before the glyph is released from its unique_ptr, so the insertion below cannot
    // fail on allocation and leak it. Capacity grows to at least 4, 8, 16 and so on.
    if (bucket.capacity() == bucket.size())
        bucket.reserve(std::max<size_t>(4, bucket.size() * 2));
    auto it = std::lower_bound(bucket.begin(), bucket.end(), code,
                               [](const auto& pair, uint16_t wanted) { return pair.first < wanted; });
    bucket.insert(it, {code, owned.release()});
    ++count;
}

// Deletes the glyphs, so pointers handed out by GetGlyph become invalid. keepStorage keeps just
// the bucket array; the buckets give up their memory either way.
void YGlyphMap::Clear(bool keepStorage) noexcept
{
    if (buckets)
    {
        for (int32_t b = 0; b < kBuckets; ++b)
        {
            for (auto& pair : buckets[b])
                delete pair.second;
            buckets[b].clear();
            buckets[b].shrink_to_fit();
        }
        if (!keepStorage)
            buckets.reset();
    }
    count = 0;
}

// ---------------------------------------------------------------------------------------------
// YFontFace

YFontFace::YFontFace() noexcept = default;

YFontFace::~YFontFace()
{
    for (YGlyph& glyph : direct)
    {
        glyph.loaded = false;
        glyph.mask.reset();
    }
    glyphMap.Clear(false);
    FreeFace();
}

// Can be called repeatedly, which the nested error paths rely on. The FreeType face must be closed
// before fontBytes is cleared, because a memory face reads from that buffer for as long as it is
// open.
void YFontFace::FreeFace() noexcept
{
    if (face != nullptr)
    {
        YScopedLock guard(FontFaceCacheLock());
        auto& open = OpenFontFaces();
        open.erase(std::remove(open.begin(), open.end(), this), open.end());
        FT_Done_Face(face);
        face = nullptr;
    }
    fontBytes.Clear();
}

// Returns a face with one reference for the caller, to be given back with Release. The lock is
// held through the loading as well, so two threads asking for the same new face cannot both create
// it.
YFontFace* YFontFace::Acquire(const YFontFaceInfo& description, double wantedSize, double wantedWidth)
{
    YScopedLock guard(FontFaceCacheLock());
    auto& cache = FontFaceCache();
    for (YFontFace* candidate : cache)
    {
        if (candidate->italic == description.italic && candidate->bold == description.bold &&
            std::abs(candidate->size - wantedSize) < 0.0001 && std::abs(candidate->width - wantedWidth) < 0.0001 &&
            FontFaceNamesEqual(candidate->Face, description.Face))
        {
            candidate->referenceCount.fetch_add(1);
            return candidate;
        }
    }
    auto created = std::make_unique<YFontFace>();
    created->LoadFromFile(description.Path);
    created->ApplySyntheticStyles(description.italic, description.bold);
    created->SetSize(wantedSize, wantedWidth);
    created->referenceCount.store(1);
    created->cached = true;
    // The face enters the cache only when fully set up. If a step above or this call throws, the
    // unique_ptr destroys it.
    cache.push_back(created.get());
    return created.release();
}

void YFontFace::Release()
{
    if (!cached)
    {
        delete this;
        return;
    }
    YScopedLock guard(FontFaceCacheLock());
    // Counting down and leaving the cache happen under one lock, so Acquire cannot hand out a face
    // that is about to be deleted. The guard refers to the shared lock, not to a member, and so
    // outlives the deletion.
    if (referenceCount.fetch_sub(1) - 1 <= 0)
    {
        auto& cache = FontFaceCache();
        auto it = std::find(cache.begin(), cache.end(), this);
        if (it != cache.end())
            cache.erase(it);
        delete this;
    }
}

// Faces still referenced are not deleted but do leave the cache. Their last Release then finds no
// entry to erase and deletes them as usual.
void YFontFace::DeleteCachedFaces() noexcept
{
    GuardedCall("YFontFace::DeleteCachedFaces", [&] {
        YScopedLock guard(FontFaceCacheLock());
        auto& cache = FontFaceCache();
        for (YFontFace* cachedFace : cache)
            if (cachedFace->referenceCount.load() <= 0)
                delete cachedFace;
        cache.clear();
    });
}

// Closes the FreeType faces but leaves the YFontFace objects to their fonts: glyphs already
// rendered stay usable, and later ones load empty because face is null. FreeFace takes the face
// off the list, which ends the loop.
void YFontFace::CloseOpenFaces() noexcept
{
    GuardedCall("YFontFace::CloseOpenFaces", [&] {
        YScopedLock guard(FontFaceCacheLock());
        auto& open = OpenFontFaces();
        while (!open.empty())
        {
            YFontFace* alive = open.back();
            // Keeps GetGlyph from using the FreeType face while it is closed. The shared lock is
            // already held, so code that holds a face's glyph lock must not ask for the shared
            // one.
            YScopedLock glyphs(alive->lock);
            alive->FreeFace();
        }
    });
}

void YFontFace::LoadFromFile(const YString& path)
{
    try
    {
        YFileStream file(path, YFileStream::kRead);
        fileOpenCount.fetch_add(1);
        CopyStream(file, fontBytes, std::numeric_limits<int64_t>::max());
        OpenMemoryFace();
    }
    catch (const YException&)
    {
        FreeFace();
        throw;
    }
    Path = path;
}

void YFontFace::OpenMemoryFace()
{
    FT_Face opened = nullptr;
    const FT_Error error = FT_New_Memory_Face(FontLibrary(), fontBytes.GetData(), FT_Long(fontBytes.GetSize()), 0,
                                              &opened);
    if (error != 0 || opened == nullptr)
    {
        fontBytes.Clear();
        throw YException(YString::Literal(error == FT_Err_Unknown_File_Format
                                              ? "Invalid file contents. Unknown font file format."
                                              : "Invalid file contents. Invalid font file format."),
                         kErrorStream);
    }
    // Registered before it is stored in the member, so a failed push_back can close the face here
    // and leave this object without one.
    try
    {
        YScopedLock guard(FontFaceCacheLock());
        OpenFontFaces().push_back(this);
    }
    catch (...)
    {
        FT_Done_Face(opened);
        fontBytes.Clear();
        throw;
    }
    face = opened;
    try
    {
        SetFromFace(face);
    }
    catch (const YException&)
    {
        FreeFace();
        throw;
    }
    ascent = 0;
    lineHeight = 0;
}

// Imitates styles the file lacks; a style it already has is not applied twice. The matrix is in
// 16.16 fixed point, where 0x10000 is 1. xy = 0x4000 slants by a quarter, so a point 8 units up
// moves 2 to the right, and xx = 0x14000 widens by 1.25 for bold.
void YFontFace::ApplySyntheticStyles(bool wantItalic, bool wantBold)
{
    if (face == nullptr)
        return;
    FT_Matrix matrix{0x10000, 0, 0, 0x10000};
    bool changed = false;
    if (wantItalic && !italic)
    {
        italic = true;
        matrix.xy = 0x4000;
        if (wantBold && !bold)
        {
            bold = true;
            matrix.xx = 0x14000;
        }
        changed = true;
    }
    else if (wantBold && !bold)
    {
        bold = true;
        matrix.xx = 0x14000;
        changed = true;
    }
    if (changed)
        FT_Set_Transform(face, &matrix, nullptr);
}

void YFontFace::SetSize(double newSize, double newWidth)
{
    if (face == nullptr)
        return;
    double trySize = newSize;
    for (;;)
    {
        FT_Error error;
        if (newWidth >= 0.0 && trySize >= 0.0)
        {
            // FreeType expects 26.6 fixed point here, so 12 becomes 768. Negative arguments mean
            // pixels and take the other branch; there, mixed signs are refused as invalid.
            error = FT_Set_Char_Size(face, FT_F26Dot6(64.0 * newWidth), FT_F26Dot6(64.0 * trySize), 0, 0);
        }
        else
        {
            const double pixelWidth = -newWidth;
            const double pixelHeight = -trySize;
            error = (pixelWidth < 0.0 || pixelHeight < 0.0)
                        ? FT_Err_Invalid_Argument
                        : FT_Set_Pixel_Sizes(face, FT_UInt(pixelWidth), FT_UInt(pixelHeight));
        }
        if (error == 0 && face->size != nullptr && face->size->metrics.height > 0)
            break;
        // A refused size is retried 10 percent smaller: 12, 10.8, 9.72 and so on, until it would
        // drop to 1 or below. Negative pixel sizes get one try, as their product is below 1 at
        // once. The width is not reduced.
        trySize *= double(0.9f);
        if (!(trySize > 1.0))
            throw YException(YString::Literal("Unable to accept required font size."), kErrorGeneral);
    }
    const FT_Size_Metrics& metrics = face->size->metrics;
    // The metrics are in 64ths of a pixel, and the descender is negative below the base line.
    // Ascender 960, descender -256 and height 1280 give 15, 4 and max(19, 20) = 20.
    ascent = int32_t(metrics.ascender / 64);
    descent = -int32_t(metrics.descender / 64);
    lineHeight = std::max(ascent + descent, int32_t(metrics.height / 64));
    size = trySize;
    width = newWidth;
}

void YFontFace::LoadGlyph(char16_t code, YGlyph& glyph)
{
    // Marked first, so a glyph that is missing or fails to render is not tried again at each
    // request.
    glyph.loaded = true;
    if (face == nullptr)
        return;
    glyph.glyphIndex = int32_t(FT_Get_Char_Index(face, code));
    if (glyph.glyphIndex == 0 || FT_Load_Glyph(face, FT_UInt(glyph.glyphIndex), FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT) != 0)
        return;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width > 0 && bitmap.rows > 0 && bitmap.buffer != nullptr)
    {
        auto mask = std::make_unique<YAlphaMask>();
        mask->SetSize(int32_t(bitmap.width), int32_t(bitmap.rows));
        // Copied row by row because FreeType's rows may be padded while the mask's are packed.
        // With width 5 and pitch 8, row 2 goes from byte 16 to byte 10.
        for (uint32_t row = 0; row < bitmap.rows; ++row)
            std::memcpy(mask->GetCoverage() + size_t(row) * bitmap.width,
                        bitmap.buffer + ptrdiff_t(row) * bitmap.pitch, bitmap.width);
        glyph.mask = std::move(mask);
    }
    else
    {
        glyph.mask.reset();
    }
    // The horizontal advance keeps its 64ths, so 10.5 pixels are stored as 672; the vertical one
    // is cut to whole pixels.
    glyph.advanceX = int32_t(slot->advance.x);
    glyph.advanceY = int32_t(slot->advance.y / 64);
    glyph.leftBearing = slot->bitmap_left;
    glyph.topBearing = slot->bitmap_top;
}

// Codes below 256 have a fixed slot, others go through the map. The map holds pointers, so a
// returned glyph stays where it is when more are added and lives as long as the face keeps it.
YGlyph* YFontFace::GetGlyph(char16_t code)
{
    YScopedLock guard(lock);
    if (code < 256)
    {
        YGlyph& glyph = direct[code];
        if (!glyph.loaded)
            LoadGlyph(code, glyph);
        return &glyph;
    }
    if (YGlyph* found = glyphMap.Find(code))
        return found;
    auto glyph = std::make_unique<YGlyph>();
    LoadGlyph(code, *glyph);
    YGlyph* result = glyph.get();
    glyphMap.Insert(code, glyph.release());
    return result;
}

// ---------------------------------------------------------------------------------------------
// YFont

YFont::~YFont()
{
    Clear();
}

void YFont::Select(const YFontRequest& request)
{
    if (face != nullptr && request.bold == lastRequest.bold && request.italic == lastRequest.italic &&
        request.allowOtherStyles == lastRequest.allowOtherStyles && std::abs(request.size - lastRequest.size) < 1e-10 &&
        std::abs(request.width - lastRequest.width) < 1e-10 && FontFaceNamesEqual(request.name, lastRequest.name))
        return;
    YFontFaceInfo description =
        FindSystemFont(request.name, request.bold, request.italic, request.allowOtherStyles);
    // The requested styles replace those of the font that was found, so that Acquire looks them up
    // in the cache and adds the ones the file lacks.
    description.italic = request.italic;
    description.bold = request.bold;
    Clear();
    face = YFontFace::Acquire(description, request.size, request.width);
    // Only a selection that succeeded is the one that the same request finds done: a request
    // that failed raises again.
    lastRequest = request;
}

// The pointer is cleared before the release, so the font does not refer to a face that may already
// be deleted. GuardedCall is there because Release is not noexcept.
void YFont::Clear() noexcept
{
    YFontFace* old = face;
    face = nullptr;
    if (old != nullptr)
        GuardedCall("YFont::Clear", [&] { old->Release(); });
}

// ownFace must not be null. Clearing cached makes Release delete the face directly, without the
// count or the cache.
void YFont::AttachFace(std::unique_ptr<YFontFace> ownFace) noexcept
{
    Clear();
    ownFace->cached = false;
    face = ownFace.release();
}

void YFont::LoadFromStream(YStream& stream, bool bold, bool italic, double size, double width)
{
    Clear();
    face = new YFontFace();
    CopyStream(stream, face->fontBytes, std::numeric_limits<int64_t>::max());
    try
    {
        face->OpenMemoryFace();
    }
    catch (const YException&)
    {
        // OpenMemoryFace can also throw before it reaches its own clean-up, when the library is
        // not available; the bytes are dropped here for that case.
        face->fontBytes.Clear();
        throw;
    }
    face->ApplySyntheticStyles(italic, bold);
    face->SetSize(size, width);
}

YGlyph* YFont::GetGlyph(char16_t code) const
{
    return face != nullptr ? face->GetGlyph(MapCharacter(code)) : nullptr;
}

int32_t YFont::GetTextWidth(const YString& text) const
{
    if (face == nullptr)
        return 0;
    int32_t total = 0;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        total += GetAdvance(*GetGlyph(text[i]));
    return total;
}

// Gives the character whose span contains x, with its left edge in start. For advances 10, 8, 12
// and x = 15 the result is 1 with start 10; x = 10 also gives 1, as a right edge belongs to the
// next character. A line feed stops the walk at its own index, and x beyond the end gives the
// length and the full width.
int32_t YFont::GetCharIndexAtX(const YString& text, int32_t x, int32_t& start) const
{
    int32_t total = 0;
    const int32_t length = text.GetLength();
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t c = text[i];
        if (c == u'\n')
        {
            start = total;
            return i;
        }
        int32_t advance = 0;
        if (face != nullptr && (c >= 32 || c == u'\t'))
            advance = GetAdvance(*GetGlyph(c));
        if (total + advance > x)
        {
            start = total;
            return i;
        }
        total += advance;
    }
    start = total;
    return length;
}

YString YFont::FitWithEllipsis(const YString& text, int32_t maxWidth) const
{
    if (face == nullptr || GetTextWidth(text) <= maxWidth)
        return text;
    // A face without the glyph has no advance for it (FreeType's missing glyph draws nothing).
    YString ellipsis("...");
    if (GetGlyph(kEllipsisCharacter)->advanceX > 0)
    {
        ellipsis.Clear();
        ellipsis.Append(kEllipsisCharacter);
    }
    // With maxWidth 50 and an ellipsis 12 wide, 38 remain, so three characters of width 10 are
    // kept. If the ellipsis alone is too wide, room is negative, and as long as the first advance
    // is not negative no text is kept and the ellipsis is returned by itself.
    const int32_t room = maxWidth - GetTextWidth(ellipsis);
    int32_t used = 0;
    int32_t kept = 0;
    for (; kept < text.GetLength(); ++kept)
    {
        const int32_t advance = GetAdvance(*GetGlyph(text[kept]));
        if (used + advance > room)
            break;
        used += advance;
    }
    // A high surrogate at the cut has lost its second half and would be an invalid character, so
    // it goes too.
    if (kept > 0 && text[kept - 1] >= 0xD800 && text[kept - 1] <= 0xDBFF)
        --kept;
    while (kept > 0 && (text[kept - 1] <= u' ' || text[kept - 1] == u'\u00A0' || text[kept - 1] == u'\u3000'))
        --kept;
    YString fitted = text.Left(kept);
    fitted.Append(ellipsis.GetRef());
    return fitted;
}

// Finds how much of the text goes on one line, preferring to break after white space. With
// advances of 10 and maxWidth 45, "ab cd" overflows at "d" and returns 3 with usedWidth 20: the
// space is consumed but not counted. Without a break, "abcd" in 25 is cut at 2. If the first
// character is already too wide the result is 0, so a caller that loops over lines must handle no
// progress.
int32_t YFont::GetFittingLength(const YString& text, int32_t maxWidth, int32_t& usedWidth) const
{
    int32_t total = 0;
    int32_t breakPosition = -1;
    int32_t breakWidth = 0;
    int32_t walked = 0;
    const int32_t length = text.GetLength();
    bool reachedEnd = true;
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t c = text[i];
        if (c == u'\n')
        {
            breakPosition = i + 1;
            breakWidth = total;
            walked = i + 1;
            reachedEnd = false;
            break;
        }
        int32_t advance = 0;
        if (c <= 32)
        {
            // Recorded before the width test, so a space that itself overflows still ends the line
            // and is consumed with it.
            breakPosition = i + 1;
            breakWidth = total;
            if ((c == u' ' || c == u'\t') && face != nullptr)
                advance = GetAdvance(*GetGlyph(c));
        }
        else if (face != nullptr)
        {
            advance = GetAdvance(*GetGlyph(c));
        }
        if (total + advance > maxWidth)
        {
            reachedEnd = false;
            break;
        }
        total += advance;
        walked = i + 1;
    }
    // Text that fits to its end is returned whole, trailing spaces counted in the width, even if a
    // break was seen on the way.
    if (reachedEnd || breakPosition < 0)
    {
        usedWidth = total;
        return walked;
    }
    usedWidth = breakWidth;
    return breakPosition;
}

} // namespace corvale
