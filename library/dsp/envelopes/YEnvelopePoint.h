#pragma once

#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

class YStoreContext;

// A control point of an envelope curve (YEnvelope, dsp/envelopes/YEnvelope.h): its position and
// level and the shape of the segment that starts at it. Owned by the envelope's point list, kept in
// order of position by SortEnvelopePoints (core/strings/YSort.h); copied as a plain record by the
// evaluator. Store is in YEnvelope.cpp, beside the envelope's own storing, whose readers it shares.
// Used on the GUI thread and, through the evaluator's copy, on the audio thread.
struct YEnvelopePoint
{
    enum : uint8_t
    {
        kLockedX = 0x01,
        kLockedY = 0x02,
        // SmoothX2 equals SmoothX1 and is not stored.
        kSymmetricSmoothing = 0x04,
        // The smoothing interval is symmetric around the point.
        kCenteredSmoothing = 0x08,
        kSelected = 0x10,
        kKeptFlag = 0x20,
        kFixed = 0x40,
        // Repeat counts of the repeating types are whole numbers.
        kWholeRepeats = 0x80,
        kDefaultFlags = 0x8C,
    };

    // Segment types of the segment that starts at a point.
    enum : int32_t
    {
        kQuadratic = 0,
        kQuartic = 1,
        kPower = 2,
        kQuadraticBezier = 3,
        kQuarticPair = 4,
        kPowerPair = 5,
        kSmoothSlopes = 6,
        kSmoothPoints = 7,
        kStairs = 8,
        kPulses = 9,
        kSaw = 10,
        kTriangles = 11,
        kSines = 12,
        kTypeCount = 13,
    };

    YEnvelopePoint() = default;
    YEnvelopePoint(double px, double py, double curvature) : x(px), y(py), c(curvature) {}

    // Back to the default shape: parameters 0, type 1, smoothing type 0; keeps flags 0x01, 0x02,
    // 0x10 and 0x20, sets 0x04, 0x08 and 0x80, clears 0x40.
    void ResetShape();
    // Copies the type, the smoothing type and the flag bits 0x04, 0x08 and 0x80 of other.
    void CopyShape(const YEnvelopePoint& other);
    // The text an editor shows for the segment that starts here: "25%", "50% x -25%", "4 stairs".
    YString GetShapeText() const;
    // Stores or loads the point's attributes on the context's element (defined with the envelope,
    // dsp/YEnvelope.cpp).
    void Store(YStoreContext& context);

    // The repeat count of the repeating types from the curvature: t = 64 c^2, rounded to a whole
    // count of at least 1 with kWholeRepeats, else at least 0.5.
    double GetRepeatCount() const;

    // Position along the envelope.
    double x = 0.0;
    double y = 0.0;
    // Bits 0 and 1 both set put this point before another one at the same position.
    uint8_t flags = kDefaultFlags;
    // Second shape parameter (horizontal, type 3), -1..1.
    double cx = 0.0;
    // Curvature, -1..1; sets the repeat count of the repeating types.
    double c = 0.0;
    // Widths of the corner smoothing left and right of the point.
    double SmoothX1 = 0.0;
    double SmoothX2 = 0.0;
    int32_t type = kQuartic;
    // 0: quadratic corner (falls back to cubic); 1: cubic corner.
    int32_t smoothingType = 0;
};

} // namespace corvale
