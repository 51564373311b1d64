/*
 * Maps parameter identifiers to fields and posts a normalised value through the controller as one
 * float.
 */
#include "platform/aax/AaxPacketDispatcher.h"

#include "platform/aax/AaxController.h"

namespace corvale::platform::aax
{

void PacketDispatcher::RegisterPacket(std::string_view parameterId, int32_t fieldIndex)
{
    for (Registration& registration : registrations)
    {
        // Registering an identifier again replaces its field, so the list holds at most one entry
        // per identifier and GetField can stop at the first match.
        if (registration.parameterId == parameterId)
        {
            registration.fieldIndex = fieldIndex;
            return;
        }
    }
    registrations.push_back({std::string(parameterId), fieldIndex});
}

int32_t PacketDispatcher::GetField(std::string_view parameterId) const noexcept
{
    for (const Registration& registration : registrations)
    {
        if (registration.parameterId == parameterId)
            return registration.fieldIndex;
    }
    return -1;
}

Result PacketDispatcher::Dispatch(std::string_view parameterId, double normalizedValue) const
{
    const int32_t field = GetField(parameterId);
    Controller* const target = controller.load(std::memory_order_acquire);
    // A missing registration or controller is not an error: the value is dropped and the caller
    // sees success.
    if (field < 0 || target == nullptr)
        return kSuccess;
    const float payload = static_cast<float>(normalizedValue);
    return target->PostPacket(field, &payload, sizeof payload);
}

} // namespace corvale::platform::aax
