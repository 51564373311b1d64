/*
 * Ties a graph to one analyzer at a time, registering it as a view of the analyzer's items and
 * removing it on detach, release or destruction.
 */
#include "gui/plugin/YSkinAnalyzerGraph.h"

#include "dsp/analysis/YSpectrumAnalyzer.h"
#include "gui/analyzer/YSpectrumAnalyzerItems.h"

namespace corvale
{

YSkinAnalyzerGraph::YSkinAnalyzerGraph(YControl* parent, const YString& name) : YGraphEditor(parent, name) {}

YSkinAnalyzerGraph::~YSkinAnalyzerGraph()
{
    Detach();
}

void YSkinAnalyzerGraph::Attach(YSpectrumAnalyzer& shown)
{
    Detach();
    analyzer = &shown;
    shown.EnsureDisplay();
    // Without items no view is registered, yet the analyzer stays remembered until Detach.
    if (YSpectrumAnalyzerItems* items = GetAnalyzerItems(shown))
        items->AttachView(*this);
}

void YSkinAnalyzerGraph::Detach() noexcept
{
    if (analyzer == nullptr)
        return;
    if (YSpectrumAnalyzerItems* items = GetAnalyzerItems(*analyzer))
        items->DetachView(*this);
    analyzer = nullptr;
}

void YSkinAnalyzerGraph::ReleaseFeed() noexcept
{
    Detach();
    // An exception leaving this noexcept method would end the program.
    try
    {
        Invalidate();
    }
    catch (...)
    {
    }
}

} // namespace corvale
