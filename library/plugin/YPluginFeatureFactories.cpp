#include "plugin/YAudioPlugin.h"
#include "plugin/YMultiParameter.h"
#include "plugin/YPluginEditorWindow.h"

#include <atomic>

namespace corvale
{
namespace
{

std::atomic<YMultiParameterFactory> multiParameterFactory{nullptr};
std::atomic<YLFOFactory> lfoFactory{nullptr};
std::atomic<YPluginEditorWindowFactory> editorWindowFactory{nullptr};

} // namespace

YMultiParameterFactory SetMultiParameterFactory(YMultiParameterFactory factory) noexcept
{
    return multiParameterFactory.exchange(factory, std::memory_order_acq_rel);
}

YMultiParameterFactory GetMultiParameterFactory() noexcept { return multiParameterFactory.load(std::memory_order_acquire); }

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
