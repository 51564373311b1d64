#include "reverb/ReverbTestSupport.h"

#include "reverb/feedback/YDelayNode.h"
#include "reverb/feedback/YSplitDelayLine.h"
#include "dsp/delay/YLineStretchBudget.h"
#include "reverb/nodes/YAlgorithmBudget.h"

#include <numeric>

using namespace corvale;
using corvale::test::Noise;
using corvale::test::TreeFixture;

TEST(YSplitDelayLine, ReadsWhatWasWrittenOneLengthEarlier)
{
    YSplitDelayLine line;
    EXPECT_EQ(line.GetLength(), 0);
    EXPECT_TRUE(line.SetLength(0)); // stored as one sample
    EXPECT_EQ(line.GetLength(), 1);
    EXPECT_FALSE(line.SetLength(1));
    ASSERT_TRUE(line.SetLength(5));
    std::vector<float> out(3);
    const float first[3] = {1, 2, 3};
    const float second[3] = {4, 5, 6};
    line.Read(out.data(), 3);
    EXPECT_EQ(out, std::vector<float>({0, 0, 0}));
    line.Write(first, 3);
    line.Read(out.data(), 3);
    EXPECT_EQ(out, std::vector<float>({0, 0, 1}));
    line.Write(second, 3);
    line.Read(out.data(), 3);
    EXPECT_EQ(out, std::vector<float>({2, 3, 4}));
}

// The set-up's touch of the read and write stretches leaves the line playing as before.
TEST(YSplitDelayLine, TouchingChangesNeitherPositionsNorContent)
{
    YSplitDelayLine touched;
    YSplitDelayLine plain;
    touched.Touch(64); // cleared: nothing to read
    ASSERT_TRUE(touched.SetLength(100));
    ASSERT_TRUE(plain.SetLength(100));
    const std::vector<float> input = Noise(1000, 7);
    std::vector<float> a(30);
    std::vector<float> b(30);
    for (size_t done = 0; done + 30 <= input.size(); done += 30)
    {
        touched.Touch(256);
        touched.Read(a.data(), 30);
        plain.Read(b.data(), 30);
        ASSERT_EQ(a, b) << done;
        touched.Write(input.data() + done, 30);
        plain.Write(input.data() + done, 30);
    }
    touched.Clear();
    touched.Touch(64);
}

TEST(YSplitDelayLine, ReadingInPlaceSeesWhatReadCopies)
{
    YSplitDelayLine copied;
    YSplitDelayLine inPlace;
    copied.SetLength(10);
    inPlace.SetLength(10);
    const auto x = Noise(200, 7);
    size_t done = 0;
    for (int32_t k : {3, 10, 7, 1, 9, 10, 4, 6, 10, 2})
    {
        std::vector<float> want(static_cast<size_t>(k));
        std::vector<float> got(static_cast<size_t>(k), -1.0f);
        copied.Read(want.data(), k);
        inPlace.ReadInPlace(k, [&](const float* delayed, int32_t offset, int32_t n) {
            std::copy(delayed, delayed + n, got.begin() + offset);
        });
        EXPECT_EQ(got, want) << "after " << done;
        copied.Write(x.data() + done, k);
        inPlace.Write(x.data() + done, k);
        done += static_cast<size_t>(k);
    }
}

TEST(YSplitDelayLine, LengthChangesStretchTheContentOldestFirst)
{
    YSplitDelayLine line;
    line.SetLength(100);
    std::vector<float> ramp(100);
    std::iota(ramp.begin(), ramp.end(), 0.0f);
    // Wrap the ring first so that the oldest sample is not at index 0.
    std::vector<float> scratch(100);
    line.Read(scratch.data(), 37);
    line.Write(ramp.data(), 37);
    line.Read(scratch.data(), 63);
    line.Write(ramp.data() + 37, 63);
    ASSERT_TRUE(line.SetLength(200));
    std::vector<float> stretched(200);
    line.Read(stretched.data(), 200);
    EXPECT_EQ(stretched.front(), 0.0f);
    EXPECT_EQ(stretched.back(), 99.0f);
    for (int32_t i = 1; i < 200; ++i)
        ASSERT_NEAR(stretched[i], i * 99.0f / 199.0f, 1e-4f) << i;

    // Long lines give storage back when they shrink, shorter ones keep it.
    line.SetLength(2880000);
    const int32_t big = line.GetStorageCapacity();
    line.SetLength(1300000);
    EXPECT_EQ(line.GetStorageCapacity(), 2097152);
    EXPECT_LT(line.GetStorageCapacity(), big);
    line.SetLength(1000);
    EXPECT_EQ(line.GetStorageCapacity(), 2097152);
    // A clear keeps the storage for the same size again; another size starts from fresh storage.
    line.Clear();
    EXPECT_EQ(line.GetLength(), 0);
    EXPECT_EQ(line.GetStorageCapacity(), 2097152);
    line.SetLength(1000);
    YSplitDelayLine fresh;
    fresh.SetLength(1000);
    EXPECT_EQ(line.GetStorageCapacity(), fresh.GetStorageCapacity());
}

// A cleared line sized as before reuses its storage and plays bit for bit as a fresh line, with
// every sample it held before gone (also those past its last length, from a longer stretch), and
// charges a build's budget as a fresh line does.
TEST(YSplitDelayLine, ClearedLinePlaysAsAFreshOne)
{
    const std::vector<float> x = Noise(2000, 5);
    YSplitDelayLine used;
    used.SetLength(300); // the reach, then the length played
    used.SetLength(100);
    std::vector<float> scratch(64);
    size_t done = 0;
    const auto play = [&](YSplitDelayLine& line, int32_t blocks) {
        for (int32_t b = 0; b < blocks; ++b, done += 50)
        {
            line.Read(scratch.data(), 50);
            line.Write(x.data() + done, 50);
        }
    };
    play(used, 5);          // wraps the ring
    used.SetLength(180);    // stretched with content
    play(used, 5);
    used.SetLength(120);    // shrunk: samples past 120 stay in the storage
    play(used, 3);
    const int32_t capacity = used.GetStorageCapacity();
    used.Clear();

    YSplitDelayLine fresh;
    YAlgorithmBudgetScope freshScope;
    ASSERT_TRUE(fresh.SetLength(300));
    const int64_t freshCharge = freshScope.GetStorageBytes();
    YAlgorithmBudgetScope usedScope;
    ASSERT_TRUE(used.SetLength(300));
    EXPECT_EQ(usedScope.GetStorageBytes(), freshCharge);
    // Charged for the storage the line holds (a power of two), not for its samples alone.
    EXPECT_EQ(freshCharge, int64_t(fresh.GetStorageCapacity()) * int64_t(sizeof(float)));
    EXPECT_EQ(used.GetStorageCapacity(), capacity);

    std::vector<float> a(300, -1.0f), b(300, -1.0f);
    used.Read(a.data(), 300);
    EXPECT_EQ(a, std::vector<float>(300, 0.0f));
    used.Write(x.data(), 300);
    fresh.Read(b.data(), 300);
    fresh.Write(x.data(), 300);
    for (int32_t length : {300, 90, 250})
    {
        used.SetLength(length);
        fresh.SetLength(length);
        for (int32_t k = 0; k < 6; ++k)
        {
            used.Read(a.data(), 40);
            fresh.Read(b.data(), 40);
            ASSERT_EQ(a, b) << length << " " << k;
            used.Write(x.data() + 300 + 40 * k, 40);
            fresh.Write(x.data() + 300 + 40 * k, 40);
        }
    }
}

// Under a stretch budget a line with content stretches while the budget lasts (the stretch that
// spends it goes ahead whole) and is refused afterwards, keeping its length and content; silent
// lines cost nothing, and without a scope every stretch goes ahead. Both line types of the trees.
TEST(YSplitDelayLine, StretchesWaitForTheBudgetOfTheThread)
{
    std::vector<float> ramp(64);
    std::iota(ramp.begin(), ramp.end(), 1.0f);
    std::vector<float> scratch(64);
    YSplitDelayLine split[2];
    YDelayLine plain[2];
    for (int32_t i = 0; i < 2; ++i)
    {
        split[i].SetLength(64);
        split[i].Read(scratch.data(), 64);
        split[i].Write(ramp.data(), 64);
        plain[i].SetLength(64);
        plain[i].Process(ramp.data(), scratch.data(), 64);
    }
    YSplitDelayLine silentSplit;
    YDelayLine silentPlain;
    silentSplit.SetLength(64);
    silentPlain.SetLength(64);
    {
        YLineStretchBudgetScope scope(1);
        EXPECT_TRUE(silentSplit.SetLength(500));
        EXPECT_TRUE(silentPlain.SetLength(500));
        EXPECT_FALSE(scope.IsDeferred());
        EXPECT_EQ(scope.GetSpentSamples(), 0);
        // The first stretch spends the budget (100 samples: the longer length), the rest wait.
        EXPECT_TRUE(split[0].SetLength(100));
        EXPECT_EQ(scope.GetSpentSamples(), 100);
        EXPECT_FALSE(split[1].SetLength(100));
        EXPECT_FALSE(plain[0].SetLength(100));
        EXPECT_TRUE(scope.IsDeferred());
        EXPECT_EQ(split[1].GetLength(), 64);
        EXPECT_EQ(plain[0].GetLength(), 64);
        EXPECT_EQ(plain[0].GetRequestedLength(), 64);
        {
            // An inner scope counts on its own; the outer one is back after it.
            YLineStretchBudgetScope inner(1000);
            EXPECT_TRUE(plain[1].SetLength(32));
            EXPECT_FALSE(inner.IsDeferred());
        }
        EXPECT_FALSE(plain[0].SetLength(100));
    }
    EXPECT_EQ(plain[1].GetLength(), 32);
    // Refused lines kept their content: it comes out unchanged, then stretched once asked again.
    split[1].Read(scratch.data(), 64);
    EXPECT_EQ(scratch, ramp);
    split[1].Write(ramp.data(), 64);
    const float zeros[64] = {};
    plain[0].Process(zeros, scratch.data(), 64);
    EXPECT_EQ(scratch, ramp);
    plain[0].Process(ramp.data(), scratch.data(), 64);
    EXPECT_TRUE(split[1].SetLength(100));
    EXPECT_TRUE(plain[0].SetLength(100));
    std::vector<float> stretched(100);
    std::vector<float> expected(100);
    split[1].Read(stretched.data(), 100);
    split[0].Read(expected.data(), 100);
    EXPECT_EQ(stretched, expected);
    std::vector<float> zeros100(100, 0.0f);
    plain[0].Process(zeros100.data(), stretched.data(), 100);
    EXPECT_EQ(stretched, expected);

    // After the first, a stretch goes ahead only when it fits in what is left of the budget.
    YDelayLine lines[3];
    for (YDelayLine& line : lines)
    {
        line.SetLength(64);
        line.Process(ramp.data(), scratch.data(), 64);
    }
    {
        YLineStretchBudgetScope scope(170);
        EXPECT_TRUE(lines[0].SetLength(100));
        EXPECT_FALSE(lines[1].SetLength(100));
        EXPECT_TRUE(lines[2].SetLength(40));
        EXPECT_EQ(scope.GetSpentSamples(), 164);
        EXPECT_TRUE(scope.IsDeferred());
    }
    // A scope whose first stretch does not go ahead grants only what fits: with nothing left,
    // none.
    {
        YLineStretchBudgetScope scope(0, false);
        EXPECT_FALSE(lines[1].SetLength(100));
        EXPECT_EQ(lines[1].GetLength(), 64);
        EXPECT_TRUE(scope.IsDeferred());
    }
    {
        YLineStretchBudgetScope scope(120, false);
        EXPECT_FALSE(lines[1].SetLength(150));
        EXPECT_TRUE(lines[1].SetLength(100));
        EXPECT_EQ(scope.GetSpentSamples(), 100);
    }
}

TEST(YDelayNode, TakesItsTimeFromTheArgumentOrTheDelayList)
{
    struct Case
    {
        const char* text;
        int32_t listDelays;
        int32_t length; // -1: the list entry
    };
    const Case cases[] = {
        {"d(10)", 0, 480},     {"d(100000)", 0, 2880000}, {"d(0.00001)", 0, 1}, {"d(0)", 1, -1},
        {"d(-5)", 1, -1},      {"d", 1, -1},              {"d(x)", 1, -1},      {"delay(10;3)", 0, 480},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        TreeFixture tree(c.text, 2);
        EXPECT_EQ(tree.values[0].counters.delays, c.listDelays);
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            const int32_t expected = c.length >= 0 ? c.length : tree.values[ch].delays[0];
            EXPECT_EQ(tree.root->GetLatency(ch), expected);
        }
    }
    // The fixed reference rate reads times at 48 kHz whatever the sample rate.
    YNodeSettings settings = TreeFixture::DefaultSettings();
    settings.sampleRate = 96000.0;
    EXPECT_EQ(TreeFixture("d(10)", 1, settings).root->GetLatency(0), 960);
    settings.fixedReferenceRate = true;
    EXPECT_EQ(TreeFixture("d(10)", 1, settings).root->GetLatency(0), 480);
}

// A build's budget is charged for the storage a delay node's lines hold, which grows in powers of
// two: a line of 1,048,608 samples (just over 2^20) holds 2^21 floats, twice what its samples need.
TEST(YDelayNode, ChargesTheBudgetForTheStorageItsLinesHold)
{
    const struct
    {
        const char* text;
        int32_t samples;
        int64_t storedFloats;
    } cases[] = {{"d(10)", 480, 512}, {"d(21846)", 1048608, 2097152}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        YAlgorithmBudgetScope scope;
        TreeFixture tree(c.text, 2);
        ASSERT_EQ(tree.root->GetLatency(1), c.samples);
        EXPECT_EQ(scope.GetStorageBytes(), 2 * c.storedFloats * int64_t(sizeof(float)));
    }
}

TEST(YDelayNode, DelaysBlocksAndPassesThroughAfterReset)
{
    TreeFixture tree("d(2.0834)"); // 100 samples
    ASSERT_EQ(tree.root->GetLatency(0), 100);
    const auto x = Noise(512);
    std::vector<float> expected(512, 0.0f);
    std::copy(x.begin(), x.end() - 100, expected.begin() + 100);
    EXPECT_EQ(tree.Run(x), expected);
    TreeFixture outOfPlace("d(2.0834)");
    std::vector<float> y(512);
    outOfPlace.root->ProcessChannel(0, x.data(), y.data(), 512);
    EXPECT_EQ(y, expected);

    tree.root->Reset();
    EXPECT_EQ(tree.root->GetLatency(0), 0);
    EXPECT_EQ(tree.Run(x), x);
    // A channel that was never assigned passes through as well.
    std::vector<float> other(512);
    tree.root->ProcessChannel(3, x.data(), other.data(), 512);
    EXPECT_EQ(other, x);
}
