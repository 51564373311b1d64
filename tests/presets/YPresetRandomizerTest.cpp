/*
 * Checks how a preset manager picks a random preset from an index, mixes others into it and hands
 * the result to its target. Each test builds an index tree in memory, and Randomize saves it,
 * reloads it, fixes the generator state and runs the manager. Because the generator is
 * deterministic, SeedFor can search for a state whose draw lands on a wanted remainder, and
 * DrawsBetween can count the draws a run consumed. Results are read from the recording target, the
 * event counters and the returned outcome.
 */
#include "core/YException.h"
#include "core/numbers/YRandomGenerator.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvale
{
namespace YPresetRandomizerTest
{

// Records what it loads and how often it post-processes; can refuse or throw.
class RandomTarget : public YPresetTarget
{
public:
    // The name is recorded before the throw or the refusal, so a failed load still shows up in
    // loaded.
    bool LoadPreset(YXMLNode& preset) override
    {
        loaded.push_back(preset.GetAttributeString("name", YString("<none>")));
        flagsWhileLoading = preset.DocumentFlags;
        const YXMLNode* active = preset.FindSubItem("ActivePreset");
        activeEdit = active != nullptr ? active->GetAttributeString("Edit", YString()) : YString();
        shared = preset.GetAttributeString("SharedAttribute0", YString());
        if (throwOnLoad)
            throw YException(YString("Broken preset"));
        return answer;
    }
    void PostProcessRandom() override { ++postProcessed; }

    std::vector<YString> loaded;
    uint8_t flagsWhileLoading = 0;
    YString activeEdit;
    YString shared;
    int32_t postProcessed = 0;
    bool answer = true;
    bool throwOnLoad = false;
};

YXMLNode* AddPreset(YXMLNode& parent, const char* name, const char* weight = nullptr)
{
    YXMLNode* preset = parent.AddSubItem(YTextRef("preset"));
    if (name != nullptr)
        preset->SetAttribute("name", YVariant(YString(name)));
    if (weight != nullptr)
        preset->SetAttribute("Probability", YVariant(YString(weight)));
    return preset;
}

YXMLNode* AddFolder(YXMLNode& parent, const char* name, const char* weight = nullptr)
{
    YXMLNode* folder = parent.AddSubItem(YTextRef("Directory"));
    folder->SetAttribute("Name", YVariant(YString(name)));
    if (weight != nullptr)
        folder->SetAttribute("Probability", YVariant(YString(weight)));
    return folder;
}

// The draw that follows a generator state after skipping some draws.
uint64_t DrawAfter(uint64_t seed, int32_t skipped)
{
    for (int32_t i = 0; i <= skipped; ++i)
        seed = YRandomGenerator::Step(seed);
    // Bits 16 to 47 of the state form the draw. The manager has to reduce the same bits, or
    // SeedFor would aim at the wrong remainders.
    return (seed >> 16) & 0xFFFFFFFFu;
}

// A generator state whose draw after the skipped ones gives a remainder in [low, high].
uint64_t SeedFor(uint64_t modulus, uint64_t low, uint64_t high, int32_t skipped = 0)
{
    // Tries 1, 2, 3 and so on and returns the smallest state that fits. The search has no upper
    // bound, so the range must contain a value below modulus.
    uint64_t seed = 1;
    while (DrawAfter(seed, skipped) % modulus < low || DrawAfter(seed, skipped) % modulus > high)
        ++seed;
    return seed;
}
uint64_t SeedFor(uint64_t modulus, uint64_t remainder) { return SeedFor(modulus, remainder, remainder); }

// How many draws took the generator from one state to the other (at most 64).
int32_t DrawsBetween(uint64_t from, uint64_t to)
{
    // Compares before stepping, so equal states give 0. If the second state is not met within 64
    // steps the result is -1, which fails the count checks.
    for (int32_t count = 0; count <= 64; ++count, from = YRandomGenerator::Step(from))
    {
        if (from == to)
            return count;
    }
    return -1;
}

class YPresetRandomizerTest : public testing::Test
{
protected:
    YPresetRandomizerTest()
    {
        manager.SetTarget(&target, YString("RandomTest"), nullptr, YString());
        manager.RandomSettingsApplied.Subscribe(&target, [this](const YPresetManagerEventPayload&) { ++applied; });
        manager.PresetLoaded.Subscribe(&target, [this](const YPresetManagerEventPayload&) { ++presetLoaded; });
        manager.CaptionChanged.Subscribe(&target, [this](const YPresetManagerEventPayload&) { ++captions; });
        // Non-empty starting values let the tests see that a run clears the name and path.
        manager.GetCurrentPreset().name = YString("Old");
        manager.GetCurrentPreset().path = YString("Folder~Old");
    }

    // Writes the index and randomizes from the given generator state.
    YPresetManager::YRandomizeOutcome Randomize(uint64_t seed)
    {
        // The order matters: the reload has to follow the save, and the state is set last so that
        // the first draw after it belongs to the run.
        YXMLNode::SaveToFile(index, test::DataRootSandbox::UserFile("RandomTest.presets"), false);
        manager.ReloadIndex();
        YRandomGenerator::SetState(seed);
        return manager.RandomizeFromPresets();
    }

    test::DataRootSandbox sandbox{"presetrandomizer"};
    RandomTarget target;
    YPresetManager manager;
    YXMLNode index{YTextRef("RandomTestpresets")};
    int32_t applied = 0;
    int32_t presetLoaded = 0;
    int32_t captions = 0;
};

// Four candidates make the pick a draw modulo 4, and remainder i selects order[i]. Remainder 1
// gives M1 although Zed was added before Mid, and D1 comes last because Deep lies inside Zed.
TEST_F(YPresetRandomizerTest, WithoutARandomizerFolderEveryPresetIsAnEvenCandidate)
{
    // Root presets first, then the folders' presets in name order.
    AddPreset(index, "A");
    YXMLNode* zed = AddFolder(index, "Zed");
    AddPreset(*zed, "Z1");
    AddPreset(*AddFolder(*zed, "Deep"), "D1");
    AddPreset(*AddFolder(index, "Mid"), "M1");
    index.SetAttribute("Iterations", YVariant(int32_t(0)));
    index.SetAttribute("SharedAttribute0", YVariant(YString("root")));
    const char* order[] = {"A", "M1", "Z1", "D1"};
    for (uint64_t i = 0; i < 4; ++i)
    {
        const YPresetManager::YRandomizeOutcome outcome = Randomize(SeedFor(4, i));
        EXPECT_TRUE(outcome.loaded);
        EXPECT_TRUE(outcome.errorMessage.IsEmpty());
        ASSERT_EQ(target.loaded.size(), size_t(i + 1));
        EXPECT_EQ(target.loaded.back(), order[i]);
    }
    // The result is marked as a preset for nested objects too and edits the active preset.
    EXPECT_EQ(target.flagsWhileLoading & (YStoreContext::kPresetMark | YStoreContext::kNestedPresetMark),
              YStoreContext::kPresetMark | YStoreContext::kNestedPresetMark);
    EXPECT_EQ(target.activeEdit, "1");
    EXPECT_EQ(target.shared, "root");
    EXPECT_TRUE(manager.GetCurrentPreset().name.IsEmpty());
    EXPECT_TRUE(manager.GetCurrentPreset().path.IsEmpty());
    EXPECT_EQ(target.postProcessed, 4);
    EXPECT_EQ(applied, 4);
    EXPECT_EQ(presetLoaded, 4);
    EXPECT_EQ(captions, 4);
}

// A remainder not above the first weight takes the first folder. With 2000000000 twice the sum is
// 4000000000, too large for a signed 32-bit integer; remainder 2000000000 still gives First, and
// 2000000001 gives Second.
TEST_F(YPresetRandomizerTest, FolderWeightsChooseTheFolderAndItsPostProcessingRule)
{
    struct Case
    {
        const char* first;
        const char* second;
        uint64_t modulus;
        uint64_t low;
        uint64_t high;
        const char* expected;
    };
    // Weights 100/0 and 0/0 always take the first; 64-bit sums let large weights reach the second.
    const Case cases[] = {
        {"100", "0", 100, 99, 99, "F1"},
        {"0", "0", 2, 1, 1, "F1"},
        {"2000000000", "2000000000", 4000000000u, 0, 2000000000u, "F1"},
        {"2000000000", "2000000000", 4000000000u, 2000000001u, 3999999999u, "S1"},
    };
    for (const Case& item : cases)
    {
        index.FreeSubItems();
        YXMLNode* randomizer = AddFolder(index, "Randomizer");
        YXMLNode* first = AddFolder(*randomizer, "First", item.first);
        first->SetAttribute("Iterations", YVariant(int32_t(0)));
        // A lone candidate would load nothing, so each folder needs two presets. Their shared name
        // makes the check independent of which one is picked.
        AddPreset(*first, "F1");
        AddPreset(*first, "F1");
        YXMLNode* second = AddFolder(*randomizer, "Second", item.second);
        second->SetAttribute("Iterations", YVariant(int32_t(0)));
        second->SetAttribute("AllowPostProcessing", YVariant(int32_t(0)));
        AddPreset(*second, "S1");
        AddPreset(*second, "S1");
        // Once a Randomizer folder exists, presets outside it are no candidates, so this name must
        // not be the one loaded.
        AddPreset(index, "Outside");
        // No "Randomizer Multi": the random bit is drawn but changes nothing; the next draw
        // weighs the folders.
        const int32_t before = target.postProcessed;
        Randomize(SeedFor(item.modulus, item.low, item.high, 1));
        ASSERT_FALSE(target.loaded.empty());
        EXPECT_EQ(target.loaded.back(), item.expected) << item.first << "/" << item.second;
        EXPECT_EQ(target.postProcessed - before, YString(item.expected) == "F1" ? 1 : 0);
    }
}

TEST_F(YPresetRandomizerTest, PresetWeightsApplyOnlyWhenTheFirstCandidateHasTheKey)
{
    struct Case
    {
        const char* firstWeight;
        const char* secondWeight;
        // The sum of both weights, 200 or 100, or the number of candidates, 2, when the pick is
        // even.
        uint64_t modulus;
        uint64_t remainder;
        const char* expected;
    };
    const Case cases[] = {
        {"100", "100", 200, 100, "One"}, // r 0..100 takes the first
        {"100", "100", 200, 101, "Two"},
        {"0", "100", 100, 0, "One"}, // weight 0 first only for r = 0
        {"0", "100", 100, 1, "Two"},
        {nullptr, "0", 2, 1, "Two"}, // uniform: the weight 0 is ignored
    };
    manager.probabilitySuffix = YString("X");
    for (const Case& item : cases)
    {
        index.FreeSubItems();
        index.SetAttribute("Iterations", YVariant(int32_t(0)));
        YXMLNode* one = AddPreset(index, "One");
        YXMLNode* two = AddPreset(index, "Two");
        if (item.firstWeight != nullptr)
            one->SetAttribute("ProbabilityX", YVariant(YString(item.firstWeight)));
        // The second preset has a weight in each case, so the last case turns on the first one
        // lacking it: the pick becomes even, and remainder 1 of 2 gives Two.
        two->SetAttribute("ProbabilityX", YVariant(YString(item.secondWeight)));
        // The plain key is not the weight key while a suffix is set.
        one->SetAttribute("Probability", YVariant(int32_t(-1000)));
        Randomize(SeedFor(item.modulus, item.remainder));
        ASSERT_FALSE(target.loaded.empty());
        EXPECT_EQ(target.loaded.back(), item.expected) << item.modulus << " " << item.remainder;
    }
}

TEST_F(YPresetRandomizerTest, MixCountsFollowIterationsOrTheCandidateCount)
{
    // Identical presets holding only a name: every mix takes the same number of draws (the pick
    // and the attribute mixing), measured with one iteration.
    struct Case
    {
        const char* folder;
        int32_t iterations; // -1: none stored
        int32_t mixes;
    };
    // Eleven presets leave 10 after the pick. Ten to the power 0.4 is about 2.51, cut to 2; for
    // Randomizer Multi the two minimums are 3 and 5, so 5 wins; 40 is limited to the 10 that
    // remain.
    const Case cases[] = {
        {nullptr, 1, 1},
        {nullptr, -1, 2}, // 10 remaining: trunc(10^0.4) = 2
        {"Randomizer Multi", -1, 5}, // max(min(10, 3), min(5, 8))
        {nullptr, 0, 0},
        {nullptr, 4, 4},
        {nullptr, 40, 10}, // stops when no candidate is left
    };
    // Measured by the first case, which must therefore keep exactly one mix: its draws minus the
    // initial pick are the cost of one mix.
    int32_t drawsPerMix = 0;
    for (const Case& item : cases)
    {
        index.FreeSubItems();
        // Drops the Iterations value of the case before. Otherwise the second case, which stores
        // none, would still find the 1 of the first.
        index.ClearAttributes();
        YXMLNode* holder = item.folder != nullptr ? AddFolder(index, item.folder) : &index;
        for (int32_t i = 0; i < 11; ++i)
            AddPreset(*holder, "P");
        if (item.iterations >= 0)
            holder->SetAttribute("Iterations", YVariant(item.iterations));
        Randomize(1234);
        // The longest case takes 1 + 10 * drawsPerMix draws, so a mix may cost at most 6 before
        // DrawsBetween reaches its limit of 64.
        const int32_t draws = DrawsBetween(1234, YRandomGenerator::GetState());
        if (drawsPerMix == 0)
        {
            drawsPerMix = draws - 1;
            ASSERT_GT(drawsPerMix, 0);
        }
        EXPECT_EQ(draws, 1 + item.mixes * drawsPerMix)
            << (item.folder != nullptr ? item.folder : "root") << " " << item.iterations;
    }
    // "Merge" 0 mixes nothing even with iterations.
    index.SetAttribute("Merge", YVariant(int32_t(0)));
    // Iterations is still 40 from the last case, so the drop from ten mixes to none is due to
    // Merge.
    Randomize(1234);
    EXPECT_EQ(DrawsBetween(1234, YRandomGenerator::GetState()), 1);
}

TEST_F(YPresetRandomizerTest, OneCandidateLoadsNothingButStillFinishes)
{
    AddPreset(index, "Only");
    const YPresetManager::YRandomizeOutcome outcome = Randomize(5);
    EXPECT_TRUE(outcome.loaded);
    // The outcome reports success although the target received no preset.
    EXPECT_TRUE(target.loaded.empty());
    EXPECT_TRUE(manager.GetCurrentPreset().name.IsEmpty());
    EXPECT_EQ(target.postProcessed, 1);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(presetLoaded, 1);
}

TEST_F(YPresetRandomizerTest, AFailingOrRefusedLoadStillRunsTheFinishingSteps)
{
    AddPreset(index, "One");
    AddPreset(index, "Two");
    target.throwOnLoad = true;
    // The state 5 needs no search, because the target throws whichever preset is picked. The
    // manager turns the exception into errorMessage, while loaded stays true and PresetLoaded
    // still fires.
    YPresetManager::YRandomizeOutcome outcome = Randomize(5);
    EXPECT_TRUE(outcome.loaded);
    EXPECT_EQ(outcome.errorMessage, "Broken preset");
    EXPECT_EQ(target.postProcessed, 1);
    EXPECT_EQ(presetLoaded, 1);
    EXPECT_TRUE(manager.GetCurrentPreset().path.IsEmpty());

    target.throwOnLoad = false;
    target.answer = false;
    outcome = Randomize(5);
    // Unlike an exception, a refusal makes loaded false, sets no message and leaves PresetLoaded
    // at 1.
    EXPECT_FALSE(outcome.loaded);
    EXPECT_TRUE(outcome.errorMessage.IsEmpty());
    EXPECT_EQ(target.postProcessed, 2);
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(presetLoaded, 1);

    // A packed preset whose payload does not decode never reaches the target.
    index.FreeSubItems();
    for (int32_t i = 0; i < 2; ++i)
        AddPreset(index, "Packed")->SetAttribute("compressed", YVariant(int32_t(1)));
    index.SetAttribute("Iterations", YVariant(int32_t(0)));
    // Forgets the names from the two earlier runs, so an empty list proves that this run did not
    // call LoadPreset.
    target.loaded.clear();
    outcome = Randomize(5);
    EXPECT_FALSE(outcome.loaded);
    EXPECT_FALSE(outcome.errorMessage.IsEmpty());
    EXPECT_TRUE(target.loaded.empty());
    EXPECT_EQ(applied, 3);

    // An inactive manager does nothing at all.
    YPresetManager inactive;
    inactive.SetTarget(&target, YString(), nullptr, YString());
    EXPECT_FALSE(inactive.RandomizeFromPresets().loaded);
    // The 3 comes from the throwing, the refused and the packed run; the inactive manager shares
    // the target but adds nothing.
    EXPECT_EQ(target.postProcessed, 3);
}

} // namespace YPresetRandomizerTest
} // namespace corvale
