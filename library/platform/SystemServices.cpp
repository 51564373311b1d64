#include "platform/SystemServices.h"

#include <atomic>

namespace corvale::platform
{
namespace
{

SystemServices& GetSystemsOwnServices()
{
    static SystemServices services;
    return services;
}

std::atomic<SystemServices*> installedServices{nullptr};

} // namespace

void SystemServices::InitializeSignalKit()
{
    // The kit's block operations are plain code chosen at build time; the vector kernels pick
    // their bodies for the processor on their first call. Nothing is left to select here.
}

bool SystemServices::StartSockets(int, int)
{
    // The system's sockets are always available; there is no library to start.
    return true;
}

void SystemServices::StopSockets() {}

int SystemServices::InitializeApartment()
{
    // No component apartments exist on this system.
    return 0;
}

void SystemServices::UninitializeApartment() {}

SystemServices& GetSystemServices()
{
    SystemServices* services = installedServices.load(std::memory_order_acquire);
    return services != nullptr ? *services : GetSystemsOwnServices();
}

SystemServices* SetSystemServicesForTesting(SystemServices* services)
{
    SystemServices* previous = installedServices.exchange(services, std::memory_order_acq_rel);
    return previous != nullptr ? previous : &GetSystemsOwnServices();
}

} // namespace corvale::platform
