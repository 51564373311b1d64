/*
 * Turns an envelope's points into a row of curve segments ordered by the x at which they end, and
 * reads values from that row. Prepare takes the envelope's lock, compares the change counter and
 * calls Build when something moved. Build works in three passes whose order matters: one segment
 * per pair of neighbouring points, then the smooth pieces that need their neighbours' slopes, then
 * the rounded corners inserted between finished segments. Single values, ramps and buffers all
 * find their segment through Find, starting from the shared lastIndex, so evaluating changes the
 * object's state.
 */
#include "dsp/envelopes/YEnvelopeEvaluator.h"

#include "core/YException.h"
#include "core/threads/YScopedLock.h"
#include "core/strings/YSort.h"
#include "dsp/envelopes/YEnvelope.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace corvale
{

namespace
{

// Points no further apart in x than this count as a vertical step: they get no curve between them
// and no rounded corner.
constexpr double kSameX = 1e-8;
constexpr double kFlat = 1e-10;
constexpr double kPi = 3.14159265358979323846;

[[noreturn]] void ThrowInvalidType()
{
    throw YException(YString("Invalid control point type."), 0);
}

// The type-1 quartic from (x0, y0) to (x1, y1) with curvature c: offset, c4 .. c0.
void QuarticPiece(double x0, double y0, double x1, double y1, double c, double (&piece)[6])
{
    // The floor keeps the dx^4 divisor away from zero for very close points.
    const double dx = std::max(x1 - x0, 1e-5);
    const double dy = y1 - y0;
    const double dx2 = dx * dx;
    piece[0] = -x0;
    piece[1] = c * dy / (dx2 * dx2);
    // With t = (x - x0) / dx, a positive c gives (1 - c) t + c t^4, and a negative one the same
    // bend turned by half a turn: c = 1 is t^4, c = -1 is 1 - (1 - t)^4. The weights sum to 1
    // either way (for c = -1: -1 + 4 - 6 + 4), so the piece ends at y1.
    piece[2] = (c > 0.0 ? 0.0 : -4.0 * c) * dy / (dx2 * dx);
    piece[3] = (c > 0.0 ? 0.0 : 6.0 * c) * dy / dx2;
    piece[4] = (c > 0.0 ? 1.0 - c : 1.0 - 3.0 * c) * dy / dx;
    piece[5] = y0;
}

// The power curve base + amplitude (1 - (1 - t^e)^(1/e)) over [x0, x1].
void PowerPiece(double x0, double y0, double x1, double y1, double e, double (&piece)[6])
{
    piece[0] = -x0;
    // Needs x1 > x0; BuildPair has already turned pairs within kSameX into constants. An e of 1
    // gives the straight line, and e = 2 a quarter ellipse that has risen only 0.134 of the way at
    // t = 0.5.
    piece[1] = 1.0 / (x1 - x0);
    piece[2] = y0;
    piece[3] = y1 - y0;
    piece[4] = e;
    piece[5] = 1.0 / e;
}

// Picks e so that g^e = 1/2, which makes the power curve pass through (g, 1 - g) of its unit
// square: g = 0.5 gives e = 1, the straight line, and g = 0.75 gives about 2.41, a curve that is
// at 0.25 when t is 0.75.
double PowerPairExponent(double g)
{
    // The inner limit avoids 1 / 0 at g = 0, the outer one a division by log(1) = 0 at g = 1.
    return std::log(2.0) / std::max(std::log(1.0 / std::max(g, 1e-10)), 1e-10);
}

// The quadratic Bezier from (x0, y0) over the control point (cx, cy) to (x1, y1), solved for its
// curve parameter in x, or expanded in x when x runs linearly along it.
YQuadraticBezierSegment MakeBezier(double x0, double y0, double cx, double cy, double x1, double y1)
{
    double a = y0 - 2.0 * cy + y1;
    double b = 2.0 * (cy - y0);
    double c0 = y0;
    // The coefficient of s^2 in x(s), for the curve parameter s from 0 to 1. It is zero when cx
    // lies midway between x0 and x1; then x is linear in s and the root formula would divide by
    // zero.
    const double ax = x0 - 2.0 * cx + x1;
    if (std::fabs(ax) >= 1e-10)
        return YQuadraticBezierSegment(x1, a, b, c0, false, (x0 - cx) / ax, cx * cx - x0 * x1, ax, 1.0 / ax);
    // Here s = q (x - x0). Putting that into a s^2 + b s + c0 and collecting powers of x gives a
    // plain parabola, which needs no square root.
    const double q = 1.0 / (x1 - x0);
    const double qa = q * q * a;
    const double qb = q * b;
    a = qa;
    c0 = y0 - x0 * (qb - x0 * qa);
    b = qb - 2.0 * x0 * qa;
    return YQuadraticBezierSegment(x1, a, b, c0, true, 0.0, 0.0, 0.0, 0.0);
}

// The cubic Hermite from (x0, y0) with slope w to (x1, y1) with slope e, in absolute x.
YCubicSegment MakeHermite(double x0, double y0, double w, double x1, double y1, double e)
{
    // In u = x - x0 the curve is hh u^3 + i u^2 + w u + y0, and the return expands it into powers
    // of x. With h = 1, dy = 1 and both slopes 0, i is 3 and hh is -2: the usual 3u^2 - 2u^3. h
    // must not be zero.
    const double h = x1 - x0;
    const double dy = y1 - y0;
    const double i = (3.0 * dy - (2.0 * w + e) * h) / (h * h);
    const double hh = (dy - (i * h * h + w * h)) / (h * h * h);
    return YCubicSegment(x1, hh, i - 3.0 * hh * x0, 3.0 * hh * x0 * x0 - 2.0 * i * x0 + w,
                         i * x0 * x0 + y0 - (hh * x0 * x0 + w) * x0);
}

} // namespace

// Bit 0x01 says that cx shapes the type, bit 0x02 that c does. BuildPair relies on both: a type
// with neither is held back for the smooth pass. Unknown types answer 0.
uint8_t YEnvelopeEvaluator::GetPointTypeFlags(int32_t type)
{
    static constexpr uint8_t kFlags[YEnvelopePoint::kTypeCount] = {0x06, 0x06, 0x06, 0x03, 0x06, 0x06, 0x04,
                                                                   0x04, 0x02, 0x02, 0x02, 0x02, 0x02};
    return type >= 0 && type < YEnvelopePoint::kTypeCount ? kFlags[type] : 0;
}

// The texts stand in the order of the type numbers, so a new type needs its entry at the same
// index here and in the flags table. An unknown type gets an empty string, not null.
const char* YEnvelopeEvaluator::GetPointTypeHelp(int32_t type)
{
    static const char* const kHelp[YEnvelopePoint::kTypeCount] = {
        "Fastest, minimal curvature freedom.",
        "Fast, average curvature freedom.",
        "Very slow, very high curvature freedom.",
        "Normal speed, curvature adjustable in both axes.",
        "Double curved shape.",
        "Double curved shape with high curvature.",
        "Fast, no curvature, provides smooth connection between neighbouring segments.",
        "Fast, no curvature, provides smooth connection between neighbouring segments.",
        "Stairs-like image, curvature controls the number of stairs.",
        "Pulses, curvature controls the number of pulses.",
        "Saw, curvature controls the number of saw teeth.",
        "Triangles, curvature controls the number of triangles.",
        "Sines, curvature controls the number of waves.",
    };
    return type >= 0 && type < YEnvelopePoint::kTypeCount ? kHelp[type] : "";
}

void YEnvelopeEvaluator::Reserve(int32_t pointCount)
{
    // Exactly the room asked for: the arrays grow only once full, so filling one up to its
    // capacity never reallocates, and rounding the counts up to a power of two (as growing does)
    // would about double the room of the segments (128 bytes a slot) for nothing.
    auto reserve = [](auto& array, int32_t count) {
        if (array.Capacity() < count)
            array.SetCapacity(count);
    };
    const int32_t n = std::max(pointCount, 0);
    reserve(points, n);
    reserve(sortScratch, n);
    // One smooth record at most per pair of points.
    reserve(pending, n);
    // The n points give n - 1 pairs and two outer constants, and SmoothCorners adds at most one
    // corner per point: 2n + 1 in all, so 17 for 8 points.
    reserve(segments, 2 * n + 2);
}

// Returns true only after a rebuild. False means either that the curve is still current or that
// the lock was busy and the former curve stays in use.
bool YEnvelopeEvaluator::Prepare(YEnvelope& envelope, bool live, bool force)
{
    // Editors wait for the envelope's lock; the audio side only tries it and keeps what it has
    // while an edit holds it.
    YLockable* lock = envelope.GetLock();
    if (lock != nullptr && !lock->Lock(live, false, false))
    {
        if (live)
            detail::ThrowCouldNotAcquireLock();
        return false;
    }
    // Releases the lock on every way out, including the early return and an exception from Build.
    struct Hold
    {
        YLockable* lock;
        ~Hold()
        {
            if (lock != nullptr)
                lock->Unlock(false);
        }
    } hold{lock};

    // Done before the counter check, so the lookup restarts and the x range is taken over even
    // when the segments are kept.
    lastIndex = 0;
    lastX = envelope.minX;
    minX = envelope.minX;
    maxX = envelope.maxX;
    const int32_t counter = envelope.GetChangeCounter();
    // A counter of 0 never counts as current, so such an envelope is rebuilt on every call. The
    // address is compared as well, since two envelopes may hold the same counter.
    if (!force && counter != 0 && counter == cachedCounter && &envelope == cachedEnvelope)
        return false;
    cachedCounter = counter;
    cachedEnvelope = &envelope;
    try
    {
        Build(envelope, live);
    }
    catch (...)
    {
        // Nothing half-built may be evaluated afterwards.
        segments.Clear(true, false);
        pending.Clear(true, false);
        // Increasing the change counter never yields -1, so this cannot pass for a current curve.
        cachedCounter = -1;
        cachedEnvelope = nullptr;
        throw;
    }
    return true;
}

// Builds the segment inside an array slot instead of in an allocation of its own, so memory is
// needed only when the array grows. The returned reference holds only until the array is next
// changed.
template <class T>
YEnvelopeSegment& YEnvelopeEvaluator::Emplace(const T& segment)
{
    static_assert(sizeof(T) <= sizeof(YEnvelopeSegmentSlot));
    YEnvelopeSegmentSlot& slot = segments.Add(YEnvelopeSegmentSlot{});
    return *::new (static_cast<void*>(slot.bytes)) T(segment);
}

void YEnvelopeEvaluator::Build(const YEnvelope& envelope, bool live)
{
    segments.Clear(true, false);
    pending.Clear(true, false);
    // Until SmoothCorners finds a zero tail, none is assumed; curves of fewer than two points keep
    // this value.
    zeroFrom = kEndOfAxis;
    emptyValue = (envelope.minY + envelope.maxY) / 2;
    const int32_t n = envelope.GetPointCount();
    if (pending.Capacity() < n)
        pending.SetCapacity(decltype(pending)::CapacityFor(n));
    if (n == 0)
    {
        Emplace(YConstantSegment(kEndOfAxis, emptyValue));
        return;
    }
    if (n == 1)
    {
        Emplace(YConstantSegment(kEndOfAxis, envelope.GetPoint(0)->y));
        return;
    }

    // Within the reserve the storage stays: a shorter curve must not give back the room a longer
    // one needs again on the next rebuild.
    if (!points.SetCountWithinCapacity(n))
        points.SetCount(n);
    for (int32_t i = 0; i < n; ++i)
        points[i] = *envelope.GetPoint(i);
    // Only position, curvature and the smoothing widths come from the snapshot; type, flags and cx
    // stay those of the envelope's points. With 40 points, 0 to 31 are overlaid and 32 to 39 are
    // used as they are.
    if (!live && envelope.IsSnapshotMode())
    {
        const int32_t fromSnapshot = std::min(n, YEnvelope::kSnapshotSize);
        for (int32_t i = 0; i < fromSnapshot; ++i)
        {
            const YEnvelopePoint& copy = envelope.GetSnapshotPoint(i);
            points[i].x = copy.x;
            points[i].y = copy.y;
            points[i].c = copy.c;
            points[i].SmoothX1 = copy.SmoothX1;
            points[i].SmoothX2 = copy.SmoothX2;
        }
    }
    // The segments must follow each other in x: the lookups walk their ends in both directions, and
    // a piece evaluated outside its own span (a power curve before its start) gives NaN. A snapshot
    // taken mid-edit, or points loaded without an update, can be out of order; they are sorted here
    // as the envelope itself sorts them.
    bool ordered = true;
    for (int32_t i = 1; i < n && ordered; ++i)
        ordered = points[i].x >= points[i - 1].x;
    if (!ordered)
    {
        if (sortScratch.Count() < n)
            sortScratch.SetCount(n);
        YCompareEnvelopePoints compare;
        detail::MergeSortWithScratch(points.Data(), n, sortScratch.Data(), compare);
    }

    // Fixes the layout the later passes index by: slot 0 holds the first height up to the first
    // point, slot i + 1 belongs to pair i, and slot n holds the last height. Point f thus lies
    // between slots f and f + 1.
    Emplace(YConstantSegment(points[0].x, points[0].y));
    for (int32_t i = 0; i + 1 < n; ++i)
        BuildPair(i);
    Emplace(YConstantSegment(kEndOfAxis, points[n - 1].y));
    // Runs once all pairs have their slots, because a smooth piece may read the slopes on both
    // sides. The records are in x order, so a smooth piece to the left is already filled in.
    for (const PendingSmooth& record : pending)
        FillSmooth(record);
    // Must come last: it inserts slots, which would make the recorded slot numbers wrong.
    SmoothCorners();
}

// Adds exactly one segment on every path that does not throw, which keeps slot i + 1 tied to pair
// i.
void YEnvelopeEvaluator::BuildPair(int32_t index)
{
    const YEnvelopePoint& l = points[index];
    const YEnvelopePoint& r = points[index + 1];
    const double dx = r.x - l.x;
    const double dy = r.y - l.y;
    if (std::fabs(dx) <= kSameX)
    {
        // A vertical step still takes a slot. Its span is practically empty, so lookups pass over
        // it to the segment on the right.
        Emplace(YConstantSegment(r.x, l.y));
        return;
    }
    if (l.type < 0 || l.type >= YEnvelopePoint::kTypeCount)
        ThrowInvalidType();
    if (l.type >= YEnvelopePoint::kStairs)
    {
        const double n = l.GetRepeatCount();
        switch (l.type)
        {
        case YEnvelopePoint::kStairs:
            if (n <= 1.0)
                Emplace(YConstantSegment(r.x, l.y));
            else
                Emplace(YStairsSegment(r.x, l.x, l.y, dx / n, n / dx, dy / n));
            return;
        case YEnvelopePoint::kPulses:
        {
            // A c above kFlat swaps the two levels. The n pulses make 2n equal parts: with dx = 1
            // and n = 2 each is 0.25 wide.
            const bool rightFirst = l.c > kFlat;
            Emplace(YPulsesSegment(r.x, l.x, rightFirst ? r.y : l.y, rightFirst ? l.y : r.y, dx / (2.0 * n),
                                   2.0 * n / dx));
            return;
        }
        default:
            break;
        }
        double ya = l.y;
        double yb = r.y;
        if (l.c + kFlat < 0.0)
            std::swap(ya, yb);
        // The saw gets n full teeth. Triangles and sines get n - 0.5 periods, an odd number of
        // half periods: n = 2 gives a sine phase of 3 pi over the pair.
        if (l.type == YEnvelopePoint::kSaw)
            Emplace(YSawSegment(r.x, l.x, ya, yb - ya, n / dx));
        else if (l.type == YEnvelopePoint::kTriangles)
            Emplace(YTrianglesSegment(r.x, l.x, ya, yb - ya, (n - 0.5) / dx));
        else
            Emplace(YSinesSegment(r.x, l.x, (ya + yb) / 2, (yb - ya) / 2, (2.0 * kPi * n - kPi) / dx));
        return;
    }
    const uint8_t typeFlags = GetPointTypeFlags(l.type);
    if ((typeFlags & 0x03) == 0)
    {
        // The record keeps the slot the next line fills. The end of -kEndOfAxis marks that slot as
        // unfinished, and FillSmooth tests for it.
        pending.Add(PendingSmooth{segments.Count(), l.type, index});
        Emplace(YConstantSegment(-kEndOfAxis, 0.0));
        return;
    }
    // Comes after the smooth types on purpose: those can still bend between equal heights because
    // of their end slopes.
    if (std::fabs(dy) < kFlat)
    {
        Emplace(YConstantSegment(r.x, l.y));
        return;
    }
    // Only the parameters this type uses are looked at, so a leftover cx does not keep a type
    // shaped by c alone from becoming a cheap line.
    const bool shaped = ((typeFlags & 0x01) != 0 && std::fabs(l.cx) >= kFlat) ||
                        ((typeFlags & 0x02) != 0 && std::fabs(l.c) >= kFlat);
    if (!shaped)
    {
        const double slope = dy / dx;
        Emplace(YLinearSegment(r.x, l.y - slope * l.x, slope));
        return;
    }
    const double c = l.c;
    switch (l.type)
    {
    case YEnvelopePoint::kQuadratic:
    {
        // s is the slope at the left point, and a takes up the rest of the rise. With dx = dy = 1
        // and c = 0.5 both are 0.5, so the middle lies at 0.375 instead of 0.5.
        const double s = (1.0 - c) * dy / dx;
        const double a = (dy - s * dx) / (dx * dx);
        Emplace(YQuadraticSegment(r.x, a, s - 2.0 * a * l.x, l.y - s * l.x + a * l.x * l.x));
        return;
    }
    case YEnvelopePoint::kQuartic:
    {
        double piece[6];
        QuarticPiece(l.x, l.y, r.x, r.y, c, piece);
        Emplace(YQuarticSegment(r.x, piece));
        return;
    }
    case YEnvelopePoint::kPower:
    {
        double piece[6];
        // The exponential makes opposite curvatures reciprocal exponents: c = 1 gives about 20.1,
        // c = -1 about 0.05, and values near 0 come close to the line's 1.
        PowerPiece(l.x, l.y, r.x, r.y, std::exp(3.0 * c), piece);
        Emplace(YPowerSegment(r.x, piece));
        return;
    }
    case YEnvelopePoint::kQuadraticBezier:
        // cx and c place the control point in the box between the two points: -1 is the left
        // point's side, 0 the middle, 1 the right point's side.
        Emplace(MakeBezier(l.x, l.y, l.x + (l.cx + 1.0) / 2.0 * dx, l.y + (c + 1.0) / 2.0 * dy, r.x, r.y));
        return;
    case YEnvelopePoint::kQuarticPair:
    {
        const double xm = (l.x + r.x) / 2;
        const double ym = (l.y + r.y) / 2;
        double first[6];
        double second[6];
        QuarticPiece(l.x, l.y, xm, ym, c, first);
        // The negated curvature makes the second half the first one turned about the midpoint,
        // giving an S shape.
        QuarticPiece(xm, ym, r.x, r.y, -c, second);
        Emplace(YQuarticPairSegment(r.x, first, second, xm));
        return;
    }
    case YEnvelopePoint::kPowerPair:
    {
        const double xm = (l.x + r.x) / 2;
        const double ym = (l.y + r.y) / 2;
        double first[6];
        double second[6];
        // For c = 0.5 the first half passes through (0.75, 0.25) of its box and the second through
        // (0.25, 0.75), bending opposite ways around the shared midpoint.
        PowerPiece(l.x, l.y, xm, ym, PowerPairExponent(c / 2 + 0.5), first);
        PowerPiece(xm, ym, r.x, r.y, PowerPairExponent(0.5 - c / 2), second);
        Emplace(YPowerPairSegment(r.x, first, second, xm));
        return;
    }
    default:
        ThrowInvalidType();
    }
}

void YEnvelopeEvaluator::FillSmooth(const PendingSmooth& record)
{
    // The point before the left point, the left and right points, the point after the right.
    const YEnvelopePoint& before = points[record.left > 0 ? record.left - 1 : 0];
    const YEnvelopePoint& l = points[record.left];
    const YEnvelopePoint& r = points[record.left + 1];
    // At either end of the curve the index is clamped, so before is l itself or after is r itself.
    // The distance tests for kSmoothPoints then fail and that slope stays 0.
    const YEnvelopePoint& after = points[std::min(record.left + 2, points.Count() - 1)];
    const double x0 = l.x, y0 = l.y, x1 = r.x, y1 = r.y;
    double w = 0.0;
    double e = 0.0;
    if (record.type == YEnvelopePoint::kSmoothSlopes)
    {
        w = segments[record.slot - 1].Get().GetLeftDerivative(x0);
        const YEnvelopeSegment& after = segments[record.slot + 1].Get();
        // A smooth piece to the right is not filled in yet, so this one ends level; if that piece
        // is of type kSmoothSlopes too, it then takes its left slope from this finished one.
        if (after.end != -kEndOfAxis)
            e = after.GetRightDerivative(x1);
    }
    else if (record.type == YEnvelopePoint::kSmoothPoints)
    {
        const double xm = before.x, ym = before.y, xp = after.x, yp = after.y;
        // The slope is the mean of the two neighbouring chords: (0, 0), (1, 1), (2, 3) give (1 +
        // 2) / 2 = 1.5 at the middle point. A point that is not above the lower of its neighbours
        // keeps slope 0, so the curve is level at a valley. Distances under 1e-6 are left out, as
        // the quotient would explode.
        if (std::fabs(xm - x0) >= 1e-6 && std::fabs(x0 - x1) >= 1e-6 && y0 - kFlat > std::min(ym, y1))
            w = ((y0 - ym) / (x0 - xm) + (y1 - y0) / (x1 - x0)) / 2;
        if (std::fabs(x0 - x1) >= 1e-6 && std::fabs(x1 - xp) >= 1e-6 && y1 - kFlat > std::min(y0, yp))
            e = ((y1 - y0) / (x1 - x0) + (yp - y1) / (xp - x1)) / 2;
    }
    else
        ThrowInvalidType();
    ::new (static_cast<void*>(segments[record.slot].bytes)) YCubicSegment(MakeHermite(x0, y0, w, x1, y1, e));
}

void YEnvelopeEvaluator::SmoothCorners()
{
    const int32_t n = points.Count();
    bool nonZeroAfter = false;
    // Goes from right to left because inserting at f + 1 moves only later slots: segments f and f
    // + 1 are still in their original places for each point yet to come.
    for (int32_t f = n - 1; f >= 0; --f)
    {
        const YEnvelopePoint& point = points[f];
        // A vertical step leaves no width on that side to round, so its points stay sharp.
        if ((f < n - 1 && std::fabs(point.x - points[f + 1].x) <= kSameX) ||
            (f > 0 && std::fabs(point.x - points[f - 1].x) <= kSameX))
            continue;
        if (std::fabs(point.y) >= kFlat)
            nonZeroAfter = true;
        // Moves the start of the zero tail left for as long as no non-zero height has turned up:
        // heights 1, 0, 0 at x = 0, 1, 2 leave it at 1.
        if (!nonZeroAfter)
            zeroFrom = point.x;
        if (!(std::fabs(point.SmoothX1) >= 1e-5 || std::fabs(point.SmoothX2) >= 1e-5))
            continue;

        double lo;
        double hi;
        if ((point.flags & YEnvelopePoint::kCenteredSmoothing) != 0)
        {
            // Both sides get half the shorter gap. For a point at 1 between 0 and 4 that is 0.5,
            // so the corner may span 0.5 to 1.5; without the flag it may span 0.5 to 2.5.
            double h = kEndOfAxis;
            if (f > 0)
                h = std::min(h, (point.x - points[f - 1].x) / 2);
            if (f < n - 1)
                h = std::min(h, (points[f + 1].x - point.x) / 2);
            lo = point.x - h;
            hi = point.x + h;
        }
        else
        {
            lo = f > 0 ? (points[f - 1].x + point.x) / 2 : 0.0;
            hi = f < n - 1 ? (point.x + points[f + 1].x) / 2 : 0.0;
            // An end point has a gap on one side only, so that half gap is mirrored, and the
            // corner reaches into the constant segment outside the points.
            if (f == 0)
                lo = 2 * point.x - hi;
            if (f == n - 1)
                hi = 2 * point.x - lo;
        }
        // Each width is a fraction of its half of the interval, 0 to 1: a negative one (a loaded
        // or computed value) would start the corner after the point and end it before, one above 1
        // would reach into the neighbour's corner, and either way the segments would no longer
        // follow each other in x (a piece evaluated outside its span gives NaN).
        const double leftWidth = std::clamp(point.SmoothX1, 0.0, 1.0);
        const double rightWidth = std::clamp(
            (point.flags & YEnvelopePoint::kSymmetricSmoothing) != 0 ? point.SmoothX1 : point.SmoothX2, 0.0, 1.0);
        const double a = point.x + (lo - point.x) * leftWidth;
        const double b = point.x + (hi - point.x) * rightWidth;

        const YEnvelopeSegment& left = segments[f].Get();
        const YEnvelopeSegment& right = segments[f + 1].Get();
        const double va = left.GetValue(a);
        const double vb = right.GetValue(b);
        // The curve already runs at the point's own height on both ends of the corner, so a corner
        // would change nothing worth a segment.
        if (std::fabs(va - vb) < kFlat && std::fabs(va - point.y) < kFlat)
            continue;
        const double sa = left.GetLeftDerivative(a);
        const double sb = right.GetRightDerivative(b);

        // Built outside the array, because left and right refer into it and are still needed; the
        // insertion below may move them.
        YEnvelopeSegmentSlot corner;
        bool made = false;
        if (point.smoothingType == 0 && std::fabs(sa - sb) >= kFlat)
        {
            // The distance from a to where the two end tangents cross. With a = 0, b = 2, equal
            // heights and slopes 1 and -1 it is 1. Parallel tangents never cross, hence the slope
            // test above.
            const double m = (va - vb + (b - a) * sb) / (sb - sa);
            // A crossing outside the corner would make the Bezier run backwards in x, so the cubic
            // below takes over.
            if (m >= kFlat && m <= (b - a) - kFlat)
            {
                ::new (static_cast<void*>(corner.bytes)) YQuadraticBezierSegment(MakeBezier(a, va, a + m, va + sa * m, b, vb));
                made = true;
            }
        }
        if (!made)
            ::new (static_cast<void*>(corner.bytes)) YCubicSegment(MakeHermite(a, va, sa, b, vb, sb));
        segments.InsertAt(f + 1, corner);
        // The left segment now stops where the corner starts. The right one needs no change, since
        // a segment begins where the one before it ends, here at b.
        segments[f].Get().end = a;
        if (std::fabs(vb) >= kFlat)
            nonZeroAfter = true;
        // The corner can still be bending between the point and b, so the zero tail begins only at
        // b.
        if (!nonZeroAfter)
            zeroFrom = b;
    }
}

void YEnvelopeEvaluator::Clear()
{
    points.Clear();
    pending.Clear();
    segments.Clear();
    sortScratch.Clear();
    // Makes the next Prepare rebuild; until then evaluation answers emptyValue.
    cachedEnvelope = nullptr;
}

// Copies the finished segments and the lookup state, but not the points they were built from.
void YEnvelopeEvaluator::CopyFrom(const YEnvelopeEvaluator& other)
{
    if (&other == this)
        return;
    lastX = other.lastX;
    lastIndex = other.lastIndex;
    minX = other.minX;
    maxX = other.maxX;
    zeroFrom = other.zeroFrom;
    emptyValue = other.emptyValue;
    // Within the reserve the segments are copied over the storage there is: a voice copying the
    // shared curve on the audio thread allocates nothing.
    const int32_t count = other.segments.Count();
    if (segments.SetCountWithinCapacity(count))
    {
        for (int32_t i = 0; i < count; ++i)
            segments[i] = other.segments[i];
    }
    else
    {
        segments = other.segments;
    }
    // The copy is tied to no envelope, so a later Prepare on it rebuilds.
    cachedCounter = -1;
    cachedEnvelope = nullptr;
}

// Segment i covers x from the end of segment i - 1 up to, but not including, its own end; the last
// has no upper limit. With ends 0, 1, 2, an x of 1 gives index 2. The walk starts at the given
// index, which is short for neighbouring x. Callers must rule out an empty list first.
int32_t YEnvelopeEvaluator::Find(double x, int32_t index) const
{
    const int32_t last = segments.Count() - 1;
    index = std::clamp(index, 0, last);
    while (index > 0 && x < segments[index - 1].Get().end)
        --index;
    while (index < last && x >= segments[index].Get().end)
        ++index;
    return index;
}

double YEnvelopeEvaluator::GetValue(double x)
{
    if (segments.IsEmpty())
        return emptyValue;
    lastIndex = Find(x, lastIndex);
    lastX = x;
    return segments[lastIndex].Get().GetValue(x);
}

template <class Out>
int32_t YEnvelopeEvaluator::Ramp(Out* out, double start, double step, int32_t count)
{
    if (segments.IsEmpty())
    {
        for (int32_t i = 0; i < count; ++i)
            out[i] = static_cast<Out>(emptyValue);
        return 0;
    }
    const int32_t last = segments.Count() - 1;
    int32_t index = Find(start, lastIndex);
    double x = start;
    int32_t remaining = count;
    while (remaining > 0)
    {
        const YEnvelopeSegment& segment = segments[index].Get();
        int32_t d = remaining;
        if (index < last)
        {
            // Counts the values that lie before the segment's end: from x = 0 with step 0.25 and
            // end 1 it is 4, and the value at 1 goes to the next segment. An end already passed
            // gives 0, so the segment is skipped. The walk only goes forward, so the step must not
            // be negative.
            const double values = std::ceil((segment.end - x) / step);
            if (!(values >= double(remaining)))
                d = values > 0.0 ? int32_t(values) : 0;
        }
        segment.RenderRamp(out, x, step, d);
        out += d;
        remaining -= d;
        x += d * step;
        // The last segment takes all that remains, so the index never runs past it.
        if (remaining > 0)
            ++index;
    }
    // This is the x one step after the last value, so a following ramp can start its search close
    // by.
    lastX = x;
    lastIndex = index;
    return index;
}

int32_t YEnvelopeEvaluator::EvaluateRamp(float* out, double start, double step, int32_t count)
{
    return Ramp(out, start, step, count);
}

int32_t YEnvelopeEvaluator::EvaluateRamp(double* out, double start, double step, int32_t count)
{
    return Ramp(out, start, step, count);
}

// The x values may come in any order. Each run of neighbours that falls into one segment is
// rendered with a single call, so ordered input is cheapest.
template <class Out>
void YEnvelopeEvaluator::Buffer(Out* out, const Out* x, int32_t count)
{
    if (segments.IsEmpty())
    {
        for (int32_t i = 0; i < count; ++i)
            out[i] = static_cast<Out>(emptyValue);
        return;
    }
    const int32_t last = segments.Count() - 1;
    int32_t index = lastIndex;
    int32_t i = 0;
    while (i < count)
    {
        index = Find(x[i], index);
        // The outer segments are open-ended, matching Find, so values beyond the points stay in
        // the same run.
        const double lower = index > 0 ? segments[index - 1].Get().end : -INFINITY;
        const double upper = index < last ? segments[index].Get().end : INFINITY;
        int32_t j = i + 1;
        while (j < count && double(x[j]) >= lower && double(x[j]) < upper)
            ++j;
        segments[index].Get().RenderBuffer(out + i, x + i, j - i);
        i = j;
    }
    lastIndex = index;
}

void YEnvelopeEvaluator::EvaluateBuffer(float* out, const float* x, int32_t count)
{
    Buffer(out, x, count);
}

void YEnvelopeEvaluator::EvaluateBuffer(double* out, const double* x, int32_t count)
{
    Buffer(out, x, count);
}

} // namespace corvale
