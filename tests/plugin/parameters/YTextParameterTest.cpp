/*
 * Checks a parameter whose value is a text, and a tab parameter that heads a panel without being
 * saved. For kind 2 the text is a file path, and RescanFiles lists the matching files in its
 * folder, after which a normalized value from 0 to 1 selects among them. The text and the list are
 * shared between the editor's thread and host calls, so TryCopyText and the host calls give up
 * when they cannot have access at once.
 */
#include "plugin/parameters/YSectionTabParameter.h"
#include "plugin/parameters/YTextParameter.h"

#include "plugin/ParameterTestSupport.h"
#include "io/files/YFileMask.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "support/YRealtimeChecker.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace corvale
{
namespace
{

YString Y(const char* text) { return YString(YTextRef::FromBytes(text)); }

TEST(YTextParameterTest, SetupFlagsByKind)
{
    const struct
    {
        int32_t kind;
        uint8_t bits;
        bool listed;
    } cases[] = {{0, 0, false}, {1, YTextParameter::kFolderPath, false}, {2, YTextParameter::kFilePath, true},
                 {7, 0, false}};
    for (const auto& c : cases)
    {
        YParameterOwner owner;
        YTextParameter text;
        text.Flags |= YParameterBase::kFollowsControl;
        text.Setup(&owner, Y("Algorithm"), Y("AlgorithmL1"), YTinyString(), Y("reverb"), c.kind, 5);
        // The kind passed in decides kindBits and the listing; GetKind stays 6 for all four.
        EXPECT_EQ(text.GetKind(), 6);
        EXPECT_EQ(text.kindBits, c.bits) << c.kind;
        EXPECT_EQ((text.Flags & YParameterBase::kNotListed) == 0, c.listed) << c.kind;
        EXPECT_NE(text.Flags & YParameterBase::kImmediate, 0u);
        EXPECT_EQ(text.Flags & YParameterBase::kFollowsControl, 0u);
        EXPECT_EQ(text.extraValue, 5);
        EXPECT_TRUE(text.GetText() == "reverb");
        ASSERT_EQ(owner.GetOwnedParameters().Count(), 1);
    }
}

TEST(YTextParameterTest, ValueTextIsTheFileNameWithoutFolderAndExtension)
{
    // Both kinds of slash end the folder part and just the last dot starts the extension:
    // "Hall.large.txt" gives "Hall.large", while the dot in "a.b/c" belongs to the folder and cuts
    // nothing.
    const struct
    {
        const char* text;
        const char* shown;
    } cases[] = {{"reverb", "reverb"},
                 {"C:\\Lib\\Hall.large.txt", "Hall.large"},
                 {"lib/room", "room"},
                 {"a.b/c", "c"},
                 {"dir/", ""},
                 {"", ""}};
    for (const auto& c : cases)
    {
        YTextParameter text;
        text.Setup(nullptr, Y("Algorithm"), Y("A"), YTinyString(), Y(c.text), 0, 0);
        EXPECT_TRUE(text.GetValueText() == c.shown) << c.text;
        EXPECT_TRUE(text.NormalizedToText(0.5) == c.shown) << c.text;
    }
}

TEST(YTextParameterTest, StoresTheTextAndAnnouncesALoadedChange)
{
    YTextParameter text;
    text.Setup(nullptr, Y("Algorithm"), Y("AlgorithmL1"), YTinyString(), Y("reverb"), 0, 0);
    ASSERT_TRUE(text.SetText(Y("comb(0.5)")));
    // SetText returns whether the text changed, so repeating it gives false.
    EXPECT_FALSE(text.SetText(Y("comb(0.5)")));

    YXMLNode element("State");
    YStoreContext storing(YStoreContext::kStoring, &element);
    text.Store(storing, false);
    ASSERT_EQ(element.GetAttributeCount(), 1);

    YTextParameter loaded;
    loaded.Setup(nullptr, Y("Algorithm"), Y("AlgorithmL1"), YTinyString(), Y("reverb"), 0, 0);
    test::EventCounter counter;
    counter.Listen(loaded);
    YStoreContext loading(YStoreContext::kNewFormat, &element);
    loaded.Store(loading, false);
    EXPECT_TRUE(loaded.GetText() == "comb(0.5)");
    EXPECT_EQ(counter.changed, 1);

    // A state without the key loads an empty text.
    YXMLNode empty("State");
    YStoreContext loadingEmpty(YStoreContext::kNewFormat, &empty);
    loaded.Store(loadingEmpty, false);
    EXPECT_TRUE(loaded.GetText().IsEmpty());

    // "~" keeps the text out of the state.
    YTextParameter hidden;
    hidden.Setup(nullptr, Y("Algorithm"), Y("~"), YTinyString(), Y("reverb"), 0, 0);
    YXMLNode none("State");
    YStoreContext storingNone(YStoreContext::kStoring, &none);
    hidden.Store(storingNone, false);
    EXPECT_EQ(none.GetAttributeCount(), 0);
}

TEST(YTextParameterTest, TryCopyNeverWaitsAndSeesWholeTexts)
{
    YTextParameter text;
    text.Setup(nullptr, Y("Algorithm"), Y("A"), YTinyString(), Y("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"), 0, 0);
    // Different letters and lengths make any mixture of the two recognisable as neither.
    const YString first = Y("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    const YString second = Y("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // The last pass has i = 1999, which is odd, so the text ends as first.
        for (int32_t i = 0; i < 2000; ++i)
            text.SetText((i & 1) != 0 ? first : second);
        stop = true;
    });
    int32_t copies = 0;
    while (!stop)
    {
        YString copy;
        // A failed try is a valid outcome while the writer is busy, so it is skipped, and the
        // number of copies is not checked.
        if (text.TryCopyText(copy))
        {
            ++copies;
            EXPECT_TRUE(copy == first || copy == second);
        }
    }
    writer.join();
    YString last;
    // With the writer joined nobody competes for the text, so this try has to succeed.
    EXPECT_TRUE(text.TryCopyText(last));
    EXPECT_TRUE(last == first);
    (void)copies;
}

TEST(YTabParameterTest, SetupMakesAnUnstoredPanelHead)
{
    YParameterOwner owner;
    YTabParameter tab;
    // Values unlike the expected ones show that Setup overwrites both: 0xC5 has bits 0 and 2 set,
    // which are clear in the 0xFA checked below.
    tab.tabFlags = 0xC5;
    tab.tabIndex = 3;
    tab.Setup(&owner, Y("LR 3"));
    EXPECT_EQ(tab.GetKind(), 8);
    EXPECT_TRUE(YString(tab.Name) == "LR 3");
    EXPECT_TRUE(tab.ShortName.IsEmpty());
    EXPECT_TRUE(tab.Description.IsEmpty());
    EXPECT_EQ(tab.Flags & YParameterBase::kStored, 0u);
    EXPECT_NE(tab.Flags & YParameterBase::kNotListed, 0u);
    EXPECT_EQ(tab.tabFlags, 0xFA);
    EXPECT_EQ(tab.tabSetting, 4);
    EXPECT_EQ(tab.tabIndex, 0);
    EXPECT_EQ(owner.GetOwnedParameters().Count(), 1);

    tab.tabIndex = 2;
    YXMLNode element("State");
    YStoreContext storing(YStoreContext::kStoring, &element);
    tab.Store(storing, true);
    EXPECT_EQ(element.GetAttributeCount(), 0);
}

// A file-kind parameter over a folder of its own below the temporary folder.
class YTextParameterFilesTest : public testing::Test
{
protected:
    YTextParameterFilesTest()
        : folder(std::filesystem::temp_directory_path() / ("corvale_textfiles_" + std::to_string(::getpid())))
    {
        // The process id keeps concurrent runs apart; the removal clears what an earlier run with
        // the same id may have left, which would upset the file counts.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "Sub");
        mask.AddFilter(Y("Impulses"), Y("wav"));
        // The last argument carries the mask's address as an integer, so the parameter refers to
        // the fixture's mask. As members are destroyed in reverse order, mask must stay declared
        // before text to outlive it.
        text.Setup(nullptr, Y("Impulse"), Y("IR"), YTinyString(), Y("Sub/2.wav"), 2,
                   int64_t(reinterpret_cast<intptr_t>(&mask)));
        text.baseFolder = YString(folder.u16string());
    }
    ~YTextParameterFilesTest() override { std::filesystem::remove_all(folder); }
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // call returns.
    void Touch(const char* name) { std::ofstream(folder / "Sub" / name) << "x"; }

    std::filesystem::path folder;
    YFileMask mask;
    YTextParameter text;
};

TEST_F(YTextParameterFilesTest, TheValueStepsThroughTheScannedFilesInNaturalOrder)
{
    // An empty folder: nothing to step to.
    text.RescanFiles();
    EXPECT_TRUE(text.NormalizedToText(0.5) == "Undefined");
    EXPECT_EQ(text.GetNormalizedValue(), 0.0);
    EXPECT_FALSE(text.SetNormalizedValue(1.0));

    for (const char* name : {"10.wav", "1.wav", "2.wav", "notes.txt"})
        Touch(name);
    // A folder with a matching name must not be listed, and notes.txt fails the mask, which leaves
    // three files.
    std::filesystem::create_directories(folder / "Sub" / "folder.wav");
    text.SetText(Y("Sub/other.wav"));
    text.RescanFiles();
    EXPECT_EQ(text.GetFileList().Count(), 3);
    // The current file is not there: the first one counts as selected.
    EXPECT_EQ(text.GetSelectedIndex(), 0);
    EXPECT_EQ(text.GetNormalizedValue(), 0.0);

    struct Case
    {
        double value;
        const char* file;
        const char* shown;
    };
    // The value is scaled by the count minus one and rounded: 0.5 * 2 = 1 picks 2.wav, 0.76 * 2 =
    // 1.52 rounds to 2 and picks 10.wav. Natural order puts 10 after 2. Each case picks another
    // file than the one before, which SetNormalizedValue needs to return true.
    const Case cases[] = {{0.5, "Sub/2.wav", "2"}, {1.0, "Sub/10.wav", "10"}, {0.0, "Sub/1.wav", "1"},
                          {0.76, "Sub/10.wav", "10"}};
    for (const Case& c : cases)
    {
        EXPECT_TRUE(text.NormalizedToText(c.value) == c.shown) << c.value;
        EXPECT_TRUE(text.SetNormalizedValue(c.value)) << c.value;
        EXPECT_TRUE(text.GetText() == c.file) << c.value;
    }
    EXPECT_EQ(text.GetNormalizedValue(), 1.0);
    // 0.9 * 2 = 1.8 rounds to the file already selected, so nothing changes.
    EXPECT_FALSE(text.SetNormalizedValue(0.9));

    // Host and audio-side calls use the list as scanned: a new file shows after a GUI rescan only.
    Touch("30.wav");
    EXPECT_TRUE(text.NormalizedToText(1.0) == "10");
    text.SetText(Y("Sub/1.wav"));
    text.RescanFiles();
    EXPECT_TRUE(text.NormalizedToText(1.0) == "30");
    EXPECT_EQ(text.GetSelectedIndex(), 0);
}

TEST_F(YTextParameterFilesTest, TheCustomPathIsStoredOnlyWhenOn)
{
    for (const bool custom : {false, true})
    {
        text.customPath = custom;
        YXMLNode state("State");
        YStoreContext storing(YStoreContext::kStoring, &state);
        text.Store(storing, false);
        // The key is "#", the short name "IR" and "CustomPath"; it exists only when the flag is
        // on, so its absence has to load as off.
        EXPECT_EQ(state.FindAttribute(YHashedName("#IRCustomPath")) != nullptr, custom);
        text.customPath = !custom;
        YStoreContext loading(YStoreContext::kNewFormat, &state);
        text.Store(loading, false);
        EXPECT_EQ(text.customPath, custom);
    }
    // When on, the text is taken as the whole path; when off, it is relative to baseFolder.
    text.customPath = true;
    text.SetText(Y("/abs/file.wav"));
    EXPECT_TRUE(text.GetFullPath() == "/abs/file.wav");
    text.customPath = false;
    text.SetText(Y("Sub/2.wav"));
    EXPECT_TRUE(text.GetFullPath() == YString((folder / "Sub" / "2.wav").u16string()));
}

TEST_F(YTextParameterFilesTest, HostCallsNeitherScanNorWaitWhileTheEditorRescans)
{
    for (const char* name : {"1.wav", "2.wav", "3.wav"})
        Touch(name);
    text.RescanFiles();
    std::atomic<bool> stop{false};
    // The editor's side keeps listing the folder (each text change asks for a new scan).
    std::thread editor([&] {
        for (int32_t i = 0; !stop; ++i)
        {
            text.SetText(Y((i & 1) != 0 ? "Sub/1.wav" : "Sub/3.wav"));
            text.RescanFiles();
        }
    });
    int32_t taken = 0;
    {
        // The inner scope ends the checker before the join, which does wait.
        test::YRealtimeChecker checker;
        // At least 20,000 calls, and on until one was taken: under a slow build (the thread
        // checker) the editor's scans can hold the lock through the first 20,000 tries.
        for (int32_t i = 0; i < 20000 || (taken == 0 && i < 4000000); ++i)
        {
            // The values 0, 0.5 and 1 select the three files in turn. False means either that
            // access was refused or that the file is already selected, so only true counts as
            // taken.
            taken += text.SetNormalizedValue((i % 3) * 0.5) ? 1 : 0;
            const double value = text.GetNormalizedValue();
            ASSERT_TRUE(value >= 0.0 && value <= 1.0);
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    stop = true;
    editor.join();
    EXPECT_GT(taken, 0);
}

} // namespace
} // namespace corvale
