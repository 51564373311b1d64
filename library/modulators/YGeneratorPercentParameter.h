#pragma once

#include "generators/YSignalGenerator.h"
#include "plugin/parameters/YFloatParameter.h"
#include "plugin/parameters/YListParameter.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include <array>
#include <cstdint>

namespace corvale
{

// Tells a signal generator that a parameter changed one of its settings: its update flag set,
// its harmonics flag set for the harmonics parameters and cleared for the others, and its changed
// event posted once for the GUI tick (never waiting). Nothing without a generator.
void NotifyGenerator(YSignalGenerator* generator, bool harmonics) noexcept;

// A parameter that edits a double setting of a signal generator in place: the bound value is the
// generator's edited setting, the applied value its rendering copy; every applied change marks
// the generator for the next render. Unbound (its own values, no generator) until the owner
// binds it. The apply step runs on the audio thread too: it allocates nothing and never waits.
template <typename Base>
class YGeneratorBoundParameter : public Base
{
public:
    // Binds the parameter to the generator's edited setting and its rendering copy (null: the
    // parameter's own).
    void Bind(YSignalGenerator* owner, double* edited, double* rendering) noexcept
    {
        generator = owner;
        this->property.holder.Bind(edited);
        this->property.holder.changed = true;
        this->BindApplied(rendering);
    }
    void ApplyNormalizedValue(double normalized) override
    {
        Base::ApplyNormalizedValue(normalized);
        NotifyGenerator(generator, false);
    }
    // Moves the edited value into the rendering copy and commits the generator's edited state.
    void Commit()
    {
        this->SyncAppliedValue();
        if (generator != nullptr)
            generator->CommitState();
    }

    YSignalGenerator* generator = nullptr;
};

// A percentage bound to a generator setting. Range 0 to 1, default 0, steps 0.00025 and 0.0025
// until the owner binds and sets it up.
class YGeneratorPercentParameter : public YGeneratorBoundParameter<YPercentParameter>
{
};

// An option list of a generator (a step's shape): setting it marks the generator.
class YGeneratorListParameter : public YListParameter
{
public:
    bool SetNormalizedValue(double normalized) override;
    void Commit();

    YSignalGenerator* generator = nullptr;
};

// An on/off setting of a generator ("Invert"): applying it marks the generator.
class YGeneratorSwitchParameter : public YToggleParameter
{
public:
    void ApplyNormalizedValue(double normalized) override;
    void Commit();

    YSignalGenerator* generator = nullptr;
};

// A harmonic's level or phase: applying it marks both of the generator's flags, setting it
// regenerates the generator's harmonics.
class YGeneratorHarmonicParameter : public YNumberParameter
{
public:
    void ApplyNormalizedValue(double normalized) override;
    bool SetNormalizedValue(double normalized) override;

    YSignalGenerator* generator = nullptr;
};

// A single-precision setting of a generator: applying it computes the value in floats, writes the
// rendering copy and marks the generator; a commit makes the bound value the committed copy too
// and commits the generator's edited state.
class YGeneratorFloatParameter : public YFloatParameter
{
public:
    // Names the parameter (no Immediate) and moves the committed copy
    // and the bound value to the default.
    void Setup(YParameterOwner* owner, const YString& name, const YString& shortName, const YTinyString& description);
    // Binds the edited setting and its rendering copy (null: the parameter's own).
    void Bind(YSignalGenerator* owner, float* edited, float* rendering) noexcept;
    void ApplyNormalizedValue(double normalized) override;
    void Commit();

    float GetCommittedValue() const noexcept { return committedValue; }

    YSignalGenerator* generator = nullptr;

private:
    float committedValue = 0.0f;
};

// The arrays of a generator's parameter sets: 32 step values and the record of 7 harmonic
// values, percentages from 0 to 1, built first to last and destroyed last to first.
using YGeneratorStepParameters = std::array<YGeneratorPercentParameter, 32>;
using YGeneratorHarmonicParameters = std::array<YGeneratorPercentParameter, 7>;
using YGeneratorStepShapeParameters = std::array<YGeneratorListParameter, 32>;
using YGeneratorFloatParameters = std::array<YGeneratorFloatParameter, 64>;

} // namespace corvale
