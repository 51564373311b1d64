// The skin editor window: construction, destruction, the rebuild and the panel switches.

#include "gui/plugin/YSkinEditor.h"
#include "gui/plugin/YSkinEditorSettingsMenu.h"

#include "core/threads/YScopedLock.h"
#include "core/strings/YString.h"
#include "io/xml/YXMLNode.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/configuration/YPluginDefinition.h"
#include "plugin/multiparameters/YMultiParameter.h"

namespace corvale
{

YSkinEditor::YSkinEditor(YControl* parent, const YString& name, YAudioPlugin* owner, YPluginDefinition* given)
    : YPluginWindow(parent, name, owner), definition(given), imageSource(&GetSharedImageMap())
{
    // Without a given definition the editor makes and owns an empty one, so the other methods use
    // the pointer without a null check.
    if (definition == nullptr)
    {
        ownDefinition = std::make_unique<YPluginDefinition>();
        definition = ownDefinition.get();
    }
    SetCaptionType(0);
    onRightClick.Subscribe(this, [this](const YControlClickPayload&) { ShowSettingsMenu(); });
    rebuildEvent.Subscribe(this, [this](const YRebuildPayload&) { Rebuild(); });
}

YSkinEditor::~YSkinEditor()
{
    // The multiparameters let go of the elements before the window deletes them.
    if (YAudioPlugin* plugin = GetPlugin())
        for (int32_t i = 0; i < plugin->GetMultiParameterCount(); ++i)
            plugin->GetMultiParameter(i)->DestroyControls();
    elementRecords.clear();
    // This must run in the destructor's body: definition may point to ownDefinition, which is
    // destroyed with the members afterwards.
    ClearFeedSlots();
}

void YSkinEditor::ClearFeedSlots()
{
    // The lock covers the flag and the slots together, so another holder of it never meets
    // half-cleared slots. The flag goes down before the first slot is emptied.
    YScopedLock hold(definition->lock);
    definition->feedsOn.store(false, std::memory_order_release);
    for (YObjectSlots& slots : definition->objectSlots)
        for (int32_t k = 0; k < YObjectSlots::kSlotCount; ++k)
            slots.Set(k, nullptr);
}

void YSkinEditor::Rebuild()
{
    YAudioPlugin* plugin = GetPlugin();
    ++definition->currentLayoutIndex;
    if (plugin != nullptr)
    {
        YXMLNode configuration;
        // The configuration is read, changed in one attribute and written back, so the other
        // settings read here are kept.
        YAudioPlugin::ReadGlobalConfiguration(*plugin, configuration, false);
        configuration.SetAttribute(YHashedName("GUI"), YVariant(int32_t(definition->currentLayoutIndex)));
        YAudioPlugin::WriteGlobalConfiguration(*plugin, configuration);
    }
    // Records, multiparameter controls and feed slots let go of the old elements before the layout
    // tree is reset and built anew.
    elementRecords.clear();
    if (plugin != nullptr)
        for (int32_t i = 0; i < plugin->GetMultiParameterCount(); ++i)
            plugin->GetMultiParameter(i)->DestroyControls();
    ClearFeedSlots();
    ResetLayoutTree(0);
    Build(nullptr);
    YControl::Relayout();
}

// Gives, for each multiparameter, the index of the switch that enables it, or -1. From each switch
// it walks outwards both ways until a named multiparameter of another group stops it; group names
// compare without regard to case. With named entries of groups A, A, A, B and the switch at index
// 1, the result is 1, -1, 1, -1. Where the walks of two switches overlap, the later switch
// overwrites the earlier one's links.
std::vector<int32_t> YSkinEditor::ComputePanelSwitchLinks(YAudioPlugin& plugin)
{
    static constexpr int32_t kTitleEnableButton = 17;
    const int32_t count = plugin.GetMultiParameterCount();
    std::vector<int32_t> links(size_t(count), -1);
    std::vector<YString> groups(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        groups[size_t(i)] = plugin.GetMultiParameter(i)->GetGroupName();
    // Every multiparameter passed before the first named one of another group belongs to the
    // switch's panel; unnamed ones are passed without comparing.
    const auto belongs = [&](int32_t j, int32_t i) {
        const YMultiParameter* other = plugin.GetMultiParameter(j);
        return other->name.IsEmpty() || CompareNoCase(groups[size_t(j)].GetRef(), groups[size_t(i)].GetRef()) == 0;
    };
    for (int32_t i = 0; i < count; ++i)
    {
        if (plugin.GetMultiParameter(i)->guiEditorMode != kTitleEnableButton)
            continue;
        for (int32_t j = i - 1; j >= 0 && belongs(j, i); --j)
            links[size_t(j)] = i;
        for (int32_t j = i + 1; j < count && belongs(j, i); ++j)
            links[size_t(j)] = i;
    }
    return links;
}

void YSkinEditor::LinkPanelSwitches()
{
    YAudioPlugin* plugin = GetPlugin();
    if (plugin == nullptr)
        return;
    const std::vector<int32_t> links = ComputePanelSwitchLinks(*plugin);
    // Every multiparameter is assigned, with null for those without a switch, so no link from an
    // earlier call remains.
    for (int32_t i = 0; i < plugin->GetMultiParameterCount(); ++i)
        plugin->GetMultiParameter(i)->enablingMultiParameter =
            links[size_t(i)] >= 0 ? plugin->GetMultiParameter(links[size_t(i)]) : nullptr;
}

void YSkinEditor::ShowSettingsMenu()
{
    RunSkinEditorSettingsMenu(*this);
}

} // namespace corvale
