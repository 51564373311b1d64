#include "HostsTestSupport.h"

#include "hosts/aax/YAAXDispatch.h"
#include "hosts/aax/YAudioPluginAAXAdapter.h"
#include "hosts/YHostMessageThread.h"
#include "hosts/YPluginDispatch.h"
#include "hosts/vst2/YVST2Dispatch.h"
#include "hosts/vst3/YVST3Dispatch.h"
#include "module/YModule.h"
#include "plugin/YAudioPluginInterface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace corvale
{
namespace
{

using test::HostTestPlugin;
using test::MessageBoxCapture;

// The least adapter: it attaches the plug-in it is given.
class AttachingAdapter final : public YAudioPluginInterface
{
public:
    explicit AttachingAdapter(std::unique_ptr<YAudioPlugin> plugin) { AttachPlugin(plugin.release(), YString("TEST")); }
    void BeginEdit(int32_t) override {}
    void PerformEdit(int32_t, double) override {}
    void EndEdit(int32_t) override {}
    void GenerateMIDIEvent(int32_t, const uint8_t (&)[4], intptr_t) override {}
};

// What the factory saw of the creation record, and how it fails when told to.
struct FactoryProbe
{
    enum Failure
    {
        kNone,
        kFramework,
        kOther,
    };
    static inline Failure failure = kNone;
    static inline YPluginCreateInfo seen;
    static inline int32_t referencesSeen = -1;

    static YAudioPlugin* Create(const YPluginCreateInfo& record)
    {
        seen = record;
        referencesSeen = record.module != nullptr ? record.module->GetReferenceCount() : -1;
        if (failure == kFramework)
            throw YException(YString("no memory for reverbs"));
        if (failure == kOther)
            throw std::runtime_error("not a framework error");
        return new HostTestPlugin(record);
    }
};

// A plug-in that counts the steps of its making and going (construction, the definition of its
// parameters, destruction) that ran without the message lock held on their thread.
class LockNotingPlugin final : public HostTestPlugin
{
public:
    explicit LockNotingPlugin(const YPluginCreateInfo& record) : HostTestPlugin(record) { Note(); }
    ~LockNotingPlugin() override { Note(); }
    void DefineParameters() override
    {
        Note();
        HostTestPlugin::DefineParameters();
    }

    static YAudioPlugin* Create(const YPluginCreateInfo& record) { return new LockNotingPlugin(record); }
    static void Note()
    {
        ++steps;
        if (!YHostMessageThread::IsLockHeldHere())
            ++stepsOutsideLock;
    }

    static inline std::atomic<int32_t> steps{0};
    static inline std::atomic<int32_t> stepsOutsideLock{0};
};

intptr_t AnsweringVst2Host(platform::vst2::Effect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == platform::vst2::kHostVersion ? 2400 : 0;
}

class YPluginDispatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = SetProductPluginFactory(&FactoryProbe::Create);
        FactoryProbe::failure = FactoryProbe::kNone;
        FactoryProbe::seen = {};
        FactoryProbe::referencesSeen = -1;
        modulesBefore = YModuleCount();
    }
    void TearDown() override
    {
        SetProductPluginFactory(previous);
        EXPECT_EQ(YModuleCount(), modulesBefore);
    }

    static AttachingAdapter* Dispatch(const char* name = "Corvale")
    {
        return DispatchCreateInstance(name, "Reverb", "Test Plugin main", [](std::unique_ptr<YAudioPlugin> plugin) {
            return new AttachingAdapter(std::move(plugin));
        });
    }

    YProductPluginFactory previous = nullptr;
    int32_t modulesBefore = 0;
};

TEST_F(YPluginDispatchTest, TheFactoryGetsTheRecordAndTheAdapterTheHeldModule)
{
    MessageBoxCapture boxes;
    AttachingAdapter* adapter = Dispatch();
    ASSERT_NE(adapter, nullptr);
    ASSERT_NE(FactoryProbe::seen.module, nullptr);
    EXPECT_EQ(FactoryProbe::seen.productName, YString("Corvale"));
    EXPECT_EQ(FactoryProbe::seen.category, YString("Reverb"));
    // While the factory runs the dispatch holds the module; afterwards only the adapter does.
    EXPECT_EQ(FactoryProbe::referencesSeen, 1);
    YModule* module = FactoryProbe::seen.module;
    EXPECT_EQ(module->GetReferenceCount(), 1);
    EXPECT_EQ(adapter->GetAttachedPlugin()->GetModule(), module);

    // A second instance finds the same module.
    AttachingAdapter* second = Dispatch();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(FactoryProbe::seen.module, module);
    EXPECT_EQ(module->GetReferenceCount(), 2);
    EXPECT_EQ(YModuleCount(), modulesBefore + 1);
    delete second;
    EXPECT_EQ(module->GetReferenceCount(), 1);
    delete adapter;
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(YPluginDispatchTest, ALongProductNameIsCarriedWhole)
{
    const std::string name(75, 'q');
    AttachingAdapter* adapter = Dispatch(name.c_str());
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(FactoryProbe::seen.productName, YString(name.c_str()));
    EXPECT_EQ(FactoryProbe::seen.module->GetName(), YString(name.c_str()));
    delete adapter;
}

TEST_F(YPluginDispatchTest, FailuresGiveNoInstanceAndLeaveNoModule)
{
    struct Case
    {
        FactoryProbe::Failure failure;
        bool installed;
        const char* message; // the warning shown, or null for none
    };
    const Case cases[] = {
        {FactoryProbe::kFramework, true, "Could not create plugin Corvale.\n\nError: no memory for reverbs"},
        {FactoryProbe::kOther, true, nullptr},
        {FactoryProbe::kNone, false, "Could not create plugin Corvale.\n\nError: The product's plug-in factory is not installed."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(&c - cases));
        FactoryProbe::failure = c.failure;
        SetProductPluginFactory(c.installed ? &FactoryProbe::Create : nullptr);
        MessageBoxCapture boxes;
        EXPECT_EQ(Dispatch(), nullptr);
        if (c.message != nullptr)
        {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0], c.message);
        }
        else
        {
            EXPECT_TRUE(boxes.shown.empty());
        }
        EXPECT_EQ(YModuleCount(), modulesBefore);
    }
}

TEST_F(YPluginDispatchTest, AnAdapterThatThrowsDeletesThePlugin)
{
    bool reached = false;
    AttachingAdapter* adapter = DispatchCreateInstance("Corvale", "Reverb", "Test Plugin main",
                                                       [&](std::unique_ptr<YAudioPlugin> plugin) -> AttachingAdapter* {
                                                           reached = plugin != nullptr;
                                                           throw std::runtime_error("adapter failed");
                                                       });
    EXPECT_TRUE(reached);
    EXPECT_EQ(adapter, nullptr);
}

// Every host's dispatch makes the product's plug-in under the message lock, the AAX plug-in
// information's passing instance as well, and every host's release destroys it under the lock:
// the GUI tick, which runs the events of a plug-in's set-ups, never meets one half made or half
// gone. Before, the AAX information made, initialised and destroyed its instance outside the lock,
// beside the ticks of the message thread that another instance started.
TEST_F(YPluginDispatchTest, EveryHostMakesAndDestroysThePluginUnderTheMessageLock)
{
    SetProductPluginFactory(&LockNotingPlugin::Create);
    const auto check = [](const char* host, const auto& makeAndDestroy) {
        SCOPED_TRACE(host);
        LockNotingPlugin::steps = 0;
        LockNotingPlugin::stepsOutsideLock = 0;
        makeAndDestroy();
        EXPECT_GE(LockNotingPlugin::steps.load(), 3);
        EXPECT_EQ(LockNotingPlugin::stepsOutsideLock.load(), 0);
    };
    check("VST2", [] {
        platform::vst2::Effect* effect = CreateVST2Effect(&AnsweringVst2Host, "Corvale", "Reverb", 1);
        ASSERT_NE(effect, nullptr);
        effect->dispatcher(effect, platform::vst2::kEffClose, 0, 0, nullptr, 0.0f);
    });
    check("VST3", [] {
        platform::vst3::FUnknown* instance = YVST3DispatchCreateInstance(nullptr, "Corvale", "Reverb");
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->release(), 0u);
    });
    check("AAX", [] {
        YAudioPluginAAXAdapter* adapter = YAAXDispatchCreateInstance("Corvale", "Reverb");
        ASSERT_NE(adapter, nullptr);
        EXPECT_EQ(adapter->Release(), 0u);
    });
    check("AAX plug-in information", [] {
        YAAXPluginInformation information;
        EXPECT_TRUE(YAAXDispatchGetPluginInformation("Corvale", "Reverb", &information));
    });
    EXPECT_FALSE(YHostMessageThread::IsRunning());
}

} // namespace
} // namespace corvale
