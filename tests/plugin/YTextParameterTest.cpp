/*
 * Checks two parameter kinds that hold no ordinary number: a text parameter, with its flags,
 * displayed name, storage and reading from another thread, and a tab parameter that heads a panel
 * and is never stored. Setup comes first in each test, as it assigns the flags and starting
 * values. Store then works in either direction, with the context's mode deciding whether the text
 * is written to the element or read from it.
 */
#include "plugin/parameters/YSectionTabParameter.h"
#include "plugin/parameters/YTextParameter.h"

#include "ParameterTestSupport.h"
#include "io/YXMLNode.h"

#include <gtest/gtest.h>

#include <atomic>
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
        // Only kind 2 leaves kNotListed clear. An unknown kind such as 7 ends up like kind 0.
        bool listed;
    } cases[] = {{0, 0, false}, {1, YTextParameter::kFolderPath, false}, {2, YTextParameter::kFilePath, true},
                 {7, 0, false}};
    for (const auto& c : cases)
    {
        YParameterOwner owner;
        YTextParameter text;
        // Set beforehand so that the check below proves Setup clears it.
        text.Flags |= YParameterBase::kFollowsControl;
        text.Setup(&owner, Y("Algorithm"), Y("AlgorithmL1"), YTinyString(), Y("reverb"), c.kind, 5);
        // This is the parameter's own kind, the same for every case; the kind passed to Setup
        // shows only in kindBits and the flags.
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
    // Both slash directions end a folder, and only the last extension goes: "Hall.large.txt" shows
    // "Hall.large". In "a.b/c" the dot belongs to the folder, so "c" stays whole.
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
        // The normalized value has no influence; the current text is shown whatever number is
        // passed.
        EXPECT_TRUE(text.NormalizedToText(0.5) == c.shown) << c.text;
    }
}

TEST(YTextParameterTest, StoresTheTextAndAnnouncesALoadedChange)
{
    YTextParameter text;
    text.Setup(nullptr, Y("Algorithm"), Y("AlgorithmL1"), YTinyString(), Y("reverb"), 0, 0);
    // The result tells whether the text changed, so setting the same text again answers false.
    ASSERT_TRUE(text.SetText(Y("comb(0.5)")));
    EXPECT_FALSE(text.SetText(Y("comb(0.5)")));

    YXMLNode element("State");
    YStoreContext storing(YStoreContext::kStoring, &element);
    text.Store(storing, false);
    ASSERT_EQ(element.GetAttributeCount(), 1);

    YTextParameter loaded;
    loaded.Setup(nullptr, Y("Algorithm"), Y("AlgorithmL1"), YTinyString(), Y("reverb"), 0, 0);
    test::EventCounter counter;
    // Listening starts after Setup, so the count covers the load alone.
    counter.Listen(loaded);
    YStoreContext loading(YStoreContext::kNewFormat, &element);
    loaded.Store(loading, false);
    EXPECT_TRUE(loaded.GetText() == "comb(0.5)");
    EXPECT_EQ(counter.changed, 1);

    // A state without the key loads an empty text.
    YXMLNode empty("State");
    YStoreContext loadingEmpty(YStoreContext::kNewFormat, &empty);
    loaded.Store(loadingEmpty, false);
    // Neither the "comb(0.5)" loaded before nor the "reverb" given to Setup survives.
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
    // This equals the starting text, so a copy made before the first write passes too. The second
    // text differs in length and letters, so a mixture of both matches neither.
    const YString first = Y("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    const YString second = Y("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // The last round has i = 1999, which is odd, so the first text is the one left at the end.
        for (int32_t i = 0; i < 2000; ++i)
            text.SetText((i & 1) != 0 ? first : second);
        stop = true;
    });
    // Not asserted, because how many copies succeed depends on how the threads are scheduled.
    int32_t copies = 0;
    while (!stop)
    {
        YString copy;
        if (text.TryCopyText(copy))
        {
            ++copies;
            EXPECT_TRUE(copy == first || copy == second);
        }
    }
    writer.join();
    YString last;
    // The writer has been joined, so nothing competes for the text and this copy has to succeed.
    EXPECT_TRUE(text.TryCopyText(last));
    EXPECT_TRUE(last == first);
    (void)copies;
}

TEST(YTabParameterTest, SetupMakesAnUnstoredPanelHead)
{
    YParameterOwner owner;
    YTabParameter tab;
    // Setup overwrites what is assigned here: the flags end as 0xFA and the index as 0.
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

    // The index is no longer at its starting value, and still Store writes no attribute.
    tab.tabIndex = 2;
    YXMLNode element("State");
    YStoreContext storing(YStoreContext::kStoring, &element);
    tab.Store(storing, true);
    EXPECT_EQ(element.GetAttributeCount(), 0);
}

} // namespace
} // namespace corvale
