// The dynamic configuration of the integrated equalizer: building band stages from the bands and
// running them over blocks with their detectors, linking and per-sample gains.

#include "eq/YIntegratedEqualizer.h"

#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "core/memory/YScratchBufferPool.h"
#include "dsp/kernels/filters/YCascadeKernels.h"
#include "eq/YBandFilterDesign.h"
#include "eq/YDynamicsProcessor.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace corvale
{

namespace
{

using F = YDetectorStateFields;

constexpr double kEpsilon = 1e-10;
// A harmonic series ends once both its static gain and its dynamic range, in dB, have faded below
// this.
constexpr double kHarmonicEnd = 0.001;
// Blocks up to this long and with up to kStackChannels channels keep their scratch on the stack.
constexpr int32_t kStackSamples = 1024;
constexpr int32_t kStackChannels = 4;
// Also the size of the per-channel pointer arrays on the stack in ProcessBands and RunStages, so
// the channel count must be cut to it before they are filled.
constexpr int32_t kMaxChannels = 64;
// The attack of an automatic detector follows the band frequency within these limits (Hz).
constexpr double kAutoAttackLowest = 40.0;
constexpr double kAutoAttackHighest = 1000.0;
// An automatic release lasts this many attack times.
constexpr double kAutoReleaseFactor = 5.0;
constexpr double kLongestDetectorDelay = 16777216.0;
// The top of the "RMS Length" and "Peak hold" parameters' range.
constexpr double kLongestDetectorWindowSeconds = 1.0;

// Float buffers for one block: on the stack when they fit, else one pooled buffer cut into
// pieces of the block length (rounded up to whole 32-byte lines).
class BlockBuffers
{
public:
    BlockBuffers(float* stack, int32_t stackCapacity, int32_t pieces, int32_t samples) noexcept
    {
        // Pieces have a fixed stride of 1024 floats for short blocks; longer ones round up to a
        // multiple of 8, so 1500 samples take 1504. Four pieces of 1024 fill a stack of 4096
        // floats exactly, and a fifth piece or a longer block goes to the pool.
        stride = samples <= kStackSamples ? kStackSamples : (samples + 7) & ~7;
        if (pieces * stride <= stackCapacity)
        {
            base = stack;
            return;
        }
        try
        {
            pooled = AcquireScratchBuffer(pieces * stride * int32_t(sizeof(float)));
            base = pooled->data;
        }
        catch (...)
        {
            // The constructor does not throw on a failed request; the user must ask IsValid before
            // taking a piece.
            base = nullptr;
        }
    }
    ~BlockBuffers() { ReleaseScratchBuffer(pooled); }
    BlockBuffers(const BlockBuffers&) = delete;
    BlockBuffers& operator=(const BlockBuffers&) = delete;

    bool IsValid() const noexcept { return base != nullptr; }
    float* Piece(int32_t index) const noexcept { return base + index * stride; }

private:
    YScratchBuffer* pooled = nullptr;
    float* base = nullptr;
    int32_t stride = 0;
};

// The detector delay's ring length in samples for a band's setting.
int32_t DelaySamplesFor(double seconds, double rate) noexcept
{
    // The same cut as in YBandStage::SetupDynamic, so the ring reserved here fits the length that
    // the stage later asks for.
    const double samples = seconds * rate;
    return samples > 0.0 ? static_cast<int32_t>(std::min(samples, kLongestDetectorDelay)) : 0;
}

} // namespace

YIntegratedEqualizer::YIntegratedEqualizer(YEqualizerConfiguration equalizerConfiguration)
    : YEqualizerModel(equalizerConfiguration)
{
    if (const YEqualizerDisplayFactory factory = GetEqualizerDisplayFactory())
        display = factory(*this);
}

YIntegratedEqualizer::~YIntegratedEqualizer()
{
    // The graph items refer to the bands and the lock: they go first.
    display.reset();
}

// An empty step that ProcessBlock runs once the bands have written the outputs.
void YIntegratedEqualizer::ProcessAfterBands(float* const*, int32_t, int32_t) noexcept {}

// Disabled and muted bands count as well, so switching one on needs no new records. A band with a
// depth of 0.5, a MaxCount of 3 and the switches on, off, on counts 3: its own stage and two
// harmonics.
int32_t YIntegratedEqualizer::CountWantedStages() const noexcept
{
    // BuildBandStages makes the band's own stage and one per harmonic switch that is on, up to
    // MaxCount; a depth of 0 ends the series after the band's own stage.
    int32_t wanted = 0;
    const int32_t last = std::min(std::clamp(bandCount, 1, kMaxEqualizerBands), bands.Count());
    for (int32_t i = 0; i < last; ++i)
    {
        const YEqualizerBand& band = *bands[i];
        ++wanted;
        if (band.Harmonics.Depth == 0.0)
            continue;
        const int32_t n = std::clamp(band.Harmonics.MaxCount, 0, kHarmonicSwitchCount);
        for (int32_t k = 0; k < n; ++k)
            wanted += band.HarmonicItems[k] ? 1 : 0;
    }
    // At least one record is wanted even without bands, because listening uses stage 0.
    return std::clamp(wanted, 1, kMaxEqualizerBands * kMaxSectionsPerBand);
}

int32_t YIntegratedEqualizer::CountWantedSections() const noexcept
{
    // Listening builds one band-pass section.
    int32_t wanted = 1;
    const int32_t last = std::min(std::clamp(bandCount, 1, kMaxEqualizerBands), bands.Count());
    // The largest need counts, not the sum, since a stage index may serve a different band after
    // the next rebuild: bands that need 2, 4 and 1 sections give 4.
    for (int32_t i = 0; i < last; ++i)
        wanted = std::max(wanted, YBandFilterDesign::SectionsFor(BandTypeToDesignType(bands[i]->type)));
    return wanted;
}

bool YIntegratedEqualizer::WantsGainShapes() const noexcept
{
    const int32_t last = std::min(std::clamp(bandCount, 1, kMaxEqualizerBands), bands.Count());
    for (int32_t i = 0; i < last; ++i)
        if (bands[i]->Dynamics.GainShapeEnabled)
            return true;
    return false;
}

bool YIntegratedEqualizer::IsGainShapeRoomShort() const noexcept
{
    return !HasGainShapeRoom() && WantsGainShapes();
}

void YIntegratedEqualizer::AskForRoom() noexcept
{
    // Any one of the three shortages is enough to ask; the plain configuration has no stage
    // records and does not ask.
    if (configuration != YEqualizerConfiguration::Dynamic ||
        (CountWantedStages() <= GetStageRoom() && CountWantedSections() <= GetSectionRoom() &&
         !IsGainShapeRoomShort()))
        return;
    RequestStages();
}

void YIntegratedEqualizer::RequestStages() noexcept
{
    GuardedCall("YIntegratedEqualizer::RequestStages", [&] {
        // Without processLock nothing keeps a worker and the blocks apart: the owner's one thread
        // adds them.
        if (processLock == nullptr)
            GrowStages();
        else
            stageGrowth.Request();
    });
}

void YIntegratedEqualizer::GrowStages()
{
    // The records are made without processLock and only linked in under it, so that the blocks,
    // which hold it while they run, wait for a few pointer copies instead of the allocations.
    int32_t from = 0;
    int32_t wanted = 0;
    int32_t sections = 0;
    bool moreSections = false;
    bool shapes = false;
    bool moreShapes = false;
    int32_t channels = 0;
    int32_t stateCount = 0;
    double rate = 0.0;
    YDetectorRoom room;
    {
        YScopedLock hold(processLock);
        // These values are a snapshot taken under the lock. The allocations below rely on them,
        // and they are compared again before anything is linked in.
        from = stages.Count();
        wanted = CountWantedStages();
        // The section count never drops below the room already published, so new records are at
        // least as large as the present ones.
        sections = std::max(CountWantedSections(), GetSectionRoom());
        moreSections = sections > GetSectionRoom() && sampleRate > 0.0;
        moreShapes = IsGainShapeRoomShort() && sampleRate > 0.0;
        shapes = moreShapes || HasGainShapeRoom();
        // Another request may have added the records in the meantime; then there is nothing to do.
        if (wanted <= from && !moreSections && !moreShapes)
            return;
        channels = std::max(channelCount, 1);
        rate = sampleRate;
        stateCount = channelStates.Count();
        room = GetDetectorRoom();
    }
    // The records there are take the larger room first, so that the new ones match them.
    if (moreSections && !GrowSectionRoom(sections))
    {
        // The record counts changed while the new storage was being made. The sizing is then done
        // in one go under the lock, which takes longer but cannot be overtaken again.
        YScopedLock hold(processLock);
        ReserveStages(stages.Count());
        needsUpdate = true;
        return;
    }
    if (moreShapes && !GrowGainShapeRoom())
    {
        YScopedLock hold(processLock);
        ReserveStages(stages.Count());
        needsUpdate = true;
        return;
    }
    if (wanted <= from)
        return;
    const int32_t n = wanted - from;
    YObjectArray<YBandStage> newStages;
    YObjectArray<YDynamicsProcessor> newUnits;
    YObjectArray<YArray<double>> newRows;
    // Per channel state, n of each.
    YObjectArray<YBandSectionStates> newSectionStates;
    YObjectArray<YBandDetectorState> newDetectors;
    for (int32_t i = 0; i < n; ++i)
    {
        YBandStage& stage = *newStages.Add(new YBandStage());
        stage.Reserve(channels, rate, sections);
        if (shapes)
            stage.ReserveGainShape();
        newUnits.Add(new YDynamicsProcessor(YDynamicsProcessor::YDetectorOnly()));
        YArray<double>& row = *newRows.Add(new YArray<double>());
        row.SetCount(channels);
        std::fill(row.begin(), row.end(), 0.0);
    }
    // The records lie channel state by channel state, n for each. With two states and three new
    // stages, the first new stage of the second state is at index 3, which is the s * n + i used
    // when they are linked in.
    for (int32_t k = 0; k < stateCount * n; ++k)
    {
        newSectionStates.Add(new YBandSectionStates())->Reserve(sections);
        YBandDetectorState& detector = *newDetectors.Add(new YBandDetectorState());
        // The detector is sized completely here, with its filter room, delay ring and level
        // windows, so that little is left to do under the lock.
        detector.filterStates.Reserve(sections);
        detector.ClearFilters();
        ReserveDetector(detector, room);
    }

    YScopedLock hold(processLock);
    // Records are linked in only while the snapshot still holds: the same counts, channels and
    // rate, no more section room than they were made for, and gain-shape rooms if the others have
    // them by now.
    bool fits = stages.Count() == from && dynamicsUnits.Count() == from && channelBuffers.Count() == from &&
                std::max(channelCount, 1) == channels && sampleRate == rate && channelStates.Count() == stateCount &&
                GetSectionRoom() >= sections && (shapes || !HasGainShapeRoom());
    // Stage i uses the states at index i in each channel, so an array of another length would pair
    // stages with the wrong histories.
    for (const YEqualizerChannelState* state : channelStates)
        fits = fits && state->SectionStates.Count() == from && state->DetectorStates.Count() == from;
    if (!fits)
    {
        // A set-up or a band count change came between: size them here.
        ReserveStages(stages.Count());
        // The rebuild must run again, since bands may have gone without a stage for want of a
        // record.
        needsUpdate = true;
        return;
    }
    // Room for the pointers first, so that the appends cannot fail half-way.
    stages.SetCapacity(wanted);
    dynamicsUnits.SetCapacity(wanted);
    channelBuffers.SetCapacity(wanted);
    for (YEqualizerChannelState* state : channelStates)
    {
        state->SectionStates.SetCapacity(wanted);
        state->DetectorStates.SetCapacity(wanted);
    }
    for (int32_t i = 0; i < n; ++i)
    {
        // Stage, dynamics unit and gain row go in together, because the block pass reaches them by
        // one common index.
        stages.Add(newStages[i]);
        dynamicsUnits.Add(newUnits[i]);
        channelBuffers.Add(newRows[i]);
    }
    for (int32_t s = 0; s < stateCount; ++s)
        for (int32_t i = 0; i < n; ++i)
        {
            channelStates[s]->SectionStates.Add(newSectionStates[s * n + i]);
            channelStates[s]->DetectorStates.Add(newDetectors[s * n + i]);
        }
    // The pointers now live in the member arrays; the local arrays let go of them so that each
    // record has one owner.
    newStages.Clear(true);
    newUnits.Clear(true);
    newRows.Clear(true);
    newSectionStates.Clear(true);
    newDetectors.Clear(true);
    // Settings that ask for longer detector times than the ones read above size them now.
    SizeDetectorStorage();
    // Published last, after the records are linked and sized, with release order so that a reader
    // that acquires the new count also sees what it counts.
    stageRoom.store(stages.Count(), std::memory_order_release);
    needsUpdate = true;
}

void YIntegratedEqualizer::ReserveSections()
{
    YEqualizerModel::ReserveSections();
    // Starting from 0 gives each stage the full reserve for the present channels and rate, not
    // just more sections.
    ReserveStages(0);
}

bool YIntegratedEqualizer::GrowSectionRoom(int32_t sections)
{
    // The counts of the records in use, then their new storage made without the lock.
    int32_t designCount = 0;
    int32_t stateCount = 0;
    // Used twice, before and after the allocations, so that both counts follow the same rule.
    const auto count = [&](int32_t& designs, int32_t& states) {
        designs = 0;
        states = 0;
        for (const YBandStage* stage : stages)
            designs += stage->CountDesigns();
        for (const YEqualizerChannelState* state : channelStates)
            states += state->SectionStates.Count() + state->DetectorStates.Count();
    };
    {
        YScopedLock hold(processLock);
        count(designCount, stateCount);
    }
    YArray<YBandFilterDesign> designs;
    designs.SetCount(designCount);
    for (YBandFilterDesign& design : designs)
        design.Reserve(sections);
    YArray<YBandSectionStates> states;
    states.SetCount(stateCount);
    // Section states and the detectors' filter states have the same type, so one array supplies
    // both.
    for (YBandSectionStates& state : states)
        state.Reserve(sections);

    // Taken under the lock by copies and swaps; the old storage goes with the arrays above.
    YScopedLock hold(processLock);
    int32_t designsNow = 0;
    int32_t statesNow = 0;
    count(designsNow, statesNow);
    // With other counts the prepared storage would not match the records one to one, so nothing is
    // taken and the caller sizes them in place.
    if (designsNow != designCount || statesNow != stateCount)
        return false;
    YBandFilterDesign* design = designs.Data();
    for (YBandStage* stage : stages)
    {
        if (!stage->AdoptRoom(design))
            return false;
        // Each stage uses up its designs and one detector filter; the step must equal what
        // AdoptRoom consumed, or the next stage would take storage already handed out.
        design += stage->CountDesigns();
    }
    YBandSectionStates* roomy = states.Data();
    for (YEqualizerChannelState* state : channelStates)
    {
        // For each channel the section states come first and the detector states second; together
        // they use up exactly the counted number.
        for (YBandSectionStates* sectionStates : state->SectionStates)
            if (!sectionStates->AdoptRoom(*roomy++))
                return false;
        for (YBandDetectorState* detector : state->DetectorStates)
            if (!detector->filterStates.AdoptRoom(*roomy++))
                return false;
    }
    // The maximum keeps a larger room that another path may have published while this one was
    // allocating.
    sectionRoom.store(std::max(sections, GetSectionRoom()), std::memory_order_release);
    needsUpdate = true;
    return true;
}

bool YIntegratedEqualizer::GrowGainShapeRoom()
{
    int32_t count = 0;
    {
        YScopedLock hold(processLock);
        count = stages.Count();
    }
    std::vector<std::unique_ptr<YBandStage::YGainShapeRoom>> rooms;
    // The rooms are made before the lock is taken, so a failed allocation leaves the stages as
    // they were.
    rooms.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        rooms.push_back(YBandStage::MakeGainShapeRoom());

    // Pointer moves under the lock; a room a stage did not need goes with the vector.
    YScopedLock hold(processLock);
    if (stages.Count() != count)
        return false;
    for (int32_t i = 0; i < count; ++i)
        stages[i]->AdoptGainShapeRoom(rooms[size_t(i)]);
    // Set once each stage has a room, as the flag speaks for any stage index.
    shapeRoom.store(true, std::memory_order_release);
    needsUpdate = true;
    return true;
}

// Stages below from only get more sections; those from it on get the full reserve. A caller that
// passes stages.Count() fixes that number before records are added below, so the new ones fall in
// the second group.
void YIntegratedEqualizer::ReserveStages(int32_t from)
{
    // Nothing processes before the first set-up, which reserves every stage from the first: an
    // equalizer that is defined but never set up (that of a switched-off reverb voice) holds none.
    if (configuration != YEqualizerConfiguration::Dynamic || !(sampleRate > 0.0))
        return;
    const int32_t wanted = CountWantedStages();
    // Keeps the room already reserved when the present band types need less.
    const int32_t sections = std::max(CountWantedSections(), GetSectionRoom());
    const int32_t channels = std::max(channelCount, 1);
    while (stages.Count() < wanted)
        stages.Add(new YBandStage());
    // The records in use grow only when a band type asks for more sections than they hold.
    for (int32_t i = 0; i < std::min(from, stages.Count()); ++i)
        stages[i]->ReserveSections(sections);
    for (int32_t i = from; i < stages.Count(); ++i)
        stages[i]->Reserve(channels, sampleRate, sections);
    // Any stage index can hold any band's stage: once a band sets a gain shape, every record has
    // the room for one.
    const bool shapes = HasGainShapeRoom() || WantsGainShapes();
    if (shapes)
        for (YBandStage* stage : stages)
            stage->ReserveGainShape();
    while (dynamicsUnits.Count() < wanted)
        dynamicsUnits.Add(new YDynamicsProcessor(YDynamicsProcessor::YDetectorOnly()));
    while (channelBuffers.Count() < wanted)
        channelBuffers.Add(new YArray<double>());
    for (YArray<double>* row : channelBuffers)
    {
        // Gains kept for another channel count belong to no channel now, so a resized row starts
        // from 0.
        if (row->Count() != channels)
        {
            row->SetCount(channels);
            std::fill(row->begin(), row->end(), 0.0);
        }
    }
    // A larger band count gives the channels' detectors their records here too, so that the
    // rebuild on the audio thread finds them all.
    for (YEqualizerChannelState* state : channelStates)
        ReserveChannelState(*state, sections);
    // Comes after the channel states have their records, since detectors added just above have no
    // delay ring or windows yet.
    SizeDetectorStorage();
    sectionRoom.store(sections, std::memory_order_release);
    if (shapes)
        shapeRoom.store(true, std::memory_order_release);
    stageRoom.store(stages.Count(), std::memory_order_release);
}

void YIntegratedEqualizer::Setup(int32_t channels, double rate)
{
    // The base set-up goes first, as the reserves below read the channel count and rate.
    YEqualizerModel::Setup(channels, rate);
    if (configuration != YEqualizerConfiguration::Dynamic)
        return;
    // The workers that add stage records run before a block can ask for them.
    if (processLock != nullptr)
        stageGrowth.Prepare();
    const int32_t n = std::clamp(channels, 0, kMaxChannels);
    while (channelStates.Count() < n)
        channelStates.Add(new YEqualizerChannelState());
    // The loop before only adds, and this trims: going from 8 channels to 2 drops six states and
    // their histories.
    channelStates.SetCount(n);
    for (YEqualizerChannelState* state : channelStates)
        ResetChannelState(*state);
    // The reset above may have added detector records, and those need their rings and windows
    // before the first block.
    SizeDetectorStorage();
}

void YIntegratedEqualizer::ReserveChannelState(YEqualizerChannelState& state, int32_t sections)
{
    for (YBandSectionStates* states : state.SectionStates)
        states->Reserve(sections);
    for (YBandDetectorState* detector : state.DetectorStates)
        detector->filterStates.Reserve(sections);
    // One section state per stage and one detector per dynamics unit: the block pass reads both at
    // the stage's index.
    while (state.SectionStates.Count() < stages.Count())
    {
        state.SectionStates.Add(new YBandSectionStates());
        state.SectionStates[state.SectionStates.Count() - 1]->Reserve(sections);
    }
    while (state.DetectorStates.Count() < dynamicsUnits.Count())
    {
        state.DetectorStates.Add(new YBandDetectorState());
        YBandDetectorState& detector = *state.DetectorStates[state.DetectorStates.Count() - 1];
        detector.filterStates.Reserve(sections);
        // Cleared once here so that a new record starts silent; existing records keep their
        // history.
        detector.ClearFilters();
    }
}

void YIntegratedEqualizer::ResetChannelState(YEqualizerChannelState& state)
{
    if (configuration != YEqualizerConfiguration::Dynamic)
    {
        // The plain configuration keeps one state per section of the equalizer and has no
        // detectors to reset.
        state.sectionStates.SetCount(sections.Count());
        ResetState(state);
        return;
    }
    ReserveChannelState(state, GetSectionRoom());
    ResetState(state);
    // Until a block has run, rebuilds design at the static gain; the gains remembered from before
    // the reset no longer describe the signal.
    blockSeen = false;
    for (int32_t i = 0; i < state.DetectorStates.Count(); ++i)
    {
        YBandDetectorState& detector = *state.DetectorStates[i];
        // The unit with the same index resets the level fields; ClearFilters below covers the
        // filters and the delay.
        if (i < dynamicsUnits.Count())
            dynamicsUnits[i]->ResetDetectorState(detector.level);
        detector.ClearFilters();
    }
}

void YIntegratedEqualizer::PrepareChannelState(YEqualizerChannelState& state) noexcept
{
    if (configuration != YEqualizerConfiguration::Dynamic)
        return;
    // The records and their windows were reserved on the set-up path; a window longer than its
    // reserve keeps its old length until ReserveDetectorDelays sizes it.
    const int32_t count = std::min(dynamicsUnitCount, state.DetectorStates.Count());
    // Units beyond dynamicsUnitCount are not in use by the present stages, so their detectors stay
    // unbound.
    for (int32_t i = 0; i < count; ++i)
        dynamicsUnits[i]->BindDetectorState(state.DetectorStates[i]->level);
}

YIntegratedEqualizer::YDetectorRoom YIntegratedEqualizer::GetDetectorRoom() const noexcept
{
    // Any stage index can hold any band's stage, so every detector gets room for the longest
    // delay and windows that a band asks for.
    YDetectorRoom room;
    for (const YEqualizerBand* band : bands.Bands)
    {
        const YBandDynamics& dynamics = band->Dynamics;
        // The maximum is taken over the whole band list, disabled bands included: delays of 480
        // and 2400 samples reserve 2400 in each detector.
        room.longestDelay = std::max(room.longestDelay, DelaySamplesFor(dynamics.DetectorDelay, sampleRate));
        // An infinite or NaN length is passed over and does not spoil the maximum for the other
        // bands.
        if (std::isfinite(dynamics.RMSLength))
            room.rmsLength = std::max(room.rmsLength, dynamics.RMSLength);
        if (std::isfinite(dynamics.PeakHold))
            room.peakHold = std::max(room.peakHold, dynamics.PeakHold);
    }
    // No more room than the "RMS Length" and "Peak hold" parameters allow: a longer time from a
    // damaged document keeps the old window instead of sizing hundreds of detectors for it.
    room.rmsLength = std::min(room.rmsLength, kLongestDetectorWindowSeconds);
    room.peakHold = std::min(room.peakHold, kLongestDetectorWindowSeconds);
    room.sampleRate = sampleRate;
    return room;
}

void YIntegratedEqualizer::ReserveDetector(YBandDetectorState& detector, const YDetectorRoom& room)
{
    // Without any delay set, no ring is allocated; the block pass then finds a length of 0 and
    // skips the delay.
    if (room.longestDelay >= 1)
        detector.delay.Reserve(room.longestDelay);
    YDynamicsProcessor::ReserveDetectorWindows(detector.level, room.sampleRate, room.rmsLength, room.peakHold);
}

void YIntegratedEqualizer::SizeDetectorStorage()
{
    const YDetectorRoom room = GetDetectorRoom();
    for (YEqualizerChannelState* state : channelStates)
        for (YBandDetectorState* detector : state->DetectorStates)
            ReserveDetector(*detector, room);
}

void YIntegratedEqualizer::ReserveDetectorDelays()
{
    // Unlike GrowStages, this allocates while it holds the lock, so blocks that need the lock wait
    // until the sizing is done.
    YScopedLock hold(processLock);
    // A load may also ask for more stages than there are, or band types of more sections.
    if (configuration == YEqualizerConfiguration::Dynamic &&
        (CountWantedStages() > stages.Count() || CountWantedSections() > GetSectionRoom() ||
         IsGainShapeRoomShort()))
        ReserveSections();
    // Needed even when no stage was added, because a longer delay or window may be the only
    // change.
    SizeDetectorStorage();
    // The windows take their new lengths when the next rebuild binds the detectors.
    needsUpdate = true;
}

void YIntegratedEqualizer::OnDetectorTimeChanged(const YParameterEventPayload&)
{
    if (configuration == YEqualizerConfiguration::Dynamic)
        ReserveDetectorDelays();
}

void YIntegratedEqualizer::PrepareChannelStates() noexcept
{
    for (YEqualizerChannelState* state : channelStates)
        PrepareChannelState(*state);
}

void YIntegratedEqualizer::BuildDynamicStages(int32_t first, int32_t last) noexcept
{
    // Gathered afresh by each rebuild; ProcessBands reads them to decide whether the input must be
    // copied before the outputs overwrite it.
    inputMeasured = false;
    sideChainMeasured = false;
    if (listening)
    {
        if (stages.Count() == 0)
            return;
        // Listening replaces the bands with a single band-pass, held just under half the sample
        // rate: at most 23952 Hz at 48 kHz.
        const double frequency = std::min(0.499 * sampleRate, listenFrequency);
        YBandStage& stage = *stages[0];
        stage.SetupStatic(false, kDesignBandPass, 0.0, frequency, sampleRate, QualityFromWidth(listenPosition),
                          listenPosition, 1);
        // Must follow SetupStatic, which clears the flag.
        stage.Plain = true;
        sectionCount = 1;
        return;
    }
    // Written so that a depth of NaN also stops here; no band stage is built then.
    if (!(depth - 1e-10 > 0.0) || last < 0)
        return;
    for (int32_t i = first; i <= last; ++i)
    {
        YEqualizerBand& band = *bands[i];
        // A skipped band also leaves the two measurement flags alone, so it does not cause an
        // input copy.
        if (!band.Enabled || band.Mute)
            continue;
        if (band.Dynamics.InputMeasurement)
            inputMeasured = true;
        if (band.Dynamics.SideChain)
            sideChainMeasured = true;
        BuildBandStages(band, depth);
    }
}

YBandStage* YIntegratedEqualizer::MakeStage(int32_t index) noexcept
{
    // Nothing is allocated during a rebuild; a stage without a record is left out until GrowStages
    // has added it and asked for another rebuild.
    if (index >= stages.Count())
        return nullptr;
    YBandStage* stage = stages[index];
    // Every record after the first is made anew by a rebuild: it starts without history.
    if (index >= 1)
        stage->Renew();
    return stage;
}

void YIntegratedEqualizer::BuildBandStages(YEqualizerBand& band, float bandDepth) noexcept
{
    const int32_t type = band.type;
    // The type must be in range before it is used to look up a design type.
    if (type < 0 || type >= GetBandTypeCount(YEqualizerConfiguration::Dynamic))
        return;
    // A type changed since Process checked the room waits for it, as a missing stage record.
    if (YBandFilterDesign::SectionsFor(BandTypeToDesignType(type)) > GetSectionRoom())
    {
        needsUpdate = true;
        return;
    }
    YBandDynamics& dynamics = band.Dynamics;
    const bool gainType = !IsGainIndependentBandType(type);
    const YBandInputs inputs = GetBandInputs(band, sampleRate, frequencyFactor, gainCurve, bandDepth);
    double f = inputs.gain;
    // With the dynamics off the range is 0, which makes SetupDynamic build a static stage.
    double g = dynamics.Enabled ? BendGain(band.AppliedDynamicsDepth, gainCurve) * bandDepth : 0.0;
    const bool solo = IsSoloMode();
    // A gain filter with neither static gain nor range would change nothing and is left out. A
    // low-pass filters at any gain, and a soloed band must be heard even when flat.
    if (std::abs(f) < kEpsilon && std::abs(g) < kEpsilon && gainType && !solo)
        return;
    const double f0 = inputs.frequency;
    const double q0 = inputs.q;
    const double w0 = band.AppliedWidth;
    const int32_t order = band.Order;
    dynamics.Band = &band;

    if (gainType)
    {
        // One settings object serves the band's own stage and its harmonics; it is reset first so
        // that nothing of the previous band remains.
        YDynamicsSettings& settings = detectorSettings;
        settings.Reset();
        settings.sampleRate = sampleRate;
        settings.rmsLengthSeconds = dynamics.RMSLength;
        settings.peakHoldSeconds = dynamics.PeakHold;
        double attack = dynamics.Attack;
        // An attack of 0 means automatic: one period of the band frequency, or of half of it for
        // low shelves and slopes. A low shelf at 100 Hz uses 50 Hz and gets 20 ms; a peak at 5 kHz
        // is limited to 1 kHz and gets 1 ms.
        if (std::abs(attack) < kEpsilon)
        {
            const bool low = type == kDynamicLowShelfHO || type == kDynamicLowShelf || type == kDynamicLowSlope;
            const double at = low ? f0 / 2.0 : f0;
            attack = 1.0 / std::min(std::max(at, kAutoAttackLowest), kAutoAttackHighest);
        }
        settings.attackSeconds = attack;
        if (std::abs(dynamics.Release) < kEpsilon)
        {
            // An automatic release follows the attack found above, so it must come after it: an
            // attack of 20 ms gives 100 ms, and the shortest result is 5 ms.
            settings.releaseSeconds = kAutoReleaseFactor * std::max(attack, 0.001);
            settings.threshold = 0.0;
            settings.releaseTimeMode = static_cast<int32_t>(YReleaseTimeMode::Opto);
        }
        else
        {
            settings.releaseSeconds = dynamics.Release;
        }
        settings.amount = 1.0;
        settings.detectorInputGain = 1.0;
        settings.outputGain = 1.0;
        settings.gainFactor = 1.0;
        settings.normalization = 0.0;
        settings.invert = false;
        settings.levelMapping = 1;
        settings.useSecondCurve = false;
    }

    if (solo)
    {
        // Solo builds one plain stage and returns before the harmonics, so the region filter is
        // heard alone.
        if (YBandStage* stage = MakeStage(sectionCount))
        {
            stage->SetupPlain(dynamics, type, f, f0, sampleRate, q0, w0, order);
            ++sectionCount;
        }
        return;
    }

    const int32_t n = std::min(band.Harmonics.MaxCount, kHarmonicSwitchCount);
    // Filters without a gain still need a nonzero f, because the series ends when f and g fade
    // below 0.001. With a depth of 0.5 and no range, 0.01 halves to 0.00125 at the third harmonic
    // and ends the series after it.
    if (!gainType)
        f = 0.01;
    double frequency = f0;
    double q = q0;
    double width = w0;
    double detectorFrequency = f0;
    double detectorQ = q0;
    double detectorWidth = w0;
    const double semitones = band.Harmonics.Semitones;
    // Exactly one octave takes a path of its own, which gives whole multiples without the rounding
    // of the powers.
    const bool octave = std::abs(semitones - 12.0) < kEpsilon;
    const double ratio = std::exp2(semitones / 12.0);
    const int32_t channels = std::max(channelCount, 1);
    for (int32_t i = 0; i <= n; ++i)
    {
        // Step 0 is the band itself and step i its harmonic i. A harmonic that is switched off
        // builds no stage, but the gain and frequency below still move on, so later harmonics keep
        // their places.
        if (i == 0 || band.HarmonicItems[i - 1])
        {
            const int32_t index = sectionCount;
            YBandStage* stage = MakeStage(index);
            if (stage == nullptr)
                return;
            // When the stages reach past the rows used so far, or the rows do not hold one gain
            // per channel, the old gains are dropped from all rows.
            if (channelBufferRows <= index || channelBuffers[0]->Count() != channels)
            {
                channelBufferRows = index + 1;
                for (YArray<double>* row : channelBuffers)
                    std::fill(row->begin(), row->end(), 0.0);
            }
            const double* row = nullptr;
            double designGain = f;
            // Once a block has run, the row holds the gain that the stage reached, as RunStages
            // left it. A static 3 dB with a swing of -5 dB starts the new design at -2 dB, so the
            // rebuild causes no jump.
            if (blockSeen && channelBuffers[index]->Count() == channels)
            {
                row = channelBuffers[index]->Data();
                designGain = row[0];
            }
            const bool flags[2] = {band.L, band.R};
            stage->SetupDynamic(dynamics, type, f, g, designGain, row, frequency, channels, sampleRate, q, width,
                                order, flags, detectorFrequency, detectorQ, detectorWidth);
            if (gainType)
            {
                // Units are found by stage index, so the count must reach past this stage even
                // when stages before it have no dynamics.
                dynamicsUnitCount = index + 1;
                try
                {
                    dynamicsUnits[index]->SetupDetector(detectorSettings);
                }
                catch (...)
                {
                    // The unit keeps its previous detector settings.
                }
            }
            ++sectionCount;
        }
        // Each step scales both gains by the depth: 12 dB at a depth of 0.5 becomes 6, then 3.
        f *= band.Harmonics.Depth;
        g *= band.Harmonics.Depth;
        if (std::abs(f) < kHarmonicEnd && std::abs(g) < kHarmonicEnd)
            break;
        if (band.Harmonics.Linear)
        {
            // Linear spacing gives multiples of the band frequency: 100 Hz is followed by 200 and
            // 300 Hz. The power form agrees with this at a ratio of 2, where its exponent is 1.
            frequency = octave ? f0 * (i + 2) : f0 * std::pow(double(i + 2), ratio / 2.0);
            // Linear harmonics lie closer together in pitch as they rise, so they are narrowed: Q
            // 1 becomes 2.9, then 4.61. The width shrinks by the same ratio, which needs the old
            // q, so q is replaced last.
            const double nextQ = 0.9 * q + 2.0;
            width = std::max(0.0, width * q / nextQ);
            q = nextQ;
        }
        else
        {
            // Otherwise each harmonic is a fixed interval above the one before: 100, 200, 400 Hz
            // for 12 semitones. The Q stays the same.
            frequency = octave ? 2.0 * frequency : frequency * ratio;
        }
        // A filter cannot be placed at or above half the sample rate, and higher harmonics would
        // lie further up, so the series ends; a NaN frequency ends it too.
        if (!(frequency < sampleRate / 2.0))
            break;
        // With HarmonicsByFundamental the detector stays at the band's own frequency, Q and width,
        // so the harmonics follow the level there.
        if (!dynamics.HarmonicsByFundamental)
        {
            detectorFrequency = frequency;
            detectorQ = q;
            detectorWidth = width;
        }
    }
}

const float* YIntegratedEqualizer::ApplyDetectorBandPass(YBandStage& stage, YBandDetectorState& state,
                                                         const float* source, int32_t sampleCount) noexcept
{
    // With both filters off the source itself is returned without a copy, so the caller must treat
    // the result as read-only.
    if (!stage.DetectorHighPassOn && !stage.DetectorLowPassOn)
        return source;
    if (stage.DetectorHighPassOn)
    {
        YCascadeKernels::BiquadProcessFloat(stage.DetectorHighPass, state.highPassState, source, detectorScratch,
                                            sampleCount);
        source = detectorScratch;
    }
    // Reads the high-pass result when there is one, in place, else the source. The result lies in
    // the shared scratch and lasts until the next call, so each channel must use it before the
    // next one is filtered.
    if (stage.DetectorLowPassOn)
        YCascadeKernels::BiquadProcessFloat(stage.DetectorLowPass, state.lowPassState, source, detectorScratch,
                                            sampleCount);
    return detectorScratch;
}

void YIntegratedEqualizer::ProcessBandDynamics(YObjectArray<YEqualizerChannelState>& states, float* x,
                                               int32_t sampleCount, int32_t channel, int32_t stageIndex,
                                               float& extreme) noexcept
{
    YBandStage& stage = *stages[stageIndex];
    YBandDetectorState& detector = *states[channel]->DetectorStates[stageIndex];
    YDynamicsProcessor& unit = *dynamicsUnits[stageIndex];
    const int32_t n = sampleCount;

    // Delaying the detector signal makes the gain react later; the audio itself is not delayed.
    if (stage.DelaySamples >= 1)
    {
        // The ring was sized off the audio thread; a longer delay waits for that sizing.
        if (stage.DelaySamples <= detector.delay.GetStorageCount())
            detector.delay.ResetLength(stage.DelaySamples);
        if (detector.delay.GetLength() >= 1)
            detector.delay.ProcessInPlace(x, n);
    }
    // The attacks are taken from x before DetectLevel replaces it with the level.
    if (stage.TransientOn)
        stage.Transient.ProcessAttacks(x, transientScratch, n, true);

    unit.DetectLevel(detector.level, x, n);
    // A non-finite input must not stay in the detector for good.
    if (!std::isfinite(F::Envelope(detector.level)) || !std::isfinite(F::Average(detector.level)))
    {
        unit.ResetDetectorState(detector.level);
        platform::ZeroFloats(x, n);
    }

    // Applied before the mix below, so the level gain does not scale the transient part.
    if (stage.LevelGainOn)
        platform::MultiplyByConstantInPlace(stage.LevelGainFactor, x, n);
    if (stage.TransientOn)
    {
        const float m = stage.TransientMix;
        const float keep = 1.0f - m;
        // A mix of 0.25 takes three quarters of the level and one quarter of the attack signal.
        for (int32_t i = 0; i < n; ++i)
            x[i] = x[i] * keep + transientScratch[i] * m;
    }

    const float th = stage.ThresholdValue;
    switch (stage.Shape)
    {
    case kDynamicsShapeLogarithmic:
    {
        // The small offset keeps the logarithm finite in silence: the lowest value is about -34.5.
        platform::AddConstantInPlace(1e-15f, x, n);
        platform::NaturalLogarithm(x, x, n);
        // Maps the threshold to 0 and a log level of 0 to 1. With th at -4, a log level of -1
        // gives 3 * 0.25 = 0.75, and anything above 0 stays at 1.
        const float scale = -1.0f / th;
        for (int32_t i = 0; i < n; ++i)
            x[i] = std::min(std::max((x[i] - th) * scale, 0.0f), 1.0f);
        break;
    }
    case kDynamicsShapeSquared:
        // The root is taken first, then the threshold step of the linear shape applies to the
        // result.
        platform::SquareRootInPlace(x, n);
        [[fallthrough]];
    case kDynamicsShapeLinear:
        // What is left is the amount above the threshold: 0.6 with a threshold of 0.2 gives 0.4. A
        // threshold near 0 skips the subtraction.
        if (th > 1e-5f)
            for (int32_t i = 0; i < n; ++i)
                x[i] = std::max(x[i] - th, 0.0f);
        break;
    default:
        break;
    }

    // The curve sees the level after the threshold and before the depth turns it into dB.
    if (stage.GainShapeOn)
        stage.GetGainShape().EvaluateBuffer(x, x, n);

    const float scaled = static_cast<float>(stage.DepthScaled);
    const float limit = static_cast<float>(stage.DepthLimit);
    float found = 0.0f;
    // The sign of the depth decides which side the limit lies on. With a scaled depth of 12 and a
    // limit of 6, levels of 0.3 and 0.7 give 3.6 and 6 dB.
    if (stage.DepthScaled >= 0.0)
    {
        found = -3.4e38f;
        for (int32_t i = 0; i < n; ++i)
        {
            float v = x[i] * scaled;
            // NaN is the one value that differs from itself; it becomes a gain change of 0 so that
            // it cannot reach the filters.
            v = v == v ? std::min(v, limit) : 0.0f;
            x[i] = v;
            found = std::max(found, v);
        }
    }
    else
    {
        found = 3.4e38f;
        for (int32_t i = 0; i < n; ++i)
        {
            float v = x[i] * scaled;
            // For a negative range the limit is the lowest gain allowed, so the larger value is
            // kept and the most negative one is reported.
            v = v == v ? std::max(v, limit) : 0.0f;
            x[i] = v;
            found = std::min(found, v);
        }
    }
    // The caller adds the static gain and keeps the sum as the gain that the next rebuild designs
    // from.
    extreme = found;
}

void YIntegratedEqualizer::ProcessBlock(const float* const* inputs, const float* const* sideChain,
                                        float* const* outputs, int32_t sampleCount, int32_t channels) noexcept
{
    ProcessBands(channelStates, inputs, sideChain, outputs, sampleCount, channels);
    ProcessAfterBands(outputs, sampleCount, std::min(channels, channelStates.Count()));
}

void YIntegratedEqualizer::ProcessBands(YObjectArray<YEqualizerChannelState>& states, const float* const* inputs,
                                        const float* const* sideChain, float* const* outputs, int32_t sampleCount,
                                        int32_t channels) noexcept
{
    const int32_t n = sampleCount;
    const int32_t channelTotal = std::max(std::min({channels, states.Count(), kMaxChannels}), 0);
    // Channels without a channel state pass through unchanged.
    for (int32_t c = channelTotal; c < channels && n > 0; ++c)
        if (inputs[c] != outputs[c])
            platform::CopyFloats(inputs[c], outputs[c], n);
    if (n <= 0 || channelTotal <= 0)
    {
        // An empty block also counts as seen.
        blockSeen = true;
        return;
    }
    int32_t stageCount = std::min(sectionCount, stages.Count());

    // The input as it came in, for stages that measure it, when the output overwrites it.
    const float* input[kMaxChannels];
    for (int32_t c = 0; c < channelTotal; ++c)
        input[c] = inputs[c];
    alignas(32) float inputStack[kStackChannels * kStackSamples];
    // A side-chain stage detects from the input when the owner has no side-chain buffers.
    const bool measured = inputMeasured || (sideChainMeasured && sideChain == nullptr);
    // Channel 0 decides for the whole block whether it runs in place. Without a copy the input
    // pointers stay valid, because the outputs are separate buffers.
    const bool copyInput = measured && stageCount > 0 && inputs[0] == outputs[0];
    // When no copy is needed it asks for no pieces, so neither the pool nor the stack array is
    // used.
    BlockBuffers inputCopy(inputStack, copyInput ? kStackChannels * kStackSamples : 0, copyInput ? channelTotal : 0,
                           n);
    if (copyInput && inputCopy.IsValid())
    {
        for (int32_t c = 0; c < channelTotal; ++c)
        {
            platform::CopyFloats(inputs[c], inputCopy.Piece(c), n);
            input[c] = inputCopy.Piece(c);
        }
    }

    for (int32_t c = 0; c < channelTotal; ++c)
    {
        YEqualizerChannelState& state = *states[c];
        const float* source = inputs[c];
        bool ran = false;
        if (highPassEnabled)
        {
            // Writes to the output, and the low-pass then continues from there; with neither
            // filter on, the input is copied. Either way the band stages below can work in place
            // on the outputs.
            highPassSections.Process(state.highPassStates, source, outputs[c], n);
            source = outputs[c];
            ran = true;
        }
        if (lowPassEnabled)
        {
            lowPassSections.Process(state.lowPassStates, source, outputs[c], n);
            ran = true;
        }
        if (!ran && inputs[c] != outputs[c])
            platform::CopyFloats(inputs[c], outputs[c], n);
    }

    // Stage indices without channel state run nothing; dynamic ones without detectors run static.
    int32_t dynamicLimit = dynamicsUnitCount;
    for (int32_t c = 0; c < channelTotal; ++c)
    {
        // The smallest number of records among the channels applies to all of them, since a stage
        // runs its channels together.
        stageCount = std::min(stageCount, states[c]->SectionStates.Count());
        dynamicLimit = std::min(dynamicLimit, states[c]->DetectorStates.Count());
    }
    if (stageCount > 0)
        RunStages(states, input, sideChain, outputs, n, channelTotal, stageCount, dynamicLimit);

    for (int32_t c = 0; c < channelTotal; ++c)
    {
        YEqualizerChannelState& state = *states[c];
        // Stage indices that no longer run start from silence when they run again.
        for (int32_t s = stageCount; s < std::min(state.activeStages, state.SectionStates.Count()); ++s)
            state.SectionStates[s]->clearedFor = -1;
        state.activeStages = stageCount;
        // The buffer belonged to RunStages and is gone by now.
        state.DetectorBuffer = nullptr;
    }
    blockSeen = true;
}

void YIntegratedEqualizer::RunStages(YObjectArray<YEqualizerChannelState>& states, const float* const* input,
                                     const float* const* sideChain, float* const* outputs, int32_t n,
                                     int32_t channelTotal, int32_t stageCount, int32_t dynamicLimit) noexcept
{
    alignas(32) float workStack[4 * kStackSamples];
    BlockBuffers work(workStack, 4 * kStackSamples, 4, n);
    alignas(32) float detectorStack[kStackChannels * kStackSamples];
    BlockBuffers detectorBuffers(detectorStack, kStackChannels * kStackSamples, channelTotal, n);
    // Without work memory no band runs, and the outputs keep the signal as the high-pass and
    // low-pass left it.
    if (!work.IsValid() || !detectorBuffers.IsValid())
        return;
    // First the linked detector signal, then the level, and finally the gain in dB for each
    // sample.
    float* a = work.Piece(0);
    float* b = work.Piece(1);
    detectorScratch = work.Piece(2);
    transientScratch = work.Piece(3);
    // Each channel needs a detector signal of its own, as linking reads those of the other
    // channels after all have been made.
    for (int32_t c = 0; c < channelTotal; ++c)
        states[c]->DetectorBuffer = detectorBuffers.Piece(c);

    YBandSectionStates* sectionStates[kMaxChannels];
    float* channelBuffersOut[kMaxChannels];
    const bool stereo = channelTotal == 2;

    // The stages run in series: each one filters what those before it left in the outputs, and by
    // default its detector listens to that signal too.
    for (int32_t s = 0; s < stageCount; ++s)
    {
        YBandStage& stage = *stages[s];
        for (int32_t c = 0; c < channelTotal; ++c)
            sectionStates[c] = states[c]->SectionStates[s];

        // These stages run one design at a fixed gain and need no detector; this also covers
        // dynamic stages that lack a unit or detector record.
        if (!stage.Dynamic || stage.Plain || s >= dynamicLimit)
        {
            for (int32_t c = 0; c < channelTotal; ++c)
                if (stage.IsOn(c))
                    stage.Sections[0].Process(*sectionStates[c], outputs[c], outputs[c], n);
            continue;
        }

        // Detector signals: filtered and squared, per channel.
        for (int32_t c = 0; c < channelTotal; ++c)
        {
            YBandDetectorState& detector = *states[c]->DetectorStates[s];
            const float* source = outputs[c];
            // The side chain goes first; a side-chain stage whose channel has no buffer falls back
            // to the equalizer's input.
            if (stage.SideChain && sideChain != nullptr && sideChain[c] != nullptr)
                source = sideChain[c];
            else if (stage.InputMeasurement || stage.SideChain)
                source = input[c];
            const float* filtered = ApplyDetectorBandPass(stage, detector, source, n);
            float* signal = states[c]->DetectorBuffer;
            if (stage.Mode == kDetectorEntireSpectrum)
            {
                platform::Square(filtered, signal, n);
            }
            else
            {
                stage.DetectorFilter.Process(detector.filterStates, filtered, signal, n);
                // Squaring gives the power, which adds up across channels whatever their phase.
                platform::SquareInPlace(signal, n);
            }
        }

        const double k = stage.LinkChannels;
        // A full link needs one detector and one gain curve for all channels; a grid gives each
        // channel its own weights and so rules it out.
        const bool fullyLinked = channelTotal < 2 || (!stage.LinkGridEnabled && std::abs(k - 1.0) < kEpsilon);
        // Without a matching row the gains still apply; they are just not kept for the next
        // rebuild.
        double* row = s < channelBufferRows && channelBuffers[s]->Count() >= channelTotal ? channelBuffers[s]->Data()
                                                                                         : nullptr;
        const float staticGain = static_cast<float>(stage.StaticGain);
        if (fullyLinked)
        {
            platform::CopyFloats(states[0]->DetectorBuffer, a, n);
            for (int32_t c = 1; c < channelTotal; ++c)
                platform::AddInPlace(states[c]->DetectorBuffer, a, n);
            // Brings the sum to twice the mean, so the threshold means the same for any channel
            // count. At a power of 0.5 per channel, mono gives 0.5 * 2, stereo 0.5 + 0.5 and four
            // channels 2 * 0.5: 1 each time.
            if (channelTotal != 2)
                platform::MultiplyByConstantInPlace(2.0f / static_cast<float>(channelTotal), a, n);
            float extreme = 0.0f;
            // The linked signal uses the detector of channel 0; those of the other channels are
            // not advanced.
            ProcessBandDynamics(states, a, n, 0, s, extreme);
            if (row != nullptr)
                for (int32_t c = 0; c < channelTotal; ++c)
                    row[c] = extreme + stage.StaticGain;
            // Added after the extreme is taken, so the stored gain does not count it twice.
            platform::AddConstantInPlace(staticGain, a, n);
            YBandFilterDesign& design = stage.Sections[0];
            // The detector has heard both sides by now; only the side that is switched on is
            // filtered.
            if (stereo && !(stage.ChannelOn[0] && stage.ChannelOn[1]))
            {
                for (int32_t c = 0; c < 2; ++c)
                    if (stage.ChannelOn[c])
                        design.ProcessModulated(&sectionStates[c], &outputs[c], n, 1, a, b);
            }
            else
            {
                for (int32_t c = 0; c < channelTotal; ++c)
                    channelBuffersOut[c] = outputs[c];
                design.ProcessModulated(sectionStates, channelBuffersOut, n, channelTotal, a, b);
            }
            continue;
        }

        const bool unlinked = std::abs(k) < kEpsilon;
        // The weights of one channel add up to 2 for any k. In stereo a link of 0.5 gives 1.5 and
        // 0.5, a link of 0 gives 2 and 0, and a link near 1 approaches the plain sum of the full
        // link.
        const float own = static_cast<float>(2.0 * (1.0 - k + k / channelTotal));
        const float other = static_cast<float>(2.0 * k / channelTotal);
        for (int32_t c = 0; c < channelTotal; ++c)
        {
            // A side that is off keeps its audio, detector and stored gain, yet its signal still
            // counts towards the other side's sum.
            if (stereo && !stage.IsOn(c))
                continue;
            if (unlinked)
            {
                platform::MultiplyByConstant(states[c]->DetectorBuffer, 2.0f, a, n);
            }
            else
            {
                const YArray<float>* gridRow =
                    stage.LinkGridEnabled && c < stage.LinkGrid.Count() ? stage.LinkGrid[c] : nullptr;
                auto weight = [&](int32_t d, float base) {
                    if (gridRow == nullptr || d >= gridRow->Count())
                        return base;
                    const float cell = (*gridRow)[d];
                    // The cell is squared because it weighs an amplitude while the signals are
                    // powers: 0.5 leaves a quarter. A missing row or cell keeps the uniform
                    // weight.
                    return base * cell * cell;
                };
                platform::MultiplyByConstant(states[c]->DetectorBuffer, weight(c, own), a, n);
                for (int32_t d = 0; d < channelTotal; ++d)
                {
                    if (d == c)
                        continue;
                    const float wd = weight(d, other);
                    const float* signal = states[d]->DetectorBuffer;
                    for (int32_t i = 0; i < n; ++i)
                        a[i] += wd * signal[i];
                }
            }
            float extreme = 0.0f;
            // Each channel runs its own detector here, so the channels can move apart.
            ProcessBandDynamics(states, a, n, c, s, extreme);
            if (row != nullptr)
                row[c] = extreme + stage.StaticGain;
            platform::AddConstantInPlace(staticGain, a, n);
            // The design belongs to this channel, because its gain differs from that of the
            // others.
            stage.DesignFor(c).ProcessModulated(&sectionStates[c], &outputs[c], n, 1, a, b);
        }
    }
    // Both pointed into a buffer that ends with this call.
    detectorScratch = nullptr;
    transientScratch = nullptr;
}

} // namespace corvale
