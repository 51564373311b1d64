#pragma once

#include "platform/vst3/Vst3Interfaces.h"

#include <atomic>
#include <cstdint>

namespace corvale::platform::vst3
{

// The reference-counted object base of the VST3 object model: one count for every interface an
// object answers (it starts at 1 for the creator), freed by the last release, with run-time class
// names a derived class extends. Counting is atomic, so any thread may add and release
// references; the last release runs on whichever thread makes it.
class FObject : public FUnknown
{
public:
    FObject() = default;
    virtual ~FObject() = default;
    FObject(const FObject&) = delete;
    FObject& operator=(const FObject&) = delete;

    // Answers FUnknown (this object, counted); any other identifier gives kNoInterface and a null
    // pointer.
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32_t addRef() override;
    uint32_t release() override;

    // The object's class name.
    virtual const char* isA() const { return "FObject"; }
    // Whether name is the object's class name or, when askBaseClass is set, one of its bases'.
    virtual bool isTypeOf(const char* name, bool askBaseClass = true) const;

    uint32_t GetReferenceCount() const { return referenceCount.load(std::memory_order_acquire); }

protected:
    // Whether a class-name query for name is answered by the class name given.
    static bool IsClassName(const char* name, const char* className) noexcept;
    // Frees the object after its last release; a derived class may free it under a lock of its
    // own.
    virtual void DestroyObject() { delete this; }

private:
    std::atomic<uint32_t> referenceCount{1};
};

// The common part of every queryInterface: when iid is the identifier, stores the interface
// pointer, counts a reference on the object and answers true.
template <typename Interface, typename Object>
bool AnswerInterface(const TUID iid, const InterfaceId& id, Object* object, void** obj)
{
    if (!IsSameId(iid, id))
        return false;
    *obj = static_cast<Interface*>(object);
    object->addRef();
    return true;
}

} // namespace corvale::platform::vst3
