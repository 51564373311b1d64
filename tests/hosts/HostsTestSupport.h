#pragma once

#include "core/YException.h"
#include "hosts/YHostMessageThread.h"
#include "platform/MessageBox.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvale::test
{

// A plug-in standing in for the product behind the host adapters: n continuous parameters "P0"...
// (0 to 1, default 0.5; the last one may get a long name), output = input x gain on every channel.
// It records the MIDI controllers it receives (room made up front) and can emit one controller
// message per block through its host interface.
class HostTestPlugin : public YAudioPlugin
{
public:
    struct Controller
    {
        int64_t position; // samples processed before it
        int32_t number;
        int32_t channel;
        double value;
    };
    static constexpr size_t kControllerRoom = 4096;

    explicit HostTestPlugin(const YPluginCreateInfo& record, int32_t parameterCount = 4)
        : YAudioPlugin(record), parameterCount(parameterCount)
    {
        // No editor parts: the host adapters run without an editor window.
        options.editorFlags[0] &= uint8_t(~0x10);
        options.editorFlags[2] &= uint8_t(~0x01);
        options.multiParameterCount = 0;
        controllers.reserve(kControllerRoom);
    }

    void DefineParameters() override
    {
        YAudioPlugin::DefineParameters();
        for (int32_t i = 0; i < parameterCount; ++i)
        {
            auto parameter = std::make_unique<YNumberParameter>();
            parameter->property.SetRange(0.0, 1.0);
            parameter->property.SetDefault(0.5);
            const YString name(i == parameterCount - 1 && !lastName.empty() ? lastName.c_str()
                                                                              : ("P" + std::to_string(i)).c_str());
            parameter->Setup(this, name, name, YTinyString());
            parameters.push_back(std::move(parameter));
        }
    }

    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        for (int32_t c = 0; c < GetChannelCount(); ++c)
        {
            float* out = outputs[c];
            const float* in = inputs != nullptr ? inputs[c] : nullptr;
            for (int32_t i = 0; i < n; ++i)
                out[i] = in != nullptr ? in[i] * gain : 0.0f;
        }
        samplesProcessed += n;
        if (emitController && GetInterface() != nullptr)
        {
            const uint8_t message[4] = {0xB0, 7, 100, 0};
            GetInterface()->GenerateMIDIEvent(n - 1, message, 0);
        }
    }

    bool ProcessMIDIController(int32_t offset, double position, int32_t channel, int32_t number,
                               double value) override
    {
        if (controllers.size() < kControllerRoom)
            controllers.push_back({samplesProcessed + offset, number, channel, value});
        return YAudioPlugin::ProcessMIDIController(offset, position, channel, number, value);
    }

    ~HostTestPlugin() override { StopEditing(); }

    // Starts a worker of the plug-in's own that sends parameter edits (gesture, value, end) and
    // MIDI events through the host interface until the plug-in shuts down. Shutdown waits until
    // the worker has sent some of them after it began, as a host release that meets a busy worker
    // does.
    void StartEditingThread()
    {
        editor = std::thread([this] {
            while (!stopEditing.load())
            {
                YAudioPluginInterface* host = GetInterface();
                if (host != nullptr)
                {
                    const uint8_t message[4] = {0xB0, 1, 64, 0};
                    host->BeginEdit(0);
                    host->PerformEdit(0, double(editsSent.load() % 100) / 100.0);
                    host->EndEdit(0);
                    host->GenerateMIDIEvent(0, message, 0);
                }
                editsSent.fetch_add(1);
                std::this_thread::yield();
            }
        });
    }

    void Shutdown() override
    {
        if (editor.joinable())
        {
            const int64_t before = editsSent.load();
            while (editsSent.load() < before + kEditsDuringShutdown)
                std::this_thread::yield();
            editsDuringShutdown = editsSent.load() - before;
        }
        StopEditing();
        YAudioPlugin::Shutdown();
    }

    void StopEditing()
    {
        stopEditing.store(true);
        if (editor.joinable())
            editor.join();
    }

    static constexpr int64_t kEditsDuringShutdown = 16;
    // Edit rounds the worker made while Shutdown ran (static: read after the plug-in is gone).
    static inline std::atomic<int64_t> editsDuringShutdown{0};

    int32_t parameterCount;
    std::string lastName;
    float gain = 1.0f;
    bool emitController = false;
    int64_t samplesProcessed = 0;
    std::vector<Controller> controllers;
    std::vector<std::unique_ptr<YNumberParameter>> parameters;

private:
    std::thread editor;
    std::atomic<bool> stopEditing{false};
    std::atomic<int64_t> editsSent{0};
};

// A host's answer to a notice from the plug-in that calls into the plug-in on a thread of its own
// and waits for that call, as a host that hands the notice to its main thread does. A call the
// plug-in keeps waiting (a lock the notice was sent under) is given up on after kPatience; it
// ends when the plug-in lets it, at the latest when the answer is destroyed. Notices may come
// from several threads at once; those sent while their thread held the message lock are counted.
class CallBackFromAnotherThread
{
public:
    static constexpr auto kPatience = std::chrono::seconds(5);

    explicit CallBackFromAnotherThread(std::function<void()> call) : call(std::move(call)) {}
    ~CallBackFromAnotherThread()
    {
        for (std::future<void>& started : calls)
            started.wait();
    }
    CallBackFromAnotherThread(const CallBackFromAnotherThread&) = delete;
    CallBackFromAnotherThread& operator=(const CallBackFromAnotherThread&) = delete;

    // Inside the host's callback, on the plug-in's thread.
    void operator()()
    {
        if (YHostMessageThread::IsLockHeldHere())
            ++underLock;
        std::future<void> started = std::async(std::launch::async, call);
        const bool ready = started.wait_for(kPatience) == std::future_status::ready;
        std::lock_guard<std::mutex> hold(lock);
        calls.push_back(std::move(started));
        answered += ready ? 1 : 0;
    }
    int32_t Started() const
    {
        std::lock_guard<std::mutex> hold(lock);
        return int32_t(calls.size());
    }
    int32_t Answered() const
    {
        std::lock_guard<std::mutex> hold(lock);
        return answered;
    }
    int32_t SentUnderMessageLock() const { return underLock.load(); }

private:
    std::function<void()> call;
    mutable std::mutex lock;
    std::vector<std::future<void>> calls;
    int32_t answered = 0;
    std::atomic<int32_t> underLock{0};
};

// A host thread that makes one call back to back (a load of a state, say) from its construction
// to its destruction.
class CallRepeatedly
{
public:
    explicit CallRepeatedly(std::function<void()> call)
        : thread([this, call = std::move(call)] {
              while (!stop.load())
                  call();
          })
    {
    }
    ~CallRepeatedly()
    {
        stop.store(true);
        thread.join();
    }
    CallRepeatedly(const CallRepeatedly&) = delete;
    CallRepeatedly& operator=(const CallRepeatedly&) = delete;

private:
    std::atomic<bool> stop{false};
    std::thread thread;
};

// The root element name as 8-bit text (settings root names are ASCII).
inline std::string RootNameText(const YString& rootName)
{
    std::string text;
    for (const char16_t unit : rootName.ToU16String())
        text.push_back(char(unit));
    return text;
}

// A document of the plug-in's own root as XML text followed by tail.
inline std::vector<uint8_t> OwnRootState(const YString& rootName, const std::string& tail)
{
    const std::string text = "<" + RootNameText(rootName) + "/>" + tail;
    return std::vector<uint8_t>(text.begin(), text.end());
}

// States a host may hand over that are not the plug-in's state, each to be refused whole: documents
// under another root name (plain XML, also with bytes after the root), the plug-in's own root with
// data after it, and the saved state with bytes after it.
inline std::vector<std::vector<uint8_t>> RefusedStates(const std::vector<uint8_t>& saved, const YString& rootName)
{
    const auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    std::vector<uint8_t> trailed = saved;
    trailed.push_back('x');
    std::vector<uint8_t> zeros = saved;
    zeros.insert(zeros.end(), 16, 0);
    return {bytes("<x/>"),
            bytes("<x/>tail"),
            bytes("<?xml version=\"1.0\"?>\n<Othersettings P0=\"1\"/>\n"),
            OwnRootState(rootName, "tail"),
            OwnRootState(rootName, "<" + RootNameText(rootName) + "/>"),
            trailed,
            zeros};
}

// Collects the warning boxes shown while it lives.
class MessageBoxCapture
{
public:
    MessageBoxCapture()
    {
        previous = platform::SetMessageBoxSink([this](const std::string& text) { shown.push_back(text); });
    }
    ~MessageBoxCapture() { platform::SetMessageBoxSink(previous); }
    MessageBoxCapture(const MessageBoxCapture&) = delete;
    MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

    std::vector<std::string> shown;

private:
    platform::MessageBoxSink previous;
};

// The same plug-in with an editor: the installed editor window factory makes its window.
class EditorHostTestPlugin : public HostTestPlugin
{
public:
    using HostTestPlugin::HostTestPlugin;
    bool MayOpenEditor() override { return true; }
};

} // namespace corvale::test
