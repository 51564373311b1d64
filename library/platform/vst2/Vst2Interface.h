#pragma once

#include <cstddef>
#include <cstdint>

// The VST 2.4 binary interface as hosts and plug-ins meet in memory: the effect record a plug-in
// hands out, the host callback and the dispatcher with their opcodes, and the records passed
// through them (time information, event blocks, MIDI events, pin properties, speaker arrangements,
// MIDI key names). Written from the layout hosts rely on for 64-bit Linux (System V calling
// convention, natural alignment, pointers and intptr_t of 8 bytes); every size and offset is
// checked below. Plain data only; used by the VST2 adapter and by tests that play the host.

namespace corvale::platform::vst2
{

struct Effect;

// The host's entry: effect (null before an effect exists), opcode, index, value, pointer, option.
using HostCallback = intptr_t (*)(Effect* effect, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                                  float option);
// The effect's entries, called by the host.
using DispatcherProc = intptr_t (*)(Effect* effect, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                                    float option);
using ProcessProc = void (*)(Effect* effect, float** inputs, float** outputs, int32_t frames);
using ProcessDoubleProc = void (*)(Effect* effect, double** inputs, double** outputs, int32_t frames);
using SetParameterProc = void (*)(Effect* effect, int32_t index, float value);
using GetParameterProc = float (*)(Effect* effect, int32_t index);
// The plug-in's exported entry ("VSTPluginMain", also "main").
using EntryProc = Effect* (*)(HostCallback callback);

// 'VstP': the first field of every effect record.
constexpr int32_t kEffectMagic = 0x56737450;
constexpr int32_t FourCharCode(char a, char b, char c, char d) noexcept
{
    return int32_t((uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
                   uint32_t(uint8_t(d)));
}

// The editor rectangle the plug-in hands the host for effEditGetRect.
struct EditorRect
{
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// The effect record. The host reads the counts, flags and entries; object and user are free for
// the plug-in and the host respectively.
struct Effect
{
    int32_t magic = kEffectMagic;
    DispatcherProc dispatcher = nullptr;
    ProcessProc process = nullptr; // the accumulating entry, unused since 2.4
    SetParameterProc setParameter = nullptr;
    GetParameterProc getParameter = nullptr;
    int32_t numPrograms = 0;
    int32_t numParams = 0;
    int32_t numInputs = 0;
    int32_t numOutputs = 0;
    int32_t flags = 0;
    intptr_t reserved1 = 0;
    intptr_t reserved2 = 0;
    int32_t initialDelay = 0;
    int32_t realQualities = 0;
    int32_t offQualities = 0;
    float ioRatio = 1.0f;
    void* object = nullptr;
    void* user = nullptr;
    int32_t uniqueID = 0;
    int32_t version = 1;
    ProcessProc processReplacing = nullptr;
    ProcessDoubleProc processDoubleReplacing = nullptr;
    char future[56] = {};
};

// Effect flags.
enum : int32_t
{
    kFlagHasEditor = 1 << 0,
    kFlagCanReplacing = 1 << 4,
    kFlagProgramChunks = 1 << 5,
    kFlagIsSynth = 1 << 8,
    kFlagNoSoundInStop = 1 << 9,
    kFlagCanDoubleReplacing = 1 << 12,
};

// Dispatcher opcodes (host to effect).
enum EffectOpcode : int32_t
{
    kEffOpen = 0,
    kEffClose = 1,
    kEffSetProgram = 2,
    kEffGetProgram = 3,
    kEffSetProgramName = 4,
    kEffGetProgramName = 5,
    kEffGetParamLabel = 6,
    kEffGetParamDisplay = 7,
    kEffGetParamName = 8,
    kEffSetSampleRate = 10,
    kEffSetBlockSize = 11,
    kEffMainsChanged = 12,
    kEffEditGetRect = 13,
    kEffEditOpen = 14,
    kEffEditClose = 15,
    kEffEditIdle = 19,
    kEffGetChunk = 23,
    kEffSetChunk = 24,
    kEffProcessEvents = 25,
    kEffCanBeAutomated = 26,
    kEffString2Parameter = 27,
    kEffGetProgramNameIndexed = 29,
    kEffGetInputProperties = 33,
    kEffGetOutputProperties = 34,
    kEffGetPlugCategory = 35,
    kEffSetSpeakerArrangement = 42,
    kEffSetBypass = 44,
    kEffGetEffectName = 45,
    kEffGetVendorString = 47,
    kEffGetProductString = 48,
    kEffGetVendorVersion = 49,
    kEffVendorSpecific = 50,
    kEffCanDo = 51,
    kEffGetTailSize = 52,
    kEffGetParameterProperties = 56,
    kEffGetVstVersion = 58,
    kEffEditKeyDown = 59,
    kEffEditKeyUp = 60,
    kEffSetEditKnobMode = 61,
    kEffGetMidiProgramName = 62,
    kEffGetCurrentMidiProgram = 63,
    kEffGetMidiProgramCategory = 64,
    kEffHasMidiProgramsChanged = 65,
    kEffGetMidiKeyName = 66,
    kEffBeginSetProgram = 67,
    kEffEndSetProgram = 68,
    kEffGetSpeakerArrangement = 69,
    kEffShellGetNextPlugin = 70,
    kEffStartProcess = 71,
    kEffStopProcess = 72,
    kEffSetTotalSampleToProcess = 73,
    kEffSetPanLaw = 74,
    kEffBeginLoadBank = 75,
    kEffBeginLoadProgram = 76,
    kEffSetProcessPrecision = 77,
    kEffGetNumMidiInputChannels = 78,
    kEffGetNumMidiOutputChannels = 79,
};

// Host callback opcodes (effect to host).
enum HostOpcode : int32_t
{
    kHostAutomate = 0,
    kHostVersion = 1,
    kHostCurrentId = 2,
    kHostIdle = 3,
    kHostWantMidi = 6,
    kHostGetTime = 7,
    kHostProcessEvents = 8,
    kHostIOChanged = 13,
    kHostSizeWindow = 15,
    kHostGetSampleRate = 16,
    kHostGetBlockSize = 17,
    kHostGetCurrentProcessLevel = 23,
    kHostGetAutomationState = 24,
    kHostGetVendorString = 32,
    kHostGetProductString = 33,
    kHostGetVendorVersion = 34,
    kHostCanDo = 37,
    kHostUpdateDisplay = 42,
    kHostBeginEdit = 43,
    kHostEndEdit = 44,
};

// Answers of kHostGetCurrentProcessLevel.
enum : int32_t
{
    kProcessLevelUnknown = 0,
    kProcessLevelUser = 1,
    kProcessLevelRealtime = 2,
    kProcessLevelPrefetch = 3,
    kProcessLevelOffline = 4,
};

// Plug-in categories of kEffGetPlugCategory.
enum : int32_t
{
    kCategoryUnknown = 0,
    kCategoryEffect = 1,
    kCategorySynth = 2,
};

// Sizes of the host's text buffers that the interface fixes.
constexpr int32_t kProgramNameBytes = 24;
constexpr int32_t kPinLabelBytes = 64;
constexpr int32_t kKeyNameBytes = 64;
constexpr int32_t kProductStringBytes = 256;

// Transport and tempo, answered by kHostGetTime (value: the flags the plug-in asks for).
struct TimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;
};

// TimeInfo flags.
enum : int32_t
{
    kTransportChanged = 1 << 0,
    kTransportPlaying = 1 << 1,
    kTransportCycleActive = 1 << 2,
    kTransportRecording = 1 << 3,
    kAutomationWriting = 1 << 6,
    kAutomationReading = 1 << 7,
    kNanosValid = 1 << 8,
    kPpqPosValid = 1 << 9,
    kTempoValid = 1 << 10,
    kBarsValid = 1 << 11,
    kCyclePosValid = 1 << 12,
    kTimeSigValid = 1 << 13,
    kSmpteValid = 1 << 14,
    kClockValid = 1 << 15,
};

// Event types.
enum : int32_t
{
    kEventMidi = 1,
    kEventSysEx = 6,
};

// Any event: its type, its byte size (after the first two fields' worth of header, by custom
// the size of the whole record), its sample offset in the block and flags.
struct Event
{
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    char data[16];
};

// A MIDI event of up to four bytes.
struct MidiEvent
{
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// A block of events: the count, a reserved word, then that many pointers (the record declares
// two; the real count follows the sender's allocation).
struct Events
{
    int32_t numEvents;
    intptr_t reserved;
    Event* events[2];
};

// Pin property flags.
enum : int32_t
{
    kPinIsActive = 1 << 0,
    kPinIsStereo = 1 << 1,
    kPinUseSpeaker = 1 << 2,
};

// Speaker arrangement types used by the adapter.
enum : int32_t
{
    kArrangementUserDefined = -2,
    kArrangementEmpty = -1,
    kArrangementMono = 0,
    kArrangementStereo = 1,
    kArrangement80Music = 25,
};

struct PinProperties
{
    char label[kPinLabelBytes];
    int32_t flags;
    int32_t arrangementType;
    char shortLabel[8];
    char future[48];
};

struct SpeakerProperties
{
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[64];
    int32_t type;
    char future[28];
};

// Declared with eight speakers; a host may allocate more after it.
struct SpeakerArrangement
{
    int32_t type;
    int32_t numChannels;
    SpeakerProperties speakers[8];
};

struct MidiKeyName
{
    int32_t thisProgramIndex;
    int32_t thisKeyNumber;
    char keyName[kKeyNameBytes];
    int32_t reserved;
    int32_t flags;
};

// The layout checks (x86-64).
static_assert(sizeof(void*) == 8, "the layout below is the 64-bit one");
static_assert(sizeof(Effect) == 192);
static_assert(offsetof(Effect, magic) == 0);
static_assert(offsetof(Effect, dispatcher) == 8);
static_assert(offsetof(Effect, process) == 16);
static_assert(offsetof(Effect, setParameter) == 24);
static_assert(offsetof(Effect, getParameter) == 32);
static_assert(offsetof(Effect, numPrograms) == 40);
static_assert(offsetof(Effect, numParams) == 44);
static_assert(offsetof(Effect, numInputs) == 48);
static_assert(offsetof(Effect, numOutputs) == 52);
static_assert(offsetof(Effect, flags) == 56);
static_assert(offsetof(Effect, reserved1) == 64);
static_assert(offsetof(Effect, reserved2) == 72);
static_assert(offsetof(Effect, initialDelay) == 80);
static_assert(offsetof(Effect, realQualities) == 84);
static_assert(offsetof(Effect, offQualities) == 88);
static_assert(offsetof(Effect, ioRatio) == 92);
static_assert(offsetof(Effect, object) == 96);
static_assert(offsetof(Effect, user) == 104);
static_assert(offsetof(Effect, uniqueID) == 112);
static_assert(offsetof(Effect, version) == 116);
static_assert(offsetof(Effect, processReplacing) == 120);
static_assert(offsetof(Effect, processDoubleReplacing) == 128);
static_assert(offsetof(Effect, future) == 136);

static_assert(sizeof(TimeInfo) == 88);
static_assert(offsetof(TimeInfo, samplePos) == 0);
static_assert(offsetof(TimeInfo, sampleRate) == 8);
static_assert(offsetof(TimeInfo, nanoSeconds) == 16);
static_assert(offsetof(TimeInfo, ppqPos) == 24);
static_assert(offsetof(TimeInfo, tempo) == 32);
static_assert(offsetof(TimeInfo, barStartPos) == 40);
static_assert(offsetof(TimeInfo, cycleStartPos) == 48);
static_assert(offsetof(TimeInfo, cycleEndPos) == 56);
static_assert(offsetof(TimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(TimeInfo, timeSigDenominator) == 68);
static_assert(offsetof(TimeInfo, smpteOffset) == 72);
static_assert(offsetof(TimeInfo, smpteFrameRate) == 76);
static_assert(offsetof(TimeInfo, samplesToNextClock) == 80);
static_assert(offsetof(TimeInfo, flags) == 84);

static_assert(sizeof(Event) == 32);
static_assert(offsetof(Event, type) == 0);
static_assert(offsetof(Event, byteSize) == 4);
static_assert(offsetof(Event, deltaFrames) == 8);
static_assert(offsetof(Event, flags) == 12);
static_assert(offsetof(Event, data) == 16);

static_assert(sizeof(MidiEvent) == 32);
static_assert(offsetof(MidiEvent, type) == 0);
static_assert(offsetof(MidiEvent, byteSize) == 4);
static_assert(offsetof(MidiEvent, deltaFrames) == 8);
static_assert(offsetof(MidiEvent, flags) == 12);
static_assert(offsetof(MidiEvent, noteLength) == 16);
static_assert(offsetof(MidiEvent, noteOffset) == 20);
static_assert(offsetof(MidiEvent, midiData) == 24);
static_assert(offsetof(MidiEvent, detune) == 28);
static_assert(offsetof(MidiEvent, noteOffVelocity) == 29);
static_assert(offsetof(MidiEvent, reserved1) == 30);
static_assert(offsetof(MidiEvent, reserved2) == 31);

static_assert(sizeof(Events) == 32);
static_assert(offsetof(Events, numEvents) == 0);
static_assert(offsetof(Events, reserved) == 8);
static_assert(offsetof(Events, events) == 16);

static_assert(sizeof(PinProperties) == 128);
static_assert(offsetof(PinProperties, label) == 0);
static_assert(offsetof(PinProperties, flags) == 64);
static_assert(offsetof(PinProperties, arrangementType) == 68);
static_assert(offsetof(PinProperties, shortLabel) == 72);
static_assert(offsetof(PinProperties, future) == 80);

static_assert(sizeof(SpeakerProperties) == 112);
static_assert(offsetof(SpeakerProperties, name) == 16);
static_assert(offsetof(SpeakerProperties, type) == 80);
static_assert(offsetof(SpeakerProperties, future) == 84);
static_assert(sizeof(SpeakerArrangement) == 904);
static_assert(offsetof(SpeakerArrangement, type) == 0);
static_assert(offsetof(SpeakerArrangement, numChannels) == 4);
static_assert(offsetof(SpeakerArrangement, speakers) == 8);

static_assert(sizeof(MidiKeyName) == 80);
static_assert(offsetof(MidiKeyName, thisProgramIndex) == 0);
static_assert(offsetof(MidiKeyName, thisKeyNumber) == 4);
static_assert(offsetof(MidiKeyName, keyName) == 8);
static_assert(offsetof(MidiKeyName, reserved) == 72);
static_assert(offsetof(MidiKeyName, flags) == 76);

static_assert(FourCharCode('V', 's', 't', 'P') == kEffectMagic);

} // namespace corvale::platform::vst2
