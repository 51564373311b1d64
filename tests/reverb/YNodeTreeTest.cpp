/*
 * Runs parsed trees under two limits of an audio thread: a small stack, and no allocation or
 * waiting. The first test builds the deepest tree on the test's own thread and hands it to a
 * second thread through StackRun, so only the processing has to fit the small stack. The second
 * test drives several mixed trees through both processing entry points in changing block sizes
 * while a checker watches.
 */
#include "ReverbTestSupport.h"

#include "support/YRealtimeChecker.h"

#include <pthread.h>

#include <string>

using namespace corvale;
using corvale::test::Noise;
using corvale::test::TreeFixture;

namespace
{

// Borrows the tree and owns the two buffers, which are processed in place. It has to outlive the
// thread that receives its address; the join in the test ensures that.
struct StackRun
{
    TreeFixture* tree;
    std::vector<float> left;
    std::vector<float> right;
};

void* ProcessOnThread(void* argument)
{
    auto* run = static_cast<StackRun*>(argument);
    // The buffers are not refilled, so each block takes the previous block's output as its input.
    for (int32_t block = 0; block < 4; ++block)
    {
        run->tree->root->ProcessChannel(0, run->left.data(), run->left.data(), 1024);
        run->tree->root->ProcessChannel(1, run->right.data(), run->right.data(), 1024);
    }
    return nullptr;
}

} // namespace

TEST(YNodeTree, TreeAtTheNestingLimitRunsOnA512KiBStack)
{
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer's instrumented frames are larger than the product's: the tree overflows a
    // 512 KiB stack here, which says nothing about the product. ./test.sh's build checks it.
    GTEST_SKIP() << "ThreadSanitizer's frames are larger than the product's; the 512 KiB stack is checked "
                    "by the AddressSanitizer build of ./test.sh";
#endif
    // Parallel groups, nested combs and tap chains in turn: the nodes with the largest work blocks.
    const char* levels[] = {"p[", "cn(0.5;2)[", "stfb(0.5;1)["};
    std::string text;
    // Every level opens exactly one bracket, so the same number of closing brackets balances the
    // text. Four levels would give p[cn(0.5;2)[stfb(0.5;1)[p[comb(0.5;1)]]]].
    for (int32_t level = 0; level < kMaxAlgorithmNesting; ++level)
        text += levels[level % 3];
    text += "comb(0.5;1)";
    text += std::string(kMaxAlgorithmNesting, ']');
    TreeFixture tree(text.c_str(), 2);
    StackRun run{&tree, Noise(1024, 1), Noise(1024, 2)};

    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 512 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, &ProcessOnThread, &run), 0);
    // Reaching this point is the main check, since a stack overflow would normally crash the
    // process instead of failing an assertion. The join also makes the thread's writes visible
    // before the samples are read.
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);
    for (float v : run.left)
        ASSERT_TRUE(std::isfinite(v));
}

TEST(YNodeTree, ProcessingNeitherAllocatesNorWaits)
{
    constexpr int32_t kMaxBlock = 2048;
    // Trees whose loops are stable (the loop gain stays below 1 at every frequency).
    const char* texts[] = {
        "parallel[8comb];4allpass",
        "b(0.2)[pw(c)[x;xb;an(0.3)[d(1)]]];st[l(in);lc(0.5)];stw(1;2)[cni[xni];d(0.5)]",
        "stfb(c;0.5;2;1;-1)[l(out);allpassn[combnb(0.3;1)];xcombnb[lc(0.5)]];combn[allpassn[lc(0.5)]];delay(30);level(-3)",
        "cc[a;s;s;s;s;s];ca[lc(0.5);s;d(1);s];xc[s;s]",
        "fdn4;fdn4d;xfdn4;xfdn4d",
        "reverb;rd;rp[a;lc(0.5)];rpd[cc[s;s]]",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        TreeFixture tree(text, 2);
        const std::vector<float> noise = Noise(kMaxBlock, 1);
        std::vector<float> left(kMaxBlock);
        std::vector<float> right(kMaxBlock);
        // Channel 0 goes from noise to a separate buffer while channel 1 reads and writes the same
        // one, so each call covers both ways of passing buffers.
        const float* inputs[2] = {noise.data(), right.data()};
        float* outputs[2] = {left.data(), right.data()};
        corvale::test::YRealtimeChecker checker;
        for (int32_t call = 0; call < 1200; ++call)
        {
            // Call 0 and every 97th after it use the full 2048 samples; the others range from 1 to
            // 2048, such as 38 for call 1. Full blocks reach both branches below: call 97 goes
            // channel by channel, call 291 jointly.
            const int32_t count = call % 97 == 0 ? kMaxBlock : 1 + call * 37 % kMaxBlock;
            std::copy(noise.begin(), noise.begin() + count, right.begin()); // in place on channel 1
            if (call % 3 == 0)
                tree.root->ProcessChannels(inputs, outputs, count, 2);
            else
            {
                tree.root->ProcessChannel(0, noise.data(), left.data(), count);
                tree.root->ProcessChannel(1, right.data(), right.data(), count);
            }
        }
        EXPECT_REALTIME_CLEAN(checker);
        for (float v : right)
            ASSERT_TRUE(std::isfinite(v));
    }
}
