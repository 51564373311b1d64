/*
 * Keeps an owned list of curve points inside a value range, with the operations that edit, order,
 * copy and store it. Update carries an edit through: it constrains and sorts the points, copies
 * them to the optional fixed-size snapshot and raises the change counter by which readers notice a
 * new state. Several editing methods change the points alone and leave snapshot and counter to the
 * caller. Point objects can move between the list and a caller's spares, which lets prepared
 * storage be reused instead of allocated.
 */
#include "dsp/envelopes/YEnvelope.h"

#include "core/YException.h"
#include "core/maps/YNameIndex.h"
#include "core/numbers/YRandomGenerator.h"
#include "core/threads/YScopedLock.h"
#include "core/strings/YSort.h"
#include "dsp/envelopes/YEnvelopeEvaluator.h"
#include "io/store/YStoreContext.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>

namespace corvale
{

namespace
{

// Smaller differences count as equal, and values smaller than this count as 0 and are left out
// when storing.
constexpr double kSame = 1e-10;
constexpr double kPresetTolerance = 1e-8;
// Sorting up to this many points uses a scratch area on the stack.
constexpr int32_t kStackSortPoints = 64;

// These names go into documents and are indexed by the type number, so their order must match the
// type constants. A name not found here loads as kQuartic.
const char* const kTypeNames[YEnvelopePoint::kTypeCount] = {"Mode 1",   "Mode 2",   "Mode 3", "Free 1", "Double 1",
                                                            "Double 2", "Smooth 1", "Smooth 2", "Stairs", "Pulses",
                                                            "Saw",      "Triangles", "Sines"};
const char* const kSmoothingNames[2] = {"Mode 1", "Mode 2"};
constinit const YNameIndex kTypeIndex(kTypeNames);
constinit const YNameIndex kSmoothingIndex(kSmoothingNames);

// Draws a random start for the change counter. The one pattern that would read as -1 is replaced
// by 0, so -1 is never a start value.
int32_t SeedCounter()
{
    const uint32_t seed = YRandomGenerator::DrawUInt32();
    return seed == 0xFFFFFFFFu ? 0 : static_cast<int32_t>(seed);
}

// A digest of the x positions in their order, used to notice whether constraining moved or
// reordered points. It works on the bit patterns, and the unsigned subtraction may wrap.
uint64_t XCheck(const YObjectArray<YEnvelopePoint, 8>& points)
{
    uint64_t h = 0;
    for (const YEnvelopePoint* point : points)
        h = (h - 4886718345ull) ^ std::bit_cast<uint64_t>(point->x);
    return h;
}

// True for a point that must not be moved to make room for its neighbours.
bool Holds(const YEnvelopePoint& point)
{
    return (point.flags & (YEnvelopePoint::kLockedX | YEnvelopePoint::kFixed)) != 0;
}

// Holds a lock (waiting) for a scope; a null lock holds nothing.
class YEnvelopeHold
{
public:
    YEnvelopeHold(YLockable* held, bool exclusive) : lock(held), exclusiveHold(exclusive)
    {
        // When this throws, the destructor does not run, so a lock that was not obtained is not
        // released.
        if (lock != nullptr && !lock->Lock(true, exclusive, false))
            detail::ThrowCouldNotAcquireLock();
    }
    ~YEnvelopeHold()
    {
        // The kind of hold is remembered because Unlock has to be given the same one.
        if (lock != nullptr)
            lock->Unlock(exclusiveHold);
    }
    // A copy would release the same lock twice.
    YEnvelopeHold(const YEnvelopeHold&) = delete;
    YEnvelopeHold& operator=(const YEnvelopeHold&) = delete;

private:
    YLockable* lock;
    bool exclusiveHold;
};

// A number attribute of the element, or fallback when it is absent or not finite.
double ReadDouble(YXMLNode* node, const char* name, double fallback)
{
    const YXMLAttribute* attribute = node->FindAttribute(name);
    if (attribute == nullptr)
        return fallback;
    const double value = attribute->value.GetDouble();
    return std::isfinite(value) ? value : fallback;
}

// An integer attribute, or fallback when it is absent. Text is read as a number and cut towards
// zero, so "3.7" gives 3; text that is not finite or reaches 9e18 gives the fallback, which keeps
// the cast within the 64-bit range.
int64_t ReadInteger(YXMLNode* node, const char* name, int64_t fallback)
{
    const YXMLAttribute* attribute = node->FindAttribute(name);
    if (attribute == nullptr)
        return fallback;
    const YVariant& value = attribute->value;
    if (value.GetType() == YVariantType::String)
    {
        const double number = value.GetDouble();
        return std::isfinite(number) && std::fabs(number) < 9.0e18 ? static_cast<int64_t>(number) : fallback;
    }
    return value.GetInt64();
}

double Clamp1(double value)
{
    return std::clamp(value, -1.0, 1.0);
}

} // namespace

// Writes or reads one point as attributes. Values near 0 are left out and read back as 0, so the
// defaults of both halves must stay in step.
void YEnvelopePoint::Store(YStoreContext& context)
{
    YXMLNode* node = context.node;
    if (context.IsStoring())
    {
        if (std::fabs(x) >= kSame)
            node->SetAttribute("x", x);
        if (std::fabs(y) >= kSame)
            node->SetAttribute("y", y);
        if (std::fabs(c) >= kSame)
            node->SetAttribute("c", c);
        if (std::fabs(cx) >= kSame)
            node->SetAttribute("cx", cx);
        // The default type depends on c, and loading derives it the same way. A kPower point with
        // c = 0.3 therefore needs no Type attribute, while a kQuartic point with that c does.
        const int32_t defaultType = std::fabs(c) >= kSame ? kPower : kQuartic;
        if (type != defaultType && type >= 0 && type < kTypeCount)
            node->SetAttribute("Type", kTypeNames[type]);
        // Written even when 0, since an element without FlagsB is loaded through the other
        // branches, which add bits. A value of 129 is stored as -127, and the cast on loading
        // brings 129 back.
        node->SetAttribute("FlagsB", static_cast<int8_t>(flags));
        if (smoothingType != 0)
            node->SetAttribute("SmoothingType", kSmoothingNames[smoothingType == 1 ? 1 : 0]);
        if (std::fabs(SmoothX1) >= kSame)
            node->SetAttribute("SmoothX1", SmoothX1);
        // With symmetric smoothing the second width is copied from the first on loading, so it is
        // not stored.
        if ((flags & kSymmetricSmoothing) == 0 && std::fabs(SmoothX2) >= kSame)
            node->SetAttribute("SmoothX2", SmoothX2);
        return;
    }

    x = ReadDouble(node, "x", 0.0);
    y = ReadDouble(node, "y", 0.0);
    c = Clamp1(ReadDouble(node, "c", 0.0));
    cx = Clamp1(ReadDouble(node, "cx", 0.0));
    type = std::fabs(c) >= kSame ? kPower : kQuartic;
    if (const YXMLAttribute* attribute = node->FindAttribute("Type"))
    {
        const int32_t found = kTypeIndex.Find(attribute->value.GetString());
        // An unknown name gives kQuartic, even when c is not 0.
        type = found >= 0 ? found : kQuartic;
    }
    // FlagsB is taken as it is. Flags gets kWholeRepeats added, and an element with neither starts
    // from "fixed" plus symmetric and centred smoothing. This has to precede the widths, because
    // SmoothX2 depends on the symmetric flag.
    if (node->FindAttribute("FlagsB") != nullptr)
        flags = static_cast<uint8_t>(ReadInteger(node, "FlagsB", 0));
    else if (node->FindAttribute("Flags") != nullptr)
        flags = static_cast<uint8_t>(ReadInteger(node, "Flags", 0) | kWholeRepeats);
    else
        flags = static_cast<uint8_t>(ReadInteger(node, "fixed", 0) | kSymmetricSmoothing | kCenteredSmoothing);
    smoothingType = 0;
    if (const YXMLAttribute* attribute = node->FindAttribute("SmoothingType"))
        smoothingType = kSmoothingIndex.Find(attribute->value.GetString()) == 1 ? 1 : 0;
    // A smoothing width is a share of the corner's interval: a stored width beyond it would stretch
    // the corner curve far outside the envelope's range and overflow its values.
    SmoothX1 = Clamp1(ReadDouble(node, "SmoothX1", 0.0));
    SmoothX2 = (flags & kSymmetricSmoothing) != 0 ? SmoothX1 : Clamp1(ReadDouble(node, "SmoothX2", 0.0));
}

YEnvelope::YEnvelope() : changeCounter(SeedCounter()) {}

YEnvelope::~YEnvelope()
{
    points.DeleteAll();
}

// Raises the counter atomically without ever producing -1. The largest value wraps to the smallest
// negative one, and from anything below -1 the next value is 0. A failed exchange reloads current,
// so next is computed again.
void YEnvelope::IncreaseChangeCounter()
{
    int32_t current = changeCounter.load(std::memory_order_relaxed);
    int32_t next;
    do
        next = current >= -1 ? static_cast<int32_t>(static_cast<uint32_t>(current) + 1u) : 0;
    while (!changeCounter.compare_exchange_weak(current, next, std::memory_order_acq_rel));
}

// Allocates the snapshot once, at its full size and with default points; filling it is left to the
// caller.
void YEnvelope::MakeSnapshot()
{
    if (snapshot == nullptr)
        snapshot = std::make_unique<YEnvelopePoint[]>(size_t(kSnapshotSize));
}

const YEnvelopePoint& YEnvelope::PointOrDefault(int32_t index) const
{
    static const YEnvelopePoint kDefaultPoint;
    return index >= 0 && index < points.Count() ? *points[index] : kDefaultPoint;
}

// Creates and fills a snapshot when there is none. An existing one is left as it is, not
// refreshed.
void YEnvelope::KeepSnapshot()
{
    if (snapshot != nullptr)
        return;
    MakeSnapshot();
    RefreshSnapshot();
}

void YEnvelope::EnableSnapshotMode()
{
    flags |= kSnapshotMode;
    KeepSnapshot();
}

// The snapshot must exist and index must lie within kSnapshotSize. The assertion covers the first
// condition in debug builds; the index is not tested.
YEnvelopePoint& YEnvelope::GetSnapshotPointForEdit(int32_t index) noexcept
{
    assert(snapshot != nullptr);
    return snapshot[index];
}

void YEnvelope::RefreshSnapshot()
{
    if (snapshot == nullptr)
    {
        if ((flags & kSnapshotMode) == 0)
            return;
        MakeSnapshot();
    }
    // Points beyond the snapshot's size are not copied, and entries past the current point count
    // keep their former values.
    const int32_t n = std::min(points.Count(), kSnapshotSize);
    for (int32_t i = 0; i < n; ++i)
        snapshot[i] = *points[i];
}

// The scratch is reserved together with the points, so that SortPoints need not grow it for up to
// pointCount points.
void YEnvelope::Reserve(int32_t pointCount)
{
    if (points.Capacity() < pointCount)
        points.SetCapacity(pointCount);
    if (sortScratch.Capacity() < pointCount)
        sortScratch.SetCapacity(pointCount);
}

// Clones the points and the snapshot and takes over the change counter, so the copy counts as the
// same state, unlike after CopyFrom. The lock is not copied.
YEnvelope::YEnvelope(const YEnvelope& other)
    : minX(other.minX), maxX(other.maxX), minY(other.minY), maxY(other.maxY), ownerValue(other.ownerValue),
      OverrideUnitsX(other.OverrideUnitsX), OverrideUnitsY(other.OverrideUnitsY), SnapToGridX(other.SnapToGridX),
      SnapToGridY(other.SnapToGridY), DrawingMode(other.DrawingMode), Assignable(other.Assignable), flags(other.flags),
      changeCounter(other.GetChangeCounter())
{
    for (const YEnvelopePoint* point : other.points)
        points.Add(new YEnvelopePoint(*point));
    if (other.snapshot != nullptr)
    {
        MakeSnapshot();
        std::copy(other.snapshot.get(), other.snapshot.get() + kSnapshotSize, snapshot.get());
    }
}

void YEnvelope::CopyFrom(const YEnvelope& other)
{
    if (&other == this)
        return;
    // All clones are made before the present points are deleted, so an allocation that fails
    // midway leaves this envelope's points untouched.
    YObjectArray<YEnvelopePoint, 8> copies;
    for (const YEnvelopePoint* point : other.points)
        copies.Add(new YEnvelopePoint(*point));
    points.DeleteAll();
    for (int32_t i = 0; i < copies.Count(); ++i)
        points.Add(copies[i]);
    // The clones belong to points now, so the temporary array has to let go of them without
    // deleting them.
    copies.Clear(true);
    minX = other.minX;
    maxX = other.maxX;
    minY = other.minY;
    maxY = other.maxY;
    ownerValue = other.ownerValue;
    OverrideUnitsX = other.OverrideUnitsX;
    OverrideUnitsY = other.OverrideUnitsY;
    SnapToGridX = other.SnapToGridX;
    SnapToGridY = other.SnapToGridY;
    DrawingMode = other.DrawingMode;
    // An envelope that keeps a snapshot takes the other's (the other's points when it keeps
    // none); one that keeps none needs none, as CopyFrom leaves snapshot mode off.
    if (snapshot != nullptr)
        for (int32_t i = 0; i < kSnapshotSize; ++i)
            snapshot[i] = other.GetSnapshotPoint(i);
    // Three bits come from the other envelope; apart from kSnapshotMode, the remaining bits stay
    // this envelope's own.
    flags = static_cast<uint8_t>((flags & ~(kSnapshotMode | kOwnerFlag2 | kStoreRanges | kOwnerFlag8)) |
                                 (other.flags & (kOwnerFlag2 | kStoreRanges | kOwnerFlag8)));
    Assignable = 1;
    // A fresh random value, so a reader that remembers either envelope's counter will almost
    // surely see a difference.
    SetChangeCounter(SeedCounter());
}

// Replaces all points with one at each end of the x range. Being locked in x, they are passed over
// by the neighbour passes of ConstrainPoints and by DeleteSelectedPoints.
void YEnvelope::Reset(double yLeft, double yRight)
{
    points.DeleteAll();
    for (const auto& [x, y] : {std::pair{minX, yLeft}, std::pair{maxX, yRight}})
    {
        YEnvelopePoint* point = points.Add(new YEnvelopePoint(x, y, 0.0));
        point->flags = YEnvelopePoint::kDefaultFlags | YEnvelopePoint::kLockedX;
    }
    RefreshSnapshot();
    IncreaseChangeCounter();
}

// The order matters: the snapshot must take the constrained points, and the counter rises last so
// that a reader who sees the new value finds the finished snapshot.
void YEnvelope::Update()
{
    ConstrainPoints();
    RefreshSnapshot();
    IncreaseChangeCounter();
}

// Brings the points into the range and into ascending x. Free points yield to their neighbours in
// two passes, held ones keep their clamped place, and a sort settles what the passes cannot.
void YEnvelope::ConstrainPoints()
{
    const int32_t n = points.Count();
    const bool checked = (flags & kSnapshotMode) != 0 && n > 0;
    const uint64_t before = checked ? XCheck(points) : 0;
    bool outOfOrder = false;
    for (int32_t i = 0; i < n; ++i)
    {
        YEnvelopePoint& point = *points[i];
        point.x = std::max(std::min(point.x, maxX), minX);
        point.y = std::max(std::min(point.y, maxY), minY);
        // The previous point is already clamped, so this compares final range positions; the
        // passes below may change them again.
        if (i > 0 && point.x < points[i - 1]->x)
            outOfOrder = true;
    }
    if (n >= 2)
    {
        // Left to right, a free point is pushed up to its predecessor, and 1e-10 past it when that
        // one is held. Free points at 0.2, 0.5 and 0.4 become 0.2, 0.5 and 0.5.
        for (int32_t i = 1; i < n; ++i)
        {
            const YEnvelopePoint& previous = *points[i - 1];
            if (!Holds(*points[i]))
                points[i]->x = std::max(points[i]->x, previous.x + (Holds(previous) ? 1e-10 : 0.0));
        }
        // Right to left, a free point is pulled back to its successor. A free point at 0.5 before
        // a held one at 0.4 ends 1e-10 below 0.4, which the first pass could not achieve.
        for (int32_t i = n - 2; i >= 0; --i)
        {
            const YEnvelopePoint& next = *points[i + 1];
            if (!Holds(*points[i]))
                points[i]->x = std::min(points[i]->x, next.x - (Holds(next) ? 1e-10 : 0.0));
        }
    }
    // Neither pass moves two held points that stand in the wrong order, so they have to be
    // exchanged here.
    if (outOfOrder)
        SortPoints();
    if (checked && XCheck(points) != before)
        RefreshSnapshot();
}

// Sorts the pointers and not the objects: a point keeps its address while its index may change.
void YEnvelope::SortPoints()
{
    const int32_t n = points.Count();
    if (n < 2)
        return;
    // A small stack area; larger envelopes use the reserved scratch (growing it off the audio
    // thread).
    YEnvelopePoint* stackArea[kStackSortPoints];
    YEnvelopePoint** scratch = stackArea;
    if (n > kStackSortPoints)
    {
        if (sortScratch.Count() < n)
            sortScratch.SetCount(n);
        scratch = sortScratch.Data();
    }
    YCompareEnvelopePoints compare;
    detail::MergeSortWithScratch(const_cast<YEnvelopePoint**>(points.Data()), n, scratch, compare);
}

// Puts a point at index, from the cheapest source available: the object already there, then a
// spare, then a new one. An index at or past the end appends, so callers fill ascending indices
// without gaps.
YEnvelopePoint* YEnvelope::PlacePoint(int32_t index, SparePoints* spares, double x, double y, double c)
{
    YEnvelopePoint* point;
    if (index < points.Count())
    {
        point = points[index];
        *point = YEnvelopePoint(x, y, c);
    }
    else if (spares != nullptr && !spares->IsEmpty())
    {
        // Taking the last spare means no other spare has to move.
        point = (*spares)[spares->Count() - 1];
        spares->RemoveAt(spares->Count() - 1, true);
        *point = YEnvelopePoint(x, y, c);
        points.Add(point);
    }
    else
    {
        point = points.Add(new YEnvelopePoint(x, y, c));
    }
    return point;
}

// Removes points from the end until count remain; a negative count empties the list.
void YEnvelope::TrimPoints(int32_t count, SparePoints* spares)
{
    while (points.Count() > std::max(count, 0))
    {
        const int32_t last = points.Count() - 1;
        YEnvelopePoint* point = points[last];
        // A removed point is kept while the spares have room, so adding it does not grow their
        // array. Otherwise it is deleted.
        const bool keep = spares != nullptr && spares->Count() < spares->Capacity();
        points.RemoveAt(last, keep, false);
        if (keep)
            spares->Add(point);
    }
}

// Makes points and spares together hold at least count objects: with 3 points, 1 spare and a count
// of 10, six are created. The spares get capacity for count as well, so that TrimPoints can hand
// points back.
void YEnvelope::ReservePoints(int32_t count, SparePoints& spares)
{
    Reserve(count);
    if (spares.Capacity() < count)
        spares.SetCapacity(count);
    while (points.Count() + spares.Count() < count)
        spares.Add(new YEnvelopePoint(0.0, 0.0, 0.0));
}

// Overwrites the points from start on with the source's and cuts off the rest. With 5 points,
// start 2 and a source of 2, indices 2 and 3 are replaced and the fifth point goes. Range,
// snapshot and counter are not touched.
void YEnvelope::AssignPoints(const YEnvelope& source, int32_t start, SparePoints* spares)
{
    if (&source == this)
        return;
    for (int32_t i = 0; i < source.GetPointCount(); ++i)
    {
        YEnvelopePoint* point = PlacePoint(start + i, spares, 0.0, 0.0, 0.0);
        *point = *source.GetPoint(i);
    }
    TrimPoints(start + source.GetPointCount(), spares);
}

void YEnvelope::RemovePoint(int32_t index, bool keepObject, bool shrink)
{
    if (index < 0 || index >= points.Count())
        throw YException(YString("Index out of range."), 0);
    points.RemoveAt(index, keepObject, shrink);
}

// Keeps the first point of each run of neighbours that share a place, whatever their locks. After
// a removal the index stays, because the next point has moved into it.
void YEnvelope::RemoveDuplicatePoints()
{
    for (int32_t i = 1; i < points.Count();)
    {
        const YEnvelopePoint& previous = *points[i - 1];
        const YEnvelopePoint& point = *points[i];
        if (std::fabs(point.x - previous.x) <= kSame && std::fabs(point.y - previous.y) <= kSame)
            points.RemoveAt(i);
        else
            ++i;
    }
}

// Stretches the values over the whole y range. In a range of 0 to 1, values from 0.2 to 0.6 give k
// = 2.5, and 0.4 becomes 0.5.
void YEnvelope::NormalizeY(bool keepFirst)
{
    const int32_t n = points.Count();
    if (n < 2)
        return;
    double lo = points[0]->y;
    double hi = lo;
    for (const YEnvelopePoint* point : points)
    {
        lo = std::min(lo, point->y);
        hi = std::max(hi, point->y);
    }
    // A flat envelope is left alone, since its height would be the divisor.
    if (!(lo < hi - 1e-10))
        return;
    const double k = (maxY - minY) / (hi - lo);
    for (int32_t i = keepFirst ? 1 : 0; i < n; ++i)
    {
        double& y = points[i]->y;
        y = keepFirst ? (y + (minY - lo)) * k : (y - lo) * k + minY;
    }
}

// When the range is not scaled along, points may end up outside it; nothing is clamped here.
void YEnvelope::ScaleX(double factor, bool alsoRange)
{
    for (YEnvelopePoint* point : points)
        point->x *= factor;
    if (alsoRange)
    {
        minX *= factor;
        maxX *= factor;
    }
    RefreshSnapshot();
    IncreaseChangeCounter();
}

void YEnvelope::ScaleY(double factor, bool alsoRange)
{
    for (YEnvelopePoint* point : points)
        point->y *= factor;
    if (alsoRange)
    {
        minY *= factor;
        maxY *= factor;
    }
    RefreshSnapshot();
    IncreaseChangeCounter();
}

void YEnvelope::Offset(double dx, double dy, bool alsoRange)
{
    for (YEnvelopePoint* point : points)
    {
        point->x += dx;
        point->y += dy;
    }
    if (alsoRange)
    {
        minX += dx;
        maxX += dx;
        minY += dy;
        maxY += dy;
    }
    RefreshSnapshot();
    IncreaseChangeCounter();
}

// Prepares a new evaluator on each call, so that cost is paid for every single value.
double YEnvelope::GetValue(double x)
{
    YEnvelopeEvaluator evaluator;
    evaluator.Prepare(*this, false, false);
    return evaluator.GetValue(x);
}

// The index of the last point at or before x, -1 ahead of the first, and the point count from the
// last point on. For points at 0, 0.5 and 1, x = 0.3 gives 0, 0.5 gives 1 and 1 gives 3. An empty
// envelope gives 0.
int32_t YEnvelope::FindPointIndex(double x) const
{
    const int32_t n = points.Count();
    int32_t i = 0;
    while (i < n && x >= points[i]->x)
        ++i;
    return i == n ? n : i - 1;
}

int32_t YEnvelope::CountSelectedPoints() const
{
    int32_t count = 0;
    for (const YEnvelopePoint* point : points)
        count += (point->flags & YEnvelopePoint::kSelected) != 0;
    return count;
}

void YEnvelope::SelectAllPoints()
{
    for (YEnvelopePoint* point : points)
        point->flags |= YEnvelopePoint::kSelected;
}

void YEnvelope::DeselectAllPoints()
{
    for (YEnvelopePoint* point : points)
        point->flags &= static_cast<uint8_t>(~YEnvelopePoint::kSelected);
}

void YEnvelope::DeleteSelectedPoints()
{
    constexpr uint8_t kLocks = YEnvelopePoint::kLockedX | YEnvelopePoint::kLockedY;
    // Going backwards keeps the indices still to be visited valid after a removal.
    for (int32_t i = points.Count() - 1; i >= 0; --i)
    {
        const uint8_t pointFlags = points[i]->flags;
        if ((pointFlags & YEnvelopePoint::kSelected) != 0 && (pointFlags & kLocks) == 0)
            points.RemoveAt(i, false, true);
    }
}

// An envelope without points counts as flat at any level. The negated test makes a value that is
// not a number answer false.
bool YEnvelope::IsFlatAt(double level) const
{
    for (const YEnvelopePoint* point : points)
    {
        if (!(std::fabs(point->y - level) <= kSame))
            return false;
    }
    return true;
}

// Encodes a plain two-point envelope in one number, or gives -1 when that would lose something.
// The first point's level fills bits 0 and 1, the second's bits 2 and 3, with 0 for low, 1 for
// middle and 2 for high. In a range of 0 to 1, levels 0.5 and 1 give 1 + 8 = 9.
int32_t YEnvelope::SimplePresetCode() const
{
    // The code has no room for ranges, grids or units, so an envelope that uses them is stored in
    // full.
    if ((flags & kStoreRanges) != 0 || points.Count() != 2 || DrawingMode != 0 || SnapToGridX != 0 ||
        SnapToGridY != 0 || OverrideUnitsX != 0 || OverrideUnitsY != 0)
        return -1;
    const YEnvelopePoint& first = *points[0];
    const YEnvelopePoint& second = *points[1];
    constexpr uint8_t kFirstFlags = YEnvelopePoint::kCenteredSmoothing | YEnvelopePoint::kWholeRepeats;
    if (!(std::fabs(first.x - minX) <= kPresetTolerance) || !(std::fabs(second.x - maxX) <= kPresetTolerance))
        return -1;
    if (!(std::fabs(first.cx) < kSame && std::fabs(first.c) < kSame && std::fabs(first.SmoothX1) < kSame &&
          std::fabs(first.SmoothX2) < kSame) ||
        first.type != YEnvelopePoint::kQuartic || first.smoothingType != 0 || (first.flags & kFirstFlags) != kFirstFlags)
        return -1;
    if (!(std::fabs(second.SmoothX1) < kSame && std::fabs(second.SmoothX2) < kSame) || second.smoothingType != 0 ||
        (second.flags & YEnvelopePoint::kCenteredSmoothing) == 0)
        return -1;
    const double middle = (minY + maxY) / 2;
    auto level = [&](double y, int32_t low, int32_t mid, int32_t high) {
        // The bottom is tested first, so a range without height yields the low code.
        if (std::fabs(y - minY) <= kPresetTolerance)
            return low;
        if (std::fabs(y - maxY) <= kPresetTolerance)
            return high;
        if (std::fabs(y - middle) <= kPresetTolerance)
            return mid;
        return -1;
    };
    const int32_t firstCode = level(first.y, 0, 1, 2);
    const int32_t secondCode = level(second.y, 0, 4, 8);
    if (firstCode < 0 || secondCode < 0)
        return -1;
    return firstCode + secondCode;
}

// Up to 8 points the capacity becomes the exact count, above that the next power of two: 9 points
// get 16, 20 get 32.
void YEnvelope::ShrinkPoints()
{
    const int32_t n = points.Count();
    const int32_t wanted = n <= 8 ? n : static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(n)));
    if (points.Capacity() != wanted)
        points.SetCapacity(wanted);
}

// Merges runs of neighbours at the same place into their first point, but keeps points whose locks
// differ, unlike RemoveDuplicatePoints.
void YEnvelope::MergeCoincidentPoints()
{
    constexpr uint8_t kLocks = YEnvelopePoint::kLockedX | YEnvelopePoint::kLockedY;
    bool removed = false;
    for (int32_t i = 0; i < points.Count();)
    {
        // The reference stays valid during the removals, because they shift pointers and not the
        // point objects.
        const YEnvelopePoint& kept = *points[i];
        int32_t j = i + 1;
        while (j < points.Count())
        {
            const YEnvelopePoint& other = *points[j];
            if (std::fabs(other.x - kept.x) <= kSame && std::fabs(other.y - kept.y) <= kSame &&
                (other.flags & kLocks) == (kept.flags & kLocks))
            {
                points.RemoveAt(j);
                removed = true;
            }
            else
                break;
        }
        i = j;
    }
    if (removed)
        ShrinkPoints();
}

// Writes one child element per point, or appends a point for each child of that name. With clear
// off, loaded points follow the present ones.
void YEnvelope::StorePoints(YStoreContext& context, const char* name, bool clear)
{
    if (context.IsStoring())
    {
        for (YEnvelopePoint* point : points)
        {
            YStoreContext child = context.ChildContext(context.node->AddSubItem(name));
            point->Store(child);
        }
        return;
    }
    if (clear)
        points.DeleteAll();
    YXMLSubItemIterator children(*context.node, YTextRef::FromBytes(name));
    while (children.Next())
    {
        YEnvelopePoint* point = points.Add(new YEnvelopePoint());
        YStoreContext child = context.ChildContext(children.GetCurrent());
        point->Store(child);
    }
}

void YEnvelope::Store(YStoreContext& context, bool update)
{
    // Loading changes the envelope and holds the lock exclusively; storing shares it with other
    // readers.
    YEnvelopeHold hold(lock, context.IsLoading());
    YXMLNode* node = context.node;
    if (context.IsStoring())
    {
        // Has to come before the preset test, whose branch returns early. A missing attribute
        // loads as 1, so just 0 is written.
        if (Assignable == 0)
            node->SetAttribute("Assignable", static_cast<int8_t>(0));
        const int32_t preset = SimplePresetCode();
        if (preset >= 0)
        {
            node->SetAttribute("ENVPRESET", preset);
            return;
        }
        if (DrawingMode != 0)
            node->SetAttribute("DrawingMode", static_cast<int8_t>(DrawingMode));
        if (SnapToGridX != 0)
            node->SetAttribute("SnapToGridX", static_cast<int8_t>(SnapToGridX));
        if (SnapToGridY != 0)
            node->SetAttribute("SnapToGridY", static_cast<int8_t>(SnapToGridY));
        if (OverrideUnitsX != 0)
            node->SetAttribute("OverrideUnitsX", OverrideUnitsX);
        if (OverrideUnitsY != 0)
            node->SetAttribute("OverrideUnitsY", OverrideUnitsY);
        // The omitted values are the ones loading falls back to: 0 for the lower ends and 1 for
        // the upper ones.
        if ((flags & kStoreRanges) != 0)
        {
            if (std::fabs(minX) >= kSame)
                node->SetAttribute("MinX", minX);
            if (std::fabs(minY) >= kSame)
                node->SetAttribute("MinY", minY);
            if (std::fabs(maxX - 1.0) >= kSame)
                node->SetAttribute("MaxX", maxX);
            if (std::fabs(maxY - 1.0) >= kSame)
                node->SetAttribute("MaxY", maxY);
        }
        StorePoints(context, "Point", true);
        return;
    }

    Assignable = ReadInteger(node, "Assignable", 1) != 0 ? 1 : 0;
    if (node->FindAttribute("ENVPRESET") != nullptr)
    {
        const int64_t code = ReadInteger(node, "ENVPRESET", 0);
        const double middle = (minY + maxY) / 2;
        // Decodes against this envelope's own y range. Code 9 splits into 1 for the first point,
        // the middle, and 2 for the second, maxY. The unused value 3 also reads as the middle.
        auto level = [&](int64_t bits) { return bits == 2 ? maxY : bits == 0 ? minY : middle; };
        points.DeleteAll();
        IncreaseChangeCounter();
        Reset(level(code & 3), level((code >> 2) & 3));
        DrawingMode = 0;
        SnapToGridX = 0;
        SnapToGridY = 0;
        OverrideUnitsX = 0;
        OverrideUnitsY = 0;
    }
    else
    {
        DrawingMode = static_cast<uint8_t>(ReadInteger(node, "DrawingMode", 0));
        SnapToGridX = static_cast<uint8_t>(ReadInteger(node, "SnapToGridX", 0));
        SnapToGridY = static_cast<uint8_t>(ReadInteger(node, "SnapToGridY", 0));
        OverrideUnitsX = static_cast<int32_t>(ReadInteger(node, "OverrideUnitsX", 0));
        OverrideUnitsY = static_cast<int32_t>(ReadInteger(node, "OverrideUnitsY", 0));
        if ((flags & kStoreRanges) != 0)
        {
            minX = ReadDouble(node, "MinX", 0.0);
            minY = ReadDouble(node, "MinY", 0.0);
            maxX = ReadDouble(node, "MaxX", 1.0);
            maxY = ReadDouble(node, "MaxY", 1.0);
        }
        StorePoints(context, "Point", true);
        // Preset documents may carry points in another range, which are mapped onto this
        // envelope's own. A missing bound falls back to the own one, and with all four missing the
        // values stay the same.
        if ((flags & kStoreRanges) == 0 && context.IsPresetDocument())
        {
            const double storedMinX = ReadDouble(node, "MinX", minX);
            const double storedMaxX = ReadDouble(node, "MaxX", maxX);
            const double storedMinY = ReadDouble(node, "MinY", minY);
            const double storedMaxY = ReadDouble(node, "MaxY", maxY);
            // An empty stored range cannot be mapped: that axis keeps its values.
            auto map = [](double value, double from, double fromEnd, double to, double toEnd) {
                if (fromEnd - from == 0.0)
                    return value;
                // A stored range of 0 to 10 and an own range of 0 to 1 turn 5 into 0.5. A result
                // that overflows becomes the start of the own range.
                const double mapped = (value - from) * (toEnd - to) / (fromEnd - from) + to;
                return std::isfinite(mapped) ? mapped : to;
            };
            for (YEnvelopePoint* point : points)
            {
                point->x = map(point->x, storedMinX, storedMaxX, minX, maxX);
                point->y = map(point->y, storedMinY, storedMaxY, minY, maxY);
            }
        }
    }

    // Without update the loaded points are neither clamped nor sorted here, and the snapshot is
    // not refreshed from them.
    if (update)
    {
        ConstrainPoints();
        RefreshSnapshot();
        IncreaseChangeCounter();
    }
    // In snapshot mode coincident points stay, as merging them would shift the indices against a
    // snapshot already taken.
    if ((flags & kSnapshotMode) == 0)
        MergeCoincidentPoints();
    // Raised whether or not update was set, and after the merge, so a reader that caught an
    // earlier value looks again.
    IncreaseChangeCounter();
}

} // namespace corvale
