/*
 * Proves that short and constant texts stay off the heap, by replacing the global allocation
 * operators for the whole test program. The new operators lead to one of two helpers, which raise
 * the count while it is switched on. A test prepares its inputs, creates an AllocationCounter,
 * runs the string operations and then reads the count. Counters on one thread share a single
 * number and switch, so they must not be nested: an inner one would reset the count and stop the
 * counting when it ends.
 */
#include "core/YHashedName.h"
#include "core/YString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

// Counts the heap allocations made while a test asks for it. The replacement operators forward
// to malloc and free; counting is per thread so that nothing else in the process interferes.

namespace
{

thread_local bool countingAllocations = false;
thread_local int allocationCount = 0;

void* Allocate(std::size_t size)
{
    if (countingAllocations)
        ++allocationCount;
    // malloc may return null for zero bytes, which would look like a failure here, while operator
    // new must return a real pointer. One byte is requested instead.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (countingAllocations)
        ++allocationCount;
    const auto align = static_cast<std::size_t>(alignment);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc asks for: 40 bytes
    // at alignment 32 become 71 / 32 * 32 = 64.
    void* block = std::aligned_alloc(align, (size + align - 1) / align * align);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

// Counts the allocations of its scope.
class AllocationCounter
{
public:
    AllocationCounter()
    {
        allocationCount = 0;
        countingAllocations = true;
    }
    ~AllocationCounter() { countingAllocations = false; }
    int Count() const { return allocationCount; }
};

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// The function is noexcept, so a bad_alloc escaping from Allocate would end the program. It is
// turned into the null that callers of this form expect.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return Allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
// Goes through the single-object form, so the request is counted once.
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return AllocateAligned(size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    return operator new(size, alignment, tag);
}
// Blocks from malloc and aligned_alloc may both go to free, so all the delete forms can share it.
// They have to be replaced together with the new forms, or a block could reach a delete that does
// not match it.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }

using namespace corvale;

TEST(YStringAllocationTest, CounterSeesStringBlocks)
{
    // The counter works: a 60-unit text needs a block.
    const std::string sixty(60, 'x');
    // Started after the std::string is built, since that string's own buffer would be counted too.
    AllocationCounter counter;
    const YString text(sixty.c_str());
    EXPECT_EQ(counter.Count(), 1);
}

TEST(YStringAllocationTest, ShortTextsAndViewsNeverAllocate)
{
    const std::string fiftyNine(59, 'x');
    const std::u16string fiftyNineUnits(59, u'y');
    // This text is too long for the inline room, so strings made from it without a block must
    // refer to this array, which therefore has to outlive them.
    static const char longLiteral[] =
        "a constant text well beyond the fifty-nine units that fit inline into the string object";

    AllocationCounter counter;
    {
        // Construction.
        YString empty;
        YString bytes(fiftyNine.c_str());
        YString units(fiftyNineUnits);
        YString view = YString::Literal(longLiteral);
        YString tagged(kLiteral, longLiteral);
        YShortString shortText(u"twenty-three units long");
        YTinyString tinyText("abc");

        // Copies.
        YString bytesCopy(bytes);
        YString unitsCopy(units);
        YString viewCopy(view);
        YShortString shortCopy(shortText);
        YShortString shortView(view);
        YTinyString tinyCopy(tinyText);
        YString fromShort(shortText);

        // Assignments.
        empty = bytes;
        bytesCopy = units;
        unitsCopy = view;
        viewCopy = tagged;
        shortCopy = shortView;
        tinyCopy = YTinyString("xyz");
        empty.AssignAnsi(fiftyNine.c_str());
        empty.AssignWide(fiftyNineUnits.c_str());
        empty.AssignLiteral(longLiteral);
        bytes = std::move(units);

        // Edits within the inline room.
        YString edited(u"abc");
        edited.Append(u"def");
        edited.Replace(1, 1, "XY");
        edited.Delete(0, 2);
        // Forty units are below the inline limit of 59, so even a copied part needs no block.
        const YString part = view.Mid(2, 40);

        // Number texts and hashed names by constant names.
        const YString number = YString::FromInteger(-123456789, 10, 20, u' ');
        const YString decimal = YString::FromDouble(3.14159, 4);
        const YHashedName key("name");
        const YHashedName precomputed(0x1E720953, "value");
        EXPECT_EQ(key.Compare(precomputed) != 0, true);
    }
    // Read after the inner scope has closed, so allocations made by the destructors would be
    // counted as well.
    EXPECT_EQ(counter.Count(), 0);
}
