/*
 * Holds two process-wide factory pointers, null until one is installed, which threads may swap and
 * read concurrently.
 */
#include "plugin/YAudioPlugin.h"
#include "plugin/editor/YPluginEditorWindow.h"

#include <atomic>

namespace corvale
{
namespace
{

std::atomic<YLFOFactory> lfoFactory{nullptr};
std::atomic<YPluginEditorWindowFactory> editorWindowFactory{nullptr};

} // namespace

// Installing and fetching the predecessor are one atomic step, so no other install slips between
// them; the release half pairs with the getter's acquire load.
YLFOFactory SetLFOFactory(YLFOFactory factory) noexcept { return lfoFactory.exchange(factory, std::memory_order_acq_rel); }

YLFOFactory GetLFOFactory() noexcept { return lfoFactory.load(std::memory_order_acquire); }

YPluginEditorWindowFactory SetPluginEditorWindowFactory(YPluginEditorWindowFactory factory) noexcept
{
    return editorWindowFactory.exchange(factory, std::memory_order_acq_rel);
}

YPluginEditorWindowFactory GetPluginEditorWindowFactory() noexcept
{
    return editorWindowFactory.load(std::memory_order_acquire);
}

} // namespace corvale
