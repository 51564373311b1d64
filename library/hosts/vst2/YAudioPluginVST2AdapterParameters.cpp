// The VST2 adapter's parameters, texts, state and host notifications: host values in and out,
// parameter texts bounded for host buffers of unknown size, the state chunk, the identity texts
// and capabilities, and the plug-in's gestures, automation, latency and refresh requests.

#include "hosts/vst2/YAudioPluginVST2Adapter.h"
#include "hosts/YHostQueryLock.h"

#include "core/strings/YBuffer.h"
#include "core/YErrorReporting.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/parameters/YParameter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace corvale
{

namespace vst2 = platform::vst2;

namespace
{

// A change of a host value without a sample position in the block.
constexpr int32_t kNoSamplePosition = 0x7FFFFFFF;

struct YCanDoAnswer
{
    const char* text;
    int32_t kind; // 0: yes, 1: when the plug-in takes MIDI, 2: when it emits MIDI, 3: no
};

constexpr YCanDoAnswer kCanDoAnswers[] = {
    {"receiveVstEvents", 1},     {"receiveVstEvent", 1},     {"receiveVstMidiEvents", 1}, {"receiveVstMidiEvent", 1},
    {"sendVstEvents", 2},        {"sendVstEvent", 2},        {"sendVstMidiEvents", 2},    {"sendVstMidiEvent", 2},
    {"midiProgramNames", 0},     {"plugAsChannelInsert", 0}, {"canMono", 0},              {"plugAsSend", 0},
    {"receiveVstTimeInfo", 0},   {"bypass", 3},
};

} // namespace

bool YAudioPluginVST2Adapter::IsEcho(int32_t index) const noexcept
{
    return echoes.Contains(index);
}

void YAudioPluginVST2Adapter::SetParameter(int32_t index, float value)
{
    GuardedCall("YAudioPluginVST2Adapter::setParameter", [&] {
        // The host handing back the value the adapter is sending it right now.
        if (audio == nullptr || IsEcho(index) || std::isnan(value))
            return;
        const double clamped = std::clamp(double(value), 0.0, 1.0);
        audio->SetParameterFromHost(kNoSamplePosition, index, clamped);
        shown.StoreValue(index, clamped);
    });
}

// The host's queries take the table lock only if it is free: a save, a load or a table rebuild on
// another thread holds it for a while, and meanwhile the last values and texts shown answer at
// once, on any thread.

float YAudioPluginVST2Adapter::GetParameter(int32_t index)
{
    return GuardedCall("YAudioPluginVST2Adapter::getParameter", 0.0f, [&] {
        if (audio == nullptr || index < 0 || index >= shown.GetCount())
            return 0.0f;
        // A value the host set that has not reached the plug-in yet is the one it reads back.
        double value = 0.0;
        if (!audio->GetKeptHostValue(index, value))
        {
            YHostQueryLock hold(audio);
            if (!hold.IsHeld())
                value = shown.LoadValue(index);
            else if (index < 0 || index >= audio->GetAutomatableCount())
                return 0.0f;
            else if (const YParameter* parameter = audio->GetParameter(index))
            {
                value = parameter->GetShownNormalizedValue();
                shown.StoreValue(index, value);
            }
            else
                return 0.0f;
        }
        return std::isfinite(value) ? float(std::clamp(value, 0.0, 1.0)) : 0.0f;
    });
}

template <typename Read>
void YAudioPluginVST2Adapter::AnswerText(Shown::Text kind, int32_t index, char* text, Read&& read)
{
    YHostQueryLock hold(audio);
    if (!hold.IsHeld())
    {
        shown.LoadText(kind, index, text);
        return;
    }
    if (index < 0 || index >= audio->GetAutomatableCount())
        return;
    CopyTextToHost(read(), text, kParameterTextChars);
    shown.StoreText(kind, index, text);
}

void YAudioPluginVST2Adapter::GetParameterName(int32_t index, char* text)
{
    if (text == nullptr)
        return;
    text[0] = '\0';
    GuardedCall("YAudioPluginVST2Adapter::getParameterName", [&] {
        if (audio == nullptr)
            return;
        AnswerText(Shown::kName, index, text,
                   [&] { return audio->GetHostParameterName(index, false).Abbreviate(kParameterTextChars); });
    });
}

void YAudioPluginVST2Adapter::GetParameterDisplay(int32_t index, char* text)
{
    if (text == nullptr)
        return;
    text[0] = '\0';
    GuardedCall("YAudioPluginVST2Adapter::getParameterDisplay", [&] {
        if (audio == nullptr)
            return;
        AnswerText(Shown::kDisplay, index, text, [&]() -> YString {
            const YParameter* parameter = audio->GetParameter(index);
            if (parameter == nullptr)
                return YString();
            // As getParameter answers: a value the host set that has not reached the plug-in yet.
            double value = 0.0;
            if (!audio->GetKeptHostValue(index, value))
                value = parameter->GetShownNormalizedValue();
            return parameter->NormalizedToText(value);
        });
    });
}

void YAudioPluginVST2Adapter::GetParameterLabel(int32_t index, char* text)
{
    if (text == nullptr)
        return;
    text[0] = '\0';
    GuardedCall("YAudioPluginVST2Adapter::getParameterLabel", [&] {
        if (audio == nullptr)
            return;
        AnswerText(Shown::kUnit, index, text, [&] {
            const YParameter* parameter = audio->GetParameter(index);
            return parameter != nullptr ? parameter->GetUnitText() : YString();
        });
    });
}

YString YAudioPluginVST2Adapter::ShortenProgramName(const YString& name)
{
    int32_t start = 0;
    for (int32_t i = 0; i < name.GetLength(); ++i)
    {
        if (name.GetAt(i) == u'~')
            start = i + 1;
    }
    return name.Mid(start, std::min(name.GetLength() - start, kProgramNameChars));
}

void YAudioPluginVST2Adapter::GetProgramName(char* text)
{
    if (text == nullptr)
        return;
    text[0] = '\0';
    // The plug-in names no programs: its one program is the host's state chunk.
    GuardedCall("YAudioPluginVST2Adapter::getProgramName",
                [&] { CopyTextToHost(ShortenProgramName(YString()), text, kProgramNameChars); });
}

int32_t YAudioPluginVST2Adapter::GetChunk(void** data)
{
    return GuardedCall("YAudioPluginVST2Adapter::getChunk", 0, [&]() -> int32_t {
        if (data == nullptr)
            return 0;
        *data = nullptr;
        chunkStream.Clear();
        SaveSettingsChunk(chunkStream);
        const int64_t size = chunkStream.GetSize();
        if (size <= 0 || size > INT32_MAX)
            return 0;
        *data = chunkStream.GetData();
        return int32_t(size);
    });
}

int32_t YAudioPluginVST2Adapter::SetChunk(const void* data, int32_t size)
{
    return GuardedCall("YAudioPluginVST2Adapter::setChunk", 0, [&]() -> int32_t {
        if (data == nullptr || size < 1)
            return 0;
        YBuffer buffer;
        buffer.Attach(data, size);
        return LoadSettingsChunk(buffer) ? 1 : 0;
    });
}

bool YAudioPluginVST2Adapter::GetEffectName(char* text)
{
    return GuardedCall("YAudioPluginVST2Adapter::getEffectName", false, [&] {
        if (text == nullptr || audio == nullptr)
            return false;
        CopyTextToHost(audio->GetName(), text, kEffectNameChars);
        return true;
    });
}

bool YAudioPluginVST2Adapter::GetVendorString(char* text)
{
    return GuardedCall("YAudioPluginVST2Adapter::getVendorString", false, [&] {
        if (text == nullptr)
            return false;
        CopyTextToHost(YString::Literal(kVendor), text, kVendorTextChars);
        return true;
    });
}

bool YAudioPluginVST2Adapter::GetProductString(char* text)
{
    return GuardedCall("YAudioPluginVST2Adapter::getProductString", false, [&] {
        if (text == nullptr || audio == nullptr)
            return false;
        CopyTextToHost(audio->GetName(), text, kVendorTextChars);
        return true;
    });
}

int32_t YAudioPluginVST2Adapter::CanDo(const char* text) const
{
    if (text == nullptr)
        return 0;
    const uint8_t flags = audio != nullptr ? audio->options.pluginFlags : 0;
    for (const YCanDoAnswer& answer : kCanDoAnswers)
    {
        if (std::strcmp(answer.text, text) != 0)
            continue;
        switch (answer.kind)
        {
        case 0:
            return 1;
        case 1:
            return (flags & YPluginOptions::kTakesMIDIInput) != 0 ? 1 : -1;
        case 2:
            return (flags & YPluginOptions::kEmitsMIDI) != 0 ? 1 : -1;
        default:
            return -1;
        }
    }
    return 0;
}

bool YAudioPluginVST2Adapter::GetMidiKeyName(int32_t channel, vst2::MidiKeyName* keyName)
{
    (void)channel;
    (void)keyName;
    // The plug-in names no keys.
    return false;
}

// --- Host notifications -------------------------------------------------------------------------

// Gestures and values of parameters beyond those the effect record announces (the bypass, the
// hidden ones) stay with the plug-in: a host may reject or misfile an index it was not told of.
bool YAudioPluginVST2Adapter::IsHostParameter(int32_t index) const
{
    return audio != nullptr && index >= 0 && index < effect.numParams;
}

void YAudioPluginVST2Adapter::BeginEdit(int32_t index)
{
    if (IsHostParameter(index))
        GuardedCall("YAudioPluginVST2Adapter::BeginEdit", [&] { CallHost(vst2::kHostBeginEdit, index); });
}

void YAudioPluginVST2Adapter::EndEdit(int32_t index)
{
    if (IsHostParameter(index))
        GuardedCall("YAudioPluginVST2Adapter::EndEdit", [&] { CallHost(vst2::kHostEndEdit, index); });
}

void YAudioPluginVST2Adapter::PerformEdit(int32_t index, double value)
{
    GuardedCall("YAudioPluginVST2Adapter::PerformEdit", [&] {
        if (!IsHostParameter(index))
            return;
        YAudioPluginBase::YSendingHold sending(*audio);
        // While the value travels, the host's echo of this parameter is dropped; other
        // parameters still reach the plug-in.
        const YHostEchoSlots::YClaim claim = echoes.Claim(index);
        const float sent = std::isfinite(value) ? float(std::clamp(value, 0.0, 1.0)) : 0.0f;
        shown.StoreValue(index, sent);
        CallHost(vst2::kHostAutomate, index, 0, nullptr, sent);
    });
}

void YAudioPluginVST2Adapter::ReportLatency(int32_t latencySamples)
{
    GuardedCall("YAudioPluginVST2Adapter::ReportLatency", [&] {
        // The record shows the latency at once; the host is told when no lock holds it back. The
        // host's thread writes it after the message lock is given back, the audio thread's level
        // switch under that lock: both write it atomically.
        std::atomic_ref<int32_t>(effect.initialDelay).store(latencySamples, std::memory_order_relaxed);
        if (KeepLatency(latencySamples))
            CallHost(vst2::kHostIOChanged);
    });
}

void YAudioPluginVST2Adapter::UpdateParameterNames()
{
    GuardedCall("YAudioPluginVST2Adapter::UpdateParameterNames", [&] { CallHost(vst2::kHostUpdateDisplay); });
}

void YAudioPluginVST2Adapter::NotifyPresetChanged()
{
    GuardedCall("YAudioPluginVST2Adapter::NotifyPresetChanged", [&] { CallHost(vst2::kHostUpdateDisplay); });
}

} // namespace corvale
