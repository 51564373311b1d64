#pragma once

#include "PluginTestSupport.h"
#include "core/maps/YHashedName.h"
#include "core/threads/YLockable.h"
#include "core/values/YValueText.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"
#include "io/xml/YXMLNode.h"

#include <string>
#include <vector>

namespace corvale::test
{

inline std::string Text(const YString& text)
{
    const std::u16string units = text.ToU16String();
    return std::string(units.begin(), units.end());
}

// The attribute names of an element, in order.
inline std::vector<std::string> Keys(const YXMLNode& element)
{
    std::vector<std::string> keys;
    for (const YXMLAttribute* attribute = element.GetFirstAttribute(); attribute != nullptr; attribute = attribute->GetNext())
        keys.emplace_back(Text(YString(attribute->GetName().GetName())));
    return keys;
}

// A plug-in with two on/off targets ("Size", "Tone") and a number of MIDI controllers and note
// controllers, initialised.
struct ControllerRig
{
    explicit ControllerRig(int32_t controllers = 2) : plugin({{"Size", true}, {"Tone", true}})
    {
        plugin.OmitBuiltIns();
        plugin.options.midiControllerCount = controllers;
        plugin.Initialize();
    }
    YMIDIController& Controller(int32_t index) { return *plugin.GetMIDIController(index); }
    YMIDINoteController& NoteController(int32_t index) { return *plugin.GetNoteController(index); }
    template <typename Item>
    void Assign(Item& controller, const char* name)
    {
        controller.parameterName = YString(name);
        controller.parameterIndex = plugin.FindParameter(controller.parameterName);
    }

    TestPlugin plugin;
};

// A lock that counts its holds and tells whether it is held.
class CountingLock final : public YLockable
{
public:
    bool Lock(bool, bool, bool) override
    {
        ++holds;
        held = true;
        return true;
    }
    void Unlock(bool) override { held = false; }

    int32_t holds = 0;
    bool held = false;
};

} // namespace corvale::test
