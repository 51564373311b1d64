/*
 * Turns stage settings, or two drawn shapes, into a curve measured in samples and plays it voice
 * by voice with an optional tremolo. Update builds the shared curve and its evaluator under the
 * lock. Trigger copies that result into the voice, or builds a curve of the voice's own when
 * modulated values apply. StepVoice returns the level at the current position and then advances;
 * Release starts a countdown, after which StepVoice jumps to the release part. Where the lock is
 * needed but busy, rebuildRequest is set so that the rebuild can happen later.
 */
#include "generators/YADSR.h"

#include "core/numbers/YRandomGenerator.h"
#include "core/threads/YScopedLock.h"
#include "generators/YSignalGenerator.h"
#include "io/store/YStoreContext.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// StepVoice returns 0 while a state's releaseEnd is at or below this value, so a voice without a
// curve stays silent.
constexpr double kNotBuilt = -1e49;
// While drawn shapes are on, evaluators and kept curves are made ready for at least this many
// points, so that an edit adding a few points rebuilds without allocating.
constexpr int32_t kReservedPoints = 32;

// A time that cannot be used (negative, not finite) counts as 0.
double UsableTime(double seconds) { return std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0; }

// The index order is shared with the entries of parameterLinks: OwnValue reads entries[index] for
// the field picked here, so both must change together.
double& LinkedField(YADSR::Parameters& p, int32_t index)
{
    switch (index)
    {
    case 0: return p.Delay;
    case 1: return p.Attack;
    case 2: return p.Hold;
    case 3: return p.Decay;
    case 4: return p.Release;
    case 5: return p.TremoloFadeIn;
    case 6: return p.Sustain;
    case 7: return p.HoldLevel;
    case 8: return p.Smoothing;
    case 9: return p.Tremolo;
    case 10: return p.AttackShape;
    case 11: return p.DecayShape;
    case 12: return p.ReleaseShape;
    default: return p.TremoloRate;
    }
}

// These must match the cases of LinkedField; they are the two values that are evaluated again at
// note-off.
constexpr int32_t kLinkRelease = 4;
constexpr int32_t kLinkReleaseShape = 12;

void CopyRanges(YEnvelope& target, const YEnvelope& source)
{
    target.minX = source.minX;
    target.maxX = source.maxX;
    target.minY = source.minY;
    target.maxY = source.maxY;
}

// Negative phases wrap upwards, -0.25 to 0.75. A tiny negative phase can round to exactly 1.0,
// which becomes 0, as does a phase that is not finite, so the result stays below 1 and can index
// the wave table.
double Wrap01(double phase)
{
    phase -= std::floor(phase);
    return phase >= 1.0 || !std::isfinite(phase) ? 0.0 : phase;
}

} // namespace

// Copies the numbers only. The evaluator has to be copied along with them under the same lock, as
// Trigger does, or stage ends and curve would not belong together.
void YADSR::CurveState::CopyValuesFrom(const CurveState& other) noexcept
{
    delayEnd = other.delayEnd;
    attackEnd = other.attackEnd;
    holdEnd = other.holdEnd;
    decayEnd = other.decayEnd;
    sustainPoint = other.sustainPoint;
    releaseEnd = other.releaseEnd;
    fadeStep = other.fadeStep;
    releaseStep = other.releaseStep;
    tremoloIncrement = other.tremoloIncrement;
    tremoloDepth = other.tremoloDepth;
    tremoloActive = other.tremoloActive;
    ownValues = other.ownValues;
    ownTremoloRate = other.ownTremoloRate;
    ownTremolo = other.ownTremolo;
    ownSustain = other.ownSustain;
    ownTremoloFadeIn = other.ownTremoloFadeIn;
}

// The drawn shapes must exist before ReserveBuildPoints, which sizes its storage by their point
// counts. The default table is taken at once so that the tremolo has a wave before a generator is
// made.
YADSR::YADSR() : defaultTremoloTable(YSignalGenerator::ShareDefaultTable())
{
    ShareDefaultTremoloShape();
    ResetDrawnShapes();
    ReserveBuildPoints();
    presetManager.SetTarget(this, YString("YADSR"), nullptr, YString());
}

// The two release calls balance the shares taken in the constructor; the generator is deleted here
// because its atomic pointer owns it.
YADSR::~YADSR()
{
    UnsubscribeAll();
    delete tremoloGenerator.load(std::memory_order_acquire);
    ReleaseDefaultTremoloShape();
    YSignalGenerator::ReleaseDefaultTable();
}

// A null lock selects the object's own, so the pointer stays usable. An existing generator is
// switched too; one made later receives the lock in GetTremoloGenerator.
void YADSR::SetLock(YLockable* ownerLock) noexcept
{
    lock = ownerLock != nullptr ? ownerLock : &ownLock;
    if (YSignalGenerator* generator = tremoloGenerator.load(std::memory_order_acquire))
        generator->SetLock(lock);
}

YSignalGenerator& YADSR::GetTremoloGenerator()
{
    if (YSignalGenerator* generator = tremoloGenerator.load(std::memory_order_acquire))
        return *generator;
    // The lock is set before publishing, so no other thread can obtain a generator that still
    // lacks it.
    auto made = std::make_unique<YSignalGenerator>();
    made->SetLock(lock);
    return *PublishTremoloGenerator(std::move(made));
}

// Several threads may each have made a generator; the first exchange wins and everyone gets that
// one.
YSignalGenerator* YADSR::PublishTremoloGenerator(std::unique_ptr<YSignalGenerator> made)
{
    YSignalGenerator* expected = nullptr;
    if (tremoloGenerator.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel))
        return made.release();
    // The failed exchange has put the winner's pointer into expected; the generator made here is
    // destroyed on return.
    return expected;
}

// StepVoice interpolates between neighbours and reads up to index 8192, so either table needs 8193
// readable values.
const float* YADSR::TremoloTable() const noexcept
{
    const YSignalGenerator* generator = tremoloGenerator.load(std::memory_order_acquire);
    return generator != nullptr ? generator->GetTable() : defaultTremoloTable;
}

int32_t YADSR::GetBuildPointCount() const noexcept
{
    // A curve of stages has at most eight points, a drawn one the points of both shapes.
    return std::max(YADSR::SparePoints::kInlineCount, drawnAttack.GetPointCount() + drawnRelease.GetPointCount());
}

int32_t YADSR::GetEvaluatorRoom() const noexcept
{
    // Without drawn shapes the curve is one of stages (the drawn shapes as they are still fit, in
    // case the switch is flipped without a load); with them the drawn points and some more.
    const int32_t points = GetBuildPointCount();
    // With drawn shapes on, a build count of 30 gives room for 38 points and a count of 10 gives
    // 32.
    return CustomShape ? std::max(points + 8, kReservedPoints) : points;
}

void YADSR::ReserveBuildPoints()
{
    // The room follows the drawn-shapes switch, which a load sets and follows with this call.
    const bool drawn = CustomShape;
    // With the switch off no extra room is kept, and the two copies reserve just the points the
    // drawn shapes have now.
    const int32_t floor = drawn ? kReservedPoints : 0;
    curve.ReservePoints(std::max(GetBuildPointCount(), floor), curveSpares);
    attackCopy.ReservePoints(std::max(drawnAttack.GetPointCount(), floor), attackSpares);
    releaseCopy.ReservePoints(std::max(drawnRelease.GetPointCount(), floor), releaseSpares);
    shared.evaluator.Reserve(GetEvaluatorRoom());
}

// Both shapes span x from 0 to 1; BuildDrawnCurve stretches copies of them to the attack and
// release lengths.
void YADSR::ResetDrawnShapes()
{
    drawnAttack.minX = 0.0;
    drawnAttack.maxX = 1.0;
    drawnAttack.Reset(0.0, 0.5);
    drawnAttack.AddPoint(new YEnvelopePoint(0.5, 1.0, 0.0));
    drawnAttack.SortPoints();
    drawnAttack.Update();
    drawnRelease.minX = 0.0;
    drawnRelease.maxX = 1.0;
    drawnRelease.Reset(1.0, 0.0);
    drawnRelease.Update();
}

// ---------------------------------------------------------------------------------------------
// Beat grid

double YADSR::QuantizeTime(double seconds) const noexcept { return QuantizeTimeAt(seconds, GetTempo()); }

// Moves a time onto the beat grid, mostly upwards. A time of 0 stays 0 in every mode, so stages
// that are switched off do not gain a length.
double YADSR::QuantizeTimeAt(double seconds, double beatsPerMinute) const noexcept
{
    const double T = UsableTime(seconds);
    // Without a usable tempo the grid has no beat: times stay as they are.
    if (ADSRTempoSync == kSyncOff || !(beatsPerMinute > 0.0) || !std::isfinite(beatsPerMinute) || T <= 0.0)
        return T;
    const double g = 60.0 / beatsPerMinute;
    // Gives the smallest doubling or halving of d that is not below T. At 120 beats per minute d
    // starts at 0.5 s; for T = 0.3 it halves to 0.25, then doubles back to 0.5. The 1e-10 slack
    // keeps a time already on the grid from being doubled by rounding.
    const auto straight = [T](double d) {
        while (T < d)
            d *= 0.5;
        while (T - 1e-10 > d)
            d *= 2.0;
        return d;
    };
    // Read once, so that the chosen case and the note length derived from it agree even if the
    // setting changes meanwhile.
    const int32_t mode = ADSRTempoSync.load();
    switch (mode)
    {
    case kSyncStraight:
        return straight(g);
    case kSyncTriplets4:
    case kSyncTriplets8:
    case kSyncTriplets16:
    {
        // Triplets apply only up to their own length w. For kSyncTriplets8 at 120 beats per minute
        // w is 0.333 s: T = 0.2 gives 0.333, T = 0.1 gives the half, 0.167, and T = 0.4 is longer
        // than w and goes to the straight grid, 0.5.
        const double w = g * (mode == kSyncTriplets4 ? 4.0 / 3.0 : mode == kSyncTriplets8 ? 2.0 / 3.0 : 1.0 / 3.0);
        if (T > w + 1e-10)
            return straight(g);
        const double u = w / 2.0;
        if (T - 1e-10 > u)
            return w;
        return straight(u);
    }
    case kSync16th:
    case kSync8th:
    case kSyncQuarter:
    {
        const double q = mode == kSync16th ? g / 4.0 : mode == kSync8th ? g / 2.0 : g;
        // Rounds up to whole multiples of the note: with q = 0.125 s, T = 0.3 becomes 3 * 0.125 =
        // 0.375.
        return std::ceil(T / q) * q;
    }
    default:
        return T;
    }
}

// Length of the flat stretch between decayEnd and sustainPoint, where a held voice rests: 50 ms,
// or a grid length near it when tempo sync is on.
double YADSR::PlateauSeconds() const noexcept
{
    const double beatsPerMinute = GetTempo();
    if (ADSRTempoSync == kSyncOff || !(beatsPerMinute > 0.0) || !std::isfinite(beatsPerMinute))
        return 0.05;
    const double g = 60.0 / beatsPerMinute;
    // Ends between about 0.05 and 0.1 s. From 0.5 it halves down to 0.03125 and doubles once to
    // 0.0625. The bound just under 0.05 keeps a value that is 0.05 but for rounding from being
    // doubled.
    const auto nearFifty = [](double d) {
        while (d > 0.05)
            d *= 0.5;
        while (d < 0.0499999999)
            d *= 2.0;
        return d;
    };
    if (ADSRTempoSync >= kSync16th)
    {
        const double q = ADSRTempoSync == kSync16th ? g / 4.0 : ADSRTempoSync == kSync8th ? g / 2.0 : g;
        return std::ceil(0.05 / q) * q;
    }
    if (ADSRTempoSync == kSyncStraight)
        return nearFifty(g);
    const double w = g * (ADSRTempoSync == kSyncTriplets4 ? 4.0 / 3.0 : ADSRTempoSync == kSyncTriplets8 ? 2.0 / 3.0 : 1.0 / 3.0);
    if (w < 0.05 - 1e-10)
        return nearFifty(g);
    // At 120 beats per minute kSyncTriplets16 has w = 0.167; its half, 0.083, is still long enough
    // and is used. At 240, w = 0.083 has too short a half, so w itself is returned.
    if (w / 2.0 >= 0.0499999999)
        return nearFifty(w / 2.0);
    return w;
}

// Cycles per four beats. Odd notes are powers of two from 1/32 up, and the even note after each is
// 1.5 times as fast: 1 gives 1/32, 2 gives 1.5/32, 3 gives 1/16. Indices out of range give 0, a
// standing phase.
double YADSR::TremoloNoteCycles(int32_t note) noexcept
{
    if (note <= 0 || note >= kTremoloNoteCount)
        return 0.0;
    const double cycles = std::ldexp(1.0, (note - 1) / 2) / 32.0;
    return (note & 1) == 0 ? cycles * 1.5 : cycles;
}

// ---------------------------------------------------------------------------------------------
// Curve building

bool YADSR::Update(bool noWait)
{
    // Keeps the pointer, so that the lock taken is also the one released if SetLock changes the
    // member in between.
    YLockable* held = lock;
    if (!held->Lock(!noWait, true, false))
    {
        rebuildRequest.store(true);
        return false;
    }
    struct Unlock
    {
        YLockable* lock;
        ~Unlock() { lock->Unlock(true); }
    } unlock{held};
    // The order matters: the evaluator is prepared from the finished points, and SetTempo reads
    // the tremoloActive flag that BuildEnvelope sets.
    BuildEnvelope(shared, curve, working, &curveSpares);
    shared.evaluator.Prepare(curve, false, true);
    SetTempo(shared, GetTempo());
    return true;
}

// Fills target and the stage ends of state from p, reusing the points target already has and the
// spares. The evaluator is left to the caller, which must prepare it afterwards.
void YADSR::BuildEnvelope(CurveState& state, YEnvelope& target, const Parameters& p, SparePoints* spares)
{
    YLockable* held = lock;
    // The owner's lock is recursive; on the audio thread it is already held or only tried.
    const bool locked = held->Lock(false, true, false);
    struct Unlock
    {
        YLockable* lock;
        bool locked;
        ~Unlock()
        {
            if (locked)
                lock->Unlock(true);
        }
    } unlock{held, locked};

    // An unusable rate counts as 0, which collapses the stage times to 0 instead of spreading
    // invalid numbers through the curve.
    const double r = std::isfinite(sampleRate) && sampleRate > 0.0 ? sampleRate : 0.0;
    const double A = QuantizeTime(p.Attack) * r;
    const double R = QuantizeTime(p.Release) * r;
    if (CustomShape)
    {
        // The drawn shapes are edited under the lock: while the owner's side holds it the curve
        // stays as it was, and the owner rebuilds it once the lock is free.
        if (!locked)
        {
            rebuildRequest.store(true);
            return;
        }
        BuildDrawnCurve(state, target, spares, A, R);
    }
    else
    {
        const double D = QuantizeTime(p.Delay) * r;
        const double E = D + A;
        // A hold that is on lasts at least a thousandth of the attack: an attack of 4800 samples
        // gives a hold of 4.8 or more.
        const double H = p.Hold > 1e-10 ? std::max(0.001 * A, QuantizeTime(p.Hold) * r) : 0.0;
        state.delayEnd = D;
        state.attackEnd = E;
        state.holdEnd = E + H;
        // At least one sample, so that a curve with all times at 0 still has a stretch before the
        // sustain.
        state.decayEnd = std::max(QuantizeTime(p.Decay) * r + state.holdEnd, 1.0);
        state.sustainPoint = state.decayEnd + PlateauSeconds() * r;
        state.releaseEnd = state.sustainPoint + R;

        const double smoothing = std::isfinite(p.Smoothing) ? p.Smoothing : 0.0;
        int32_t index = 0;
        const auto place = [&](double x, double y, double c, bool smoothed) {
            YEnvelopePoint* point = target.PlacePoint(index++, spares, x, std::isfinite(y) ? y : 0.0, std::isfinite(c) ? c : 0.0);
            // Points are reused from earlier builds and may carry these flags from a previous
            // curve.
            point->flags = static_cast<uint8_t>(point->flags & ~(YEnvelopePoint::kSymmetricSmoothing | YEnvelopePoint::kCenteredSmoothing));
            if (smoothed)
            {
                point->SmoothX1 = smoothing;
                point->SmoothX2 = smoothing;
            }
            return point;
        };
        place(0.0, 0.0, -p.AttackShape, false);
        // Without a delay this point would lie on top of the first one at x = 0.
        if (D > 0.0)
            place(D, 0.0, -p.AttackShape, true);
        place(E, 1.0, p.DecayShape, true);
        if (E < state.holdEnd - 1e-10)
            place(state.holdEnd, p.HoldLevel, p.DecayShape, true);
        // With hold level and sustain both at 1 the decay is flat and needs no point of its own.
        if (std::abs(p.Sustain - 1.0) >= 1e-10 || std::abs(p.HoldLevel - 1.0) >= 1e-10)
        {
            YEnvelopePoint* point = place(state.decayEnd, p.Sustain, 0.0, false);
            point->SmoothX1 = smoothing;
            point->SmoothX2 = 0.0;
        }
        // Sits just before sustainPoint, leaving room for the step up that follows when the
        // sustain is close to 0.
        place(state.sustainPoint - 1e-10, p.Sustain, p.ReleaseShape, false);
        // A release starting from a silent sustain would have no shape to scale. The step to 0.5
        // supplies one: a voice released at level 0.8 gets the factor 0.8 / 0.5 = 1.6, so its
        // release falls from 0.8.
        if (p.Sustain < 1e-5)
            place(state.sustainPoint, 0.5, p.ReleaseShape, false);
        place(state.releaseEnd, 0.0, 0.0, false);
        // index is now the number of points placed; what remains of a longer earlier curve is
        // removed.
        target.TrimPoints(index, spares);
        target.minX = 0.0;
        target.maxX = state.releaseEnd;
        target.minY = 0.0;
        target.maxY = 1.0;
        target.IncreaseChangeCounter();
    }
    state.releaseStep = 1.0 / std::max(R, 1.0);
    state.tremoloActive = p.Tremolo > 1e-5;
}

// Joins the two drawn shapes around a 50 ms plateau. The caller must hold the lock, since the
// drawn shapes and the two working copies are shared.
void YADSR::BuildDrawnCurve(CurveState& state, YEnvelope& target, SparePoints* spares, double A, double R)
{
    const double r = std::isfinite(sampleRate) && sampleRate > 0.0 ? sampleRate : 0.0;
    state.delayEnd = 0.0;
    state.attackEnd = std::max(A, 1.0);
    // Drawn curves have no hold or decay, so both stages end with the attack and the voice rests
    // right behind it.
    state.holdEnd = state.attackEnd;
    state.decayEnd = state.attackEnd;
    state.sustainPoint = state.attackEnd + 0.05 * r;
    state.releaseEnd = state.sustainPoint + R;

    // Scaling works on copies, which leaves the drawn shapes in their 0 to 1 range for the next
    // build.
    attackCopy.AssignPoints(drawnAttack, 0, &attackSpares);
    CopyRanges(attackCopy, drawnAttack);
    attackCopy.ScaleX(state.attackEnd, true);
    releaseCopy.AssignPoints(drawnRelease, 0, &releaseSpares);
    CopyRanges(releaseCopy, drawnRelease);
    releaseCopy.ScaleX(R, true);
    const double firstX = releaseCopy.GetPointCount() > 0 ? releaseCopy.GetPoint(0)->x : 0.0;
    // Moves the first release point onto sustainPoint. With an attack of 4800 samples at 48000 Hz
    // that is 4800 + 2400 = 7200.
    releaseCopy.Offset(state.sustainPoint - firstX, 0.0, true);
    const int32_t attackCount = attackCopy.GetPointCount();
    if (attackCount > 0 && releaseCopy.GetPointCount() > 0)
    {
        const double o = releaseCopy.GetPoint(0)->y;
        const double t = attackCopy.GetPoint(attackCount - 1)->y;
        // Lets the release begin at the level where the attack ended: an attack ending at 0.8 and
        // a release drawn from 0.5 give the factor 1.6. Levels near 0 are left alone to avoid an
        // extreme factor.
        if (o >= 1e-5 && t >= 1e-5)
            releaseCopy.ScaleY(t / o, true);
    }
    releaseCopy.NormalizeY(true);

    target.AssignPoints(attackCopy, 0, spares);
    CopyRanges(target, attackCopy);
    target.AssignPoints(releaseCopy, attackCount, spares);
    target.minX = 0.0;
    target.maxX = std::max(state.releaseEnd, state.attackEnd);
    target.Update();
    target.maxX = state.releaseEnd;
}

// Derives the tremolo's per-sample steps for the shared state or for one voice, and passes on a
// changed tempo. BuildEnvelope has to run first, because tremoloActive decides what is computed.
void YADSR::SetTempo(CurveState& state, double newTempo)
{
    const double previous = tempo.exchange(newTempo, std::memory_order_relaxed);
    const bool moved = !(std::abs(newTempo - previous) < 1e-10);
    if (moved)
    {
        // Stage times depend on the tempo only while sync is on. A voice's state never starts a
        // rebuild of the shared curve from here.
        if (ADSRTempoSync != kSyncOff && &state == &shared)
            Update(true);
        changedEvent.PostOnceWithoutWaiting(&GetGlobalEventQueue(), YADSREventPayload{nullptr, this});
    }
    YLockable* held = nullptr;
    // Only the shared state is guarded by the lock; a voice's state belongs to the caller that
    // plays it.
    if (&state == &shared)
    {
        if (!lock->Lock(false, true, false))
        {
            rebuildRequest.store(true);
            return;
        }
        held = lock;
    }
    struct Unlock
    {
        YLockable* lock;
        ~Unlock()
        {
            if (lock != nullptr)
                lock->Unlock(true);
        }
    } unlock{held};
    const double currentTempo = tempo.load(std::memory_order_relaxed);
    // A fade step of 1 makes Trigger start with the tremolo level at full, so a voice without
    // tremolo has no fade to run.
    if (!state.tremoloActive)
    {
        state.tremoloIncrement = 0.0;
        state.tremoloDepth = 0.0;
        state.fadeStep = 1.0;
        state.releaseStep = 1.0;
        return;
    }
    const double r = std::isfinite(sampleRate) && sampleRate > 0.0 ? sampleRate : 0.0;
    const double rate = state.ownValues ? state.ownTremoloRate : working.TremoloRate;
    double increment = 0.0;
    if (r > 0.0)
    {
        // 240 is four beats times 60 seconds: a note of 1 cycle at 120 beats per minute runs at
        // 0.5 Hz. Without sync the rate is a log10 frequency, so 1.0 means 10 Hz.
        if (TremoloTempoSync != 0 && currentTempo >= 0.0 && std::isfinite(currentTempo))
            increment = TremoloNoteCycles(TremoloTempoSync) * currentTempo / (240.0 * r);
        else
            increment = std::pow(10.0, rate) / r;
    }
    state.tremoloIncrement = std::isfinite(increment) ? increment : 0.0;
    const double depth = state.ownValues ? state.ownTremolo : working.Tremolo;
    const double sustain = state.ownValues ? state.ownSustain : working.Sustain;
    // With TremoloBySustain a depth of 0.4 at sustain 0.5 becomes 0.2, keeping the tremolo in
    // proportion to the level it acts on.
    state.tremoloDepth = depth * (TremoloBySustain ? sustain : 1.0);
    double fadeTime = UsableTime(state.ownValues ? state.ownTremoloFadeIn : working.TremoloFadeIn);
    // A random phase can start anywhere on the wave; a fade of at least 20 ms, 960 samples at
    // 48000 Hz, keeps that from being heard as a jump.
    if (TremoloRandomPhase)
        fadeTime = std::max(fadeTime, 0.02);
    state.fadeStep = 1.0 / std::max(fadeTime * r, 1.0);
}

void YADSR::PostProcessRandom()
{
    const uint32_t v = YRandomGenerator::DrawUInt32();
    // Two out of three draws switch the tremolo off after randomising; the flag is cleared too, as
    // it is otherwise set only by a build.
    if (v % 3 != 0)
    {
        working.Tremolo = 0.0;
        stored.Tremolo = 0.0;
        shared.tremoloActive = false;
        shared.ownValues = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Voices

void YADSR::ReserveVoice(Voice& voice)
{
    voice.evaluator.Reserve(GetEvaluatorRoom());
    voice.curve.ReservePoints(GetBuildPointCount(), voice.curveSpares);
    ReserveBuildPoints();
}

void YADSR::ResetVoice(Voice& voice)
{
    ReserveVoice(voice);
    voice.inRelease = false;
    voice.done = false;
    voice.released = false;
    voice.fadingIn = voice.fadeLevel < 0.5;
    // Far below the -1e10 that Trigger and Release test for, so both treat the voice as not
    // playing.
    voice.position = -1e50;
    voice.releaseCountdown = 1e50;
    voice.releaseLevel = 1.0;
    voice.tremoloPhase = 0.0;
    voice.fadeLevel = 0.0;
}

// Takes the linked value, or current without one, scales it to 0..1, modulates it and scales it
// back. In a range of 0 to 2 without mapping functions, 0.5 becomes 0.25; modulated to 0.5 it
// returns 1.0.
double YADSR::OwnValue(int32_t index, double current, const YVoiceModulationSource* source) const
{
    const YADSRParameterLink& link = parameterLinks->entries[index];
    const double v = link.value != nullptr ? *link.value : current;
    YVoiceModulator* modulator = link.modulator;
    // Without an effective modulator the value goes back untouched, not even clamped to the link's
    // range.
    if (modulator == nullptr || !modulator->IsSwitchedOn() || !(modulator->HasSources() || modulator->IsActive()))
        return v;
    const double span = link.maximum - link.minimum;
    // An empty range would divide by 0; n stays 0 and the result falls on the minimum.
    double n = span != 0.0 ? std::clamp((v - link.minimum) / span, 0.0, 1.0) : 0.0;
    if (link.forward != nullptr)
        n = link.forward(n);
    n = modulator->ApplyModulation(n, source, 0);
    if (link.inverse != nullptr)
        n = link.inverse(n);
    const double result = link.minimum + n * span;
    return std::isfinite(result) ? result : v;
}

void YADSR::ApplyOwnValues(Voice& voice, const YVoiceModulationSource* source, bool releaseOnly)
{
    for (int32_t i = 0; i < YADSRParameterLinks::kCount; ++i)
    {
        if (releaseOnly && i != kLinkRelease && i != kLinkReleaseShape)
            continue;
        double& field = LinkedField(voice.own, i);
        // Starts from the working value rather than the voice's previous one, so repeated calls do
        // not pile modulation upon modulation.
        field = OwnValue(i, LinkedField(working, i), source);
    }
}

void YADSR::RebuildVoiceCurve(Voice& voice)
{
    BuildEnvelope(voice, voice.curve, voice.own, &voice.curveSpares);
    voice.evaluator.Prepare(voice.curve, false, true);
    // These copies and ownValues must be set before SetTempo, which picks the voice's tremolo
    // values instead of the shared ones by them.
    voice.ownTremolo = voice.own.Tremolo;
    voice.ownSustain = voice.own.Sustain;
    voice.ownTremoloFadeIn = voice.own.TremoloFadeIn;
    voice.ownTremoloRate = voice.own.TremoloRate;
    voice.ownValues = true;
    SetTempo(voice, GetTempo());
}

// Starts or restarts a voice after offset samples. The curve is settled first, because the start
// position is computed from the stage ends the new note will use.
void YADSR::Trigger(Voice& voice, double offset, const YVoiceModulationSource* source)
{
    if (!std::isfinite(offset))
        offset = 0.0;
    if (source != nullptr && parameterLinks != nullptr)
    {
        voice.own = working;
        ApplyOwnValues(voice, source, false);
        RebuildVoiceCurve(voice);
    }
    else if (lock->Lock(false, true, false))
    {
        // The shared curve is copied under the lock that its rebuild holds; when the owner's
        // side is rebuilding it the voice keeps the curve of its last trigger.
        voice.CopyValuesFrom(shared);
        voice.evaluator.CopyFrom(shared.evaluator);
        lock->Unlock(true);
    }

    // A negative position is waiting time: with an offset of 100, StepVoice returns 0 until 100
    // samples have been counted up.
    double position = -offset;
    // Without a delay a voice still sounding does not fall back to 0, which would click, but
    // enters the attack at its present level.
    if (voice.delayEnd < 1.0 && !voice.done)
    {
        if (voice.position >= voice.releaseEnd || voice.position <= -1e10)
        {
            position = -offset;
        }
        else if (voice.position < voice.holdEnd)
        {
            // Still in attack or hold: the voice simply carries on from where it is.
            position = std::max(voice.position, -offset);
        }
        else
        {
            // A step of 0 reads the present level, tremolo and release gain included, without
            // moving the position.
            const double v = StepVoice(voice, 0.0);
            double low = voice.delayEnd;
            double high = voice.attackEnd;
            // Searches the attack for the place with level v, assuming it rises. Twenty halvings
            // narrow 48000 samples to about 0.05; drawn attacks, which may be less even, get
            // forty.
            const auto bisect = [&](int32_t steps) {
                for (int32_t i = 0; i < steps; ++i)
                {
                    const double middle = 0.5 * (low + high);
                    if (v <= LevelAt(voice, middle))
                        high = middle;
                    else
                        low = middle;
                }
                return 0.5 * (low + high);
            };
            // A drawn attack that does not end higher than it begins cannot be searched this way
            // and starts from 0.
            if (CustomShape)
                position = LevelAt(voice, 0.0) < LevelAt(voice, voice.attackEnd) ? bisect(40) : 0.0;
            else if (std::abs(working.AttackShape) >= 1e-10)
                position = bisect(20);
            else
                position = voice.delayEnd + v * (voice.attackEnd - voice.delayEnd);
        }
    }
    voice.fadingIn = voice.fadeLevel < 0.5;
    // Cleared only now, since StepVoice above still needed the release gain and tremolo of the old
    // note.
    voice.inRelease = false;
    voice.done = false;
    voice.released = false;
    voice.releaseCountdown = 1e50;
    voice.releaseLevel = 1.0;
    voice.tremoloPhase = 0.0;
    voice.fadeLevel = 0.0;
    voice.position = std::isfinite(position) ? position : -offset;

    if (TremoloRandomPhase)
    {
        uint64_t state;
        if (source != nullptr)
        {
            auto* mutableSource = const_cast<YVoiceModulationSource*>(source);
            // Stepping the source's own random state makes its draws a sequence that can be
            // repeated from the same starting state.
            mutableSource->randomState = YRandomGenerator::Step(mutableSource->randomState);
            state = mutableSource->randomState;
        }
        else
        {
            state = YRandomGenerator::Draw();
        }
        const uint32_t u = static_cast<uint32_t>(state >> 16);
        // The factor is 1 / 4294967295, so the highest draw would give exactly 1.0; it is mapped
        // to 0 to keep the phase below 1.
        voice.tremoloPhase = u == 0xFFFFFFFFu ? 0.0 : u * 2.3283064370807974e-10;
    }
    else
    {
        voice.tremoloPhase = voice.decayEnd < 1e-5 ? 0.5 : 0.0;
    }
    // A fade shorter than two samples counts as none, and the tremolo starts at full level.
    voice.fadeLevel = voice.fadeStep > 0.5 ? 1.0 : 0.0;
}

// Schedules the release; StepVoice carries it out when the countdown falls below 0. Repeated calls
// for the same note are ignored.
void YADSR::Release(Voice& voice, double offset, bool immediate, const YVoiceModulationSource* source)
{
    if (voice.inRelease || voice.released || voice.done)
        return;
    if (!std::isfinite(offset))
        offset = 0.0;
    if (voice.position >= voice.releaseEnd || voice.position <= -1e10)
    {
        voice.done = true;
        return;
    }
    voice.released = true;
    // Going straight to the release takes both the setting and the caller's flag. Otherwise the
    // decay is played out first: at position 200 with decayEnd 1000 and no offset, the countdown
    // is 800.
    voice.releaseCountdown =
        ImmediateRelease && immediate ? offset : offset + std::max(0.0, voice.decayEnd - voice.position);
    if (source != nullptr && parameterLinks != nullptr)
    {
        const auto modulated = [&](int32_t index) {
            const YVoiceModulator* m = parameterLinks->entries[index].modulator;
            return m != nullptr && m->IsSwitchedOn() && (m->HasSources() || m->IsActive());
        };
        // Only a modulated release time or shape justifies a rebuild at note-off; the stages
        // already played keep their values.
        if (modulated(kLinkRelease) || modulated(kLinkReleaseShape))
        {
            // A voice that played the shared curve has no current values of its own, and the
            // rebuild needs all of them, not just the release pair.
            if (!voice.ownValues)
                voice.own = working;
            ApplyOwnValues(voice, source, true);
            RebuildVoiceCurve(voice);
        }
    }
}

// Returns the level at the present position and then advances by dt samples, so a dt of 0 only
// reads.
double YADSR::StepVoice(Voice& voice, double dt)
{
    if (!std::isfinite(dt))
        dt = 0.0;
    if (voice.position < 0.0)
    {
        voice.position += dt;
        return 0.0;
    }
    if (voice.releaseEnd <= kNotBuilt || !voice.evaluator.IsBuilt())
        return 0.0;
    double level = voice.evaluator.GetValue(voice.position);
    // Linear interpolation over 8192 steps: phase 0.25 reads at index 2048.
    const auto tremoloWave = [&]() -> double {
        const float* table = TremoloTable();
        const double x = voice.tremoloPhase * 8192.0;
        const int32_t i = static_cast<int32_t>(x) & 8191;
        const float fraction = static_cast<float>(x - std::floor(x));
        return table[i] + fraction * (table[i + 1] - table[i]);
    };
    if (voice.inRelease)
    {
        voice.position += dt;
        level *= voice.releaseLevel;
        if (voice.tremoloActive && TremoloInReleaseStage)
        {
            level -= voice.tremoloDepth * voice.fadeLevel * tremoloWave();
            voice.tremoloPhase = Wrap01(voice.tremoloPhase + voice.tremoloIncrement * dt);
            // A voice marked as fading in first climbs to full tremolo; after that the tremolo
            // fades out over the length of the release, for example by 1/4800 per sample.
            if (voice.fadingIn)
            {
                voice.fadeLevel += voice.fadeStep * dt;
                if (voice.fadeLevel >= 1.0)
                {
                    voice.fadeLevel = 1.0;
                    voice.fadingIn = false;
                }
            }
            else
            {
                voice.fadeLevel = std::max(voice.fadeLevel - voice.releaseStep * dt, 0.0);
            }
            return std::isfinite(level) ? std::max(level, 0.0) : 0.0;
        }
        return std::isfinite(level) ? level : 0.0;
    }
    // Beyond decayEnd the position stands still, which holds the sustain for as long as the note
    // lasts.
    if (voice.position < voice.decayEnd)
        voice.position = std::min(voice.position + dt, voice.sustainPoint);
    bool applied = false;
    double subtracted = 0.0;
    // The tremolo normally waits for the end of the decay; with TremoloInDecayStage it starts when
    // the hold ends.
    if (voice.tremoloActive &&
        (voice.position >= voice.decayEnd || (TremoloInDecayStage && voice.position >= voice.holdEnd)))
    {
        subtracted = voice.tremoloDepth * voice.fadeLevel * tremoloWave();
        level -= subtracted;
        voice.tremoloPhase = Wrap01(voice.tremoloPhase + voice.tremoloIncrement * dt);
        voice.fadeLevel = std::min(voice.fadeLevel + voice.fadeStep * dt, 1.0);
        applied = true;
    }
    if (voice.released)
    {
        voice.releaseCountdown -= dt;
        if (voice.releaseCountdown < 0.0)
        {
            voice.inRelease = true;
            // The release part of the curve begins at sustainPoint, wherever the voice was before.
            voice.position = voice.sustainPoint;
            const double atSustain = voice.evaluator.GetValue(voice.sustainPoint);
            // If the tremolo goes on in the release it is subtracted there again, so the part
            // taken off here is added back before the gain is computed.
            const double reached = level + (TremoloInReleaseStage ? subtracted : 0.0);
            // Scales the release to start at the level reached: 0.9 over a sustain of 0.6 gives
            // 1.5. A sustain near 0 cannot serve as divisor and leaves the gain at 1.
            voice.releaseLevel = atSustain <= 1e-5 ? 1.0 : reached / atSustain;
            if (!std::isfinite(voice.releaseLevel))
                voice.releaseLevel = 1.0;
        }
    }
    if (!std::isfinite(level))
        return 0.0;
    // Only the tremolo's subtraction calls for this lower limit at 0.
    return applied ? std::max(level, 0.0) : level;
}

// ---------------------------------------------------------------------------------------------
// Presets

bool YADSR::SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, const YString& name)
{
    // The base class goes first; if it declines, nothing of the envelope is written to the node.
    if (!YPresetTarget::SavePreset(preset, index, ownerWindow, quiet, name))
        return false;
    YStoreContext context(YStoreContext::kStoring, &preset);
    Store(context);
    return true;
}

bool YADSR::LoadPreset(YXMLNode& preset)
{
    // Loading and saving share Store, and the mode given to the context decides the direction, so
    // the two cannot drift apart in what they cover.
    YStoreContext context(0, &preset);
    Store(context);
    return true;
}

} // namespace corvale
