/*
 * Turns the values of a host's sources into a signal that moves one parameter's position. Within a
 * row the first slot sets the running value and later slots are combined into it; the rows are
 * summed, then pass the output curve and the depth, and analog drift is added last.
 * ApplyModulation does this for one offset through SumSources, ApplyModulationBlock for a whole
 * block through RenderSignal. Blocks, source states and random numbers come from the caller's
 * context, whose BeginBlock has to come before each block. Store both saves and loads the
 * settings, replacing the curves under their locks.
 */
#include "plugin/parameters/YModulator.h"

#include "core/strings/JoinNameParts.h"
#include "core/maps/YHashedName.h"
#include "core/maps/YNameIndex.h"
#include "core/threads/YScopedLock.h"
#include "dsp/kernels/YVectorKernels.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "plugin/YAudioPluginBase.h"
#include "plugin/parameters/YModulationContext.h"
#include "plugin/parameters/YModulationHost.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// ln(1000), ln(20), 1 / ln(1000) and ln(20) / ln(1000): the frequency domain spans 20 Hz to
// 20 kHz logarithmically.
constexpr double kFrequencySpan = 6.907755278982137;
constexpr double kLogLowestFrequency = 2.995732273553991;
constexpr double kInverseFrequencySpan = 0.14476482730108395;
constexpr double kLowestFrequencyPosition = 0.4336766652213271;

constexpr const char* kDomainNames[] = {"Off", "Linear frequency"};
constinit const YNameIndex kDomainIndex(kDomainNames);
constexpr const char* kOperationNames[] = {"Mul", "Add", "Sub", "Max", "Min"};
// The position of a name is the operation number used by the switches in SumSources and
// RenderSignal, so the order here and the case labels have to change together.
constinit const YNameIndex kOperationIndex(kOperationNames);

constexpr const char* kDepthHelp =
    "<name>Depth</name> controls the overall modulation depth. You may think of it as the output volume for the "
    "modulator. It is processing the overall output after all sources and output transformation.";
constexpr const char* kAnalogDriftHelp =
    "<name>Analog drift</name> controls the analog drift amount applied to this parameter. This feature randomly "
    "modulates the target parameter, each voice differently, making things unpredictable and moving, the same way "
    "the analog devices work. It's controlled mainly by the global amount available directly from the main plugin, "
    "but each parameter has it's own depth as well. Note that this feature will require additional CPU power.";

// Room for the points of a curve, so that compiling it on the audio thread allocates nothing.
constexpr int32_t kReservedCurvePoints = 32;

// Works in hertz, so the same signal moves low positions much further than high ones. Position 0
// is 20 Hz; a signal of 0.1 adds 1000 Hz, and ln(1020) / ln(1000) - 0.4337 gives about 0.569. The
// frequency is limited to 20 Hz to 20 kHz, which limits the result to 0 to 1.
double FrequencyMove(double position, double signal) noexcept
{
    const double frequency =
        std::max(std::min(std::exp(kFrequencySpan * position + kLogLowestFrequency) + 10000.0 * signal, 20000.0), 20.0);
    return kInverseFrequencySpan * std::log(frequency) - kLowestFrequencyPosition;
}

void* StateOf(YModulationContext& context, int32_t source) noexcept
{
    const YModulationSourceRecord* record = context.GetRecord(source);
    return record != nullptr && record->hasState ? record->state : nullptr;
}

// A curve compiled on the audio thread: the curve's lock is only tried, a busy or faulty curve
// keeps the form compiled last.
void PrepareTried(YEnvelopeEvaluator& evaluator, YEnvelope& curve) noexcept
{
    // The function is noexcept, so an exception leaving Prepare would end the program; swallowing
    // it lets the evaluator go on with what it has.
    try
    {
        evaluator.Prepare(curve, false, false);
    }
    catch (...)
    {
    }
}

// The numbered names of the stored form (attribute names keep the text they are given, so they
// are constants): rows "R0" to "R3", and per slot its source, curve, amount, operation and
// inversion.
constexpr const char* kRowNames[YModulator::kRowCount] = {"R0", "R1", "R2", "R3"};
constexpr const char* kSourceKeys[YModulator::kSlotCount] = {"src0", "src1", "src2", "src3"};
constexpr const char* kCurveNames[YModulator::kSlotCount] = {"Transformation0", "Transformation1",
                                                             "Transformation2", "Transformation3"};
constexpr const char* kAmountKeys[YModulator::kSlotCount] = {"x0", "x1", "x2", "x3"};
constexpr const char* kOperationKeys[YModulator::kSlotCount] = {"op0", "op1", "op2", "op3"};
constexpr const char* kInvertKeys[YModulator::kSlotCount] = {"invert0", "invert1", "invert2", "invert3"};

} // namespace

// --- Slots ---------------------------------------------------------------------------------------

YModulatorSlot::YModulatorSlot() = default;

YModulatorSlot::~YModulatorSlot()
{
    transformationEvaluator.reset();
    transformation.reset();
}

// The inversion comes before the curve: an input of 0.2 reaches the curve as 0.8. A slot without
// an enabled curve returns before the lock is touched.
double YModulatorSlot::Shape(double value)
{
    if (invert)
        value = 1.0 - value;
    if (!transformationEnabled)
        return value;
    const bool held = transformationLock.Lock(false, true, false);
    if (transformationEnabled && transformation != nullptr && transformationEvaluator != nullptr)
    {
        if (held)
            PrepareTried(*transformationEvaluator, *transformation);
        value = transformationEvaluator->GetValue(value);
    }
    if (held)
        transformationLock.Unlock(true);
    return value;
}

void YModulatorSlot::ShapeBlock(float* destination, const float* source, int32_t count)
{
    if (count <= 0)
        return;
    // Source and destination may be the same buffer, in which case the copy is skipped; the curve
    // then works in place on the destination, so a separate source is left unchanged.
    if (invert)
        YVectorKernels::SubtractFromConstant(destination, source, count, 1.0f);
    else if (destination != source)
        platform::CopyFloats(source, destination, count);
    if (!transformationEnabled)
        return;
    const bool held = transformationLock.Lock(false, true, false);
    if (transformationEnabled && transformation != nullptr && transformationEvaluator != nullptr)
    {
        if (held)
            PrepareTried(*transformationEvaluator, *transformation);
        transformationEvaluator->EvaluateBuffer(destination, destination, count);
    }
    if (held)
        transformationLock.Unlock(true);
}

void YModulatorSlot::Reset()
{
    sourceIndex = -1;
    invert = false;
    operation = 0;
    // Full amount, limited by the range of this slot's parameter: 1 for both ranges the
    // constructor sets.
    const double one = std::max(std::min(1.0, amount.property.maximum), amount.property.minimum);
    amount.property.Write(one);
    amount.SyncAppliedValue();
    YScopedLock hold(transformationLock);
    transformationEnabled = false;
    transformationEvaluator.reset();
    transformation.reset();
}

void YModulatorSlot::CreateTransformation()
{
    // Store calls this while it already holds the same lock, so the lock has to admit its own
    // thread again. An existing curve is kept with its points.
    YScopedLock hold(transformationLock);
    if (transformation != nullptr)
        return;
    auto curve = std::make_unique<YEnvelope>();
    curve->SetLock(&transformationLock);
    curve->minY = -1.0;
    curve->maxY = 1.0;
    curve->Reset(0.0, 1.0);
    auto evaluator = std::make_unique<YEnvelopeEvaluator>();
    evaluator->Reserve(kReservedCurvePoints);
    // Both objects are complete before either is handed over, so an allocation that throws leaves
    // the slot with neither.
    transformation = std::move(curve);
    transformationEvaluator = std::move(evaluator);
}

// --- Construction --------------------------------------------------------------------------------

YModulator::YModulator(YModulationHost* modulationHost, YPropertyParameter* target, YParameterOwner* owner)
    : host(modulationHost), parameter(target)
{
    outputEvaluator.Reserve(kReservedCurvePoints);
    rowBlock = std::make_unique<YModulatorRowBlock>();
    YString prefix = target != nullptr ? YString(target->Name) : YString();
    prefix += " mod  - ";

    YModulatorDepthParameter& depth = rowBlock->depth;
    depth.property.SetRange(-1.0, 1.0);
    depth.property.origin = 0.5;
    depth.property.SetDefault(0.0);
    depth.Setup(owner, YString::Literal("Depth"), YString(), YTinyString::Literal(kDepthHelp));
    depth.target = target;
    depth.modulator = this;
    depth.AddNamePrefix(prefix);
    // The depth is neither stored nor automated as a parameter of its own; Store writes it into
    // the modulator's element instead.
    depth.Flags &= ~uint32_t(YParameterBase::kStored | YParameterBase::kAutomatable);

    YPercentParameter& drift = rowBlock->analogDrift;
    drift.property.SetRange(0.0, 1.0);
    drift.property.SetDefault(0.0);
    drift.Setup(owner, YString::Literal("Analog drift"), YString::Literal("Analog"),
                YTinyString::Literal(kAnalogDriftHelp));
    drift.AddNamePrefix(prefix);
    drift.Flags &= ~uint32_t(YParameterBase::kStored | YParameterBase::kAutomatable);

    for (int32_t i = 0; i < kRowCount; ++i)
    {
        for (int32_t j = 0; j < kSlotCount; ++j)
        {
            YModulatorAmountParameter& amount = rowBlock->rows[i].slots[j].amount;
            // The first slot sets the row's direction and may be negative; later slots only say
            // how strongly they are mixed in, from 0 to 1. RenderSignal's constant multiply equals
            // the formula of SumSources only for such non-negative amounts.
            amount.property.SetRange(j == 0 ? -1.0 : 0.0, 1.0);
            amount.property.origin = j == 0 ? 0.5 : 0.0;
            amount.property.SetDefault(1.0);
            YString name = prefix;
            // Row and slot make the name: i = 2 and j = 1 give "C2".
            name += char16_t(u'A' + i);
            name += char16_t(u'1' + j);
            amount.Setup(owner, name, YString::Literal("~"), YTinyString());
            amount.Flags &= ~uint32_t(YParameterBase::kAutomatable);
        }
    }

    outputTransformation.SetLock(&lock);
    ResetOutputTransformation();
}

// The depth points back to this modulator, so the parameters are destroyed while the other members
// still exist.
YModulator::~YModulator() { rowBlock.reset(); }

void YModulator::ResetOutputTransformation()
{
    YScopedLock hold(lock);
    outputTransformation.minY = -1.0;
    outputTransformation.maxY = 1.0;
    outputTransformation.Reset(0.0, 1.0);
}

void YModulator::SetAnalogDriftDefault(double value)
{
    YPercentParameter& drift = rowBlock->analogDrift;
    drift.property.defaultValue = value;
    drift.property.Write(value);
    drift.property.Validate();
    drift.SyncAppliedValue();
}

void YModulator::AddParameters(YAudioPluginBase& plugin, const YString& prefix)
{
    // All slot amounts are added, used or not, so the set and order of parameters do not depend on
    // how many rows are in use.
    plugin.AddParameter(&rowBlock->depth, prefix);
    plugin.AddParameter(&rowBlock->analogDrift, prefix);
    for (YModulatorRow& row : rowBlock->rows)
        for (YModulatorSlot& slot : row.slots)
            plugin.AddParameter(&slot.amount, prefix);
}

// --- Activity ------------------------------------------------------------------------------------

bool YModulator::IsDriftActive() const noexcept
{
    // Three gates: a host, its drift switch outside lock-free processing, and an amount above
    // 1e-8. The host test also lets callers use the host without testing it again once this is
    // true.
    return host != nullptr && host->IsDriftAllowed() && rowBlock->analogDrift.property.Get() > 1e-8;
}

// Answers for the drift alone; rows with sources do not count here, IsIdle looks at those.
bool YModulator::IsActive() const noexcept { return IsDriftActive(); }

bool YModulator::IsIdle() const noexcept
{
    if (IsDriftActive())
        return false;
    const int32_t rows = std::min(rowCount, kRowCount);
    for (int32_t i = 0; i < rows; ++i)
    {
        const int32_t slots = std::clamp(sourceCounts[i], 0, kSlotCount);
        for (int32_t j = 0; j < slots; ++j)
        {
            const YModulationSource* source =
                host != nullptr ? host->GetSource(rowBlock->rows[i].slots[j].sourceIndex) : nullptr;
            // A source that cannot be found counts as activity, so idle is answered only when each
            // used slot is known to be steady or switched off.
            if (source == nullptr)
                return false;
            if (source->steady)
                continue;
            if (source->IsOn())
                return false;
        }
    }
    return true;
}

// --- The signal at one offset --------------------------------------------------------------------

double YModulator::OutputCurve(double value)
{
    PrepareTried(outputEvaluator, outputTransformation);
    return outputEvaluator.GetValue(value);
}

double YModulator::SumSources(YModulationContext& context, int32_t offset)
{
    const bool rowsOn = enabled && rowCount > 0;
    const bool driftOn = IsDriftActive();
    if (!rowsOn && !driftOn)
        return 0.0;
    double sum = 0.0;
    if (rowsOn)
    {
        const int32_t rows = std::min(rowCount, kRowCount);
        for (int32_t i = 0; i < rows; ++i)
        {
            YModulatorRow& row = rowBlock->rows[i];
            YModulatorSlot& first = row.slots[0];
            YModulationSource* source = host != nullptr ? host->GetSource(first.sourceIndex) : nullptr;
            // An unknown first source silences the whole signal, earlier rows and drift included,
            // whereas a source that is switched off only drops its own row.
            if (source == nullptr)
                return 0.0;
            if (!source->IsOn())
                continue;
            double value = first.Shape(
                source->GetValue(context, StateOf(context, first.sourceIndex), parameter, offset, true));
            // Turns 0 to 1 into -1 to 1, so 0.25 becomes -0.5.
            if (rowBlock->upAndDown[i])
                value = 2.0 * value - 1.0;
            double running = value * first.amount.property.Get();
            const int32_t slots = std::clamp(sourceCounts[i], 0, kSlotCount);
            for (int32_t j = 1; j < slots; ++j)
            {
                YModulatorSlot& slot = row.slots[j];
                // The host cannot be null here, as the row's first source came from it.
                YModulationSource* further = host->GetSource(slot.sourceIndex);
                if (further == nullptr)
                    return 0.0;
                if (!further->IsOn())
                    continue;
                const double b = slot.Shape(
                    further->GetValue(context, StateOf(context, slot.sourceIndex), parameter, offset, true));
                const double c = slot.amount.property.Get();
                // For Mul, Max and Min the amount c blends from the running value towards the
                // combined one; for Add and Sub it scales b. With running 0.5, b 0.4 and c 0.5,
                // Mul gives 0.35, Add 0.7, Sub 0.3, Max leaves 0.5 and Min gives 0.45.
                switch (slot.operation)
                {
                case 0: running += c * (b * running - running); break;
                case 1: running += c * b; break;
                case 2: running -= c * b; break;
                case 3: running += c * (std::max(b, running) - running); break;
                case 4: running += c * (std::min(b, running) - running); break;
                default: break;
                }
            }
            sum += running;
        }
        // The curve sees the sum of the rows, and the depth scales its output; the drift comes
        // after and is not scaled by the depth.
        if (outputTransformationEnabled)
            sum = OutputCurve(sum);
        sum *= rowBlock->depth.property.Get();
    }
    if (driftOn)
    {
        const double u = context.NextUniform();
        // A fresh random number at each call, where RenderSignal follows a smooth curve. With a
        // parameter amount of 0.5 and a global amount of 0.4 the offset lies between -0.2 and 0.2.
        sum += 2.0 * rowBlock->analogDrift.property.Get() * host->GetDriftAmount() * (u - 0.5);
    }
    return std::isfinite(sum) ? sum : 0.0;
}

double YModulator::MovePosition(double position, double signal) const noexcept
{
    if (!std::isfinite(signal))
        signal = 0.0;
    const double moved = domain == 1 ? FrequencyMove(position, signal) : position + signal;
    // Wrapping: 0.9 moved by 0.3 gives 11.2 - 11 = 0.2. An infinite result has no fraction, so it
    // becomes 0.
    if (circular)
        return std::isfinite(moved) ? (moved + 10.0) - std::floor(moved + 10.0) : 0.0;
    // NaN goes to 0, while infinities end at the nearest edge.
    return std::isnan(moved) ? 0.0 : std::max(std::min(moved, 1.0), 0.0);
}

double YModulator::ApplyModulation(double position, YModulationContext& context, int32_t offset)
{
    return MovePosition(position, SumSources(context, offset));
}

// --- The block path ------------------------------------------------------------------------------

void YModulator::ApplyModulationBySample(YModulationContext& context, float* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        values[i] = float(MovePosition(values[i], SumSources(context, i)));
}

void YModulator::ApplyModulationBlock(YModulationContext& context, float* values, int32_t count)
{
    // A switched-off modulator leaves the values untouched; they are not even limited to 0 to 1.
    if (!enabled || count <= 0)
        return;
    if (rowCount <= 0 && !IsDriftActive())
        return;
    // The work buffers hold only the reserved length. Without a host the per-sample path yields a
    // zero signal, so the values are only limited or wrapped.
    if (count > context.GetBlockCapacity() || host == nullptr)
    {
        ApplyModulationBySample(context, values, count);
        return;
    }
    float* signal = context.GetWorkBuffer(0);
    RenderSignal(context, signal, count);
    if (domain == 1)
    {
        for (int32_t i = 0; i < count; ++i)
            values[i] = float(FrequencyMove(double(values[i]), double(signal[i])));
    }
    else
    {
        platform::AddInPlace(signal, values, count);
    }
    if (circular)
    {
        // The shift by 10 keeps moderately negative positions above zero before the fraction is
        // taken: -0.25 becomes 9.75, then 0.75.
        platform::AddConstantInPlace(10.0f, values, count);
        YVectorKernels::FractionalPart(values, values, count);
    }
    else
    {
        YVectorKernels::Clamp(values, values, count, 0.0f, 1.0f);
    }
}

void YModulator::RenderSignal(YModulationContext& context, float* signal, int32_t count)
{
    if (count <= 0)
        return;
    const bool rowsOn = enabled && rowCount > 0;
    const bool driftOn = IsDriftActive();
    // Cleared first, because skipped rows write nothing, and later rows and the drift add onto
    // what is here.
    platform::ZeroFloats(signal, count);
    if (rowsOn && host != nullptr && count <= context.GetBlockCapacity())
    {
        // Buffers 1 and 2 are used here, so signal must be another one; ApplyModulationBlock
        // passes buffer 0.
        float* rowBuffer = context.GetWorkBuffer(1);
        float* shaping = context.GetWorkBuffer(2);
        const int32_t rows = std::min(rowCount, kRowCount);
        for (int32_t i = 0; i < rows; ++i)
        {
            YModulatorRow& row = rowBlock->rows[i];
            // Row 0 is built straight in the signal; later rows are built aside and added at the
            // end of the loop.
            float* w = i == 0 ? signal : rowBuffer;
            YModulatorSlot& first = row.slots[0];
            YModulationSource* source = host->GetSource(first.sourceIndex);
            if (source == nullptr)
            {
                platform::ZeroFloats(signal, count);
                return;
            }
            if (!source->IsOn())
                continue;
            const double firstAmount = first.amount.property.Get();
            if (source->IsConstant(context, StateOf(context, first.sourceIndex), count))
            {
                double value =
                    first.Shape(source->GetValue(context, StateOf(context, first.sourceIndex), parameter, count, true));
                if (rowBlock->upAndDown[i])
                    value = 2.0 * value - 1.0;
                platform::FillFloats(float(value * firstAmount), w, count);
            }
            else
            {
                const float* block = host->RenderSourceBlock(context, parameter, first.sourceIndex, count);
                if (block == nullptr)
                {
                    platform::ZeroFloats(signal, count);
                    return;
                }
                const float c = float(firstAmount);
                // Shaping writes into w, as the block belongs to the context's record and may be
                // read again for other parameters.
                first.ShapeBlock(w, block, count);
                // Folds both steps into one pass: (2v - 1)c = 2cv - c, so v = 0.75 and c = 0.5
                // give 0.25.
                if (rowBlock->upAndDown[i])
                    YVectorKernels::ScaleThenOffset(w, w, count, 2.0f * c, -c);
                else if (std::fabs(double(c) - 1.0) >= 1e-10)
                    platform::MultiplyByConstantInPlace(c, w, count);
            }
            const int32_t slots = std::clamp(sourceCounts[i], 0, kSlotCount);
            for (int32_t j = 1; j < slots; ++j)
            {
                YModulatorSlot& slot = row.slots[j];
                YModulationSource* further = host->GetSource(slot.sourceIndex);
                if (further == nullptr)
                    break;
                if (!further->IsOn())
                    continue;
                const float c = float(slot.amount.property.Get());
                void* state = StateOf(context, slot.sourceIndex);
                if (further->IsConstant(context, state, count))
                {
                    const float v = float(slot.Shape(further->GetValue(context, state, parameter, count, true)));
                    switch (slot.operation)
                    {
                    // Same result as the per-sample blend: v = 0.4 and c = 0.5 give a factor of
                    // 0.7, taking 0.5 to 0.35.
                    case 0: platform::MultiplyByConstantInPlace(v * c + 1.0f - std::fabs(c), w, count); break;
                    case 1: YVectorKernels::CombineAddConstant(w, count, v, c); break;
                    case 2: YVectorKernels::CombineSubtractConstant(w, count, v, c); break;
                    case 3: YVectorKernels::CombineMaxConstant(w, count, v, c); break;
                    case 4: YVectorKernels::CombineMinConstant(w, count, v, c); break;
                    default: break;
                    }
                    continue;
                }
                const float* block = host->RenderSourceBlock(context, parameter, slot.sourceIndex, count);
                if (block == nullptr)
                    break;
                // An unshaped block is read in place; only a shaped one needs the third buffer,
                // which the next shaped slot overwrites.
                if (slot.invert || slot.transformationEnabled)
                {
                    slot.ShapeBlock(shaping, block, count);
                    block = shaping;
                }
                switch (slot.operation)
                {
                case 0: YVectorKernels::CombineMultiplyBuffer(w, block, count, c); break;
                case 1: YVectorKernels::CombineAddBuffer(w, block, count, c); break;
                case 2: YVectorKernels::CombineSubtractBuffer(w, block, count, c); break;
                case 3: YVectorKernels::CombineMaxBuffer(w, block, count, c); break;
                case 4: YVectorKernels::CombineMinBuffer(w, block, count, c); break;
                default: break;
                }
            }
            if (i > 0)
                platform::AddInPlace(w, signal, count);
        }
        if (outputTransformationEnabled)
        {
            PrepareTried(outputEvaluator, outputTransformation);
            outputEvaluator.EvaluateBuffer(signal, signal, count);
        }
        platform::MultiplyByConstantInPlace(float(rowBlock->depth.property.Get()), signal, count);
    }
    if (driftOn)
        AddDriftCurve(context, signal, count);
}

void YModulator::AddDriftCurve(YModulationContext& context, float* signal, int32_t count)
{
    YDriftState* state = context.NextDriftState();
    if (state == nullptr)
        return;
    // The curve below stays within 0 to 1 around a centre of 0.5, so the factor 2 makes the
    // product of both amounts the largest swing to either side: 0.5 and 0.4 reach 0.2.
    const float amplitude = 2.0f * float(rowBlock->analogDrift.property.Get() * host->GetDriftAmount());
    const double sampleRate = host->sampleRate > 0.0 ? host->sampleRate : 48000.0;
    // The rate picks 1 to 16 new points per second: 0.5 gives 2^2 = 4, which at 48000 Hz is one
    // point every 12000 samples.
    const double step = std::exp2(4.0 * std::clamp(host->GetDriftRate(), 0.0, 1.0)) / sampleRate;
    double t = std::clamp(state->phase, 0.0, 1.0);
    float p0 = state->points[0];
    float p1 = state->points[1];
    float p2 = state->points[2];
    float p3 = state->points[3];
    for (int32_t i = 0; i < count; ++i)
    {
        // Tested before the curve is evaluated, so a phase saved at or past 1 moves on to the next
        // segment at the first sample of the following block.
        if (t >= 1.0)
        {
            t -= std::floor(t);
            p0 = p1;
            p1 = p2;
            p2 = p3;
            p3 = float(context.NextUniform());
        }
        const float g = float(t);
        // A Catmull-Rom cubic that runs from p1 at g = 0 to p2 at g = 1 and keeps its slope across
        // segments. It can overshoot: points 0, 1, 1, 0 give 1.125 at g = 0.5, hence the limit to
        // 0 to 1 in the next step.
        const float u = p1 + g * ((p2 - p0) / 2.0f +
                                  g * ((p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3) + g * (p3 - p0 + 3.0f * (p1 - p2)) / 2.0f));
        signal[i] += (std::max(std::min(u, 1.0f), 0.0f) - 0.5f) * amplitude;
        t += step;
    }
    // Written back so that the next block continues the curve without a jump.
    state->points[0] = p0;
    state->points[1] = p1;
    state->points[2] = p2;
    state->points[3] = p3;
    state->phase = t;
}

// --- Storage -------------------------------------------------------------------------------------

void YModulator::Store(YStoreContext& context)
{
    if (context.node == nullptr)
        return;
    YXMLNode* element = context.node;
    const bool storing = context.IsStoring();
    StoreSparseFlag(context, "Enabled", enabled, true);
    StoreSparseFlag(context, "Circular", circular, false);
    StoreSparseName(context, "Domain", domain, kDomainIndex, 0, 0);
    if (!storing && (domain < 0 || domain > 1))
        domain = 0;
    rowBlock->depth.StoreValue(context, YString::Literal("Depth"), rowBlock->depth.property.defaultValue);
    rowBlock->analogDrift.StoreValue(context, YString::Literal("Analog"), rowBlock->analogDrift.property.defaultValue);
    StoreSparseInt(context, "Count", rowCount, 0);
    // The count read bounds the loops and array indices below, so it is limited at once: 7 becomes
    // 4.
    if (!storing)
        rowCount = std::clamp(rowCount, 0, kRowCount);
    const int32_t rows = std::clamp(rowCount, 0, kRowCount);
    for (int32_t i = 0; i < rows; ++i)
    {
        YModulatorRow& row = rowBlock->rows[i];
        // Also adds the element while loading, so a missing row reads as an empty one.
        YXMLNode* rowElement = element->GetOrAddSubItem(YTextRef(kRowNames[i]));
        YStoreContext rowContext = context.ChildContext(rowElement);
        StoreSparseInt(rowContext, "Count", sourceCounts[i], 0);
        if (!storing)
            sourceCounts[i] = std::clamp(sourceCounts[i], 0, kSlotCount);
        StoreSparseFlag(rowContext, "UpAndDown", rowBlock->upAndDown[i], false);
        const int32_t slots = std::clamp(sourceCounts[i], 0, kSlotCount);
        for (int32_t j = 0; j < slots; ++j)
        {
            YModulatorSlot& slot = row.slots[j];
            const YHashedName sourceKey(kSourceKeys[j]);
            if (storing)
            {
                // Stored by name, so a saved choice survives a change in the order of the sources;
                // a slot without a source writes no name.
                const YModulationSource* source = host != nullptr ? host->GetSource(slot.sourceIndex) : nullptr;
                if (source != nullptr)
                    rowElement->SetAttribute(sourceKey, YVariant(source->name));
            }
            else
            {
                const YString name = rowElement->GetAttributeString(sourceKey, YString::Literal("Env 1"));
                const int32_t found = host != nullptr ? host->FindSource(name) : -1;
                // An unknown name (-1) falls back to source 0.
                slot.sourceIndex = found > 0 ? found : 0;
            }
            const YTextRef curveKey(kCurveNames[j]);
            {
                // The slot's lock covers both the curve and its evaluator, which are created,
                // filled and dropped together.
                YScopedLock hold(slot.transformationLock, true, !storing);
                if (storing)
                {
                    if (slot.transformation != nullptr)
                    {
                        YXMLNode* curveElement = rowElement->GetOrAddSubItem(curveKey);
                        if (slot.transformationEnabled)
                            rowElement->SetAttribute(YHashedName("Enabled"), YVariant(int8_t(1)));
                        YStoreContext curveContext = context.ChildContext(curveElement);
                        slot.transformation->Store(curveContext, true);
                    }
                }
                else
                {
                    YXMLNode* curveElement = rowElement->FindSubItem(curveKey);
                    if (curveElement != nullptr)
                    {
                        const YVariant* flag = FindStoredValue(rowElement, "Enabled");
                        slot.transformationEnabled = flag != nullptr && flag->GetBool();
                        slot.CreateTransformation();
                        YStoreContext curveContext(0, curveElement);
                        slot.transformation->Store(curveContext, true);
                        // Room for the whole loaded curve is made here, so that compiling it
                        // during processing need not allocate: 50 points reserve 50, 5 points
                        // still 32.
                        slot.transformationEvaluator->Reserve(
                            std::max(slot.transformation->GetPointCount(), kReservedCurvePoints));
                    }
                    else
                    {
                        slot.transformationEnabled = false;
                        slot.transformationEvaluator.reset();
                        slot.transformation.reset();
                    }
                }
            }
            slot.amount.StoreValue(rowContext, YString::Literal(kAmountKeys[j]), 1.0);
            StoreSparseName(rowContext, kOperationKeys[j], slot.operation, kOperationIndex, 0, 0);
            if (!storing && (slot.operation < 0 || slot.operation > 4))
                slot.operation = 0;
            StoreSparseFlag(rowContext, kInvertKeys[j], slot.invert, false);
        }
        // Slots past the loaded count are cleared, so old settings cannot return when the count is
        // raised later.
        if (!storing)
            for (int32_t j = slots; j < kSlotCount; ++j)
                row.slots[j].Reset();
    }
    StoreSparseFlag(context, "TransformationEnabled", outputTransformationEnabled, false);
    if (outputTransformationEnabled)
    {
        YXMLNode* curveElement = element->GetOrAddSubItem(YTextRef("Transformation"));
        YStoreContext curveContext = context.ChildContext(curveElement);
        outputTransformation.Store(curveContext, true);
        if (outputTransformation.GetPointCount() == 0)
            ResetOutputTransformation();
        if (!storing)
            outputEvaluator.Reserve(std::max(outputTransformation.GetPointCount(), kReservedCurvePoints));
    }
    else if (!storing)
    {
        // A switched-off output curve is not stored, so loading puts back the initial one.
        ResetOutputTransformation();
    }
    if (!storing)
    {
        // Rows above the count were not visited by the loop above, so their slots are cleared
        // here.
        for (int32_t i = rowCount; i < kRowCount; ++i)
        {
            sourceCounts[i] = 0;
            for (YModulatorSlot& slot : rowBlock->rows[i].slots)
                slot.Reset();
        }
    }
}

} // namespace corvale
