#include "platform/ShellLauncher.h"

#include "platform/TextConversion.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace corvale::platform
{
namespace
{

std::mutex launcherMutex;

Launcher& CurrentLauncher()
{
    static Launcher launcher = LaunchProcess;
    return launcher;
}

// What a child reports through the pipe before it runs the program. A successful execve closes
// the pipe (close-on-exec) without a word.
enum MessageKind : int32_t
{
    kStartedProcess = 1, // value: the id of the process started by the intermediate process
    kStartFailed = 2, // value: the errno that stopped the start
};

struct Message
{
    int32_t kind;
    int32_t value;
};

// Everything the child needs, prepared before the fork: after it, in a process that had other
// threads, only async-signal-safe calls are allowed, so nothing may be allocated there.
struct ChildPlan
{
    std::vector<std::string> candidates; // the program's paths to try, in order
    std::vector<char*> argv;
    const char* workingFolder = nullptr;
    char** environment = nullptr;
};

void Report(int fd, int32_t kind, int32_t value) noexcept
{
    const Message message{kind, value};
    // Eight bytes are written at once on a pipe; only an interruption can get in the way.
    while (write(fd, &message, sizeof message) < 0 && errno == EINTR)
    {
    }
}

// Runs in the forked child and never returns.
[[noreturn]] void RunChild(const ChildPlan& plan, int reportFd) noexcept
{
    // The calling thread may block signals (audio threads often do); the program must not
    // inherit that.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // The host's descriptors (devices, sockets, files) must not leak into the program. On a kernel
    // without close_range they stay open; that is not worth failing the start for.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);

    if (plan.workingFolder != nullptr && chdir(plan.workingFolder) != 0)
    {
        Report(reportFd, kStartFailed, errno);
        _exit(127);
    }
    // The search of execvp, without its fallback of running unknown files through /bin/sh.
    int error = ENOENT;
    bool denied = false;
    for (const std::string& candidate : plan.candidates)
    {
        execve(candidate.c_str(), plan.argv.data(), plan.environment);
        const int failure = errno;
        if (failure == EACCES)
            denied = true;
        else if (failure != ENOENT && failure != ENOTDIR)
        {
            error = failure;
            denied = false;
            break;
        }
    }
    Report(reportFd, kStartFailed, denied ? EACCES : error);
    _exit(127);
}

// The paths execvp would try for the program: the program itself when it names a path, otherwise
// each folder of PATH (an empty entry standing for the current folder).
std::vector<std::string> FindCandidates(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return {program};
    const char* pathVariable = std::getenv("PATH");
    const std::string searchPath = pathVariable != nullptr ? pathVariable : "/bin:/usr/bin";
    std::vector<std::string> candidates;
    size_t start = 0;
    while (true)
    {
        const size_t end = searchPath.find(':', start);
        std::string folder = searchPath.substr(start, end == std::string::npos ? std::string::npos : end - start);
        candidates.push_back(folder.empty() ? program : folder + "/" + program);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return candidates;
}

// Reads the child's messages until every copy of the pipe's write end is closed.
int ReadMessages(int fd, Message* messages, int capacity) noexcept
{
    int count = 0;
    Message message{};
    size_t filled = 0;
    while (true)
    {
        const ssize_t got = read(fd, reinterpret_cast<char*>(&message) + filled, sizeof message - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += static_cast<size_t>(got);
        if (filled == sizeof message)
        {
            if (count < capacity)
                messages[count++] = message;
            filled = 0;
        }
    }
    return count;
}

// Waits for a child of this process; false when the system has no such child (SIGCHLD ignored
// makes the system reap children itself).
bool WaitForChild(pid_t pid, int& status) noexcept
{
    while (waitpid(pid, &status, 0) < 0)
    {
        if (errno != EINTR)
            return false;
    }
    return true;
}

int64_t ExitCodeOf(int status) noexcept
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

LaunchResult Failure(int errorCode)
{
    LaunchResult result;
    result.errorCode = errorCode;
    return result;
}

bool HasZeroByte(const std::string& text)
{
    return text.find('\0') != std::string::npos;
}

} // namespace

Launcher SetLauncher(Launcher launcher)
{
    std::lock_guard<std::mutex> lock(launcherMutex);
    Launcher previous = CurrentLauncher();
    CurrentLauncher() = launcher ? std::move(launcher) : Launcher(LaunchProcess);
    return previous;
}

LaunchResult Launch(const LaunchRequest& request)
{
    Launcher launcher;
    {
        std::lock_guard<std::mutex> lock(launcherMutex);
        launcher = CurrentLauncher();
    }
    // Called outside the lock: waiting for a program may take as long as it runs.
    return launcher(request);
}

LaunchResult LaunchProcess(const LaunchRequest& request)
{
    if (request.arguments.empty() || request.arguments[0].empty())
        return Failure(ENOENT);
    // A zero byte would silently cut an argument short in the program's argument vector.
    for (const std::string& argument : request.arguments)
    {
        if (HasZeroByte(argument))
            return Failure(EINVAL);
    }
    if (HasZeroByte(request.workingFolder))
        return Failure(EINVAL);

    ChildPlan plan;
    plan.candidates = FindCandidates(request.arguments[0]);
    plan.argv.reserve(request.arguments.size() + 1);
    for (const std::string& argument : request.arguments)
        plan.argv.push_back(const_cast<char*>(argument.c_str()));
    plan.argv.push_back(nullptr);
    plan.workingFolder = request.workingFolder.empty() ? nullptr : request.workingFolder.c_str();
    plan.environment = environ;

    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return Failure(errno);

    const pid_t child = fork();
    if (child < 0)
    {
        const int error = errno;
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return Failure(error);
    }
    if (child == 0)
    {
        close(pipeEnds[0]);
        if (request.wait)
            RunChild(plan, pipeEnds[1]);
        // Not waiting: this intermediate process starts the program and ends at once, so the
        // program is adopted by the system and never stays behind as this process's zombie.
        const pid_t program = fork();
        if (program == 0)
            RunChild(plan, pipeEnds[1]);
        if (program < 0)
            Report(pipeEnds[1], kStartFailed, errno);
        else
            Report(pipeEnds[1], kStartedProcess, static_cast<int32_t>(program));
        _exit(0);
    }

    close(pipeEnds[1]);
    Message messages[2];
    const int messageCount = ReadMessages(pipeEnds[0], messages, 2);
    close(pipeEnds[0]);

    int startError = 0;
    int32_t startedProcess = -1;
    for (int i = 0; i < messageCount; ++i)
    {
        if (messages[i].kind == kStartFailed)
            startError = messages[i].value;
        else if (messages[i].kind == kStartedProcess)
            startedProcess = messages[i].value;
    }

    int status = 0;
    const bool reaped = WaitForChild(child, status);
    if (startError != 0)
        return Failure(startError);

    LaunchResult result;
    if (request.wait)
    {
        result.started = true;
        // -1 when the system reaped the program itself and its exit code is lost.
        result.value = reaped ? ExitCodeOf(status) : -1;
        return result;
    }
    if (startedProcess < 0)
        return Failure(ECHILD); // the intermediate process ended without a word
    result.started = true;
    result.value = startedProcess;
    return result;
}

LaunchResult StartProgram(std::u16string_view program, const std::vector<std::u16string>& arguments,
                          std::u16string_view workingFolder, bool wait)
{
    LaunchRequest request;
    request.arguments.reserve(arguments.size() + 1);
    request.arguments.push_back(Utf16ToUtf8(program));
    for (const std::u16string& argument : arguments)
        request.arguments.push_back(Utf16ToUtf8(argument));
    request.workingFolder = Utf16ToUtf8(workingFolder);
    request.wait = wait;
    return Launch(request);
}

LaunchResult OpenWithDesktop(std::u16string_view target, const std::vector<std::u16string>& parameters,
                             std::u16string_view workingFolder, bool wait)
{
    LaunchRequest request;
    request.arguments.reserve(parameters.size() + 2);
    request.arguments.push_back(kDesktopOpener);
    request.arguments.push_back(Utf16ToUtf8(target));
    for (const std::u16string& parameter : parameters)
        request.arguments.push_back(Utf16ToUtf8(parameter));
    request.workingFolder = Utf16ToUtf8(workingFolder);
    request.wait = wait;
    return Launch(request);
}

} // namespace corvale::platform
