#pragma once

#include "core/containers/YArray.h"
#include "dsp/envelopes/YEnvelopePoint.h"
#include "core/threads/YLockable.h"
#include "module/YEvent.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace corvale
{

class YStoreContext;
class YEnvelope;

// What the envelope's events carry: the envelope an owner or editor reports about and the point
// that changed (-1: any or all of them).
struct YEnvelopeEventPayload
{
    YEventQueue* queue = nullptr;
    YEnvelope* envelope = nullptr;
    int32_t pointIndex = -1;
};
using YEnvelopeEvent = YEvent<YEnvelopeEventPayload>;

// The framework's editable curve: control points over an x and a y range, each carrying the shape
// of the segment that starts at it. Serves modulator and LFO shapes, link shapes, generator and
// ADSR shapes, the dynamics transfer curves and the envelope editors. Evaluators
// (YEnvelopeEvaluator) compile it and rebuild when its change counter moves. The points are
// edited on the GUI thread, under the optional lock when one is attached; owners call Update
// after every edit. In snapshot mode the audio side reads the first 32 points from a copy that
// Update refreshes.
class YEnvelope
{
public:
    enum : uint8_t
    {
        // Evaluators prepared without live read the first points from the snapshot.
        kSnapshotMode = 0x01,
        kOwnerFlag2 = 0x02,
        // The ranges are part of the stored form.
        kStoreRanges = 0x04,
        kOwnerFlag8 = 0x08,
    };
    static constexpr int32_t kSnapshotSize = 32;

    // Empty, ranges [0, 1] x [0, 1], a change counter drawn from the framework's random state.
    YEnvelope();
    ~YEnvelope();
    // A deep copy: each point newly allocated, the change counter, snapshot, ranges, display
    // settings and flags copied; no lock, and no subscribers (the events start empty).
    YEnvelope(const YEnvelope& other);
    YEnvelope& operator=(const YEnvelope&) = delete;

    // Deep copy of points, ranges, display settings and snapshot; flags 0x02, 0x04, 0x08 from
    // other, snapshot mode cleared, Assignable set, a fresh change counter. Events and lock stay.
    void CopyFrom(const YEnvelope& other);
    // Two x-locked points at (minX, yLeft) and (maxX, yRight).
    void Reset(double yLeft, double yRight);
    // ConstrainPoints, snapshot refresh and a counter increase: call after every edit.
    void Update();
    // Clamps every point into the ranges and keeps the x order (locked and fixed points stay).
    void ConstrainPoints();
    // Stable sort by x; at the same x a point with both lock bits goes first.
    void SortPoints();
    // Throws YException "Index out of range." for a bad index.
    void RemovePoint(int32_t index, bool keepObject, bool shrink);
    void RemoveDuplicatePoints();
    void NormalizeY(bool keepFirst);
    void ScaleX(double factor, bool alsoRange);
    void ScaleY(double factor, bool alsoRange);
    void Offset(double dx, double dy, bool alsoRange);
    // The value at x through a temporary evaluator.
    double GetValue(double x);
    // The index of the last point at or below x: -1 below the first, the count at or beyond the
    // last (and for an empty envelope).
    int32_t FindPointIndex(double x) const;
    int32_t CountSelectedPoints() const;
    void SelectAllPoints();
    void DeselectAllPoints();
    // Removes the selected points that are neither x- nor y-locked.
    void DeleteSelectedPoints();
    bool IsFlatAt(double level) const;

    // Stores or loads the envelope on the context's element, holding the lock (shared storing,
    // exclusive loading). update: constrain, refresh and count after a load.
    void Store(YStoreContext& context, bool update);
    // Stores the points as children called name, or loads them (deleting the old ones first when
    // clear is set).
    void StorePoints(YStoreContext& context, const char* name, bool clear);

    // Makes room for pointCount points, so that sorting them needs no allocation.
    void Reserve(int32_t pointCount);

    // Point objects a curve dropped, kept for its next rebuild (see PlacePoint).
    using SparePoints = YObjectArray<YEnvelopePoint, 8>;
    // Sets point index (at most the count) to (x, y, c), reusing the curve's own point object
    // there, else one of the spares (when given), else a new one: a rebuild of the same or a former
    // size allocates nothing.
    YEnvelopePoint* PlacePoint(int32_t index, SparePoints* spares, double x, double y, double c);
    // Drops the points from count on; their objects become spares while the spares have room
    // (their capacity: keeping never allocates), otherwise they are deleted.
    void TrimPoints(int32_t count, SparePoints* spares);
    // Makes this curve's points and the spares together at least points, with room in the spares
    // for all of them (so that TrimPoints keeps every dropped point) and in the curve for as many:
    // rebuilds of up to that many points allocate nothing. Set-up paths.
    void ReservePoints(int32_t points, SparePoints& spares);
    // Copies source's points over this curve's from index start on, reusing point objects as
    // PlacePoint does, and drops any further points as TrimPoints does. The ranges stay.
    void AssignPoints(const YEnvelope& source, int32_t start, SparePoints* spares);

    int32_t GetPointCount() const { return points.Count(); }
    YEnvelopePoint* GetPoint(int32_t index) const { return points[index]; }
    // Takes ownership of the point and appends it; call Update when done.
    YEnvelopePoint* AddPoint(YEnvelopePoint* point) { return points.Add(point); }
    YObjectArray<YEnvelopePoint, 8>& GetPoints() { return points; }

    int32_t GetChangeCounter() const { return changeCounter.load(std::memory_order_acquire); }
    // counter + 1, wrapping as unsigned, never -1.
    void IncreaseChangeCounter();
    void SetChangeCounter(int32_t value) { changeCounter.store(value, std::memory_order_release); }

    YLockable* GetLock() const { return lock; }
    void SetLock(YLockable* newLock) { lock = newLock; }

    bool IsSnapshotMode() const { return (flags & kSnapshotMode) != 0; }
    // Makes the snapshot (filled from the points) when the envelope has none; it is kept and
    // refreshed from then on. Owners whose processing side reads or edits the snapshot call it on
    // their set-up. Set-up or GUI thread, never the audio thread.
    void KeepSnapshot();
    // Switches snapshot mode on, keeping the snapshot (KeepSnapshot). Same threads.
    void EnableSnapshotMode();
    // A point of the snapshot. An envelope that keeps none (most need none) answers its own point,
    // or a default one past its points.
    const YEnvelopePoint& GetSnapshotPoint(int32_t index) const
    {
        return snapshot != nullptr ? snapshot[index] : PointOrDefault(index);
    }
    // For owners that edit the published copy directly (the processing side of exposed points),
    // under the lock. Such owners keep the snapshot (KeepSnapshot) where they attach, so this never
    // allocates on the audio thread.
    YEnvelopePoint& GetSnapshotPointForEdit(int32_t index) noexcept;
    // Copies the first min(count, 32) points into the snapshot when the envelope keeps one or is in
    // snapshot mode (a snapshot made when missing); nothing otherwise, as no one reads it then.
    void RefreshSnapshot();

    // For owners and editors; the envelope fires neither.
    YEnvelopeEvent changeEvent;
    YEnvelopeEvent editEvent;

    double minX = 0.0;
    double maxX = 1.0;
    double minY = 0.0;
    double maxY = 1.0;
    // An owner's value, copied by CopyFrom and not stored.
    double ownerValue = 0.0;
    int32_t OverrideUnitsX = 0;
    int32_t OverrideUnitsY = 0;
    uint8_t SnapToGridX = 0;
    uint8_t SnapToGridY = 0;
    uint8_t DrawingMode = 0;
    uint8_t Assignable = 1;
    uint8_t flags = kOwnerFlag2 | kOwnerFlag8;

private:
    int32_t SimplePresetCode() const;
    void MergeCoincidentPoints();
    void ShrinkPoints();

    YObjectArray<YEnvelopePoint, 8> points;
    std::atomic<int32_t> changeCounter;
    YLockable* lock = nullptr;
    const YEnvelopePoint& PointOrDefault(int32_t index) const;
    void MakeSnapshot();
    // kSnapshotSize points, made by KeepSnapshot (or with snapshot mode) and kept until the
    // envelope goes.
    std::unique_ptr<YEnvelopePoint[]> snapshot;
    // Merge-sort scratch above the small stack area.
    YArray<YEnvelopePoint*> sortScratch;
};

} // namespace corvale
