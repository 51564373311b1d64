/*
 * Counts the non-empty blocks it is fed and carries one settings element from load to store.
 * Loading replaces the kept element with a new copy; storing merges it into the context's node, or
 * adds nothing when none was loaded.
 */
#include "dsp/YSpectrumAnalyzer.h"

#include "core/YScopedLock.h"
#include "io/YStoreContext.h"

namespace corvale
{

void YSpectrumAnalyzer::Setup(double rate)
{
    // The negated test also turns away NaN, which a plain rate < 1.0 would let through.
    if (!(rate >= 1.0))
        return;
    if (lock != nullptr)
    {
        YScopedLock hold(*lock, true, true);
        sampleRate = rate;
        return;
    }
    sampleRate = rate;
}

void YSpectrumAnalyzer::FeedInputOutput(const float* const* main, const float* const* second, int32_t n,
                                        int32_t channels) noexcept
{
    (void)second;
    if (main != nullptr && n > 0 && channels > 0)
        ++inputFeeds;
}

void YSpectrumAnalyzer::Feed(const float* const* outputs, int32_t n, int32_t channels) noexcept
{
    if (outputs != nullptr && n > 0 && channels > 0)
        ++outputFeeds;
}

void YSpectrumAnalyzer::Store(YStoreContext& context)
{
    if (context.node == nullptr)
        return;
    if (context.IsStoring())
    {
        if (kept != nullptr)
            context.node->Merge(*kept);
        return;
    }
    auto copy = std::make_unique<YXMLNode>();
    copy->CopyFrom(*context.node);
    kept = std::move(copy);
}

} // namespace corvale
