#include "core/containers/YAttachedObject.h"

namespace corvale
{

YAttachedObject::~YAttachedObject() = default;

} // namespace corvale
