#pragma once

#include <string>

namespace corvale::platform
{

// The calling thread's last system error (errno) and the system's text for it, as the framework's
// file and system wrappers append to their messages. Callable from any thread.
int GetLastErrorCode();
void SetLastErrorCode(int code);

// The system's UTF-8 sentence for the thread's last error, or an empty text when the code is 0 or
// the system has no sentence for it. Read the code before any other system call can change it.
std::string GetLastErrorText();
std::string GetErrorText(int code);

// Keeps the thread's last error across clean-up calls that may change it: the error as it was at
// construction is put back at destruction. Lives on the stack of the thread that made it.
class LastErrorKeeper
{
public:
    LastErrorKeeper() noexcept : saved(GetLastErrorCode()) {}
    ~LastErrorKeeper() { SetLastErrorCode(saved); }
    LastErrorKeeper(const LastErrorKeeper&) = delete;
    LastErrorKeeper& operator=(const LastErrorKeeper&) = delete;

private:
    int saved;
};

} // namespace corvale::platform
