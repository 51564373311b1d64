#pragma once

#include "core/threads/YCriticalSection.h"
#include "dsp/envelopes/YEnvelope.h"
#include "dsp/envelopes/YEnvelopeEvaluator.h"
#include "io/store/YStoreContext.h"
#include "plugin/parameters/YModulatorDepthParameter.h"
#include "presets/YPresetTarget.h"

#include <cstdint>
#include <memory>

namespace corvale
{

class YAudioPluginBase;
class YModulationContext;
class YModulationHost;
class YParameterOwner;
class YPropertyParameter;

// One source slot of a modulator row: which source of the host it reads (-1: none), whether the
// value is inverted (1 - v), how slots 1 to 3 combine with the row (0 "Mul", 1 "Add", 2 "Sub",
// 3 "Max", 4 "Min"), its amount and an optional transformation curve (y -1 to 1) with the
// evaluator that compiles it. The curve and its evaluator are guarded by the slot's lock; the
// audio thread only tries it.
class YModulatorSlot
{
public:
    YModulatorSlot();
    ~YModulatorSlot();
    YModulatorSlot(const YModulatorSlot&) = delete;
    YModulatorSlot& operator=(const YModulatorSlot&) = delete;

    // The value after inversion and the transformation curve.
    double Shape(double value);
    // The same for a block; destination may be the source.
    void ShapeBlock(float* destination, const float* source, int32_t count);
    // Back to the empty state: no source, not inverted, "Mul", amount 1, no curve.
    void Reset();
    // Gives the slot the default curve (the line from 0 to 1) when it has none.
    void CreateTransformation();

    int32_t sourceIndex = -1;
    bool invert = false;
    int32_t operation = 0;
    YModulatorAmountParameter amount;
    bool transformationEnabled = false;
    YCriticalSection transformationLock;
    std::unique_ptr<YEnvelope> transformation;
    std::unique_ptr<YEnvelopeEvaluator> transformationEvaluator;
};

struct YModulatorRow
{
    YModulatorSlot slots[4];
};

// The rows, their up-and-down flags (a row's first value mapped from 0..1 to -1..1) and the
// "Depth" and "Analog drift" parameters of a modulator.
struct YModulatorRowBlock
{
    YModulatorRow rows[4];
    bool upAndDown[4] = {};
    YModulatorDepthParameter depth;
    YPercentParameter analogDrift;
};

// The modulator a property parameter may own: up to four rows of up to four sources of the
// plug-in's modulation host; in each row the first slot gives the row's value and the others
// combine into it; the rows are summed, optionally passed through an output curve, scaled by the
// depth, given an analog drift, and added to the parameter's normalised position (or, in the
// frequency domain, to its frequency between 20 Hz and 20 kHz), then wrapped or clamped to 0..1.
// Its eighteen parameters join the parameter list of the parameter's owner. Evaluation runs on
// the audio thread: it allocates nothing and only tries the curve locks (a busy curve keeps its
// compiled form). Settings change with processing held off; Store takes the curve locks.
class YModulator : public YPresetTarget
{
public:
    static constexpr int32_t kRowCount = 4;
    static constexpr int32_t kSlotCount = 4;

    YModulator(YModulationHost* host, YPropertyParameter* target, YParameterOwner* owner);
    ~YModulator() override;

    bool IsActive() const noexcept;
    bool IsIdle() const noexcept;
    // Enabled with rows in use or active drift: the users modulate the parameter.
    bool IsModulating() const noexcept { return enabled && (rowCount > 0 || IsActive()); }

    // The modulation signal at a sample offset of the block.
    double SumSources(YModulationContext& context, int32_t offset);
    // A normalised position moved by the signal at the offset.
    double ApplyModulation(double position, YModulationContext& context, int32_t offset);
    // Moves every position of a block by the signal of its sample.
    void ApplyModulationBlock(YModulationContext& context, float* values, int32_t count);
    // The signal of a block (count floats).
    void RenderSignal(YModulationContext& context, float* signal, int32_t count);

    // Makes the value both the default and the current value of "Analog drift".
    void SetAnalogDriftDefault(double value);
    // Appends the eighteen parameters to the plug-in's table under the prefix.
    void AddParameters(YAudioPluginBase& plugin, const YString& prefix);
    // Stores or loads the settings into the context's element.
    void Store(YStoreContext& context);

    // A position moved by a signal: domain, then wrap or clamp.
    double MovePosition(double position, double signal) const noexcept;

    YModulatorSlot& GetSlot(int32_t row, int32_t slot) noexcept { return rowBlock->rows[row].slots[slot]; }
    YModulatorDepthParameter& GetDepth() noexcept { return rowBlock->depth; }
    YPercentParameter& GetAnalogDrift() noexcept { return rowBlock->analogDrift; }
    YModulatorRowBlock& GetRowBlock() noexcept { return *rowBlock; }
    YModulationHost* GetHost() const noexcept { return host; }

    YModulationHost* host = nullptr;
    YPropertyParameter* parameter = nullptr;
    bool enabled = true;
    bool flag1 = false;
    bool flag2 = false;
    bool circular = false;
    int32_t rowCount = 0;
    int32_t sourceCounts[kRowCount] = {};
    bool outputTransformationEnabled = false;
    YCriticalSection lock;
    YEnvelope outputTransformation;
    YEnvelopeEvaluator outputEvaluator;
    int32_t domain = 0;

private:
    // The source of a slot in use, or null when it names none the host has.
    struct SlotSource;
    bool IsDriftActive() const noexcept;
    double OutputCurve(double value);
    void AddDriftCurve(YModulationContext& context, float* signal, int32_t count);
    // The per-sample path of a block too long for the context's buffers.
    void ApplyModulationBySample(YModulationContext& context, float* values, int32_t count);
    void ResetOutputTransformation();

    std::unique_ptr<YModulatorRowBlock> rowBlock;
};

} // namespace corvale
