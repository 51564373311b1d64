/*
 * Checks the binary side of the interfaces: identifier bytes, result codes, the order of the
 * method table and the fixed-size text fields. Hosts depend on these exact values and positions,
 * so the expectations are written as literals. A small counted object reports its own destruction
 * through a flag, which lets the tests follow a reference count down to the final release.
 */
#include "platform/vst3/Vst3FObject.h"
#include "platform/vst3/Vst3Interfaces.h"
#include "platform/vst3/Vst3Text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace corvale::platform::vst3
{
namespace
{

std::string Hex(const InterfaceId& id)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (char c : id.bytes)
    {
        // A plain char may be signed, and a negative one would give a negative index. As an
        // unsigned byte 0xE8 splits into 14 and 8, giving "E8".
        const auto byte = static_cast<uint8_t>(c);
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Calls slot n of an interface's table the way a host written in C does: the object pointer as
// the first argument.
template <typename Result, typename... Args>
Result CallSlot(void* object, int slot, Args... args)
{
    using Function = Result (*)(void*, Args...);
    // The first word of the object is the pointer to its method table. This relies on the
    // platform's usual class layout, and the pointer passed in must already be that of the wanted
    // interface.
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<Function>(table[slot])(object, args...);
}

class CountedObject final : public FObject
{
public:
    // Only a reference is kept, so the flag has to outlive the object.
    explicit CountedObject(bool& destroyed) : destroyed(destroyed) {}
    ~CountedObject() override { destroyed = true; }
    const char* isA() const override { return "CountedObject"; }
    bool isTypeOf(const char* name, bool askBaseClass = true) const override
    {
        // Tests its own name first and then hands the question to the parent class, unless the
        // caller asked for this class alone.
        return IsClassName(name, "CountedObject") || (askBaseClass && FObject::isTypeOf(name, true));
    }

private:
    bool& destroyed;
};

} // namespace

TEST(Vst3InterfacesTest, IdentifiersAreTheirWordsMostSignificantByteFirst)
{
    struct Case
    {
        const InterfaceId* id;
        const char* hex;
    };
    const Case cases[] = {
        {&kFUnknownIid, "0000000000000000C000000000000046"},
        {&kIComponentIid, "E831FF31F2D54301928EBBEE25697802"},
        {&kIAudioProcessorIid, "42043F99B7DA453CA569E79D9AAEC33D"},
        {&kIEditControllerIid, "DCD7BBE37742448DA874AACC979C759E"},
        {&kIPluginFactory2Iid, "0007B650F24B4C0BA464EDB9F00B2ABB"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(Hex(*c.id), c.hex);
    }
    EXPECT_TRUE(IsSameId(kIComponentIid.bytes, kIComponentIid));
    EXPECT_FALSE(IsSameId(kIComponentIid.bytes, kIAudioProcessorIid));
    EXPECT_FALSE(IsSameId(nullptr, kIComponentIid));
}

TEST(Vst3InterfacesTest, ResultCodesHaveTheirNonWindowsValues)
{
    EXPECT_EQ(kNoInterface, -1);
    EXPECT_EQ(kResultOk, 0);
    // Success and a true answer share the value 0, so false is a separate nonzero code and a plain
    // test for nonzero would read it as failure.
    EXPECT_EQ(kResultTrue, 0);
    EXPECT_EQ(kResultFalse, 1);
    EXPECT_EQ(kInvalidArgument, 2);
    EXPECT_EQ(kNotImplemented, 3);
    EXPECT_EQ(kInternalError, 4);
}

TEST(Vst3InterfacesTest, ObjectCountsReferencesAndFreesOnTheLastRelease)
{
    bool destroyed = false;
    auto* object = new CountedObject(destroyed);
    EXPECT_EQ(object->GetReferenceCount(), 1u);
    // A host holding the object as FUnknown calls the first three slots.
    void* unknown = nullptr;
    // Slot 0 is queryInterface, slot 1 addRef and slot 2 release. Reordering the virtual methods
    // would break these calls.
    ASSERT_EQ(CallSlot<tresult>(static_cast<FUnknown*>(object), 0, static_cast<const char*>(kFUnknownIid.bytes),
                                &unknown),
              kResultOk);
    EXPECT_EQ(unknown, static_cast<void*>(static_cast<FUnknown*>(object)));
    EXPECT_EQ(object->GetReferenceCount(), 2u);
    EXPECT_EQ(CallSlot<uint32_t>(unknown, 1), 3u);
    EXPECT_EQ(CallSlot<uint32_t>(unknown, 2), 2u);

    // Starts with a non-null value, so the null found afterwards proves that a failed query clears
    // its output.
    void* none = &destroyed;
    EXPECT_EQ(object->queryInterface(kIComponentIid.bytes, &none), kNoInterface);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(object->GetReferenceCount(), 2u);

    // Two references remain, one from creation and one from the first query, so the object must
    // survive this release.
    EXPECT_EQ(object->release(), 1u);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(object->release(), 0u);
    EXPECT_TRUE(destroyed);
}

TEST(Vst3InterfacesTest, ClassNameQueriesAskBaseClassesOnlyWhenTold)
{
    bool destroyed = false;
    auto* object = new CountedObject(destroyed);
    EXPECT_STREQ(object->isA(), "CountedObject");
    EXPECT_TRUE(object->isTypeOf("CountedObject", false));
    EXPECT_TRUE(object->isTypeOf("FObject", true));
    EXPECT_FALSE(object->isTypeOf("FObject", false));
    EXPECT_FALSE(object->isTypeOf("EditController", true));
    EXPECT_FALSE(object->isTypeOf(nullptr, true));
    object->release();
}

TEST(Vst3InterfacesTest, TextFieldsArePaddedAndCut)
{
    char field[8];
    std::memset(field, 'x', sizeof field);
    CopyToField("abc", field, sizeof field);
    // The rest of the field is overwritten with zeros, leaving none of the earlier 'x' bytes.
    EXPECT_EQ(std::string(field, sizeof field), std::string("abc\0\0\0\0\0", 8));
    CopyToField("abcdefghij", field, sizeof field);
    // Eight bytes hold seven characters and the terminator, so the text is cut after "g".
    EXPECT_EQ(std::string(field, sizeof field), std::string("abcdefg\0", 8));

    String128 text;
    CopyToString(std::u16string(200, u'a'), text);
    // The same rule for 128 units: 200 characters are cut to 127 and the last unit stays 0.
    EXPECT_EQ(ReadString(text).size(), 127u);
    EXPECT_EQ(text[127], 0);
    CopyToString(u"Bypass", text);
    EXPECT_EQ(ReadString(text), u"Bypass");
    const TChar unterminated[3] = {u'a', u'b', u'c'};
    // With no terminator in the array, the length passed in ends the read.
    EXPECT_EQ(ReadString(unterminated, 3), u"abc");
    EXPECT_TRUE(ReadString(nullptr).empty());
}

} // namespace corvale::platform::vst3
