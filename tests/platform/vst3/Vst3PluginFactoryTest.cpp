/*
 * Checks the plug-in factory with one registered class, from listing it to creating instances and
 * sharing one factory across the process. BuildFactory fills the records and registers
 * CreateController, which createInstance runs when the class id matches. A counter shows whether a
 * creation took place, even when the caller receives no object. Factories and instances are
 * reference counted, so each test has to give back what it took.
 */
#include "platform/vst3/Vst3EditController.h"
#include "platform/vst3/Vst3PluginFactory.h"
#include "platform/vst3/Vst3Text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace corvale::platform::vst3
{
namespace
{

// Sixteen id characters and the literal's terminator; comparisons use only the first 16 bytes.
const char kClassId[17] = "dFnQpaorCoRvCoRv";
// Keeps counting across tests, so a check compares it with a value read just before the call.
int created = 0;

FUnknown* CreateController(void* context)
{
    ++created;
    // The class is registered with a null context, so any other value arriving here makes the
    // creation fail.
    if (context != nullptr)
        return nullptr;
    // Converts through IEditController to reach that interface's FUnknown base.
    return static_cast<IEditController*>(new EditControllerEx1);
}

PClassInfo2 MakeClass()
{
    PClassInfo2 info{};
    std::memcpy(info.cid, kClassId, sizeof(TUID));
    info.cardinality = kManyInstances;
    CopyToField("Audio Module Class", info.category, sizeof info.category);
    CopyToField("Corvale", info.name, sizeof info.name);
    CopyToField("Fx|Reverb", info.subCategories, sizeof info.subCategories);
    CopyToField("VST 3.6.5", info.sdkVersion, sizeof info.sdkVersion);
    return info;
}

PluginFactory* BuildFactory()
{
    PFactoryInfo info{};
    CopyToField("Quenfold", info.vendor, sizeof info.vendor);
    info.flags = kUnicode;
    auto* factory = new PluginFactory(info);
    factory->RegisterClass(MakeClass(), CreateController, nullptr);
    // The caller receives the factory's first reference and has to release it.
    return factory;
}

} // namespace

TEST(Vst3PluginFactoryTest, ListsItsClassThroughBothRecordKinds)
{
    PluginFactory* factory = BuildFactory();
    PFactoryInfo info{};
    EXPECT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Quenfold");
    EXPECT_EQ(info.flags, 16);
    EXPECT_EQ(factory->countClasses(), 1);

    PClassInfo plain{};
    EXPECT_EQ(factory->getClassInfo(0, &plain), kResultOk);
    EXPECT_EQ(std::memcmp(plain.cid, kClassId, 16), 0);
    EXPECT_EQ(plain.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(plain.category, "Audio Module Class");
    EXPECT_STREQ(plain.name, "Corvale");
    PClassInfo2 extended{};
    EXPECT_EQ(factory->getClassInfo2(0, &extended), kResultOk);
    EXPECT_STREQ(extended.subCategories, "Fx|Reverb");
    EXPECT_STREQ(extended.sdkVersion, "VST 3.6.5");
    EXPECT_NE(factory->getClassInfo(1, &plain), kResultOk);
    EXPECT_NE(factory->getClassInfo2(-1, &extended), kResultOk);

    void* asked = nullptr;
    EXPECT_EQ(factory->queryInterface(kIPluginFactory2Iid.bytes, &asked), kResultOk);
    EXPECT_EQ(asked, static_cast<void*>(static_cast<IPluginFactory2*>(factory)));
    // Returns the reference added by the successful query and leaves the one from BuildFactory.
    EXPECT_EQ(factory->release(), 1u);
    EXPECT_EQ(factory->queryInterface(kIComponentIid.bytes, &asked), kNoInterface);
    EXPECT_EQ(asked, nullptr);
    factory->release();
}

TEST(Vst3PluginFactoryTest, CreateInstanceAnswersTheAskedInterfaceOrNothing)
{
    PluginFactory* factory = BuildFactory();
    void* obj = nullptr;
    EXPECT_EQ(factory->createInstance(kClassId, kIEditControllerIid.bytes, &obj), kResultOk);
    ASSERT_NE(obj, nullptr);
    // The factory's own reference is gone: one release frees the instance (the leak checker
    // reports otherwise).
    auto* controller = static_cast<IEditController*>(obj);
    // The caller holds the only reference after createInstance, so addRef gives 2 and two releases
    // follow.
    EXPECT_EQ(controller->addRef(), 2u);
    controller->release();
    controller->release();

    const int before = created;
    // Points at something non-null, so the failing call has to clear it visibly.
    obj = &obj;
    EXPECT_EQ(factory->createInstance(kClassId, kIComponentIid.bytes, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    // The object is created before it is asked for the interface, so the counter rises although
    // nothing is returned.
    EXPECT_EQ(created, before + 1);
    obj = &obj;
    EXPECT_EQ(factory->createInstance("0123456789abcdef", kIEditControllerIid.bytes, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    // An unknown class id is turned down before any object is made.
    EXPECT_EQ(created, before + 1);
    factory->release();
}

TEST(Vst3PluginFactoryTest, ProcessFactoryIsSharedUntilItsLastRelease)
{
    // A factory left over from elsewhere would upset the counts below, so the test stops here if
    // there is one.
    ASSERT_EQ(PluginFactory::PeekProcessFactory(), nullptr);
    PluginFactory* first = PluginFactory::GetProcessFactory(BuildFactory);
    PluginFactory* second = PluginFactory::GetProcessFactory(BuildFactory);
    EXPECT_EQ(first, second);
    // Each GetProcessFactory call added a reference, so two calls and this addRef make 3.
    EXPECT_EQ(first->addRef(), 3u);
    first->release();
    EXPECT_EQ(second->release(), 1u);
    // Peeking takes no reference, which is why the next release is the one that reaches 0.
    EXPECT_EQ(PluginFactory::PeekProcessFactory(), first);
    EXPECT_EQ(first->release(), 0u);
    EXPECT_EQ(PluginFactory::PeekProcessFactory(), nullptr);

    // The last release also cleared the shared pointer, so this call builds a new factory.
    PluginFactory* again = PluginFactory::GetProcessFactory(BuildFactory);
    EXPECT_EQ(again->countClasses(), 1);
    again->release();
    EXPECT_EQ(PluginFactory::PeekProcessFactory(), nullptr);
}

} // namespace corvale::platform::vst3
