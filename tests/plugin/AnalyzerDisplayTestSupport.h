#pragma once
// What the update pass's tests of analyzer views share: a display part that counts the repaints of
// its views, and an editor that is always shown with an optional display document.
#include "dsp/analysis/YSpectrumAnalyzerDisplay.h"
#include "plugin/editor/YPluginEditorWindow.h"

#include <cstdint>

namespace corvale::test
{

class YCountingAnalyzerDisplay final : public YSpectrumAnalyzerDisplay
{
public:
    void UpdateVisibility(const bool*, bool, bool) override {}
    void UpdateChannels() override {}
    void InvalidateViews() override { ++invalidations; }

    int32_t invalidations = 0;
};

inline YSpectrumAnalyzerDisplay* MakeCountingAnalyzerDisplay(YSpectrumAnalyzer&)
{
    return new YCountingAnalyzerDisplay();
}

class YShownEditorWindow final : public YPluginEditorWindow
{
public:
    explicit YShownEditorWindow(YPluginDefinition* document = nullptr) : document(document) {}
    bool IsShown() const override { return true; }
    void Repaint() override {}
    void Relayout() override {}
    void RecomputeSizes() override {}
    void SetRedraw(bool) override {}
    YPluginDefinition* GetDisplayDocument() override { return document; }

    YPluginDefinition* document;
};

} // namespace corvale::test
