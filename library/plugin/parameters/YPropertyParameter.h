#pragma once

#include "core/maps/YHashedName.h"
#include "core/values/YValueText.h"
#include "io/xml/YXMLNode.h"
#include "plugin/parameters/YNumberProperty.h"
#include "plugin/parameters/YParameter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <type_traits>

namespace corvale
{

class YAudioPluginBase;
class YModulationContext;
class YModulationHost;
class YModulator;

// The parameters of continuous values (gains, times, frequencies, ratios): a parameter over a
// typed number property that holds value, range, default, law and texts, with a separate
// applied value for the processing code, a ramp start for block-wise gain ramps and an optional
// modulator of its own. The apply step, the applied-value queries and GetGainRamp run on the
// audio thread: no allocation, no lock, no NaN for a range whose ends are equal.
class YPropertyParameter : public YParameter
{
public:
    ~YPropertyParameter() override;

    // Names and enters the parameter, clears Immediate (host changes are queued and
    // interpolated) and moves the applied value and the ramp start to the default.
    void Setup(YParameterOwner* owner, const YString& name, const YString& shortName,
               const YTinyString& description);
    // Gives the parameter its own modulator over the host's sources; a parameter that has one
    // keeps it.
    void CreateModulator(YModulationHost* host);
    // Appends the parameter to the plug-in's table under the prefix, then its modulator's
    // parameters under the same prefix.
    void AddToPlugin(YAudioPluginBase& plugin, const YString& prefix);
    // The start of a block for a parameter with a modulator: the block starts where the last one
    // ended and ends at the applied value; modulated while the modulator is enabled with rows or
    // active drift; one value per block while it is idle. Audio thread.
    void PrepareModulation() noexcept;

    YModulator* GetModulator() const override { return modulator.get(); }
    // The gain over a block of the given length: start and per-sample step, scaled; answers
    // whether the gain moves. Zeros and false unless the parameter carries a gain.
    virtual bool GetGainRamp(int32_t length, double& start, double& step, double scale);
    // The block helpers' view: the applied value, the last value a ramp ended on (shared with
    // the gain ramp's start) and the meter write (value and applied value clamped to the range,
    // both marked changed, the change posted deferred). Zero and no-ops without a property.
    virtual double GetAppliedValue() const noexcept { return 0.0; }
    virtual double GetLastValue() const noexcept { return 0.0; }
    virtual void SetLastValue(double value) noexcept { (void)value; }
    virtual double GetPropertyValue() const noexcept { return 0.0; }
    virtual void WriteMeterValue(double value) noexcept { (void)value; }

    // Ramps of a fixed length. With a span of n > 0 samples a change of the applied value ramps
    // over the n samples from where the block helpers first see it, carried across their calls,
    // so that the host's block size does not change its shape; a change during a ramp ramps from
    // where that one got to. With 0 (the default) a change ramps across the call that sees it.
    // A caller with a span cuts its calls where GetRampSamplesLeft says a ramp ends. Set-up.
    void SetRampSpan(int32_t samples) noexcept;
    int32_t GetRampSpan() const noexcept { return rampSpan; }
    // Samples to the end of the ramp in progress, a whole span for a change not yet seen; 0 when
    // settled or without a span. Audio thread.
    int32_t GetRampSamplesLeft() const noexcept
    {
        return rampSpan <= 0 || rampSettled != 0 ? 0 : CountRampSamplesLeft();
    }
    // The ramp of the applied value over the next length samples: the start (the last value) and
    // the per-sample step, answering whether it moves; the last value moves on by the length.
    // Audio thread; the block helpers' value ramps (balance, panorama, mix, width). A settled
    // ramp answers inline.
    bool TakeValueRamp(int32_t length, double& start, double& step) noexcept
    {
        if (rampSettled != 0)
        {
            start = rampTarget;
            step = 0.0;
            return false;
        }
        return TakeUnsettledValueRamp(length, start, step);
    }
    // A gain settled exactly whose law's gain is known: that gain (GetGainRamp then answers it
    // times the scale, no step, no move). The block helpers ask this before GetGainRamp, without
    // a call. Audio thread.
    bool GetSettledGain(double& gain) const noexcept
    {
        if (rampSettled == 0 || settledGainKnown == 0)
            return false;
        gain = rampGain;
        return true;
    }

    // The value for a block in the parameter's units: the applied value, or, with a modulator
    // and the modulated flag, the block-start value moved by the modulator's signal at the
    // offset. Audio thread; nothing allocates.
    virtual double GetModulatedValue(YModulationContext& context, int32_t offset);
    // One value per sample of a block of n, in the parameter's units: the positions from the
    // block-start to the block-end value as a constant or a ramp (with the modulated flag only
    // when the ramp flag allows it), moved by the modulator's signal with the modulated flag.
    // Audio thread; nothing allocates.
    virtual void RenderModulatedBlock(YModulationContext& context, int32_t n, float* values);

    // The bound value under a key and default of the caller's choosing (the store routines of
    // multiparameters, links and processors): written as a double after the store conversion when
    // it differs from the default by at least 1e-10; loaded through the load conversion and held
    // inside the range (the minimum wins when the ends are crossed), or the default held the same
    // way when the key is missing or holds no finite number. The property is marked changed and
    // the applied value follows; no change event fires.
    virtual void StoreValue(YStoreContext& context, const YString& key, double defaultValue) = 0;
    // The same under the short name (the name when there is none) with the property's default.
    virtual void StoreValue(YStoreContext& context) = 0;

    uint8_t rampFlag = 0;
    uint8_t modulatedFlag = 0;
    // Read by the callers: one value per block even with a modulator.
    uint8_t perBlockFlag = 0;

protected:
    // Set once a ramp query found the ramp state settled exactly: the applied value, the last
    // value and the ramp target one value, no ramp left. The queries then answer from it without
    // reading the applied value or the law again (rampGain holds the law's gain of the value once
    // settledGainKnown is set); every write of the applied value, the last value or the ramp
    // clears it. Only kinds whose applied value lives in their own storage, written through their
    // apply steps alone, are settleable.
    mutable uint8_t rampSettled = 0;
    mutable uint8_t settledGainKnown = 0;
    uint8_t settleable = 0;
    // The typed kinds' own marks (YPropertyParameterOf), kept here beside the flags above so that
    // they fill the same word.
    uint8_t appliedMark = 0;
    uint8_t parameterFlags = 0;

public:
    double previousValue = 0.0;
    double currentValue = 0.0;

protected:
    YPropertyParameter() = default;
    virtual void ResetAppliedToDefault() = 0;
    // Fills a block with the positions from start on, by step per sample; a constant when ramp is
    // false.
    static void FillPositions(float* values, int32_t n, double start, double step, bool ramp) noexcept;
    // The modulator's moves of one position and of a block of positions.
    double ModulatePosition(double position, YModulationContext& context, int32_t offset);
    void ModulateBlock(YModulationContext& context, float* positions, int32_t n);

    // Deletes the modulator where its class is complete.
    struct ModulatorDeleter
    {
        void operator()(YModulator* object) const noexcept;
    };
    std::unique_ptr<YModulator, ModulatorDeleter> modulator;

    // Notes a new ramp target for a parameter with a span (the applied value moved away from the
    // target, or from the last value with no ramp running): answers whether a new ramp starts.
    bool NoteRampTarget(double applied, double last) noexcept;
    // Ends any ramp of a span at the value (set-up, a ramp reset).
    void SettleRamp(double value) noexcept
    {
        rampTarget = value;
        rampLeft = 0;
        rampSettled = 0;
    }
    // After a query that found no move: marks the state settled when it is so exactly.
    void NoteSettled(double applied, double last) noexcept
    {
        if (settleable == 0 || applied != last || rampLeft > 0 || (rampSpan > 0 && applied != rampTarget))
            return;
        rampTarget = applied;
        rampSettled = 1;
        settledGainKnown = 0;
    }
    int32_t rampSpan = 0;
    int32_t rampLeft = 0;
    double rampTarget = 0.0;
    // GetRampSamplesLeft with a span and not marked settled.
    int32_t CountRampSamplesLeft() const noexcept;
    // TakeValueRamp not marked settled.
    bool TakeUnsettledValueRamp(int32_t length, double& start, double& step) noexcept;
    // Where a gain ramp of a span has got to (linear gain, unscaled) while rampLeft is above 0.
    double rampGain = 1.0;
};

// A property parameter over one property type: the property, the applied value (in its own
// storage unless the owner binds a variable of its own), the ramp start and the applied mark.
template <typename Property>
class YPropertyParameterOf : public YPropertyParameter
{
    static_assert(std::is_base_of_v<YNumberProperty, Property>, "property parameters carry number properties");

public:
    YPropertyParameterOf() { settleable = 1; }

    // Where the applied value is written (null: the parameter's own storage). A bound variable
    // may be written by its owner directly, so its ramp state is never taken as settled.
    void BindApplied(double* variable) noexcept
    {
        appliedPointer = variable != nullptr ? variable : &appliedStorage;
        settleable = variable == nullptr ? 1 : 0;
        rampSettled = 0;
    }
    double GetApplied() const noexcept { return LoadApplied(); }
    double GetRampStart() const noexcept { return rampStart; }
    double GetAppliedValue() const noexcept override { return LoadApplied(); }
    double GetLastValue() const noexcept override { return rampStart; }
    void SetLastValue(double value) noexcept override
    {
        rampStart = value;
        rampSettled = 0;
    }
    double GetPropertyValue() const noexcept override { return property.Get(); }
    void WriteMeterValue(double value) noexcept override
    {
        const double low = std::min(property.minimum, property.maximum);
        const double high = std::max(property.minimum, property.maximum);
        value = std::isnan(value) ? low : std::clamp(value, low, high);
        WriteApplied(value);
        property.holder.changed = true;
        if (value != property.Get())
            property.StoreNumber(value);
        PostChangedLater();
    }

    YValueProperty* GetProperty() override { return &property; }
    void ApplyNormalizedValue(double normalized) override
    {
        if (std::isnan(normalized))
            normalized = GetNormalizedValue();
        WriteApplied(property.minimum + (property.maximum - property.minimum) * property.NormalizedToFraction(normalized));
        ApplyRoot();
    }
    bool SetNormalizedValue(double normalized) override
    {
        const double value = property.NormalizedToValue(normalized);
        property.holder.changed = true;
        const bool changed = value != property.Get();
        if (changed)
            property.StoreNumber(value);
        property.Validate();
        PostChangedLater();
        return changed;
    }
    double GetAppliedNormalizedValue() const override { return PositionOfValue(LoadApplied()); }
    double GetNormalizedValue() const override
    {
        return property.maximum != property.minimum ? property.ValueToNormalized(property.Get()) : 0.0;
    }
    // Set-up: each stores only what differs (see SettleAt).
    void SyncAppliedValue() override { SettleAt(property.Get(), true); }
    void ResetRamp() override { SettleAt(property.Get(), false); }
    double GetModulatedValue(YModulationContext& context, int32_t offset) override
    {
        if (modulator == nullptr || modulatedFlag == 0)
            return LoadApplied();
        const double position = std::clamp(PositionOfValue(previousValue), 0.0, 1.0);
        return ValueOfPosition(ModulatePosition(position, context, offset));
    }
    void RenderModulatedBlock(YModulationContext& context, int32_t n, float* values) override
    {
        if (n <= 0)
            return;
        const bool modulating = modulator != nullptr && modulatedFlag != 0;
        const double start = std::clamp(PositionOfValue(previousValue), 0.0, 1.0);
        const double step = (std::clamp(PositionOfValue(currentValue), 0.0, 1.0) - start) / double(n);
        FillPositions(values, n, start, step, std::fabs(step) >= 1e-10 && (!modulating || rampFlag != 0));
        if (modulating)
            ModulateBlock(context, values, n);
        property.NormalizedToValuesFloat(values, n);
    }
    double GetDefaultNormalizedValue() const override { return PositionOfValue(property.defaultValue); }
    int32_t GetStepCount() const override { return 0; }
    void Validate() override { property.Validate(); }
    YString GetValueText() const override { return property.FormatValue(); }
    YString NormalizedToText(double normalized) const override
    {
        return property.YNumberProperty::FormatNormalized(normalized);
    }
    double TextToNormalized(const YString& text) const override
    {
        return property.YNumberProperty::ParseNormalized(text);
    }
    void Store(YStoreContext& context, bool sectionMode) override;
    void StoreValue(YStoreContext& context, const YString& key, double defaultValue) override;
    void StoreValue(YStoreContext& context) override
    {
        StoreValue(context, YString(ShortName.IsEmpty() ? Name : ShortName), property.defaultValue);
    }

    // The value as stored, and back (log10 for the frequency kinds stored that way).
    virtual double ToStoredValue(double value) const { return value; }
    virtual double FromStoredValue(double stored) const { return stored; }

    Property property;

protected:
    void ResetAppliedToDefault() override
    {
        parameterFlags &= 0xF8;
        rampStart = property.defaultValue;
        WriteApplied(property.defaultValue);
        SettleRamp(property.defaultValue);
    }
    // The ramp at rest at the value (the last value and the ramp target the value, no ramp left),
    // with apply the applied value too (marked applied). A state already so, bit for bit, is left
    // untouched, its settled mark kept (it still holds), so that a set-up over parameters at
    // rest writes none of their lines.
    void SettleAt(double value, bool apply) noexcept
    {
        if (SameBits(rampStart, value) && SameBits(rampTarget, value) && rampLeft == 0 &&
            (!apply || (appliedMark != 0 && SameBits(LoadApplied(), value))))
            return;
        if (apply)
            WriteApplied(value);
        rampStart = value;
        SettleRamp(value);
    }
    // The applied value is written under the plug-in's parameter lock (with its mark and the ramp
    // state), by whichever thread applies; the editor's and the audio thread's reads outside that
    // lock read it as a relaxed atomic, which costs a plain load and store on this machine.
    void WriteApplied(double value) noexcept
    {
        std::atomic_ref<double>(*appliedPointer).store(value, std::memory_order_relaxed);
        appliedMark = 1;
        rampSettled = 0;
    }
    double LoadApplied() const noexcept
    {
        return std::atomic_ref<double>(*appliedPointer).load(std::memory_order_relaxed);
    }
    // The value of a position through the law (the inverse of PositionOfValue).
    virtual double ValueOfPosition(double position) const { return property.NormalizedToValue(position); }
    // The position of a value through the law's inverse, from its linear fraction of the range.
    virtual double PositionOfValue(double value) const
    {
        const double range = property.maximum - property.minimum;
        if (!(range != 0.0))
            return 0.0;
        const double fraction = std::clamp((value - property.minimum) / range, 0.0, 1.0);
        return std::isnan(fraction) ? 0.0 : property.FractionToNormalized(fraction);
    }
    // The ramp of a gain whose applied value maps to a linear gain through the law; the law
    // gives exactly 1 at the unity value, which a settled gain takes without the law.
    template <typename GainOf>
    bool RampGain(int32_t length, double& start, double& step, double scale, GainOf&& gainOf, double unity)
    {
        if (rampSettled != 0)
        {
            if (settledGainKnown == 0)
            {
                rampGain = rampTarget == unity ? 1.0 : gainOf(rampTarget);
                settledGainKnown = 1;
            }
            start = rampGain * scale;
            step = 0.0;
            return false;
        }
        const double applied = LoadApplied();
        const auto settledGain = [&] {
            const double gain = applied == unity ? 1.0 : gainOf(applied);
            NoteSettled(applied, rampStart);
            if (rampSettled != 0)
            {
                rampGain = gain;
                settledGainKnown = 1;
            }
            return gain * scale;
        };
        if (rampSpan > 0)
        {
            // Linear in gain from where the ramp is (a running ramp's gain, else the last value's)
            // to the target's gain over the span; the last value is the target once it is reached.
            const bool running = rampLeft > 0;
            if (NoteRampTarget(applied, rampStart) && !running)
                rampGain = gainOf(rampStart);
            if (rampLeft <= 0)
            {
                start = settledGain();
                step = 0.0;
                return false;
            }
            const int32_t taken = std::max(length, 1);
            const double end = gainOf(rampTarget);
            const double perSample = (end - rampGain) / double(std::max(rampLeft, taken));
            start = rampGain * scale;
            step = perSample * scale;
            if (taken >= rampLeft)
            {
                rampLeft = 0;
                rampGain = end;
                rampStart = rampTarget;
            }
            else
            {
                rampLeft -= taken;
                rampGain += perSample * double(taken);
            }
            return true;
        }
        if (std::fabs(applied - rampStart) >= 1e-10)
        {
            start = gainOf(rampStart) * scale;
            const double end = gainOf(applied) * scale;
            step = (end - start) / double(length > 0 ? length : 1);
            rampStart = applied;
            return true;
        }
        start = settledGain();
        step = 0.0;
        return false;
    }

    // The loading rule of Store and StoreValue: the attribute's value (null: missing) through the
    // load conversion, or the default, held inside the range and assigned.
    void LoadBound(const YXMLAttribute* attribute, double defaultValue);

    double rampStart = 0.0;
    double appliedStorage = 0.0;
    double* appliedPointer = &appliedStorage;
};

template <typename Property>
void YPropertyParameterOf<Property>::Store(YStoreContext& context, bool sectionMode)
{
    if (!TakesPartInStore(context))
        return;
    if (context.IsStoring())
    {
        const double value = property.Get();
        if (sectionMode || std::fabs(value - property.defaultValue) >= 1e-10)
            context.node->SetAttribute(YHashedName(GetStoreKey(true, sectionMode)), YVariant(ToStoredValue(value)));
    }
    else
    {
        LoadBound(context.node->FindAttribute(YHashedName(GetStoreKey(context.IsNewFormat(), sectionMode))),
                  property.defaultValue);
    }
    if (modulator != nullptr)
        StoreModulator(context, GetStoreKey(true, sectionMode));
}

template <typename Property>
void YPropertyParameterOf<Property>::StoreValue(YStoreContext& context, const YString& key, double defaultValue)
{
    if (context.node == nullptr)
        return;
    if (context.IsStoring())
    {
        const double value = property.Get();
        if (std::fabs(value - defaultValue) >= 1e-10)
            context.node->SetAttribute(YHashedName(key), YVariant(ToStoredValue(value)));
        return;
    }
    LoadBound(context.node->FindAttribute(YHashedName(key)), defaultValue);
}

template <typename Property>
void YPropertyParameterOf<Property>::LoadBound(const YXMLAttribute* attribute, double defaultValue)
{
    double value = attribute != nullptr ? FromStoredValue(attribute->GetValue().GetDouble()) : defaultValue;
    // A stored value that is no finite number (a damaged document) loads as the default.
    if (!std::isfinite(value))
        value = defaultValue;
    // Twice, so that crossed ends leave the minimum.
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        if (value > property.maximum)
            value = property.maximum;
        if (value < property.minimum)
            value = property.minimum;
    }
    WriteApplied(value);
    property.holder.changed = true;
    if (value != property.Get())
        property.StoreNumber(value);
}

// --- Instances ---

// A plain number with the property's template texts.
using YNumberParameter = YPropertyParameterOf<YNumberProperty>;

// A level in decibels with gain support: scaling adds decibels, the gain ramp follows 10^(v/20).
template <typename Property>
class YDecibelParameterOf : public YPropertyParameterOf<Property>
{
public:
    YDecibelParameterOf() { this->property.SetFormat(YString::Literal("{+0.2} dB")); }

    bool ScaleValue(double factor) override
    {
        if (!(factor >= 0.0))
            return false;
        double& value = *this->property.holder.pointer;
        value = std::clamp(value + 20.0 * std::log10(factor), this->property.minimum, this->property.maximum);
        this->property.holder.changed = true;
        this->WriteApplied(value);
        return true;
    }
    bool GetGainRamp(int32_t length, double& start, double& step, double scale) override
    {
        return this->RampGain(
            length, start, step, scale, [](double decibels) { return std::exp(decibels * 0.11512925464970228); }, 0.0);
    }
};

using YDecibelParameter = YDecibelParameterOf<YNumberProperty>;

// A level in decibels whose maximum shows the property's end text.
class YDecibelMaxTextParameter : public YDecibelParameterOf<YNumberMaxTextProperty>
{
public:
    YString NormalizedToText(double normalized) const override;
};

// A number whose maximum shows the property's end text.
class YNumberMaxTextParameter : public YPropertyParameterOf<YNumberMaxTextProperty>
{
public:
    YString NormalizedToText(double normalized) const override;
};

// A fraction shown and typed as percent.
template <typename Property>
class YPercentParameterOf : public YPropertyParameterOf<Property>
{
public:
    YString NormalizedToText(double normalized) const override;
    // The property reads the percent (and an end text it shows, "Mono").
    double TextToNormalized(const YString& text) const override { return this->property.ParseNormalized(text); }
};

using YPercentParameter = YPercentParameterOf<YPercentProperty>;

// A time in seconds shown and typed in milliseconds; the kinds with an end text show it at the
// minimum.
template <typename Property>
class YTimeParameterOf : public YPropertyParameterOf<Property>
{
public:
    YString NormalizedToText(double normalized) const override;
    // The property reads the milliseconds (and an end text it shows, "Off").
    double TextToNormalized(const YString& text) const override { return this->property.ParseNormalized(text); }
};

using YTimeParameter = YTimeParameterOf<YTimeProperty>;
using YTimeOffParameter = YTimeParameterOf<YTimeOffProperty>;
using YSquareTimeOffParameter = YTimeParameterOf<YSquareTimeOffProperty>;

// A frequency with a logarithmic apply step, an end text at the minimum (Off kinds) or maximum,
// stored as its decimal logarithm when kStoredAsLog10.
template <typename Property, bool kStoredAsLog10>
class YLogFrequencyParameterOf : public YPropertyParameterOf<Property>
{
    static_assert(std::is_base_of_v<YLogNumberProperty, Property>);

public:
    void ApplyNormalizedValue(double normalized) override
    {
        if (std::isnan(normalized))
            normalized = this->GetNormalizedValue();
        this->WriteApplied(this->property.NormalizedToValue(normalized));
        this->ApplyRoot();
    }
    YString NormalizedToText(double normalized) const override;
    // The property reads the frequency (and the end text it shows, "Off").
    double TextToNormalized(const YString& text) const override { return this->property.ParseNormalized(text); }
    double ToStoredValue(double value) const override { return kStoredAsLog10 ? std::log10(value) : value; }
    double FromStoredValue(double stored) const override
    {
        if constexpr (!kStoredAsLog10)
            return stored;
        const double value = std::pow(10.0, stored);
        if (value < this->property.minimum + 1e-4)
            return this->property.minimum;
        if (value > this->property.maximum - 1e-4)
            return this->property.maximum;
        return value;
    }

protected:
    double PositionOfValue(double value) const override { return this->property.ValueToNormalized(value); }
};

using YLogFrequencyOffParameter = YLogFrequencyParameterOf<YLogNumberOffProperty, false>;
using YLogFrequencyOffLog10Parameter = YLogFrequencyParameterOf<YLogNumberOffProperty, true>;
using YLogFrequencyMaxTextParameter = YLogFrequencyParameterOf<YLogNumberMaxTextProperty, false>;
using YLogFrequencyMaxTextLog10Parameter = YLogFrequencyParameterOf<YLogNumberMaxTextProperty, true>;

// A gain held as the square root of the linear gain, shown and typed in decibels; with gain
// support scaling multiplies the gain and the gain ramp follows the square.
template <typename Property, bool kGainSupport>
class YGainParameterOf : public YPropertyParameterOf<Property>
{
public:
    YString NormalizedToText(double normalized) const override
    {
        const double value = this->property.NormalizedToValue(normalized);
        return FormatDecibels(value * value);
    }
    double TextToNormalized(const YString& text) const override
    {
        const double decibels = ParseDecibelsText(text);
        return std::isnan(decibels)
                   ? decibels
                   : this->property.ValueToNormalized(std::sqrt(std::exp(decibels * 0.11512925464970228)));
    }
    bool ScaleValue(double factor) override
    {
        if constexpr (!kGainSupport)
            return false;
        if (!(factor >= 0.0))
            return false;
        double& value = *this->property.holder.pointer;
        value = std::clamp(std::sqrt(factor) * std::fabs(value), this->property.minimum, this->property.maximum);
        this->property.holder.changed = true;
        this->WriteApplied(value);
        return true;
    }
    bool GetGainRamp(int32_t length, double& start, double& step, double scale) override
    {
        if constexpr (!kGainSupport)
            return YPropertyParameter::GetGainRamp(length, start, step, scale);
        return this->RampGain(length, start, step, scale, [](double root) { return root * root; }, 1.0);
    }
};

using YGainParameter = YGainParameterOf<YGainProperty, true>;
using YPlainGainParameter = YGainParameterOf<YNumberProperty, false>;

// A compression ratio with the ratio texts ("Infinity", "4.00 : 1", "1 : 1.50").
class YRatioParameter : public YPropertyParameterOf<YRatioProperty>
{
public:
    YString NormalizedToText(double normalized) const override { return property.FormatNormalized(normalized); }
    double TextToNormalized(const YString& text) const override { return property.ParseNormalized(text); }
};

// --- Texts of the template instances ---

template <typename Property>
YString YPercentParameterOf<Property>::NormalizedToText(double normalized) const
{
    return FormatPercent(this->property.NormalizedToValue(normalized));
}

template <typename Property>
YString YTimeParameterOf<Property>::NormalizedToText(double normalized) const
{
    if constexpr (std::is_base_of_v<YTimeOffProperty, Property>)
    {
        if (normalized <= 1e-10)
            return YString(this->property.endText);
    }
    return FormatMilliseconds(this->property.NormalizedToValue(normalized));
}

template <typename Property, bool kStoredAsLog10>
YString YLogFrequencyParameterOf<Property, kStoredAsLog10>::NormalizedToText(double normalized) const
{
    if constexpr (std::is_base_of_v<YLogNumberOffProperty, Property>)
    {
        if (normalized <= 1e-10)
            return YString(this->property.endText);
    }
    else
    {
        if (normalized >= 1.0 - 1e-10)
            return YString(this->property.endText);
    }
    return FormatFrequency(this->property.NormalizedToValue(normalized));
}

} // namespace corvale
