#pragma once

#include "core/threads/YCriticalSection.h"
#include "core/strings/YString.h"
#include "io/streams/YMemoryStream.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

struct FT_FaceRec_;

namespace corvale
{

class YAlphaMask;
class YStream;
class YTextItemSource;
class YXMLNode;

// The description of one face of one font file: its path (empty for a face read from a stream),
// face name and styles. The entry type of the system font list and the base of YFontFace.
class YFontFaceInfo
{
public:
    virtual ~YFontFaceInfo();

    // Fills the face name and styles from an open FreeType face: the family name, followed by a
    // blank and the style name unless that is empty or one of "regular", "italic", "bold".
    // Raises "Invalid font family name." when the face has no family name.
    void SetFromFace(FT_FaceRec_* face);
    // Stores ("Path", "Face", "I" and "B" when set) or loads the description as attributes.
    void Serialize(YXMLNode& node, bool storing);

    YString Path;
    YString Face;
    bool italic = false;
    bool bold = false;
};

// One character of one face: its metrics and its coverage mask (null when it has no pixels).
struct YGlyph
{
    YGlyph() noexcept;
    ~YGlyph();
    YGlyph(const YGlyph&) = delete;
    YGlyph& operator=(const YGlyph&) = delete;

    bool loaded = false;
    int32_t glyphIndex = 0;
    int32_t advanceX = 0; // 1/64 pixel
    int32_t advanceY = 0; // pixels
    int32_t leftBearing = 0;
    int32_t topBearing = 0;
    std::unique_ptr<YAlphaMask> mask;
};

// The glyphs of codes 256 and above: 32 buckets by the low 5 bits of the code, each sorted by
// code. Owns its records. Guarded by the face's lock.
class YGlyphMap
{
public:
    YGlyphMap() noexcept = default;
    ~YGlyphMap();
    YGlyphMap(const YGlyphMap&) = delete;
    YGlyphMap& operator=(const YGlyphMap&) = delete;

    YGlyph* Find(uint16_t code) const noexcept;
    // Takes ownership of the record.
    void Insert(uint16_t code, YGlyph* glyph);
    // Deletes every record; keepStorage keeps the bucket table.
    void Clear(bool keepStorage) noexcept;
    int32_t GetCount() const noexcept { return count; }

private:
    static constexpr int32_t kBuckets = 32;
    std::unique_ptr<std::vector<std::pair<uint16_t, YGlyph*>>[]> buckets;
    int32_t count = 0;
};

// One FreeType face at one size with its glyph cache and line metrics, shared by reference count
// between every font that selects the same face, style and size. Glyph lookups lock the face, so
// fonts on the GUI thread and on background painters can share it.
class YFontFace : public YFontFaceInfo
{
public:
    YFontFace() noexcept;
    ~YFontFace() override;

    // The cached face for the description's face name and styles at the size, or a new one
    // opened from the description's path (with synthetic italic or bold where the file lacks
    // them); one reference is taken for the caller.
    static YFontFace* Acquire(const YFontFaceInfo& description, double size, double width);
    // Gives one reference back; a face nobody holds is deleted.
    void Release();
    // Empties the cache: a face no font holds is deleted, one that fonts hold stays theirs (their
    // last release deletes it) and is no longer found by Acquire.
    static void DeleteCachedFaces() noexcept;
    // Closes the FreeType face of every face still alive, held by fonts or not (FreeType is
    // closing and takes its faces with it); their glyphs loaded so far stay, later ones are empty.
    static void CloseOpenFaces() noexcept;

    void LoadFromFile(const YString& path);
    // Opens face 0 over the held font bytes. Raises "Invalid file contents. Unknown font file
    // format." or "Invalid file contents. Invalid font file format." (code 256).
    void OpenMemoryFace();
    // Makes the face italic and bold as wanted by shearing (0.25) and widening (1.25) it.
    void ApplySyntheticStyles(bool wantItalic, bool wantBold);
    // Sizes the face (positive: character height at 72 dpi; negative: pixel height), reducing a
    // refused size by 0.9 until accepted; "Unable to accept required font size." below 1.0.
    void SetSize(double newSize, double newWidth);

    // The glyph of a code, loaded on first use; never null, valid while the face lives.
    YGlyph* GetGlyph(char16_t code);

    FT_FaceRec_* GetFTFace() const noexcept { return face; }
    double GetSize() const noexcept { return size; }
    double GetWidth() const noexcept { return width; }

    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t lineHeight = 0;

    // How many times a font file was opened to make a face (tests and diagnostics).
    static std::atomic<int64_t> fileOpenCount;

protected:
    // Fills a glyph record from the FreeType face; faces that make their glyphs otherwise (a
    // test's fixed-metrics face) override it.
    virtual void LoadGlyph(char16_t code, YGlyph& glyph);

private:
    friend class YFont;
    void FreeFace() noexcept;

    std::atomic<int32_t> referenceCount{0};
    bool cached = false;
    FT_FaceRec_* face = nullptr;
    YCriticalSection lock;
    YMemoryStream fontBytes;
    double size = 0.0;
    double width = 0.0;
    YGlyph direct[256];
    YGlyphMap glyphMap;
};

// What YFont::Select asks for. Sizes are pixels at the current scale (see YFontFace::SetSize).
struct YFontRequest
{
    YString name;
    bool bold = false;
    bool italic = false;
    bool allowOtherStyles = false;
    double size = 0.0;
    double width = 0.0; // 0 keeps the font's own proportions
};

// What controls, captions and styles hold to draw text: a shared face plus letter spacing,
// vertical shift, extra line spacing and an upper-case flag. Changed by the thread that owns it.
class YFont
{
public:
    YFont() noexcept = default;
    YFont(const YFont&) = delete;
    YFont& operator=(const YFont&) = delete;
    virtual ~YFont();

    // Selects the face of the system font list for the request; the same request again does
    // nothing. Raises the font list's messages when the name is unknown, keeping the old face.
    void Select(const YFontRequest& request);
    // Releases the face; never raises.
    void Clear() noexcept;
    // Reads a font file from the stream into a face of this font alone.
    void LoadFromStream(YStream& stream, bool bold, bool italic, double size, double width);

    YFontFace* GetFace() const noexcept { return face; }
    // Clears the font and makes it hold a face of its own that no other font shares (not cached;
    // deleted when the font is cleared).
    void AttachFace(std::unique_ptr<YFontFace> ownFace) noexcept;
    // The glyph of a character through the upper-case mapping; null without a face.
    YGlyph* GetGlyph(char16_t code) const;
    char16_t MapCharacter(char16_t code) const noexcept
    {
        return (upperCase && code >= u'a' && code <= u'z') ? char16_t(code - 32) : code;
    }
    // A glyph's advance with the letter spacing, in whole pixels (truncated).
    int32_t GetAdvance(const YGlyph& glyph) const noexcept { return (glyph.advanceX + letterSpacing) / 64; }

    // Measures along one line of plain text.
    int32_t GetTextWidth(const YString& text) const;
    int32_t GetCharIndexAtX(const YString& text, int32_t x, int32_t& start) const;
    int32_t GetFittingLength(const YString& text, int32_t width, int32_t& usedWidth) const;
    // The text as one line no wider than maxWidth pixels: the text itself when it fits, else its
    // longest beginning that fits with an ellipsis after it ("\u2026", or "..." when the face has
    // no glyph for it), the blanks before the ellipsis left out; only the ellipsis when not even
    // one character fits with it. A surrogate pair is never cut. The text itself without a face.
    YString FitWithEllipsis(const YString& text, int32_t maxWidth) const;

    // Measures of the text layout: the largest line width and total height with lines broken at
    // newlines only; the height of a source wrapped at a width.
    void GetTextExtent(const YString& text, int32_t& width, int32_t& height);
    static int32_t GetWrappedTextSize(YTextItemSource& source, int32_t width, int32_t* usedWidth, int32_t flags);
    // Renders the text into a mask turned by a quarter: counter-clockwise reads bottom to top.
    void RenderText(const YString& text, YAlphaMask& mask, bool counterClockwise);

    // The system font list.
    static YFontFaceInfo FindSystemFont(const YString& name, bool bold, bool italic, bool allowOtherStyles);
    static void ReScanSystemFonts();

    int32_t letterSpacing = 0; // 1/64 pixel
    int32_t verticalShift = 0;
    int32_t extraLineSpacing = 0;
    bool upperCase = false;

private:
    YFontFace* face = nullptr;
    YFontRequest lastRequest;
};

// Scans the font folders once per process (the style engine calls it before it builds fonts).
void EnsureSystemFontsScanned();
// Deletes the system font list and empties the face cache (YFontFace::DeleteCachedFaces).
void ReleaseFontCaches() noexcept;
// FreeType's last release runs it before the library closes: ReleaseFontCaches, then every face
// still alive closes its FreeType face (YFontFace::CloseOpenFaces).
void ReleaseFontsOfFreeType() noexcept;
// The system font list after the scan (tests and diagnostics).
const std::vector<std::unique_ptr<YFontFaceInfo>>& GetSystemFontList() noexcept;

} // namespace corvale
