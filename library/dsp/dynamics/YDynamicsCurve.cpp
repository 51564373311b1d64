/*
 * Turns a set of dynamics stages into a level-in, level-out curve. BuildDynamicsBreakpoints lists
 * the corners in dB, sorts them, walks them from left to right to find each y, cuts the result at
 * -140 dB and applies the output stage; AppendDynamicsCurvePoints then converts them to linear
 * levels. BuildDynamicsCurve and RebuildDynamicsCurve share these two steps and differ in storage:
 * the first creates new point objects, the second reuses those of the envelope and the room.
 */
#include "dsp/dynamics/YDynamicsCurve.h"

#include "dsp/envelopes/YEnvelope.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

constexpr double kBottomDb = -140.0;
constexpr double kUnlimitedRange = 96.0;
// Dividing a dB distance by this leaves practically nothing, so the curve above such a stage runs
// flat.
constexpr double kInfiniteRatio = 1.7e308;
constexpr double kEpsilon = 1e-10;
constexpr double kDbPerNeper = 8.685889638065037;   // 20 / ln 10
constexpr double kNeperPerDb = 0.11512925464970228; // ln 10 / 20
constexpr double kPlus64Db = 1584.893192461113;

// -20 dB gives 0.1. The cut-off sits 1e-10 above -140 dB, so a bottom value that is off by
// rounding still becomes exact silence.
double DbToLinear(double db) noexcept
{
    return db > -139.9999999999 ? std::exp(db * kNeperPerDb) : 0.0;
}

YDynamicsBreakpoint MakeBreakpoint(double x, double below, double above, double knee, double range,
                                   double y) noexcept
{
    YDynamicsBreakpoint b;
    b.x = x;
    b.below = below;
    b.above = above;
    b.knee = knee;
    b.range = range;
    b.y = y;
    return b;
}

// Removes breakpoints first .. last (inclusive); nothing when last < first.
void RemoveRange(YDynamicsBreakpointArray& list, int32_t first, int32_t last)
{
    // Going backwards keeps the indices still to be removed valid.
    for (int32_t i = last; i >= first; --i)
        list.RemoveAt(i);
}

// Walks the sorted breakpoints, giving each its y from the slope of the one before and shaping
// the curve left of every below stage.
void WalkBreakpoints(YDynamicsBreakpointArray& list)
{
    // On each pass the points before i already have the right heights relative to one another, so
    // a below stage can shift them together without changing their slopes. p and c refer into the
    // list: a new breakpoint is built from them before the list is changed, and they must not be
    // used after an insertion or removal.
    int32_t i = 1;
    while (i < list.Count())
    {
        YDynamicsBreakpoint& p = list[i - 1];
        YDynamicsBreakpoint& c = list[i];
        // With a ratio of 4, 20 dB of input raise the output by 5 dB.
        const double d = (c.x - p.x) / p.above;
        c.y = p.y + d;
        if (c.below > 0.0)
        {
            // The lower end of the stage's range: a threshold of -40 dB with a range of 20 dB
            // reaches down to -60 dB.
            const double lo = std::abs(c.range - kUnlimitedRange) >= kEpsilon ? c.x - c.range : kBottomDb;
            if (p.x < lo - kEpsilon || std::abs(p.above - 1.0) >= kEpsilon)
            {
                // Take a bottom point at (-140, -140) and a stage at -40 dB with factor 4 and
                // range 20. The knee lands at max(-60, -90) = -60 and its y is -40 - 20 x 4 =
                // -120. The shift is then -120 + 140 - 50 = -30, which moves the bottom point to y
                // = -170.
                const double xKnee = std::max(lo, (p.x + c.x) * 0.5);
                const double yKnee = c.y + (xKnee - c.x) * c.below;
                if (yKnee > kBottomDb)
                {
                    // The line beyond the threshold goes on with the slope that led up to it.
                    c.above = p.above;
                    const double shift = std::min(yKnee - p.y - d * 0.5, 0.0);
                    const YDynamicsBreakpoint inserted =
                        MakeBreakpoint(xKnee, c.below, c.below, c.knee, kUnlimitedRange, yKnee);
                    list.InsertAt(i, inserted);
                    for (int32_t k = 0; k < i; ++k)
                        list[k].y += shift;
                    // Steps over both the inserted knee and the stage, whose heights are settled.
                    i += 2;
                }
                else
                {
                    const YDynamicsBreakpoint inserted = MakeBreakpoint(
                        c.x + (kBottomDb - c.y) / c.below, c.below, c.above, c.knee, kUnlimitedRange, kBottomDb);
                    // The stage meets -140 dB before its knee, so the corners between the bottom
                    // point and the crossing no longer matter. The list now starts with bottom,
                    // crossing, stage, and the walk resumes at index 3.
                    RemoveRange(list, 1, i - 1);
                    list.InsertAt(1, inserted);
                    i = 3;
                }
            }
            else
            {
                // Here the previous point lies within the range and the slope is 1, so the stage's
                // slope covers the whole segment. From (-50, -50) to (-40, -40) with factor 2,
                // yStart is -60, and the earlier points move down by 10 dB.
                const double yStart = c.y - (c.x - p.x) * c.below;
                if (yStart >= kBottomDb)
                {
                    p.above = c.below;
                    const double lift = yStart - p.y;
                    for (int32_t k = 0; k < i; ++k)
                        list[k].y += lift;
                    ++i;
                }
                else
                {
                    // An unlimited stage at (-40, -40) with factor 10 crosses -140 dB at -40 - 100
                    // / 10 = -50 dB.
                    const YDynamicsBreakpoint inserted = MakeBreakpoint(
                        c.x + (kBottomDb - c.y) / c.below, c.below, c.below, c.knee, c.range, kBottomDb);
                    list.InsertAt(i, inserted);
                    RemoveRange(list, 1, i - 1);
                    i = 3;
                }
            }
        }
        else
        {
            // Past the range of a stage above its threshold the slope returns to the one below it.
            if (c.above > 0.0 && i + 1 < list.Count() && c.x + c.range < list[i + 1].x - kEpsilon)
            {
                // A threshold of -20 dB with a range of 12 dB gets this corner at -8 dB. Its y is
                // provisional: the next pass computes it from the stage's slope.
                const YDynamicsBreakpoint inserted =
                    MakeBreakpoint(c.x + c.range, -1.0, p.above, c.knee, kUnlimitedRange, c.y);
                list.InsertAt(i + 1, inserted);
            }
            ++i;
        }
    }
}

// Everything below -140 dB is cut to -140 dB at the crossing.
void ClipBottom(YDynamicsBreakpointArray& list)
{
    int32_t k = 0;
    while (k < list.Count() && list[k].y + kEpsilon < kBottomDb)
        ++k;
    if (k == 0 || k == list.Count())
    {
        if (k == list.Count())
            for (YDynamicsBreakpoint& b : list)
                b.y = kBottomDb;
        return;
    }
    YDynamicsBreakpoint& left = list[k - 1];
    const YDynamicsBreakpoint& right = list[k];
    const double dy = right.y - left.y;
    // Slides the last point below the bottom along its segment to the crossing. Between (-140,
    // -170) and (-60, -120) that is -140 + 80 x 30 / 50 = -92 dB.
    if (std::abs(dy) > 0.0)
        left.x += (right.x - left.x) * (kBottomDb - left.y) / dy;
    for (int32_t j = 0; j < k; ++j)
        list[j].y = kBottomDb;
}

void ApplyOutputStage(YDynamicsBreakpointArray& list, const YDynamicsOutputStage& stage)
{
    const double v = std::log10(stage.level) * 20.0;
    // The limit of 1e-40 keeps the logarithm finite for a floor of 0; it comes out at -800 dB,
    // which DbToLinear turns into 0.
    const double f = std::log10(std::max(stage.floor, 1e-40)) * 20.0;
    const int32_t count = list.Count();
    int32_t j = count - 1;
    for (int32_t k = 1; k <= count - 2; ++k)
        if (v <= list[k].x + kEpsilon)
        {
            j = k;
            break;
        }
    // The curve's height at the stage's level has to be read before the corners around it are
    // removed.
    double yAtV = f;
    if (j >= 1)
    {
        const YDynamicsBreakpoint& a = list[j - 1];
        const YDynamicsBreakpoint& b = list[j];
        const double dx = b.x - a.x;
        yAtV = std::abs(dx) < kEpsilon ? b.y : a.y + (b.y - a.y) * (v - a.x) / dx;
    }
    RemoveRange(list, 1, j - 1);
    const int32_t at = list.IsEmpty() ? 0 : 1;
    // Both insertions use the same index, so the second ends up in front. Level 0.1 with range 10
    // gives the floor at -30 dB, then the old curve's height at -20 dB.
    list.InsertAt(at, MakeBreakpoint(v, -1.0, 1.0, stage.knee, kUnlimitedRange, yAtV));
    list.InsertAt(at, MakeBreakpoint(v - stage.range, -1.0, 1.0, stage.knee, kUnlimitedRange, f));
    list[0].y = std::min(list[0].y, f);
}

} // namespace

void SortBreakpoints(YDynamicsBreakpointArray& breakpoints)
{
    breakpoints.Sort(
        [](const YDynamicsBreakpoint& a, const YDynamicsBreakpoint& b)
        {
            if (std::abs(a.x - b.x) <= kEpsilon)
                return 0;
            return a.x < b.x ? -1 : 1;
        });
}

double BuildDynamicsBreakpoints(const YDynamicsStage* stages, int32_t stageCount,
                                const YDynamicsOutputStage* outputStage, double topX,
                                YDynamicsBreakpointArray& list)
{
    // The storage stays, so that a list reserved by its owner is rebuilt without allocating.
    list.Clear(false, false);
    // The walk takes its starting height from list[0]. Thresholds of 1e-7 (-140 dB) or more keep
    // this point first after the sort.
    list.Add(MakeBreakpoint(kBottomDb, -1.0, 1.0, 0.0, kUnlimitedRange, kBottomDb));
    double smallest = kInfiniteRatio;
    for (int32_t s = 0; s < stageCount; ++s)
    {
        const YDynamicsStage& stage = stages[s];
        const double ratio = std::abs(stage.ratio - 20.0) < kEpsilon ? kInfiniteRatio : stage.ratio;
        const double x = std::log(stage.threshold) * kDbPerNeper;
        // An above stage stores its ratio as a divisor, a below stage as a slope factor. The y of
        // 0 is a placeholder that the walk replaces.
        list.Add(stage.above ? MakeBreakpoint(x, -1.0, ratio, stage.knee, stage.range, 0.0)
                             : MakeBreakpoint(x, ratio, 1.0, stage.knee, stage.range, 0.0));
        smallest = std::min(smallest, stage.threshold);
    }
    list.Add(MakeBreakpoint(topX, -1.0, 1.0, 0.0, kUnlimitedRange, 0.0));
    // The order matters: the walk needs ascending x, the clipping needs the finished heights, and
    // the output stage interpolates on the clipped curve.
    SortBreakpoints(list);
    WalkBreakpoints(list);
    ClipBottom(list);
    if (outputStage != nullptr)
        ApplyOutputStage(list, *outputStage);
    return smallest;
}

void AppendDynamicsCurvePoints(const YDynamicsBreakpointArray& list, bool extend, YDynamicsCurvePointArray& points)
{
    for (const YDynamicsBreakpoint& b : list)
    {
        YDynamicsCurvePoint point;
        point.x = DbToLinear(b.x);
        point.y = DbToLinear(b.y);
        point.knee = b.knee;
        points.Add(point);
    }
    const int32_t n = list.Count();
    // Two points at the same x have no slope to continue. From (-20, -15) to (0, -10) the slope is
    // 0.25, so the curve reaches 6 dB at +64 dB.
    if (extend && n >= 2 && std::abs(list[n - 1].x - list[n - 2].x) >= kEpsilon)
    {
        const YDynamicsBreakpoint& last = list[n - 1];
        const YDynamicsBreakpoint& before = list[n - 2];
        const double y64 = last.y + (64.0 - last.x) * (last.y - before.y) / (last.x - before.x);
        YDynamicsCurvePoint point;
        point.x = kPlus64Db;
        point.y = std::exp(y64 * kNeperPerDb);
        points.Add(point);
    }
}

double BuildDynamicsCurve(const YDynamicsStage* stages, int32_t stageCount, const YDynamicsOutputStage* outputStage,
                          YEnvelope& target, double topX, bool extend)
{
    YEnvelopePoint* origin = target.AddPoint(new YEnvelopePoint(0.0, 0.0, 0.0));
    origin->flags &= ~uint8_t(YEnvelopePoint::kLockedX | YEnvelopePoint::kLockedY);
    YDynamicsBreakpointArray breakpoints;
    const double smallest = BuildDynamicsBreakpoints(stages, stageCount, outputStage, topX, breakpoints);
    YDynamicsCurvePointArray points;
    AppendDynamicsCurvePoints(breakpoints, extend, points);
    for (const YDynamicsCurvePoint& p : points)
    {
        YEnvelopePoint* point = target.AddPoint(new YEnvelopePoint(p.x, p.y, p.knee));
        point->cx = p.knee;
    }
    target.SortPoints();
    target.RemoveDuplicatePoints();
    const int32_t count = target.GetPointCount();
    if (count > 0)
    {
        target.GetPoint(0)->flags |= YEnvelopePoint::kLockedX;
        target.GetPoint(count - 1)->flags |= YEnvelopePoint::kLockedX;
    }
    // Evaluators rebuild from the new points only when the counter moves.
    target.IncreaseChangeCounter();
    return smallest;
}

void YDynamicsCurveRoom::Reserve(int32_t pointCount)
{
    // Capacities grow but do not shrink. For 10 points the spare list gets 20 slots with 10
    // filled, leaving 10 for returned objects.
    const int32_t n = std::max(pointCount, 4);
    breakpoints.SetCapacity(std::max(breakpoints.Capacity(), n));
    points.SetCapacity(std::max(points.Capacity(), n));
    if (spare.Capacity() < 2 * n)
        spare.SetCapacity(2 * n);
    while (spare.Count() < n)
        spare.Add(new YEnvelopePoint());
}

double RebuildDynamicsCurve(const YDynamicsStage* stages, int32_t stageCount,
                            const YDynamicsOutputStage* outputStage, YEnvelope& target, double topX, bool extend,
                            YDynamicsCurveRoom& room)
{
    YDynamicsCurvePointArray& points = room.points;
    const double smallest = BuildDynamicsBreakpoints(stages, stageCount, outputStage, topX, room.breakpoints);
    // The origin first: no level is negative, so the stable sort keeps it first, and it wins
    // over the bottom breakpoint's point at the same place.
    points.Clear(false, false);
    points.Add(YDynamicsCurvePoint{});
    AppendDynamicsCurvePoints(room.breakpoints, extend, points);
    points.Sort(
        [](const YDynamicsCurvePoint& a, const YDynamicsCurvePoint& b)
        {
            if (a.x == b.x)
                return 0;
            return a.x < b.x ? -1 : 1;
        });
    // Compacts in place: kept does not pass i, so no unread point is overwritten. Points sharing x
    // but not y both stay, as a vertical step. Entries from kept onwards are leftovers and are not
    // read below.
    int32_t kept = 1;
    for (int32_t i = 1; i < points.Count(); ++i)
    {
        const YDynamicsCurvePoint& previous = points[kept - 1];
        if (std::abs(points[i].x - previous.x) <= kEpsilon && std::abs(points[i].y - previous.y) <= kEpsilon)
            continue;
        points[kept++] = points[i];
    }

    YObjectArray<YEnvelopePoint, 8>& objects = target.GetPoints();
    while (objects.Count() > kept)
    {
        const int32_t last = objects.Count() - 1;
        // The spare list takes an object only within its capacity, since growing it would
        // allocate. The flag on RemoveAt lets the object go without deleting it, as the spare list
        // now holds it.
        if (room.spare.Count() < room.spare.Capacity())
        {
            room.spare.Add(objects[last]);
            objects.RemoveAt(last, true);
        }
        else
            objects.RemoveAt(last);
    }
    for (int32_t i = 0; i < kept; ++i)
    {
        YEnvelopePoint* point = nullptr;
        if (i < objects.Count())
            point = objects[i];
        else if (room.spare.Count() > 0)
        {
            point = objects.Add(room.spare[room.spare.Count() - 1]);
            room.spare.RemoveAt(room.spare.Count() - 1, true);
        }
        else
            point = objects.Add(new YEnvelopePoint());
        const YDynamicsCurvePoint& p = points[i];
        *point = YEnvelopePoint(p.x, p.y, p.knee);
        // Has to follow the assignment, which overwrites the whole point, including the flags left
        // from the previous curve.
        point->cx = p.knee;
    }
    // The origin is free in y; both ends are locked in x.
    objects[0]->flags &= ~uint8_t(YEnvelopePoint::kLockedX | YEnvelopePoint::kLockedY);
    objects[0]->flags |= YEnvelopePoint::kLockedX;
    objects[kept - 1]->flags |= YEnvelopePoint::kLockedX;
    target.IncreaseChangeCounter();
    return smallest;
}

} // namespace corvale
