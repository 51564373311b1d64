/*
 * Counts references with one atomic and lets the release that reaches zero destroy the object.
 */
#include "platform/vst3/Vst3FObject.h"

#include <cstring>

namespace corvale::platform::vst3
{

tresult FObject::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (AnswerInterface<FUnknown>(iid, kFUnknownIid, this, obj))
        return kResultOk;
    *obj = nullptr;
    return kNoInterface;
}

uint32_t FObject::addRef()
{
    return referenceCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t FObject::release()
{
    // Release ordering publishes this owner's writes, and acquire ordering lets the last owner see
    // them before destruction. A count of 1 gives 0 and frees.
    const uint32_t remaining = referenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0)
        DestroyObject();
    // Returned from the local copy, because the object may already be gone.
    return remaining;
}

bool FObject::isTypeOf(const char* name, bool askBaseClass) const
{
    (void)askBaseClass;
    return IsClassName(name, "FObject");
}

bool FObject::IsClassName(const char* name, const char* className) noexcept
{
    return name != nullptr && std::strcmp(name, className) == 0;
}

} // namespace corvale::platform::vst3
