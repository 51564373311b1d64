#pragma once

#include "platform/SharedLibrary.h"
#include "platform/vst2/Vst2Interface.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace corvale::test
{

// One loaded object and its entry, found as hosts look for it.
class Vst2LoadedObject
{
public:
    explicit Vst2LoadedObject(const char* path)
    {
        library = platform::LoadSharedLibrary(path, &error);
        // Older objects export the entry as "main" only.
        for (const char* name : {"VSTPluginMain", "main"})
        {
            if (library != nullptr && entry == nullptr)
                entry = reinterpret_cast<platform::vst2::EntryProc>(platform::FindSharedLibrarySymbol(library, name));
        }
    }
    ~Vst2LoadedObject() { platform::UnloadSharedLibrary(library); }
    Vst2LoadedObject(const Vst2LoadedObject&) = delete;
    Vst2LoadedObject& operator=(const Vst2LoadedObject&) = delete;

    platform::SharedLibrary* library = nullptr;
    platform::vst2::EntryProc entry = nullptr;
    std::string error;
};

// A VST2 host as small as a test needs: it creates an effect through an entry function (the
// exported "VSTPluginMain" of a loaded object, or an in-process one), drives it only through the
// effect record and answers the effect's callbacks, recording what the effect tells it. The
// records of the audio thread (MIDI out) have their room made up front. One host is current at a
// time: the callback has no context of its own before the effect exists.
class Vst2TestHost
{
public:
    using Effect = platform::vst2::Effect;

    struct Automation
    {
        int32_t index;
        float value;
    };
    struct ReceivedMidi
    {
        int32_t offset;
        uint8_t bytes[4];
    };
    static constexpr size_t kMidiRoom = 65536;

    Vst2TestHost()
    {
        midiOut.reserve(kMidiRoom);
        Current() = this;
    }
    ~Vst2TestHost()
    {
        Close();
        if (Current() == this)
            Current() = nullptr;
    }
    Vst2TestHost(const Vst2TestHost&) = delete;
    Vst2TestHost& operator=(const Vst2TestHost&) = delete;

    // Atomic: the plug-in's message thread calls back (latency reports, automation) while the
    // test switches the current host between instances.
    static std::atomic<Vst2TestHost*>& Current()
    {
        static std::atomic<Vst2TestHost*> current{nullptr};
        return current;
    }

    // Creates the effect; answers it (null when the entry gave none).
    Effect* Open(platform::vst2::EntryProc entry)
    {
        Current() = this;
        effect = entry(&Callback);
        if (effect != nullptr)
            Dispatch(platform::vst2::kEffOpen);
        return effect;
    }
    void Close()
    {
        if (effect == nullptr)
            return;
        Dispatch(platform::vst2::kEffClose);
        effect = nullptr;
    }

    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* pointer = nullptr, float option = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, pointer, option);
    }
    void SetParameter(int32_t index, float value) { effect->setParameter(effect, index, value); }
    float GetParameter(int32_t index) { return effect->getParameter(effect, index); }
    void Process(float** inputs, float** outputs, int32_t frames)
    {
        effect->processReplacing(effect, inputs, outputs, frames);
    }
    std::string GetText(int32_t opcode, int32_t index = 0)
    {
        char text[512];
        std::memset(text, 'x', sizeof(text));
        text[sizeof(text) - 1] = '\0';
        Dispatch(opcode, index, 0, text);
        return text;
    }
    // Seconds that a parameter's display and label read ("80 ms", "10.0 s"); NaN when they read
    // no time.
    double DisplayedSeconds(int32_t index)
    {
        namespace vst2 = platform::vst2;
        const std::string display =
            GetText(vst2::kEffGetParamDisplay, index) + " " + GetText(vst2::kEffGetParamLabel, index);
        char* end = nullptr;
        const double value = std::strtod(display.c_str(), &end);
        if (end == display.c_str())
            return std::nan("");
        const std::string unit = end;
        if (unit.find("ms") != std::string::npos)
            return value / 1000.0;
        return unit.find('s') != std::string::npos ? value : std::nan("");
    }
    // Sets a time parameter to the normalised value whose display is nearest seconds (the display
    // grows with the value); answers the seconds it reads then.
    double SetSeconds(int32_t index, double seconds)
    {
        float low = 0.0f;
        float high = 1.0f;
        for (int32_t step = 0; step < 30; ++step)
        {
            const float middle = 0.5f * (low + high);
            SetParameter(index, middle);
            (DisplayedSeconds(index) < seconds ? low : high) = middle;
        }
        SetParameter(index, high);
        return DisplayedSeconds(index);
    }
    // Sets the rate and block size and switches processing on, as hosts do before audio.
    void Start(float rate, int32_t maxBlock)
    {
        Dispatch(platform::vst2::kEffSetSampleRate, 0, 0, nullptr, rate);
        Dispatch(platform::vst2::kEffSetBlockSize, 0, maxBlock);
        Dispatch(platform::vst2::kEffMainsChanged, 0, 1);
    }
    std::vector<uint8_t> GetChunk()
    {
        void* data = nullptr;
        const intptr_t size = Dispatch(platform::vst2::kEffGetChunk, 0, 0, &data);
        if (size <= 0 || data == nullptr)
            return {};
        const auto* bytes = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(bytes, bytes + size);
    }
    intptr_t SetChunk(const std::vector<uint8_t>& bytes)
    {
        return Dispatch(platform::vst2::kEffSetChunk, 0, intptr_t(bytes.size()),
                        const_cast<uint8_t*>(bytes.data()));
    }

    // What the host answers.
    intptr_t version = 2400;
    std::string productName = "Test Host";
    // Atomic: a test may switch it on the audio thread while the host's thread asks for it.
    std::atomic<int32_t> processLevel{platform::vst2::kProcessLevelRealtime};
    bool giveTime = false;
    platform::vst2::TimeInfo time{};
    // The answer to audioMasterSizeWindow (0: the host refuses to resize its window).
    intptr_t sizeWindowAnswer = 0;
    // Runs inside the automate callback (after it was recorded).
    std::function<void(int32_t index, float value)> onAutomate;
    // Runs inside the latency callback (audioMasterIOChanged, after it was counted).
    std::function<void()> onIOChanged;

    // What the effect told the host.
    std::vector<Automation> automations;
    std::vector<std::pair<char, int32_t>> gestures; // 'b' begin, 'e' end
    std::atomic<int32_t> ioChanged{0};
    std::atomic<int32_t> displayUpdates{0};
    int32_t wantMidi = 0;
    std::vector<ReceivedMidi> midiOut;
    std::atomic<int32_t> versionQueries{0};
    std::vector<std::pair<int32_t, int32_t>> sizeRequests; // width, height

    Effect* effect = nullptr;

private:
    static intptr_t Callback(Effect* effect, int32_t opcode, int32_t index, intptr_t value, void* pointer, float option)
    {
        (void)effect;
        (void)value;
        Vst2TestHost* host = Current();
        if (host == nullptr)
            return 0;
        namespace vst2 = platform::vst2;
        switch (opcode)
        {
        case vst2::kHostVersion:
            ++host->versionQueries;
            return host->version;
        case vst2::kHostGetProductString:
            // Written without a terminator when it fills the buffer, as careless hosts do.
            std::strncpy(static_cast<char*>(pointer), host->productName.c_str(), vst2::kProductStringBytes);
            return 1;
        case vst2::kHostGetCurrentProcessLevel:
            return host->processLevel.load();
        case vst2::kHostGetTime:
            return host->giveTime ? reinterpret_cast<intptr_t>(&host->time) : 0;
        case vst2::kHostAutomate:
            host->automations.push_back({index, option});
            if (host->onAutomate)
                host->onAutomate(index, option);
            return 1;
        case vst2::kHostBeginEdit:
            host->gestures.push_back({'b', index});
            return 1;
        case vst2::kHostEndEdit:
            host->gestures.push_back({'e', index});
            return 1;
        case vst2::kHostSizeWindow:
            host->sizeRequests.push_back({index, int32_t(value)});
            return host->sizeWindowAnswer;
        case vst2::kHostIOChanged:
            ++host->ioChanged;
            if (host->onIOChanged)
                host->onIOChanged();
            return 1;
        case vst2::kHostUpdateDisplay:
            ++host->displayUpdates;
            return 1;
        case vst2::kHostWantMidi:
            host->wantMidi = int32_t(value);
            return 1;
        case vst2::kHostProcessEvents:
        {
            const auto* block = static_cast<const vst2::Events*>(pointer);
            const auto* const* list = reinterpret_cast<const vst2::Event* const*>(
                reinterpret_cast<const uint8_t*>(block) + offsetof(vst2::Events, events));
            for (int32_t i = 0; i < block->numEvents && host->midiOut.size() < kMidiRoom; ++i)
            {
                if (list[i]->type != vst2::kEventMidi)
                    continue;
                const auto* midi = reinterpret_cast<const vst2::MidiEvent*>(list[i]);
                host->midiOut.push_back({midi->deltaFrames,
                                         {uint8_t(midi->midiData[0]), uint8_t(midi->midiData[1]),
                                          uint8_t(midi->midiData[2]), uint8_t(midi->midiData[3])}});
            }
            return 1;
        }
        default:
            return 0;
        }
    }
};

} // namespace corvale::test
