#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvale::platform
{

// Starting programs and handing documents, folders and addresses to the desktop's opener. Every
// start goes through one replaceable launcher that receives the finished argument vector, so that
// tests can record what would run instead of starting it. Nothing here goes through a command
// shell: arguments reach the program exactly as given. Callable from any thread.

// One start: the program (arguments[0], looked up along PATH when it holds no "/") and its
// arguments, all UTF-8.
struct LaunchRequest
{
    std::vector<std::string> arguments;
    // The started program's current folder; empty keeps the caller's. Only the child changes
    // folder, never the calling process.
    std::string workingFolder;
    // Wait for the program to end and answer its exit code.
    bool wait = false;
};

struct LaunchResult
{
    // False when the program could not be started (errorCode tells why).
    bool started = false;
    // The errno value that stopped the start; 0 when started.
    int errorCode = 0;
    // When waited for: the exit code, or 128 plus the signal number for a program ended by a
    // signal. Otherwise the started process's id. The process is not the caller's child, so it
    // never lingers as a zombie and needs no reaping.
    int64_t value = 0;
};

// The program that opens a document, folder or address with the user's preferred application.
inline constexpr const char* kDesktopOpener = "xdg-open";

using Launcher = std::function<LaunchResult(const LaunchRequest& request)>;

// Installs a launcher and returns the previous one. An empty function restores the system's.
Launcher SetLauncher(Launcher launcher);

// Starts the request through the installed launcher.
LaunchResult Launch(const LaunchRequest& request);

// The system's launcher: forks, changes the child's folder when asked, unblocks its signals, marks
// every inherited descriptor above standard error close-on-exec and executes the program; a
// failure anywhere before the program runs is reported with its errno. Without wait the program
// is started from a short-lived intermediate process, so it is adopted by the system.
LaunchResult LaunchProcess(const LaunchRequest& request);

// Starts a program with its arguments (UTF-16 texts converted to UTF-8).
LaunchResult StartProgram(std::u16string_view program, const std::vector<std::u16string>& arguments,
                          std::u16string_view workingFolder, bool wait);

// Opens a document, folder or address through kDesktopOpener: the opener's argument vector is the
// target followed by the parameters, each one argument.
LaunchResult OpenWithDesktop(std::u16string_view target, const std::vector<std::u16string>& parameters,
                             std::u16string_view workingFolder, bool wait);

} // namespace corvale::platform
