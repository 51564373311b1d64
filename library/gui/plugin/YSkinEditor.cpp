// The skin editor window: construction, destruction and the rebuild.

#include "gui/plugin/YSkinEditor.h"

#include "plugin/YPluginDefinition.h"

namespace corvale
{

YSkinEditor::YSkinEditor(YControl* parent, const YString& name, YAudioPlugin* owner, YPluginDefinition* given)
    : YPluginWindow(parent, name, owner), definition(given), imageSource(&GetSharedImageMap())
{
    if (definition == nullptr)
    {
        ownDefinition = std::make_unique<YPluginDefinition>();
        definition = ownDefinition.get();
    }
}

YSkinEditor::~YSkinEditor() = default;

void YSkinEditor::Build(YXMLNode* node) { (void)node; }
void YSkinEditor::Rebuild() {}
void YSkinEditor::LinkPanelSwitches() {}
std::vector<int32_t> YSkinEditor::ComputePanelSwitchLinks(YAudioPlugin& plugin)
{
    (void)plugin;
    return {};
}
void YSkinEditor::FinishElement(YSkinElementBuild& build, YControl* control, double* scalePair, bool withHelp)
{
    (void)withHelp;
    build.record.control = control;
    build.record.scale = scalePair;
}
void YSkinEditor::ShowSettingsMenu() {}
void YSkinEditor::ClearFeedSlots() {}
void YSkinEditor::AddToMultiParameterControls(YMultiParameter& multiParameter, YControl* control)
{
    (void)multiParameter;
    (void)control;
}
void YSkinEditor::ResetPlacement() { YControl::ResetPlacement(); }
void YSkinEditor::UpdatePlacement() { YControl::UpdatePlacement(); }
bool YSkinEditor::PaintBackground(YDrawer& drawer) { return YControl::PaintBackground(drawer); }
YSize YSkinEditor::ConstrainSize(YSize proposed) const { return proposed; }
void YSkinEditor::ConstrainSize(int32_t& width, int32_t& height) { YPluginWindow::ConstrainSize(width, height); }
int32_t YSkinEditor::GetResizingBorderSize() const { return resizingBorder; }
YSize YSkinEditor::GetDesignSize() const noexcept { return YSize{}; }

void TakeEditorScreenshot(YSkinEditor& editor, YBitmap& bitmap)
{
    (void)editor;
    (void)bitmap;
}

} // namespace corvale
