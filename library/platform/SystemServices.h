#pragma once

namespace corvale::platform
{

// The system services that the framework's start-up and shut-down bring up and down around its
// own steps: the signal-processing kit's set-up for the processor, the sockets library and the
// calling thread's component apartment. On Linux neither sockets nor apartments need starting, so
// the system's services succeed and do nothing; they keep the start-up's order the same on every
// system, and tests replace them to watch each step or make one fail. Called by the module
// start-up and teardown (under the module-map lock) on the thread that creates or deletes a module.
class SystemServices
{
public:
    SystemServices() = default;
    SystemServices(const SystemServices&) = delete;
    SystemServices& operator=(const SystemServices&) = delete;
    virtual ~SystemServices() = default;

    // Lets the signal-processing kit choose its code for the processor.
    virtual void InitializeSignalKit();
    // Starts the sockets library at the requested version; false when the system refuses.
    virtual bool StartSockets(int majorVersion, int minorVersion);
    // Gives back one start of the sockets library.
    virtual void StopSockets();
    // Makes the calling thread a single-threaded apartment and answers the system's status
    // (0 for success), which callers may ignore.
    virtual int InitializeApartment();
    // Gives back one apartment initialisation of the calling thread.
    virtual void UninitializeApartment();
};

// The services in use: the system's, unless a test installed others.
SystemServices& GetSystemServices();

// Installs services in place of the system's (null restores the system's) and answers the ones
// that were in use. The caller keeps the object alive while it is installed.
SystemServices* SetSystemServicesForTesting(SystemServices* services);

} // namespace corvale::platform
