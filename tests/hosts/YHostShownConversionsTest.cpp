/*
 * Checks two stores of shown texts, first on one thread for what they keep, cut and drop, then
 * with one writer against three readers. The threaded tests store a text before any thread starts,
 * so a reader has no excuse for a miss. Readers count misses in an atomic and run until the writer
 * sets done; the count is compared after every thread is joined.
 */
#include "hosts/YHostShownValues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace corvale
{

namespace
{

using Conversions = YHostShownConversions<char16_t, 7, 3>;

// Turns a failed lookup into a text that no test stores, so hits and misses can be compared in the
// same way.
std::u16string FoundText(const Conversions& conversions, int32_t index, double value)
{
    // Seven characters, the length given to Conversions, and the terminator.
    char16_t text[8];
    return conversions.FindText(index, value, text) ? std::u16string(text) : std::u16string(u"(none)");
}

} // namespace

TEST(YHostShownConversionsTest, KeepsTheLatestTextsOfEachValueAndDropsTheOldestFirst)
{
    Conversions conversions;
    conversions.Reset(2);
    EXPECT_EQ(FoundText(conversions, 0, 0.5), u"(none)");
    conversions.Store(0, 0.25, u"25 %");
    conversions.Store(0, 0.5, u"50 %");
    conversions.Store(1, 0.5, u"-6 dB");
    // The same value again replaces its own entry; a float's rounding of it finds it.
    conversions.Store(0, 0.25, u"25.0 %");
    conversions.Store(0, 0.75, u"a long text");
    EXPECT_EQ(FoundText(conversions, 0, 0.25), u"25.0 %");
    EXPECT_EQ(FoundText(conversions, 0, double(0.5f)), u"50 %");
    // The eleven characters stored come back cut to the first seven, the space included.
    EXPECT_EQ(FoundText(conversions, 0, 0.75), u"a long ");
    EXPECT_EQ(FoundText(conversions, 1, 0.5), u"-6 dB");
    EXPECT_TRUE(conversions.HasText(0, 0.75));
    EXPECT_FALSE(conversions.HasText(1, 0.25));

    double value = -1.0;
    EXPECT_TRUE(conversions.FindValue(0, u"50 %", value));
    EXPECT_EQ(value, 0.5);
    // The whole text has to match: the beginning of "50 %" finds nothing, and value keeps its
    // earlier result.
    EXPECT_FALSE(conversions.FindValue(0, u"50", value));
    EXPECT_EQ(value, 0.5);
    // A fourth value takes the place of the first one kept (0.25), then of the next (0.5).
    conversions.Store(0, 1.0, u"100 %");
    // Replacing the text of 0.25 did not renew its age. Index 0 held 0.25, 0.5 and 0.75 in that
    // order, so 1.0 pushes out 0.25 although its text was written after that of 0.5.
    EXPECT_EQ(FoundText(conversions, 0, 0.25), u"(none)");
    EXPECT_EQ(FoundText(conversions, 0, 0.5), u"50 %");
    conversions.Store(0, 0.0, u"0 %");
    EXPECT_EQ(FoundText(conversions, 0, 0.5), u"(none)");
    EXPECT_EQ(FoundText(conversions, 0, 1.0), u"100 %");
    EXPECT_EQ(FoundText(conversions, 0, 0.0), u"0 %");

    // Indices without room hold nothing and take nothing.
    conversions.Store(2, 0.5, u"x");
    conversions.Store(-1, 0.5, u"x");
    // Reset(2) made room for indices 0 and 1 only.
    EXPECT_EQ(FoundText(conversions, 2, 0.5), u"(none)");
    EXPECT_FALSE(conversions.FindValue(-1, u"x", value));
}

TEST(YHostShownConversionsTest, ReadersOnManyThreadsAlwaysFindAKeptTextWhileOneStores)
{
    Conversions conversions;
    conversions.Reset(1);
    conversions.Store(0, 0.5, u"half");
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // Two values alternate within room for three, so 0.5 is never pushed out, only rewritten
        // with the same text.
        for (int i = 0; i < 20000; ++i)
            conversions.Store(0, i % 2 == 0 ? 0.25 : 0.5, i % 2 == 0 ? u"quarter" : u"half");
        done = true;
    });
    std::atomic<int> misses{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            while (!done)
            {
                const std::u16string text = FoundText(conversions, 0, 0.5);
                if (text != u"half")
                    ++misses;
            }
        });
    // The writer goes first because its done flag ends the readers' loops.
    writer.join();
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(misses.load(), 0);
}

// The VST2 adapter's texts: a reader meeting another reader or a store still finds the kept text.
TEST(YHostShownValuesTest, ReadersOnManyThreadsAlwaysFindTheKeptTextWhileOneStores)
{
    YHostShownValues<7> shown;
    shown.Reset(2);
    char text[8];
    // A text not stored since Reset loads as empty.
    shown.LoadText(YHostShownValues<7>::kDisplay, 0, text);
    EXPECT_STREQ(text, "");
    shown.StoreText(YHostShownValues<7>::kDisplay, 0, "a long text");
    shown.LoadText(YHostShownValues<7>::kDisplay, 0, text);
    EXPECT_STREQ(text, "a long ");
    shown.StoreText(YHostShownValues<7>::kUnit, 1, "dB");
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i)
            shown.StoreText(YHostShownValues<7>::kUnit, 1, i % 2 == 0 ? "dB" : "Hz");
        done = true;
    });
    std::atomic<int> misses{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            char found[8];
            while (!done)
            {
                shown.LoadText(YHostShownValues<7>::kUnit, 1, found);
                // Either text is right while the writer alternates; a mixture or an empty text
                // counts as a miss.
                if (std::strcmp(found, "dB") != 0 && std::strcmp(found, "Hz") != 0)
                    ++misses;
                // Nothing writes this text during the run, so stores to the other one must leave
                // it whole.
                shown.LoadText(YHostShownValues<7>::kDisplay, 0, found);
                if (std::strcmp(found, "a long ") != 0)
                    ++misses;
            }
        });
    writer.join();
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(misses.load(), 0);
}

} // namespace corvale
