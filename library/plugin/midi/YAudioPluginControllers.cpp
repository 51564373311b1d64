// The controller lists of YAudioPlugin: their switches, their place in stored state and their
// setting parameters in the parameter table.

#include "plugin/YAudioPlugin.h"

#include "core/YErrorReporting.h"
#include "io/store/YStoreKeys.h"
#include "plugin/midi/StoreNumberedItems.h"

#include <algorithm>

namespace corvale
{

namespace
{

// Add numbers of the controllers' setting parameters.
constexpr uint32_t kSettingAddNumber = 73;
constexpr uint32_t kSourceAddNumber = 121100;
constexpr uint32_t kShiftAddNumber = 110000;

} // namespace

void YAudioPlugin::AddControllerParameters()
{
    const YString controllerPrefix = YString::Literal("MIDI controllers");
    const int32_t controllerCount = std::min(kRegisteredControllerLimit, midiControllers.Count());
    for (int32_t i = 0; i < controllerCount; ++i)
    {
        YMIDIController& controller = *midiControllers[i];
        for (YParameter* setting : {static_cast<YParameter*>(&controller.enabled), static_cast<YParameter*>(&controller.value),
                                    static_cast<YParameter*>(&controller.maxValue), static_cast<YParameter*>(&controller.range),
                                    static_cast<YParameter*>(&controller.invert)})
            AddParameter(setting, controllerPrefix, kSettingAddNumber, 0, true);
        AddParameter(&controller.source, controllerPrefix, kSourceAddNumber, 0, true);
    }
    const YString notePrefix = YString::Literal("MIDI note controllers");
    const int32_t noteCount = std::min(kRegisteredControllerLimit, noteControllers.Count());
    for (int32_t i = 0; i < noteCount; ++i)
    {
        YMIDINoteController& controller = *noteControllers[i];
        for (YParameter* setting : {static_cast<YParameter*>(&controller.enabled), static_cast<YParameter*>(&controller.value),
                                    static_cast<YParameter*>(&controller.maxValue)})
            AddParameter(setting, notePrefix, kSettingAddNumber, 0, true);
        AddParameter(&controller.shift, notePrefix, kShiftAddNumber, 0, true);
    }
}

void YAudioPlugin::ResetControllers(bool keepMIDIControllers)
{
    if (!keepMIDIControllers)
        for (YMIDIController* controller : midiControllers)
            controller->Reset();
    for (YMIDINoteController* controller : noteControllers)
        controller->Reset();
}

void YAudioPlugin::StoreControllers(YStoreContext& context)
{
    GuardedCall("YAudioPlugin::StoreControllers", [&] {
        bool noteSwitch = noteControllersEnabled.load(std::memory_order_relaxed);
        StoreSparseFlag(context, "NoteControllersEnabled", noteSwitch, false);
        noteControllersEnabled.store(noteSwitch, std::memory_order_relaxed);

        // A preset loaded while "DoNotLoadFromPresets" is on leaves the MIDI controllers and their
        // switches as they are; only their targets are looked up again in the table as it is now.
        const bool keepMIDIControllers = context.IsLoading() && doNotLoadControllersFromPresets && context.IsPresetDocument();
        if (keepMIDIControllers)
        {
            for (YMIDIController* controller : midiControllers)
                controller->parameterIndex.store(
                    controller->parameterName.IsEmpty() ? -1 : ResolveParameterName(controller->parameterName, &controller->parameterName),
                    std::memory_order_relaxed);
        }
        else
        {
            bool controllerSwitch = controllersEnabled.load(std::memory_order_relaxed);
            StoreSparseFlag(context, "ControllersEnabled", controllerSwitch, true);
            controllersEnabled.store(controllerSwitch, std::memory_order_relaxed);
            if (!midiControllers.IsEmpty())
            {
                YXMLNode* element = context.node->GetOrAddSubItem(YTextRef::FromBytes("Controllers"));
                YStoreContext child = context.ChildContext(element);
                StoreNumberedItems(child, midiControllers, "Controller", 0);
                StoreSparseFlag(child, "DoNotLoadFromPresets", doNotLoadControllersFromPresets, false);
                bool singleChannel = singleControllerChannel.load(std::memory_order_relaxed);
                StoreSparseFlag(child, "SingleChannel", singleChannel, true);
                singleControllerChannel.store(singleChannel, std::memory_order_relaxed);
                DeleteIfEmpty(element);
            }
        }
        if (!noteControllers.IsEmpty())
        {
            YXMLNode* element = context.node->GetOrAddSubItem(YTextRef::FromBytes("NoteControllers"));
            YStoreContext child = context.ChildContext(element);
            StoreNumberedItems(child, noteControllers, "NoteController", 0);
            DeleteIfEmpty(element);
        }
    });
}

} // namespace corvale
