#pragma once

#include "core/YString.h"
#include "module/YEvent.h"

#include <cstdint>

namespace corvale
{

class YXMLNode;

// The base of every object that can be saved as a preset of its own (a plug-in, the arpeggiator):
// the caption of a stored preset and saving a preset element under a name the user chooses. It
// subscribes to events as it likes and leaves them all when destroyed. GUI thread.
class YPresetTarget : public YEventSubscriber
{
public:
    YPresetTarget() = default;
    ~YPresetTarget() override = default;

    // The kind of target; 0 for plain targets.
    virtual int32_t GetPresetKind() const { return 0; }
    // The preset element's "name", "Unnamed preset" when it has none.
    virtual YString GetPresetCaption(const YXMLNode& preset) const;
    // Names a preset being saved. Quiet saving answers true and changes nothing. Otherwise the
    // proposed name is the element's "name", or "Preset " followed by index + 1; the user may
    // change it in the naming dialog; the chosen name is written as "name" and the answer is
    // whether the user confirmed. Without a naming dialog the proposed name is written and kept.
    virtual bool SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, int32_t& number);
    // Loads a preset element; the base loads nothing and answers false.
    virtual bool LoadPreset(YXMLNode&) { return false; }
    // Told after a preset of this target was loaded or saved; the base does nothing.
    virtual void OnPresetChanged() {}
    // Called after random settings were applied to the target; the base does nothing.
    virtual void PostProcessRandom() {}
};

// The naming dialog of a preset being saved: shows "Enter the name of the new preset" under the
// title "Information" with the name to edit; answers true when the user confirmed (the name then
// holds the user's text). The editor installs it.
using YPresetNameDialog = bool (*)(YString& name, void* ownerWindow);

// Installs the naming dialog (null removes it) and answers the one installed before.
YPresetNameDialog SetPresetNameDialog(YPresetNameDialog dialog) noexcept;

} // namespace corvale
