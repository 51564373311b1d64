// The skin elements bound to editor functions by their target's name: the A/B buttons and their
// copy, undo and redo, the web, help and support buttons, random settings, the presets box and
// its arrows, the reset, the settings menu, bypass, oversampling and the layout switch.

#include "gui/plugin/YSkinEditor.h"

#include "core/containers/YAttachedObject.h"
#include "core/strings/YString.h"
#include "gui/controls/YControlFlags.h"
#include "gui/dialogs/YPresetsPopup.h"
#include "gui/skin/YSkinPresetBox.h"
#include "gui/skin/YSkinSwitch.h"
#include "gui/standard/buttons/YParameterControlBinding.h"
#include "io/xml/YXMLNode.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/configuration/YPluginDefinition.h"
#include "plugin/properties/YInt8Property.h"

#include <memory>

namespace corvale
{

namespace
{

// The one presets popup of an editor's presets boxes, attached to the editor: opening one box's
// popup closes another's. It goes before the boxes when the editor is destroyed.
class YSkinPresetsPopupSlot final : public YAttachedObject, public YEventSubscriber
{
public:
    static constexpr int32_t kKey = int32_t(uint32_t('P') | uint32_t('P') << 8 | uint32_t('O') << 16 |
                                            uint32_t('P') << 24);

    static std::unique_ptr<YPresetsPopup>* Get(YControl& editor)
    {
        if (auto* held = dynamic_cast<YSkinPresetsPopupSlot*>(editor.GetAttached().GetObject(kKey)))
            return &held->popup;
        auto made = std::make_unique<YSkinPresetsPopupSlot>();
        YSkinPresetsPopupSlot* slot = made.get();
        // A full attachment table raises and keeps nothing: the box then uses a popup of its own.
        editor.AttachObject(kKey, slot);
        made.release();
        editor.onDestroy.Subscribe(slot, [slot](const YControlNotifyPayload&) { slot->popup.reset(); });
        return &slot->popup;
    }

    std::unique_ptr<YPresetsPopup> popup;
};

bool IsTarget(const YString& target, const char* name)
{
    return CompareNoCase(target.GetRef(), YTextRef(name)) == 0;
}

// The help of the editor functions that the product's skin shows, by target.
struct YNamedElementHelp
{
    const char* target;
    const char* help;
};

constexpr const char kABHelp[] =
    "<name>A and B</name> hold two sets of settings. A click on either letter switches to the other "
    "set; the lit letter shows the set in use. Undo takes a switch back.";

constexpr YNamedElementHelp kNamedElementHelp[] = {
    {"a", kABHelp},
    {"b", kABHelp},
    {"copyab", "<name>Copy</name> copies the settings in use onto the other of A and B. "
               "<control>Ctrl + click</control> saves the settings to a file, "
               "<control>Alt + click</control> loads them from one."},
    {"undo", "<name>Undo</name> takes back the last change of the settings."},
    {"redo", "<name>Redo</name> brings back the change that undo took back."},
    {"presetprev", "<name>Previous preset</name> loads the preset before the current one in the preset list."},
    {"presetnext", "<name>Next preset</name> loads the preset after the current one in the preset list."},
    {"bypass", "<name>Bypass</name> lets the input through unprocessed while it is lit."},
};

} // namespace

YString YSkinEditor::GetNamedElementHelp(const YString& target)
{
    for (const YNamedElementHelp& entry : kNamedElementHelp)
    {
        if (IsTarget(target, entry.target))
            return YString(entry.help);
    }
    return {};
}

void YSkinEditor::CreateNamedElement(YSkinElementBuild& build, YSkinBuildState& state)
{
    (void)state;
    YAudioPlugin* const plugin = GetPlugin();
    const YString& target = build.target;
    if (IsTarget(target, "presets"))
    {
        // The presets box needs a plug-in to list and load presets for.
        if (plugin == nullptr)
            return;
        auto* box = new YSkinPresetBox(this, target, *plugin, *definition);
        box->LoadSkin(*build.element, GetImageSource());
        box->SetPopupSlot(YSkinPresetsPopupSlot::Get(*this));
        FinishElement(build, box, &box->scaleX, false);
        return;
    }

    // The switch and the value it shows: the A/B lights and the oversampling choice stay with the
    // definition; bypass gets a property of its own over the plug-in's flag.
    YValueProperty* shown = nullptr;
    bool ownsShown = false;
    const bool presetArrow = IsTarget(target, "presetprev") || IsTarget(target, "presetnext");
    // The preset arrows' ID is looked up first: an unknown one stops the build before anything
    // is made.
    const int32_t presetIDIndex =
        presetArrow ? definition->FindPresetID(build.element->GetAttributeString(YHashedName("presetid"), YString())) : -1;
    if (IsTarget(target, "a"))
        shown = &definition->aButton;
    else if (IsTarget(target, "b"))
        shown = &definition->bButton;
    else if (IsTarget(target, "oversampling"))
        shown = &definition->oversamplingChoice;
    else if (IsTarget(target, "bypass"))
    {
        static_assert(sizeof(bool) == sizeof(int8_t), "the bypass flag is edited as one byte");
        int8_t* flag = plugin != nullptr ? reinterpret_cast<int8_t*>(plugin->bypass.GetVariable()) : nullptr;
        shown = new YInt8Property(flag, 0, 1);
        ownsShown = true;
    }
    auto* element = new YSkinSwitch(this, target, shown, ownsShown);
    element->LoadSkin(*build.element, GetImageSource());
    if (build.showHelp != 0)
        element->SetHelp(GetNamedElementHelp(target));

    const auto onClick = [this, element](void (YSkinEditor::*command)()) {
        element->onLeftClick.Subscribe(this, [this, command](const YControlClickPayload&) { (this->*command)(); });
    };
    if (IsTarget(target, "a") || IsTarget(target, "b"))
    {
        // The lit letter is the active slot, which only the switch of the slots sets.
        element->stateByCommand = true;
        onClick(&YSkinEditor::SwitchAB);
    }
    else if (IsTarget(target, "copyab"))
        onClick(&YSkinEditor::CopyABOrSettingsFile);
    else if (IsTarget(target, "undo"))
        onClick(&YSkinEditor::Undo);
    else if (IsTarget(target, "redo"))
        onClick(&YSkinEditor::Redo);
    else if (IsTarget(target, "www"))
        onClick(&YSkinEditor::OpenWebsite);
    else if (IsTarget(target, "help"))
        onClick(&YSkinEditor::OpenHelpPage);
    else if (IsTarget(target, "email"))
        onClick(&YSkinEditor::ContactSupport);
    else if (IsTarget(target, "random"))
        onClick(&YSkinEditor::OnRandom);
    else if (presetArrow)
    {
        // Tag 0 names the preset ID for the command.
        element->AttachValue(0, presetIDIndex);
        const bool next = IsTarget(target, "presetnext");
        element->onLeftClick.Subscribe(this, [this, element, next](const YControlClickPayload&) {
            if (next)
                OnPresetNext(element);
            else
                OnPresetPrevious(element);
        });
    }
    else if (IsTarget(target, "panic"))
        onClick(&YSkinEditor::OnPanic);
    else if (IsTarget(target, "menu"))
        onClick(&YSkinEditor::ShowSettingsMenu);
    else if (IsTarget(target, "bypass"))
    {
        if (plugin != nullptr)
        {
            element->onChange.Subscribe(plugin, [plugin](const YControlNotifyPayload&) { OnBypassChanged(*plugin); });
            AttachControl(plugin->bypass, *element);
            element->SetFlag(control_flags::kEnabled, (plugin->bypass.Flags & YParameterBase::kEnabled) != 0);
        }
    }
    else if (IsTarget(target, "oversampling"))
        element->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { OnOversamplingChanged(); });
    else if (IsTarget(target, "gui"))
        onClick(&YSkinEditor::OnGUIChanged);
    FinishElement(build, element, &element->scaleX, false);
}

} // namespace corvale
