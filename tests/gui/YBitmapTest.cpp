#include "gui/YBitmap.h"

#include "gui/YImageTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace corvale
{
namespace
{

// Counts its own destruction so tests can see who deletes attached objects and textures.
struct CountingObject : YAttachedObject
{
    explicit CountingObject(int& counter) : deleted(counter) {}
    ~CountingObject() override { ++deleted; }
    int& deleted;
};

struct CountingTexture : YRasterTexture
{
    explicit CountingTexture(int& counter) : deleted(counter) {}
    ~CountingTexture() override { ++deleted; }
    int& deleted;
};

// A palette bitmap whose index k is k modulo 256 and whose colour i is 0x01000000 * i + i.
YBitmap MakePaletteBitmap(int32_t width, int32_t height)
{
    YBitmap bitmap;
    bitmap.SetSizePalette(width, height);
    for (uint32_t i = 0; i < 256; ++i)
        bitmap.GetPalette()[i] = 0x01000000u * i + i;
    for (int32_t k = 0; k < width * height; ++k)
        bitmap.GetPaletteIndices()[k] = static_cast<uint8_t>(k);
    return bitmap;
}

TEST(YBitmapTest, NewBitmapsAreEmptyOrOpaqueWhite)
{
    YBitmap empty;
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetHeight(), 0);
    EXPECT_EQ(empty.GetPixels(), nullptr);
    EXPECT_EQ(empty.GetClipRect(), (YRect{0, 0, -1, -1}));
    EXPECT_EQ(empty.GetDisplayDivisor(), 1);
    EXPECT_FALSE(empty.IsPalette());

    YBitmap bitmap(3, 2);
    ASSERT_NE(bitmap.GetPixels(), nullptr);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(bitmap.GetPixels()[k], 0xFFFFFFFFu);
    EXPECT_EQ(bitmap.GetClipRect(), (YRect{0, 0, 2, 1}));
    EXPECT_TRUE(bitmap.IsChanged());
}

TEST(YBitmapTest, SetSizeKeepsContentAtSameSizeAndEmptiesBelowOne)
{
    YBitmap bitmap(4, 4);
    bitmap.GetPixels()[5] = 0x12345678;
    bitmap.SetClipRect(YRect{1, 1, 2, 2});
    bitmap.SetChanged(false);
    const uint32_t* before = bitmap.GetPixels();

    bitmap.SetSize(4, 4);
    EXPECT_EQ(bitmap.GetPixels(), before);
    EXPECT_EQ(bitmap.GetPixels()[5], 0x12345678u);
    EXPECT_EQ(bitmap.GetClipRect(), (YRect{1, 1, 2, 2}));
    EXPECT_TRUE(bitmap.IsChanged());

    bitmap.SetSize(0, 5);
    EXPECT_EQ(bitmap.GetWidth(), 0);
    EXPECT_EQ(bitmap.GetHeight(), 0);
    EXPECT_EQ(bitmap.GetPixels(), nullptr);
    EXPECT_EQ(bitmap.GetClipRect(), (YRect{0, 0, -1, -1}));
}

TEST(YBitmapTest, SetClipRectClampsToBitmapWithoutMarkingChange)
{
    YBitmap bitmap(100, 50);
    bitmap.SetChanged(false);
    bitmap.SetClipRect(YRect{-5, -5, 500, 500});
    EXPECT_EQ(bitmap.GetClipRect(), (YRect{0, 0, 99, 49}));
    EXPECT_FALSE(bitmap.IsChanged());
}

TEST(YBitmapTest, ClipRectCutsToClipRectangle)
{
    YBitmap bitmap(100, 100);
    bitmap.SetClipRect(YRect{10, 10, 99, 99});
    YRect left{0, 20, 5, 30};
    EXPECT_TRUE(bitmap.ClipRect(left));
    YRect inside{5, 5, 200, 50};
    EXPECT_FALSE(bitmap.ClipRect(inside));
    EXPECT_EQ(inside, (YRect{10, 10, 99, 50}));
}

TEST(YBitmapTest, ClipBlitFollowsClipAndSourceBounds)
{
    struct Case
    {
        const char* name;
        YRect clip;
        YRect destination;
        YPoint origin;
        int32_t sourceWidth, sourceHeight;
        bool nothing;
        YRect expectedDestination;
        YPoint expectedOrigin;
    };
    const Case cases[] = {
        {"clip moves left edge", {10, 10, 99, 99}, {5, 20, 50, 30}, {0, 0}, 30, 30, false, {10, 20, 34, 30}, {5, 0}},
        {"negative origin", {0, 0, 99, 99}, {0, 0, 9, 9}, {-3, 0}, 30, 30, false, {3, 0, 9, 9}, {0, 0}},
        {"source limits both sides", {0, 0, 99, 99}, {0, 0, 99, 99}, {2, 3}, 10, 8, false, {0, 0, 7, 4}, {2, 3}},
        {"origin beyond source", {0, 0, 99, 99}, {0, 0, 9, 9}, {30, 0}, 30, 30, true, {0, 0, -1, 9}, {30, 0}},
        {"entirely outside clip", {10, 10, 20, 20}, {30, 30, 40, 40}, {0, 0}, 30, 30, true, {30, 30, 20, 20}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YBitmap target(100, 100);
        target.SetClipRect(c.clip);
        YBitmap source(c.sourceWidth, c.sourceHeight);
        YRect destination = c.destination;
        YPoint origin = c.origin;
        EXPECT_EQ(target.ClipBlit(destination, source, origin), c.nothing);
        if (!c.nothing)
        {
            EXPECT_EQ(destination, c.expectedDestination);
            EXPECT_EQ(origin, c.expectedOrigin);
        }
    }

    // An inverted destination answers at once and is left alone.
    YBitmap target(10, 10);
    YBitmap source(10, 10);
    YRect inverted{5, 5, 4, 9};
    YPoint origin{-7, -7};
    EXPECT_TRUE(target.ClipBlit(inverted, source, origin));
    EXPECT_EQ(inverted, (YRect{5, 5, 4, 9}));
    EXPECT_EQ(origin, (YPoint{-7, -7}));
}

TEST(YBitmapTest, CopyBlitCopiesClippedBlockUnchanged)
{
    YBitmap source(4, 4);
    for (uint32_t k = 0; k < 16; ++k)
        source.GetPixels()[k] = 0x10000000u * (k % 16) + k;
    YBitmap target(5, 5);
    target.SetClipRect(YRect{1, 1, 4, 4});
    target.SetChanged(false);
    YRect destination{0, 0, 4, 4};
    target.CopyBlit(destination, source, YPoint{0, 0});
    // The clip rectangle moves the start to (1, 1) and source pixel (1, 1) lands there.
    EXPECT_EQ(destination, (YRect{1, 1, 3, 3}));
    EXPECT_TRUE(target.IsChanged());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
        {
            const uint32_t got = target.GetPixels()[y * 5 + x];
            const bool written = x >= 1 && x <= 3 && y >= 1 && y <= 3;
            EXPECT_EQ(got, written ? source.GetPixels()[y * 4 + x] : 0xFFFFFFFFu) << x << "," << y;
        }

    // A copy into a bitmap whose clip rectangle is empty writes nothing.
    YBitmap empty;
    YRect nowhere{0, 0, 3, 3};
    empty.CopyBlit(nowhere, source, YPoint{0, 0});
    EXPECT_EQ(empty.GetPixels(), nullptr);
}

TEST(YBitmapTest, FillsAndAlphaReachPixelsOrPalette)
{
    YBitmap bitmap(3, 3);
    const uint8_t colour[4] = {0x11, 0x22, 0x33, 0x44}; // blue, green, red, alpha
    YRect rect{-5, 1, 1, 10};
    bitmap.FillRectCopy(rect, colour);
    EXPECT_EQ(rect, (YRect{0, 1, 1, 2}));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(bitmap.GetPixels()[y * 3 + x], (x <= 1 && y >= 1) ? 0x44332211u : 0xFFFFFFFFu);

    bitmap.SetAlpha(0x80);
    EXPECT_EQ(bitmap.GetPixels()[0], 0x80FFFFFFu);
    EXPECT_EQ(bitmap.GetPixels()[3], 0x80332211u);
    bitmap.Fill(0x01020304);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(bitmap.GetPixels()[k], 0x01020304u);

    YBitmap indexed = MakePaletteBitmap(2, 2);
    indexed.SetAlpha(0x7F);
    EXPECT_EQ(indexed.GetPalette()[3], 0x7F000003u);
    indexed.Fill(0xAABBCCDD);
    EXPECT_EQ(indexed.GetPalette()[255], 0xAABBCCDDu);
    EXPECT_EQ(indexed.GetPaletteIndices()[3], 3); // indices untouched

    // Operations on empty bitmaps touch nothing.
    YBitmap empty;
    empty.Fill(0);
    empty.SetAlpha(0);
    empty.ExpandPalette();
    empty.FlipVertical();
    YRect any{0, 0, 5, 5};
    empty.FillRectCopy(any, colour);
    EXPECT_EQ(empty.GetPixels(), nullptr);
}

TEST(YBitmapTest, PaletteBitmapLayoutAndExpansion)
{
    YBitmap bitmap;
    bitmap.SetSizePalette(3, 2);
    ASSERT_TRUE(bitmap.IsPalette());
    EXPECT_EQ(bitmap.GetPixels(), nullptr);
    EXPECT_EQ(bitmap.GetClipRect(), (YRect{0, 0, 2, 1}));
    // The index pointer lies in the block and points at its byte 1032.
    const auto* block = reinterpret_cast<const uint8_t*>(bitmap.GetPalette());
    EXPECT_EQ(bitmap.GetPaletteIndices(), block + YBitmap::kPaletteHeaderBytes);
    EXPECT_EQ(bitmap.GetPalette()[0], 0xFFFFFFFFu);

    YBitmap indexed = MakePaletteBitmap(3, 2);
    indexed.SetTexture(nullptr);
    indexed.ExpandPalette();
    EXPECT_FALSE(indexed.IsPalette());
    ASSERT_NE(indexed.GetPixels(), nullptr);
    for (uint32_t k = 0; k < 6; ++k)
        EXPECT_EQ(indexed.GetPixels()[k], 0x01000000u * k + k);
    EXPECT_EQ(indexed.GetClipRect(), (YRect{0, 0, 2, 1}));
}

TEST(YBitmapTest, CopiesOwnTheirStorage)
{
    auto source = std::make_unique<YBitmap>(MakePaletteBitmap(4, 3));
    source->SetClipRect(YRect{1, 1, 1, 1});
    source->SetDisplayDivisor(2);
    YBitmap copy(*source);
    source.reset();
    ASSERT_TRUE(copy.IsPalette());
    EXPECT_EQ(copy.GetPaletteIndices(), reinterpret_cast<uint8_t*>(copy.GetPalette()) + YBitmap::kPaletteHeaderBytes);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(copy.GetPaletteIndices()[k], k);
    EXPECT_EQ(copy.GetPalette()[7], 0x07000007u);
    EXPECT_EQ(copy.GetClipRect(), (YRect{0, 0, 3, 2}));
    EXPECT_EQ(copy.GetDisplayDivisor(), 2);
    EXPECT_TRUE(copy.IsChanged());

    YBitmap colour(2, 2);
    colour.GetPixels()[3] = 0x11223344;
    YBitmap target(7, 7);
    target.CopyFrom(colour);
    EXPECT_EQ(target.GetWidth(), 2);
    EXPECT_NE(target.GetPixels(), colour.GetPixels());
    EXPECT_EQ(target.GetPixels()[3], 0x11223344u);
    target = copy;
    EXPECT_TRUE(target.IsPalette());
    EXPECT_EQ(target.GetPaletteIndices()[11], 11);

    // Assigning into a bitmap that still has pixels releases them (the leak check sees it).
    YBitmap busy(5, 5);
    busy.AssignFrom(colour);
    EXPECT_EQ(busy.GetWidth(), 2);
    EXPECT_EQ(busy.GetPixels()[3], 0x11223344u);
}

TEST(YBitmapTest, FlipVerticalReversesRows)
{
    YBitmap bitmap(2, 3);
    for (uint32_t k = 0; k < 6; ++k)
        bitmap.GetPixels()[k] = k;
    bitmap.FlipVertical();
    const uint32_t expected[6] = {4, 5, 2, 3, 0, 1};
    EXPECT_EQ(std::memcmp(bitmap.GetPixels(), expected, sizeof(expected)), 0);

    YBitmap indexed = MakePaletteBitmap(2, 2);
    indexed.FlipVertical();
    EXPECT_EQ(indexed.GetPaletteIndices()[0], 2);
    EXPECT_EQ(indexed.GetPaletteIndices()[3], 1);

    YBitmap oneRow(3, 1);
    oneRow.SetChanged(false);
    oneRow.FlipVertical();
    EXPECT_TRUE(oneRow.IsChanged());
}

TEST(YBitmapTest, AttachedDataUsesHomeSlotsAndOwnsObjects)
{
    int deleted = 0;
    {
        YBitmap bitmap(1, 1);
        // Keys 0 and 8 share home slot 0; both must be found.
        EXPECT_TRUE(bitmap.AttachValue(0, -1));
        EXPECT_TRUE(bitmap.AttachValue(8, 42));
        EXPECT_EQ(bitmap.GetAttachedValue(0), -1);
        EXPECT_EQ(bitmap.GetAttachedValue(8), 42);
        EXPECT_EQ(bitmap.GetAttachedKind(8), YBitmapBase::kAttachedValue);
        EXPECT_EQ(bitmap.GetAttachedKind(16), YBitmapBase::kAttachedNothing);
        EXPECT_EQ(bitmap.GetAttachedValue(16, 7), 7);

        auto* owned = new CountingObject(deleted);
        EXPECT_TRUE(bitmap.AttachObject(0x44573357, owned));
        EXPECT_EQ(bitmap.GetAttachedObject(0x44573357), owned);
        // Replacing an entry deletes the object it held.
        EXPECT_TRUE(bitmap.AttachObject(0x44573357, new CountingObject(deleted)));
        EXPECT_EQ(deleted, 1);
        EXPECT_TRUE(bitmap.RemoveAttached(0));
        EXPECT_FALSE(bitmap.RemoveAttached(0));
        EXPECT_EQ(bitmap.GetAttachedValue(8), 42); // found past the freed slot

        // Fill the table: 8 entries at most; -1 is never a key.
        for (int32_t key = 100; key < 105; ++key)
            EXPECT_TRUE(bitmap.AttachValue(key, key));
        EXPECT_TRUE(bitmap.AttachObject(200, new CountingObject(deleted)));
        int refusedDeleted = 0;
        CountingObject refused(refusedDeleted);
        EXPECT_FALSE(bitmap.AttachObject(300, &refused)); // stays with the caller
        EXPECT_FALSE(bitmap.AttachValue(-1, 0));
        for (int32_t key = 100; key < 105; ++key)
            EXPECT_EQ(bitmap.GetAttachedValue(key), key);

        // Resizing and freeing keep attached data; it belongs to the bitmap.
        bitmap.SetSize(3, 3);
        bitmap.Free();
        EXPECT_EQ(bitmap.GetAttachedValue(8), 42);
        EXPECT_EQ(deleted, 1);
    }
    EXPECT_EQ(deleted, 3); // the two owned entries still attached went with the bitmap
}

TEST(YBitmapTest, TextureGoesWithStorage)
{
    int deleted = 0;
    YBitmap bitmap(2, 2);
    bitmap.SetTexture(std::make_unique<CountingTexture>(deleted));
    bitmap.SetSize(2, 2); // same storage: the texture stays
    EXPECT_NE(bitmap.GetTexture(), nullptr);
    bitmap.SetSize(3, 3);
    EXPECT_EQ(bitmap.GetTexture(), nullptr);
    EXPECT_EQ(deleted, 1);
    {
        YBitmap other(1, 1);
        other.SetTexture(std::make_unique<CountingTexture>(deleted));
        YBitmap copy(other);
        EXPECT_EQ(copy.GetTexture(), nullptr);
    }
    EXPECT_EQ(deleted, 2);
}

} // namespace
} // namespace corvale
