#pragma once

#include <string>

namespace corvale::platform
{

// The calling thread's last system error (errno) and the system's text for it, as the framework's
// file and system wrappers append to their messages. Callable from any thread.
int GetLastErrorCode();
void SetLastErrorCode(int code);

// The system's message for the thread's last error, or an empty text when there is none.
std::string GetLastErrorText();
std::string GetErrorText(int code);

} // namespace corvale::platform
