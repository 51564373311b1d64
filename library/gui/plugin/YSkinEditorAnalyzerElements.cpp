// The skin's analyzer and tuner elements and the feeds that serve them.

#include "gui/plugin/YSkinEditor.h"

namespace corvale
{

void YSkinEditor::CreateAnalyzerElement(YSkinElementBuild& build, YSkinBuildState& state)
{
    (void)build;
    (void)state;
}

void YSkinEditor::CreateTunerElement(YSkinElementBuild& build, YSkinBuildState& state)
{
    (void)build;
    (void)state;
}

YControl* YSkinEditor::CreateGraph(YSpectrumAnalyzer& analyzer, YControl* window)
{
    (void)analyzer;
    (void)window;
    return nullptr;
}

void YSkinEditor::SetupEditorFeeds() {}

} // namespace corvale
