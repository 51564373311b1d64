#pragma once

#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "core/threads/YScopedLock.h"
#include "support/FakeClock.h"

#include <atomic>
#include <memory>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace corvale::test
{

// Holds a lock on another thread from construction to destruction, as a GUI or set-up thread
// that is busy with the plug-in.
class LockHeldElsewhere
{
public:
    explicit LockHeldElsewhere(YLockable& lock)
        : thread([this, &lock] {
              YScopedLock hold(lock);
              holding = true;
              while (!release)
                  std::this_thread::yield();
          })
    {
        while (!holding)
            std::this_thread::yield();
    }
    ~LockHeldElsewhere()
    {
        release = true;
        thread.join();
    }

private:
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::thread thread;
};

// A host that records the edits and gestures it is told about.
class RecordingInterface final : public YAudioPluginInterface
{
public:
    void BeginEdit(int32_t index) override { calls.push_back("begin " + std::to_string(index)); }
    void PerformEdit(int32_t index, double value) override
    {
        calls.push_back("perform " + std::to_string(index));
        performed.push_back({index, value});
        if (onPerform)
            onPerform(index);
    }
    void EndEdit(int32_t index) override { calls.push_back("end " + std::to_string(index)); }
    void GenerateMIDIEvent(int32_t, const uint8_t (&)[4], intptr_t) override {}

    struct Edit
    {
        int32_t index;
        double value;
    };
    std::vector<std::string> calls;
    std::vector<Edit> performed;
    // Runs after an edit was recorded.
    std::function<void(int32_t index)> onPerform;
};

// A plug-in with continuous parameters "P0", "P1"... (0 to 1, default 0.5); the last one is kept
// away from the host when asked. Opens a parameter menu when asked to.
class AutomationPlugin final : public YAudioPlugin
{
public:
    explicit AutomationPlugin(int32_t count, bool lastHidden = false)
        : YAudioPlugin(YPluginCreateInfo{nullptr, YString("Automation"), YString::Literal("Reverb")}),
          count(count), lastHidden(lastHidden)
    {
        options.multiParameterCount = 0;
        options.editorFlags[0] &= uint8_t(~0x10);
        options.editorFlags[2] &= uint8_t(~0x01);
    }

    void DefineParameters() override
    {
        YAudioPlugin::DefineParameters();
        for (int32_t i = 0; i < count; ++i)
        {
            auto parameter = std::make_unique<YNumberParameter>();
            parameter->property.SetRange(0.0, 1.0);
            parameter->property.SetDefault(0.5);
            const YString name(("P" + std::to_string(i)).c_str());
            parameter->Setup(this, name, name, YTinyString());
            if (lastHidden && i == count - 1)
                parameter->Flags &= ~uint32_t(YParameter::kAutomatable);
            parameters.push_back(std::move(parameter));
        }
    }

    int32_t ShowParameterMenu(int32_t index, void*) override
    {
        menus.push_back(index);
        return menuHandles ? 1 : 0;
    }

    YNumberParameter& Parameter(int32_t index) { return *parameters[size_t(index)]; }
    double Applied(int32_t index) { return parameters[size_t(index)]->GetApplied(); }

    using YAudioPluginBase::stateBitsC;

    int32_t count;
    bool lastHidden;
    bool menuHandles = true;
    std::vector<int32_t> menus;
    std::vector<std::unique_ptr<YNumberParameter>> parameters;
};

// An edit in the editor as its controls make it: the press, the value set and announced (the
// "Default value" entry and a typed value announce it so), the release.
inline void EditInTheEditor(YAudioPluginBase& plugin, int32_t index, double value)
{
    YParameterGesture press;
    press.type = YParameterGesture::kPress;
    plugin.TouchAutomation(index, press);
    YParameter& parameter = *plugin.GetParameter(index);
    if (parameter.SetNormalizedValue(value))
        parameter.ApplyNormalizedValue(value);
    parameter.NotifyValueChanged(true, false, true);
    YParameterGesture release;
    release.type = YParameterGesture::kRelease;
    plugin.TouchAutomation(index, release);
}

} // namespace corvale::test
