#include "modulators/YADSRParameterGroup.h"

namespace corvale
{

namespace detail
{

void FinishEnvelopeSetup(YPropertyParameter& parameter, YADSRParameterGroup& group, const YString& name,
                         const YString& shortName, const YTinyString& help, YADSREvent* event)
{
    parameter.Setup(nullptr, name, shortName, help);
    parameter.Flags = group.parameterFlags;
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

void YADSRParameterGroup::Setup(YADSR* envelope, const YString& groupName)
{
    owner = envelope;
    name = groupName;
}

} // namespace corvale
