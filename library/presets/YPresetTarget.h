#pragma once

#include "core/strings/YString.h"
#include "module/YEvent.h"

#include <cstdint>

namespace corvale
{

class YXMLNode;

// The base of every object that carries presets of its own (a plug-in group, the arpeggiator, a
// signal generator, a control): the caption of a stored preset, saving a preset element under a
// name the user chooses, loading one. It subscribes to events as it likes and leaves them all
// when destroyed. GUI thread.
class YPresetTarget : public YEventSubscriber
{
public:
    YPresetTarget() = default;
    ~YPresetTarget() override = default;

    // True when captions must be built from a preset's decoded settings rather than from its
    // index element (targets that draw a preview); the base answers false.
    virtual bool CaptionNeedsContent() const { return false; }
    // The caption of a preset element: its "name", "Unnamed preset" for an empty one. Answers
    // false (caption untouched) when the element has no "name".
    virtual bool GetPresetCaption(const YXMLNode& preset, YString& caption) const;
    // Names a preset being saved. Quiet saving answers true and changes nothing. Otherwise the
    // proposed name is the given one, or "Preset " followed by index + 1, the information the
    // element's "info"; the naming dialog asks for both again while the name is left empty. On
    // confirmation "name" and "info" are written and the answer is true; a cancel answers false
    // and leaves the element alone. Without a naming dialog the proposals are written and kept.
    // Overrides call this first, then store their settings below the element.
    virtual bool SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, const YString& name);
    // Loads a preset element; the base loads nothing and answers false.
    virtual bool LoadPreset(YXMLNode&) { return false; }
    // Called after random settings were applied to the target; the base does nothing.
    virtual void PostProcessRandom() {}
};

// The naming dialog of a preset being saved: asks "Enter the name of the new preset" with the
// name to edit and a second field captioned "Information"; answers true when the user confirmed
// (both texts then hold the user's input). The GUI installs it.
using YPresetNameDialog = bool (*)(YString& name, YString& information, void* ownerWindow);

// Installs the naming dialog (null removes it) and answers the one installed before.
YPresetNameDialog SetPresetNameDialog(YPresetNameDialog dialog) noexcept;

} // namespace corvale
