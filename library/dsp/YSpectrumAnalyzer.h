#pragma once

#include "io/YXMLNode.h"

#include <cstdint>
#include <memory>

namespace corvale
{

class YLockable;
class YStoreContext;

// The analyzer behind a crossover display: its settings and the feeds of a block's input and
// output side. The display itself (FFT, sonogram, drawing) is not part of this build, so the
// feeds only check their arguments and return; the settings element a document brings is kept
// as it came and written back unchanged, so that nothing of it is lost on the way through.
class YSpectrumAnalyzer
{
public:
    YSpectrumAnalyzer() = default;
    YSpectrumAnalyzer(const YSpectrumAnalyzer&) = delete;
    YSpectrumAnalyzer& operator=(const YSpectrumAnalyzer&) = delete;

    // Reconfigures for the sample rate under the lock (nothing below a rate of 1).
    void Setup(double sampleRate);
    // The block's input side (main and second input) and output side. Audio thread; nothing
    // waits or allocates.
    void FeedInputOutput(const float* const* main, const float* const* second, int32_t n, int32_t channels) noexcept;
    void Feed(const float* const* outputs, int32_t n, int32_t channels) noexcept;
    // Stores the kept settings into the context's element, or keeps a copy of the element loaded.
    void Store(YStoreContext& context);

    // Runs without a shown editor ("EnableWhenHidden").
    bool enableWhenHidden = false;
    // Guards reconfiguration; the owner hands over its parameter lock.
    YLockable* lock = nullptr;
    // 3 with two input buses, else 2.
    int32_t source = 2;
    uint8_t flags = 0;
    float displayLevels[2] = {0.3f, 0.3f};
    double sampleRate = 0.0;
    // Blocks fed since set-up, for callers that check the feeds ran.
    int64_t inputFeeds = 0;
    int64_t outputFeeds = 0;

private:
    std::unique_ptr<YXMLNode> kept;
};

} // namespace corvale
