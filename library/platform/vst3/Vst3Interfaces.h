/*
 * Declares the calls and records that carry audio, parameters, events and editor views between
 * host and plug-in. A host gets objects from the factory by class identifier, then reaches their
 * other interfaces through queryInterface, which hands out counted references. Audio flows through
 * IAudioProcessor::process, whose ProcessData gathers buffers, parameter queues, event lists and
 * timing for one block. Edits made in the user interface travel the other way, through
 * IComponentHandler. An editor view is attached to a host window and uses the plug frame to ask
 * for a new size.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The VST3 binary interface as a host and a plug-in module see it on Linux (x86-64 and other
// System V targets): result codes, records, interface identifiers and the interfaces themselves.
// Each interface is a class of pure virtual methods in their published order with no virtual
// destructor, so that its table matches the one a host calls; records have their natural layout,
// which the static assertions pin down. Identifiers are in their non-Windows byte order (each of
// the four 32-bit words with its most significant byte first). Nothing here has a body that runs.

namespace corvale::platform::vst3
{

using tresult = int32_t;
using TBool = uint8_t;
using TChar = char16_t;
using String128 = TChar[128];
using TUID = char[16];
using FIDString = const char*;
using CString = const char*;
using ParamID = uint32_t;
using ParamValue = double;
using UnitID = int32_t;
using ProgramListID = int32_t;
using MediaType = int32_t;
using BusDirection = int32_t;
using BusType = int32_t;
using IoMode = int32_t;
using SpeakerArrangement = uint64_t;
using TSamples = int64_t;
using TQuarterNotes = double;
using Sample32 = float;
using Sample64 = double;
using AttrID = const char*;
using KnobMode = int32_t;
using CtrlNumber = int16_t;
using UCoord = int32_t;

// Result codes with their values off Windows.
enum : tresult
{
    kNoInterface = -1,
    // Success is zero, so a plain truth test on a result reads backwards: compare with kResultOk
    // or kResultTrue instead.
    kResultOk = 0,
    kResultTrue = 0,
    // A "no" answer is nonzero like the errors, so a yes/no query must be compared with
    // kResultTrue, which has the same value as kResultOk.
    kResultFalse = 1,
    kInvalidArgument = 2,
    kNotImplemented = 3,
    kInternalError = 4,
    kNotInitialized = 5,
    kOutOfMemory = 6,
};

enum : MediaType
{
    kAudio = 0,
    kEvent = 1,
};
// A bus is addressed by media type, direction and index together, so input 0 and output 0 are
// different buses.
enum : BusDirection
{
    kInput = 0,
    kOutput = 1,
};
enum : BusType
{
    kMain = 0,
    kAux = 1,
};
// Bus flags.
enum : uint32_t
{
    kDefaultActive = 1u << 0,
};
enum : int32_t
{
    // Used as symbolicSampleSize, where the value decides which pointer in the AudioBusBuffers
    // union may be read.
    kSample32 = 0,
    kSample64 = 1,
};
// Process modes.
enum : int32_t
{
    kRealtime = 0,
    kPrefetch = 1,
    kOffline = 2,
};
// One bit stands for one speaker: 3 is binary 11, left and right, and counting the set bits gives
// the two channels.
constexpr SpeakerArrangement kSpeakerStereo = 3;
// A marker and not a length. Arithmetic on it wraps: adding 1 in 32 bits gives 0, so compare
// before computing with a tail.
constexpr uint32_t kInfiniteTail = 0xFFFFFFFFu;
constexpr UnitID kRootUnitId = 0;
// Goes in the root unit's parentUnitId; -1 cannot be confused with the root identifier 0.
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;
constexpr int32_t kManyInstances = 0x7FFFFFFF;

// Parameter flags.
enum : int32_t
{
    // Flags are combined with OR in ParameterInfo::flags: an automatable list parameter has 1 | 8
    // = 9.
    kCanAutomate = 1 << 0,
    kIsReadOnly = 1 << 1,
    kIsWrapAround = 1 << 2,
    kIsList = 1 << 3,
    kIsHidden = 1 << 4,
    // The bit positions jump from 4 to 15. They belong to the binary interface, so they can't be
    // renumbered to close the gap.
    kIsProgramChange = 1 << 15,
    kIsBypass = 1 << 16,
};

// Flags of a restart request to the component handler.
enum : int32_t
{
    // Several reasons can go in one restartComponent call: changed latency and changed titles give
    // 8 | 16 = 24.
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
};

// Bits of ProcessContext::state.
enum : uint32_t
{
    // The names ending in Valid tell which ProcessContext fields hold data, and the others give
    // transport status. A state of 2 | 1024 = 1026 means playing with a usable tempo, while the
    // time signature must not be read.
    kPlaying = 1u << 1,
    kCycleActive = 1u << 2,
    kRecording = 1u << 3,
    kSystemTimeValid = 1u << 8,
    kProjectTimeMusicValid = 1u << 9,
    kTempoValid = 1u << 10,
    kBarPositionValid = 1u << 11,
    kCycleValid = 1u << 12,
    kTimeSigValid = 1u << 13,
    kContTimeValid = 1u << 17,
};

// Event types.
enum : uint16_t
{
    // The value in Event::type picks the union member to read.
    kNoteOnEvent = 0,
    kNoteOffEvent = 1,
    kDataEvent = 2,
    kPolyPressureEvent = 3,
    kNoteExpressionValueEvent = 4,
    kNoteExpressionTextEvent = 5,
    kChordEvent = 6,
    kScaleEvent = 7,
    // The largest value a uint16_t holds, so it still fits Event::type, far from the consecutive
    // codes above.
    kLegacyMIDICCOutEvent = 65535,
};
// Data event kinds.
enum : uint32_t
{
    kMidiSysEx = 0,
};
// Controller numbers beyond the 128 control changes.
enum : int16_t
{
    // Control changes take 0 to 127, so 128 is the first free number and one CtrlNumber range
    // serves both kinds in IMidiMapping.
    kAfterTouch = 128,
    kPitchBend = 129,
};

// Factory information flags.
enum : int32_t
{
    kUnicode = 1 << 4,
};

// Context-menu item flags.
enum : int32_t
{
    kIsSeparator = 1 << 0,
};

// Stream seek origins.
enum : int32_t
{
    // The same values as SEEK_SET, SEEK_CUR and SEEK_END in the C library. Seeking to 0 from the
    // end reports the stream's length through the result argument.
    kIBSeekSet = 0,
    kIBSeekCur = 1,
    kIBSeekEnd = 2,
};

// --- Interface identifiers ---------------------------------------------------------------------

// The 16 bytes of an identifier given as four 32-bit words, each written most significant byte
// first (the non-Windows order).
struct InterfaceId
{
    // Raw bytes with no terminator. Being a plain aggregate lets identifiers be built at compile
    // time.
    char bytes[16];
};

constexpr InterfaceId MakeInterfaceId(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4)
{
    InterfaceId id{};
    const uint32_t words[4] = {l1, l2, l3, l4};
    // The shift runs 24, 16, 8, 0 across the bytes of a word, which makes the result independent
    // of the machine's byte order. For the last word of kFUnknownIid, 0x00000046, w = 3 and b = 3
    // shift by 0 and put 0x46 at index 15.
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            id.bytes[w * 4 + b] = static_cast<char>((words[w] >> (24 - 8 * b)) & 0xFF);
    return id;
}

inline bool IsSameId(const char* a, const InterfaceId& b) noexcept
{
    // Compares 16 bytes whatever they hold, since identifiers may contain zeros and string
    // comparison would stop early. A TUID parameter arrives as a bare pointer, so the caller must
    // supply 16 readable bytes or null, which matches nothing.
    return a != nullptr && std::memcmp(a, b.bytes, 16) == 0;
}

// These values are a contract with the host: one altered digit makes queryInterface miss the
// interface without a compile error. Being inline, they can be included in many source files and
// still have one definition.
inline constexpr InterfaceId kFUnknownIid = MakeInterfaceId(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
inline constexpr InterfaceId kIPluginBaseIid = MakeInterfaceId(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
inline constexpr InterfaceId kIPluginFactoryIid = MakeInterfaceId(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
inline constexpr InterfaceId kIPluginFactory2Iid = MakeInterfaceId(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
inline constexpr InterfaceId kIComponentIid = MakeInterfaceId(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
inline constexpr InterfaceId kIAudioProcessorIid = MakeInterfaceId(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
inline constexpr InterfaceId kIEditControllerIid = MakeInterfaceId(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
inline constexpr InterfaceId kIEditController2Iid = MakeInterfaceId(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
inline constexpr InterfaceId kIComponentHandlerIid = MakeInterfaceId(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
inline constexpr InterfaceId kIComponentHandler3Iid = MakeInterfaceId(0x69F11617, 0xD26B400D, 0xA4B6B964, 0x7B6EBBAB);
inline constexpr InterfaceId kIContextMenuTargetIid = MakeInterfaceId(0x3CDF2E75, 0x85D34144, 0xBF86D36B, 0xD7C4894D);
inline constexpr InterfaceId kIContextMenuIid = MakeInterfaceId(0x2E93C863, 0x0C9C4588, 0x97DBECF5, 0xAD17817D);
inline constexpr InterfaceId kIBStreamIid = MakeInterfaceId(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
inline constexpr InterfaceId kIParamValueQueueIid = MakeInterfaceId(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
inline constexpr InterfaceId kIParameterChangesIid = MakeInterfaceId(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
inline constexpr InterfaceId kIEventListIid = MakeInterfaceId(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
inline constexpr InterfaceId kIHostApplicationIid = MakeInterfaceId(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
inline constexpr InterfaceId kIUnitInfoIid = MakeInterfaceId(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
inline constexpr InterfaceId kIMidiMappingIid = MakeInterfaceId(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
inline constexpr InterfaceId kIConnectionPointIid = MakeInterfaceId(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
inline constexpr InterfaceId kIAttributeListIid = MakeInterfaceId(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
inline constexpr InterfaceId kIInfoListenerIid = MakeInterfaceId(0x0F194781, 0x8D984ADA, 0xBBA0C1EF, 0xC011D8D0);
inline constexpr InterfaceId kIPlugViewIid = MakeInterfaceId(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
inline constexpr InterfaceId kIPlugFrameIid = MakeInterfaceId(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
inline constexpr InterfaceId kIRunLoopIid = MakeInterfaceId(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
inline constexpr InterfaceId kIEventHandlerIid = MakeInterfaceId(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
inline constexpr InterfaceId kITimerHandlerIid = MakeInterfaceId(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
inline constexpr InterfaceId kIPlugViewContentScaleSupportIid =
    MakeInterfaceId(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
inline constexpr InterfaceId kIParameterFinderIid = MakeInterfaceId(0x0F618302, 0x215D4587, 0xA512073C, 0x77B9D383);

// --- Records -----------------------------------------------------------------------------------

struct PFactoryInfo
{
    char vendor[64];
    char url[256];
    char email[128];
    // The text arrays take 64 + 256 + 128 = 448 bytes, a multiple of four, so flags follows
    // without padding.
    int32_t flags;
};
static_assert(sizeof(PFactoryInfo) == 452);
static_assert(offsetof(PFactoryInfo, url) == 64 && offsetof(PFactoryInfo, email) == 320);
static_assert(offsetof(PFactoryInfo, flags) == 448);

struct PClassInfo
{
    // Sixteen raw bytes, not text. The record adds up to 16 + 4 + 32 + 64 = 116 bytes.
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
};
static_assert(sizeof(PClassInfo) == 116);
static_assert(offsetof(PClassInfo, cardinality) == 16 && offsetof(PClassInfo, category) == 20);
static_assert(offsetof(PClassInfo, name) == 52);

struct PClassInfo2
{
    // The first four fields repeat PClassInfo at the same offsets, and the additions begin at 116.
    // The whole is 116 + 4 + 128 + 3 * 64 = 440 bytes.
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
    uint32_t classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};
static_assert(sizeof(PClassInfo2) == 440);
static_assert(offsetof(PClassInfo2, classFlags) == 116 && offsetof(PClassInfo2, subCategories) == 120);
static_assert(offsetof(PClassInfo2, vendor) == 248 && offsetof(PClassInfo2, version) == 312);
static_assert(offsetof(PClassInfo2, sdkVersion) == 376);

struct BusInfo
{
    MediaType mediaType;
    BusDirection direction;
    int32_t channelCount;
    // A String128 holds 128 two-byte characters including the terminator, so it takes 256 bytes
    // and puts busType at 12 + 256 = 268.
    String128 name;
    BusType busType;
    uint32_t flags;
};
static_assert(sizeof(BusInfo) == 276);
static_assert(offsetof(BusInfo, channelCount) == 8 && offsetof(BusInfo, name) == 12);
static_assert(offsetof(BusInfo, busType) == 268 && offsetof(BusInfo, flags) == 272);

struct RoutingInfo
{
    MediaType mediaType;
    int32_t busIndex;
    int32_t channel;
};
static_assert(sizeof(RoutingInfo) == 12);

struct ProcessSetup
{
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t maxSamplesPerBlock;
    // Three 32-bit fields end at 12, and the double needs 8-byte alignment, so 4 bytes of padding
    // bring it to 16.
    double sampleRate;
};
static_assert(sizeof(ProcessSetup) == 24);
static_assert(offsetof(ProcessSetup, maxSamplesPerBlock) == 8 && offsetof(ProcessSetup, sampleRate) == 16);

struct AudioBusBuffers
{
    int32_t numChannels;
    // One bit for each channel, starting at bit 0: the value 3 marks both channels of a stereo bus
    // as silent.
    uint64_t silenceFlags;
    // Both members share one pointer to an array of numChannels channel pointers.
    // symbolicSampleSize of the block says which type is right; reading the other would
    // misinterpret the samples.
    union
    {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};
static_assert(sizeof(AudioBusBuffers) == 24);
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8 && offsetof(AudioBusBuffers, channelBuffers32) == 16);

struct Chord
{
    uint8_t keyNote;
    uint8_t rootNote;
    int16_t chordMask;
};
static_assert(sizeof(Chord) == 4);

struct FrameRate
{
    uint32_t framesPerSecond;
    uint32_t flags;
};
static_assert(sizeof(FrameRate) == 8);

struct ProcessContext
{
    // Bits of this field must be tested before the optional fields below are used; a field whose
    // bit is clear may hold stale or meaningless data.
    uint32_t state;
    double sampleRate;
    TSamples projectTimeSamples;
    int64_t systemTime;
    // Meaningful when kContTimeValid is set. Unlike the project time, it does not jump back when
    // the transport loops.
    TSamples continousTimeSamples;
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    double tempo;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    Chord chord;
    int32_t smpteOffsetSubframes;
    FrameRate frameRate;
    // Ends at 108, and the alignment of the doubles pads the record to 112.
    int32_t samplesToNextClock;
};
static_assert(sizeof(ProcessContext) == 112);
static_assert(offsetof(ProcessContext, sampleRate) == 8 && offsetof(ProcessContext, projectTimeSamples) == 16);
static_assert(offsetof(ProcessContext, projectTimeMusic) == 40 && offsetof(ProcessContext, barPositionMusic) == 48);
static_assert(offsetof(ProcessContext, cycleStartMusic) == 56 && offsetof(ProcessContext, cycleEndMusic) == 64);
static_assert(offsetof(ProcessContext, tempo) == 72 && offsetof(ProcessContext, timeSigNumerator) == 80);
static_assert(offsetof(ProcessContext, timeSigDenominator) == 84 && offsetof(ProcessContext, chord) == 88);
static_assert(offsetof(ProcessContext, frameRate) == 96 && offsetof(ProcessContext, samplesToNextClock) == 104);

// Declared ahead because ProcessData holds pointers to them, while their own definitions come
// later.
class IParameterChanges;
class IEventList;

struct ProcessData
{
    int32_t processMode;
    int32_t symbolicSampleSize;
    // May be 0 when the host calls process just to deliver parameter changes, so buffers must not
    // be assumed present in such a call.
    int32_t numSamples;
    int32_t numInputs;
    int32_t numOutputs;
    // Five 32-bit fields end at 20 and padding moves this pointer to 24. Seven pointers of 8 bytes
    // then give 24 + 56 = 80. inputs has numInputs entries and outputs has numOutputs.
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};
static_assert(sizeof(ProcessData) == 80);
static_assert(offsetof(ProcessData, numOutputs) == 16 && offsetof(ProcessData, inputs) == 24);
static_assert(offsetof(ProcessData, inputParameterChanges) == 40 && offsetof(ProcessData, inputEvents) == 56);
static_assert(offsetof(ProcessData, outputEvents) == 64 && offsetof(ProcessData, processContext) == 72);

struct NoteOnEvent
{
    int16_t channel;
    int16_t pitch;
    float tuning;
    float velocity;
    int32_t length;
    // An identifier of -1 means the host gave none, and the note is then matched by channel and
    // pitch.
    int32_t noteId;
};
static_assert(sizeof(NoteOnEvent) == 20 && offsetof(NoteOnEvent, velocity) == 8);

struct NoteOffEvent
{
    int16_t channel;
    int16_t pitch;
    // The field order differs from NoteOnEvent: velocity sits at 4 here and at 8 there, so the two
    // records can't be read through each other.
    float velocity;
    int32_t noteId;
    float tuning;
};
static_assert(sizeof(NoteOffEvent) == 16 && offsetof(NoteOffEvent, velocity) == 4);

struct DataEvent
{
    uint32_t size;
    uint32_t type;
    // The record carries a pointer and not the data, so copying an Event leaves both copies
    // referring to the same bytes.
    const uint8_t* bytes;
};
static_assert(sizeof(DataEvent) == 16 && offsetof(DataEvent, bytes) == 8);

struct PolyPressureEvent
{
    int16_t channel;
    int16_t pitch;
    float pressure;
    int32_t noteId;
};
static_assert(sizeof(PolyPressureEvent) == 12);

struct NoteExpressionTextEvent
{
    uint32_t typeId;
    int32_t noteId;
    // Three 32-bit fields end at 12, padding follows, and the text pointer starts at 16, which
    // makes this 24-byte record the largest in the Event union.
    uint32_t textLen;
    const TChar* text;
};
static_assert(sizeof(NoteExpressionTextEvent) == 24);

struct LegacyMIDICCOutEvent
{
    // Unsigned, so the numbers 128 and 129 for aftertouch and pitch bend fit. The signed fields
    // beside it cover 0 to 127, the range of a MIDI data byte.
    uint8_t controlNumber;
    int8_t channel;
    int8_t value;
    int8_t value2;
};
static_assert(sizeof(LegacyMIDICCOutEvent) == 4);

struct Event
{
    int32_t busIndex;
    // Position in samples from the start of the current block, not from the start of the project.
    int32_t sampleOffset;
    TQuarterNotes ppqPosition;
    uint16_t flags;
    uint16_t type;
    // Holds pointers, so it is aligned to 8: type ends at 20 and the union starts at 24. With 24
    // bytes for its largest member the event is 48 bytes. Check type before reading a member, as
    // the others then overlay unrelated bits.
    union
    {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
        NoteExpressionTextEvent noteExpressionText;
        LegacyMIDICCOutEvent midiCCOut;
    };
};
static_assert(sizeof(Event) == 48);
static_assert(offsetof(Event, ppqPosition) == 8 && offsetof(Event, flags) == 16);
static_assert(offsetof(Event, type) == 18 && offsetof(Event, noteOn) == 24);

struct ParameterInfo
{
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // 0 means a continuous parameter; otherwise there is one more state than steps. A count of 3
    // gives four states, at normalized 0, 1/3, 2/3 and 1.
    int32_t stepCount;
    // The three strings and the identifier take 772 bytes and stepCount brings that to 776, a
    // multiple of 8, so the double needs no padding.
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32_t flags;
};
static_assert(sizeof(ParameterInfo) == 792);
static_assert(offsetof(ParameterInfo, title) == 4 && offsetof(ParameterInfo, shortTitle) == 260);
static_assert(offsetof(ParameterInfo, units) == 516 && offsetof(ParameterInfo, stepCount) == 772);
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776 && offsetof(ParameterInfo, unitId) == 784);
static_assert(offsetof(ParameterInfo, flags) == 788);

struct UnitInfo
{
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    // Refers to ProgramListInfo::id, or is kNoProgramListId for a unit without programs.
    ProgramListID programListId;
};
static_assert(sizeof(UnitInfo) == 268 && offsetof(UnitInfo, programListId) == 264);

struct ProgramListInfo
{
    ProgramListID id;
    String128 name;
    int32_t programCount;
};
static_assert(sizeof(ProgramListInfo) == 264 && offsetof(ProgramListInfo, programCount) == 260);

struct ContextMenuItem
{
    String128 name;
    // Comes back in IContextMenuTarget::executeMenuItem when the item is chosen, so it identifies
    // the action.
    int32_t tag;
    int32_t flags;
};
static_assert(sizeof(ContextMenuItem) == 264 && offsetof(ContextMenuItem, tag) == 256);

// --- Interfaces --------------------------------------------------------------------------------

class FUnknown
{
public:
    // These three methods fill the first slots in the table of every interface derived from here,
    // which is why a pointer to one of them can be queried for another. A successful query carries
    // a reference the caller must release.
    virtual tresult queryInterface(const TUID iid, void** obj) = 0;
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;
};

class IBStream : public FUnknown
{
public:
    // The number of bytes moved can be smaller than requested, for example near the end of the
    // stream, so a reader must check it as well as the result code.
    virtual tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) = 0;
    virtual tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) = 0;
    virtual tresult seek(int64_t pos, int32_t mode, int64_t* result) = 0;
    virtual tresult tell(int64_t* pos) = 0;
};

class IPluginBase : public FUnknown
{
public:
    // Comes before other use of the object and is paired with terminate. The context is the host's
    // object, queried for interfaces such as IHostApplication.
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;
};

class IPluginFactory : public FUnknown
{
public:
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    // Gives the bound for the index of getClassInfo, which runs from 0 to the count minus 1.
    virtual int32_t countClasses() = 0;
    virtual tresult getClassInfo(int32_t index, PClassInfo* info) = 0;
    // Both identifiers are typed as strings but point at 16 raw bytes. String functions would stop
    // at a zero byte, so compare them by length.
    virtual tresult createInstance(FIDString cid, FIDString iid, void** obj) = 0;
};

class IPluginFactory2 : public IPluginFactory
{
public:
    // Comes after the inherited methods in the table, in slot 7 counting from 0: three of
    // FUnknown, then four of IPluginFactory. Inserting a method before it would shift what a host
    // calls.
    virtual tresult getClassInfo2(int32_t index, PClassInfo2* info) = 0;
};

class IComponent : public IPluginBase
{
public:
    // Names the class the host passes to the factory to create the matching edit controller.
    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual tresult setIoMode(IoMode mode) = 0;
    virtual int32_t getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult getBusInfo(MediaType type, BusDirection dir, int32_t index, BusInfo& bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult activateBus(MediaType type, BusDirection dir, int32_t index, TBool state) = 0;
    // The component is activated before setProcessing starts the audio calls, and deactivated
    // after they have stopped.
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    // The host hands the stream written here to IEditController::setComponentState, so the
    // controller must be able to read the processor's format.
    virtual tresult getState(IBStream* state) = 0;
};

class IParamValueQueue : public FUnknown
{
public:
    virtual ParamID getParameterId() = 0;
    virtual int32_t getPointCount() = 0;
    // Points run in order of sampleOffset within the block, so a value can be applied at its
    // sample or ramped from point to point.
    virtual tresult getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) = 0;
    virtual tresult addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) = 0;
};

class IParameterChanges : public FUnknown
{
public:
    virtual int32_t getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32_t index) = 0;
    // Returns the queue to add points to and reports its position in the list through index.
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32_t& index) = 0;
};

class IEventList : public FUnknown
{
public:
    virtual int32_t getEventCount() = 0;
    virtual tresult getEvent(int32_t index, Event& e) = 0;
    virtual tresult addEvent(Event& e) = 0;
};

class IAudioProcessor : public FUnknown
{
public:
    // The two arrays have numIns and numOuts entries. When the proposal is refused, the host can
    // read the arrangement in force through getBusArrangement.
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32_t numIns, SpeakerArrangement* outputs,
                                       int32_t numOuts) = 0;
    virtual tresult getBusArrangement(BusDirection dir, int32_t index, SpeakerArrangement& arr) = 0;
    virtual tresult canProcessSampleSize(int32_t symbolicSampleSize) = 0;
    virtual uint32_t getLatencySamples() = 0;
    // Called while the component is inactive, which makes it the place to size buffers for
    // maxSamplesPerBlock before audio starts.
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    // Runs on the audio thread under a deadline, so an implementation should not block or allocate
    // memory here.
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32_t getTailSamples() = 0;
};

class IPlugView;

class IComponentHandler : public FUnknown
{
public:
    // One gesture is beginEdit, a run of performEdit calls, then endEdit, all with the same
    // identifier. The host uses the bracket to record automation, so a missing endEdit leaves the
    // parameter looking held.
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32_t flags) = 0;
};

class IContextMenuTarget : public FUnknown
{
public:
    virtual tresult executeMenuItem(int32_t tag) = 0;
};

class IContextMenu : public FUnknown
{
public:
    virtual int32_t getItemCount() = 0;
    virtual tresult getItem(int32_t index, ContextMenuItem& item, IContextMenuTarget** target) = 0;
    virtual tresult addItem(const ContextMenuItem& item, IContextMenuTarget* target) = 0;
    virtual tresult removeItem(const ContextMenuItem& item, IContextMenuTarget* target) = 0;
    // Coordinates are relative to the plug-in's view.
    virtual tresult popup(UCoord x, UCoord y) = 0;
};

class IComponentHandler3 : public FUnknown
{
public:
    // The identifier is passed by pointer so that null can mean a menu that belongs to no
    // parameter. The returned menu carries a reference the caller releases.
    virtual IContextMenu* createContextMenu(IPlugView* plugView, const ParamID* paramId) = 0;
};

class IEditController : public IPluginBase
{
public:
    virtual tresult setComponentState(IBStream* state) = 0;
    // Has the same signature as IComponent::setState, so one class deriving from both interfaces
    // would serve both calls with a single override.
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32_t getParameterCount() = 0;
    virtual tresult getParameterInfo(int32_t paramIndex, ParameterInfo& info) = 0;
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    // Brings a host value into the controller. Answering it with performEdit would send the value
    // back to the host as a new edit.
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* createView(FIDString name) = 0;
};

class IEditController2 : public FUnknown
{
public:
    // Derives from FUnknown and not from IEditController, so a class implementing both holds
    // separate FUnknown bases and must choose a path when converting to FUnknown.
    virtual tresult setKnobMode(KnobMode mode) = 0;
    // With onlyCheck set, the call asks whether help exists and must not open it.
    virtual tresult openHelp(TBool onlyCheck) = 0;
    virtual tresult openAboutBox(TBool onlyCheck) = 0;
};

class IMidiMapping : public FUnknown
{
public:
    // The controller number covers 0 to 127 plus kAfterTouch and kPitchBend. The identifier is to
    // be used when the result is kResultTrue.
    virtual tresult getMidiControllerAssignment(int32_t busIndex, int16_t channel, CtrlNumber midiControllerNumber,
                                                ParamID& id) = 0;
};

class IUnitInfo : public FUnknown
{
public:
    virtual int32_t getUnitCount() = 0;
    virtual tresult getUnitInfo(int32_t unitIndex, UnitInfo& info) = 0;
    virtual int32_t getProgramListCount() = 0;
    virtual tresult getProgramListInfo(int32_t listIndex, ProgramListInfo& info) = 0;
    virtual tresult getProgramName(ProgramListID listId, int32_t programIndex, String128 name) = 0;
    virtual tresult getProgramInfo(ProgramListID listId, int32_t programIndex, CString attributeId,
                                   String128 attributeValue) = 0;
    virtual tresult hasProgramPitchNames(ProgramListID listId, int32_t programIndex) = 0;
    virtual tresult getProgramPitchName(ProgramListID listId, int32_t programIndex, int16_t midiPitch,
                                        String128 name) = 0;
    virtual UnitID getSelectedUnit() = 0;
    virtual tresult selectUnit(UnitID unitId) = 0;
    // Lets a host find which unit an event bus and channel belong to.
    virtual tresult getUnitByBus(MediaType type, BusDirection dir, int32_t busIndex, int32_t channel,
                                 UnitID& unitId) = 0;
    // The first argument is a program list identifier or a unit identifier, depending on what the
    // plug-in supports.
    virtual tresult setUnitProgramData(int32_t listOrUnitId, int32_t programIndex, IBStream* data) = 0;
};

class IAttributeList : public FUnknown
{
public:
    virtual tresult setInt(AttrID id, int64_t value) = 0;
    virtual tresult getInt(AttrID id, int64_t& value) = 0;
    virtual tresult setFloat(AttrID id, double value) = 0;
    virtual tresult getFloat(AttrID id, double& value) = 0;
    virtual tresult setString(AttrID id, const TChar* string) = 0;
    // The size counts bytes, not characters: a TChar[128] buffer is passed as 256.
    virtual tresult getString(AttrID id, TChar* string, uint32_t sizeInBytes) = 0;
    virtual tresult setBinary(AttrID id, const void* data, uint32_t sizeInBytes) = 0;
    // Hands out a pointer to the stored data and copies nothing, so the caller must not free it.
    virtual tresult getBinary(AttrID id, const void*& data, uint32_t& sizeInBytes) = 0;
};

// The channel-context listener: the host's track name and colour.
class IInfoListener : public FUnknown
{
public:
    virtual tresult setChannelContextInfos(IAttributeList* list) = 0;
};

class IHostApplication : public FUnknown
{
public:
    virtual tresult getName(String128 name) = 0;
    // Here both identifiers are TUID arrays, unlike the string types of
    // IPluginFactory::createInstance, though both forms carry 16 bytes.
    virtual tresult createInstance(TUID cid, TUID iid, void** obj) = 0;
};

// Keys of the channel-context attribute list.
inline constexpr const char* kChannelNameKey = "channel name";
// The colour is an integer attribute, read with getInt; the name is read with getString.
inline constexpr const char* kChannelColorKey = "channel color";

// --- Editor views ----------------------------------------------------------------------------------

// The platform type of an X11 parent window: the parent is an X window id.
inline constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

struct ViewRect
{
    int32_t left;
    int32_t top;
    // Right and bottom are edges, not sizes: a left of 10 and a right of 410 make a width of 400.
    int32_t right;
    int32_t bottom;
};

class IPlugFrame;

class IPlugView : public FUnknown
{
public:
    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    // For the X11 type the window identifier itself is carried in the pointer value, so parent
    // must be converted to a number and never dereferenced.
    virtual tresult attached(void* parent, FIDString type) = 0;
    // Undoes attached: the parent window may go away afterwards, so child windows, timers and
    // event handlers must be given up here.
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(TChar key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult onKeyUp(TChar key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    // Yes is kResultTrue, which is 0, so the result can't be used directly as a condition.
    virtual tresult canResize() = 0;
    // The rectangle is both input and output: the view changes it in place to the nearest size it
    // accepts.
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;
};

class IPlugFrame : public FUnknown
{
public:
    // The view asks for a size here and the host answers by calling onSize on the view, so the new
    // layout belongs in onSize.
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;
};

using FileDescriptor = int;
using TimerInterval = uint64_t;

class IEventHandler : public FUnknown
{
public:
    // Called on the host's GUI thread when the descriptor is ready. Work done here holds up the
    // user interface, so it should read what is waiting and return.
    virtual void onFDIsSet(FileDescriptor fd) = 0;
};

class ITimerHandler : public FUnknown
{
public:
    virtual void onTimer() = 0;
};

// The host's run loop of its GUI thread, reached through the plug frame.
class IRunLoop : public FUnknown
{
public:
    // A plug-in registers its X11 connection's descriptor here, so that its window events are
    // handled without a thread of its own.
    virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    // Takes the same handler pointer that was registered, so keep it until then; the handler must
    // not be destroyed while still registered.
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;
};

class IPlugViewContentScaleSupport : public FUnknown
{
public:
    // A factor of 1.0 is normal size and 2.0 doubles it: a view of 400 units then covers 800
    // pixels.
    virtual tresult setContentScaleFactor(float factor) = 0;
};

class IParameterFinder : public FUnknown
{
public:
    // Finds the parameter under a point of the view, so a host can act on the control beneath the
    // mouse. resultTag counts when the result is kResultTrue.
    virtual tresult findParameter(int32_t xPos, int32_t yPos, ParamID& resultTag) = 0;
};

} // namespace corvale::platform::vst3
