/*
 * Checks the way from a late generator's text to its node tree and to the status shown for it.
 * PrepareText fills in params and expressions, Parse decides between rebuilding, resetting and
 * keeping the tree, and Setup and Update bring a generator in line with its switch, inputs and
 * settings. A text that fails there ends as a status message, not as an exception from Setup or
 * Update. YLateStatus hands each message over once, also between threads, and
 * FormatLateStatusMarkup turns an error into display markup.
 */
#include "modules/YReverbLateGenerator.h"

#include "core/YException.h"
#include "ModulesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace corvale
{
namespace reverb_late_generator_test
{
namespace
{

using test::modules::Text;

YString Y(const char* text) { return YString(YTextRef::FromBytes(text)); }

// param1 lands in params[0], the value that $1 stands for; the other params keep their defaults.
YLateBuildInputs Inputs(const char* text, double param1 = 0.0)
{
    YLateBuildInputs inputs;
    inputs.text = Y(text);
    inputs.complexity = 4;
    inputs.params[0] = param1;
    return inputs;
}

YNodeSettings Settings(int32_t channels = 2)
{
    YNodeSettings settings;
    settings.sampleRate = 48000.0;
    settings.channelCount = channels;
    settings.seed = 7;
    return settings;
}

TEST(YReverbLateGeneratorTest, TextPreparationSubstitutesParamsThenExpressions)
{
    // Params go in first, with four decimals, so {$2+1} becomes {1.0000+1} and then 2.0000. A
    // param name has one digit: $12 is $1 followed by a plain 2, giving 0.50002. A value that
    // rounds to zero loses its minus sign, and a closing brace without an opening one stays as
    // text.
    const struct
    {
        const char* text;
        double params[3];
        const char* prepared;
    } cases[] = {
        {"comb($1)", {0.5, 0, 0}, "comb(0.5000)"},
        {"comb($1)", {-1.0, 0, 0}, "comb(-1.0000)"},
        {"comb($1)", {-0.0000001, 0, 0}, "comb(0.0000)"},
        {"$12", {0.5, 0, 0}, "0.50002"},
        {"$1$1;$3", {1.0, 0, 2.25}, "1.00001.0000;2.2500"},
        {"{1/4}", {0, 0, 0}, "0.2500"},
        {"{$2+1}", {0, 1.0, 0}, "2.0000"},
        {"a{1}b{2+2}c", {0, 0, 0}, "a1.0000b4.0000c"},
        {"{$1+1}}", {0.5, 0, 0}, "1.5000}"},
        {"reverb", {0, 0, 0}, "reverb"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text(YReverbLateGenerator::PrepareText(Y(c.text), c.params)), c.prepared);
    }
    const double none[3] = {0, 0, 0};
    // An expression left open and an empty one both throw. Setup and Update turn that into status
    // text, but a direct caller has to catch it.
    EXPECT_THROW(YReverbLateGenerator::PrepareText(Y("comb({1/2"), none), YException);
    EXPECT_THROW(YReverbLateGenerator::PrepareText(Y("{}"), none), YException);
}

TEST(YReverbLateGeneratorTest, BuildDecisionRebuildsResetsOrKeeps)
{
    auto generator = std::make_unique<YReverbLateGenerator>();
    EXPECT_TRUE(generator->Parse(Inputs("reverb")));
    ASSERT_TRUE(generator->HasTree());
    // Kept only to compare addresses: the same root pointer after a call means the tree was kept
    // or reset in place.
    const YAlgorithmNode* tree = generator->algorithm.root.get();

    // Unchanged, a letter-case change and a Param change below 1e-10 keep the tree.
    EXPECT_FALSE(generator->Parse(Inputs("reverb")));
    EXPECT_FALSE(generator->Parse(Inputs("Reverb")));
    EXPECT_FALSE(generator->Parse(Inputs("reverb", 5e-11)));
    EXPECT_EQ(generator->algorithm.root.get(), tree);

    // Panic resets the same tree, each time it changes.
    YLateBuildInputs panic = Inputs("reverb");
    panic.panic = 1;
    EXPECT_TRUE(generator->Parse(panic));
    EXPECT_FALSE(generator->Parse(panic));
    EXPECT_TRUE(generator->Parse(Inputs("reverb")));
    EXPECT_EQ(generator->algorithm.root.get(), tree);

    // A Param change of 1e-10 rebuilds; so do Complexity and text changes.
    EXPECT_TRUE(generator->Parse(Inputs("reverb", 1e-10)));
    // Repeats 1e-10 so that Complexity is the one input that differs from the call before.
    YLateBuildInputs complexity = Inputs("reverb", 1e-10);
    complexity.complexity = 8;
    EXPECT_TRUE(generator->Parse(complexity));
    EXPECT_TRUE(generator->Parse(Inputs("comb")));
    EXPECT_TRUE(generator->HasTree());

    // An empty text gives no tree and no message.
    EXPECT_TRUE(generator->Parse(Inputs("  \n")));
    // Two spaces and a line break count as empty; Parse returned true because the earlier tree was
    // dropped.
    EXPECT_FALSE(generator->HasTree());
    EXPECT_TRUE(generator->GetStatusText().IsEmpty());
}

TEST(YReverbLateGeneratorTest, FailuresBecomeTheStatusTextAndSilenceOnlyThatGenerator)
{
    const char* failing[] = {"nonsense(", "comb({1/2", "{}"};
    for (const char* text : failing)
    {
        SCOPED_TRACE(text);
        auto generator = std::make_unique<YReverbLateGenerator>();
        generator->Update(true, Inputs("reverb"), Settings());
        ASSERT_EQ(generator->head.active, 1);
        YString taken;
        // A successful build publishes too: an empty text, which lets a reader clear an older
        // message.
        EXPECT_TRUE(generator->GetStatus().TakeNew(taken));
        EXPECT_TRUE(taken.IsEmpty());

        EXPECT_NO_THROW(generator->Update(true, Inputs(text), Settings()));
        EXPECT_EQ(generator->head.active, 0);
        EXPECT_FALSE(generator->HasTree());
        const std::string message = Text(generator->GetStatusText());
        EXPECT_FALSE(message.empty());
        ASSERT_TRUE(generator->GetStatus().TakeNew(taken));
        EXPECT_EQ(Text(taken), message);
        EXPECT_FALSE(generator->GetStatus().TakeNew(taken));

        // Other settings do not retry the parse; the message stays.
        YNodeSettings longer = Settings();
        longer.decayTimeSeconds = 3.0;
        generator->Update(true, Inputs(text), longer);
        EXPECT_EQ(generator->head.active, 0);
        EXPECT_EQ(Text(generator->GetStatusText()), message);
        // The old message published again would count as new here, so false shows that nothing was
        // published.
        EXPECT_FALSE(generator->GetStatus().TakeNew(taken));

        // A new text does.
        generator->Update(true, Inputs("reverb"), Settings());
        EXPECT_EQ(generator->head.active, 1);
        EXPECT_TRUE(generator->GetStatusText().IsEmpty());
    }
    YLateBuildInputs expression = Inputs("comb({)");
    auto generator = std::make_unique<YReverbLateGenerator>();
    uint64_t seed = 0x27659335;
    // The brace is never closed, so the text fails, yet Setup still has to size the modulation and
    // channel sets to the two channels.
    EXPECT_NO_THROW(generator->Setup(240, seed, true, expression, Settings()));
    EXPECT_EQ(generator->head.active, 0);
    EXPECT_EQ(generator->head.modulation.Count(), 2);
    EXPECT_EQ(generator->algorithm.channels.Count(), 2);
}

TEST(YReverbLateGeneratorTest, SetupAndUpdateFollowTheSwitchAndChannelCount)
{
    auto generators = std::make_unique<YReverbLateGenerator[]>(3);
    uint64_t seed = 0x27659335;
    // Only generator 0 is switched on. Generator 1 ends up with both channels but no tree, since
    // being off keeps its text from being built.
    for (int32_t i = 0; i < 3; ++i)
        generators[i].Setup(240, seed, i == 0, Inputs("reverb"), Settings());
    EXPECT_EQ(generators[0].head.active, 1);
    EXPECT_TRUE(generators[0].HasTree());
    EXPECT_EQ(generators[1].head.active, 0);
    EXPECT_FALSE(generators[1].HasTree());
    ASSERT_EQ(generators[0].algorithm.channels.Count(), 2);
    EXPECT_EQ(generators[0].algorithm.channels[1]->settings.sampleRate, 48000.0);
    EXPECT_EQ(generators[1].algorithm.channels.Count(), 2);

    // Off keeps the tree; on again hands it every channel without a rebuild.
    const YAlgorithmNode* tree = generators[0].algorithm.root.get();
    generators[0].Update(false, Inputs("reverb"), Settings());
    EXPECT_EQ(generators[0].head.active, 0);
    EXPECT_EQ(generators[0].algorithm.root.get(), tree);
    generators[0].Update(true, Inputs("reverb"), Settings());
    EXPECT_EQ(generators[0].head.active, 1);
    EXPECT_EQ(generators[0].algorithm.root.get(), tree);

    // A set-up with fewer channels shrinks the value sets and gives them fresh snapshots first.
    generators[0].Setup(240, seed, true, Inputs("reverb"), Settings(1));
    EXPECT_EQ(generators[0].algorithm.channels.Count(), 1);
    EXPECT_EQ(generators[0].algorithm.root.get(), tree);
    // Update alone must follow the channel count as well, down to zero.
    generators[0].Update(true, Inputs("reverb"), Settings(0));
    EXPECT_EQ(generators[0].algorithm.channels.Count(), 0);
}

TEST(YReverbLateGeneratorTest, StatusHandoffNeverShowsAHalfWrittenText)
{
    YLateStatus status;
    YString taken;
    EXPECT_FALSE(status.TakeNew(taken));
    // The second Publish replaces the first before anyone took it: a reader gets the latest text,
    // not a queue of them.
    status.Publish(Y("first"));
    status.Publish(Y("second"));
    ASSERT_TRUE(status.TakeNew(taken));
    EXPECT_EQ(Text(taken), "second");
    EXPECT_FALSE(status.TakeNew(taken));

    // Texts of one repeated letter and a length tied to it: a torn read would mix them.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int32_t i = 0; i < 20000; ++i)
        {
            // The length follows the letter: i = 2 publishes "ccc", i = 25 twenty-six times z, and
            // i = 26 starts again with "a".
            const char letter = char('a' + i % 26);
            status.Publish(YString(YTextRef::FromBytes(std::string(size_t(1 + i % 26), letter).c_str())));
        }
        done = true;
    });
    int32_t reads = 0;
    for (;;)
    {
        // Must be read before TakeNew. If done is already set, the last Publish is over, so a
        // TakeNew that finds nothing means that nothing is left. Read afterwards, the writer could
        // publish and finish between the two steps, and the last text would be missed.
        const bool finished = done.load();
        if (!status.TakeNew(taken))
        {
            if (finished)
                break;
            continue;
        }
        ++reads;
        const std::string text = Text(taken);
        ASSERT_FALSE(text.empty());
        ASSERT_EQ(text, std::string(size_t(text[0] - 'a' + 1), text[0]));
    }
    writer.join();
    EXPECT_GT(reads, 0);
}

} // namespace
} // namespace reverb_late_generator_test
} // namespace corvale

namespace corvale
{
namespace reverb_late_generator_test
{
namespace
{

// A short text whose nodes ask for many delays crowded at the start of the prime table (found by
// the fuzz target, which took minutes on it): the channels are configured at once.
TEST(YReverbLateGeneratorTest, ManyCrowdedDelaysAreDrawnAtOnce)
{
    YLateBuildInputs inputs;
    inputs.text = YString(YTextRef::FromBytes("3[[6[22B#R#R("));
    inputs.complexity = 25;
    inputs.params[0] = -8.0;
    YNodeSettings settings;
    settings.sampleRate = 2000.0;
    settings.channelCount = 2;
    settings.seed = 91;
    settings.blockCount = 25;
    auto generator = std::make_unique<YReverbLateGenerator>();
    uint64_t seed = 0x27659335;
    generator->Setup(10, seed, true, inputs, settings);
    ASSERT_TRUE(generator->HasTree());
    ASSERT_EQ(generator->algorithm.channels.Count(), 2);
    // More than 100 delays in one channel show that the crowded case was reached. No time is
    // measured; a slow draw shows only as a long test run.
    EXPECT_GT(generator->algorithm.channels[0]->delays.Count(), 100);
}

TEST(YLateStatusTest, StatusMarkupShowsOkOrTheErrorWithItsTagCharactersEscaped)
{
    struct Case
    {
        const char* error;
        const char* markup;
    };
    // Characters of the error are escaped exactly once: the ampersand that an escaped angle
    // bracket brings in must not be escaped again. Left as it is, the colour tag inside the last
    // error would act as markup instead of being shown.
    const Case cases[] = {
        {"", "Status: <cgreen>Ok"},
        {"Unknown name x", "Status: <cred>Unknown name x"},
        {"Expected '>' in <cgreen>a&b", "Status: <cred>Expected '&gt;' in &lt;cgreen&gt;a&amp;b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatLateStatusMarkup(YString(c.error)), YString(c.markup)) << c.error;
}

} // namespace
} // namespace reverb_late_generator_test
} // namespace corvale
