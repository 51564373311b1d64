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
    // The untranslated description: plain ASCII whatever locale the host has set, thread-safe,
    // and null for codes the system does not know (where strerror would invent "Unknown error").
    const char* text = strerrordesc_np(code);
    return text ? std::string(text) : std::string();
}

std::string GetLastErrorText()
{
    return GetErrorText(errno);
}

} // namespace corvale::platform
