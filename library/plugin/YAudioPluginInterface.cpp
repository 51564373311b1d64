#include "plugin/YAudioPluginInterface.h"

#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "module/YGuiTimer.h"
#include "module/YModule.h"
#include "platform/BlockCode.h"
#include "platform/FloatingPointMode.h"
#include "platform/MonotonicClock.h"
#include "platform/signalkit/SignalKit.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/automation/YAudioThreadEditQueue.h"
#include "plugin/automation/YHostValues.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace corvale
{
namespace
{

// Bumped by what gives the interfaces' periodic pass work (a gesture opened, a latency marked), so
// that the pass runs only when some interface of the process has something to do.
std::atomic<uint32_t> timerWakes{0};

// The calling thread's holds of every instance's latency reports, and whether it kept one since
// its last release.
thread_local int32_t threadReportHolds = 0;
thread_local bool threadReportsKept = false;

// An interface whose report a thread keeps, with that thread (the address of its hold count).
struct YThreadKeptReport
{
    YAudioPluginInterface* owner;
    const void* thread;
};

// The reports the threads keep, under their own lock: an interface that goes takes its own off,
// from whichever thread releases it.
struct YThreadKeptReports
{
    YCriticalSection lock;
    YArray<YThreadKeptReport> reports;
};

YThreadKeptReports& GetThreadKeptReports() noexcept
{
    static YThreadKeptReports kept;
    return kept;
}

// Notes the owner's report for the calling thread's last release, once however often it reports
// meanwhile; false when there was no room to note it.
bool KeepForThread(YAudioPluginInterface* owner) noexcept
{
    return GuardedCall("YAudioPluginInterface::KeepLatency", false, [owner] {
        YThreadKeptReports& kept = GetThreadKeptReports();
        YScopedLock hold(kept.lock);
        for (const YThreadKeptReport& report : kept.reports)
        {
            if (report.owner == owner && report.thread == &threadReportHolds)
                return true;
        }
        kept.reports.Add({owner, &threadReportHolds});
        threadReportsKept = true;
        return true;
    });
}

// Takes the next report the calling thread kept off the list; null when none is left.
YAudioPluginInterface* TakeThreadReport() noexcept
{
    YThreadKeptReports& kept = GetThreadKeptReports();
    YScopedLock hold(kept.lock);
    for (int32_t i = 0; i < kept.reports.Count(); ++i)
    {
        if (kept.reports[i].thread == &threadReportHolds)
        {
            YAudioPluginInterface* owner = kept.reports[i].owner;
            kept.reports.RemoveAt(i);
            return owner;
        }
    }
    return nullptr;
}

void ForgetThreadReports(const YAudioPluginInterface* owner) noexcept
{
    YThreadKeptReports& kept = GetThreadKeptReports();
    YScopedLock hold(kept.lock);
    for (int32_t i = kept.reports.Count() - 1; i >= 0; --i)
    {
        if (kept.reports[i].owner == owner)
            kept.reports.RemoveAt(i);
    }
}

} // namespace

// The one timer of the process that hands the audio-thread edits of every interface's plug-in to
// its host and the undo history: on every GUI tick, but only when some queue of the process took
// an edit since its last pass, it drains the queues of all interfaces. Instances whose plug-ins
// make no edits (closed editors, no MIDI learn) cost the tick nothing. Likewise, from a host change
// kept for the next block until none waits, every tick applies the kept changes of the plug-ins
// whose blocks stopped: no block would take them. Every kTimerMilliseconds it
// also gives each interface its periodic pass (idle gestures, latency), so that a hundred
// instances add one timer to the process, not a hundred. It exists while an
// interface does: the first made starts it, the last released deletes it (after its pass when
// that release comes from inside it). GUI thread; the member list is guarded for interfaces made
// or released on a host thread.
class YEditRelay final : public YGuiTimer
{
public:
    static void Join(YAudioPluginInterface& member)
    {
        YScopedLock hold(GetLock());
        if (relay == nullptr)
        {
            auto made = std::make_unique<YEditRelay>();
            made->members.Add(&member);
            made->StartTimer(1);
            relay = made.release();
            return;
        }
        relay->members.Add(&member);
        relay->drainAll = true;
        relay->serveAll = true;
    }
    static void Leave(YAudioPluginInterface& member) noexcept
    {
        YEditRelay* emptied = nullptr;
        {
            YScopedLock hold(GetLock());
            if (relay == nullptr)
                return;
            const int32_t index = relay->members.IndexOf(&member);
            if (index < 0)
                return;
            relay->members.RemoveAt(index);
            // A pass running meanwhile may skip a member the removal moved: the next tick drains
            // them all.
            relay->drainAll = true;
            if (relay->members.Count() > 0 || relay->passing)
                return;
            emptied = relay;
            relay = nullptr;
        }
        delete emptied;
    }
    // The next tick drains every queue whatever the push count, and the next periodic pass serves
    // every interface (a plug-in newly linked: its latency is walked once).
    static void DrainAllOnNextTick() noexcept
    {
        YScopedLock hold(GetLock());
        if (relay != nullptr)
        {
            relay->drainAll = true;
            relay->serveAll = true;
        }
    }

protected:
    void OnTimer() override
    {
        const uint32_t pushes = YAudioThreadEditQueue::GetPushCount();
        const int64_t now = platform::GetMonotonicMilliseconds();
        const uint32_t wakes = timerWakes.load(std::memory_order_acquire);
        const uint32_t requests = YAudioPlugin::GetLatencyCheckRequests();
        const uint32_t keeps = YHostValues::GetKeepCount();
        bool drain = false;
        bool serve = false;
        bool kept = false;
        {
            YScopedLock hold(GetLock());
            drain = drainAll || pushes != drainedPushes;
            kept = keptWaiting || keeps != seenKeeps;
            // Every interval (or at once when the clock went back) the interfaces get their
            // periodic pass, but only while one may have work: a new interface, open gestures,
            // a gesture opened or a latency marked or asked for since the last pass. A hundred
            // idle instances cost the tick nothing.
            const bool due = now - servedAt >= YAudioPluginInterface::kTimerMilliseconds || now < servedAt;
            serve = due && (serveAll || touchesOpen || wakes != servedWakes || requests != servedRequests);
            if (!drain && !serve && !kept)
                return;
            if (kept)
            {
                seenKeeps = keeps;
                keptWaiting = false;
            }
            if (drain)
            {
                drainAll = false;
                drainedPushes = pushes;
            }
            if (serve)
            {
                servedAt = now;
                serveAll = false;
                servedWakes = wakes;
                servedRequests = requests;
                touchesOpen = false;
            }
            passing = true;
        }
        // No lock while a plug-in relays: it calls into the host, which may make or release
        // instances meanwhile.
        for (int32_t i = 0;; ++i)
        {
            YAudioPluginInterface* member = nullptr;
            {
                YScopedLock hold(GetLock());
                if (i >= members.Count())
                    break;
                member = members[i];
            }
            bool waiting = false;
            if (kept)
                GuardedCall("YEditRelay::OnTimer", [member, &waiting] { waiting = member->ApplyKeptHostChanges(); });
            if (waiting)
            {
                YScopedLock hold(GetLock());
                keptWaiting = true;
            }
            if (drain)
                GuardedCall("YEditRelay::OnTimer", [member] { member->RelayEdits(); });
            bool open = false;
            if (serve)
                GuardedCall("YEditRelay::OnTimer", [member, &open] { open = member->ServeTimer(); });
            if (open)
            {
                YScopedLock hold(GetLock());
                touchesOpen = true;
            }
        }
        bool last = false;
        {
            YScopedLock hold(GetLock());
            passing = false;
            if (members.Count() == 0 && relay == this)
            {
                relay = nullptr;
                last = true;
            }
        }
        // The last interface went during the pass: nothing touches the timer after its call.
        if (last)
            delete this;
    }

private:
    static YCriticalSection& GetLock() noexcept
    {
        static YCriticalSection lock;
        return lock;
    }

    static inline YEditRelay* relay = nullptr;
    YArray<YAudioPluginInterface*> members;
    // The process's push count at the last pass; drainAll asks for a pass whatever the count.
    uint32_t drainedPushes = 0;
    // When the interfaces last had their periodic pass, the wakes and latency requests it saw,
    // whether it left gestures open, and whether a new interface waits for its first pass.
    int64_t servedAt = platform::GetMonotonicMilliseconds();
    uint32_t servedWakes = 0;
    uint32_t servedRequests = 0;
    bool touchesOpen = false;
    bool serveAll = true;
    bool drainAll = true;
    bool passing = false;
    // The process's keep count at the last pass, and whether a plug-in's kept host changes still
    // waited for its blocks then.
    uint32_t seenKeeps = 0;
    bool keptWaiting = false;
};

YAudioPluginInterface::YAudioPluginInterface()
{
    touched.reserve(kTouchedListRoom);
    YEditRelay::Join(*this);
}

namespace
{

// Input channels whose first sample lies beyond this (or is not a number) are silenced.
constexpr float kInputRange = 100000.0f;
constexpr char16_t kSpecialHostName[] = u"Bitwig";

} // namespace

std::atomic<bool>& GetHostProductFlag() noexcept
{
    static std::atomic<bool> flag{false};
    return flag;
}

YAudioPluginInterface::~YAudioPluginInterface()
{
    ReleasePlugin();
}

void YAudioPluginInterface::ReleasePlugin() noexcept
{
    // A report kept for a thread's release goes with the interface (the destructor's second call
    // also takes one that the plug-in's shutdown made).
    ForgetThreadReports(this);
    YEditRelay::Leave(*this);
    if (audioPlugin != nullptr)
    {
        GuardedCall("YAudioPluginInterface::ReleasePlugin", [&] { audioPlugin->Shutdown(); });
        GuardedCall("YAudioPluginInterface::ReleasePlugin", [&] {
            audioPlugin->SetInterface(nullptr);
            audioPlugin->SetHostTexts(nullptr);
            audioPlugin = nullptr;
            plugin = nullptr;
            ownedPlugin.reset();
        });
        GuardedCall("YAudioPluginInterface::ReleasePlugin", [&] {
            YModule* held = module;
            module = nullptr;
            if (held != nullptr)
                YModuleDecRef(held);
        });
    }
    if (plugin != nullptr && plugin->GetInterface() == this)
        plugin->SetInterface(nullptr);
    plugin = nullptr;
}

void YAudioPluginInterface::AttachPlugin(YAudioPlugin* attached, const YString& formatName)
{
    if (attached == nullptr)
        return;
    module = attached->GetModule();
    if (module != nullptr)
        module->AddRef();
    ownedPlugin.reset(attached);
    audioPlugin = attached;
    LinkPlugin(attached);
    texts[0] = formatName;
    attached->SetHostTexts(texts);
    // A plug-in initialised before it was attached keeps what it built: a second run would define
    // its parameters and create its features again.
    try
    {
        if ((attached->options.initializationFlags & YPluginOptions::kInitialized) == 0)
            attached->Initialize();
    }
    catch (const YException& exception)
    {
        ShowWarningMessageBox(exception.GetMessage());
    }
    const int32_t channels = std::max(attached->options.maxChannelCount, 1);
    hostInputChannels.store(channels, std::memory_order_relaxed);
    hostOutputChannels.store(channels, std::memory_order_relaxed);
    attached->SetHostChannelCount(channels);
}

void YAudioPluginInterface::CheckHostProduct()
{
    if (IsHostProduct(texts[1], YString(kSpecialHostName)))
        GetHostProductFlag().store(true, std::memory_order_relaxed);
}

bool YAudioPluginInterface::IsHostProduct(const YString& hostName, const YString& productName) noexcept
{
    const int32_t count = std::min(hostName.GetLength(), productName.GetLength());
    return count == 0 || hostName.CompareNoCase(0, productName.GetRef(), 0, count) == 0;
}

bool YAudioPluginInterface::SetSampleRate(double rate)
{
    if (audioPlugin == nullptr || !(std::fabs(rate - audioPlugin->GetHostSampleRate()) >= 1e-10))
        return false;
    audioPlugin->SetHostSampleRate(rate);
    return true;
}

bool YAudioPluginInterface::SetChannels(int32_t inputs, int32_t outputs)
{
    if (inputs == GetHostInputChannels() && outputs == GetHostOutputChannels())
        return false;
    hostInputChannels.store(inputs, std::memory_order_relaxed);
    hostOutputChannels.store(outputs, std::memory_order_relaxed);
    return true;
}

bool YAudioPluginInterface::SetOfflineMode(bool offline)
{
    if (audioPlugin == nullptr || audioPlugin->IsRenderingOffline() == offline)
        return false;
    audioPlugin->SetRenderingOffline(offline);
    return true;
}

void YAudioPluginInterface::SetOfflineModeAndSetup(bool offline)
{
    if (SetOfflineMode(offline))
        UpdateSetup(false);
}

void YAudioPluginInterface::FollowOfflineMode(bool offline)
{
    if (audioPlugin == nullptr || audioPlugin->IsRenderingOffline() == offline)
        return;
    // Only tried: a set-up, a load or a host change that holds them on another thread leaves the
    // change to a later block.
    const YLatencyReportHold reports(*this);
    YTriedLock processingHold(audioPlugin->GetProcessingLock());
    if (!processingHold.IsHeld())
        return;
    YTriedLock parameterHold(audioPlugin->GetParameterLock());
    if (!parameterHold.IsHeld())
        return;
    audioPlugin->SetRenderingOffline(offline);
    SetupLocked(false);
}

void YAudioPluginInterface::UpdateSetup(bool onlyWhenChanged)
{
    if (audioPlugin == nullptr)
        return;
    // The set-up's own locks, held from the channel count to the latency report: what it
    // compares with the last set-up, what it writes and the latency it reports stay one
    // set-up's, also against an audio thread that follows a change of the process level.
    // The host hears of the latency once the locks are given back.
    const YLatencyReportHold reports(*this);
    YScopedLock processingHold(audioPlugin->GetProcessingLock());
    YScopedLock parameterHold(audioPlugin->GetParameterLock());
    SetupLocked(onlyWhenChanged);
}

void YAudioPluginInterface::HoldLatencyReports() noexcept
{
    latencyHolds.fetch_add(1, std::memory_order_seq_cst);
}

void YAudioPluginInterface::ReleaseLatencyReports() noexcept
{
    if (latencyHolds.fetch_sub(1, std::memory_order_seq_cst) == 1 && latencyKept.exchange(false, std::memory_order_seq_cst))
        GuardedCall("YAudioPluginInterface::ReleaseLatencyReports", [this] { ReportLatency(GetReportedLatency()); });
}

void YAudioPluginInterface::HoldThreadLatencyReports() noexcept { ++threadReportHolds; }

void YAudioPluginInterface::ReleaseThreadLatencyReports() noexcept
{
    if (--threadReportHolds > 0 || !threadReportsKept)
        return;
    threadReportsKept = false;
    // One at a time, each taken off the list before the host hears of it: an interface released
    // inside the host's answer has taken its own off by then, and reports the host's calls make
    // on this thread meanwhile go out with the rest.
    while (YAudioPluginInterface* owner = TakeThreadReport())
    {
        GuardedCall("YAudioPluginInterface::ReleaseThreadLatencyReports",
                    [owner] { owner->ReportLatency(owner->GetReportedLatency()); });
    }
}

bool YAudioPluginInterface::HasThreadLatencyReports() noexcept { return threadReportsKept; }

bool YAudioPluginInterface::KeepLatency(int32_t latencySamples) noexcept
{
    YAudioPluginInterface::ReportLatency(latencySamples);
    if (latencyHolds.load(std::memory_order_seq_cst) > 0)
    {
        latencyKept.store(true, std::memory_order_seq_cst);
        // The last hold may have been released between the two looks, and seen nothing kept: then
        // this report goes on (exactly one of the two takes the mark).
        if (latencyHolds.load(std::memory_order_seq_cst) > 0 || !latencyKept.exchange(false, std::memory_order_seq_cst))
            return false;
    }
    // A thread that holds every instance's reports back tells the host at its last release; a
    // report it has no room to keep goes out now.
    return threadReportHolds == 0 || !KeepForThread(this);
}

void YAudioPluginInterface::SetupLocked(bool onlyWhenChanged)
{
    const int32_t channels =
        audioPlugin->AdjustChannelCount(std::max(GetHostInputChannels(), GetHostOutputChannels()));
    const bool sameChannels = channels == audioPlugin->GetHostChannelCount();
    if (onlyWhenChanged && sameChannels)
        return;
    // The adapters read the count for a block's channel layout before the block takes any lock:
    // a resume while blocks run, for the same channels, writes nothing they read.
    if (!sameChannels)
        audioPlugin->SetHostChannelCount(channels);
    // Hosts set the rate and then resume, or repeat what they set: a set-up for the same inputs
    // with nothing processed or changed since would only reset what no block has touched.
    if (!audioPlugin->RepeatsLastSetup())
        audioPlugin->Setup();
    // The spare buffers are ready for the host's largest block before audio runs.
    EnsureSpare(inputFill, audioPlugin->GetHostMaxBlockSize(), true);
    EnsureSpare(outputDiscard, audioPlugin->GetHostMaxBlockSize(), false);
    audioPlugin->UpdateLatency(false, true);
    MarkLatencyChanged(1);
}

void YAudioPluginInterface::EnsureSpare(YFloatArray& buffer, int32_t n, bool zero)
{
    if (n <= buffer.Count())
        return;
    const int32_t old = buffer.Count();
    const int32_t size = n < 3 ? n : int32_t(std::bit_ceil(uint32_t(n)));
    buffer.SetCount(size);
    if (zero)
        platform::ZeroFloats(buffer.Data() + old, size - old);
}

CORVALE_BLOCK_CODE void YAudioPluginInterface::CopyBuffers(float** channels, int32_t hostChannels,
                                                           int32_t busCount, bool isInput, int32_t n)
{
    if (hostChannels == 0 || channels == nullptr || audioPlugin == nullptr)
        return;
    const int32_t stride = audioPlugin->GetBusStride();
    const int32_t pluginChannels = std::min(audioPlugin->GetHostChannelCount(), stride);
    // Mostly the host gives every channel the plug-in reads: then nothing is filled in.
    if (hostChannels < 0 || hostChannels >= pluginChannels)
    {
        bool complete = true;
        for (int32_t bus = 0; bus < busCount && complete; ++bus)
        {
            float* const* slots = channels + bus * stride;
            for (int32_t c = 0; c < pluginChannels && complete; ++c)
                complete = slots[c] != nullptr;
        }
        if (complete)
            return;
    }
    YFloatArray& spareBuffer = isInput ? inputFill : outputDiscard;
    EnsureSpare(spareBuffer, n, isInput);
    float* spare = spareBuffer.Data();
    for (int32_t bus = 0; bus < busCount; ++bus)
    {
        float** slots = channels + bus * stride;
        if (hostChannels > 0 && hostChannels < pluginChannels)
        {
            if (slots[0] == nullptr)
            {
                for (int32_t c = 0; c < pluginChannels; ++c)
                    slots[c] = spare;
                continue;
            }
            for (int32_t c = 1; c < hostChannels; ++c)
            {
                if (slots[c] == nullptr)
                    slots[c] = slots[c - 1];
            }
            for (int32_t c = hostChannels; c < pluginChannels; ++c)
                slots[c] = spare;
            // A mono input feeds both channels of a stereo plug-in.
            if (isInput && pluginChannels == 2 && hostChannels == 1)
                slots[1] = slots[0];
        }
        else if (pluginChannels == 1)
        {
            if (slots[0] == nullptr)
                slots[0] = spare;
        }
        else if (slots[0] == nullptr)
        {
            for (int32_t c = 0; c < pluginChannels; ++c)
                slots[c] = spare;
        }
        else
        {
            for (int32_t c = 1; c < pluginChannels; ++c)
            {
                if (slots[c] == nullptr)
                    slots[c] = slots[c - 1];
            }
        }
    }
}

void YAudioPluginInterface::ProcessAudio(float** inputs, float** outputs, int32_t n)
{
    // A decaying tail never takes the processor's slow path; the host thread's mode comes back.
    const platform::ScopedDenormalsToZero denormalsToZero;
    if (outputs == nullptr || outputs[0] == nullptr || audioPlugin == nullptr)
        return;
    GuardedCall("YAudioPluginInterface::ProcessAudio", [&] {
        YAudioPlugin& target = *audioPlugin;
        YTransportInfo shifted = transport;
        const int32_t latency = GetReportedLatency();
        const double rate = target.GetHostSampleRate();
        if (latency > 0 && shifted.musicalPosition >= 0.0 && shifted.tempo > 0.0 && rate >= 1.0)
        {
            shifted.musicalPosition -= latency * shifted.tempo / (60.0 * rate);
            const int32_t numerator = shifted.timeSignatureNumerator > 0 ? shifted.timeSignatureNumerator : 4;
            shifted.timeSignatureNumerator = numerator;
            const double whole = std::trunc(shifted.musicalPosition);
            shifted.barStart = whole - std::fmod(whole, double(numerator));
        }
        const int32_t largest = target.GetHostMaxBlockSize();
        const int32_t stride = target.GetBusStride();
        const int32_t inputSlots = inputs != nullptr ? target.GetInputBusCount() * stride : 0;
        const int32_t outputSlots = std::max(target.GetOutputBusCount(), 1) * stride;
        if (n <= largest || largest < 1 || inputSlots + outputSlots > kMaxPieceSlots)
        {
            ProcessPiece(inputs, outputs, n, shifted);
            return;
        }
        // A block longer than the host announced runs in pieces of the announced size: everything
        // the plug-in made room for at set-up fits, so nothing grows on the audio thread.
        float* pointers[kMaxPieceSlots];
        float** pieceInputs = inputs != nullptr ? pointers : nullptr;
        float** pieceOutputs = pointers + inputSlots;
        YTransportInfo piece = shifted;
        for (int32_t offset = 0; offset < n; offset += largest)
        {
            const int32_t length = std::min(largest, n - offset);
            for (int32_t slot = 0; slot < inputSlots; ++slot)
                pointers[slot] = inputs[slot] != nullptr ? inputs[slot] + offset : nullptr;
            for (int32_t slot = 0; slot < outputSlots; ++slot)
                pieceOutputs[slot] = outputs[slot] != nullptr ? outputs[slot] + offset : nullptr;
            if (offset > 0)
            {
                // A jump or a change of the play state the host reports happened at the start.
                piece.flags = uint8_t(shifted.flags & ~(YTransportInfo::kPositionJumped | YTransportInfo::kPlayStateChanged));
                if (shifted.samplePosition >= 0)
                    piece.samplePosition = shifted.samplePosition + offset;
                if (shifted.musicalPosition >= 0.0 && shifted.tempo > 0.0 && rate >= 1.0)
                    piece.musicalPosition = shifted.musicalPosition + offset * shifted.tempo / (60.0 * rate);
            }
            ProcessPiece(pieceInputs, pieceOutputs, length, piece);
        }
    });
}

CORVALE_BLOCK_CODE void YAudioPluginInterface::ProcessPiece(float** inputs, float** outputs, int32_t n,
                                                            const YTransportInfo& info)
{
    YAudioPlugin& target = *audioPlugin;
    const int32_t stride = target.GetBusStride();
    const int32_t inputBuses = target.GetInputBusCount();
    const int32_t hostInputs = GetHostInputChannels();
    if (inputBuses > 0 && inputs != nullptr)
        CopyBuffers(inputs, hostInputs, inputBuses, true, n);
    CopyBuffers(outputs, GetHostOutputChannels(), target.GetOutputBusCount(), false, n);
    if (inputs != nullptr && n > 0)
    {
        for (int32_t bus = 0; bus < inputBuses; ++bus)
        {
            for (int32_t c = 0; c < hostInputs && c < stride; ++c)
            {
                float* channel = inputs[bus * stride + c];
                // Only the first sample is tested; a value that is not a number is out of range.
                if (channel != nullptr && !(std::fabs(channel[0]) <= kInputRange))
                    platform::ZeroFloats(channel, n);
            }
        }
    }
    target.ProcessBlock(inputs, outputs, n, info);
}

void YAudioPluginInterface::ServeLatencyChanges()
{
    if (audioPlugin == nullptr)
        return;
    // The tree is asked only when some plug-in of the process asked for a re-check since the
    // last walk: a hundred idle instances cost the GUI thread nothing here.
    const uint32_t requests = YAudioPlugin::GetLatencyCheckRequests();
    if (!latencyChecksServed || requests != servedLatencyChecks)
    {
        latencyChecksServed = true;
        servedLatencyChecks = requests;
        latencyTree.Clear(false, false);
        audioPlugin->CollectPlugins(latencyTree);
        for (YAudioPlugin* member : latencyTree)
        {
            if (member->ServeLatencyCheck() && latencyChanged.load(std::memory_order_relaxed) == 0)
                latencyChanged.store(1, std::memory_order_relaxed);
        }
    }
    const uint8_t mark = latencyChanged.load(std::memory_order_relaxed);
    if (mark == 0)
        return;
    const int32_t latency = audioPlugin->GetReportedLatency();
    if (mark == 1 && latency == timerLatency)
    {
        latencyChanged.store(0, std::memory_order_relaxed);
        return;
    }
    timerLatency = latency;
    audioPlugin->UpdateLatency(false, true);
    latencyChanged.store(0, std::memory_order_relaxed);
}

void YAudioPluginInterface::LinkPlugin(YAudioPluginBase* newPlugin)
{
    plugin = newPlugin;
    YEditRelay::DrainAllOnNextTick();
    if (plugin != nullptr)
        plugin->SetInterface(this);
}

void YAudioPluginInterface::TouchAutomation(int32_t index, YParameterGesture& gesture)
{
    if (gesture.type == YParameterGesture::kPress)
        BeginTouch(index, true);
    else if (gesture.type == YParameterGesture::kRelease)
        EndTouch(index);
}

void YAudioPluginInterface::ReportLatency(int32_t latencySamples)
{
    reportedLatency.store(latencySamples, std::memory_order_relaxed);
    if (latencySamples != 0)
        hasLatency.store(true, std::memory_order_relaxed);
}

void YAudioPluginInterface::BeginTouch(int32_t index, bool held)
{
    YScopedLock hold(touchLock);
    const int64_t now = platform::GetMonotonicMilliseconds();
    for (Touch& touch : touched)
    {
        if (touch.index == index)
        {
            touch.milliseconds = now;
            touch.held = touch.held || held;
            return;
        }
    }
    touched.push_back({index, now, held});
    timerWakes.fetch_add(1, std::memory_order_acq_rel);
    BeginEdit(index);
}

void YAudioPluginInterface::EndTouch(int32_t index)
{
    YScopedLock hold(touchLock);
    const auto found = std::find_if(touched.begin(), touched.end(), [index](const Touch& touch) { return touch.index == index; });
    if (found == touched.end())
        return;
    EndEdit(index);
    touched.erase(found);
}

void YAudioPluginInterface::EndAllTouches()
{
    YScopedLock hold(touchLock);
    for (const Touch& touch : touched)
        EndEdit(touch.index);
    const bool grown = touched.capacity() > kTouchedListRoom;
    touched.clear();
    if (grown)
    {
        touched.shrink_to_fit();
        touched.reserve(kTouchedListRoom);
    }
}

void YAudioPluginInterface::ForgetHeldTouches()
{
    YScopedLock hold(touchLock);
    for (Touch& touch : touched)
        touch.held = false;
}

bool YAudioPluginInterface::CloseIdleTouches()
{
    YScopedLock hold(touchLock);
    if (touched.empty())
        return false;
    const int64_t now = platform::GetMonotonicMilliseconds();
    auto kept = touched.begin();
    for (const Touch& touch : touched)
    {
        const int64_t idle = now - touch.milliseconds;
        if (!touch.held && (idle > kIdleGestureMilliseconds || idle < -kIdleGestureMilliseconds))
            EndEdit(touch.index);
        else
            *kept++ = touch;
    }
    touched.erase(kept, touched.end());
    return !touched.empty();
}

bool YAudioPluginInterface::ServeTimer()
{
    const bool open = CloseIdleTouches();
    ServeLatencyChanges();
    return open;
}

void YAudioPluginInterface::MarkLatencyChanged(uint8_t mark) noexcept
{
    latencyChanged.store(mark, std::memory_order_relaxed);
    timerWakes.fetch_add(1, std::memory_order_acq_rel);
}

void YAudioPluginInterface::RelayEdits()
{
    if (plugin != nullptr)
        plugin->RelayAudioThreadEdits();
}

bool YAudioPluginInterface::ApplyKeptHostChanges()
{
    return plugin != nullptr && plugin->ApplyKeptHostChangesWithoutBlocks();
}

bool YAudioPluginInterface::IsTouched(int32_t index)
{
    YScopedLock hold(touchLock);
    return std::any_of(touched.begin(), touched.end(), [index](const Touch& touch) { return touch.index == index; });
}

int32_t YAudioPluginInterface::GetTouchedCount()
{
    YScopedLock hold(touchLock);
    return static_cast<int32_t>(touched.size());
}

void YAudioPluginInterface::SendAutomation(int32_t index, double value)
{
    GuardedCall("YAudioPluginInterface::SendAutomation", [&] {
        if (plugin == nullptr || index >= plugin->GetAutomatableCount())
            return;
        YAudioPluginBase::YSendingHold sending(*plugin);
        BeginTouch(index);
        PerformEdit(index, value);
    });
}

void YAudioPluginInterface::SendAllAutomation()
{
    GuardedCall("YAudioPluginInterface::SendAllAutomation", [&] {
        if (plugin != nullptr)
            plugin->SendAllAutomation();
    });
}

} // namespace corvale
