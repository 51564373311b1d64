/*
 * Renders one period of a periodic signal into a table of N samples with guard samples around it,
 * either by mixing and warping waveforms or from a harmonic spectrum. Edits go to the edited
 * settings; CommitState copies them to the rendering copies under renderLock, and Update renders
 * those into the idle one of two tables and publishes it by storing its slot number. Once
 * RenderOnWorker has run, a commit also takes a snapshot, RenderSnapshot renders it on the worker,
 * and a block or a waiting Update swaps the result in. Working memory comes from a process-wide
 * pool of render sets taken without a lock. New generators start on one shared table of the
 * default settings and make tables of their own at their first commit.
 */
#include "generators/YSignalGenerator.h"

#include "audiofiles/YSampleBuffer.h"
#include "core/numbers/YCurveSegmentFit.h"
#include "core/strings/YFormatter.h"
#include "core/numbers/YRandomGenerator.h"
#include "core/threads/YScopedLock.h"
#include "dsp/kernels/YVectorKernels.h"
#include "io/store/YStoreContext.h"
#include "generators/YSignalShapeTables.h"
#include "module/YSharedResources.h"
#include "module/YTaskScheduler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <type_traits>

namespace corvale
{

namespace
{

constexpr int32_t N = YSignalGenerator::kTableSize;
// Indices wrap with & kMask, which works only while N is a power of two. The literals 8191, 4095
// and 4096 further down also fit only N = 8192, so the table size cannot be changed here alone.
constexpr int32_t kMask = N - 1;
// A table block: one guard sample, the period, two guard samples.
constexpr int32_t kTableBlock = N + 3;
// The steepest smoothing kernel: 256 samples each side.
constexpr double kMaxSmoothingWidth = 256.0;
// Evaluators are reserved for curves of this many points at construction.
constexpr int32_t kReservedCurvePoints = 64;
// A commit's render waits behind growth work, above waveforms and resource writing.
constexpr int32_t kRenderPriority = 3;
// Numbers the generators for the shared render sets' evaluators.
constinit std::atomic<uint64_t> renderUsers{0};

// The table of the default settings with its guards, shared by the generators that hold a share
// (every one made while it exists); the last share frees it. Nothing registered at exit.
constinit std::mutex defaultTableLock;
// A mutex with a destructor that does work would be registered for destruction at exit, so the
// build stops on a platform that has one.
static_assert(std::is_trivially_destructible_v<std::mutex>);
// Points at sample 0, one float past the start of its block, so that index -1 is the leading
// guard. It is read and written only under defaultTableLock, as are the two values below.
float* defaultTable = nullptr;
// What the default render returned as its morph fraction, kept for the generators that take the
// table without rendering.
double defaultMorphFraction = 0.0;
int32_t defaultTableShares = 0;

// Weights by semitone above the fundamental, modulo the octave. Harmonic 3 lies 19.02 semitones
// up, which rounds to 19, and 19 % 12 = 7 picks 0.8.
constexpr double kConsonance[12] = {1.0, 0.1, 0.6, 0.3, 0.3, 0.5, 0.15, 0.8, 0.15, 0.4, 0.45, 0.2};

// Linear interpolation of a period at a position (wrapping).
inline float ReadWrapped(const float* w, double position)
{
    // Far or unusable positions (from extreme stored settings) are brought into one period first.
    if (!std::isfinite(position))
        position = 0.0;
    else if (std::abs(position) >= 1e15)
        position = std::fmod(position, static_cast<double>(N));
    // Floor rather than truncation keeps the fraction in [0, 1) for negative positions: -0.25
    // gives base -1 and fraction 0.75, a point between the last sample and the first.
    const double base = std::floor(position);
    const float fraction = static_cast<float>(position - base);
    const int64_t i = static_cast<int64_t>(base);
    // Both indices are masked, so the guard samples are not needed and a plain period of N floats
    // will do. An index of -1 becomes 8191.
    const float a = w[i & kMask];
    const float b = w[(i + 1) & kMask];
    return a + fraction * (b - a);
}

// The harmonics generator's own random sequence (64-bit, seeded per render).
class YHarmonicsRandom
{
public:
    // Unsigned arithmetic wraps modulo 2^64, so a seed always gives the same sequence. Seed 0
    // gives state 0, which the added constant in Next moves on from.
    explicit YHarmonicsRandom(uint64_t seed) noexcept : state((seed * 0xABCDEF12ULL + 0xABCDEF12ULL) * seed) {}
    // Advances, then answers state / 2^64 in [0, 1).
    double Next() noexcept
    {
        state = state * 214013ULL + 2531011ULL;
        if (state == ~uint64_t(0))
            state = 0;
        return static_cast<double>(state) * 0x1.0p-64;
    }

private:
    uint64_t state;
};

constexpr uint64_t kSignalGeneratorDefaultSeed = 0x6A09E667u;

// The framework's shared 48-bit sequence as unit and bipolar draws.
double UnitDraw() noexcept
{
    const uint32_t r = YRandomGenerator::DrawUInt32();
    // The largest draw divided by 2^32 - 1 would be exactly 1.0. It is folded to 0.0, so the
    // result stays in [0, 1).
    return r == 0xFFFFFFFFu ? 0.0 : r / 4294967295.0;
}

double BipolarDraw() noexcept
{
    const uint32_t r = YRandomGenerator::DrawUInt32();
    // Here the largest draw would give +1.0, so it becomes -1.0 and the range is [-1, 1).
    return r == 0xFFFFFFFFu ? -1.0 : 2.0 * r / 4294967295.0 - 1.0;
}

double Clamp(double value, double low, double high, double fallback)
{
    // std::clamp would let a NaN through, since its comparisons with NaN are false. Infinities
    // also take the fallback, not the nearer bound.
    if (!std::isfinite(value))
        return fallback;
    return std::clamp(value, low, high);
}

// Answers 0 for an empty range. A NaN sample is passed over because std::max(peak, NaN) keeps
// peak, while an infinity is returned as the peak.
float PeakOf(const float* data, int32_t count)
{
    float peak = 0.0f;
    for (int32_t i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(data[i]));
    return peak;
}

void ResetStraightLine(YEnvelope& curve, double low, double high)
{
    // Both axes get the same range, so the straight line leaves a value as it is: 0 to 1 for the
    // transform curve's positions, -1 to 1 for the amplitude curve's samples.
    curve.minX = low;
    curve.maxX = high;
    curve.minY = low;
    curve.maxY = high;
    curve.Reset(low, high);
    curve.Update();
}

} // namespace

std::atomic<bool> YSignalGenerator::ShowHighlightPosition{true};

// ---------------------------------------------------------------------------------------------
// Settings records

void YSignalGenerator::ShapeSettings::Reset() noexcept
{
    // With zero depths and amounts the mix is this one wave, and ApplyOperations passes over its
    // time warps, added harmonics and smoothing.
    position = YSignalShapeTables::kSinePosition;
    envelopeDepth = 0.0;
    stepDepth = 0.0;
    smoothness = 0.0;
    sampleDepth = 0.0;
    Phase = 0.0;
    Skew = 0.0;
    FullSkew = 0.0;
    Halve = 0.0;
    for (int32_t h = 0; h < kAddedHarmonics; ++h)
    {
        harmonics[h] = 0.0;
        harmonicPhases[h] = 0.0;
    }
    // Alternating signs: with flat steps and the default StepCount of 8 this draws four cycles of
    // a square wave per period.
    for (int32_t i = 0; i < kMaxSteps; ++i)
        steps[i] = (i & 1) == 0 ? 1.0 : -1.0;
    PostEnable = false;
    PostWrap = false;
    PostScale = 1.0;
    PostAdd = 0.0;
}

void YSignalGenerator::HarmonicsSettings::Reset() noexcept
{
    for (int32_t k = 0; k < kHarmonicCount; ++k)
    {
        // Only the fundamental sounds, which renders as a single sine.
        magnitudes[k] = k == 0 ? 1.0f : 0.0f;
        phases[k] = 0.0f;
    }
    ResetGenerator();
}

void YSignalGenerator::HarmonicsSettings::ResetGenerator() noexcept
{
    // Only the generator's parameters are set; the magnitudes and phases stay as they are until
    // GenerateHarmonicsLocked runs.
    Harmonicity = 0.5;
    Slope = -0.5;
    Fullness = 0.5;
    FundamentalMinimum = 0.75;
    SampleRatio = 1.0;
    Sharpen = 0.0;
    Noise = 0.0;
    Clean = 0.0;
    Compress = 0.0;
    Harmonize = 0.0;
}

void YSignalGenerator::HarmonicsSettings::LimitGenerator() noexcept
{
    // The last argument replaces a value that is not finite, and it equals the default in
    // ResetGenerator, so the two lists have to be changed together. The ranges also bound the
    // formulas in GenerateHarmonicsLocked, such as the exponents there.
    Harmonicity = Clamp(Harmonicity, -1.0, 1.0, 0.5);
    Slope = Clamp(Slope, -1.0, 1.0, -0.5);
    Fullness = Clamp(Fullness, 0.0, 1.0, 0.5);
    FundamentalMinimum = Clamp(FundamentalMinimum, 0.0, 1.0, 0.75);
    SampleRatio = Clamp(SampleRatio, 0.0, 1.0, 1.0);
    Sharpen = Clamp(Sharpen, -1.0, 1.0, 0.0);
    Noise = Clamp(Noise, 0.0, 1.0, 0.0);
    Clean = Clamp(Clean, 0.0, 1.0, 0.0);
    Compress = Clamp(Compress, 0.0, 1.0, 0.0);
    Harmonize = Clamp(Harmonize, 0.0, 1.0, 0.0);
}

// ---------------------------------------------------------------------------------------------
// Construction

YSignalGenerator::RenderSet::RenderSet() : memory(new float[3 * N + 8]), fft(true)
{
    // 32-byte alignment for the vector kernels.
    float* base = memory.get();
    // A float pointer moves 4 bytes at a time, so at most seven steps reach a multiple of 32, and
    // the 8 spare floats in the allocation cover them.
    while ((reinterpret_cast<uintptr_t>(base) & 31) != 0)
        ++base;
    w0 = base;
    // N floats are 32768 bytes, a multiple of 32, so the second and third buffers are aligned as
    // soon as the first one is.
    w1 = base + N;
    w2 = base + 2 * N;
    fft.SetSize(N);
    // Room for the widest kernel, so that later widths reuse its memory and transform; the
    // spectrum of the kernel in use is built when the smoothing first runs.
    smoothing.SetWidth(kMaxSmoothingWidth);
    smoothing.Reserve(N);
    Reserve(kReservedCurvePoints, kReservedCurvePoints, kReservedCurvePoints);
}

void YSignalGenerator::RenderSet::Reserve(int32_t customPoints, int32_t transformPoints, int32_t amplitudePoints)
{
    customEvaluator.Reserve(customPoints);
    transformEvaluator.Reserve(transformPoints);
    amplitudeEvaluator.Reserve(amplitudePoints);
    // The counts are noted only after the three calls above have succeeded. If one throws, the set
    // goes on reporting its smaller room and HasRoom does not overrate it.
    const int32_t points[3] = {customPoints, transformPoints, amplitudePoints};
    for (int32_t i = 0; i < 3; ++i)
        reservedPoints[i] = std::max(reservedPoints[i], points[i]);
}

// The idle render sets of the process, in slots taken and given back without a lock (an audio
// thread's Update may take one), and the evaluator room the generators' curves asked for. Plain
// atomics, so that nothing is registered to run at exit; the sets are freed with the shared
// resources.
struct YSignalGenerator::RenderSetPool
{
    static constexpr int32_t kIdleSlots = 16;

    static RenderSetPool& Get() noexcept
    {
        // Constant initialisation leaves nothing to do on the first call, so even an audio thread
        // may be the first to get here.
        static constinit RenderSetPool pool;
        return pool;
    }

    // With roomOnly, a set below the room is left idle: it was borrowed while the room grew, and
    // filling its evaluators could allocate.
    RenderSet* TakeIdle(bool roomOnly = false) noexcept
    {
        for (std::atomic<RenderSet*>& slot : idle)
        {
            // A plain load passes over empty slots without writing to them. Another thread can
            // still empty the slot before the exchange, which is why the exchanged pointer is
            // tested again.
            if (slot.load(std::memory_order_relaxed) == nullptr)
                continue;
            RenderSet* set = slot.exchange(nullptr, std::memory_order_acq_rel);
            if (set == nullptr)
                continue;
            if (!roomOnly || HasRoom(*set))
                return set;
            Give(set);
        }
        return nullptr;
    }

    bool HasRoom(const RenderSet& set) const noexcept
    {
        // A set qualifies only if it has the room for each of the three curves, as one short
        // evaluator is enough to cause an allocation during a render.
        for (int32_t i = 0; i < 3; ++i)
            if (set.reservedPoints[i] < room[i].load(std::memory_order_relaxed))
                return false;
        return true;
    }

    // With mayMake false this makes no set and grows none, and answers null when no idle set has
    // the room. With mayMake true it answers a set with at least the current room, or throws.
    RenderSet* Take(bool mayMake)
    {
        RenderSet* set = TakeIdle(!mayMake);
        if (!mayMake)
            return set;
        if (set == nullptr)
        {
            // Registered before the set exists, so a throw here leaves no set behind.
            YSharedResources::AddReleaseHook(&Release);
            set = new RenderSet();
        }
        try
        {
            set->Reserve(room[0].load(std::memory_order_relaxed), room[1].load(std::memory_order_relaxed),
                         room[2].load(std::memory_order_relaxed));
        }
        catch (...)
        {
            // Nobody owns the set yet at this point, so it goes back to the pool before the
            // exception travels on.
            Give(set);
            throw;
        }
        return set;
    }

    // More sets than slots (more renders at once than ever before) are freed.
    void Give(RenderSet* set) noexcept
    {
        for (std::atomic<RenderSet*>& slot : idle)
        {
            // A failed exchange overwrites expected with the pointer it found, so it has to be
            // null again for each slot.
            RenderSet* expected = nullptr;
            if (slot.compare_exchange_strong(expected, set, std::memory_order_acq_rel))
                return;
        }
        delete set;
    }

    // Raises the room to these point counts and grows the idle sets to it.
    void Reserve(const int32_t (&points)[3])
    {
        // Raises each count to the larger value without a lock; a failed exchange reloads seen. If
        // one thread asks for 80 and another for 100, the room ends at 100 in either order. It is
        // raised before the sets are collected, so a set that is out on loan now is measured
        // against the new room when it is next taken.
        for (int32_t i = 0; i < 3; ++i)
        {
            int32_t seen = room[i].load(std::memory_order_relaxed);
            while (seen < points[i] && !room[i].compare_exchange_weak(seen, points[i], std::memory_order_relaxed))
            {
            }
        }
        // The idle sets are collected first and given back later. Giving each back at once would
        // put it into the first free slot, where the next TakeIdle would find the same set again.
        RenderSet* taken[kIdleSlots];
        int32_t count = 0;
        while (count < kIdleSlots && (taken[count] = TakeIdle()) != nullptr)
            ++count;
        // A set that fails to grow must not keep the others out of the pool, so the error waits
        // until each set has been given back.
        std::exception_ptr error;
        for (int32_t i = 0; i < count; ++i)
        {
            try
            {
                taken[i]->Reserve(room[0].load(std::memory_order_relaxed), room[1].load(std::memory_order_relaxed),
                                  room[2].load(std::memory_order_relaxed));
            }
            catch (...)
            {
                error = std::current_exception();
            }
            Give(taken[i]);
        }
        if (error != nullptr)
            std::rethrow_exception(error);
    }

    // Frees the idle sets; a borrowed one comes back later.
    static void Release() noexcept
    {
        // The exchange takes the pointer out before it is deleted, so a thread in TakeIdle gets
        // either the set or null, not a freed set.
        for (std::atomic<RenderSet*>& slot : Get().idle)
            delete slot.exchange(nullptr, std::memory_order_acq_rel);
    }

    std::atomic<RenderSet*> idle[kIdleSlots]{};
    // Starts at the counts that the RenderSet constructor reserves, so a new set has room from the
    // start. The counts only grow.
    std::atomic<int32_t> room[3]{kReservedCurvePoints, kReservedCurvePoints, kReservedCurvePoints};
};

// The borrowed set can be null only when mayMake is false, so such a caller has to test it before
// use, as Update does.
YSignalGenerator::BorrowedSet::BorrowedSet(bool mayMake) : set(RenderSetPool::Get().Take(mayMake)) {}

YSignalGenerator::BorrowedSet::~BorrowedSet()
{
    if (set != nullptr)
        RenderSetPool::Get().Give(set);
}

// The two smoothing widths serve renders that may run at the same time: entry 0 for Update and the
// worker, which exclude each other through renderLock, and entry 1 for RenderTo, RenderShape and
// RenderHarmonics under renderToLock.
YSignalGenerator::YSignalGenerator()
    : renderUser(renderUsers.fetch_add(1, std::memory_order_relaxed) + 1),
      smoothingWidths{kMaxSmoothingWidth, kMaxSmoothingWidth}, loadedSample(std::make_unique<YSampleBuffer>()),
      extractedPeriod(std::make_unique<YSampleBuffer>())
{
    InitSignalShapeTables();
    // Sets the defaults without rendering them. PublishDefaultTable relies on this, as it assumes
    // that the settings are still the defaults.
    Reset(false);
    PublishDefaultTable();
    presetManager.SetTarget(this, YString("YSignalGenerator"), nullptr, YString());
    presetManager.PresetLoaded.Subscribe(this, &YSignalGenerator::OnPresetLoaded);
}

YSignalGenerator::~YSignalGenerator()
{
    if (worker != nullptr)
    {
        // A queued render is dropped; a running one ends before the memory it renders goes.
        worker->scheduler.CancelTask(&worker->task, 0);
        worker->task.WaitUntilIdle();
    }
    UnsubscribeAll();
    // The share taken in the constructor is held until here, even if the generator has long had
    // tables of its own.
    if (sharedTable != nullptr)
        ReleaseDefaultTable();
}

// Takes one share of the table for the caller, who has to give it back through
// ReleaseDefaultTable.
const float* YSignalGenerator::ShareDefaultTable()
{
    {
        // The lock ends with this block. The constructor of the generator made below takes the
        // same mutex, and it would block on itself if the lock were still held.
        std::lock_guard hold(defaultTableLock);
        if (defaultTable != nullptr)
        {
            ++defaultTableShares;
            return defaultTable;
        }
    }
    // A generator renders the table first and holds a share of it while this one is taken.
    YSignalGenerator first;
    // Locals are destroyed in reverse order, so hold unlocks before the destructor of first takes
    // the mutex in ReleaseDefaultTable. By then the count is 2, and the share of first goes while
    // the caller's remains.
    std::lock_guard hold(defaultTableLock);
    ++defaultTableShares;
    return defaultTable;
}

void YSignalGenerator::ReleaseDefaultTable() noexcept
{
    std::lock_guard hold(defaultTableLock);
    if (--defaultTableShares == 0)
    {
        // The allocation starts at the guard before sample 0, so the pointer is moved back by one
        // before it is freed.
        delete[] (defaultTable - 1);
        defaultTable = nullptr;
    }
}

void YSignalGenerator::PublishDefaultTable()
{
    // Held during the render as well: a generator made meanwhile on another thread waits for the
    // finished table instead of rendering a second one.
    std::lock_guard hold(defaultTableLock);
    if (defaultTable == nullptr)
    {
        // The first generator renders the defaults itself and lends the result to the others.
        CommitState();
        Update();
        // A copy is needed because the generator's own tables are overwritten by its later
        // renders, while the shared one must not change as long as others read it.
        auto copy = std::make_unique<float[]>(kTableBlock);
        std::memcpy(copy.get(), GetTable() - 1, sizeof(float) * kTableBlock);
        defaultTable = copy.release() + 1;
        defaultMorphFraction = morphFraction.load(std::memory_order_relaxed);
    }
    else
    {
        // What CommitState and Update leave after the default settings, with the shared table.
        renderingShape = editedShape;
        renderingHarmonics = editedHarmonics;
        harmonicsDirty.store(false);
        morphFraction.store(defaultMorphFraction, std::memory_order_relaxed);
        // Counts as a commit that is already rendered: the committed and the published generation
        // end up equal, so nothing is left to render.
        const uint64_t generation = committedGeneration.fetch_add(1, std::memory_order_acq_rel) + 1;
        // Marks the shared table as the one in use. The next publication, by Update or
        // SwapInRender, stores a bare slot number and so drops this bit.
        tableSlots.store(kSharedBit, std::memory_order_release);
        RaisePublishedGeneration(generation);
        tableScale = 1.0;
        tableLength = 8192.0;
        changedEvent.PostOnceWithoutWaiting(&GetGlobalEventQueue(), YSignalGeneratorEventPayload{nullptr, this});
    }
    sharedTable = defaultTable;
    ++defaultTableShares;
}

const float* YSignalGenerator::GetCustomSample() const noexcept
{
    // A generator without a custom sample still answers a readable period of silence, so callers
    // need no null test.
    static constinit const float zeros[N] = {};
    return customSampleMemory != nullptr ? customSampleMemory.get() : zeros;
}

float* YSignalGenerator::CustomSampleForWriting()
{
    // Made at the first write, so generators without a custom sample do not carry the memory.
    // make_unique zeroes it, so a partly written sample is silent elsewhere.
    if (customSampleMemory == nullptr)
        customSampleMemory = std::make_unique<float[]>(N);
    return customSampleMemory.get();
}

void YSignalGenerator::MakeOwnTables()
{
    // Room for two blocks, one published and one idle, with both zeroed by the trailing (). Once
    // made they stay in place, so later commits do not move a table that is being read.
    if (tableMemory == nullptr)
        tableMemory.reset(new float[2 * kTableBlock]());
}

void YSignalGenerator::ResetCustomShape()
{
    customShape.IncreaseChangeCounter();
    customShape.minX = 0.0;
    customShape.maxX = 1.0;
    customShape.minY = -1.0;
    customShape.maxY = 1.0;
    customShape.Reset(0.0, 0.0);
    customShape.AddPoint(new YEnvelopePoint(0.25, 1.0, 0.0));
    customShape.AddPoint(new YEnvelopePoint(0.75, -1.0, 0.0));
    customShape.SortPoints();
    customShape.Update();
}

void YSignalGenerator::Reset(bool commitAndUpdate)
{
    mode = kShapeMode;
    Normalize = true;
    Invert = false;
    InterpolateShapeChanges = true;
    Interpolate10 = true;
    Assignable = true;
    ResetCustomShape();
    hasCustomSample = false;
    // Memory that was made earlier is kept and silenced, not freed.
    if (customSampleMemory != nullptr)
        std::memset(customSampleMemory.get(), 0, sizeof(float) * N);
    StepCount = 8;
    for (int32_t& type : StepTypes)
        type = 0;
    StepBaseLowest = true;
    StepQuantization = 1;
    Fundamental = 1.0;
    TransformEnable = false;
    AmplitudeTransformEnable = false;
    ResetStraightLine(transformCurve, 0.0, 1.0);
    ResetStraightLine(amplitudeCurve, -1.0, 1.0);
    editedShape.Reset();
    renderingShape.Reset();
    HarmonicCount = 32;
    // A fixed seed, so that every new generator draws the same harmonics; the seed is stored with
    // the settings, and the randomising action draws a new one.
    Seed = kSignalGeneratorDefaultSeed;
    SamplePosition = 0.2;
    SampleAveraging = 1.0;
    DetectionMode = kDetectAccurateByPitch;
    SampleAvailable = false;
    loadedSample->Clear();
    extractedPeriod->Clear();
    std::memset(sampleMagnitudes, 0, sizeof(sampleMagnitudes));
    std::memset(samplePhases, 0, sizeof(samplePhases));
    editedHarmonics.Reset();
    renderingHarmonics.Reset();
    // Without this the settings are back at their defaults, but the published table still holds
    // the previous render.
    if (commitAndUpdate)
    {
        CommitState();
        Update();
    }
}

void YSignalGenerator::CommitState()
{
    // The rendering copies are read by Update and the worker's render under the render lock.
    YScopedLock hold(renderLock);
    renderingShape = editedShape;
    renderingHarmonics = editedHarmonics;
    // The tables are made on the committing thread because Update(true), which a block calls, must
    // not allocate and gives up when they do not exist.
    MakeOwnTables();
    // Exactly one of the two branches raises the committed generation; TakeSnapshot does it
    // itself, so that the snapshot carries its own number.
    if (worker != nullptr)
        TakeSnapshot();
    else
        committedGeneration.fetch_add(1, std::memory_order_acq_rel);
    // Raised last, so whoever sees the flag finds the settings and their generation in place.
    updatePending.store(true, std::memory_order_release);
}

void YSignalGenerator::ReserveEvaluators()
{
    // To be called when a curve may have grown, since Update(true) takes only a set with enough
    // room. A custom curve of 100 points beside two short ones asks for 100, 64 and 64.
    const int32_t points[3] = {std::max(customShape.GetPointCount(), kReservedCurvePoints),
                               std::max(transformCurve.GetPointCount(), kReservedCurvePoints),
                               std::max(amplitudeCurve.GetPointCount(), kReservedCurvePoints)};
    RenderSetPool::Get().Reserve(points);
}

// ---------------------------------------------------------------------------------------------
// Update and preview

bool YSignalGenerator::Update(bool noWait)
{
    // A waiting call with a worker takes another path, which does not hold the owner's lock while
    // rendering.
    if (worker != nullptr && !noWait)
        return UpdateBesideBlocks();
    // The pointer is copied so that the unlock reaches the lock that was taken, even if the member
    // is changed in between.
    YLockable* held = lock;
    if (!held->Lock(!noWait, true, false))
        return false;
    // Unlocks on each way out, including an exception from the preparation of a curve.
    struct Unlock
    {
        YLockable* lock;
        ~Unlock() { lock->Unlock(true); }
    } unlock{held};
    // A worker's render in progress ends first: it shares Update's set.
    if (!renderLock.Lock(!noWait, true, false))
        return false;
    // The owner's lock comes first and renderLock second, and the destructors release them the
    // other way round. Code that needs both has to keep this order, or two threads could wait for
    // each other.
    Unlock unlockRender{&renderLock};
    // Without a commit since construction the generator may have no tables of its own yet.
    if (tableMemory == nullptr)
    {
        if (noWait)
            return false;
        MakeOwnTables();
    }
    // With noWait this answers null when no idle set has room for the curves, as a block cannot
    // wait for memory.
    const BorrowedSet set(!noWait);
    if (!set)
        return false;

    // Cleared only after the last refusal above. A call that gave up leaves the flag standing, and
    // the next block tries again.
    updatePending.store(false, std::memory_order_release);
    // The live settings hold every commit made so far.
    const uint64_t generation = committedGeneration.load(std::memory_order_acquire);
    const float* current = GetTable();
    const int32_t slot = TakeIdleSlot();
    float* idle = SlotTable(slot);
    const RenderInputs inputs = LiveInputs(*set, 0);
    if (mode == kHarmonicsMode)
    {
        // The exchange clears the flag, so the harmonics are drawn once per change. The variant
        // without locking is used because the locks are already held here.
        if (harmonicsDirty.exchange(false))
            GenerateHarmonicsLocked(renderingHarmonics);
        RenderHarmonicsWith(*set, inputs, renderingHarmonics, idle);
    }
    else if (mode == kShapeMode)
    {
        harmonicsDirty.store(false);
        morphFraction.store(RenderShapeWith(*set, inputs, renderingShape, idle), std::memory_order_relaxed);
    }
    else
    {
        // In any other mode the current period is carried over, so publishing the other slot
        // leaves the signal unchanged.
        std::memcpy(idle, current, sizeof(float) * N);
    }
    FillGuards(idle, Interpolate10);
    // The release store comes after the samples and guards are written, so a reader that sees the
    // new slot number also sees the finished table. The generation follows it, so it does not
    // announce a table that is not yet out.
    tableSlots.store(uint32_t(slot), std::memory_order_release);
    RaisePublishedGeneration(generation);
    // c0 = c1 = 1: kept for the table's readers.
    tableScale = 1.0;
    tableLength = 8192.0;
    changedEvent.PostOnceWithoutWaiting(&GetGlobalEventQueue(), YSignalGeneratorEventPayload{nullptr, this});
    return true;
}

void YSignalGenerator::FillGuards(float* out, bool interpolate) noexcept
{
    // Interpolation over four points at position 8191.5 reads samples 8190 to 8193, and the last
    // two are guards. With interpolation they continue the period from its start; without it they
    // repeat the nearest edge, so the ends are not blended across the wrap.
    if (interpolate)
    {
        out[-1] = out[N - 1];
        out[N] = out[0];
        out[N + 1] = out[1];
    }
    else
    {
        out[-1] = out[0];
        out[N] = out[N - 1];
        out[N + 1] = out[N - 1];
    }
}

int32_t YSignalGenerator::TakeIdleSlot() noexcept
{
    // With the ready bit cleared the block cannot swap, so the unpublished table stays idle.
    const uint32_t word = tableSlots.fetch_and(~kReadyBit, std::memory_order_acq_rel);
    // The exclusive or turns the published slot into the other one: 0 gives 1 and 1 gives 0. The
    // slot stays idle only while renderLock is held, as Update and RenderSnapshot do.
    return int32_t((word & kPublishedBit) ^ kPublishedBit);
}

void YSignalGenerator::RaisePublishedGeneration(uint64_t generation) noexcept
{
    // Only ever raises the number. A render of an older commit that finishes late cannot take back
    // a newer one, and the failed exchange reloads seen for the next comparison.
    uint64_t seen = publishedGeneration.load(std::memory_order_relaxed);
    while (seen < generation &&
           !publishedGeneration.compare_exchange_weak(seen, generation, std::memory_order_acq_rel, std::memory_order_relaxed))
    {
    }
}

// ---------------------------------------------------------------------------------------------
// Rendering on a worker

void YSignalGenerator::RenderOnWorker(YTaskScheduler* scheduler)
{
    // The step is made once: a later call returns here, even if it names another scheduler.
    if (worker != nullptr)
        return;
    YTaskScheduler* chosen = scheduler;
    if (chosen == nullptr)
    {
        // The render needs a thread to run on, so the main scheduler is given threads if it has
        // none yet.
        chosen = &YSharedResources::Get().GetMainScheduler();
        if (chosen->GetThreadCount() == 0)
            chosen->SetThreadCount(-1);
    }
    // Made before the lock is taken, so a throw here leaves the generator without a worker and
    // renderLock free.
    auto state = std::make_unique<WorkerState>(*this, *chosen);
    YScopedLock hold(renderLock);
    worker = std::move(state);
    // A commit made before there was a worker has no snapshot, and RenderSnapshot would find
    // nothing to do for it.
    if (IsUpdatePending())
        TakeSnapshot();
}

bool YSignalGenerator::UpdateBesideBlocks()
{
    // The owner's blocks play the published table while this renders the last commit into the
    // idle one, under the render lock only (the worker's lock): holding the owner's lock for the
    // render would make its blocks pass their input through. The finished table is swapped in
    // here when the owner's lock is free, and otherwise by the next block; the block that holds
    // the lock plays the previous table to its end.
    updatePending.store(false, std::memory_order_release);
    RenderSnapshot();
    YLockable* held = lock;
    // Only tried, not waited for. If a block holds the lock, the ready bit stays set and a later
    // block does the swap.
    if (held->Lock(false, true, false))
    {
        SwapInRender();
        held->Unlock(true);
    }
    // RenderSnapshot answers nothing and swallows exceptions, so the outcome is asked for
    // afterwards.
    return !IsCommitUnrendered();
}

bool YSignalGenerator::IsWorkerRenderBusy() const noexcept
{
    return worker != nullptr && worker->task.GetState() != YTask::kStateIdle;
}

void YSignalGenerator::TakeSnapshot()
{
    // Expects renderLock to be held and worker to be set. There is one snapshot, and a newer
    // commit overwrites it, so several commits in quick succession end in a single render of the
    // last one.
    if (worker->snapshot == nullptr)
        worker->snapshot = std::make_unique<Snapshot>();
    Snapshot& s = *worker->snapshot;
    // What Update writes into the settings it renders, written here, where the settings change.
    if (mode == kHarmonicsMode)
    {
        if (harmonicsDirty.exchange(false))
            GenerateHarmonicsLocked(renderingHarmonics);
        s.harmonics = renderingHarmonics;
    }
    else if (mode == kShapeMode)
    {
        harmonicsDirty.store(false);
        LimitShapeSettings(renderingShape, hasCustomSample);
        s.shape = renderingShape;
        const auto prepare = [](YEnvelopeEvaluator& evaluator, YEnvelope& curve, std::exception_ptr& error, bool used) {
            error = nullptr;
            // A curve that is switched off is not prepared, and its old error is already cleared,
            // so it cannot make this render fail.
            if (!used)
                return;
            try
            {
                evaluator.Prepare(curve, false, false);
            }
            catch (...)
            {
                // The commit itself does not fail on a bad curve. The exception is kept and thrown
                // again by PreparedCurve when the render needs that curve.
                error = std::current_exception();
            }
        };
        // These conditions have to match those under which RenderShapeWith and ApplyOperations ask
        // for a curve. If they differed, a render would read an evaluator left over from an
        // earlier commit.
        prepare(s.customEvaluator, customShape, s.curveErrors[0], renderingShape.envelopeDepth >= 1e-5);
        prepare(s.transformEvaluator, transformCurve, s.curveErrors[1], TransformEnable);
        prepare(s.amplitudeEvaluator, amplitudeCurve, s.curveErrors[2], AmplitudeTransformEnable);
    }
    s.mode = mode;
    s.normalize = Normalize;
    s.invert = Invert;
    s.interpolate10 = Interpolate10;
    s.hasCustomSample = hasCustomSample;
    // The samples are copied into memory of the snapshot's own, since the live sample may be
    // rewritten while the worker renders. The buffer is kept for later commits.
    if (hasCustomSample)
    {
        if (s.customSample == nullptr)
            s.customSample = std::make_unique<float[]>(N);
        std::memcpy(s.customSample.get(), GetCustomSample(), sizeof(float) * N);
    }
    s.stepCount = StepCount;
    std::memcpy(s.stepTypes, StepTypes, sizeof(StepTypes));
    s.stepBaseLowest = StepBaseLowest;
    s.fundamental = Fundamental;
    s.transformEnable = TransformEnable;
    s.amplitudeTransformEnable = AmplitudeTransformEnable;
    s.harmonicCount = HarmonicCount;
    // The number is taken while renderLock is held, so the settings above and their generation
    // belong together.
    s.generation = committedGeneration.fetch_add(1, std::memory_order_acq_rel) + 1;
    s.fresh = true;
}

void YSignalGenerator::RenderTask::Execute(YTaskScheduler&, YThread&) { generator.RenderSnapshot(); }

void YSignalGenerator::RenderSnapshot() noexcept
{
    YScopedLock hold(renderLock);
    // A snapshot is rendered once. A second run for the same commit, from the task or a waiting
    // Update, ends here.
    if (worker->snapshot == nullptr || !worker->snapshot->fresh)
        return;
    Snapshot& s = *worker->snapshot;
    // Cleared before the render, so a snapshot that throws is not tried again; only the next
    // commit brings a new attempt.
    s.fresh = false;
    // Update rendered the live settings since: they hold this commit.
    if (s.generation <= publishedGeneration.load(std::memory_order_acquire))
        return;
    const int32_t slot = TakeIdleSlot();
    float* out = SlotTable(slot);
    // Harmonics mode has no morph fraction, so the current one is kept for it.
    double fraction = morphFraction.load(std::memory_order_relaxed);
    try
    {
        const BorrowedSet set(true);
        const RenderInputs inputs = SnapshotInputs(s);
        if (s.mode == kHarmonicsMode)
            RenderHarmonicsWith(*set, inputs, s.harmonics, out);
        else if (s.mode == kShapeMode)
            fraction = RenderShapeWith(*set, inputs, s.shape, out);
        else
            std::memcpy(out, GetTable(), sizeof(float) * N);
    }
    catch (...)
    {
        // As an Update that throws: the table keeps the previous render.
        return;
    }
    FillGuards(out, s.interpolate10);
    // Both values are written before the ready bit is raised with release order, so SwapInRender
    // can read them without a lock once it has seen the bit.
    slotGeneration[slot] = s.generation;
    slotMorphFraction[slot] = fraction;
    // Only the ready bit is added; the published table stays the same until someone swaps.
    tableSlots.fetch_or(kReadyBit, std::memory_order_release);
}

void YSignalGenerator::SwapInRender() noexcept
{
    uint32_t word = tableSlots.load(std::memory_order_acquire);
    while ((word & kReadyBit) != 0)
    {
        // The new word is a bare slot number, so one exchange publishes the table and clears the
        // ready and shared bits.
        const uint32_t swapped = (word & kPublishedBit) ^ kPublishedBit;
        // TakeIdleSlot may clear the ready bit at the same moment. The exchange then fails, word
        // is reloaded without the bit, and the loop ends without a swap; a spurious failure simply
        // goes round again.
        if (tableSlots.compare_exchange_weak(word, swapped, std::memory_order_acq_rel, std::memory_order_acquire))
        {
            RaisePublishedGeneration(slotGeneration[swapped]);
            morphFraction.store(slotMorphFraction[swapped], std::memory_order_relaxed);
            changedEvent.PostOnceWithoutWaiting(&GetGlobalEventQueue(), YSignalGeneratorEventPayload{nullptr, this});
            return;
        }
    }
}

void YSignalGenerator::UpdateFromBlock(bool offline)
{
    WorkerState* state = worker.get();
    if (state == nullptr)
    {
        // Without a worker the block renders by itself, without waiting. If that is refused, the
        // pending flag stays and the next block tries again.
        if (IsUpdatePending())
            Update(true);
        return;
    }
    // The load comes first so that a block with nothing pending does no atomic write. The exchange
    // then makes sure that one request leads to one task.
    const bool requested =
        updatePending.load(std::memory_order_acquire) && updatePending.exchange(false, std::memory_order_acq_rel);
    if (offline)
    {
        // Offline the render runs within the call, so the commit takes effect in this very block
        // and does not depend on when the worker gets to it.
        if (IsCommitUnrendered())
            RenderSnapshot();
    }
    else if (requested)
    {
        // Refused while queued (that run takes the newest snapshot); a running render runs once
        // more. The task has no other follow-up, so this never throws; no lock, no allocation.
        state->scheduler.AddTask(&state->task, kRenderPriority, true);
    }
    // Reached in each block with a worker, so a render that finished since the last block is
    // picked up even when nothing new was requested.
    SwapInRender();
}

YSignalGenerator::RenderInputs YSignalGenerator::LiveInputs(RenderSet& set, int32_t renderKind) noexcept
{
    // The values are matched to the members of RenderInputs by position. A member added there has
    // to be added at the same place here and in SnapshotInputs. The null after the curves says
    // that no stored curve errors exist for a live render.
    return RenderInputs{Normalize,
                        Invert,
                        hasCustomSample,
                        GetCustomSample(),
                        StepCount,
                        StepTypes,
                        StepBaseLowest,
                        Fundamental,
                        TransformEnable,
                        AmplitudeTransformEnable,
                        HarmonicCount,
                        &set.customEvaluator,
                        &set.transformEvaluator,
                        &set.amplitudeEvaluator,
                        &customShape,
                        &transformCurve,
                        &amplitudeCurve,
                        nullptr,
                        set.curveUsers,
                        renderUser,
                        &smoothingWidths[renderKind]};
}

YSignalGenerator::RenderInputs YSignalGenerator::SnapshotInputs(Snapshot& s) noexcept
{
    // The three null curves make PreparedCurve use the evaluators as TakeSnapshot prepared them.
    // The sample pointer may be null here, which is fine because it is read only when
    // hasCustomSample is set. The smoothing width is the one Update uses, as both render under
    // renderLock.
    return RenderInputs{s.normalize,
                        s.invert,
                        s.hasCustomSample,
                        s.customSample.get(),
                        s.stepCount,
                        s.stepTypes,
                        s.stepBaseLowest,
                        s.fundamental,
                        s.transformEnable,
                        s.amplitudeTransformEnable,
                        s.harmonicCount,
                        &s.customEvaluator,
                        &s.transformEvaluator,
                        &s.amplitudeEvaluator,
                        nullptr,
                        nullptr,
                        nullptr,
                        s.curveErrors,
                        nullptr,
                        renderUser,
                        &smoothingWidths[0]};
}

void YSignalGenerator::RenderTo(float* out)
{
    // Renders the edited settings, committed or not, into N samples without guards. In a mode
    // other than the two below, out is left untouched.
    YScopedLock hold(renderToLock);
    if (mode == kHarmonicsMode)
    {
        // The new harmonics are written to the edited settings, and they reach the published table
        // with the next commit.
        if (harmonicsDirty.exchange(false))
            GenerateHarmonics(editedHarmonics);
        const BorrowedSet set(true);
        RenderHarmonicsWith(*set, LiveInputs(*set, 1), editedHarmonics, out);
    }
    else if (mode == kShapeMode)
    {
        const BorrowedSet set(true);
        morphFraction.store(RenderShapeWith(*set, LiveInputs(*set, 1), editedShape, out), std::memory_order_relaxed);
    }
}

void YSignalGenerator::SetDisplayPosition(double position) noexcept
{
    // A NaN differs from itself, so storing one would post an event at every call. The value -1
    // stands in for positions that are not finite.
    const double value = std::isfinite(position) ? position : -1.0;
    if (displayPosition.exchange(value, std::memory_order_acq_rel) != value)
        displayPositionEvent.PostOnceWithoutWaiting(&GetGlobalEventQueue(), YSignalGeneratorEventPayload{nullptr, this});
}

// ---------------------------------------------------------------------------------------------
// Shape mode

void YSignalGenerator::RenderShape(ShapeSettings& settings, float* out)
{
    // The settings are not const because rendering limits their position and may set the sample
    // depth to 0; the caller sees these changes.
    YScopedLock hold(renderToLock);
    const BorrowedSet set(true);
    morphFraction.store(RenderShapeWith(*set, LiveInputs(*set, 1), settings, out), std::memory_order_relaxed);
}

void YSignalGenerator::RenderSteps(const ShapeSettings& settings, float* out, double depth) const
{
    RenderStepsWith(StepCount, StepTypes, StepBaseLowest, settings, out, depth);
}

void YSignalGenerator::RenderStepsWith(int32_t stepCount, const int32_t* stepTypes, bool stepBaseLowest,
                                       const ShapeSettings& settings, float* out, double depth)
{
    const YSignalShapeTables& shapes = InitSignalShapeTables();
    const int32_t count = std::clamp(stepCount, 1, kMaxSteps);
    for (int32_t k = 0; k < count; ++k)
    {
        // Each end uses the same formula as the next start, so the steps join without gaps or
        // overlaps and the last one ends at N. Three steps start at 0, 2730 and 5461.
        const int32_t start = static_cast<int32_t>(std::floor(static_cast<double>(k) * N / count));
        const int32_t end = static_cast<int32_t>(std::floor(static_cast<double>(k + 1) * N / count));
        const int32_t length = end - start;
        const double d = settings.steps[k] * depth;
        int32_t type = stepTypes[k];
        // A type outside the table, for example from stored settings, is drawn as a flat step and
        // does not index past the shapes.
        if (type < 0 || type >= YSignalShapeTables::kStepShapeCount)
            type = 0;
        if (type == 0)
        {
            for (int32_t i = start; i < end; ++i)
                out[i] = static_cast<float>(d);
            continue;
        }
        const float* shape = shapes.steps[type];
        for (int32_t j = 0; j < length; ++j)
        {
            const double v = shape[j * YSignalShapeTables::kStepSize / length];
            // With the base at the lowest level a shape value of 0 lands on -1 and a value of 1 on
            // d; otherwise they land on 0 and d. For d = 0.5 and v = 0.5 this gives -0.25 or 0.25.
            out[start + j] = static_cast<float>(stepBaseLowest ? v * (d + 1.0) - 1.0 : v * d);
        }
    }
}

namespace
{

// The evaluator of a curve as a render uses it: prepared from the live curve (rebuilt where the
// set's evaluator was last prepared for another generator, whose curve may have had this one's
// address and change count; the generator's curves carry no lock, so Prepare never declines), or
// a snapshot's prepared one (its preparation's exception thrown again).
YEnvelopeEvaluator& PreparedCurve(YEnvelopeEvaluator& evaluator, YEnvelope* curve, const std::exception_ptr* errors,
                                  uint64_t* curveUsers, uint64_t user, int32_t which)
{
    if (curve != nullptr)
    {
        evaluator.Prepare(*curve, false, curveUsers[which] != user);
        curveUsers[which] = user;
    }
    else if (errors != nullptr && errors[which] != nullptr)
        std::rethrow_exception(errors[which]);
    return evaluator;
}

} // namespace

void YSignalGenerator::LimitShapeSettings(ShapeSettings& settings, bool customSampleLoaded) noexcept
{
    double p = settings.position;
    if (!std::isfinite(p))
        p = YSignalShapeTables::kSinePosition;
    settings.position = std::clamp(p, 0.0, 15.0);
    // Without a sample the depth is 0, so the sample layer stays off whatever was stored.
    if (!customSampleLoaded)
        settings.sampleDepth = 0.0;
}

double YSignalGenerator::RenderShapeWith(RenderSet& set, const RenderInputs& inputs, ShapeSettings& settings, float* out)
{
    const YSignalShapeTables& shapes = InitSignalShapeTables();
    LimitShapeSettings(settings, inputs.hasCustomSample);
    const double p = settings.position;
    // The whole part picks a wave and the rest blends it with the next: position 2.25 mixes 75% of
    // wave 2 with 25% of wave 3.
    int32_t index = static_cast<int32_t>(p);
    double f = p - index;
    // The wave after the last one does not exist, so position 15 is drawn as wave 14 blended fully
    // into wave 15.
    if (index >= 15)
    {
        index = 14;
        f = 1.0;
    }
    const double E = settings.envelopeDepth;
    const double S = settings.stepDepth;
    const double C = settings.sampleDepth;
    const bool sampleLayer = inputs.hasCustomSample && C >= 1e-5;
    const bool envelopeOn = E >= 1e-5;
    const bool stepsOn = S >= 1e-5;
    float* w0 = set.w0;
    float* w2 = set.w2;

    const auto renderCustom = [&](float* target) {
        // Steps of 1/N stop one step short of 1, because the end of the curve is the start of the
        // next period.
        PreparedCurve(*inputs.customEvaluator, inputs.customCurve, inputs.curveErrors, inputs.curveUsers, inputs.user, 0)
            .EvaluateRamp(target, 0.0, 1.0 / N, N);
    };
    const auto renderSteps = [&](float* target) {
        RenderStepsWith(inputs.stepCount, inputs.stepTypes, inputs.stepBaseLowest, settings, target, S);
    };

    // The layers lie on each other in the order waves, envelope, steps, sample. A layer at full
    // depth hides those below it, so the tests run from the top down and hidden layers are not
    // computed. A sample layer above rules out the two shorter paths that follow.
    if (inputs.hasCustomSample && C >= 0.99999)
    {
        std::memcpy(w0, inputs.customSample, sizeof(float) * N);
    }
    else if (stepsOn && S >= 0.99999 && !sampleLayer)
    {
        renderSteps(w0);
    }
    else if (envelopeOn && E >= 0.99999 && !sampleLayer)
    {
        renderCustom(w0);
        if (stepsOn)
        {
            renderSteps(w2);
            YVectorKernels::WeightedSum(w0, w2, w0, N, static_cast<float>(S), static_cast<float>(1.0 - S));
        }
    }
    else
    {
        YVectorKernels::WeightedSum(w0, shapes.waves[index], shapes.waves[index + 1], N, static_cast<float>(1.0 - f),
                                    static_cast<float>(f));
        if (envelopeOn)
        {
            renderCustom(w2);
            YVectorKernels::WeightedSum(w0, w0, w2, N, static_cast<float>(1.0 - E), static_cast<float>(E));
        }
        // The steps are drawn with depth S and then weighted with S: at S = 0.5 a flat step of 1
        // is drawn as 0.5 and adds 0.25.
        if (stepsOn)
        {
            renderSteps(w2);
            YVectorKernels::WeightedSum(w0, w0, w2, N, static_cast<float>(1.0 - S), static_cast<float>(S));
        }
        if (sampleLayer)
            YVectorKernels::WeightedSum(w0, w0, inputs.customSample, N, static_cast<float>(1.0 - C), static_cast<float>(C));
    }
    ApplyOperations(set, inputs, settings, out);
    return f;
}

void YSignalGenerator::ApplyOperations(RenderSet& set, const RenderInputs& inputs, const ShapeSettings& settings,
                                       float* out)
{
    float* w0 = set.w0;
    float* w1 = set.w1;
    float* w2 = set.w2;
    // The warps read positions that the loop may already have overwritten, so they read from a
    // copy in w1 and write to w0.
    const auto copyToW1 = [&] { std::memcpy(w1, w0, sizeof(float) * N); };

    // 1. Phase: the wave moves later by k samples.
    if (std::abs(settings.Phase) >= 1e-10 && std::isfinite(settings.Phase))
    {
        // A Phase of 0.25 gives k = 2048, so the old sample 0 lands at 2048. A Phase of -0.25
        // gives -2048, which becomes 6144. After that a k outside 1 to N - 1 leaves the wave as it
        // is.
        int64_t k = std::llround(settings.Phase * N);
        if (k < 0)
            k += N;
        if (k >= 1 && k <= N - 1)
        {
            copyToW1();
            for (int32_t n = 0; n < N; ++n)
                w0[n] = w1[(n - k) & kMask];
        }
    }
    // 2. Skew: a symmetric cubic time warp.
    if (std::abs(settings.Skew) >= 1e-10 && std::isfinite(settings.Skew))
    {
        // The cubic through (0, 0) and (1, 1) with the slope 3^Skew at both ends.
        const double slope = std::pow(3.0, settings.Skew);
        // For Skew = 1 the slope is 3 and the cubic is 4x^3 - 6x^2 + 3x, so x = 0.25 reads the
        // wave at 0.4375 while the middle stays at 0.5. At this value the slope in the middle just
        // reaches 0; a larger Skew makes the reading run backwards there.
        YCubicCoefficients cubic;
        FitCubicSegment(cubic, YCurvePoint{0.0, 0.0}, slope, YCurvePoint{1.0, 1.0}, slope);
        copyToW1();
        for (int32_t n = 0; n < N; ++n)
        {
            const double x = n / 8191.0;
            const double y = ((cubic.a3 * x + cubic.a2) * x + cubic.a1) * x + cubic.a0;
            w0[n] = ReadWrapped(w1, static_cast<float>(8191.0 * y));
        }
    }
    // 3. FullSkew: a power-law time warp.
    if (std::abs(settings.FullSkew) >= 1e-10 && std::isfinite(settings.FullSkew))
    {
        copyToW1();
        const bool forward = settings.FullSkew > 0.0;
        // The exponent is at least 1 for both signs, and the negative direction mirrors the
        // positive one. At x = 0.5 a FullSkew of 1 gives exponent 10 and position 8, and a
        // FullSkew of -1 gives 8183.
        const double e = std::pow(10.0, forward ? settings.FullSkew : -settings.FullSkew);
        for (int32_t n = 0; n < N; ++n)
        {
            const double x = n / 8191.0;
            const double position = forward ? 8191.0 * std::pow(x, e) : 8191.0 - 8191.0 * std::pow(1.0 - x, e);
            w0[n] = ReadWrapped(w1, position);
        }
    }
    // 4. Halve: moves the boundary between the half-periods.
    if (std::abs(settings.Halve) >= 1e-10 && std::isfinite(settings.Halve))
    {
        // The limit of 4094 leaves at least two samples for each half, so the division by steps
        // below is not by zero. A Halve of 0.5 gives m = 2047: the first half fills samples 0 to
        // 6142 and the second 6143 to 8191.
        const int32_t m = static_cast<int32_t>(std::clamp(std::trunc(settings.Halve * 4094.0), -4094.0, 4094.0));
        if (m != 0)
        {
            copyToW1();
            const auto stretch = [&](const float* half, int32_t first, int32_t steps) {
                // The two ends are copied exactly, so rounding in the running position does not
                // shift them. With one step the loop has nothing left to do.
                w0[first] = half[0];
                w0[first + steps] = half[4095];
                const float step = 4095.0f / static_cast<float>(steps);
                float position = 0.0f;
                for (int32_t j = 1; j < steps; ++j)
                {
                    // The float sum can drift slightly. The limit of 4094 for i keeps half[i + 1]
                    // inside the half-period.
                    position += step;
                    const int32_t i = std::min(static_cast<int32_t>(position), 4094);
                    const float fraction = position - static_cast<float>(i);
                    w0[first + j] = half[i] + fraction * (half[i + 1] - half[i]);
                }
            };
            stretch(w1, 0, m + 4095);
            stretch(w1 + 4096, m + 4096, 4095 - m);
        }
    }
    // 5. Added harmonics.
    bool anyHarmonic = false;
    for (double amount : settings.harmonics)
        anyHarmonic |= std::abs(amount) >= 1e-10;
    if (anyHarmonic)
    {
        // The copy is taken before the fundamental's gain, so the harmonics are built from the
        // wave at its full level. That gain applies only when at least one harmonic is on.
        copyToW1();
        if (std::abs(inputs.fundamental - 1.0) >= 1e-10)
        {
            const float gain = static_cast<float>(inputs.fundamental);
            for (int32_t n = 0; n < N; ++n)
                w0[n] *= gain;
        }
        // Entry h - 2 holds harmonic h. Reading h times as fast repeats the wave h times per
        // period: for h = 3 sample 3000 reads 9000 & 8191 = 808.
        for (int32_t h = 2; h <= 8; ++h)
        {
            const double a = settings.harmonics[h - 2];
            // The negated comparison also rejects a NaN, which would pass a plain test for small
            // amounts.
            if (!(std::abs(a) >= 1e-10) || !std::isfinite(a))
                continue;
            const float amount = static_cast<float>(a);
            const double q = std::isfinite(settings.harmonicPhases[h - 2]) ? std::fmod(settings.harmonicPhases[h - 2], 1.0) : 0.0;
            // Without a phase the positions are whole samples, so no interpolation is needed.
            // Whole cycles count as no phase, since fmod has removed them.
            if (std::abs(q) < 1e-10)
            {
                for (int32_t n = 0; n < N; ++n)
                    w0[n] += amount * w1[(h * n) & kMask];
            }
            else
            {
                // The phase is split into whole samples and a fraction, so the wrap is done on
                // integers and the fraction is the same at each n.
                const double P = q * N;
                const double base = std::floor(P);
                const double fraction = P - base;
                const int64_t offset = static_cast<int64_t>(base);
                for (int32_t n = 0; n < N; ++n)
                    w0[n] += amount * ReadWrapped(w1, static_cast<double>((offset + int64_t(h) * n) & kMask) + fraction);
            }
        }
    }
    // 6. Transform: reads the wave at positions given by the transform curve.
    if (inputs.transformEnable)
    {
        copyToW1();
        // Steps of 1/8191 make the last sample read the curve at 1, so its end point counts.
        PreparedCurve(*inputs.transformEvaluator, inputs.transformCurve, inputs.curveErrors, inputs.curveUsers, inputs.user, 1)
            .EvaluateRamp(w2, 0.0, 1.0 / 8191.0, N);
        for (int32_t n = 0; n < N; ++n)
        {
            // A curve value of 1 becomes position 8192, which wraps to sample 0. A NaN passes the
            // clamp, and ReadWrapped then reads position 0.
            const float x = std::clamp(w2[n], 0.0f, 1.0f);
            w0[n] = ReadWrapped(w1, static_cast<double>(x) * N);
        }
    }
    // 7. Smoothing of the period as a periodic signal.
    if (settings.smoothness > 1e-10)
    {
        // The width as a filter of this generator's own would hold it, and exactly that in the
        // shared filter (whose width may lie within its tolerance of it).
        double& held = *inputs.smoothingWidth;
        // A smoothness of 0.5 gives a width of 128; tiny amounts are raised to 1.
        const double wanted = std::clamp(kMaxSmoothingWidth * settings.smoothness, 1.0, kMaxSmoothingWidth);
        if (std::abs(wanted - held) >= 1e-10)
            held = wanted;
        if (set.smoothing.GetWidth() != held)
        {
            // A change within the filter's tolerance would leave the old width in place. Going
            // through 0 makes the second call a large change, so the exact width is taken, and the
            // result does not depend on which generator used the set before.
            set.smoothing.SetWidth(0.0);
            set.smoothing.SetWidth(held);
        }
        set.smoothing.Apply(w0, w0, N, true);
    }
    // 8. Normalisation, with at most a gain of 10.
    if (inputs.normalize)
    {
        // A peak of 0.05 is raised by 10 to 0.5, and a silent period stays silent without a
        // division by zero.
        const float gain = 1.0f / std::max(PeakOf(w0, N), 0.1f);
        for (int32_t n = 0; n < N; ++n)
            out[n] = w0[n] * gain;
    }
    else
    {
        std::memcpy(out, w0, sizeof(float) * N);
    }
    // 9. Amplitude transform.
    if (inputs.amplitudeTransformEnable)
    {
        PreparedCurve(*inputs.amplitudeEvaluator, inputs.amplitudeCurve, inputs.curveErrors, inputs.curveUsers, inputs.user, 2)
            .EvaluateBuffer(out, out, N);
    }
    // 10. Post scaling, then wrap or clamp into [-1, 1].
    if (settings.PostEnable)
    {
        const float scale = static_cast<float>(settings.PostScale);
        // The offset grows with the scale, so a PostAdd of 1 lifts even the lowest point of a
        // full-range wave to 1: with scale 2 it is -2 + 3.
        const float add = static_cast<float>((settings.PostScale + 1.0) * settings.PostAdd);
        YVectorKernels::ScaleThenOffset(out, out, N, scale, add);
        if (settings.PostWrap)
        {
            // Takes off the nearest multiple of 2, so 1.5 becomes -0.5 and values already inside
            // the range stay as they are.
            for (int32_t n = 0; n < N; ++n)
                out[n] = out[n] - 2.0f * std::nearbyint(out[n] * 0.5f);
        }
        else
        {
            YVectorKernels::Clamp(out, out, N, -1.0f, 1.0f);
        }
    }
    // 11. Invert.
    if (inputs.invert)
        YVectorKernels::NegateInPlace(out, N);
    // Nothing non-finite leaves a render.
    for (int32_t n = 0; n < N; ++n)
    {
        if (!std::isfinite(out[n]))
            out[n] = 0.0f;
    }
}

// ---------------------------------------------------------------------------------------------
// Harmonics mode

void YSignalGenerator::RenderHarmonics(const HarmonicsSettings& settings, float* out)
{
    YScopedLock hold(renderToLock);
    const BorrowedSet set(true);
    RenderHarmonicsWith(*set, LiveInputs(*set, 1), settings, out);
}

void YSignalGenerator::RenderHarmonicsWith(RenderSet& set, const RenderInputs& inputs, const HarmonicsSettings& settings,
                                           float* out)
{
    float* spectrum = set.w0;
    std::memset(spectrum, 0, sizeof(float) * N);
    // The count comes from the settings, so it is limited to the length of the arrays.
    const int32_t count = std::clamp(inputs.harmonicCount, 1, kHarmonicCount);
    for (int32_t k = 0; k < count; ++k)
    {
        const float m = settings.magnitudes[k];
        // Magnitudes are stored as square roots of amplitudes: 0.5 sounds at 0.25.
        // AnalyzeHarmonics takes the root to match.
        const float amplitude = std::isfinite(m) ? m * m : 0.0f;
        const float q = std::isfinite(settings.phases[k]) ? settings.phases[k] : 0.0f;
        const float angle = q * 6.2831855f;
        // The spectrum holds pairs of real and imaginary parts with harmonic k + 1 at pair k + 1,
        // so pair 0 stays zero and the period has no constant offset. Phases count in cycles: 0
        // gives a sine and 0.25 a cosine.
        spectrum[2 * (k + 1)] = amplitude * std::sin(angle);
        spectrum[2 * (k + 1) + 1] = -amplitude * std::cos(angle);
    }
    set.fft.Inverse(spectrum);
    const float scale = set.fft.GetScale();
    if (std::abs(scale - 1.0f) >= 1e-10f)
    {
        for (int32_t n = 0; n < N; ++n)
            spectrum[n] *= scale;
    }
    const float peak = PeakOf(spectrum, N);
    float gain = 1.0f;
    // Normalised, the peak becomes 1 and near silence is left alone. Otherwise the gain is a fixed
    // 4096, lowered only as far as needed to keep the peak at 1: a peak of 0.0001 comes out as
    // 0.4096, a peak of 0.01 as 1.
    if (inputs.normalize)
        gain = peak > 1e-10f ? 1.0f / peak : 1.0f;
    else
        gain = 4096.0f * peak > 1.0f ? 1.0f / peak : 4096.0f;
    for (int32_t n = 0; n < N; ++n)
        out[n] = spectrum[n] * gain;
    if (inputs.invert)
        YVectorKernels::NegateInPlace(out, N);
}

void YSignalGenerator::GenerateHarmonics(HarmonicsSettings& settings)
{
    // Not for use while renderLock is held, because the owner's lock has to be taken before it.
    // Such callers use the variant below.
    YScopedLock hold(lock);
    GenerateHarmonicsLocked(settings);
}

// Takes no lock itself: Update and TakeSnapshot call it under renderLock, GenerateHarmonics under
// the owner's lock. The result is written back into the settings it reads.
void YSignalGenerator::GenerateHarmonicsLocked(HarmonicsSettings& settings)
{
    settings.LimitGenerator();
    // The share of generated harmonics in the mix: 1 without a sample, and 0.25 for a SampleRatio
    // of 0.75.
    double g = 1.0;
    if (SampleAvailable)
    {
        std::memcpy(settings.magnitudes, sampleMagnitudes, sizeof(sampleMagnitudes));
        std::memcpy(settings.phases, samplePhases, sizeof(samplePhases));
        g = 1.0 - settings.SampleRatio;
    }
    float* magnitudes = settings.magnitudes;
    float* phases = settings.phases;
    // Seeded anew on each call, so the same seed and settings give the same harmonics however
    // often they are rendered.
    YHarmonicsRandom random(Seed);
    if (std::abs(g) >= 1e-10)
    {
        float generated[kHarmonicCount];
        const double F = settings.Fullness;
        // Fullness 1 gives sparse = 0 and plain draws in [0, 1). At 0.5, low is -0.977 and range
        // 2.172, so about 45% of the draws fall below 0 and are silenced by the clamp. At 0 about
        // 83% are silent and nearly all others are at full level.
        const double sparse = std::pow(1.0 - F, 10.0);
        const double low = -1000.0 * sparse;
        const double range = 1.0 + 1200.0 * sparse;
        const double H = settings.Harmonicity;
        const double slope = settings.Slope;
        generated[0] = static_cast<float>(settings.FundamentalMinimum + (1.0 - settings.FundamentalMinimum) * random.Next());
        // The fundamental gets no random phase; a sample's phase only fades towards 0 as the
        // generated share grows.
        phases[0] = static_cast<float>(phases[0] * (1.0 - g));
        for (int32_t h = 2; h <= kHarmonicCount; ++h)
        {
            // Each harmonic uses two draws, the first for its phase and the second for its level,
            // whatever the other settings are. Moving a parameter therefore keeps the random
            // pattern, and a change in the order or number of draws would alter the sound of
            // stored seeds.
            const double u1 = random.Next();
            phases[h - 1] = static_cast<float>(phases[h - 1] * (1.0 - g) + u1 * g);
            // The distance to the fundamental in semitones; d is twice the deviation from the
            // nearest one. Harmonic 7 lies at 33.69, so s = 34 picks 0.45, d is -0.62, and about
            // 0.06 remains of the weight.
            const double x = 12.0 * std::log2(static_cast<double>(h));
            const double s = std::round(x);
            const double d = 2.0 * (x - s);
            double w = std::max(kConsonance[static_cast<int32_t>(s) % 12] - d * d, 0.0);
            // The four ranges meet without jumps: the weight is w at 0.5, 1 for each interval at
            // 0, and 1 - w at -0.5. Towards the ends the powers rise to 5, which makes the choice
            // stricter.
            if (H >= 0.5)
                w = std::pow(w, 8.0 * H - 3.0);
            else if (H >= 0.0)
                w = 2.0 * H * w + 1.0 - 2.0 * H;
            else if (H > -0.5)
                w = 2.0 * H * w + 1.0;
            else
                w = std::pow(1.0 - w, -3.0 - 8.0 * H);
            const double u2 = random.Next();
            const double a = std::clamp(low + range * u2, 0.0, 1.0);
            const double t = (h - 1) / 256.0;
            // A negative slope favours low harmonics, a positive one high harmonics, and 0 gives
            // the factor 1. At -0.5 the exponent is 2.5, so harmonic 129 with t = 0.5 keeps about
            // 18%.
            const double factor = std::pow(slope < 0.0 ? 1.0 - t : t, 10.0 * slope * slope);
            generated[h - 1] = static_cast<float>(factor * a * w);
        }
        // With nothing to mix in, the old magnitudes are replaced outright; an infinite one
        // multiplied by 0 would give NaN.
        if (std::abs(g - 1.0) < 1e-10)
        {
            std::memcpy(magnitudes, generated, sizeof(generated));
        }
        else
        {
            for (int32_t k = 0; k < kHarmonicCount; ++k)
                magnitudes[k] = static_cast<float>(magnitudes[k] * (1.0 - g) + generated[k] * g);
        }
    }
    const float largest = PeakOf(magnitudes, kHarmonicCount);
    // The stages below work with thresholds between 0 and 1, so the largest magnitude is brought
    // to 1 first. A silent set is not divided.
    if (largest > 1e-10f)
    {
        for (int32_t k = 0; k < kHarmonicCount; ++k)
            magnitudes[k] /= largest;
    }
    // The final clamp is needed only when one of the stages below has changed the magnitudes.
    bool processed = false;
    if (std::abs(settings.Sharpen) >= 1e-10)
    {
        // Sharpen 1 gives the exponent 4 and -1 gives 0.25, so a magnitude of 0.5 becomes 0.0625
        // or 0.84. The fundamental or whichever harmonic is at 1 does not change.
        const double exponent = std::pow(2.0, 2.0 * settings.Sharpen);
        for (int32_t k = 0; k < kHarmonicCount; ++k)
            magnitudes[k] = static_cast<float>(std::pow(std::max(magnitudes[k], 0.0f), exponent));
        processed = true;
    }
    if (settings.Noise > 1e-5)
    {
        // Starts at 1 so that the fundamental gets no noise. The draws continue the sequence used
        // above.
        for (int32_t k = 1; k < kHarmonicCount; ++k)
            magnitudes[k] = static_cast<float>(std::clamp(magnitudes[k] + settings.Noise * (2.0 * random.Next() - 1.0), 0.0, 1.0));
        processed = true;
    }
    if (settings.Clean > 1e-5)
    {
        // A gate with a short ramp: for Clean = 0.5, magnitudes below 0.45 become 0, 0.475 becomes
        // 0.25, and from 0.5 on they are kept, so there is no jump.
        const float c = static_cast<float>(settings.Clean);
        const float t = static_cast<float>(0.9 * settings.Clean);
        for (int32_t k = 0; k < kHarmonicCount; ++k)
        {
            const float m = magnitudes[k];
            if (m < t)
                magnitudes[k] = 0.0f;
            else if (m < c)
                magnitudes[k] = static_cast<float>((m - t) * 9.999998092651367);
        }
        processed = true;
    }
    if (settings.Compress > 1e-5)
    {
        // The knee k runs from just under 0.5 down to 0.001, so neither division is by zero. A
        // magnitude of k is raised to 1 - k, and 1 stays 1: at Compress = 0.5, k is 0.2505 and 0.1
        // becomes about 0.3.
        const float k = static_cast<float>(0.5 - 0.499 * settings.Compress);
        for (int32_t i = 0; i < kHarmonicCount; ++i)
        {
            const float m = magnitudes[i];
            magnitudes[i] = m < k ? m * (1.0f - k) / k : (m - k) * k / (1.0f - k) + 1.0f - k;
        }
        processed = true;
    }
    if (settings.Harmonize > 1e-5)
    {
        const double v = settings.Harmonize;
        // Each harmonic adds to its octaves, weaker by the factor v each time: harmonic 1 at level
        // 1 with v = 0.5 adds 0.5 to harmonic 2 and 0.25 to harmonic 4. Going downwards means that
        // a harmonic is read before lower ones have added to it. The break after a target above
        // 128 keeps the next doubling inside the arrays.
        for (int32_t j = 128; j >= 1; --j)
        {
            double a = magnitudes[j - 1];
            for (int32_t target = 2 * j; a >= 1e-5; target *= 2)
            {
                a *= v;
                magnitudes[target - 1] = static_cast<float>(magnitudes[target - 1] + a);
                if (target > 128)
                    break;
            }
        }
        processed = true;
    }
    if (processed)
        YVectorKernels::Clamp(magnitudes, magnitudes, kHarmonicCount, 0.0f, 1.0f);
    for (int32_t k = 0; k < kHarmonicCount; ++k)
    {
        if (!std::isfinite(magnitudes[k]))
            magnitudes[k] = 0.0f;
        if (!std::isfinite(phases[k]))
            phases[k] = 0.0f;
    }
}

void YSignalGenerator::AnalyzeHarmonics(const float* source, float* magnitudes, float* phases)
{
    float m[kHarmonicCount];
    float angle[kHarmonicCount];
    {
        const BorrowedSet set(true);
        float* work = (*set).w2;
        // The transform works in place, so the caller's period is copied first. The set is given
        // back at the end of this block, before Update below borrows one.
        std::memcpy(work, source, sizeof(float) * N);
        (*set).fft.Forward(work);
        for (int32_t k = 1; k <= kHarmonicCount; ++k)
        {
            const double re = work[2 * k];
            const double im = work[2 * k + 1];
            m[k - 1] = static_cast<float>(std::sqrt(re * re + im * im));
            angle[k - 1] = static_cast<float>(std::atan2(im, re));
        }
    }
    float low = m[0];
    float high = m[0];
    for (float value : m)
    {
        low = std::min(low, value);
        high = std::max(high, value);
    }
    // Normalised, the weakest harmonic becomes 0 and the strongest 1; if they are all equal they
    // are left as they are. Otherwise they are divided by the same 4096 that RenderHarmonicsWith
    // uses as its gain.
    if (Normalize)
    {
        if (high - low >= 1e-10f)
        {
            for (float& value : m)
                value = (value - low) / (high - low);
        }
    }
    else
    {
        for (float& value : m)
            value = std::clamp(value / 4096.0f, 0.0f, 1.0f);
    }
    constexpr double twoPi = 2.0 * std::numbers::pi;
    for (int32_t k = 0; k < kHarmonicCount; ++k)
    {
        const float magnitude = std::isfinite(m[k]) ? std::sqrt(std::max(m[k], 0.0f)) : 0.0f;
        // The extra quarter turn undoes the sine layout of the spectrum, and the extra full turn
        // keeps the argument of fmod positive. A sine has the angle -pi/2, which becomes 2 pi and
        // so phase 0.
        double phase = std::fmod(angle[k] + 2.5 * std::numbers::pi, twoPi) / twoPi;
        // A phase just below 1 is the same as 0, and the phase of a nearly silent harmonic is only
        // rounding noise.
        if (phase >= 0.99999 || magnitude <= 0.001f || !std::isfinite(phase))
            phase = 0.0;
        magnitudes[k] = magnitude;
        phases[k] = static_cast<float>(phase);
    }
    {
        // Mode, count and commit change together under the owner's lock. The commit copies
        // editedHarmonics, so the analysis is heard only if the two output arrays belong to it, as
        // in ConvertToHarmonics.
        YScopedLock hold(lock);
        mode = kHarmonicsMode;
        HarmonicCount = kHarmonicCount;
        CommitState();
    }
    // Outside the lock: a generator rendering on a worker renders without it.
    Update();
}

void YSignalGenerator::ConvertToHarmonics()
{
    if (mode != kShapeMode)
        return;
    // The period is copied under the lock because a later render may write into the table it came
    // from. The copy takes 32 KB of stack.
    float period[N];
    {
        YScopedLock hold(lock);
        std::memcpy(period, GetTable(), sizeof(period));
    }
    AnalyzeHarmonics(period, editedHarmonics.magnitudes, editedHarmonics.phases);
    {
        YScopedLock hold(lock);
        CommitState();
        mode = kHarmonicsMode;
        CommitState();
    }
    Update();
}

void YSignalGenerator::Randomize(double amount)
{
    // Changes only the edited settings and the seed; the caller has to generate and commit
    // afterwards, as PostProcessRandom does.
    HarmonicsSettings& s = editedHarmonics;
    if (amount >= 0.9999999999)
    {
        // The root pushes draws upwards: a draw of 0.25 already gives 0, so three quarters of the
        // results are positive. The square in the slope does the opposite, and about 71% of the
        // slopes are negative.
        s.Harmonicity = 2.0 * std::sqrt(UnitDraw()) - 1.0;
        const double slope = UnitDraw();
        s.Slope = 2.0 * slope * slope - 1.0;
        s.Fullness = UnitDraw();
        s.FundamentalMinimum = std::sqrt(UnitDraw());
        Seed = YRandomGenerator::DrawUInt32();
        s.Sharpen = UnitDraw() > 0.5 ? -1.0 : BipolarDraw();
        double* rest[5] = {&s.Noise, &s.Clean, &s.Compress, &s.Harmonize, &s.SampleRatio};
        // Half of the time the value is 0, so a typical result uses only some of these stages.
        for (double* value : rest)
            *value = UnitDraw() > 0.5 ? 0.0 : UnitDraw();
        return;
    }
    struct Walk
    {
        double* value;
        double low;
    };
    // The upper limit is 1 for each value, and the lower limits have to match those in
    // LimitGenerator.
    const Walk walks[10] = {{&s.Harmonicity, -1.0}, {&s.Slope, -1.0},    {&s.Fullness, 0.0}, {&s.FundamentalMinimum, 0.0},
                            {&s.Sharpen, -1.0},     {&s.Noise, 0.0},     {&s.Clean, 0.0},    {&s.Compress, 0.0},
                            {&s.Harmonize, 0.0},    {&s.SampleRatio, 0.0}};
    // Moves each value by at most amount from where it is, so 0.1 gives a close variation. The
    // seed stays, and with it the pattern of the harmonics.
    for (const Walk& walk : walks)
        *walk.value = std::clamp(*walk.value + BipolarDraw() * amount, walk.low, 1.0);
}

// ---------------------------------------------------------------------------------------------
// Texts, presets and events

YString YSignalGenerator::FormatShapeMorphText(double position)
{
    const double p = std::isfinite(position) ? std::clamp(position, 0.0, 15.0) : 0.0;
    int32_t i = static_cast<int32_t>(p);
    // Rounding can reach 100 before the next wave does: 2.996 shows only the name of wave 3.
    // Position 2.25 shows 75% of wave 2 and 25% of wave 3.
    int64_t percent = std::llround(100.0 * (p - i));
    if (i >= 15)
    {
        i = 14;
        percent = 100;
    }
    if (percent == 0)
        return YString(GetSignalShapeName(i));
    if (percent == 100)
        return YString(GetSignalShapeName(i + 1));
    YFormatter formatter("{0}% {1}, {2}% {3}");
    formatter.AddInteger(100 - percent).AddString(YString(GetSignalShapeName(i))).AddInteger(percent).AddString(
        YString(GetSignalShapeName(i + 1)));
    return formatter.GetResult();
}

void YSignalGenerator::OnPresetLoaded(const YPresetManagerEventPayload&)
{
    changed.store(true);
    // The magnitudes have to be generated again from the loaded parameters, which the next render
    // in harmonics mode does.
    harmonicsDirty.store(true);
    PostSettingsChanged();
    AnnounceSettings();
}

void YSignalGenerator::AnnounceSettings()
{
    detail::YGlobalSectionHold hold;
    const auto post = [this](YSignalGeneratorSettingEvent& event) {
        // Posts only if someone listens and no event is waiting, so many changes in a row are
        // delivered as one.
        if (event.GetSubscriptionCount() > 0 && event.GetPendingCount() == 0)
            event.ExecuteLater(&GetGlobalEventQueue(), YSignalGeneratorSettingPayload{nullptr, this, -1});
    };
    for (YSignalGeneratorSettingEvent& event : settingChanged)
        post(event);
    for (YSignalGeneratorSettingEvent& event : indexedSettingChanged)
        post(event);
    for (YEnvelope* shape : {&customShape, &transformCurve, &amplitudeCurve})
    {
        if (shape->changeEvent.GetSubscriptionCount() > 0 && shape->changeEvent.GetPendingCount() == 0)
            shape->changeEvent.ExecuteLater(&GetGlobalEventQueue(), YEnvelopeEventPayload{nullptr, shape, -1});
    }
}

void YSignalGenerator::PostSettingsChanged()
{
    detail::YGlobalSectionHold hold;
    if (settingsChangedEvent.GetSubscriptionCount() > 0 && settingsChangedEvent.GetPendingCount() == 0)
        settingsChangedEvent.ExecuteLater(&GetGlobalEventQueue(), YSignalGeneratorEventPayload{nullptr, this});
}

bool YSignalGenerator::SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, const YString& name)
{
    // The base class goes first, and if it fails nothing of this generator is written into the
    // node.
    if (!YPresetTarget::SavePreset(preset, index, ownerWindow, quiet, name))
        return false;
    YStoreContext context(YStoreContext::kStoring, &preset);
    Store(context);
    return true;
}

bool YSignalGenerator::LoadPreset(YXMLNode& preset)
{
    // Loading goes through the same Store as saving, with only the context's flag telling them
    // apart, so both sides keep the same fields.
    YStoreContext context(0, &preset);
    Store(context);
    return true;
}

void YSignalGenerator::PostProcessRandom()
{
    if (mode != kHarmonicsMode)
        return;
    // The order matters: the new parameters and seed have to be turned into magnitudes before the
    // commit copies them. The table is not rendered here; the commit leaves the pending flag for
    // the next update.
    Randomize(1.0);
    GenerateHarmonics(editedHarmonics);
    CommitState();
}

} // namespace corvale
