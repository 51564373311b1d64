#include "processors/reverb/YReverbLateGenerator.h"

#include "core/YException.h"
#include "processors/ModulesTestSupport.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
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
    EXPECT_THROW(YReverbLateGenerator::PrepareText(Y("comb({1/2"), none), YException);
    EXPECT_THROW(YReverbLateGenerator::PrepareText(Y("{}"), none), YException);
}

TEST(YReverbLateGeneratorTest, BuildDecisionRebuildsResetsOrKeeps)
{
    auto generator = std::make_unique<YReverbLateGenerator>();
    EXPECT_TRUE(generator->Parse(Inputs("reverb")));
    ASSERT_TRUE(generator->HasTree());
    const YAlgorithmNode* tree = generator->algorithm->root.get();

    // Unchanged, a letter-case change and a Param change below 1e-10 keep the tree.
    EXPECT_FALSE(generator->Parse(Inputs("reverb")));
    EXPECT_FALSE(generator->Parse(Inputs("Reverb")));
    EXPECT_FALSE(generator->Parse(Inputs("reverb", 5e-11)));
    EXPECT_EQ(generator->algorithm->root.get(), tree);

    // Panic resets the same tree, each time it changes.
    YLateBuildInputs panic = Inputs("reverb");
    panic.panic = 1;
    EXPECT_TRUE(generator->Parse(panic));
    EXPECT_FALSE(generator->Parse(panic));
    EXPECT_TRUE(generator->Parse(Inputs("reverb")));
    EXPECT_EQ(generator->algorithm->root.get(), tree);

    // A Param change of 1e-10 rebuilds; so do Complexity and text changes.
    EXPECT_TRUE(generator->Parse(Inputs("reverb", 1e-10)));
    YLateBuildInputs complexity = Inputs("reverb", 1e-10);
    complexity.complexity = 8;
    EXPECT_TRUE(generator->Parse(complexity));
    EXPECT_TRUE(generator->Parse(Inputs("comb")));
    EXPECT_TRUE(generator->HasTree());

    // An empty text gives no tree and no message.
    EXPECT_TRUE(generator->Parse(Inputs("  \n")));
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
        EXPECT_FALSE(generator->GetStatus().TakeNew(taken));

        // A new text does.
        generator->Update(true, Inputs("reverb"), Settings());
        EXPECT_EQ(generator->head.active, 1);
        EXPECT_TRUE(generator->GetStatusText().IsEmpty());
    }
    YLateBuildInputs expression = Inputs("comb({)");
    auto generator = std::make_unique<YReverbLateGenerator>();
    uint64_t seed = 0x27659335;
    EXPECT_NO_THROW(generator->Setup(240, seed, true, expression, Settings()));
    EXPECT_EQ(generator->head.active, 0);
    EXPECT_EQ(generator->head.modulation.Count(), 2);
    EXPECT_EQ(generator->algorithm->channels.Count(), 2);
}

TEST(YReverbLateGeneratorTest, SetupAndUpdateFollowTheSwitchAndChannelCount)
{
    auto generators = std::make_unique<YReverbLateGenerator[]>(3);
    uint64_t seed = 0x27659335;
    for (int32_t i = 0; i < 3; ++i)
        generators[i].Setup(240, seed, i == 0, Inputs("reverb"), Settings());
    EXPECT_EQ(generators[0].head.active, 1);
    EXPECT_TRUE(generators[0].HasTree());
    EXPECT_EQ(generators[1].head.active, 0);
    EXPECT_FALSE(generators[1].HasTree());
    ASSERT_EQ(generators[0].algorithm->channels.Count(), 2);
    EXPECT_EQ(generators[0].algorithm->channels[1]->settings.sampleRate, 48000.0);
    EXPECT_EQ(generators[1].algorithm->channels.Count(), 2);

    // Off keeps the tree; on again hands it every channel without a rebuild.
    const YAlgorithmNode* tree = generators[0].algorithm->root.get();
    generators[0].Update(false, Inputs("reverb"), Settings());
    EXPECT_EQ(generators[0].head.active, 0);
    EXPECT_EQ(generators[0].algorithm->root.get(), tree);
    generators[0].Update(true, Inputs("reverb"), Settings());
    EXPECT_EQ(generators[0].head.active, 1);
    EXPECT_EQ(generators[0].algorithm->root.get(), tree);

    // A set-up with fewer channels shrinks the value sets and gives them fresh snapshots first.
    generators[0].Setup(240, seed, true, Inputs("reverb"), Settings(1));
    EXPECT_EQ(generators[0].algorithm->channels.Count(), 1);
    EXPECT_EQ(generators[0].algorithm->root.get(), tree);
    // Set up, the generators build on the scheduler: a channel count the tree was not made for
    // gives a new one, swapped in on a later pass.
    generators[0].Update(true, Inputs("reverb"), Settings(0));
    EXPECT_TRUE(generators[0].IsBuildPending());
    EXPECT_EQ(generators[0].algorithm->root.get(), tree);
    test::modules::SettleUpdate(generators[0], true, Inputs("reverb"), Settings(0));
    EXPECT_EQ(generators[0].algorithm->channels.Count(), 0);
}

TEST(YReverbLateGeneratorTest, StatusHandoffNeverShowsAHalfWrittenText)
{
    YLateStatus status;
    YString taken;
    EXPECT_FALSE(status.TakeNew(taken));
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
            const char letter = char('a' + i % 26);
            status.Publish(YString(YTextRef::FromBytes(std::string(size_t(1 + i % 26), letter).c_str())));
        }
        done = true;
    });
    int32_t reads = 0;
    for (;;)
    {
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
// the fuzz target, which took minutes on it; at its complexity of 25, now over the budget): the
// channels are configured at once.
TEST(YReverbLateGeneratorTest, ManyCrowdedDelaysAreDrawnAtOnce)
{
    YLateBuildInputs inputs;
    inputs.text = YString(YTextRef::FromBytes("3[[6[22B#R#R("));
    inputs.complexity = 4;
    inputs.params[0] = -8.0;
    YNodeSettings settings;
    settings.sampleRate = 2000.0;
    settings.channelCount = 2;
    settings.seed = 91;
    settings.blockCount = 4;
    auto generator = std::make_unique<YReverbLateGenerator>();
    uint64_t seed = 0x27659335;
    generator->Setup(10, seed, true, inputs, settings);
    ASSERT_TRUE(generator->HasTree()) << Text(generator->GetStatusText());
    ASSERT_EQ(generator->algorithm->channels.Count(), 2);
    EXPECT_GT(generator->algorithm->channels[0]->delays.Count(), 100);
}

TEST(YLateStatusTest, StatusMarkupShowsOkOrTheErrorWithItsTagCharactersEscaped)
{
    struct Case
    {
        const char* error;
        const char* markup;
    };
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

namespace corvale
{
namespace reverb_late_generator_test
{
namespace
{

constexpr int32_t kLateSwapBlock = 256;

// Runs the generator's tree over count samples of two channels (an impulse at the first sample
// with impulse, else silence) in blocks of the given length (the last one cut to what is left),
// and answers the output's energy; with rendered (two channels), the output is appended there.
double LateSwapRun(YReverbLateGenerator& generator, int32_t count, bool impulse, int32_t block = kLateSwapBlock,
                   std::vector<float> (*rendered)[2] = nullptr)
{
    std::vector<float> in[2];
    std::vector<float> out[2];
    {
        // The test's own buffers are not the tree's doing.
        test::YRealtimeChecker::YPause pause;
        for (int32_t c = 0; c < 2; ++c)
        {
            in[c].resize(size_t(block));
            out[c].resize(size_t(block));
        }
        if (rendered != nullptr)
            for (std::vector<float>& channel : *rendered)
                channel.reserve(channel.size() + size_t(count));
    }
    const float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    double energy = 0.0;
    for (int32_t done = 0; done < count; done += block)
    {
        const int32_t n = std::min(block, count - done);
        for (int32_t c = 0; c < 2; ++c)
            in[c][0] = impulse && done == 0 ? 1.0f : 0.0f;
        generator.ProcessTree(inputs, outputs, 2, n);
        for (int32_t c = 0; c < 2; ++c)
        {
            for (int32_t k = 0; k < n; ++k)
                energy += double(out[c][size_t(k)]) * out[c][size_t(k)];
            if (rendered != nullptr)
                (*rendered)[c].insert((*rendered)[c].end(), out[c].begin(), out[c].begin() + n);
        }
    }
    return energy;
}

std::unique_ptr<YReverbLateGenerator> LateSwapGenerator(const YLateBuildInputs& inputs, const YNodeSettings& settings)
{
    auto generator = std::make_unique<YReverbLateGenerator>();
    uint64_t seed = 0x27659335;
    generator->Setup(240, seed, true, inputs, settings);
    return generator;
}

// Size, decay and damping move the running tree in place (its lines were reserved for the largest
// size): nothing is allocated or built, and the tail goes on. A wider delay range, whose delays
// the lines have no room for, is built on the scheduler and crossfaded in, so the tail still goes
// on through the swap.
TEST(YReverbLateGeneratorTest, SettingsChangesKeepTheRunningTreeAndItsTail)
{
    YNodeSettings narrow = Settings();
    narrow.delayRangeEnd = 0.5;
    auto generator = LateSwapGenerator(Inputs("reverb"), narrow);
    auto twin = LateSwapGenerator(Inputs("reverb"), narrow);
    ASSERT_TRUE(generator->HasTree());
    LateSwapRun(*generator, 4800, true);
    LateSwapRun(*twin, 4800, true);
    const double unchanged = LateSwapRun(*twin, 9600, false);
    ASSERT_GT(unchanged, 1e-6);

    const YAlgorithmNode* tree = generator->algorithm->root.get();
    YNodeSettings moved = narrow;
    moved.size = 1.0;
    moved.decayTimeSeconds = 1.5;
    moved.highShelfOn = true;
    moved.highShelfFrequency = 4000.0;
    moved.highShelfQ = 0.7;
    moved.highShelfGainDb = -6.0;
    {
        test::YRealtimeChecker checker;
        generator->Update(true, Inputs("reverb"), moved);
        moved.size = 0.0;
        generator->Update(true, Inputs("reverb"), moved);
        moved.size = 0.8;
        generator->Update(true, Inputs("reverb"), moved);
        // That Update drew the last size; the tree takes it as it runs on.
        EXPECT_TRUE(generator->HasStepsPending());
        generator->Update(true, Inputs("reverb"), moved);
        LateSwapRun(*generator, kLateSwapBlock, false);
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_FALSE(generator->IsBuildPending());
    EXPECT_EQ(generator->algorithm->root.get(), tree);
    EXPECT_EQ(generator->algorithm->channels[1]->settings.size, 0.8);
    // A fresh tree would be silent here: the moved one rings on at about the level of the twin.
    EXPECT_GT(LateSwapRun(*generator, 9600, false), unchanged * 0.25);

    YNodeSettings wide = moved;
    wide.delayRangeEnd = 1.0;
    {
        test::YRealtimeChecker checker;
        generator->Update(true, Inputs("reverb"), wide);
        EXPECT_TRUE(generator->IsBuildPending());
        EXPECT_EQ(generator->algorithm->root.get(), tree);
        {
            test::YRealtimeChecker::YPause pause;
            generator->WaitForBuild();
        }
        generator->Update(true, Inputs("reverb"), wide);
        EXPECT_NE(generator->algorithm->root.get(), tree);
        EXPECT_TRUE(generator->IsFading());
        // The old tail fades out under the new tree rather than stopping.
        const double fading = LateSwapRun(*generator, 1024, false);
        EXPECT_GT(fading, 1e-9);
        LateSwapRun(*generator, 4096, false);
        EXPECT_FALSE(generator->IsFading());
        generator->Update(true, Inputs("reverb"), wide);
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_EQ(generator->algorithm->channels[0]->settings.delayRangeEnd, 1.0);
    // The replaced tree is freed on the scheduler; the next pass sees that done.
    generator->WaitForBuild();
    generator->Update(true, Inputs("reverb"), wide);
    EXPECT_FALSE(generator->NeedsUpdate());
}

// A size change on a ringing tree is handed to the tree kHandOverSamples after the Update that
// drew it and stretches its lines a share at a time, at samples of the tree's own run: in blocks
// of 1, 7, 256 or 1,000 samples (or a mix) the tree sounds as in blocks of 64, a second change
// made while the first one's lines are still stretching included. One step never takes every line,
// the stretch ends, and nothing on the way allocates.
TEST(YReverbLateGeneratorTest, SizeChangesStretchTheLinesAtTheSameSamplesWhateverTheBlocks)
{
    const YNodeSettings before = Settings();
    YNodeSettings larger = before;
    larger.size = 0.9;
    YNodeSettings smaller = before;
    smaller.size = 0.3;
    constexpr int32_t kSecondAt = 1000;
    constexpr int32_t kLength = 24000;
    const auto render = [&](const std::vector<int32_t>& blocks, int64_t* stretchedBy) {
        auto generator = LateSwapGenerator(Inputs("reverb"), before);
        LateSwapRun(*generator, 4800, true);
        const int64_t start = generator->GetProcessedSamples();
        std::vector<float> rendered[2];
        for (std::vector<float>& channel : rendered)
            channel.reserve(size_t(kLength));
        test::YRealtimeChecker checker;
        generator->Update(true, Inputs("reverb"), larger);
        size_t next = 0;
        for (int32_t done = 0; done < kLength;)
        {
            int32_t n = std::min(blocks[next++ % blocks.size()], kLength - done);
            if (done < kSecondAt && done + n > kSecondAt)
                n = kSecondAt - done;
            if (done == kSecondAt)
                generator->Update(true, Inputs("reverb"), smaller);
            LateSwapRun(*generator, n, false, n, &rendered);
            done += n;
            if (stretchedBy != nullptr && *stretchedBy < 0 && done > kSecondAt && !generator->HasStepsPending())
                *stretchedBy = generator->GetProcessedSamples() - start;
        }
        EXPECT_REALTIME_CLEAN(checker);
        EXPECT_FALSE(generator->HasStepsPending());
        rendered[0].insert(rendered[0].end(), rendered[1].begin(), rendered[1].end());
        return rendered[0];
    };
    int64_t stretchedBy = -1;
    const std::vector<float> reference = render({64}, &stretchedBy);
    // The lines were left for later steps: the stretch ends well after the hand-over.
    EXPECT_GT(stretchedBy, kSecondAt + 4 * YReverbLateGenerator::kHandOverSamples);
    double energy = 0.0;
    for (const float y : reference)
        energy += double(y) * y;
    EXPECT_GT(energy, 1e-6);
    const std::vector<std::vector<int32_t>> sequences = {{1}, {7}, {256}, {1000}, {1, 500, 13, 1000, 64, 333, 2, 100}};
    for (const std::vector<int32_t>& blocks : sequences)
    {
        SCOPED_TRACE(testing::Message() << "blocks of " << blocks[0] << (blocks.size() > 1 ? " and more" : ""));
        const std::vector<float> other = render(blocks, nullptr);
        ASSERT_EQ(other.size(), reference.size());
        float loudest = 0.0f;
        for (size_t i = 0; i < other.size(); ++i)
            loudest = std::max(loudest, std::fabs(other[i] - reference[i]));
        EXPECT_LE(loudest, 3e-8f);
    }
}

// An Update that draws new delays (a size change) leaves handing them to the tree to the tree's
// run, kHandOverSamples later; a size that moves every 32 samples still reaches the tree every
// 64, the newest draw taken when the hand-over comes.
TEST(YReverbLateGeneratorTest, ADrawIsHandedToTheTreeAtItsSample)
{
    const YNodeSettings before = Settings();
    auto generator = LateSwapGenerator(Inputs("reverb"), before);
    LateSwapRun(*generator, 2048, true);
    const auto treeSize = [&] { return generator->algorithm->channels[1]->settings.size; };
    YNodeSettings after = before;
    std::vector<double> reached(4);
    {
        test::YRealtimeChecker checker;
        after.size = 0.9;
        generator->Update(true, Inputs("reverb"), after);
        EXPECT_EQ(treeSize(), before.size);
        EXPECT_TRUE(generator->HasStepsPending());
        // Further passes with the same settings change nothing; the tree takes the draw before
        // its sample kHandOverSamples on.
        generator->Update(true, Inputs("reverb"), after);
        LateSwapRun(*generator, YReverbLateGenerator::kHandOverSamples, false);
        EXPECT_EQ(treeSize(), before.size);
        LateSwapRun(*generator, 1, false);
        EXPECT_EQ(treeSize(), 0.9);

        // Moving every 32 samples: a hand-over every 64, each taking the newest draw.
        const double sizes[] = {0.2, 0.3, 0.4, 0.45};
        for (size_t i = 0; i < reached.size(); ++i)
        {
            after.size = sizes[i];
            generator->Update(true, Inputs("reverb"), after);
            LateSwapRun(*generator, 32, false);
            reached[i] = treeSize();
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_EQ(reached, (std::vector<double>{0.9, 0.9, 0.4, 0.4}));
    EXPECT_FALSE(generator->IsBuildPending());
}

// Settings applied in place leave every channel with the values a fresh draw of those settings
// gives (the draw that checked the lines' room is the one the tree takes), over one Update or a
// stretch spread over many, without allocating.
TEST(YReverbLateGeneratorTest, SettingsAppliedInPlaceGiveTheValuesOfAFreshDraw)
{
    const YNodeSettings before = Settings();
    struct Case
    {
        const char* name;
        double size;
        double decay;
        double variation;
        int64_t stretchRate;
    };
    const Case cases[] = {
        {"size", 0.9, 1.0, 0.0, int64_t(1) << 40},
        {"size and decay", 0.2, 3.0, 0.0, int64_t(1) << 40},
        {"size and channel variation", 0.7, 1.0, 0.5, int64_t(1) << 40},
        {"size stretched a share at a time", 0.9, 1.0, 0.3, YReverbLateGenerator::kStretchSamplesPerSample},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto generator = LateSwapGenerator(Inputs("reverb"), before);
        generator->stretchSamplesPerSample = c.stretchRate;
        LateSwapRun(*generator, 2048, true);
        YNodeSettings after = before;
        after.size = c.size;
        after.decayTimeSeconds = c.decay;
        after.delayVariation = c.variation;
        const YAlgorithmNode* tree = generator->algorithm->root.get();
        int32_t passes = 0;
        {
            test::YRealtimeChecker checker;
            do
            {
                generator->Update(true, Inputs("reverb"), after);
                LateSwapRun(*generator, kLateSwapBlock, false);
                ++passes;
            } while (generator->HasStepsPending() && passes < 10000);
            EXPECT_REALTIME_CLEAN(checker);
        }
        ASSERT_EQ(generator->algorithm->root.get(), tree);
        ASSERT_FALSE(generator->IsBuildPending());
        const auto& channels = generator->algorithm->channels;
        ASSERT_EQ(channels.Count(), 2);
        std::vector<std::unique_ptr<YNodeValues>> fresh;
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            fresh.push_back(std::make_unique<YNodeValues>());
            YNodeValues::Refresh(*fresh.back(), generator->algorithm->root.get(), after, 1024 * ch,
                                 ch > 0 ? fresh[size_t(ch - 1)].get() : nullptr);
            const YNodeValues& values = *channels[ch];
            const YNodeValues& expected = *fresh.back();
            EXPECT_EQ(std::vector<int32_t>(values.delays.begin(), values.delays.end()),
                      std::vector<int32_t>(expected.delays.begin(), expected.delays.end()))
                << "channel " << ch;
            EXPECT_EQ(std::vector<float>(values.aValues.begin(), values.aValues.end()),
                      std::vector<float>(expected.aValues.begin(), expected.aValues.end()))
                << "channel " << ch;
            EXPECT_EQ(std::vector<float>(values.bValues.begin(), values.bValues.end()),
                      std::vector<float>(expected.bValues.begin(), expected.bValues.end()))
                << "channel " << ch;
            EXPECT_EQ(values.decayCoefficient, expected.decayCoefficient) << "channel " << ch;
            EXPECT_EQ(values.settings.size, c.size);
        }
        // The tree plays on with them.
        EXPECT_GT(LateSwapRun(*generator, 4096, false), 1e-9);
    }
}

// Set up, a generator's Update only swaps pointers on the audio thread: text, Param and Panic
// changes are built on the scheduler while the current tree plays on, the replaced tree fades out
// (Panic cuts at once) and is freed there too; a Param change that leaves the prepared text as it
// was keeps the tree.
TEST(YReverbLateGeneratorTest, StructuralChangesBuildElsewhereAndSwapWithoutAllocating)
{
    auto generator = LateSwapGenerator(Inputs("reverb"), Settings());
    ASSERT_TRUE(generator->HasTree());
    LateSwapRun(*generator, 2048, true);
    YLateBuildInputs panic = Inputs("fdn(16);v($1)", 0.5);
    panic.panic = 1;
    const struct
    {
        const char* what;
        YLateBuildInputs inputs;
        bool replaced;
        bool fades;
    } changes[] = {
        {"text", Inputs("fdn(16);v($1)", 0.25), true, true},
        {"param", Inputs("fdn(16);v($1)", 0.5), true, true},
        {"param leaving the text", Inputs("fdn(16);v($1)", 0.50001), false, false},
        {"panic", panic, true, false},
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE(change.what);
        const YAlgorithmNode* before = generator->algorithm->root.get();
        test::YRealtimeChecker checker;
        generator->Update(true, change.inputs, Settings());
        EXPECT_TRUE(generator->IsBuildPending());
        // The old tree plays on until the new one is done.
        EXPECT_EQ(generator->algorithm->root.get(), before);
        {
            test::YRealtimeChecker::YPause pause;
            generator->WaitForBuild();
        }
        generator->Update(true, change.inputs, Settings());
        EXPECT_EQ(generator->algorithm->root.get() != before, change.replaced);
        EXPECT_EQ(generator->IsFading(), change.fades);
        LateSwapRun(*generator, 4096, true);
        generator->Update(true, change.inputs, Settings());
        EXPECT_REALTIME_CLEAN(checker);
        EXPECT_EQ(generator->head.active, 1);
        EXPECT_TRUE(generator->GetStatusText().IsEmpty());
        ASSERT_EQ(generator->algorithm->channels.Count(), 2);
        generator->WaitForBuild();
        generator->Update(true, change.inputs, Settings());
        EXPECT_FALSE(generator->NeedsUpdate());
    }
}

// Texts over the build budget (a network of 256 lines costs too much per sample; the fuzzer's
// short text builds thousands of nodes; long lines by the hundred take too much memory; 20 lines
// of 1,048,608 samples a channel, whose storage of 2^21 floats each holds 320 MiB in all though
// their samples come to 160 MiB) are refused at once with a "too complex" status, and the
// previous tree plays on.
TEST(YReverbLateGeneratorTest, TextsOverTheBudgetAreRefusedAndThePreviousTreePlaysOn)
{
    const struct
    {
        const char* text;
        int32_t complexity;
    } cases[] = {
        {"fdn(256)", 4}, {"xfdn(256)", 4}, {"[[p[4[;#[[p[9R#R", 64}, {"100[100[comb]]", 4}, {"50[d(60000)]", 4},
        {"20d(21846)", 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        auto generator = LateSwapGenerator(Inputs("reverb"), Settings());
        const YAlgorithmNode* before = generator->algorithm->root.get();
        ASSERT_NE(before, nullptr);
        YLateBuildInputs inputs = Inputs(c.text);
        inputs.complexity = c.complexity;
        test::modules::SettleUpdate(*generator, true, inputs, Settings());
        EXPECT_EQ(generator->algorithm->root.get(), before);
        EXPECT_EQ(generator->head.active, 1);
        const std::string status = Text(generator->GetStatusText());
        EXPECT_NE(status.find("too complex"), std::string::npos) << status;

        // The same refusal from a set-up, which leaves no tree behind.
        auto refused = LateSwapGenerator(inputs, Settings());
        EXPECT_FALSE(refused->HasTree());
        EXPECT_EQ(refused->head.active, 0);
        EXPECT_NE(Text(refused->GetStatusText()).find("too complex"), std::string::npos);
    }
}

// A settings change in place is held to the work budget too: a large network's chunks are as short
// as its shortest line, so a smaller size makes it cost more per sample. Settings the budget
// refuses leave the tree playing with its settings before, with a "too complex" status, and are
// not built again until the settings change; settings within the budget apply in place again.
TEST(YReverbLateGeneratorTest, SettingsOverTheWorkBudgetAreRefusedOnceAndTheTreePlaysOn)
{
    YNodeSettings large = Settings();
    large.size = 1.0;
    auto generator = LateSwapGenerator(Inputs("fdn(48)"), large);
    ASSERT_TRUE(generator->HasTree());
    const YAlgorithmNode* tree = generator->algorithm->root.get();
    LateSwapRun(*generator, 2048, true);

    YNodeSettings small = large;
    small.size = 0.0;
    test::YRealtimeChecker checker;
    generator->Update(true, Inputs("fdn(48)"), small);
    EXPECT_TRUE(generator->IsBuildPending());
    EXPECT_EQ(generator->algorithm->channels[0]->settings.size, 1.0);
    {
        test::YRealtimeChecker::YPause pause;
        generator->WaitForBuild();
    }
    generator->Update(true, Inputs("fdn(48)"), small);
    EXPECT_EQ(generator->algorithm->root.get(), tree);
    EXPECT_EQ(generator->algorithm->channels[0]->settings.size, 1.0);
    EXPECT_EQ(generator->head.active, 1);
    {
        test::YRealtimeChecker::YPause pause;
        const std::string status = Text(generator->GetStatusText());
        EXPECT_NE(status.find("too complex"), std::string::npos) << status;
    }
    // The refused tree is freed on the scheduler; the refused settings are not queued again.
    {
        test::YRealtimeChecker::YPause pause;
        generator->WaitForBuild();
    }
    for (int32_t pass = 0; pass < 3; ++pass)
    {
        generator->Update(true, Inputs("fdn(48)"), small);
        EXPECT_FALSE(generator->IsBuildPending());
    }
    EXPECT_GT(LateSwapRun(*generator, 2048, false), 0.0);

    YNodeSettings smaller = large;
    smaller.size = 0.9;
    // One Update draws the new delays, the tree takes them as it runs on.
    generator->Update(true, Inputs("fdn(48)"), smaller);
    LateSwapRun(*generator, kLateSwapBlock, false);
    generator->Update(true, Inputs("fdn(48)"), smaller);
    EXPECT_FALSE(generator->IsBuildPending());
    EXPECT_EQ(generator->algorithm->root.get(), tree);
    EXPECT_EQ(generator->algorithm->channels[0]->settings.size, 0.9);
    EXPECT_REALTIME_CLEAN(checker);
}

// The product's own algorithms at the highest complexity, rate, size and decay stay well within
// the budget.
TEST(YReverbLateGeneratorTest, TheProductsAlgorithmsStayWithinTheBudget)
{
    const char* product[] = {"cc[a;fh;#a;#fa]", "cc[#a;#[fh;fl]]", "cc[#a;#l;#a;#[fh;fl;a]]",
                             "cc[#b[a];#b[a];#b[fl;fh];#b[fl;fh]]",
                             "2b[a];v(0.25);cc[#[2a];#b[fh(2)];b[fa];[fh;fl]];b[swap]", "reverb", "fdn(16)"};
    for (const char* text : product)
    {
        SCOPED_TRACE(text);
        YLateBuildInputs inputs = Inputs(text);
        inputs.complexity = 64;
        YNodeSettings settings = Settings();
        settings.blockCount = 64;
        settings.sampleRate = 192000.0;
        settings.size = 1.0;
        settings.decayTimeSeconds = 60.0;
        YLateAlgorithm algorithm;
        YString message;
        EXPECT_EQ(YReverbLateGenerator::Build(inputs, settings, 1.0, nullptr, algorithm, message),
                  YLateBuildOutcome::Tree)
            << Text(message);
    }
}

// A storage limit below the product's, as the late generators' fuzz target sets one, holds every
// build to it, on the scheduler's threads too: 255 lines of 1,875 samples a channel at 2 kHz
// (7.97 MiB) build under 8 MiB, the same lines at 3,750 samples (15.94 MiB) are refused with the
// "too complex" status by a set-up and by a build on the scheduler, and build again under the
// product's limit. The limit is held to the product's.
TEST(YReverbLateGeneratorTest, ALoweredStorageLimitHoldsEveryBuildToIt)
{
    struct Restore
    {
        ~Restore() { YAlgorithmBudget::SetStorageLimitBytes(YAlgorithmBudget::kMaxStorageBytes); }
    } restore;
    YNodeSettings settings = Settings();
    settings.sampleRate = 2000.0;
    YLateBuildInputs fits = Inputs("2[100d(1875)];55d(1875)");
    fits.complexity = 3;
    YLateBuildInputs over = fits;
    over.text = Y("2[100d(3750)];55d(3750)");
    const auto build = [&](const YLateBuildInputs& inputs) {
        YLateAlgorithm algorithm;
        YString message;
        return YReverbLateGenerator::Build(inputs, settings, 1.0, nullptr, algorithm, message);
    };

    YAlgorithmBudget::SetStorageLimitBytes(int64_t(8) << 20);
    EXPECT_EQ(YAlgorithmBudget::GetStorageLimitBytes(), int64_t(8) << 20);
    EXPECT_EQ(build(fits), YLateBuildOutcome::Tree);
    EXPECT_EQ(build(over), YLateBuildOutcome::TooComplex);
    auto generator = LateSwapGenerator(fits, settings);
    EXPECT_TRUE(generator->HasTree());
    const YAlgorithmNode* tree = generator->algorithm->root.get();
    test::modules::SettleUpdate(*generator, true, over, settings);
    EXPECT_EQ(generator->algorithm->root.get(), tree);
    EXPECT_NE(Text(generator->GetStatusText()).find("too complex"), std::string::npos);
    EXPECT_FALSE(LateSwapGenerator(over, settings)->HasTree());

    YAlgorithmBudget::SetStorageLimitBytes(int64_t(1) << 40);
    EXPECT_EQ(YAlgorithmBudget::GetStorageLimitBytes(), YAlgorithmBudget::kMaxStorageBytes);
    EXPECT_EQ(build(over), YLateBuildOutcome::Tree);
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

// A tree built ahead of the set-up (off the block locks, from copies of the inputs) is taken by the
// set-up only when it was built from the very inputs, settings and reach the set-up reads. Either
// way the generator sounds exactly as one whose set-up built its own tree.
TEST(YReverbLateGeneratorTest, ATreeBuiltAheadIsTakenOnlyWhenBuiltFromTheSetUpsInputs)
{
    YNodeSettings larger = Settings();
    larger.size = 0.75;
    YNodeSettings damped = Settings();
    damped.decayTimeSeconds = 2.0;
    const struct
    {
        const char* name;
        YLateBuildInputs inputs;
        YNodeSettings settings;
        double reach;
        bool taken;
    } cases[] = {
        {"the same", Inputs("reverb"), Settings(), 1.0, true},
        {"another text", Inputs("fdn(48)"), Settings(), 1.0, false},
        {"another letter case", Inputs("Reverb"), Settings(), 1.0, false},
        {"another size", Inputs("reverb"), larger, 1.0, false},
        {"another decay", Inputs("reverb"), damped, 1.0, false},
        {"another reach", Inputs("reverb"), Settings(), 0.9, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        YLateTreeAhead ahead;
        ahead.planned = true;
        ahead.inputs = c.inputs;
        ahead.settings = c.settings;
        ahead.sizeReach = c.reach;
        ahead.Build();
        ASSERT_NE(ahead.tree, nullptr);
        const YAlgorithmNode* built = ahead.tree->root.get();
        auto generator = std::make_unique<YReverbLateGenerator>();
        uint64_t seed = 0x27659335;
        generator->Setup(240, seed, true, Inputs("reverb"), Settings(), &ahead);
        ASSERT_TRUE(generator->HasTree());
        EXPECT_EQ(generator->algorithm->root.get() == built, c.taken);
        EXPECT_TRUE(generator->GetStatusText().IsEmpty());

        auto plain = LateSwapGenerator(Inputs("reverb"), Settings());
        std::vector<float> in(kLateSwapBlock, 0.0f);
        std::vector<float> heard[2] = {std::vector<float>(kLateSwapBlock), std::vector<float>(kLateSwapBlock)};
        std::vector<float> expected[2] = {std::vector<float>(kLateSwapBlock), std::vector<float>(kLateSwapBlock)};
        const float* inputs[2] = {in.data(), in.data()};
        float* heardOut[2] = {heard[0].data(), heard[1].data()};
        float* expectedOut[2] = {expected[0].data(), expected[1].data()};
        int32_t differences = 0;
        for (int32_t block = 0; block < 40; ++block)
        {
            in[0] = block == 0 ? 1.0f : 0.0f;
            generator->ProcessTree(inputs, heardOut, 2, kLateSwapBlock);
            plain->ProcessTree(inputs, expectedOut, 2, kLateSwapBlock);
            for (int32_t ch = 0; ch < 2; ++ch)
                for (int32_t i = 0; i < kLateSwapBlock; ++i)
                    differences += heard[ch][size_t(i)] != expected[ch][size_t(i)] ? 1 : 0;
        }
        EXPECT_EQ(differences, 0);
    }
}

} // namespace
} // namespace reverb_late_generator_test
} // namespace corvale
