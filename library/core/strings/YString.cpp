/*
 * Carries out the storage changes behind the string kinds: how a text is copied, shared, made
 * writable and given up. A text to be read arrives as a YTextRef, whose flags tell CopyFrom
 * whether to keep a view, take a reference to a block or copy the units. Writers first settle the
 * storage through MakePrivate, Reserve or Relocate and fetch the unit pointer afterwards, because
 * those calls may move the text. Strings sharing a block coordinate through its count: 1 permits
 * writing in place, and whoever takes it to 0 frees the block.
 */
#include "core/strings/YString.h"

#include <cstring>
#include <new>

namespace corvale
{

namespace
{

// Copies count units of a text from an offset, widening 8-bit bytes to units.
void CopyUnits(char16_t* target, const YTextRef& text, int32_t offset, int32_t count) noexcept
{
    // Also keeps memcpy away from a null pointer: AssignWide(nullptr, 5) arrives here with null
    // data and the length 0.
    if (count <= 0)
        return;
    if (text.wide)
    {
        std::memcpy(target, text.GetUnits() + offset, static_cast<size_t>(count) * sizeof(char16_t));
        return;
    }
    // Read as unsigned so that a byte such as 0xE9 becomes the unit 0x00E9; a signed char would be
    // sign-extended to 0xFFE9.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.GetBytes()) + offset;
    for (int32_t i = 0; i < count; ++i)
        target[i] = bytes[i];
}

} // namespace

// --- YStringBlock ----------------------------------------------------------------------------

int32_t YStringBlock::SizeFor(int32_t units) noexcept
{
    // The 10 extra bytes are the 8-byte header and the 2-byte terminator, and 64-bit arithmetic
    // keeps the doubling from overflowing. 59 units need 128 bytes and get exactly 128; 60 need
    // 130 and get 256, which gives room for 123.
    const int64_t needed = 2 * static_cast<int64_t>(units < 0 ? 0 : units) + 10;
    int64_t size = 16;
    while (size < needed)
        size <<= 1;
    // Texts beyond a gigabyte cannot be described by the 32-bit size field; Create refuses them.
    return size > (int64_t(1) << 30) ? -1 : static_cast<int32_t>(size);
}

YStringBlock* YStringBlock::Create(int32_t units)
{
    const int32_t size = SizeFor(units);
    if (size < 0)
        throw std::bad_alloc();
    auto* block = static_cast<YStringBlock*>(::operator new(static_cast<size_t>(size)));
    block->size = size;
    // The memory is raw, so the atomic has to be constructed in place; Destroy ends its lifetime
    // before the memory goes back.
    new (&block->count) std::atomic<int32_t>(1);
    return block;
}

void YStringBlock::Destroy(YStringBlock* block) noexcept
{
    block->count.~atomic();
    ::operator delete(block);
}

// --- YTextRef --------------------------------------------------------------------------------

YTextRef YTextRef::FromBytes(const char* text) noexcept
{
    if (text == nullptr)
        return YTextRef{};
    // With literal and shareable both false, CopyFrom copies the text instead of keeping the
    // caller's pointer.
    return YTextRef{text, static_cast<int32_t>(std::strlen(text)), false, false, false};
}

YTextRef YTextRef::FromUnits(const char16_t* text) noexcept
{
    if (text == nullptr)
        return YTextRef{};
    return YTextRef{text, static_cast<int32_t>(std::char_traits<char16_t>::length(text)), true, false, false};
}

// --- YStringBase: construction and release ---------------------------------------------------

template <int N>
YStringBase<N>::YStringBase(YStringBase&& other) noexcept : length(other.length), mode(other.mode)
{
    // The union is copied whole, whichever member is in use. A block reference changes hands here,
    // so the count stays as it is.
    std::memcpy(static_cast<void*>(&storage), &other.storage, sizeof(storage));
    // The source becomes the empty view; otherwise its destructor would release the block that now
    // belongs to this string.
    other.length = 0;
    other.mode = kLiteralView;
    other.storage.literal = "";
}

template <int N>
YStringBase<N>& YStringBase<N>::operator=(YStringBase&& other) noexcept
{
    // Without this test a move onto itself would release the block and then reset the string to
    // the empty view.
    if (this != &other)
    {
        Release();
        length = other.length;
        mode = other.mode;
        std::memcpy(static_cast<void*>(&storage), &other.storage, sizeof(storage));
        other.length = 0;
        other.mode = kLiteralView;
        other.storage.literal = "";
    }
    return *this;
}

// Drops the block reference but leaves mode and storage untouched. A caller must overwrite both
// right away or be destroying the string, since a second Release would count the same reference
// down twice.
template <int N>
void YStringBase<N>::Release() noexcept
{
    if (mode == kHeapBlock)
    {
        YStringBlock* block = YStringBlock::FromUnits(storage.heap);
        // fetch_sub returns the count before the decrement, so 1 means this was the last
        // reference. The acquire-release order makes the other owners' earlier accesses to the
        // block complete before it is destroyed.
        if (block->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
            YStringBlock::Destroy(block);
    }
}

template <int N>
void YStringBase<N>::Clear() noexcept
{
    Release();
    length = 0;
    mode = kLiteralView;
    storage.literal = "";
}

// Overwrites the storage without releasing it, hence the need for a string that owns nothing. The
// inline test precedes sharing: a block text of 30 units is copied inline into a YString (limit
// 59) but shared by a YShortString (limit 23).
template <int N>
void YStringBase<N>::CopyFrom(const YTextRef& text)
{
    if (text.literal)
    {
        mode = kLiteralView;
        storage.literal = text.GetBytes();
        length = text.length;
    }
    else if (text.length > kInlineLimit && text.shareable)
    {
        // Relaxed order is enough, because the source string already holds a reference that keeps
        // the block alive during the increment.
        YStringBlock::FromUnits(text.GetUnits())->count.fetch_add(1, std::memory_order_relaxed);
        mode = kHeapBlock;
        storage.heap = const_cast<char16_t*>(text.GetUnits());
        length = text.length;
    }
    else
    {
        CopyOwned(text);
    }
}

template <int N>
void YStringBase<N>::CopyOwned(const YTextRef& text)
{
    char16_t* units;
    if (text.length <= kInlineLimit)
    {
        units = storage.units;
        mode = kInline;
    }
    else
    {
        // Create may throw; it runs before any member changes, so the string is then still the
        // empty view.
        units = YStringBlock::Create(text.length)->GetUnits();
        storage.heap = units;
        mode = kHeapBlock;
    }
    CopyUnits(units, text, 0, text.length);
    units[text.length] = 0;
    length = text.length;
}

template <int N>
void YStringBase<N>::Assign(const YTextRef& text)
{
    // Built aside first: the text may belong to this very string.
    YStringBase copy;
    copy.CopyFrom(text);
    *this = static_cast<YStringBase&&>(copy);
}

template <int N>
void YStringBase<N>::AssignLiteral(const char* literal) noexcept
{
    Release();
    mode = kLiteralView;
    storage.literal = literal != nullptr ? literal : "";
    length = static_cast<int32_t>(std::strlen(storage.literal));
}

template <int N>
void YStringBase<N>::AssignOwned(const YTextRef& text)
{
    // Built aside first, like Assign.
    YStringBase copy;
    copy.CopyOwned(text);
    *this = static_cast<YStringBase&&>(copy);
}

template <int N>
void YStringBase<N>::AssignAnsi(const char* text)
{
    AssignOwned(YTextRef::FromBytes(text));
}

// The length comes from the count, so zero bytes inside the text are kept. A null text or a count
// below 1 gives an empty inline string, not a view.
template <int N>
void YStringBase<N>::AssignAnsi(const char* text, int32_t byteCount)
{
    AssignOwned(YTextRef{text, text != nullptr && byteCount > 0 ? byteCount : 0, false, false, false});
}

template <int N>
void YStringBase<N>::AssignWide(const char16_t* text)
{
    AssignOwned(YTextRef::FromUnits(text));
}

template <int N>
void YStringBase<N>::AssignWide(const char16_t* text, int32_t unitCount)
{
    AssignOwned(YTextRef{text, text != nullptr && unitCount > 0 ? unitCount : 0, true, false, false});
}

// --- YStringBase: reading --------------------------------------------------------------------

template <int N>
const char16_t* YStringBase<N>::GetWideText()
{
    // Only a view has no 16-bit units to hand out. A shared block is returned as it is, so the
    // result is for reading and is valid until the string next changes.
    if (mode == kLiteralView)
        MakePrivate();
    return GetStoredUnits();
}

template <int N>
std::u16string YStringBase<N>::ToU16String() const
{
    std::u16string result(static_cast<size_t>(length), u'\0');
    CopyUnits(result.data(), GetRef(), 0, length);
    return result;
}

template <int N>
int32_t YStringBase<N>::GetBlockCount() const noexcept
{
    return mode == kHeapBlock ? YStringBlock::FromUnits(storage.heap)->count.load(std::memory_order_acquire) : 0;
}

template <int N>
int32_t YStringBase<N>::GetBlockSize() const noexcept
{
    return mode == kHeapBlock ? YStringBlock::FromUnits(storage.heap)->size : 0;
}

template <int N>
bool YStringBase<N>::Equals(const YTextRef& text) const noexcept
{
    if (text.length != length)
        return false;
    const YTextRef self = GetRef();
    // Texts of equal width compare as raw memory. A view and a 16-bit text go unit by unit, where
    // operator[] widens the byte: 0xE9 equals U+00E9.
    if (self.wide == text.wide)
    {
        const size_t bytes = static_cast<size_t>(length) * (self.wide ? sizeof(char16_t) : 1);
        return std::memcmp(self.data, text.data, bytes) == 0;
    }
    for (int32_t i = 0; i < length; ++i)
        if (self[i] != text[i])
            return false;
    return true;
}

// --- YStringBase: writing --------------------------------------------------------------------

template <int N>
void YStringBase<N>::Relocate(int32_t room)
{
    if (room < length)
        room = length;
    const YTextRef old = GetRef();
    YStringBlock* oldBlock = mode == kHeapBlock ? YStringBlock::FromUnits(storage.heap) : nullptr;
    // An inline string comes here only from Reserve with a room above the limit, so it takes the
    // other branch and gets a block.
    if (room <= kInlineLimit && mode != kInline)
    {
        // The old text lies outside this object (a literal or a block), so writing the inline
        // area only overwrites the pointer, of which old keeps a copy.
        mode = kInline;
        CopyUnits(storage.units, old, 0, length);
        storage.units[length] = 0;
    }
    else
    {
        char16_t* units = YStringBlock::Create(room)->GetUnits();
        CopyUnits(units, old, 0, length);
        units[length] = 0;
        mode = kHeapBlock;
        // Must follow the copy: for an inline text, old points into storage.units, which this
        // pointer overwrites.
        storage.heap = units;
    }
    // The shared block is given up only once the new storage is complete.
    if (oldBlock != nullptr && oldBlock->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        YStringBlock::Destroy(oldBlock);
}

// An inline text already belongs to this object alone, and so does a block with the count 1;
// neither moves, and pointers to their units stay valid.
template <int N>
void YStringBase<N>::MakePrivate()
{
    if (mode == kLiteralView)
        Relocate(length);
    else if (mode == kHeapBlock &&
             YStringBlock::FromUnits(storage.heap)->count.load(std::memory_order_acquire) != 1)
        Relocate(length);
}

template <int N>
void YStringBase<N>::Reserve(int32_t room)
{
    // A room below the length would cut the text; the length is kept instead.
    if (room < length)
        room = length;
    switch (mode)
    {
    // Relocates even when the room asked for is small, since a view's bytes can never be written.
    case kLiteralView:
        Relocate(room);
        break;
    case kInline:
        // Appending a 60th unit to a YString moves it to a 256-byte block with room for 123, so
        // the following appends need no allocation until that is full.
        if (room > kInlineLimit)
            Relocate(room);
        break;
    default:
    {
        YStringBlock* block = YStringBlock::FromUnits(storage.heap);
        if (block->count.load(std::memory_order_acquire) != 1)
            Relocate(room);
        else if (block->GetRoom() < room)
        {
            // A private block grows into a larger block and never moves back inline.
            char16_t* units = YStringBlock::Create(room)->GetUnits();
            // The extra unit is the terminator. The old block is destroyed only after this copy,
            // and if Create throws, the string is unchanged.
            std::memcpy(units, storage.heap, (static_cast<size_t>(length) + 1) * sizeof(char16_t));
            storage.heap = units;
            YStringBlock::Destroy(block);
        }
        break;
    }
    }
}

template <int N>
char16_t* YStringBase<N>::GetWritableUnits()
{
    MakePrivate();
    return GetStoredUnits();
}

template <int N>
void YStringBase<N>::SetLength(int32_t newLength) noexcept
{
    // A view, a negative length or one beyond the room leaves the string as it is, without any
    // report to the caller.
    if (mode == kLiteralView || newLength < 0 || newLength > GetRoom())
        return;
    GetStoredUnits()[newLength] = 0;
    length = newLength;
}

// A negative index removes nothing, and a count past the end is clipped: with length 10, index 8
// and count 5, two units go. An index beyond the end makes the count negative and returns too.
// MakePrivate comes after these tests, so a call that removes nothing keeps a view or shared
// block.
template <int N>
void YStringBase<N>::Delete(int32_t index, int32_t count)
{
    if (index < 0)
        return;
    if (count > length - index)
        count = length - index;
    if (count < 1)
        return;
    MakePrivate();
    char16_t* units = GetStoredUnits();
    std::memmove(units + index, units + index + count,
                 (static_cast<size_t>(length - index - count) + 1) * sizeof(char16_t));
    length -= count;
}

template <int N>
void YStringBase<N>::Replace(int32_t index, int32_t count, const YTextRef& text)
{
    // A text that lies in this string's own storage is copied before the storage changes.
    if (text.wide && mode != kLiteralView && text.length > 0)
    {
        const char16_t* own = GetStoredUnits();
        const int32_t room = mode == kInline ? kInlineLimit : YStringBlock::FromUnits(own)->GetRoom();
        // The test spans the whole room, not just the current length. The copy lies outside this
        // storage, so the nested call does not come back into this branch.
        if (text.GetUnits() >= own && text.GetUnits() <= own + room)
        {
            const std::u16string copy(text.GetUnits(), static_cast<size_t>(text.length));
            Replace(index, count, YTextRef::FromUnits(std::u16string_view(copy)));
            return;
        }
    }
    // Runs before the index is clamped, so a negative index deletes nothing and the text is
    // inserted at the front; an index beyond the end appends.
    Delete(index, count);
    if (text.length == 0)
        return;
    if (index < 0)
        index = 0;
    if (index > length)
        index = length;
    Reserve(length + text.length);
    char16_t* units = GetStoredUnits();
    // Opens the gap, moving the tail with its terminator. Replacing 2 units at index 1 of "abcd"
    // by "XYZ": Delete leaves "ad", 2 units move from index 1 to 4, and the copy completes
    // "aXYZd".
    std::memmove(units + index + text.length, units + index,
                 (static_cast<size_t>(length - index) + 1) * sizeof(char16_t));
    CopyUnits(units + index, text, 0, text.length);
    length += text.length;
}

template <int N>
void YStringBase<N>::Append(const YTextRef& text)
{
    // Appending nothing leaves a view or a shared block as it is.
    if (text.length == 0)
        return;
    const int32_t newLength = length + text.length;
    // Without growing, a text from this string's own units can be read while writing behind
    // them; growing may free them, so such a text is copied first.
    if (newLength > GetRoom())
    {
        if (text.wide && mode != kLiteralView)
        {
            const char16_t* own = GetStoredUnits();
            if (text.GetUnits() >= own && text.GetUnits() <= own + length)
            {
                const std::u16string copy(text.GetUnits(), static_cast<size_t>(text.length));
                Append(YTextRef::FromUnits(std::u16string_view(copy)));
                return;
            }
        }
        // GetRoom is 0 for a view and for a shared block, so any text added to those passes
        // through here and the units below are writable.
        Reserve(newLength);
    }
    char16_t* units = GetStoredUnits();
    CopyUnits(units + length, text, 0, text.length);
    units[newLength] = 0;
    length = newLength;
}

// Reserve must come before the pointer is fetched, as it may replace the storage.
template <int N>
void YStringBase<N>::Append(char16_t unit)
{
    Reserve(length + 1);
    char16_t* units = GetStoredUnits();
    units[length++] = unit;
    units[length] = 0;
}

template <int N>
int32_t YStringBase<N>::ReplaceChar(char16_t from, char16_t to)
{
    int32_t first = 0;
    // Searches through GetAt, which reads every mode, so a text without a match is neither copied
    // nor detached from its block.
    while (first < length && GetAt(first) != from)
        ++first;
    if (first == length)
        return 0;
    MakePrivate();
    char16_t* units = GetStoredUnits();
    int32_t replaced = 0;
    for (int32_t i = first; i < length; ++i)
    {
        if (units[i] == from)
        {
            units[i] = to;
            ++replaced;
        }
    }
    return replaced;
}

// The header declares these three instantiations extern, so the members defined above are
// generated here. Another storage size needs a line in both places.
template class YStringBase<60>;
template class YStringBase<24>;
template class YStringBase<4>;

// --- Concatenation ---------------------------------------------------------------------------

YString operator+(const YString& left, const YTextRef& right)
{
    // A long left text is shared at first; Append then moves the result to its own storage, so
    // left keeps its text.
    YString result(left);
    result.Append(right);
    return result;
}

YString operator+(const YString& left, const char* right)
{
    YString result(left);
    result.Append(right);
    return result;
}

} // namespace corvale
