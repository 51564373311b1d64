// Feeds arbitrary bytes to the algorithm-definition parser: the first byte is the repeat count
// for '#', the rest the text. A tree that parses within the late generators' build budget is
// refreshed for two channels, assigned and processed for a short block at a low sample rate, per
// channel and through the joint call, in place. A text over the budget must be refused with the
// "too complex" YException; no text is cut otherwise.

#include "core/YException.h"
#include "reverb/nodes/YAlgorithmBudget.h"
#include "reverb/parser/YAlgorithmParser.h"
#include "reverb/nodes/YNodeValues.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace corvale;

namespace
{

uint64_t FuzzClock()
{
    return 1;
}

constexpr int32_t kBlock = 300;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int32_t count = data[0];
    YString text;
    for (size_t i = 1; i < size; ++i)
        text.Append(static_cast<char16_t>(data[i]));

    std::unique_ptr<YAlgorithmNode> root;
    int32_t offset = -2;
    try
    {
        root = ParseAlgorithm(text, count, &offset, nullptr, YAlgorithmBudget::kMaxNodes);
    }
    catch (const YException&)
    {
        if (offset < 0 || offset > text.GetLength())
            std::abort();
        return 0;
    }
    if (!root)
        return 0;

    YNodeSettings settings;
    settings.sampleRate = 2000.0;
    settings.channelCount = 2;
    settings.seed = count;
    settings.blockCount = count;
    std::vector<YNodeValues> values;
    values.emplace_back(&FuzzClock);
    values.emplace_back(&FuzzClock);
    try
    {
        YAlgorithmBudgetScope budget;
        for (int32_t c = 0; c < 2; ++c)
        {
            YNodeValues::Refresh(values[c], root.get(), settings, 1024 * c, c > 0 ? &values[c - 1] : nullptr);
            root->AssignValues(c, values[c]);
        }
    }
    catch (const YException& error)
    {
        if (error.GetCode() != YAlgorithmBudget::kTooComplexCode)
            std::abort();
        return 0;
    }
    std::vector<float> left(kBlock), right(kBlock);
    for (int32_t i = 0; i < kBlock; ++i)
    {
        left[i] = (i % 7) * 0.1f - 0.3f;
        right[i] = i == 0 ? 1.0f : 0.0f;
    }
    float* channels[2] = {left.data(), right.data()};
    if (root->NeedsJointChannels())
        root->ProcessChannels(channels, channels, kBlock, 2);
    else
    {
        root->ProcessChannel(0, left.data(), left.data(), kBlock);
        root->ProcessChannel(1, right.data(), right.data(), 77);
        root->ProcessChannel(1, right.data() + 77, right.data() + 77, kBlock - 77);
    }
    root->ProcessChannels(channels, channels, kBlock, 2);
    // A reset, then values again, as the owner does on its reset trigger.
    root->Reset();
    root->ProcessChannel(0, left.data(), left.data(), kBlock);
    {
        // The same values again: what fitted before fits now.
        YAlgorithmBudgetScope budget;
        for (int32_t c = 0; c < 2; ++c)
        {
            YNodeValues::Refresh(values[c], root.get(), settings, 1024 * c, c > 0 ? &values[c - 1] : nullptr);
            root->AssignValues(c, values[c]);
        }
    }
    root->ProcessChannels(channels, channels, kBlock, 2);
    return 0;
}
