#include "core/YAttachedObject.h"

namespace corvale
{

YAttachedObject::~YAttachedObject() = default;

} // namespace corvale
