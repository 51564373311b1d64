#pragma once

#include "core/containers/YArray.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace corvale
{

class YString;
class YShortString;
class YTinyString;
class YStringArray;
class YCharacterFilter;

// Header of the heap block that holds a long text: the block's whole size in bytes (header
// included, always a power of two) and the number of strings sharing it. The units and a zero
// terminator follow the header directly. The count changes only atomically, so strings that
// share a block may live on different threads.
struct YStringBlock
{
    int32_t size;
    std::atomic<int32_t> count;

    char16_t* GetUnits() noexcept { return reinterpret_cast<char16_t*>(this + 1); }
    // Units that fit into the block besides the header and the terminator.
    int32_t GetRoom() const noexcept { return (size - 10) / 2; }

    static YStringBlock* FromUnits(const char16_t* units) noexcept
    {
        return reinterpret_cast<YStringBlock*>(const_cast<char16_t*>(units)) - 1;
    }
    // Smallest power of two of at least 2 * units + 10 bytes.
    static int32_t SizeFor(int32_t units) noexcept;
    // A new block with the count 1 and room for the given number of units.
    static YStringBlock* Create(int32_t units);
    static void Destroy(YStringBlock* block) noexcept;
};
static_assert(sizeof(YStringBlock) == 8, "the units follow an 8-byte block header");

// A read-only description of any framework string's text: 8-bit bytes (a literal view or a
// plain 8-bit text, each byte the character 0 to 255) or 16-bit units. Used to pass the text of
// any of the three string kinds, a C literal or UTF-16 text to one shared implementation.
struct YTextRef
{
    constexpr YTextRef() noexcept = default;
    constexpr YTextRef(const void* textData, int32_t textLength, bool isWide, bool isLiteral = false,
                       bool isShareable = false) noexcept
        : data(textData), length(textLength), wide(isWide), literal(isLiteral), shareable(isShareable)
    {
    }
    // Zero-terminated 8-bit text (each byte the character 0 to 255) or UTF-16 text; nullptr
    // reads as the empty text.
    YTextRef(const char* text) noexcept : YTextRef(FromBytes(text)) {}
    YTextRef(const char16_t* text) noexcept : YTextRef(FromUnits(text)) {}
    YTextRef(std::u16string_view text) noexcept : YTextRef(FromUnits(text)) {}

    const void* data = "";
    int32_t length = 0;
    bool wide = false;
    // When set, data is a constant literal that a copy may keep viewing.
    bool literal = false;
    // When set, data is the units of a heap block that a copy may share.
    bool shareable = false;

    char16_t operator[](int32_t index) const noexcept
    {
        return wide ? static_cast<const char16_t*>(data)[index]
                    : static_cast<char16_t>(static_cast<const unsigned char*>(data)[index]);
    }
    const char* GetBytes() const noexcept { return static_cast<const char*>(data); }
    const char16_t* GetUnits() const noexcept { return static_cast<const char16_t*>(data); }

    static YTextRef FromBytes(const char* text) noexcept;
    static YTextRef FromUnits(const char16_t* text) noexcept;
    static YTextRef FromUnits(std::u16string_view text) noexcept
    {
        return YTextRef{text.data(), static_cast<int32_t>(text.size()), true, false, false};
    }
};

// Selects the constructors that make a literal view: YString(kLiteral, "text").
struct YLiteralTag
{
};
inline constexpr YLiteralTag kLiteral{};

// The storage and the common behaviour of the three framework string kinds: a constant 8-bit
// literal used in place (mode 0), up to kStorageUnits - 1 units held inside the object (mode 1),
// or a reference-counted heap block shared among copies until one writes (mode 2). A string
// holds no pointer into itself, so it may be moved bytewise. One object must not be written
// from two threads at once; copies sharing a block may live on any threads.
template <int kStorageUnits>
class YStringBase
{
public:
    enum Mode : int32_t
    {
        kLiteralView = 0,
        kInline = 1,
        kHeapBlock = 2,
    };
    // The longest text held inside the object.
    static constexpr int32_t kInlineLimit = kStorageUnits - 1;

    constexpr YStringBase() noexcept : length(0), mode(kLiteralView), storage{.literal = ""} {}
    // A view of a constant zero-terminated 8-bit text; usable in constant expressions.
    constexpr YStringBase(YLiteralTag, const char* literal) noexcept
        : length(0), mode(kLiteralView), storage{.literal = literal != nullptr ? literal : ""}
    {
        while (storage.literal[length] != 0)
            ++length;
    }
    YStringBase(const YStringBase& other) : length(other.length), mode(other.mode)
    {
        // Views and inline texts are copied here; heap blocks go through the copy rule.
        if (mode == kLiteralView)
            storage.literal = other.storage.literal;
        else if (mode == kInline)
            std::memcpy(storage.units, other.storage.units, (static_cast<size_t>(length) + 1) * sizeof(char16_t));
        else
        {
            length = 0;
            mode = kLiteralView;
            storage.literal = "";
            CopyFrom(other.GetRef());
        }
    }
    YStringBase(YStringBase&& other) noexcept;
    YStringBase& operator=(const YStringBase& other)
    {
        Assign(other);
        return *this;
    }
    YStringBase& operator=(YStringBase&& other) noexcept;
    constexpr ~YStringBase()
    {
        if (mode == kHeapBlock)
            Release();
    }

    // --- Reading ---------------------------------------------------------------------------
    int32_t GetLength() const noexcept { return length; }
    bool IsEmpty() const noexcept { return length == 0; }
    int32_t GetMode() const noexcept { return mode; }
    bool IsLiteral() const noexcept { return mode == kLiteralView; }
    // The unit at an index, in every mode (a view's byte as the character 0 to 255). The index
    // must lie within 0 to the length; the length itself gives the terminating 0.
    char16_t GetAt(int32_t index) const noexcept
    {
        return mode == kLiteralView
                   ? static_cast<char16_t>(reinterpret_cast<const unsigned char*>(storage.literal)[index])
                   : GetStoredUnits()[index];
    }
    char16_t operator[](int32_t index) const noexcept { return GetAt(index); }
    // The literal of a view, else nullptr.
    const char* GetLiteral() const noexcept { return mode == kLiteralView ? storage.literal : nullptr; }
    // The zero-terminated units of modes 1 and 2; nullptr for a view (its text is 8-bit).
    const char16_t* GetUnits() const noexcept { return mode == kLiteralView ? nullptr : GetStoredUnits(); }
    // Zero-terminated UTF-16 units in every mode; a view is widened into owned storage first.
    const char16_t* GetWideText();
    // The text as any operation that reads it sees it.
    YTextRef GetRef() const noexcept
    {
        if (mode == kLiteralView)
            return YTextRef{storage.literal, length, false, true, false};
        return YTextRef{GetStoredUnits(), length, true, false, mode == kHeapBlock};
    }
    operator YTextRef() const noexcept { return GetRef(); }
    std::u16string ToU16String() const;
    // Units that can be written in place without reallocating (0 for a view or a shared block).
    int32_t GetRoom() const noexcept
    {
        if (mode == kInline)
            return kInlineLimit;
        if (mode == kHeapBlock)
        {
            const YStringBlock* block = YStringBlock::FromUnits(storage.heap);
            if (block->count.load(std::memory_order_acquire) == 1)
                return block->GetRoom();
        }
        return 0;
    }
    // For heap strings: the block's reference count and size in bytes (0 otherwise).
    int32_t GetBlockCount() const noexcept;
    int32_t GetBlockSize() const noexcept;

    // Exact comparison of the units (a view's bytes read as the characters 0 to 255).
    template <int kOther>
    bool operator==(const YStringBase<kOther>& other) const noexcept
    {
        return Equals(other.GetRef());
    }
    bool operator==(const char* text) const noexcept { return Equals(YTextRef::FromBytes(text)); }
    bool operator==(const char16_t* text) const noexcept { return Equals(YTextRef::FromUnits(text)); }
    bool operator==(std::u16string_view text) const noexcept { return Equals(YTextRef::FromUnits(text)); }
    bool Equals(const YTextRef& text) const noexcept;

    // --- Assignment ------------------------------------------------------------------------
    // Becomes a view of a constant zero-terminated 8-bit text that outlives the string.
    void AssignLiteral(const char* literal) noexcept;
    // Owned copies: each byte widened to one unit, or the units as they are.
    void AssignAnsi(const char* text);
    void AssignAnsi(const char* text, int32_t byteCount);
    void AssignWide(const char16_t* text);
    void AssignWide(const char16_t* text, int32_t unitCount);
    // The copy rule with this kind's inline limit: a view stays a view, a short text goes
    // inline, a heap block is shared, any other long text gets a new block.
    void Assign(const YTextRef& text);
    template <int kOther>
    void Assign(const YStringBase<kOther>& other)
    {
        if (static_cast<const void*>(&other) != static_cast<const void*>(this))
            Assign(other.GetRef());
    }
    // Resets to the empty literal view, releasing any heap reference.
    void Clear() noexcept;

    // --- Writing ---------------------------------------------------------------------------
    // Makes the storage writable in place without changing the text.
    void MakePrivate();
    // Makes the storage writable in place with room for at least the given number of units.
    void Reserve(int32_t room);
    // Writable units (the string made private first); at least GetRoom() of them.
    char16_t* GetWritableUnits();
    // Sets the length after units were written through GetWritableUnits(); the new length must
    // not exceed the room. Writes the terminator.
    void SetLength(int32_t newLength) noexcept;

    void Delete(int32_t index, int32_t count);
    void Replace(int32_t index, int32_t count, const YTextRef& text);
    void Replace(int32_t index, int32_t count, const char* text) { Replace(index, count, YTextRef::FromBytes(text)); }
    void Replace(int32_t index, int32_t count, const char16_t* text) { Replace(index, count, YTextRef::FromUnits(text)); }
    void Insert(int32_t index, const YTextRef& text) { Replace(index, 0, text); }
    void Append(const YTextRef& text);
    void Append(const char* text) { Append(YTextRef::FromBytes(text)); }
    void Append(const char16_t* text) { Append(YTextRef::FromUnits(text)); }
    void Append(std::u16string_view text) { Append(YTextRef::FromUnits(text)); }
    void Append(char16_t unit);
    YStringBase& operator+=(const YTextRef& text)
    {
        Append(text);
        return *this;
    }
    YStringBase& operator+=(const char* text)
    {
        Append(text);
        return *this;
    }
    YStringBase& operator+=(char16_t unit)
    {
        Append(unit);
        return *this;
    }

    // Replaces every unit equal to from by to; returns the number of replacements.
    int32_t ReplaceChar(char16_t from, char16_t to);
    // The number at the start of the text; "," counts as the decimal point; 0 without a number.
    double ToDouble() const;
    // The number at the start of the text as ToDouble reads it (what follows it, such as a unit,
    // is ignored: "12 ms" reads 12); false, with the value left alone, when the text begins with
    // no finite number: an empty text, "-", "abc", "nan", "inf" or one beyond the range of double
    // such as "1e999".
    bool ReadNumber(double& value) const;

protected:
    template <int>
    friend class YStringBase;

    // Copy rule into a string that owns nothing (the empty view).
    void CopyFrom(const YTextRef& text);
    // An owned copy into a string that owns nothing: inline or a new block sized for the length.
    void CopyOwned(const YTextRef& text);
    // Replaces the text by an owned copy (the text may lie in this string's own storage).
    void AssignOwned(const YTextRef& text);
    // Moves this string's text into new private storage with room for the given units (inline
    // when it fits) and releases the old storage afterwards.
    void Relocate(int32_t room);
    void Release() noexcept;
    char16_t* GetStoredUnits() noexcept { return mode == kInline ? storage.units : storage.heap; }
    const char16_t* GetStoredUnits() const noexcept { return mode == kInline ? storage.units : storage.heap; }
    // Formats an integer in the given radix, width and fill, as YString::FromInteger describes.
    void AssignInteger(int64_t value, int32_t radix, int32_t width, char16_t fill);
    void AssignDouble(double value, int32_t decimals);

    int32_t length;
    int32_t mode;
    union Storage
    {
        char16_t units[kStorageUnits];
        const char* literal;
        char16_t* heap;
    } storage;
};

extern template class YStringBase<60>;
extern template class YStringBase<24>;
extern template class YStringBase<4>;

// The framework's text type: 16-bit units (UTF-16, surrogate pairs kept as two units) with
// value semantics. Constant texts are viewed in place, up to 59 units live inline, longer texts
// are shared copy-on-write. Usable on any thread; one object is not for concurrent writers.
class YString : public YStringBase<60>
{
public:
    constexpr YString() noexcept = default;
    constexpr YString(YLiteralTag tag, const char* literal) noexcept : YStringBase(tag, literal) {}
    // An owned copy of a zero-terminated 8-bit text, each byte widened to one unit. Use
    // YString::Literal for a view of a constant text that needs no copy.
    YString(const char* text) { CopyOwned(YTextRef::FromBytes(text)); }
    YString(const char16_t* text) { CopyOwned(YTextRef::FromUnits(text)); }
    YString(std::u16string_view text) { CopyOwned(YTextRef::FromUnits(text)); }
    explicit YString(const YTextRef& text) { CopyOwned(text); }
    YString(const YString& other) = default;
    YString(YString&& other) noexcept = default;
    // Conversions from the smaller kinds follow the copy rule.
    YString(const YShortString& other);
    YString(const YTinyString& other);
    YString& operator=(const YString& other) = default;
    YString& operator=(YString&& other) noexcept = default;
    YString& operator=(const char* text)
    {
        AssignAnsi(text);
        return *this;
    }
    YString& operator=(const char16_t* text)
    {
        AssignWide(text);
        return *this;
    }

    // A view of a constant zero-terminated 8-bit text: no allocation, no copy.
    static constexpr YString Literal(const char* literal) noexcept { return YString(kLiteral, literal); }

    // A new string of count units from start (clipped); the whole text is copied by the copy rule.
    YString Mid(int32_t start, int32_t count) const;
    YString Left(int32_t count) const { return Mid(0, count); }
    YString Right(int32_t count) const { return Mid(length - count, count); }

    // --- Number texts ----------------------------------------------------------------------
    // Digits of the magnitude in radix 2 to 16, fill units in front up to the width (at most
    // 62), then "-" for a negative value.
    static YString FromInteger(int64_t value, int32_t radix = 10, int32_t width = 0, char16_t fill = u'0');
    // decimals 0: rounded integer; 1 to 9: fixed notation; 10 and more: significant digits.
    static YString FromDouble(double value, int32_t decimals);

    // --- Accent folding and comparison -----------------------------------------------------
    // Replaces every unit by its base character from the accent table.
    void RemoveAccents();
    // Compares count units from index in this string with the run from otherIndex in other,
    // case- and accent-insensitively; 0 when equal, else the first folded unit minus the second.
    int32_t CompareNoCase(int32_t index, const YTextRef& other, int32_t otherIndex, int32_t count) const noexcept;
    // The same with accents folded and letter case kept.
    int32_t CompareNoAccent(int32_t index, const YTextRef& other, int32_t otherIndex, int32_t count) const noexcept;

    // --- Searching, cleaning, splitting ----------------------------------------------------
    int32_t FindNoCase(YString needle, int32_t start = 0) const;
    int32_t ReverseFindNoCase(YString needle, int32_t start = 2147483647) const;
    void MakeLower();
    // Converts a to z (U+0061 to U+007A) to A to Z in place; every other unit stays. A shared or
    // literal text is made the string's own first.
    void MakeUpper();
    void TrimLeft();
    void TrimRight();
    void RemoveWhitespace();
    // Removes the text up to and including the first ';' and answers whether nothing is left; a
    // text without ';' stays as it is and the answer is true (argument lists read field by field).
    bool DeleteThroughSemicolon();
    void RemoveControlCharacters();
    void KeepAlphanumeric();
    void Filter(const YCharacterFilter& filter);
    int32_t ReplaceAll(char16_t unit, const YTextRef& replacement);
    // ReplaceAll for each unit of characters in order; answers the total number of replacements.
    int32_t ReplaceAnyOf(const YString& characters, const YTextRef& replacement);
    void Split(char16_t separator, YStringArray& pieces) const;
    void SplitAtWhitespace(YStringArray& pieces) const;
    YString Abbreviate(int32_t maxLength) const;
    // A name written with a capital first letter (preset names): trimmed (characters up to code
    // 32 at both ends), a first a-z made upper-case; when the first letter or digit after the
    // first character is a lower-case a-z the rest stays, otherwise (upper case, digit or none)
    // every A-Z after the first character is made lower-case. "HALL" and "hall" give "Hall".
    static YString Capitalize(const YString& text);
};

// A framework string with room for 23 units inline; the same block format as YString, so a
// block is shared between the kinds. Used for variant texts, hashed names and short keys.
class YShortString : public YStringBase<24>
{
public:
    constexpr YShortString() noexcept = default;
    constexpr YShortString(YLiteralTag tag, const char* literal) noexcept : YStringBase(tag, literal) {}
    YShortString(const char* text) { CopyOwned(YTextRef::FromBytes(text)); }
    YShortString(const char16_t* text) { CopyOwned(YTextRef::FromUnits(text)); }
    YShortString(std::u16string_view text) { CopyOwned(YTextRef::FromUnits(text)); }
    YShortString(const YShortString& other) = default;
    YShortString(YShortString&& other) noexcept = default;
    YShortString(const YString& other) { CopyFrom(other.GetRef()); }
    YShortString(const YTinyString& other);
    YShortString& operator=(const YShortString& other) = default;
    YShortString& operator=(YShortString&& other) noexcept = default;

    static constexpr YShortString Literal(const char* literal) noexcept { return YShortString(kLiteral, literal); }

    static YShortString FromInteger(int64_t value, int32_t radix = 10, int32_t width = 0, char16_t fill = u'0');
    static YShortString FromDouble(double value, int32_t decimals);
};

// A framework string with room for 3 units inline (an object of 16 bytes); same block format.
class YTinyString : public YStringBase<4>
{
public:
    constexpr YTinyString() noexcept = default;
    constexpr YTinyString(YLiteralTag tag, const char* literal) noexcept : YStringBase(tag, literal) {}
    YTinyString(const char* text) { CopyOwned(YTextRef::FromBytes(text)); }
    YTinyString(const char16_t* text) { CopyOwned(YTextRef::FromUnits(text)); }
    YTinyString(const YTinyString& other) = default;
    YTinyString(YTinyString&& other) noexcept = default;
    YTinyString(const YString& other) { CopyFrom(other.GetRef()); }
    YTinyString(const YShortString& other) { CopyFrom(other.GetRef()); }
    YTinyString& operator=(const YTinyString& other) = default;
    YTinyString& operator=(YTinyString&& other) noexcept = default;

    static constexpr YTinyString Literal(const char* literal) noexcept { return YTinyString(kLiteral, literal); }
};

inline YString::YString(const YShortString& other) { CopyFrom(other.GetRef()); }
inline YString::YString(const YTinyString& other) { CopyFrom(other.GetRef()); }
inline YShortString::YShortString(const YTinyString& other) { CopyFrom(other.GetRef()); }

// Strings hold no pointer into themselves: arrays move them as bytes.
template <>
struct YIsBytewiseMovable<YString> : std::true_type
{
};
template <>
struct YIsBytewiseMovable<YShortString> : std::true_type
{
};
template <>
struct YIsBytewiseMovable<YTinyString> : std::true_type
{
};

static_assert(sizeof(YString) == 128);
static_assert(sizeof(YShortString) == 56);
static_assert(sizeof(YTinyString) == 16);

// Concatenation for convenience; the result is a YString.
YString operator+(const YString& left, const YTextRef& right);
YString operator+(const YString& left, const char* right);

// --- Character filters ---------------------------------------------------------------------

// A stateless predicate over single units, held by input fields to refuse characters as they
// are typed, and used by YString::Filter. The four framework filters are constant objects that
// any thread may use.
class YCharacterFilter
{
public:
    virtual bool Accept(char16_t unit) const = 0;
    // Key groups of the on-screen keyboard: 1 or 8 letter keys, 2 number keys.
    virtual uint8_t GetKeyGroups() const = 0;

protected:
    ~YCharacterFilter() = default;
};

class YAnyCharacterFilter final : public YCharacterFilter
{
public:
    bool Accept(char16_t unit) const override;
    uint8_t GetKeyGroups() const override;
};

class YAlphanumericFilter final : public YCharacterFilter
{
public:
    bool Accept(char16_t unit) const override;
    uint8_t GetKeyGroups() const override;
};

class YIntegerFilter final : public YCharacterFilter
{
public:
    bool Accept(char16_t unit) const override;
    uint8_t GetKeyGroups() const override;
};

class YFloatFilter final : public YCharacterFilter
{
public:
    bool Accept(char16_t unit) const override;
    uint8_t GetKeyGroups() const override;
};

extern const YAnyCharacterFilter kAnyCharacterFilter;
extern const YAlphanumericFilter kAlphanumericFilter;
extern const YIntegerFilter kIntegerFilter;
extern const YFloatFilter kFloatFilter;

// --- Accent folding and comparison -----------------------------------------------------------

// The base character of an accented character (U+00C0 and up), else the unit itself.
char16_t RemoveAccent(char16_t unit) noexcept;

// The 8-bit form of a unit: a unit below 256 is its own byte, a higher one gives the low 8 bits
// of its base character.
inline uint8_t ToAnsiByte(char16_t unit) noexcept
{
    return static_cast<uint8_t>((unit < 256 ? unit : RemoveAccent(unit)) & 0xFF);
}

// Comparisons over at most count positions (2147483647 for whole texts) of zero-terminated texts;
// A is 8-bit text (each byte the character 0 to 255), W 16-bit text; the first letter names the
// first text. The result is 0 when equal, else the first folded character minus the second.
// NoCase folds accents and A to Z; NoAccent folds accents only; Natural compares number runs by
// value where they begin a word.
constexpr int32_t kWholeText = 2147483647;
int32_t CompareNoCase_AA(const char* first, const char* second, int32_t count = kWholeText) noexcept;
int32_t CompareNoCase_AW(const char* first, const char16_t* second, int32_t count = kWholeText) noexcept;
int32_t CompareNoCase_WA(const char16_t* first, const char* second, int32_t count = kWholeText) noexcept;
int32_t CompareNoCase_WW(const char16_t* first, const char16_t* second, int32_t count = kWholeText) noexcept;
int32_t CompareNoAccent_AA(const char* first, const char* second, int32_t count = kWholeText) noexcept;
int32_t CompareNoAccent_AW(const char* first, const char16_t* second, int32_t count = kWholeText) noexcept;
int32_t CompareNoAccent_WA(const char16_t* first, const char* second, int32_t count = kWholeText) noexcept;
int32_t CompareNoAccent_WW(const char16_t* first, const char16_t* second, int32_t count = kWholeText) noexcept;
int32_t CompareNatural_AA(const char* first, const char* second, int32_t count = kWholeText) noexcept;
int32_t CompareNatural_AW(const char* first, const char16_t* second, int32_t count = kWholeText) noexcept;
int32_t CompareNatural_WA(const char16_t* first, const char* second, int32_t count = kWholeText) noexcept;
int32_t CompareNatural_WW(const char16_t* first, const char16_t* second, int32_t count = kWholeText) noexcept;

// Whole-text comparisons of any two framework strings, chosen by their storage. A text ends at
// its length or at a unit 0 inside it, whichever comes first.
int32_t CompareNoCase(const YTextRef& first, const YTextRef& second) noexcept;
int32_t CompareNoAccent(const YTextRef& first, const YTextRef& second) noexcept;
int32_t CompareNatural(const YString& first, const YString& second) noexcept;
// The order of file and folder names in lists: every run of digits compares by its value, other
// characters case- and accent-insensitively (File1, file2, file10); -1, 0 or 1.
int32_t CompareNaturalRuns(const YString& first, const YString& second) noexcept;

// The decimal number at the start of a stored text: an optional "-", then digits up to the first
// other character, saturating at 2147483647 (and its negative); no digits give 0.
int32_t ParseLeadingDecimal(const YString& text) noexcept;

} // namespace corvale
