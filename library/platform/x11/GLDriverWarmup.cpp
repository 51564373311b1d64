#include "platform/x11/GLDriverWarmup.h"

#include "platform/SharedLibrary.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvale::platform
{

namespace
{

// The GLX vendor library of Mesa under the GL dispatch library, and the driver that every Mesa
// install has (the hardware drivers are links to the same file).
constexpr const char* kVendorLibrary = "libGLX_mesa.so.0";
constexpr const char* kDriverFile = "swrast_dri.so";

struct WarmupState
{
    // A warm-up nobody stopped ends with the object's unload.
    ~WarmupState()
    {
        if (worker.joinable())
            worker.join();
        for (auto it = libraries.rbegin(); it != libraries.rend(); ++it)
            UnloadSharedLibrary(*it);
    }

    std::mutex lock; // guards the fields below
    std::thread worker;
    std::vector<SharedLibrary*> libraries;
    bool started = false;
};

WarmupState& Warmup()
{
    static WarmupState state;
    return state;
}

// The folder Mesa takes its drivers from: the first of LIBGL_DRIVERS_PATH, else "dri" beside the
// vendor library.
std::string DriverFolder(SharedLibrary* vendor)
{
    if (const char* path = std::getenv("LIBGL_DRIVERS_PATH"); path != nullptr && path[0] != '\0')
    {
        const std::string list(path);
        return list.substr(0, list.find(':'));
    }
    const std::string file = GetSharedLibraryPath(vendor);
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash) + "/dri";
}

void LoadDriverFiles() noexcept
{
    try
    {
        std::vector<SharedLibrary*> loaded;
        SharedLibrary* vendor = LoadSharedLibrary(kVendorLibrary);
        if (vendor != nullptr)
            loaded.push_back(vendor);
        const std::string folder = DriverFolder(vendor);
        if (!folder.empty())
            if (SharedLibrary* driver = LoadSharedLibrary(folder + "/" + kDriverFile))
                loaded.push_back(driver);
        WarmupState& state = Warmup();
        std::lock_guard<std::mutex> hold(state.lock);
        state.libraries.insert(state.libraries.end(), loaded.begin(), loaded.end());
    }
    catch (...)
    {
        // Without the warm-up the driver loads at the first set-up, as it always could.
    }
}

} // namespace

void StartGLDriverWarmup() noexcept
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0')
        return;
    WarmupState& state = Warmup();
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.started)
        return;
    try
    {
        state.worker = std::thread(&LoadDriverFiles);
        state.started = true;
    }
    catch (...)
    {
        // No thread: the driver loads at the first set-up.
    }
}

void WaitForGLDriverWarmup() noexcept
{
    WarmupState& state = Warmup();
    std::thread worker;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        worker = std::move(state.worker);
    }
    if (worker.joinable())
        worker.join();
}

void StopGLDriverWarmup() noexcept
{
    WaitForGLDriverWarmup();
    WarmupState& state = Warmup();
    std::vector<SharedLibrary*> libraries;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        libraries.swap(state.libraries);
        state.started = false;
    }
    // The driver before the vendor library that loads it.
    for (auto it = libraries.rbegin(); it != libraries.rend(); ++it)
        UnloadSharedLibrary(*it);
}

int32_t GetGLDriverWarmupLibraryCount() noexcept
{
    WarmupState& state = Warmup();
    std::lock_guard<std::mutex> hold(state.lock);
    return int32_t(state.libraries.size());
}

} // namespace corvale::platform
