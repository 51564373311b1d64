#include "core/YException.h"
#include "gui/bitmaps/YBitmapSet.h"
#include "gui/YImageTestSupport.h"
#include "io/files/YFile.h"
#include "io/files/YPath.h"
#include "module/YDataFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace corvale
{
namespace
{

std::string Text(const YString& text)
{
    const std::u16string units = text.ToU16String();
    return std::string(units.begin(), units.end());
}

// Image files in a folder of the test's data root.
class YBitmapSetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = CombinePath(GetSystemFolderPath(kFolderUserAppData), YString("skin-images"));
        YFile::CreatePath(folder);
        YFile::DeleteAllFiles(folder);
        YFile::CreatePath(folder);
    }

    YString WriteImage(const char* name, int32_t width, int32_t height, uint32_t colour = 0xFF336699u)
    {
        YBitmap bitmap(width, height);
        bitmap.Fill(colour);
        const YString path = CombinePath(folder, YString(name));
        bitmap.SavePNG(path);
        return path;
    }

    std::vector<int32_t> VariantWidths(const YBitmapSet& set)
    {
        std::vector<int32_t> widths;
        for (YBitmapSetEntry* entry : set.GetVariants())
            widths.push_back(entry->bitmap.GetWidth());
        return widths;
    }

    YString folder;
    YImageMap ownMap;
};

TEST_F(YBitmapSetTest, PathWithoutExtensionFallsBackToPng)
{
    WriteImage("plain.png", 5, 4);
    YBitmapSetEntry entry;
    entry.PrepareFromFile(CombinePath(folder, YString("plain")), YImageAdjustment(), false);
    EXPECT_TRUE(entry.loaded);
    EXPECT_EQ(entry.GetBitmap().GetWidth(), 5);

    YBitmapSetEntry missing;
    missing.path = CombinePath(folder, YString("gone.yimg"));
    try
    {
        missing.GetBitmap();
        ADD_FAILURE();
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "Error loading image " + Text(missing.path) + ".");
    }
    EXPECT_NO_THROW(missing.GetBitmap()); // a failed load is not retried
}

TEST_F(YBitmapSetTest, SeriesLoadNumberedSuccessorsInReverseOrder)
{
    WriteImage("btn.png", 16, 16);
    WriteImage("btn2.png", 32, 32);
    YBitmapSet set;
    set.Load(YString("btn"), &ownMap, YImageAdjustment(), folder);
    EXPECT_EQ(VariantWidths(set), (std::vector<int32_t>{32, 16}));

    // A name ending in two or more digits continues with that whole number + 1.
    WriteImage("knob10.png", 10, 10);
    WriteImage("knob11.png", 11, 11);
    WriteImage("knob1.png", 1, 1);
    YBitmapSet numbered;
    numbered.Load(YString("knob10"), &ownMap, YImageAdjustment(), folder);
    EXPECT_EQ(VariantWidths(numbered), (std::vector<int32_t>{11, 10}));

    WriteImage("A.png", 9, 9);
    WriteImage("A2.png", 12, 12);
    YBitmapSet single;
    single.Load(YString("A"), &ownMap, YImageAdjustment(), folder);
    EXPECT_EQ(VariantWidths(single), (std::vector<int32_t>{12, 9}));
}

TEST_F(YBitmapSetTest, NamesNeverLeaveTheirFolder)
{
    WriteImage("inside.png", 4, 4);
    YFile::CreatePath(CombinePath(folder, YString("sub")));
    WriteImage("sub/deeper.png", 4, 4);
    YBitmapSet set;
    EXPECT_TRUE(set.AddImage(YString("inside"), &ownMap, YImageAdjustment(), folder));
    const YString subFolder = CombinePath(folder, YString("sub"));
    for (const YString& name : {YString("../inside"), YString("sub/deeper"), YString("..\\inside"),
                                CombinePath(folder, YString("inside")), YString("..")})
    {
        SCOPED_TRACE(Text(name));
        EXPECT_FALSE(set.AddImage(name, &ownMap, YImageAdjustment(), subFolder));
    }
    EXPECT_FALSE(set.AddImage(YString("inside"), nullptr, YImageAdjustment(), folder)); // no own map
}

TEST_F(YBitmapSetTest, SelectionSkipsSmallVariantsAndHalves)
{
    YBitmapSet empty;
    EXPECT_EQ(empty.SelectForSize(20, true), nullptr);

    WriteImage("s16.png", 16, 16);
    WriteImage("s32.png", 32, 32);
    WriteImage("s6.png", 6, 6);
    YBitmapSet set;
    set.AddImage(YString("s32"), &ownMap, YImageAdjustment(), folder);
    set.AddImage(YString("s16"), &ownMap, YImageAdjustment(), folder);
    EXPECT_EQ(set.SelectForSize(20, false)->GetWidth(), 32);
    YBitmap* half = set.SelectForSize(6, true);
    EXPECT_EQ(half->GetWidth(), 8);
    EXPECT_EQ(VariantWidths(set), (std::vector<int32_t>{8, 16, 32}));
    // Another set of the same image (another element, another editor) picks the same half,
    // made once.
    YBitmapSet again;
    again.AddImage(YString("s16"), &ownMap, YImageAdjustment(), folder);
    EXPECT_EQ(again.SelectForSize(6, true), half);
    EXPECT_EQ(VariantWidths(again), (std::vector<int32_t>{8, 16}));

    YBitmapSet tiny;
    tiny.AddImage(YString("s16"), &ownMap, YImageAdjustment(), folder);
    tiny.AddImage(YString("s6"), &ownMap, YImageAdjustment(), folder);
    EXPECT_EQ(tiny.SelectForSize(2, false)->GetWidth(), 16); // width 6 is skipped

    // Cleared: no variant left, the entries it owns deleted (the sanitizers see a leak), the shared
    // entries still in their map; the set fills again.
    for (int32_t i = 0; i < 5; ++i)
        set.InsertEntry(0, new YBitmapSetEntry(), true);
    set.Clear();
    EXPECT_TRUE(set.GetVariants().empty());
    EXPECT_EQ(set.SelectForSize(20, true), nullptr);
    EXPECT_NE(ownMap.FindValue(YString("s32")), nullptr);
    set.AddImage(YString("s16"), &ownMap, YImageAdjustment(), folder);
    EXPECT_EQ(VariantWidths(set), (std::vector<int32_t>{16}));
}

// Embedded images preloaded together come out as their own loads do; one whose data is broken is
// left unloaded at its measured size, so that its first use reports the failure.
TEST_F(YBitmapSetTest, PreloadedImagesMatchTheirLoadsAndABrokenOneFailsAtItsUse)
{
    struct Image
    {
        int32_t width;
        int32_t height;
        bool broken;
    };
    const Image images[] = {{64, 48, false}, {3, 200, false}, {17, 5, false}, {32, 32, true}};
    std::vector<test::ByteVector> blobs;
    std::vector<std::vector<uint32_t>> expected;
    std::vector<std::unique_ptr<YBitmapSetEntry>> entries;
    for (const Image& image : images)
    {
        std::vector<uint32_t> pixels(size_t(image.width) * size_t(image.height));
        for (size_t k = 0; k < pixels.size(); ++k)
            pixels[k] = uint32_t(k * 0x01030507u + uint32_t(image.width) * 0x10000u);
        test::ByteVector packed = test::Deflate(pixels.data(), pixels.size() * 4);
        if (image.broken)
            packed.resize(packed.size() / 2);
        test::ByteVector blob = test::YimgHeader(image.width, image.height, 0, 0, int32_t(packed.size()), 0);
        test::Append(blob, packed);
        blobs.push_back(std::move(blob));
        expected.push_back(std::move(pixels));
        auto entry = std::make_unique<YBitmapSetEntry>();
        entry->data = blobs.back().data();
        entry->dataSize = int32_t(blobs.back().size());
        entry->bitmap.SetMeasuredSize(image.width, image.height);
        entries.push_back(std::move(entry));
    }
    std::vector<YBitmapSetEntry*> listed;
    for (const auto& entry : entries)
        listed.push_back(entry.get());
    listed.push_back(entries[0].get()); // listed twice, loaded once
    PreloadImageEntries(listed);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(i);
        YBitmapSetEntry& entry = *entries[i];
        EXPECT_EQ(entry.bitmap.GetWidth(), images[i].width);
        EXPECT_EQ(entry.bitmap.GetHeight(), images[i].height);
        if (images[i].broken)
        {
            EXPECT_FALSE(entry.loaded);
            EXPECT_THROW(entry.GetBitmap(), YException);
            continue;
        }
        ASSERT_TRUE(entry.loaded);
        const uint32_t* pixels = entry.bitmap.GetPixels();
        ASSERT_NE(pixels, nullptr);
        EXPECT_TRUE(std::equal(expected[i].begin(), expected[i].end(), pixels));
    }
}

// A preload decodes on its workers while the GUI thread goes on and hands the images over only at
// Finish: until then no entry changes (the measured sizes stay as they were); an entry loaded by
// its own use meanwhile keeps its own pixels; the listed entries get their half. A preload dropped
// unfinished, or its owner gone, hands nothing over.
// The images of the preload test.
struct PreloadSide
{
    int32_t width;
    int32_t height;
};
constexpr PreloadSide kPreloadSides[] = {{64, 48}, {40, 30}, {17, 5}, {24, 24}};

TEST_F(YBitmapSetTest, ImagePreloadHandsItsImagesOverOnlyAtFinish)
{
    std::vector<test::ByteVector> blobs;
    const auto makeEntries = [&]() {
        std::vector<std::unique_ptr<YBitmapSetEntry>> made;
        for (size_t i = 0; i < std::size(kPreloadSides); ++i)
        {
            if (blobs.size() <= i)
            {
                std::vector<uint32_t> pixels(size_t(kPreloadSides[i].width) * size_t(kPreloadSides[i].height), 0xFF000000u + uint32_t(i));
                test::ByteVector packed = test::Deflate(pixels.data(), pixels.size() * 4);
                test::ByteVector blob = test::YimgHeader(kPreloadSides[i].width, kPreloadSides[i].height, 0, 0, int32_t(packed.size()), 0);
                test::Append(blob, packed);
                blobs.push_back(std::move(blob));
            }
            auto entry = std::make_unique<YBitmapSetEntry>();
            entry->data = blobs[i].data();
            entry->dataSize = int32_t(blobs[i].size());
            entry->bitmap.SetMeasuredSize(kPreloadSides[i].width, kPreloadSides[i].height);
            made.push_back(std::move(entry));
        }
        return made;
    };
    const auto listOf = [](const std::vector<std::unique_ptr<YBitmapSetEntry>>& entries) {
        std::vector<YBitmapSetEntry*> listed;
        for (const auto& entry : entries)
            listed.push_back(entry.get());
        return listed;
    };

    std::vector<std::unique_ptr<YBitmapSetEntry>> entries = makeEntries();
    YImagePreload preload;
    EXPECT_FALSE(preload.IsPending());
    EXPECT_TRUE(preload.IsReady());
    preload.Start(listOf(entries), {entries[0].get(), entries[2].get()});
    EXPECT_TRUE(preload.IsPending());
    // Used before the hand-over, an entry loads itself.
    const uint32_t* ownPixels = entries[1]->GetBitmap().GetPixels();
    ASSERT_NE(ownPixels, nullptr);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i]->loaded, i == 1);
        EXPECT_EQ(entries[i]->bitmap.GetWidth(), kPreloadSides[i].width);
        EXPECT_EQ(entries[i]->half, nullptr);
    }
    preload.Finish();
    EXPECT_FALSE(preload.IsPending());
    EXPECT_TRUE(preload.IsReady());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_TRUE(entries[i]->loaded);
        const YBitmap& bitmap = entries[i]->bitmap;
        ASSERT_EQ(bitmap.GetWidth(), kPreloadSides[i].width);
        ASSERT_EQ(bitmap.GetHeight(), kPreloadSides[i].height);
        ASSERT_NE(bitmap.GetPixels(), nullptr);
        EXPECT_EQ(bitmap.GetPixels()[bitmap.GetWidth() * bitmap.GetHeight() - 1], 0xFF000000u + uint32_t(i));
    }
    EXPECT_EQ(entries[1]->bitmap.GetPixels(), ownPixels);
    // Halves for the listed entries of even sides only (17 x 5 has none), as SelectForSize makes.
    ASSERT_NE(entries[0]->half, nullptr);
    EXPECT_TRUE(entries[0]->half->loaded);
    EXPECT_EQ(entries[0]->half->bitmap.GetWidth(), 32);
    EXPECT_EQ(entries[0]->half->bitmap.GetHeight(), 24);
    EXPECT_EQ(entries[2]->half, nullptr);
    EXPECT_EQ(entries[3]->half, nullptr);

    // Dropped unfinished, by Cancel or with its owner, a preload leaves the entries unloaded; they
    // load at their first use as before.
    std::vector<std::unique_ptr<YBitmapSetEntry>> dropped = makeEntries();
    preload.Start(listOf(dropped));
    preload.Cancel();
    EXPECT_FALSE(preload.IsPending());
    {
        YImagePreload gone;
        gone.Start(listOf(dropped));
    }
    for (const auto& entry : dropped)
    {
        EXPECT_FALSE(entry->loaded);
        EXPECT_EQ(entry->bitmap.GetPixels(), nullptr);
    }
    EXPECT_EQ(dropped[3]->GetBitmap().GetPixels()[0], 0xFF000003u);
    // A second start finishes the first job before taking the new entries.
    std::vector<std::unique_ptr<YBitmapSetEntry>> first = makeEntries();
    std::vector<std::unique_ptr<YBitmapSetEntry>> second = makeEntries();
    preload.Start(listOf(first));
    preload.Start(listOf(second));
    for (const auto& entry : first)
        EXPECT_TRUE(entry->loaded);
    preload.Finish();
    for (const auto& entry : second)
        EXPECT_TRUE(entry->loaded);
}

TEST_F(YBitmapSetTest, AdjustedVariantsAreSharedCopies)
{
    WriteImage("tint.png", 2, 2, 0xFF0000FFu);
    YImageAdjustment red;
    red.enabled = true;
    red.color = 0xFFFF0000u;
    YBitmapSet first;
    ASSERT_TRUE(first.AddImage(YString("tint"), &ownMap, red, folder));
    YBitmapSet second;
    ASSERT_TRUE(second.AddImage(YString("tint"), &ownMap, red, folder));
    YBitmapSetEntry* entry = first.GetVariants()[0];
    EXPECT_EQ(entry, second.GetVariants()[0]);
    ASSERT_NE(entry->source, nullptr);
    EXPECT_EQ(entry->bitmap.GetWidth(), 2); // known before loading
    EXPECT_EQ(entry->GetBitmap().GetPixels()[0], 0xFFFF0000u);
    EXPECT_EQ(entry->source->GetBitmap().GetPixels()[0], 0xFF0000FFu);

    // Equal names are kept side by side in a map.
    ownMap.Insert(YString("twice"), new YBitmapSetEntry());
    ownMap.Insert(YString("TWICE"), new YBitmapSetEntry());
    EXPECT_NE(ownMap.FindValue(YString("twice")), nullptr);
    EXPECT_EQ(ownMap.Count(), 4);
}

} // namespace
} // namespace corvale
