#pragma once

#include "dsp/envelopes/YEnvelopePoint.h"
#include "core/containers/YSmallVector.h"
#include "dsp/envelopes/YEnvelopeSegment.h"

#include <cstdint>

namespace corvale
{

class YEnvelope;

// The compiled form of an envelope: segment objects in x order covering the whole x axis, each
// valid below its end. Prepare rebuilds them only when the envelope's change counter or identity
// differ from the cached pair; evaluation finds the segment of x and asks it for one value or
// hands it a whole run of a ramp or a buffer. An evaluator belongs to one thread at a time (its
// owner serialises Prepare and evaluation). Evaluation allocates nothing and may run on the audio
// thread; Prepare too once Reserve covers the envelope's points (see Prepare for the lock).
class YEnvelopeEvaluator
{
public:
    // A segment that starts at a smooth point (types 6 and 7), filled after all others from the
    // points around its pair (the left point's index in the compiled points).
    struct PendingSmooth
    {
        int32_t slot;
        int32_t type;
        int32_t left;
    };

    static constexpr double kEndOfAxis = 1.7e308;

    YEnvelopeEvaluator() = default;
    YEnvelopeEvaluator(const YEnvelopeEvaluator&) = delete;
    YEnvelopeEvaluator& operator=(const YEnvelopeEvaluator&) = delete;

    // Brings the segments up to date with the envelope; true when it rebuilt them. Rebuilds when
    // force is set, the envelope's counter is 0, or counter or envelope differ from the cached
    // pair. live: editors (the envelope's lock is waited for, the points are read as they are).
    // Without live (modulators, links, generators, dynamics: the audio thread) the lock is only
    // tried: when it is busy the evaluator keeps what it has and answers false, and the points of
    // an envelope in snapshot mode come from its 32-point snapshot. Throws YException "Invalid
    // control point type." for a point type outside 0 to 12, leaving the evaluator empty.
    bool Prepare(YEnvelope& envelope, bool live, bool force);
    // Makes room for an envelope of pointCount points (with corner smoothing everywhere), so that
    // rebuilding it allocates nothing: call from the owner's set-up.
    void Reserve(int32_t pointCount);

    // The value at x. Starts from the segment found last.
    double GetValue(double x);
    // out[i] = value at start + i step (step positive); returns the index of the segment it ended
    // in.
    int32_t EvaluateRamp(float* out, double start, double step, int32_t count);
    int32_t EvaluateRamp(double* out, double start, double step, int32_t count);
    // out[i] = value at x[i], one segment call per run of values in one segment; out may be x.
    void EvaluateBuffer(float* out, const float* x, int32_t count);
    void EvaluateBuffer(double* out, const double* x, int32_t count);

    // Frees the arrays and forgets the cached envelope; the next Prepare rebuilds.
    void Clear();
    // Copies the segments and the search position; the next Prepare rebuilds.
    void CopyFrom(const YEnvelopeEvaluator& other);

    int32_t GetSegmentCount() const { return segments.Count(); }
    const YEnvelopeSegment& GetSegment(int32_t index) const { return segments[index].Get(); }
    // From this x on the curve stays 0 (kEndOfAxis when it does not end at 0).
    double GetZeroFrom() const { return zeroFrom; }
    double GetMinX() const { return minX; }
    double GetMaxX() const { return maxX; }
    bool IsBuilt() const { return !segments.IsEmpty(); }

    // The point-type table: bit 0x01 the shape depends on cx, 0x02 on c, 0x04 the editor's
    // curvature handle sits on the curve; and the help text of each type.
    static uint8_t GetPointTypeFlags(int32_t type);
    static const char* GetPointTypeHelp(int32_t type);

private:
    template <class T>
    YEnvelopeSegment& Emplace(const T& segment);
    void Build(const YEnvelope& envelope, bool live);
    void BuildPair(int32_t index);
    void FillSmooth(const PendingSmooth& record);
    void SmoothCorners();
    int32_t Find(double x, int32_t index) const;
    template <class Out>
    int32_t Ramp(Out* out, double start, double step, int32_t count);
    template <class Out>
    void Buffer(Out* out, const Out* x, int32_t count);

    YAlignedSmallVector<YEnvelopePoint, 8> points;
    YSmallVector<PendingSmooth, 8> pending;
    YAlignedSmallVector<YEnvelopeSegmentSlot, 8> segments;
    int32_t cachedCounter = -1;
    const YEnvelope* cachedEnvelope = nullptr;
    double lastX = 0.0;
    int32_t lastIndex = 0;
    double minX = 0.0;
    double maxX = 1.0;
    double zeroFrom = kEndOfAxis;
    // What an evaluator without segments answers: the value of an empty envelope.
    double emptyValue = 0.5;
    // Merge-sort scratch for points read out of order.
    YAlignedSmallVector<YEnvelopePoint, 8> sortScratch;
};

} // namespace corvale
