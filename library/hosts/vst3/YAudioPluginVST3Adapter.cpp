// The VST3 adapter object: its interfaces, initialisation, buses and speaker arrangements,
// activation and processing set-up, the host state, latency and tail.

#include "hosts/vst3/YAudioPluginVST3Adapter.h"

#include "core/strings/YBuffer.h"
#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "hosts/YHostEntryLock.h"
#include "hosts/YHostMessageThread.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "platform/vst3/Vst3Text.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/parameters/YParameter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace corvale
{

namespace vst3 = platform::vst3;
using tresult = vst3::tresult;
using ParamID = vst3::ParamID;
using ParamValue = vst3::ParamValue;

namespace
{

// The host's state stream is read in pieces of this size.
constexpr int32_t kStateReadBytes = 4096;
// Rates at or below this are passed over by setupProcessing, which then keeps the rate and set-up
// it had.
constexpr double kLowestSampleRate = 100.0;

// The unit names its program list by the same id that MakeProgramList gives the list. The two must
// stay equal, or a host cannot get from the root unit to the presets.
vst3::UnitInfo MakeRootUnit()
{
    vst3::UnitInfo unit{};
    unit.id = vst3::kRootUnitId;
    unit.parentUnitId = vst3::kNoParentUnitId;
    vst3::CopyToString(u"Root", unit.name);
    unit.programListId = static_cast<vst3::ProgramListID>(YAudioPluginVST3Adapter::kProgramChangeId);
    return unit;
}

vst3::ProgramListInfo MakeProgramList()
{
    vst3::ProgramListInfo list{};
    list.id = static_cast<vst3::ProgramListID>(YAudioPluginVST3Adapter::kProgramChangeId);
    vst3::CopyToString(u"Presets", list.name);
    list.programCount = YAudioPluginVST3Adapter::kProgramCount;
    return list;
}

} // namespace

YAudioPluginVST3Adapter::YAudioPluginVST3Adapter(std::unique_ptr<YAudioPlugin> plugin)
{
    // The event blocks get their full room at construction.
    for (OutputEventBlock& block : outputBlocks)
    {
        block.events.resize(kOutputEventCapacity);
        block.bytes.resize(kOutputEventCapacity);
    }
    AddUnit(MakeRootUnit());
    AddProgramList(MakeProgramList());
    // Read before release() empties the unique_ptr. From here audio is only a shortcut that owns
    // nothing; the plug-in itself is handed to AttachPlugin and given up again through
    // ReleasePlugin in the destructor.
    audio = plugin.get();
    AttachPlugin(plugin.release(), YString("VST3"));
    shown.Reset(GetHostCount());
    shownTexts.Reset(shown.GetCount());
    // Shown values and texts start from the plug-in's own state. An index without a parameter
    // keeps what Reset left in its slot.
    for (int32_t index = 0; index < shown.GetCount(); ++index)
    {
        if (const YParameter* parameter = audio->GetParameter(index))
        {
            const double value = parameter->GetShownNormalizedValue();
            shown.StoreValue(index, value);
            KeepShownText(index, value);
        }
    }
}

YAudioPluginVST3Adapter::~YAudioPluginVST3Adapter()
{
    // A view the host still holds outlives the adapter without its editor.
    if (view != nullptr)
        view->Orphan();
    view = nullptr;
    // The plug-in goes first: edits and MIDI it sends while shutting down still find this adapter.
    ReleasePlugin();
    // Cleared only after the release: the plug-in's last calls can still use the pointer, and
    // afterwards it would dangle.
    audio = nullptr;
    audioInputs.Clear();
    audioOutputs.Clear();
    eventInputs.Clear();
    eventOutputs.Clear();
}

void YAudioPluginVST3Adapter::DestroyObject()
{
    // Copied to the stack because the member is gone once the guarded call below has deleted this
    // object.
    const bool user = messageThreadUser;
    GuardedCall("YAudioPluginVST3Adapter::release",
                [this] { YHostMessageThread::RunBetweenHostCalls([this] { delete this; }); });
    // Outside the message lock: the last instance waits here for the message thread's end.
    if (user)
        YHostMessageThread::RemoveUser();
}

tresult YAudioPluginVST3Adapter::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return vst3::kInvalidArgument;
    // Refused before the base class is asked, so the answer is no whatever the base supports. The
    // out pointer is set to null as for any interface not found.
    if (vst3::IsSameId(iid, vst3::kIConnectionPointIid))
    {
        *obj = nullptr;
        return vst3::kNoInterface;
    }
    if (vst3::AnswerInterface<vst3::IComponent>(iid, vst3::kIComponentIid, this, obj)
        || vst3::AnswerInterface<vst3::IAudioProcessor>(iid, vst3::kIAudioProcessorIid, this, obj)
        || vst3::AnswerInterface<vst3::IMidiMapping>(iid, vst3::kIMidiMappingIid, this, obj)
        || vst3::AnswerInterface<vst3::IInfoListener>(iid, vst3::kIInfoListenerIid, this, obj))
        return vst3::kResultOk;
    return EditControllerEx1::queryInterface(iid, obj);
}

bool YAudioPluginVST3Adapter::isTypeOf(const char* name, bool askBaseClass) const
{
    return IsClassName(name, "YAudioPluginVST3Adapter") || (askBaseClass && EditControllerEx1::isTypeOf(name, true));
}

tresult YAudioPluginVST3Adapter::initialize(vst3::FUnknown* context)
{
    // A latency the set-up reports reaches the host after the lock is given back.
    YHostEntryLock hold(*this);
    const tresult base = EditControllerEx1::initialize(context);
    // A false from the base is answered as success, and the buses, parameters and set-up stay as
    // they are. Other failures go back to the host unchanged.
    if (base == vst3::kResultFalse)
        return vst3::kResultOk;
    if (base != vst3::kResultOk)
        return base;
    GuardedCall("YAudioPluginVST3Adapter::initialize", [&] {
        if (context != nullptr)
        {
            void* found = nullptr;
            // A successful query hands over a reference, which the release() below gives back
            // whether or not the name could be read.
            if (context->queryInterface(vst3::kIHostApplicationIid.bytes, &found) == vst3::kResultOk && found != nullptr)
            {
                auto* application = static_cast<vst3::IHostApplication*>(found);
                vst3::String128 name{};
                if (application->getName(name) == vst3::kResultOk)
                {
                    // The limit of 127 leaves out the last of the array's 128 units, so a name
                    // that fills it without a terminator is not read past the end.
                    const std::u16string_view text = vst3::ReadString(name, 127);
                    texts[1].AssignWide(text.data(), static_cast<int32_t>(text.size()));
                }
                application->release();
            }
        }
        resizing = false;
        // Both arrangements must be set before UpdateAudioBuses, which copies them into every bus
        // it makes.
        inputArrangement = vst3::kSpeakerStereo;
        outputArrangement = vst3::kSpeakerStereo;
        SetChannels(2, 2);
        UpdateAudioBuses();
        eventInputs.Clear();
        eventOutputs.Clear();
        // An event bus exists only if the plug-in's flags ask for it; otherwise the list stays
        // empty and getBusCount answers 0 for it.
        if (audio != nullptr && (audio->options.pluginFlags & YPluginOptions::kTakesMIDIInput) != 0)
            eventInputs.Add(std::make_unique<vst3::EventBus>(u"Midi In", vst3::kMain, vst3::kDefaultActive, kMidiChannels));
        if (audio != nullptr && (audio->options.pluginFlags & YPluginOptions::kEmitsMIDI) != 0)
            eventOutputs.Add(std::make_unique<vst3::EventBus>(u"Midi Out", vst3::kMain, vst3::kDefaultActive, kMidiChannels));
        DefineParameters();
        UpdateSetup(false);
        ReservePointerArrays();
    });
    GuardedCall("YAudioPluginVST3Adapter::initialize", [&] { CheckHostProduct(); });
    return vst3::kResultOk;
}

tresult YAudioPluginVST3Adapter::terminate()
{
    YScopedLock hold(YHostMessageThread::GetLock());
    // A ReportLatency that loads the handler after this store finds null and stops before calling
    // the host.
    handler.store(nullptr, std::memory_order_release);
    return EditControllerEx1::terminate();
}

tresult YAudioPluginVST3Adapter::getControllerClassId(TUID classId)
{
    (void)classId;
    return vst3::kNotImplemented;
}

tresult YAudioPluginVST3Adapter::setIoMode(vst3::IoMode mode)
{
    (void)mode;
    return vst3::kNotImplemented;
}

tresult YAudioPluginVST3Adapter::getRoutingInfo(vst3::RoutingInfo& inInfo, vst3::RoutingInfo& outInfo)
{
    (void)inInfo;
    (void)outInfo;
    return vst3::kNotImplemented;
}

// The one lookup behind the bus queries. An unknown media type or direction gives null, which
// getBusCount turns into 0 and the other callers into kResultFalse.
vst3::BusList* YAudioPluginVST3Adapter::GetBusList(MediaType type, BusDirection dir)
{
    if (dir != vst3::kInput && dir != vst3::kOutput)
        return nullptr;
    if (type == vst3::kAudio)
        return dir == vst3::kInput ? &audioInputs : &audioOutputs;
    if (type == vst3::kEvent)
        return dir == vst3::kInput ? &eventInputs : &eventOutputs;
    return nullptr;
}

int32_t YAudioPluginVST3Adapter::getBusCount(MediaType type, BusDirection dir)
{
    const vst3::BusList* list = GetBusList(type, dir);
    return list != nullptr ? list->GetCount() : 0;
}

tresult YAudioPluginVST3Adapter::getBusInfo(MediaType type, BusDirection dir, int32_t index, vst3::BusInfo& bus)
{
    return GuardedCall("YAudioPluginVST3Adapter::getBusInfo", vst3::kResultFalse, [&] {
        const vst3::BusList* list = GetBusList(type, dir);
        return list != nullptr && list->GetInfo(index, bus) ? vst3::kResultOk : vst3::kResultFalse;
    });
}

tresult YAudioPluginVST3Adapter::activateBus(MediaType type, BusDirection dir, int32_t index, TBool state)
{
    const vst3::BusList* list = GetBusList(type, dir);
    vst3::Bus* bus = list != nullptr ? list->Get(index) : nullptr;
    if (bus == nullptr)
        return vst3::kResultFalse;
    // Only the bus's own flag changes: no set-up runs and the pointer arrays stay as they are.
    bus->SetActive(state != 0);
    return vst3::kResultOk;
}

// Throws away the old bus objects and builds new ones from the plug-in's bus counts. Whatever
// activateBus or SetArrangement had set on a bus is lost, and each new bus starts with the default
// flags and the shared arrangement of its direction.
void YAudioPluginVST3Adapter::UpdateAudioBuses()
{
    audioInputs.Clear();
    audioOutputs.Clear();
    if (audio == nullptr)
        return;
    for (int32_t i = 0; i < audio->GetInputBusCount(); ++i)
    {
        const std::u16string name = audio->GetInputName(i).ToU16String();
        // Only the second input is auxiliary: three inputs come out as main, aux, main.
        audioInputs.Add(std::make_unique<vst3::AudioBus>(name, i == 1 ? vst3::kAux : vst3::kMain, vst3::kDefaultActive,
                                                         inputArrangement));
    }
    for (int32_t j = 0; j < audio->GetOutputBusCount(); ++j)
    {
        const std::u16string name = audio->GetOutputName(j).ToU16String();
        audioOutputs.Add(std::make_unique<vst3::AudioBus>(name, vst3::kMain, vst3::kDefaultActive, outputArrangement));
    }
}

bool YAudioPluginVST3Adapter::HasAudioInputs() const
{
    return audio != nullptr && audio->GetInputBusCount() > 0;
}

tresult YAudioPluginVST3Adapter::setBusArrangements(SpeakerArrangement* inputs, int32_t numIns,
                                                    SpeakerArrangement* outputs, int32_t numOuts)
{
    return GuardedCall("YAudioPluginVST3Adapter::setBusArrangements", vst3::kResultFalse, [&] {
        YScopedLock hold(YHostMessageThread::GetLock());
        // A null array is accepted only together with a count of 0.
        if (audio == nullptr || numIns < 0 || numOuts < 0 || (numIns > 0 && inputs == nullptr)
            || (numOuts > 0 && outputs == nullptr))
            return vst3::kResultFalse;
        // The largest and smallest channel count of the buses (smallest: the most int32_t when none).
        const auto countRange = [](const vst3::SpeakerArrangement* buses, int32_t count) {
            // These start values let an empty list pass both limits below: 0 is never above the
            // channel limit, and the largest int32_t is never below 1.
            std::pair<int32_t, int32_t> range{0, std::numeric_limits<int32_t>::max()};
            for (int32_t i = 0; i < count; ++i)
            {
                const int32_t speakers = vst3::CountSpeakers(buses[i]);
                range.first = std::max(range.first, speakers);
                range.second = std::min(range.second, speakers);
            }
            return range;
        };
        const auto [largestIn, smallestIn] = countRange(inputs, numIns);
        const auto [largestOut, smallestOut] = countRange(outputs, numOuts);
        const int32_t perBus = audio->options.maxChannelCount;
        // With a limit of 2, inputs of 2 and 1 speakers give the range 2 to 1 and pass, while a
        // bus of 6 is refused. An input bus without speakers is refused only if the plug-in has
        // audio inputs; an output bus without speakers is always refused.
        if (largestIn > perBus || (HasAudioInputs() && smallestIn < 1) || largestOut > perBus || smallestOut < 1)
            return vst3::kResultFalse;
        // Nothing was stored up to here, so a refused request leaves the old arrangement whole.
        // The first bus of each direction supplies the arrangement for the rebuild.
        if (numIns > 0)
            inputArrangement = inputs[0];
        if (numOuts > 0)
            outputArrangement = outputs[0];
        UpdateAudioBuses();
        // The widest bus decides the channel count of its direction; without input buses that is
        // 0.
        SetChannels(largestIn, largestOut);
        // The rebuild gave all inputs the first arrangement, so now each gets its own. Entries
        // beyond the plug-in's buses are ignored, and buses beyond the host's entries keep the
        // first one's arrangement.
        for (int32_t i = 0; i < numIns && i < audioInputs.GetCount(); ++i)
            audioInputs.GetAudio(i)->SetArrangement(inputs[i]);
        for (int32_t i = 0; i < numOuts && i < audioOutputs.GetCount(); ++i)
            audioOutputs.GetAudio(i)->SetArrangement(outputs[i]);
        return vst3::kResultOk;
    });
}

tresult YAudioPluginVST3Adapter::getBusArrangement(BusDirection dir, int32_t index, SpeakerArrangement& arr)
{
    const vst3::BusList* list = GetBusList(vst3::kAudio, dir);
    const vst3::AudioBus* bus = list != nullptr ? list->GetAudio(index) : nullptr;
    if (bus == nullptr)
        return vst3::kResultFalse;
    arr = bus->GetArrangement();
    return vst3::kResultOk;
}

tresult YAudioPluginVST3Adapter::canProcessSampleSize(int32_t symbolicSampleSize)
{
    // Only 32-bit samples are taken. setupProcessing asks this too, so a 64-bit set-up is turned
    // down before it changes anything.
    return symbolicSampleSize == vst3::kSample32 ? vst3::kResultOk : vst3::kResultFalse;
}

uint32_t YAudioPluginVST3Adapter::getLatencySamples()
{
    return GuardedCall("YAudioPluginVST3Adapter::getLatencySamples", uint32_t(0), [&] {
        const int32_t latency = audio != nullptr ? audio->GetReportedLatency() : 0;
        // Clamped before the cast, since -1 would reach the host as 4294967295 samples.
        return static_cast<uint32_t>(std::max(latency, 0));
    });
}

uint32_t YAudioPluginVST3Adapter::getTailSamples()
{
    return GuardedCall("YAudioPluginVST3Adapter::getTailSamples", uint32_t(0), [&] {
        if (audio == nullptr)
            return uint32_t(0);
        const int32_t tail = audio->GetHostTailSamples();
        // A negative tail means one without end and becomes VST3's marker for it; 0 stays 0, no
        // tail.
        return tail < 0 ? vst3::kInfiniteTail : static_cast<uint32_t>(tail);
    });
}

tresult YAudioPluginVST3Adapter::setupProcessing(vst3::ProcessSetup& setup)
{
    if (canProcessSampleSize(setup.symbolicSampleSize) != vst3::kResultOk)
        return vst3::kResultFalse;
    GuardedCall("YAudioPluginVST3Adapter::setupProcessing", [&] {
        YHostEntryLock hold(*this);
        // The offline mode is taken even when the sample rate below is not.
        SetOfflineMode(setup.processMode == vst3::kOffline);
        if (setup.sampleRate > kLowestSampleRate)
        {
            // Rate and block size go in before UpdateSetup, so that the set-up runs with the new
            // values.
            SetSampleRate(setup.sampleRate);
            // The plug-in sizes its buffers for the host's largest block, so that no block of
            // the host's sizes needs memory on the audio thread.
            if (audio != nullptr && setup.maxSamplesPerBlock > 0)
                audio->SetHostMaxBlockSize(setup.maxSamplesPerBlock);
            UpdateSetup(false);
            ReservePointerArrays();
        }
    });
    return vst3::kResultOk;
}

// Runs the set-up only when the flag goes from off to on; switching off, or on twice, just stores
// the flag. The busy flag is shared with ReportLatency, so a host that calls setActive from inside
// restartComponent finds it taken: the state is stored and no second set-up starts there.
// setActive passes true for onlyWhenChanged, setProcessing false.
void YAudioPluginVST3Adapter::SwitchState(bool state, bool& flag, bool onlyWhenChanged)
{
    int32_t expected = 0;
    if (!busy.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
    {
        flag = state;
        return;
    }
    // Gives busy back on every way out, also when the set-up throws. If it stayed at 1, later
    // switches would skip their set-up and latency reports would never reach the host.
    struct Release
    {
        std::atomic<int32_t>& busy;
        ~Release() { busy.store(0, std::memory_order_release); }
    } release{busy};
    if (state && !flag)
    {
        UpdateSetup(onlyWhenChanged);
        ReservePointerArrays();
    }
    // Stored last: if the set-up throws, the flag is still off and the next switch on runs the
    // set-up again.
    flag = state;
}

tresult YAudioPluginVST3Adapter::setActive(TBool state)
{
    GuardedCall("YAudioPluginVST3Adapter::setActive", [&] {
        // The message lock is taken before the busy flag, here and in setProcessing.
        YScopedLock hold(YHostMessageThread::GetLock());
        SwitchState(state != 0, active, true);
    });
    return vst3::kResultOk;
}

tresult YAudioPluginVST3Adapter::setProcessing(TBool state)
{
    GuardedCall("YAudioPluginVST3Adapter::setProcessing", [&] {
        YScopedLock hold(YHostMessageThread::GetLock());
        SwitchState(state != 0, processing, false);
    });
    return vst3::kResultOk;
}

// Sizes the channel pointer arrays and fills them with null. It follows UpdateSetup in initialize,
// setupProcessing and SwitchState because the sizes come from the plug-in's current stride and bus
// counts, and because assign may allocate, which belongs in these calls and not in a block.
void YAudioPluginVST3Adapter::ReservePointerArrays()
{
    if (audio == nullptr)
        return;
    // The widest of the three counts, at least 2, is used for every bus. A bus stride of 2 with a
    // limit of 6 channels and two input buses gives 6 * 2 = 12 input pointers; no buses give an
    // empty array.
    const int32_t stride = std::max({audio->GetBusStride(), audio->options.maxChannelCount, 2});
    inputPointers.assign(static_cast<size_t>(stride * std::max(audio->GetInputBusCount(), 0)), nullptr);
    outputPointers.assign(static_cast<size_t>(stride * std::max(audio->GetOutputBusCount(), 0)), nullptr);
}

void YAudioPluginVST3Adapter::ReportLatency(int32_t latencySamples)
{
    // A report inside setActive or setProcessing finds the busy flag taken and is only stored:
    // the host reads the latency after the switch. While a set-up, a load or the message lock
    // holds a report back it comes again once their locks are free.
    if (busy.load(std::memory_order_acquire) != 0)
    {
        YAudioPluginInterface::ReportLatency(latencySamples);
        return;
    }
    // A false from KeepLatency ends the report here without a call to the host.
    if (!KeepLatency(latencySamples))
        return;
    vst3::IComponentHandler* host = handler.load(std::memory_order_acquire);
    int32_t expected = 0;
    // The check at the top only read the flag, so another thread may have taken it since; the
    // exchange claims it for one side. Without a handler the host is not called.
    if (host == nullptr || !busy.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
        return;
    // Busy stays at 1 during this call, because a host may answer it by switching the plug-in off
    // and on at once.
    GuardedCall("YAudioPluginVST3Adapter::ReportLatency", [&] { host->restartComponent(vst3::kLatencyChanged); });
    busy.store(0, std::memory_order_release);
}

tresult YAudioPluginVST3Adapter::getState(vst3::IBStream* state)
{
    return GuardedCall("YAudioPluginVST3Adapter::getState", vst3::kResultFalse, [&]() -> tresult {
        if (state == nullptr)
            return vst3::kInvalidArgument;
        YMemoryStream chunk;
        {
            // The lock covers only the writing into memory. The host's stream is called after it
            // is given back, so a slow stream does not hold up the message thread.
            YScopedLock hold(YHostMessageThread::GetLock());
            SaveSettingsChunk(chunk);
        }
        const int64_t size = chunk.GetSize();
        // The stream takes its byte count as int32_t, so a larger chunk is refused before the cast
        // could cut it.
        if (size > std::numeric_limits<int32_t>::max())
            return vst3::kInternalError;
        int32_t written = 0;
        return state->write(chunk.GetData(), static_cast<int32_t>(size), &written);
    });
}

tresult YAudioPluginVST3Adapter::setState(vst3::IBStream* state)
{
    return GuardedCall("YAudioPluginVST3Adapter::setState", vst3::kInternalError, [&]() -> tresult {
        if (state == nullptr)
            return vst3::kInvalidArgument;
        YMemoryStream chunk;
        uint8_t piece[kStateReadBytes];
        for (;;)
        {
            // The count alone ends the loop. It starts at 0 for each piece, so a read that fails
            // without setting it counts as the end of the stream.
            int32_t read = 0;
            state->read(piece, kStateReadBytes, &read);
            if (read <= 0)
                break;
            // A stream that claims more than it was asked for, say 5000 bytes, counts as 4096, so
            // the write below stays inside the piece.
            read = std::min(read, kStateReadBytes);
            // A stream that runs on beyond any document the plug-in writes is refused unread.
            if (chunk.GetSize() + read > kMaxDocumentBytes)
                return vst3::kInternalError;
            chunk.Write(piece, read);
        }
        // Made from the chunk's own memory, so the chunk must stay alive and unchanged until the
        // load is done.
        const YBuffer bytes = YBuffer::Borrow(chunk.GetData(), chunk.GetSize());
        // Taken only now, after the last call to the host's stream, so no lock is held while the
        // host delivers its bytes.
        YHostEntryLock hold(*this);
        // An empty stream gets this far too, with 0 bytes; LoadSettingsChunk decides what the host
        // is told.
        return LoadSettingsChunk(bytes) ? vst3::kResultOk : vst3::kInternalError;
    });
}

} // namespace corvale
