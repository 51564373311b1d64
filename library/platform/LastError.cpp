#include "platform/LastError.h"

#include <cerrno>
#include <cstring>

namespace corvale::platform
{

int GetLastErrorCode()
{
    return errno;
}

void SetLastErrorCode(int code)
{
    errno = code;
}

std::string GetErrorText(int code)
{
    if (code == 0)
    {
        return {};
    }
    char buffer[256] = {};
    // The GNU variant returns a pointer that may or may not be the buffer.
    const char* text = strerror_r(code, buffer, sizeof(buffer));
    return text ? std::string(text) : std::string();
}

std::string GetLastErrorText()
{
    return GetErrorText(errno);
}

} // namespace corvale::platform
