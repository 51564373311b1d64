// The AAX adapter object: construction and teardown, the AAX parameter set over the plug-in's
// host parameters, the host's parameter queries and setters, notifications, the private data of
// the processing context, the plug-in's automation toward the host and latency reports.

#include "hosts/aax/YAudioPluginAAXAdapter.h"

#include "hosts/aax/YAAXAlgorithmContext.h"

#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "hosts/YHostEntryLock.h"
#include "hosts/YHostMessageThread.h"
#include "hosts/YHostQueryLock.h"
#include "platform/aax/AaxController.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/parameters/YParameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace corvale
{

namespace aax = platform::aax;
using Result = aax::Result;

namespace
{

// Its 13 characters are the limit that GetParameterNameOfLength tests before it uses the full
// name.
constexpr char kBypassName[] = "Master Bypass";
// Used from construction until EffectInit gets a usable rate from the controller.
constexpr double kSetupSampleRate = 44100.0;
// The plug-in's parameter as any host parameter, whatever its sample position.
constexpr int32_t kNoSamplePosition = 0x7FFFFFFF;

// The 8-bit form of a framework text (characters above 255 folded to their base letters).
std::string ToAnsi(const YString& text)
{
    // Stops at the first zero unit, so the result can be shorter than the text's stated length.
    std::string bytes;
    bytes.reserve(size_t(text.GetLength()));
    for (int32_t i = 0; i < text.GetLength(); ++i)
    {
        const char16_t unit = text.GetAt(i);
        if (unit == 0)
            break;
        bytes.push_back(char(ToAnsiByte(unit)));
    }
    return bytes;
}

// NaN and both infinities become 0.0, so positive infinity does not end up at 1.0.
double Clamp01(double value) noexcept
{
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

} // namespace

YAudioPluginAAXAdapter::YAudioPluginAAXAdapter(std::unique_ptr<YAudioPlugin> plugin)
{
    // Allocated while the unique_ptr still owns the plug-in, so a failed allocation here deletes
    // the plug-in instead of leaking it.
    midiOutput = std::make_unique<aax::MidiPacket[]>(kMidiOutputCapacity);
    audio = plugin.get();
    YAudioPlugin* attached = plugin.release();
    GuardedCall("YAudioPluginAAXAdapter::YAudioPluginAAXAdapter", [&] {
        AttachPlugin(attached, YString("AAX"));
        // While this is false, ReportLatency passes nothing to the host. It turns true only as the
        // last step, so a throw during the set-up leaves it false.
        ready = false;
        // The qualified call asks the base class for its own chunk count, whatever this class
        // answers.
        EffectParameters::GetNumberOfChunks(&inheritedChunkCount);
        texts[1] = YString("ProTools");
        SetSampleRate(kSetupSampleRate);
        // The plug-in sizes its buffers for the longest block, so that no block needs memory on
        // the audio thread.
        if (audio != nullptr)
            audio->SetHostMaxBlockSize(kMaxHostBlock);
        UpdateSetup(false);
        ready = true;
    });
    CheckHostProduct();
}

YAudioPluginAAXAdapter::~YAudioPluginAAXAdapter()
{
    // The plug-in goes first: edits and MIDI it sends while shutting down still find this adapter.
    ReleasePlugin();
    // Cleared only after ReleasePlugin, so that calls the plug-in makes while shutting down still
    // find it; from here on the null checks in the other methods apply.
    audio = nullptr;
    {
        YScopedLock hold(midiOutputLock);
        midiOutputCount = 0;
    }
    chunkStream.Clear();
}

void YAudioPluginAAXAdapter::DestroyObject()
{
    // Copied to a local because the member is gone once the object has deleted itself, and the
    // user must be removed after that. The flag is set by YAAXDispatchCreateInstance, which added
    // the matching user.
    const bool user = messageThreadUser;
    GuardedCall("YAudioPluginAAXAdapter::Release",
                [this] { YHostMessageThread::RunBetweenHostCalls([this] { delete this; }); });
    // Outside the message lock: the last instance waits here for the message thread's end.
    if (user)
        YHostMessageThread::RemoveUser();
}

// --- Identifiers ------------------------------------------------------------------------------

int32_t YAudioPluginAAXAdapter::ParseIndex(const char* id) noexcept
{
    // Accepts plain decimal digits only: a null or empty text, a sign, a space or a letter gives
    // -1. "12" runs through 1 and then 1 * 10 + 2 = 12. Leading zeros pass, so "07" gives 7
    // although IndexText writes "7".
    if (id == nullptr || *id == '\0')
        return -1;
    int64_t index = 0;
    for (const char* c = id; *c != '\0'; ++c)
    {
        if (*c < '0' || *c > '9')
            return -1;
        index = index * 10 + (*c - '0');
        // Tested after every digit, so the 64-bit value never grows past ten times the 32-bit
        // maximum plus nine and cannot overflow. "2147483647" is accepted, "2147483648" is not.
        if (index > std::numeric_limits<int32_t>::max())
            return -1;
    }
    return static_cast<int32_t>(index);
}

bool YAudioPluginAAXAdapter::IsBypass(const char* id) noexcept
{
    return id != nullptr && std::strcmp(id, kBypassId) == 0;
}

std::string YAudioPluginAAXAdapter::IndexText(int32_t index)
{
    // The inverse of ParseIndex for indices from zero up; parameters are registered with the host
    // under this text.
    return std::to_string(index);
}

int32_t YAudioPluginAAXAdapter::GetHostCount() const
{
    // Only the automatable parameters count for the host, and their indices are used directly as
    // the plug-in's parameter indices. Without a plug-in the count is 0, which makes every range
    // check fail before audio is used.
    return audio != nullptr ? audio->GetAutomatableCount() : 0;
}

// Runs read with a checked index while the query lock is held. The lock is only tried: when it is
// not held, or the index is out of range, read is skipped and the answer is still success. Callers
// therefore set their result to empty or 0.0 beforehand. Only an id that is no index gives an
// error.
template <typename Read>
Result YAudioPluginAAXAdapter::ReadParameter(const char* id, Read&& read) const
{
    const int32_t index = ParseIndex(id);
    if (index < 0)
        return aax::kErrorInvalidParameterId;
    YHostQueryLock tried(audio);
    if (tried.IsHeld() && index < GetHostCount() && index < audio->GetParameterCount())
        read(index);
    return aax::kSuccess;
}

bool YAudioPluginAAXAdapter::IsEcho(int32_t index) const noexcept
{
    // True only while SendValue holds the claim for this index.
    return echoes.Contains(index);
}

// --- Set-up -------------------------------------------------------------------------------------

Result YAudioPluginAAXAdapter::EffectInit()
{
    // Takes the host's sample rate, rebuilds the AAX parameter set with the bypass first and one
    // parameter per host index after it, and then lets PreparePlugin set the channels and report
    // the latency.
    const Result result = GuardedCall("YAudioPluginAAXAdapter::EffectInit", aax::kErrorNullObject, [&]() -> Result {
        // A latency the set-up reports reaches the host after the lock is given back.
        YHostEntryLock hold(*this);
        float rate = 0.0f;
        // A missing controller, a failed query or a rate that is not finite and positive leaves
        // the rate set by the constructor in force.
        if (GetController() != nullptr && GetController()->GetSampleRate(&rate) == aax::kSuccess && std::isfinite(rate)
            && rate > 0.0f)
        {
            SetSampleRate(rate);
            UpdateSetup(false);
        }

        aax::ParameterManager& manager = GetParameterManager();
        // Emptied first, so a repeated call does not register the same ids twice.
        manager.RemoveAll();
        auto bypass = std::make_unique<aax::Parameter>(kBypassId, kBypassName, aax::Parameter::ValueType::Bool, 0.0,
                                                       std::make_unique<aax::TwoStateTaper>(),
                                                       std::make_unique<aax::TwoStateDisplay>("bypass", "on"), true);
        bypass->SetNumberOfSteps(2);
        bypass->SetKind(aax::Parameter::Kind::Discrete);
        manager.AddParameter(std::move(bypass));

        int32_t count = 0;
        {
            // Held just for the count; the lock is given back before the loop, whose reads each
            // try a query lock of their own.
            YScopedLock parameters(audio != nullptr ? &audio->GetParameterLock() : nullptr);
            count = GetHostCount();
        }
        for (int32_t i = 0; i < count; ++i)
        {
            // These defaults stand when a lock attempt fails: the parameter is then still
            // registered, with an empty name, value 0.0 and no steps, so the ids stay without
            // gaps.
            YString name;
            double value = 0.0;
            int32_t steps = 0;
            {
                YHostQueryLock tried(audio);
                // The count is checked anew under each lock, because the lock is given back
                // between the three reads.
                if (tried.IsHeld() && i < audio->GetParameterCount())
                    name = audio->GetParameter(i)->GetName(false);
            }
            {
                YHostQueryLock tried(audio);
                if (tried.IsHeld() && i < audio->GetParameterCount())
                    value = Clamp01(audio->GetParameter(i)->GetShownNormalizedValue());
            }
            {
                YHostQueryLock tried(audio);
                if (tried.IsHeld() && i < audio->GetParameterCount())
                    steps = audio->GetParameter(i)->GetStepCount();
            }
            // The value goes through float, the same precision in which the setters store later
            // values in this parameter.
            auto parameter = std::make_unique<aax::Parameter>(
                IndexText(i), ToAnsi(name.Left(kParameterNameChars)), aax::Parameter::ValueType::Float,
                static_cast<double>(static_cast<float>(value)), std::make_unique<aax::LinearTaper>(0.0, 1.0),
                std::make_unique<aax::NumberDisplay>(3), true);
            // A step count of 0 leaves the parameter continuous.
            if (steps > 0)
            {
                parameter->SetNumberOfSteps(steps);
                parameter->SetKind(aax::Parameter::Kind::Discrete);
            }
            manager.AddParameter(std::move(parameter));
        }
        // The 4 bytes match the size of the bypass data port that DescribeAAXComponent adds.
        GetPacketDispatcher().RegisterPacket(kBypassId, 4);
        return aax::kSuccess;
    });
    if (result != aax::kSuccess)
        return result;
    // Outside the lock: it reports the latency to the host.
    PreparePlugin();
    // PreparePlugin's result is dropped on purpose of the flow here: a latency the host refuses
    // does not make the initialisation fail.
    return aax::kSuccess;
}

Result YAudioPluginAAXAdapter::PreparePlugin()
{
    // Reads the stem formats, sets the channels from them and reports the latency. The fallback is
    // success, so an exception in here is not passed to the host as an error.
    return GuardedCall("YAudioPluginAAXAdapter::PreparePlugin", aax::kSuccess, [&]() -> Result {
        aax::Controller* controller = GetController();
        {
            YHostEntryLock hold(*this);
            // The formats start as none, so without a controller the channel counts are taken from
            // that value.
            uint32_t inputFormat = aax::kStemFormatNone;
            uint32_t outputFormat = aax::kStemFormatNone;
            if (controller != nullptr)
            {
                controller->GetInputStemFormat(&inputFormat);
                controller->GetOutputStemFormat(&outputFormat);
            }
            inputChannels = aax::StemChannelCount(inputFormat);
            outputChannels = aax::StemChannelCount(outputFormat);
            SetChannels(inputChannels, outputChannels);
            UpdateSetup(false);
        }
        // The host hears of the latency once the lock is given back: it may call into the
        // plug-in meanwhile, from a thread of its own.
        if (controller == nullptr || audio == nullptr)
            return aax::kSuccess;
        return controller->SetSignalLatency(audio->GetReportedLatency());
    });
}

// --- Notifications ------------------------------------------------------------------------------

void YAudioPluginAAXAdapter::UpdateHostText(YString& stored, const void* data, uint32_t size)
{
    // Null data keeps the stored text. The size bounds the search for the terminator, so the data
    // need not end in a zero.
    if (data == nullptr)
        return;
    // The host's text: 8-bit characters up to the first zero or the end of the data.
    const auto* bytes = static_cast<const char*>(data);
    const uint32_t length = static_cast<uint32_t>(::strnlen(bytes, size));
    YString text;
    text.AssignAnsi(bytes, static_cast<int32_t>(std::min<uint32_t>(length, 0x7FFFFFFF)));
    // The comparison ignores case: "Mix" followed by "MIX" keeps the stored "Mix" and does not
    // raise the change counter.
    if (text.GetLength() == stored.GetLength() && CompareNoCase(text.GetRef(), stored.GetRef()) == 0)
        return;
    stored = text;
    // Raised only after the new text is stored, once for each change of the track name or session
    // path.
    ++hostInfoChanges;
}

Result YAudioPluginAAXAdapter::NotificationReceived(uint32_t type, const void* data, uint32_t size)
{
    // The guard encloses only the adapter's own handling, so the base class gets every
    // notification below, even after a failure here.
    GuardedCall("YAudioPluginAAXAdapter::NotificationReceived", [&] {
        switch (type)
        {
        case aax::kNotificationEnteringOffline:
        case aax::kNotificationExitingOffline:
        {
            YHostEntryLock hold(*this);
            // Both notifications share this path; the comparison gives true on entering offline
            // processing and false on leaving it.
            SetOfflineModeAndSetup(type == aax::kNotificationEnteringOffline);
            break;
        }
        case aax::kNotificationTrackName:
            UpdateHostText(trackName, data, size);
            break;
        case aax::kNotificationSessionPath:
            UpdateHostText(sessionPath, data, size);
            break;
        default:
            break;
        }
    });
    return EffectParameters::NotificationReceived(type, data, size);
}

// --- Parameter queries ------------------------------------------------------------------------

Result YAudioPluginAAXAdapter::GetParameterName(const char* id, std::string& name) const
{
    // Cleared before anything can fail, so the host never sees its old text when the lock is not
    // held or the id is unknown.
    name.clear();
    return GuardedCall("YAudioPluginAAXAdapter::GetParameterName", aax::kErrorNullObject, [&]() -> Result {
        if (IsBypass(id))
        {
            name = kBypassName;
            return aax::kSuccess;
        }
        return ReadParameter(id, [&](int32_t index) {
            // ReadParameter has checked the plug-in and the index before this runs. The name is
            // abbreviated here, whereas EffectInit registers it simply cut to the same length.
            name = ToAnsi(audio->GetHostParameterName(index, false).Abbreviate(kParameterNameChars));
        });
    });
}

Result YAudioPluginAAXAdapter::GetParameterNameOfLength(const char* id, std::string& name, int32_t length) const
{
    name.clear();
    return GuardedCall("YAudioPluginAAXAdapter::GetParameterNameOfLength", aax::kErrorNullObject, [&]() -> Result {
        if (IsBypass(id))
        {
            // Each test is the length of the text it selects: 13, 8 and 6 characters. A length of
            // 10 gives "Mast Byp", and 7 gives "MstByp".
            name = length >= 13 ? kBypassName : length >= 8 ? "Mast Byp" : length >= 6 ? "MstByp" : "MByp";
            return aax::kSuccess;
        }
        return ReadParameter(id, [&](int32_t index) {
            // A negative length counts as 0.
            name = ToAnsi(audio->GetHostParameterName(index, false).Abbreviate(std::max(length, 0)));
        });
    });
}

Result YAudioPluginAAXAdapter::GetParameterStringFromValue(const char* id, double value, std::string& text,
                                                           int32_t maxLength) const
{
    text.clear();
    return GuardedCall("YAudioPluginAAXAdapter::GetParameterStringFromValue", aax::kErrorNullObject, [&]() -> Result {
        if (IsBypass(id))
        {
            text = value != 0.0 ? (maxLength >= 8 ? "Bypassed" : "Byp") : "Off";
            return aax::kSuccess;
        }
        return ReadParameter(id, [&](int32_t index) {
            YString shown = audio->GetParameter(index)->NormalizedToText(Clamp01(value));
            // The text is cut, not abbreviated. With a limit of 4, "12.50 dB" has 8 characters, so
            // 4 are deleted from position 4 and "12.5" remains. A negative limit counts as 0 and
            // leaves nothing.
            const int32_t limit = std::max(maxLength, 0);
            if (shown.GetLength() > limit)
                shown.Delete(limit, shown.GetLength() - limit);
            text = ToAnsi(shown);
        });
    });
}

Result YAudioPluginAAXAdapter::GetParameterNormalizedValue(const char* id, double* value) const
{
    if (value == nullptr)
        return aax::kErrorNullObject;
    *value = 0.0;
    return GuardedCall("YAudioPluginAAXAdapter::GetParameterNormalizedValue", aax::kErrorNullObject, [&]() -> Result {
        // The bypass is answered from the base class's parameter set; the other values are read
        // from the plug-in itself.
        if (IsBypass(id))
            return EffectParameters::GetParameterNormalizedValue(id, value);
        return ReadParameter(
            id, [&](int32_t index) { *value = Clamp01(audio->GetParameter(index)->GetShownNormalizedValue()); });
    });
}

Result YAudioPluginAAXAdapter::GetParameterDefaultNormalizedValue(const char* id, double* value) const
{
    if (value == nullptr)
        return aax::kErrorNullObject;
    *value = 0.0;
    return GuardedCall("YAudioPluginAAXAdapter::GetParameterDefaultNormalizedValue", aax::kErrorNullObject,
                       [&]() -> Result {
                           // Success with the 0.0 set above: the bypass is off by default.
                           if (IsBypass(id))
                               return aax::kSuccess;
                           // The current value: hosts reset to what the instance started with.
                           return ReadParameter(id, [&](int32_t index) {
                               *value = Clamp01(audio->GetParameter(index)->GetShownNormalizedValue());
                           });
                       });
}

// --- Parameter setters --------------------------------------------------------------------------

Result YAudioPluginAAXAdapter::SetParameterNormalizedValue(const char* id, double value)
{
    // Passes a host value to the plug-in and keeps the AAX parameter's stored value in step.
    // Unlike the read queries, it answers an index outside the host's range with an error.
    return GuardedCall("YAudioPluginAAXAdapter::SetParameterNormalizedValue", aax::kErrorNullObject, [&]() -> Result {
        if (audio == nullptr)
            return aax::kErrorNullObject;
        if (IsBypass(id))
        {
            audio->SetBypass(value >= 0.5);
            return aax::kSuccess;
        }
        const int32_t index = ParseIndex(id);
        if (index < 0 || index >= GetHostCount())
            return aax::kErrorInvalidParameterId;
        const double clamped = Clamp01(value);
        // UpdateNormalizedValue is called on the parameter object directly, and the plug-in gets
        // the value separately below. Both use the clamped value, rounded to float for the stored
        // one.
        if (aax::Parameter* parameter = GetParameterManager().GetParameterById(id))
            parameter->UpdateNormalizedValue(static_cast<float>(clamped));
        audio->SetParameterFromHost(kNoSamplePosition, index, clamped);
        return aax::kSuccess;
    });
}

Result YAudioPluginAAXAdapter::SetParameterNormalizedRelative(const char* id, double delta)
{
    return GuardedCall("YAudioPluginAAXAdapter::SetParameterNormalizedRelative", aax::kErrorNullObject,
                       [&]() -> Result {
                           if (audio == nullptr)
                               return aax::kErrorNullObject;
                           // A relative change has no meaning for an on/off switch, so it is
                           // accepted and ignored.
                           if (IsBypass(id))
                               return aax::kSuccess;
                           const int32_t index = ParseIndex(id);
                           if (index < 0 || index >= GetHostCount())
                               return aax::kErrorInvalidParameterId;
                           double current = 0.0;
                           {
                               // The lock covers only the read; it is given back before the new
                               // value is sent to the plug-in.
                               YHostQueryLock tried(audio);
                               if (tried.IsHeld() && index < audio->GetParameterCount())
                                   current = Clamp01(audio->GetParameter(index)->GetShownNormalizedValue());
                           }
                           // The sum is clamped again: 0.9 plus 0.25 gives 1.0, and 0.3 minus 0.5
                           // gives 0.0. A delta that is not finite counts as 0 and leaves the
                           // value read above.
                           const double next = Clamp01(current + (std::isfinite(delta) ? delta : 0.0));
                           audio->SetParameterFromHost(kNoSamplePosition, index, next);
                           if (aax::Parameter* parameter = GetParameterManager().GetParameterById(id))
                               parameter->UpdateNormalizedValue(static_cast<float>(next));
                           return aax::kSuccess;
                       });
}

Result YAudioPluginAAXAdapter::UpdateParameterNormalizedValue(const char* id, double value, int32_t source)
{
    // The base class's update is guarded on its own, so the plug-in still gets the value if it
    // throws. Its result alone is returned, whatever happens in the second part.
    const Result result = GuardedCall("YAudioPluginAAXAdapter::UpdateParameterNormalizedValue", aax::kErrorNullObject,
                                      [&] { return EffectParameters::UpdateParameterNormalizedValue(id, value, source); });
    GuardedCall("YAudioPluginAAXAdapter::UpdateParameterNormalizedValue", [&] {
        // NaN is dropped here instead of becoming 0.0, so it never changes the plug-in's
        // parameter. It also must not reach std::clamp, which does not turn it into a number
        // within the range.
        if (audio == nullptr || std::isnan(value))
            return;
        const double clamped = std::clamp(value, 0.0, 1.0);
        if (IsBypass(id))
        {
            // The host handing back the bypass the plug-in is sending it right now.
            if (!IsEcho(kBypassEcho))
                audio->SetBypass(clamped >= 0.5);
            return;
        }
        const int32_t index = ParseIndex(id);
        // Only the echo of the parameter being sent is dropped; other changes reach the plug-in.
        if (index < 0 || index >= GetHostCount() || IsEcho(index))
            return;
        audio->SetParameterFromHost(kNoSamplePosition, index, clamped);
    });
    return result;
}

Result YAudioPluginAAXAdapter::ResetFieldData(int32_t fieldIndex, void* block, uint32_t size) const
{
    // Only the private data field is written; for every other field the host still gets success.
    if (fieldIndex != YAAXAlgorithmContext::kPrivateData || block == nullptr)
        return aax::kSuccess;
    // Cleared first, so a block too small for the address holds zeros instead of part of a
    // pointer.
    std::memset(block, 0, size);
    if (size >= sizeof(void*))
    {
        const YAudioPluginAAXAdapter* self = this;
        // Copies the pointer itself, not the object. YAAXProcessCallback finds the adapter through
        // this address, so the adapter must outlive the contexts that hold it.
        std::memcpy(block, &self, sizeof self);
    }
    return aax::kSuccess;
}

// --- The plug-in's automation -------------------------------------------------------------------

Result YAudioPluginAAXAdapter::SendValue(int32_t echoIndex, const char* id, double value)
{
    // While the value travels, the host's echo of this parameter is dropped.
    const YHostEchoSlots::YClaim claim = echoes.Claim(echoIndex);
    // The qualified call is needed: the override in this class would send the value straight back
    // into the plug-in through SetParameterFromHost. The base version carries it toward the host,
    // and the claim makes UpdateParameterNormalizedValue ignore it if it comes back meanwhile.
    return EffectParameters::SetParameterNormalizedValue(id, value);
}

void YAudioPluginAAXAdapter::BeginEdit(int32_t index)
{
    // The temporary text lives until the call returns, so its c_str is valid throughout.
    GuardedCall("YAudioPluginAAXAdapter::BeginEdit", [&] { TouchParameter(IndexText(index).c_str()); });
}

void YAudioPluginAAXAdapter::PerformEdit(int32_t index, double value)
{
    // The plug-in's value is clamped before it leaves, so the host gets a finite number from 0 to
    // 1. The index serves both as echo slot and as parameter id.
    GuardedCall("YAudioPluginAAXAdapter::PerformEdit",
                [&] { SendValue(index, IndexText(index).c_str(), Clamp01(value)); });
}

void YAudioPluginAAXAdapter::EndEdit(int32_t index)
{
    GuardedCall("YAudioPluginAAXAdapter::EndEdit", [&] { ReleaseParameter(IndexText(index).c_str()); });
}

void YAudioPluginAAXAdapter::SendBypassAutomation()
{
    if (audio == nullptr)
        return;
    YAudioPluginBase::YSendingHold sending(*audio);
    // Uses the separate slot kBypassEcho, because the bypass has no parameter index. The plug-in's
    // state is read at the time of sending and goes out as exactly 0.0 or 1.0.
    GuardedCall("YAudioPluginAAXAdapter::SendBypassAutomation",
                [&] { SendValue(kBypassEcho, kBypassId, audio->IsBypassed() ? 1.0 : 0.0); });
}

void YAudioPluginAAXAdapter::ReportLatency(int32_t latencySamples)
{
    // KeepLatency stands first in the condition, so it sees each latency even when the adapter is
    // not ready or has no controller. During construction the value therefore stops here, and
    // PreparePlugin later reads the plug-in's latency itself.
    GuardedCall("YAudioPluginAAXAdapter::ReportLatency", [&] {
        // Held back while a set-up or a host entry holds its locks: it comes again after them.
        if (KeepLatency(latencySamples) && ready && GetController() != nullptr)
            GetController()->SetSignalLatency(latencySamples);
    });
}

} // namespace corvale
