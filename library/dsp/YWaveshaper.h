#pragma once

// The waveshaper: a static saturation curve (soft clip, clip or wave folder) applied to one stream
// of float samples, with an optional linear region below a threshold, an even-harmonic term, a
// dry/wet mix and first-order antiderivative anti-aliasing.

#include "dsp/kernels/YVectorKernels.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

// The anti-aliasing state of one channel, zeroed by the owner on reset.
struct YWaveshaperState
{
    double lastInput = 0.0;    // the previous sample times the kind's domain constant
    double lastIntegral = 0.0; // the kind's antiderivative at lastInput
    double lastSlope = 0.0;    // the last difference quotient, kept while the input barely moves
};

// The process-wide switch "SaturationAntialiasing" (default on): without it no waveshaper grants
// anti-aliasing. Read at every SetCurve; the GUI settings store it.
std::atomic<bool>& SaturationAntialiasing();

// The captions of the curve kinds 0 to 8 and of the pass-through (9, "Disabled").
inline constexpr const char* kWaveshaperKindNames[10] = {"Soft 1", "Soft 2", "Soft 3", "Soft 4", "Clip 1",
                                                         "Clip 2", "Clip 3", "Folder 1", "Folder 2", "Disabled"};

// One shaping stage. The owner writes mix and evenHarmonics directly and calls SetCurve whenever its
// settings may have changed; it then runs audio through blockKernel, or sample by sample through
// processSample while mix or the even amount ramp. Copyable; SetCurve, the block functions and
// the per-sample operations allocate, lock and throw nothing. Kinds outside 0 to 8 pass the signal
// through.
class YWaveshaper
{
public:
    using SampleOperation = float (YWaveshaper::*)(YWaveshaperState* state, float x);
    using BlockOperation = void (YWaveshaper::*)(YWaveshaperState* state, const float* in, float* out,
                                                 int32_t count);

    // Builds the record and sets it to kind 0 without threshold, normalised, not anti-aliased.
    YWaveshaper();

    // kind: 0 to 8, anything else passes through. threshold: 0 to 1; a negative or NaN threshold
    // counts as 0. antialias is a request: granted only with the global switch on, no threshold
    // and a kind below 7. Returns at once when nothing changed.
    void SetCurve(int32_t kind, double threshold, bool normalize, bool antialias);

    // Calls processSample through its pointer.
    float ProcessSample(YWaveshaperState* state, float x) { return (this->*processSample)(state, x); }
    // Calls blockKernel.
    void ProcessBlock(YWaveshaperState* state, const float* in, float* out, int32_t count) const
    {
        blockKernel(*this, state, in, out, count);
    }

    // Numeric fields: what a block function reads. Owners write mix and evenHarmonics.
    float mix = 1.0f;
    float threshold = 0.0f;
    float evenHarmonics = 0.0f;
    int32_t kind = -1;
    bool antialiased = true;
    bool normalized = true;
    float fullScaleValue = 0.0f;  // the plain curve at 1 - threshold
    float outputScale = 0.0f;     // factor on the curve's output
    float saturationLevel = 0.0f; // output magnitude for inputs of magnitude 1 or more when clipping
    float preGain = 0.0f;         // the curve's input factor
    float postGain = 0.0f;        // the curve's output factor
    float foldGain = 0.0f;        // maps the excess over the threshold onto the fold's period

    // Full per-sample path: curve, scaling, clipping or folding, even term and mix.
    SampleOperation processSample = nullptr;
    // The curve alone: the anti-aliased difference quotient, or the plain curve of the signed x.
    SampleOperation curveSample = nullptr;
    // processSample's formula over a block (the block function when anti-aliased).
    BlockOperation processBlock = nullptr;
    // The block function chosen by SelectWaveshaperKernel; the main processing entry.
    YWaveshaperBlockFunction* blockKernel = nullptr;

    // Runs a block while mix ramps by step per sample from start: sample by sample through
    // processSample while it moves (|step| >= 1e-10), else one block-function call at start.
    void ProcessRamped(YWaveshaperState* state, const float* in, float* out, int32_t count, double start,
                       double step);
    // Runs channels (states consecutive, one per channel) with mix, input gain and even amount
    // ramping. With perSample set every channel goes sample by sample through processSample, each
    // from the same start values. Otherwise mix and even amount take their start values, the input
    // gain is applied to the output buffer (ramped, constant or not at all) and the block function
    // shapes it in place.
    void ProcessChannelsRamped(YWaveshaperState* states, const float* const* inputs, float* const* outputs,
                               int32_t count, int32_t channels, uint8_t perSample, double mixStart, double mixStep,
                               double gainStart, double gainStep, double evenStart, double evenStep);

    // The anti-aliased block function of a kind (kinds 7 and 8 give those of 1 and 6); null outside
    // 0 to 8. The same function serves every processor level: it runs scalar in double precision.
    static YWaveshaperBlockFunction* AntialiasedBlock(int32_t kind);
    // The pass-through block function: copies in to out unless they are the same buffer.
    static void PassThroughBlock(const YWaveshaper& shaper, YWaveshaperState* state, const float* in, float* out,
                                 int32_t count);

private:
    template <int family>
    float Curve(float e) const;
    template <int family, int variant>
    float Shape(float x) const;
    float Mix(float x, float s) const;
    template <int family, int variant>
    float ShapeSample(YWaveshaperState* state, float x);
    template <int family, int variant>
    void ShapeBlock(YWaveshaperState* state, const float* in, float* out, int32_t count);
    template <int family>
    float AntialiasedSample(YWaveshaperState* state, float x);
    template <int family>
    float AntialiasedCurveSample(YWaveshaperState* state, float x);
    template <int family>
    float PlainCurveSample(YWaveshaperState* state, float x);
    template <int family>
    void AntialiasedBlockOperation(YWaveshaperState* state, const float* in, float* out, int32_t count);
    float PassSample(YWaveshaperState* state, float x);
    void PassBlock(YWaveshaperState* state, const float* in, float* out, int32_t count);
    template <int family>
    void Configure(bool thresholded, bool folded);
};

} // namespace corvale
