/*
 * Binds fourteen parameters to the settings of one envelope and registers them with a plug-in.
 * Setup pairs each parameter with the address of a field in the envelope's edited settings and of
 * the same field in the copy being read, then settles the automation bit. AddParameters hands the
 * same parameters on under the group name, which Setup stores, so Setup has to come first. The
 * bindings are plain pointers into the envelope, so it must outlive their use.
 */
#include "modulators/YADSRParameterGroup.h"

#include <array>

namespace corvale
{

namespace detail
{

void FinishEnvelopeSetup(YPropertyParameter& parameter, YADSRParameterGroup& group, const YString& name,
                         const YString& shortName, const YTinyString& help, YADSREvent* event)
{
    parameter.Setup(nullptr, name, shortName, help);
    // Replaces the whole flags word, so a bit meant for one parameter has to be set after this
    // step, as Setup does for automation.
    parameter.Flags = group.parameterFlags;
    // The handlers below keep this bare address, so the parameter must stay at the same place in
    // memory once it is set up.
    YParameter* self = &parameter;
    if (event != nullptr)
        event->Subscribe(&parameter, [self](const YADSREventPayload&) { self->NotifyValueChanged(true, false, false); });
    if (group.owner != nullptr)
        group.owner->changedEvent.Subscribe(&parameter, [self](const YADSREventPayload&) { self->PostChangedLater(); });
}

} // namespace detail

YADSRParameterGroup::YADSRParameterGroup()
{
    flags = uint8_t((flags | 0x01) & ~0x02);
}

YADSRParameterGroup::~YADSRParameterGroup() { UnsubscribeAll(); }

namespace
{

// The parameters in the order of their definition and registration.
std::array<YPropertyParameter*, 14> InOrder(YADSRParameterGroup& group)
{
    // Not the declaration order: smoothing stands before holdLevel here. Setup defines the
    // parameters in this same sequence, so change both together.
    return {&group.delay,     &group.attack,    &group.hold,        &group.decay,       &group.release,
            &group.tremoloFadeIn, &group.sustain, &group.smoothing, &group.holdLevel,   &group.tremolo,
            &group.attackShape, &group.decayShape, &group.releaseShape, &group.tremoloRate};
}

} // namespace

void YADSRParameterGroup::Setup(YADSR* envelope, const YString& groupName)
{
    // Stored before any binding, because the set-up helpers read the envelope from the group.
    owner = envelope;
    name = groupName;
    if (envelope == nullptr)
        return;
    YADSR::Parameters& edited = envelope->stored;
    YADSR::Parameters& read = envelope->working;
    const YTinyString help;
    // A plain caption is its own identifier (empty short name).
    const auto ranged = [&](auto& parameter, const char* caption, const char* identifier, double low, double high,
                            double YADSR::Parameters::*field) {
        // The default is read from the edited field now: an attack of 0.5 at this moment makes 0.5
        // the default.
        SetupEnvelopeParameter(parameter, *this, YString(caption), YString(identifier), help, low, high,
                               &(edited.*field), &(read.*field));
    };
    const auto unranged = [&](auto& parameter, const char* caption, const char* identifier,
                              double YADSR::Parameters::*field) {
        SetupEnvelopeParameter(parameter, *this, YString(caption), YString(identifier), help, &(edited.*field),
                               &(read.*field));
    };
    using P = YADSR::Parameters;
    ranged(delay, "Delay", "", 0.0, 10.0, &P::Delay);
    ranged(attack, "Attack", "", 0.0, 10.0, &P::Attack);
    ranged(hold, "Hold", "", 0.0, 10.0, &P::Hold);
    ranged(decay, "Decay", "", 0.0, 10.0, &P::Decay);
    ranged(release, "Release", "", 0.0, 10.0, &P::Release);
    ranged(tremoloFadeIn, "Tremolo fade-in", "TremoloFadeIn", 0.0, 10.0, &P::TremoloFadeIn);
    unranged(sustain, "Sustain", "", &P::Sustain);
    unranged(smoothing, "Smoothing", "", &P::Smoothing);
    unranged(holdLevel, "Hold level", "HoldLevel", &P::HoldLevel);
    unranged(tremolo, "Tremolo", "", &P::Tremolo);
    ranged(attackShape, "Attack shape", "AttackShape", -1.0, 1.0, &P::AttackShape);
    ranged(decayShape, "Decay shape", "DecayShape", -1.0, 1.0, &P::DecayShape);
    ranged(releaseShape, "Release shape", "ReleaseShape", -1.0, 1.0, &P::ReleaseShape);
    // In log10 units, -2 is 0.01 Hz and 2 is 100 Hz; this replaces the range given by the
    // parameter's constructor.
    ranged(tremoloRate, "Tremolo rate", "TremoloRate", -2.0, 2.0, &P::TremoloRate);
    for (YPropertyParameter* parameter : InOrder(*this))
    {
        // The group's bit wins over the same bit in parameterFlags, in both directions.
        if ((flags & kAutomatable) != 0)
            parameter->Flags |= YParameter::kAutomatable;
        else
            parameter->Flags &= ~uint32_t(YParameter::kAutomatable);
    }
}

void YADSRParameterGroup::AddParameters(YAudioPluginBase& plugin)
{
    for (YPropertyParameter* parameter : InOrder(*this))
        parameter->AddToPlugin(plugin, name);
}

} // namespace corvale
