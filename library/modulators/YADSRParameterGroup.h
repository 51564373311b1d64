#pragma once

#include "core/strings/YString.h"
#include "modulators/YEnvelopeBoundParameter.h"
#include "module/YEvent.h"

#include <algorithm>
#include <cstdint>

namespace corvale
{

class YADSRParameterGroup;
class YAudioPluginBase;

namespace detail
{
// The steps every envelope parameter's set-up shares: names, the group's flags word, the
// announcing subscription to the event and the passing on of the envelope's changes.
void FinishEnvelopeSetup(YPropertyParameter& parameter, YADSRParameterGroup& group, const YString& name,
                         const YString& shortName, const YTinyString& help, YADSREvent* event);
} // namespace detail

// The parameters of a modulator's ADSR envelope: six times, two levels, five percentages and the
// tremolo rate, each bound in place to a setting of the envelope by SetupEnvelopeParameter. The
// parameters are built unbound, first to last, and destroyed last to first; an unbound group
// touches no envelope when it is destroyed. GUI thread.
class YADSRParameterGroup : public YEventSubscriber
{
public:
    enum : uint8_t
    {
        // The parameters the group binds are automatable.
        kAutomatable = 0x01,
    };

    YADSRParameterGroup();
    ~YADSRParameterGroup() override;
    YADSRParameterGroup(const YADSRParameterGroup&) = delete;
    YADSRParameterGroup& operator=(const YADSRParameterGroup&) = delete;

    // Binds the group to the envelope under the name and defines the fourteen parameters in the
    // order of AddParameters: the times 0 to 10 s, the shapes -1 to 1, the tremolo rate -2 to 2
    // (log10 Hz) with the envelope's values as defaults; the levels, "Smoothing" and "Tremolo"
    // keep their ranges. Each parameter is automatable as the group's kAutomatable bit says.
    // Without an envelope only the name is taken.
    void Setup(YADSR* envelope, const YString& groupName);
    // Appends the fourteen parameters to the plug-in's table under the group's name, each with its
    // own modulator's parameters when it has one.
    virtual void AddParameters(YAudioPluginBase& plugin);

    // Copied into every parameter the group binds.
    uint32_t parameterFlags = YParameter::kDefaultFlags;
    YADSR* owner = nullptr;
    YString name;
    // Bit 0 (kAutomatable) set and bit 1 cleared once constructed.
    uint8_t flags = 0;

    YEnvelopeTimeParameter delay;
    YEnvelopeTimeParameter attack;
    YEnvelopeTimeParameter hold;
    YEnvelopeTimeParameter decay;
    YEnvelopeTimeParameter release;
    YEnvelopeTimeParameter tremoloFadeIn;
    YEnvelopeGainParameter sustain;
    YEnvelopeGainParameter holdLevel;
    YEnvelopePercentParameter smoothing;
    YEnvelopePercentParameter tremolo;
    YEnvelopePercentParameter attackShape;
    YEnvelopePercentParameter decayShape;
    YEnvelopePercentParameter releaseShape;
    YEnvelopeFrequencyParameter tremoloRate;
};

// Binds an envelope parameter of the group's envelope: the range from the two bounds (either
// order), the default the field's value at this moment, then names, the group's flags word, the
// bound value (the edited field) and the applied value (the read field). With an event the
// parameter announces its value whenever the event fires; every change of the envelope itself
// (its changed event) is passed on as the parameter's deferred change. GUI thread.
template <typename Base>
void SetupEnvelopeParameter(YEnvelopeBoundParameter<Base>& parameter, YADSRParameterGroup& group, const YString& name,
                            const YString& shortName, const YTinyString& help, double boundA, double boundB,
                            double* valueField, double* processingField, YADSREvent* event = nullptr)
{
    parameter.adsr = group.owner;
    const double defaultValue = valueField != nullptr ? *valueField : parameter.property.defaultValue;
    parameter.property.SetRange(std::min(boundA, boundB), std::max(boundA, boundB));
    parameter.property.SetDefault(defaultValue);
    detail::FinishEnvelopeSetup(parameter, group, name, shortName, help, event);
    parameter.property.holder.Bind(valueField);
    parameter.property.holder.changed = true;
    parameter.BindApplied(processingField);
}

// The same keeping the property's range and default.
template <typename Base>
void SetupEnvelopeParameter(YEnvelopeBoundParameter<Base>& parameter, YADSRParameterGroup& group, const YString& name,
                            const YString& shortName, const YTinyString& help, double* valueField,
                            double* processingField, YADSREvent* event = nullptr)
{
    parameter.adsr = group.owner;
    detail::FinishEnvelopeSetup(parameter, group, name, shortName, help, event);
    parameter.property.holder.Bind(valueField);
    parameter.property.holder.changed = true;
    parameter.BindApplied(processingField);
}

} // namespace corvale
