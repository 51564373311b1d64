/*
 * Turns a failed array index check into a YException with code kErrorGeneral.
 */
#include "core/containers/YArray.h"

#include "core/YException.h"

namespace corvale::detail
{

void ThrowIndexOutOfRange()
{
    throw YException("Index out of range.");
}

} // namespace corvale::detail
