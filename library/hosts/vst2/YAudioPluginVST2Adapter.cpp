// The VST2 adapter's instance: construction and destruction, the published effect record, the
// dispatcher, the channel layout it offers and negotiates (pin names and properties, speaker
// arrangements), host identification, sample rate and resume.

#include "hosts/vst2/YAudioPluginVST2Adapter.h"

#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "hosts/YHostEntryLock.h"
#include "hosts/YHostMessageThread.h"
#include "platform/BlockCode.h"
#include "platform/Sync.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YPluginConfiguration.h"
#include "plugin/parameters/YParameter.h"

#include <algorithm>
#include <cstring>

namespace corvale
{

namespace vst2 = platform::vst2;

namespace
{

// The host version below which hosts get two channels per input bus.
constexpr intptr_t kOldHostVersion = 2299;
// Hosts of this version or older want at least two inputs declared.
constexpr intptr_t kAncientHostVersion = 99;
constexpr intptr_t kInterfaceVersion = 2400;
// Editor flags 4: the plug-in offers more than two channels per bus.
constexpr uint8_t kMultiChannelOption = 0x02;
// Sample rates at or below this are stored but not passed on.
constexpr float kLowestSampleRate = 100.0f;

bool IsSwitchOn(const std::atomic<uint8_t>& setting) noexcept
{
    const uint8_t value = setting.load(std::memory_order_relaxed);
    return value != 0 && value != YPluginConfiguration::kNotRead;
}

// Which dispatcher calls may run beside the GUI tick and other instances' calls: they only read
// texts and counts, try the plug-in's locks, queue MIDI or touch what belongs to the instance
// alone and never changes after construction (its pins, the program it has not) or the block
// size record. Every other call reaches the plug-in's set-up or its GUI side, which the tick and
// other instances share (the module, the GUI's timers and event queue), and takes the message
// lock; the editor's calls among them, so that the locks come in the order message lock, GUI,
// paint.
bool RunsWithoutMessageLock(int32_t opcode) noexcept
{
    switch (opcode)
    {
    case vst2::kEffOpen:
    case vst2::kEffSetProgram:
    case vst2::kEffSetProgramName:
    case vst2::kEffSetBlockSize:
    case vst2::kEffGetInputProperties:
    case vst2::kEffGetOutputProperties:
    case vst2::kEffGetSpeakerArrangement:
    case vst2::kEffGetMidiKeyName:
    case vst2::kEffProcessEvents:
    case vst2::kEffGetParamLabel:
    case vst2::kEffGetParamDisplay:
    case vst2::kEffGetParamName:
    case vst2::kEffGetProgram:
    case vst2::kEffGetProgramName:
    case vst2::kEffCanDo:
    case vst2::kEffCanBeAutomated:
    case vst2::kEffGetEffectName:
    case vst2::kEffGetVendorString:
    case vst2::kEffGetProductString:
    case vst2::kEffGetVendorVersion:
    case vst2::kEffGetVstVersion:
    case vst2::kEffGetPlugCategory:
    case vst2::kEffGetTailSize:
    case vst2::kEffStartProcess:
    case vst2::kEffStopProcess:
        return true;
    default:
        return false;
    }
}

} // namespace

YAudioPluginVST2Adapter::YAudioPluginVST2Adapter(HostCallback callback, std::unique_ptr<YAudioPlugin> plugin,
                                               int32_t uniqueId)
    : hostCallback(callback)
{
    effect.object = this;
    effect.dispatcher = &DispatcherEntry;
    effect.process = &ProcessEntry;
    effect.setParameter = &SetParameterEntry;
    effect.getParameter = &GetParameterEntry;
    effect.processReplacing = &ProcessReplacingEntry;
    effect.numPrograms = 1;
    effect.numParams = 0;
    effect.numInputs = 0;
    effect.numOutputs = 0;
    effect.version = 1;
    effect.ioRatio = 1.0f;

    // The input queue gets its whole room now: the audio thread never allocates for it. The
    // output's room follows once the plug-in may send MIDI (PrepareMIDIOutput).
    midiIn.events = std::make_unique<MidiInRecord[]>(kMidiQueueRoom);
    midiInSpare = std::make_unique<MidiInRecord[]>(kMidiQueueRoom);

    try
    {
        audio = plugin.get();
        AttachPlugin(plugin.release(), YString::Literal("VST"));
        effect.numParams = audio->GetAutomatableCount();
        shown.Reset(effect.numParams);
        for (int32_t index = 0; index < effect.numParams; ++index)
        {
            if (const YParameter* parameter = audio->GetParameter(index))
                shown.StoreValue(index, parameter->GetShownNormalizedValue());
        }

        hostVersion = CallHost(vst2::kHostVersion);
        // The host's text ends at the buffer's last byte whatever it wrote.
        char product[vst2::kProductStringBytes] = {};
        CallHost(vst2::kHostGetProductString, 0, 0, product);
        product[vst2::kProductStringBytes - 1] = '\0';
        texts[1].AssignAnsi(product);
        offlineLevelTrusted = CompareNoCase(texts[1].GetRef(), YString::Literal(kUntrustedOfflineHost).GetRef()) != 0;

        const int32_t inputBuses = audio->GetInputBusCount();
        const int32_t outputBuses = audio->GetOutputBusCount();
        if (hostVersion <= kOldHostVersion && inputBuses > 0)
            audio->options.maxChannelCount = 2;
        int32_t channels = audio->options.maxChannelCount;
        const YPluginConfiguration& configuration = YPluginConfiguration::Get();
        if (!IsSwitchOn(configuration.ambisonics) && !IsSwitchOn(configuration.surround) &&
            (audio->options.editorFlags[3] & kMultiChannelOption) == 0)
        {
            channels = 2;
            audio->options.maxChannelCount = 2;
        }
        channelsPerBus = channels;

        const auto addPinNames = [channels](std::vector<YString>& names, YString busName) {
            const int32_t length = busName.GetLength();
            const char16_t last = length > 0 ? busName.GetAt(length - 1) : u'\0';
            busName.Append(last >= u'0' && last <= u'9' ? " ch " : " ");
            for (int32_t i = 1; i <= channels; ++i)
            {
                YString name = busName;
                name.Append(YString::FromInteger(i).GetRef());
                names.push_back(std::move(name));
            }
        };
        for (int32_t bus = 0; bus < inputBuses; ++bus)
            addPinNames(inputPinNames, audio->GetInputName(bus));
        for (int32_t bus = 0; bus < outputBuses; ++bus)
            addPinNames(outputPinNames, audio->GetOutputName(bus));

        hostInputs = channels * inputBuses;
        hostOutputs = channels * outputBuses;
        fullLayout = true;
        SetChannels(channels, channels);
        audio->SetHostChannelCount(channels);

        effect.numInputs = hostVersion <= kAncientHostVersion && hostInputs < 3 ? 2 : hostInputs;
        effect.numOutputs = hostOutputs;
        effect.uniqueID = uniqueId;
        effect.flags |= vst2::kFlagCanReplacing | vst2::kFlagProgramChunks;
        if (IsInstrument())
            effect.flags |= vst2::kFlagIsSynth;

        ReportLatency(audio->GetReportedLatency());
        // Without an editor hosts show their generic one and send no idle calls.
        if (audio->MayOpenEditor())
            effect.flags |= vst2::kFlagHasEditor;
    }
    catch (const YException& exception)
    {
        ShowWarningMessageBox(exception.GetMessage());
    }
    // A plug-in that loaded MIDI thru before it knew this adapter, or that emits MIDI.
    if (audio != nullptr && ((audio->options.pluginFlags & YPluginOptions::kEmitsMIDI) != 0 || audio->midiThru))
        PrepareMIDIOutput();
    CheckHostProduct();
}

YAudioPluginVST2Adapter::~YAudioPluginVST2Adapter()
{
    if (editorOpen)
        YHostMessageThread::ResumeTicks();
    editorOpen = false;
    // The plug-in goes first: edits and MIDI it sends while shutting down still find this adapter.
    ReleasePlugin();
    audio = nullptr;
    outputPinNames.clear();
    inputPinNames.clear();
    chunkStream.Clear();
}

YAudioPluginVST2Adapter* YAudioPluginVST2Adapter::FromEffect(Effect* effect) noexcept
{
    if (effect == nullptr || effect->magic != vst2::kEffectMagic)
        return nullptr;
    return static_cast<YAudioPluginVST2Adapter*>(effect->object);
}

CORVALE_BLOCK_CODE intptr_t YAudioPluginVST2Adapter::CallHost(int32_t opcode, int32_t index, intptr_t value,
                                                              void* pointer, float option) const noexcept
{
    if (hostCallback == nullptr)
        return 0;
    // The message thread's tick gives its lock back for the call (see YHostCallWindow).
    YHostMessageThread::YHostCallWindow window;
    return hostCallback(const_cast<Effect*>(&effect), opcode, index, value, pointer, option);
}

bool YAudioPluginVST2Adapter::IsInstrument() const noexcept
{
    if (audio == nullptr || (audio->options.pluginFlags & YPluginOptions::kTakesMIDIInput) == 0)
        return false;
    return audio->GetInputBusCount() == 0 || channelsPerBus == 0;
}

bool YAudioPluginVST2Adapter::IsOffline() const noexcept
{
    return offlineLevelTrusted && CallHost(vst2::kHostGetCurrentProcessLevel) == vst2::kProcessLevelOffline;
}

// --- Dispatcher ---------------------------------------------------------------------------------

intptr_t YAudioPluginVST2Adapter::DispatcherEntry(Effect* effect, int32_t opcode, int32_t index, intptr_t value,
                                                 void* pointer, float option)
{
    YAudioPluginVST2Adapter* adapter = FromEffect(effect);
    if (adapter == nullptr)
        return 0;
    if (opcode == vst2::kEffClose)
    {
        GuardedCall("YAudioPluginVST2Adapter::close", [adapter] {
            // Not while another thread waits in a host call with the lock given back (a tick, a
            // latency report): it returns into the instance afterwards.
            YHostMessageThread::RunBetweenHostCalls([adapter] { delete adapter; });
        });
        // Outside the message lock: the last instance waits here for the message thread's end.
        YHostMessageThread::RemoveUser();
        return 1;
    }
    return GuardedCall<intptr_t>("YAudioPluginVST2Adapter::dispatcher", 0, [&]() -> intptr_t {
        if (RunsWithoutMessageLock(opcode))
            return adapter->Dispatch(opcode, index, value, pointer, option);
        // A latency the call reports reaches the host after the lock is given back.
        YHostEntryLock hold(*adapter);
        return adapter->Dispatch(opcode, index, value, pointer, option);
    });
}

intptr_t YAudioPluginVST2Adapter::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* pointer, float option)
{
    switch (opcode)
    {
    case vst2::kEffOpen:
    case vst2::kEffSetProgram:
    case vst2::kEffSetProgramName:
        return 0;
    case vst2::kEffGetProgram:
        return 0;
    case vst2::kEffGetProgramName:
        GetProgramName(static_cast<char*>(pointer));
        return 0;
    case vst2::kEffGetParamLabel:
        GetParameterLabel(index, static_cast<char*>(pointer));
        return 0;
    case vst2::kEffGetParamDisplay:
        GetParameterDisplay(index, static_cast<char*>(pointer));
        return 0;
    case vst2::kEffGetParamName:
        GetParameterName(index, static_cast<char*>(pointer));
        return 0;
    case vst2::kEffSetSampleRate:
        SetSampleRate(option);
        return 0;
    case vst2::kEffSetBlockSize:
        // Kept for the record only: the plug-in sizes its blocks itself.
        blockSize.store(value, std::memory_order_relaxed);
        return 0;
    case vst2::kEffMainsChanged:
        if (value != 0)
            Resume();
        return 0;
    case vst2::kEffEditGetRect:
        return EditorGetRect(static_cast<vst2::EditorRect**>(pointer)) ? 1 : 0;
    case vst2::kEffEditOpen:
        return EditorOpen(reinterpret_cast<uintptr_t>(pointer)) ? 1 : 0;
    case vst2::kEffEditClose:
        EditorClose();
        return 0;
    case vst2::kEffEditIdle:
        EditorIdle();
        return 0;
    case vst2::kEffEditKeyDown:
    case vst2::kEffEditKeyUp:
        return EditorKey(index, uint8_t(value), opcode == vst2::kEffEditKeyDown) ? 1 : 0;
    case vst2::kEffGetChunk:
        return GetChunk(static_cast<void**>(pointer));
    case vst2::kEffSetChunk:
        return SetChunk(pointer, int32_t(std::clamp<intptr_t>(value, -1, INT32_MAX)));
    case vst2::kEffProcessEvents:
        return ProcessEvents(static_cast<const vst2::Events*>(pointer));
    case vst2::kEffCanBeAutomated:
        return audio != nullptr && index >= 0 && index < audio->GetAutomatableCount() ? 1 : 0;
    case vst2::kEffGetInputProperties:
        return GetInputProperties(index, static_cast<vst2::PinProperties*>(pointer)) ? 1 : 0;
    case vst2::kEffGetOutputProperties:
        return GetOutputProperties(index, static_cast<vst2::PinProperties*>(pointer)) ? 1 : 0;
    case vst2::kEffGetPlugCategory:
        return (effect.flags & vst2::kFlagIsSynth) != 0 ? vst2::kCategorySynth : vst2::kCategoryUnknown;
    case vst2::kEffSetSpeakerArrangement:
        return SetSpeakerArrangement(reinterpret_cast<const vst2::SpeakerArrangement*>(value),
                                     static_cast<const vst2::SpeakerArrangement*>(pointer))
                   ? 1
                   : 0;
    case vst2::kEffGetSpeakerArrangement:
        if (value != 0)
            *reinterpret_cast<vst2::SpeakerArrangement**>(value) = nullptr;
        if (pointer != nullptr)
            *static_cast<vst2::SpeakerArrangement**>(pointer) = nullptr;
        return 0;
    case vst2::kEffGetEffectName:
        return GetEffectName(static_cast<char*>(pointer)) ? 1 : 0;
    case vst2::kEffGetVendorString:
        return GetVendorString(static_cast<char*>(pointer)) ? 1 : 0;
    case vst2::kEffGetProductString:
        return GetProductString(static_cast<char*>(pointer)) ? 1 : 0;
    case vst2::kEffGetVendorVersion:
        return kVendorVersion;
    case vst2::kEffCanDo:
        return CanDo(static_cast<const char*>(pointer));
    case vst2::kEffGetVstVersion:
        return kInterfaceVersion;
    case vst2::kEffGetMidiKeyName:
        return GetMidiKeyName(index, static_cast<vst2::MidiKeyName*>(pointer)) ? 1 : 0;
    default:
        // Editor calls and everything else the adapter does not serve.
        return 0;
    }
}

// --- Channel layout -----------------------------------------------------------------------------

bool YAudioPluginVST2Adapter::GetPinProperties(int32_t index, const std::vector<YString>& names,
                                              vst2::PinProperties* properties) const
{
    if (properties == nullptr || index < 0 || index >= int32_t(names.size()))
        return false;
    CopyTextToHost(names[size_t(index)], properties->label, kPinLabelChars);
    switch (channelsPerBus)
    {
    case 1:
        properties->flags = vst2::kPinIsActive;
        properties->arrangementType = vst2::kArrangementMono;
        break;
    case 2:
        properties->flags = vst2::kPinIsActive | vst2::kPinIsStereo;
        properties->arrangementType = vst2::kArrangementStereo;
        break;
    case 8:
        properties->flags = vst2::kPinIsActive | vst2::kPinUseSpeaker;
        properties->arrangementType = vst2::kArrangement80Music;
        break;
    default:
        properties->flags = vst2::kPinIsActive | vst2::kPinUseSpeaker;
        properties->arrangementType = vst2::kArrangementUserDefined;
        break;
    }
    return true;
}

bool YAudioPluginVST2Adapter::GetInputProperties(int32_t index, vst2::PinProperties* properties)
{
    return GuardedCall("YAudioPluginVST2Adapter::getInputProperties", false,
                       [&] { return GetPinProperties(index, inputPinNames, properties); });
}

bool YAudioPluginVST2Adapter::GetOutputProperties(int32_t index, vst2::PinProperties* properties)
{
    return GuardedCall("YAudioPluginVST2Adapter::getOutputProperties", false,
                       [&] { return GetPinProperties(index, outputPinNames, properties); });
}

bool YAudioPluginVST2Adapter::SetSpeakerArrangement(const vst2::SpeakerArrangement* input,
                                                   const vst2::SpeakerArrangement* output)
{
    if (audio == nullptr || output == nullptr)
        return false;
    const int32_t ch = channelsPerBus;
    const int32_t inputBuses = audio->GetInputBusCount();
    const int32_t outputBuses = audio->GetOutputBusCount();
    // A missing input arrangement counts as none connected.
    const int32_t inputCount = input != nullptr ? input->numChannels : 0;
    const int32_t outputCount = output->numChannels;
    if (inputCount < 0 || outputCount < 0 || inputCount > ch * inputBuses || outputCount > ch * outputBuses)
        return false;
    hostInputs = inputBuses > 0 ? inputCount : 0;
    hostOutputs = outputCount;
    fullLayout = hostInputs == ch * inputBuses && hostOutputs == ch * outputBuses;
    const int32_t in = inputBuses > 0 ? std::min(inputCount, ch) : 0;
    const int32_t out = std::max(1, std::min(outputCount, ch));
    SetChannels(in, out);
    return true;
}

void YAudioPluginVST2Adapter::SetSampleRate(float rate)
{
    GuardedCall("YAudioPluginVST2Adapter::setSampleRate", [&] {
        sampleRate = rate;
        SetOfflineMode(IsOffline());
        if (rate > kLowestSampleRate)
        {
            YAudioPluginInterface::SetSampleRate(rate);
            UpdateSetup(false);
        }
    });
}

void YAudioPluginVST2Adapter::Resume()
{
    GuardedCall("YAudioPluginVST2Adapter::resume", [&] {
        if ((effect.flags & vst2::kFlagIsSynth) != 0 || CanDo("receiveVstMidiEvent") == 1)
            CallHost(vst2::kHostWantMidi, 0, 1);
        SetOfflineMode(IsOffline());
        UpdateSetup(false);
    });
}

// --- Entries ------------------------------------------------------------------------------------

void YAudioPluginVST2Adapter::ProcessEntry(Effect*, float**, float**, int32_t)
{
    // The accumulating entry of old hosts is not served.
}

CORVALE_BLOCK_CODE void YAudioPluginVST2Adapter::ProcessReplacingEntry(Effect* effect, float** inputs,
                                                                       float** outputs, int32_t frames)
{
    if (YAudioPluginVST2Adapter* adapter = FromEffect(effect))
        adapter->ProcessReplacing(inputs, outputs, frames);
}

void YAudioPluginVST2Adapter::SetParameterEntry(Effect* effect, int32_t index, float value)
{
    if (YAudioPluginVST2Adapter* adapter = FromEffect(effect))
        adapter->SetParameter(index, value);
}

float YAudioPluginVST2Adapter::GetParameterEntry(Effect* effect, int32_t index)
{
    YAudioPluginVST2Adapter* adapter = FromEffect(effect);
    return adapter != nullptr ? adapter->GetParameter(index) : 0.0f;
}

void YAudioPluginVST2Adapter::CopyTextToHost(const YString& text, char* buffer, int32_t maxChars) noexcept
{
    if (buffer == nullptr || maxChars < 0)
        return;
    const int32_t count = std::min(text.GetLength(), maxChars);
    int32_t written = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const char16_t unit = text.GetAt(i);
        // A zero unit would end the host's text early.
        if (unit == 0)
            break;
        buffer[written++] = char(ToAnsiByte(unit));
    }
    buffer[written] = '\0';
}

} // namespace corvale
