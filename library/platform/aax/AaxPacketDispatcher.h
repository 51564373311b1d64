#pragma once

// Sends parameter values to the processing component: a registered parameter's value is posted
// through the host's controller as a single-value packet (a 32-bit real) to its field whenever
// the host updates it. Our own stand-in.

#include "platform/aax/AaxTypes.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvale::platform::aax
{

class Controller;

class PacketDispatcher
{
public:
    void RegisterPacket(std::string_view parameterId, int32_t fieldIndex);
    // Posts the value when the parameter is registered; answers the controller's result, or
    // success when nothing was posted.
    Result Dispatch(std::string_view parameterId, double normalizedValue) const;
    // The field of a registered parameter, or -1.
    int32_t GetField(std::string_view parameterId) const noexcept;
    // Set by the host's initialise and release while the plug-in's own threads may post values.
    void SetController(Controller* newController) noexcept { controller.store(newController, std::memory_order_release); }

private:
    struct Registration
    {
        std::string parameterId;
        int32_t fieldIndex;
    };

    std::vector<Registration> registrations;
    std::atomic<Controller*> controller{nullptr};
};

} // namespace corvale::platform::aax
