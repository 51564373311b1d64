#pragma once

#include "core/containers/YArray.h"
#include "dsp/envelopes/YEnvelopePoint.h"

#include <cstdint>

namespace corvale
{

class YEnvelope;

// One stage of a dynamics transfer curve: a compressor above its threshold or an expander or gate
// below it.
struct YDynamicsStage
{
    // Linear level, in the caller's scale.
    double threshold = 0.5;
    // Within 1e-10 of 20 means infinite.
    double ratio = 1.0;
    double knee = 0.0;
    // dB; 96 means unlimited.
    double range = 96.0;
    // true: acts above the threshold; false: below it.
    bool above = true;
};

// The optional output stage: from level - range dB down, the curve drops to the floor.
struct YDynamicsOutputStage
{
    double level = 1.0;
    double knee = 0.0;
    double range = 0.0;
    // Linear; values of 1e-40 or less count as 1e-40.
    double floor = 0.0;
};

// A corner of the curve on the dB axis, as the builder walks it.
struct YDynamicsBreakpoint
{
    double x = 0.0;
    // Slope factor below this point (-1: none).
    double below = -1.0;
    // Divisor of the slope to the next point.
    double above = 1.0;
    double knee = 0.0;
    // dB; 96: none.
    double range = 96.0;
    double y = 0.0;
};
static_assert(sizeof(YDynamicsBreakpoint) == 48);

using YDynamicsBreakpointArray = YArray<YDynamicsBreakpoint, 0, YHeapKind::Aligned32>;

// A linear point of the finished curve: level in, level out, and the knee as its curvature.
struct YDynamicsCurvePoint
{
    double x = 0.0;
    double y = 0.0;
    double knee = 0.0;
};

using YDynamicsCurvePointArray = YArray<YDynamicsCurvePoint>;

// Stable sort by x; breakpoints whose x differ by no more than 1e-10 keep their order.
void SortBreakpoints(YDynamicsBreakpointArray& breakpoints);

// The breakpoints of the transfer curve of the stages on a dB axis from -140 dB to topX, with
// the output stage (may be null) applied. Returns the smallest stage threshold (1.7e308 without
// stages). Set-up path.
double BuildDynamicsBreakpoints(const YDynamicsStage* stages, int32_t stageCount,
                                const YDynamicsOutputStage* outputStage, double topX,
                                YDynamicsBreakpointArray& breakpoints);

// Appends the linear points of the breakpoints (levels at -140 dB become 0); with extend, the last
// segment continued to +64 dB. The points are not sorted.
void AppendDynamicsCurvePoints(const YDynamicsBreakpointArray& breakpoints, bool extend,
                               YDynamicsCurvePointArray& points);

// Appends the transfer curve of the stages to target (the caller passes an empty curve): the
// breakpoints' linear points, sorted, without duplicates, the first and last locked in x. topX is
// the curve's top in dB; extend continues the last segment to +64 dB. Returns the smallest stage
// threshold. Set-up path.
double BuildDynamicsCurve(const YDynamicsStage* stages, int32_t stageCount, const YDynamicsOutputStage* outputStage,
                          YEnvelope& target, double topX, bool extend);

// What RebuildDynamicsCurve works in: the breakpoint and point lists and the point objects a
// shorter curve gave back for a longer one. Reserve it once on the set-up path.
struct YDynamicsCurveRoom
{
    // Room for curves of up to pointCount points: the lists' capacity and as many spare point
    // objects, with space to take back as many again. Set-up path; allocates.
    void Reserve(int32_t pointCount);

    YDynamicsBreakpointArray breakpoints;
    YDynamicsCurvePointArray points;
    YObjectArray<YEnvelopePoint, 8> spare;
};

// The same curve as BuildDynamicsCurve into an empty envelope, written over target's present
// points: target's point objects are reused, missing ones come from the room's spares and
// surplus ones go back to them, so that rebuilding within the room's reserve allocates nothing
// (the audio thread's deferred set-up). Returns the smallest stage threshold.
double RebuildDynamicsCurve(const YDynamicsStage* stages, int32_t stageCount,
                            const YDynamicsOutputStage* outputStage, YEnvelope& target, double topX, bool extend,
                            YDynamicsCurveRoom& room);

} // namespace corvale
