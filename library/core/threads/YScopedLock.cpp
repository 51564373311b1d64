/*
 * Builds and throws the exception for a lock that was not obtained.
 */
#include "core/threads/YScopedLock.h"

#include "core/YException.h"

namespace corvale::detail
{

void ThrowCouldNotAcquireLock()
{
    throw YException(YString::Literal("Could not acquire lock."));
}

} // namespace corvale::detail
