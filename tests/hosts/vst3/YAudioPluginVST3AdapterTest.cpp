/*
 * Drives a plug-in instance through its VST3 interfaces as a host would, and checks what the host,
 * the plug-in and the adapter see afterwards. The fixture installs a product factory that builds a
 * test plug-in, creates the object through the module's factory and holds counted interface
 * pointers until Destroy gives them back. A typical test runs Create, then StartProcessing, then
 * Process with lists of parameter points or events, and reads the results through the controller,
 * the plug-in or the adapter. The choice of plug-in is static state shared between tests: it has
 * to be set before Create, and SetUp resets it. TearDown destroys the instance first and then
 * checks that no module, factory or message thread is left.
 */
#include "hosts/HostsTestSupport.h"
#include "hosts/Vst3TestHost.h"

#include "core/threads/YScopedLock.h"

#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/YHostMessageThread.h"
#include "hosts/YPluginDispatch.h"
#include "hosts/vst3/YVST3Dispatch.h"
#include "io/xml/YXMLNode.h"
#include "module/YGuiTimer.h"
#include "module/YModule.h"
#include "platform/vst3/Vst3PluginFactory.h"
#include "plugin/AutomationTestSupport.h"
#include "support/FakeClock.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace corvale
{
namespace audio_plugin_vst3_adapter_test
{
namespace
{

namespace vst3 = platform::vst3;
using namespace test::vst3host;

// Handed to HostTestPlugin as its own parameters. The count the host sees is larger, so tests ask
// GetAutomatableCount for the exact number.
constexpr int32_t kParameterCount = 4;
// Both the block size announced in setupProcessing and the length of the test's channel buffers,
// so a block of up to 4096 samples fits in either.
constexpr int32_t kMaxBlock = 4096;

// Which plug-in the product factory makes for the next instance.
struct ProductChoice
{
    // Read while an instance is being created; changing it after Create leaves the existing
    // instance as it was.
    static inline bool midi = false;
    // Used for MidiTestPlugin alone; the other plug-in is made without it.
    static inline int32_t inputBuses = 1;
    // A borrowed pointer to the newest plug-in. The fixture copies it straight after
    // createInstance, before another creation can replace it.
    static inline YAudioPlugin* last = nullptr;

    // Installed through SetProductPluginFactory, so the adapter's creation path ends here instead
    // of in the product's own plug-in.
    static YAudioPlugin* Create(const YPluginCreateInfo& record)
    {
        // The two branches have unrelated pointer types as far as the conditional operator is
        // concerned, so one is cast to the base to give them a common type.
        YAudioPlugin* plugin = midi ? static_cast<YAudioPlugin*>(new MidiTestPlugin(record, inputBuses))
                                    : new test::HostTestPlugin(record, kParameterCount);
        last = plugin;
        return plugin;
    }
};

// Returns a counted reference that the caller has to release, or null when the object refuses the
// interface. Nothing ties the template argument to the id: a mismatched pair compiles and yields a
// wrongly typed pointer.
template <typename Interface>
Interface* Query(vst3::FUnknown* object, const vst3::InterfaceId& id)
{
    void* found = nullptr;
    if (object->queryInterface(id.bytes, &found) != vst3::kResultOk)
        return nullptr;
    // Valid because the void pointer was written for exactly the interface asked for; a cast
    // between two different interfaces of the object would need an adjustment that void* cannot
    // give.
    return static_cast<Interface*>(found);
}

// Copies the text, so a result stays usable after the host buffer it came from is filled again.
std::u16string Text(const vst3::TChar* text)
{
    return std::u16string(vst3::ReadString(text));
}

// One instance made the way a host makes it: through the module's factory, seen only through
// its interfaces.
class YAudioPluginVST3AdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Keeps the factory that was installed before, so that TearDown can put it back for other
        // tests in the same process.
        previous = SetProductPluginFactory(&ProductChoice::Create);
        ProductChoice::midi = false;
        ProductChoice::inputBuses = 1;
        // A baseline rather than an assumed zero: TearDown checks that the test gave back what it
        // took, whatever else was alive before.
        modulesBefore = YModuleCount();
    }

    void TearDown() override
    {
        // Has to come before the checks, since the module count and the message thread depend on
        // the instance being gone. It does nothing when the test destroyed the instance itself or
        // never made one.
        Destroy();
        SetProductPluginFactory(previous);
        EXPECT_EQ(YModuleCount(), modulesBefore);
        // Peeks instead of calling YVST3GetPluginFactory, which would make a factory and so defeat
        // the check.
        EXPECT_EQ(vst3::PluginFactory::PeekProcessFactory(), nullptr);
        // The last instance stopped the message thread.
        EXPECT_FALSE(YHostMessageThread::IsRunning());
    }

    // Pass false to look at the object before initialize, or to call initialize with other
    // arguments. The ASSERT macros return from this helper alone, which is why it returns void; a
    // failure here is recorded but does not by itself stop the calling test.
    void Create(bool initialise = true)
    {
        vst3::IPluginFactory* factory = YVST3GetPluginFactory();
        ASSERT_NE(factory, nullptr);
        void* object = nullptr;
        ASSERT_EQ(factory->createInstance(kVST3ClassId, vst3::kIComponentIid.bytes, &object), vst3::kResultOk);
        // The instance does not depend on this reference, and holding on to it would leave a
        // process factory behind for TearDown to find.
        factory->release();
        // The object was requested under the IComponent id, so the pointer already has this type.
        component = static_cast<vst3::IComponent*>(object);
        // createInstance has just run ProductChoice::Create, so the last plug-in made is the one
        // inside this instance.
        plugin = ProductChoice::last;
        // Reaches past the interfaces for state a host cannot see. The cast adds no reference, so
        // this pointer lives no longer than component does.
        adapter = static_cast<YAudioPluginVST3Adapter*>(component);
        // Each of these queries adds a reference to the same object; with the one from
        // createInstance that makes three to give back.
        processor = Query<vst3::IAudioProcessor>(component, vst3::kIAudioProcessorIid);
        controller = Query<vst3::IEditController>(component, vst3::kIEditControllerIid);
        ASSERT_NE(processor, nullptr);
        ASSERT_NE(controller, nullptr);
        if (initialise)
        {
            ASSERT_EQ(component->initialize(&application), vst3::kResultOk);
        }
    }

    // Safe to call twice, with a null component marking that there is nothing left to do. Tests
    // that need to look at the shutdown call it early, and TearDown calls it again.
    void Destroy()
    {
        if (component == nullptr)
            return;
        // terminate comes while the references are still held, because the last release destroys
        // the object it is called on.
        component->terminate();
        processor->release();
        controller->release();
        // Released last, so that a zero here shows that the test, its queries and the adapter's
        // own work left no reference behind.
        EXPECT_EQ(component->release(), 0u);
        // The other pointers keep their old values, so after Destroy nothing may go through
        // processor, controller, adapter or plugin.
        component = nullptr;
    }

    // Follows the order a VST3 host uses: the set-up is given while the component is inactive,
    // then it is activated, then processing starts.
    void StartProcessing(double rate = 48000.0)
    {
        vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kMaxBlock, rate};
        ASSERT_EQ(processor->setupProcessing(setup), vst3::kResultOk);
        ASSERT_EQ(component->setActive(1), vst3::kResultOk);
        ASSERT_EQ(processor->setProcessing(1), vst3::kResultOk);
    }

    // One stereo block of n samples through the host's buffers.
    void Process(int32_t n, vst3::IParameterChanges* changes = nullptr, vst3::IEventList* events = nullptr,
                 vst3::IEventList* outputEvents = nullptr, vst3::ProcessContext* context = nullptr)
    {
        // Refills the buffers before the block, so the input is a constant 0.25 and old output
        // cannot be mistaken for new.
        for (int c = 0; c < 2; ++c)
        {
            // Sized for the largest block whatever n is, so a block's length never decides whether
            // its buffers are long enough.
            inputs[c].assign(size_t(kMaxBlock), 0.25f);
            outputs[c].assign(size_t(kMaxBlock), 0.0f);
            // Taken after assign, which may move the storage and leave earlier pointers dangling.
            inputPointers[c] = inputs[c].data();
            outputPointers[c] = outputs[c].data();
        }
        ProcessPrepared(n, changes, events, outputEvents, context);
    }

    // The same with the buffers as they are (no allocation: for realtime checks).
    void ProcessPrepared(int32_t n, vst3::IParameterChanges* changes = nullptr, vst3::IEventList* events = nullptr,
                         vst3::IEventList* outputEvents = nullptr, vst3::ProcessContext* context = nullptr)
    {
        // The bus records live on the stack of this call, so they are valid during process and not
        // after it.
        vst3::AudioBusBuffers in{};
        in.numChannels = 2;
        // Uses the channel pointers as they stand. Process sets them; a test that calls this
        // method directly has to fill them first.
        in.channelBuffers32 = inputPointers;
        vst3::AudioBusBuffers out{};
        out.numChannels = 2;
        out.channelBuffers32 = outputPointers;
        // Value-initialised, so the fields not set below are null or zero rather than stray stack
        // contents.
        vst3::ProcessData data{};
        data.processMode = vst3::kRealtime;
        data.symbolicSampleSize = vst3::kSample32;
        // May be zero: the host then passes parameter points without audio, as a flush does.
        data.numSamples = n;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        data.inputParameterChanges = changes;
        data.inputEvents = events;
        data.outputEvents = outputEvents;
        data.processContext = context;
        EXPECT_EQ(processor->process(data), vst3::kResultOk);
    }

    // Returns the bytes as the host would store them, which lets tests compare two states byte for
    // byte.
    std::vector<uint8_t> SaveState()
    {
        MemoryStream stream;
        EXPECT_EQ(component->getState(&stream), vst3::kResultOk);
        // The state has to arrive in one write. A host stream that saw several would be left with
        // part of a state if a later one failed.
        EXPECT_EQ(stream.writeCalls, 1);
        return stream.bytes;
    }

    YProductPluginFactory previous = nullptr;
    int32_t modulesBefore = 0;
    // Application and handler are fixture members, and TearDown runs before members are destroyed,
    // so both are still there while the instance shuts down.
    HostApplication application{u"Test Host"};
    // Not connected by Create. A test that wants to see edits or restart requests passes it to
    // setComponentHandler itself.
    ComponentHandler handler;
    // Holds one counted reference; null means that no instance exists.
    vst3::IComponent* component = nullptr;
    vst3::IAudioProcessor* processor = nullptr;
    vst3::IEditController* controller = nullptr;
    // Borrowed, the same object as component under its concrete type.
    YAudioPluginVST3Adapter* adapter = nullptr;
    // Borrowed: the fixture never deletes it and uses it while the instance is alive.
    YAudioPlugin* plugin = nullptr;
    std::vector<float> inputs[2];
    std::vector<float> outputs[2];
    // The arrays of channel pointers that the bus records refer to, one entry for left and one for
    // right.
    float* inputPointers[2] = {};
    float* outputPointers[2] = {};
};

// Three references are taken on one factory, two by the getter and one by the query. Only after
// all three are given back may the count read zero, and the next getter call must still produce a
// working factory.
TEST_F(YAudioPluginVST3AdapterTest, FactoryListsOneClassAndSharesItselfUntilReleased)
{
    vst3::IPluginFactory* first = YVST3GetPluginFactory();
    vst3::IPluginFactory* second = YVST3GetPluginFactory();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    auto* factory2 = Query<vst3::IPluginFactory2>(first, vst3::kIPluginFactory2Iid);
    ASSERT_NE(factory2, nullptr);
    EXPECT_EQ(first->countClasses(), 1);
    vst3::PFactoryInfo info{};
    EXPECT_EQ(first->getFactoryInfo(&info), vst3::kResultOk);
    EXPECT_STREQ(info.vendor, "Quenfold");
    EXPECT_EQ(info.flags, 16);
    vst3::PClassInfo2 record{};
    EXPECT_EQ(factory2->getClassInfo2(0, &record), vst3::kResultOk);
    // The class id is 16 raw bytes with no terminator, so it is compared by length and not as a
    // string.
    EXPECT_EQ(std::memcmp(record.cid, "dFnQpaorCoRvCoRv", 16), 0);
    EXPECT_EQ(record.cardinality, 2147483647);
    EXPECT_STREQ(record.category, "Audio Module Class");
    EXPECT_STREQ(record.name, "Corvale");
    EXPECT_EQ(record.classFlags, 0u);
    EXPECT_STREQ(record.subCategories, "Fx|Reverb");
    EXPECT_STREQ(record.vendor, "");
    EXPECT_STREQ(record.version, "3.1");
    EXPECT_STREQ(record.sdkVersion, "VST 3.6.5");
    factory2->release();
    second->release();
    // The last of the three references. If the query for the second interface had kept its own
    // count, the zero would come too early or not at all.
    EXPECT_EQ(first->release(), 0u);

    // Asks again after the count has reached zero, so a pointer to the destroyed factory must not
    // have been kept.
    vst3::IPluginFactory* again = YVST3GetPluginFactory();
    EXPECT_EQ(again->countClasses(), 1);
    again->release();
    // Called twice in a row: a repeated call has to succeed as the first does.
    EXPECT_TRUE(YVST3ModuleCall());
    EXPECT_TRUE(YVST3ModuleCall());
}

// Works on an instance that was never initialised, since a host may query interfaces before it
// calls initialize.
TEST_F(YAudioPluginVST3AdapterTest, OneObjectAnswersEveryInterfaceButTheConnectionPoint)
{
    Create(false);
    struct Case
    {
        const vst3::InterfaceId* id;
        bool answered;
    };
    const Case cases[] = {{&vst3::kFUnknownIid, true},        {&vst3::kIPluginBaseIid, true},
                          {&vst3::kIComponentIid, true},       {&vst3::kIAudioProcessorIid, true},
                          {&vst3::kIEditControllerIid, true},  {&vst3::kIEditController2Iid, true},
                          {&vst3::kIUnitInfoIid, true},        {&vst3::kIMidiMappingIid, true},
                          {&vst3::kIInfoListenerIid, true},    {&vst3::kIConnectionPointIid, false},
                          {&vst3::kIPluginFactoryIid, false}};
    for (const auto& c : cases)
    {
        // Starts as a non-null pointer, its own address. A refused query therefore has to write
        // null itself; leaving the argument untouched would fail the check below.
        void* found = &found;
        const vst3::tresult answer = component->queryInterface(c.id->bytes, &found);
        EXPECT_EQ(answer, c.answered ? vst3::kResultOk : vst3::kNoInterface);
        // The pointer and the result code have to agree, because hosts test one or the other.
        EXPECT_EQ(found != nullptr, c.answered);
        if (found != nullptr)
            static_cast<vst3::FUnknown*>(found)->release();
    }
    // Creating an instance is enough to start the message thread; initialize has not run here.
    EXPECT_TRUE(YHostMessageThread::IsRunning());
    // The host's component, processor and controller references share one count.
    EXPECT_EQ(adapter->GetReferenceCount(), 3u);
    EXPECT_STREQ(adapter->isA(), "YAudioPluginVST3Adapter");
    for (const char* name : {"YAudioPluginVST3Adapter", "EditControllerEx1", "EditController", "ComponentBase", "FObject"})
        EXPECT_TRUE(adapter->isTypeOf(name, true)) << name;
    // With false the question is about the class itself. The same name is accepted in the loop
    // above, where true lets base classes count.
    EXPECT_FALSE(adapter->isTypeOf("EditControllerEx1", false));
    vst3::TUID classId{};
    // Component and controller are one object, so there is no second class for the host to create.
    EXPECT_EQ(component->getControllerClassId(classId), vst3::kNotImplemented);
    EXPECT_EQ(controller->createView("editor"), nullptr);
}

TEST_F(YAudioPluginVST3AdapterTest, InitializeReadsTheHostNameOnceAndListsBusesAndParameters)
{
    Create();
    // The host's name is kept in texts[1] and the name of the plug-in format in texts[0].
    EXPECT_EQ(adapter->texts[1], u"Test Host");
    EXPECT_EQ(adapter->texts[0], "VST3");
    const int32_t parametersBefore = controller->getParameterCount();
    // Renames the host before a second initialize. The call has to succeed, yet must neither read
    // the name again nor append the parameters a second time.
    application.name = u"Other Host";
    EXPECT_EQ(component->initialize(&application), vst3::kResultOk);
    EXPECT_EQ(adapter->texts[1], u"Test Host");
    EXPECT_EQ(controller->getParameterCount(), parametersBefore);

    EXPECT_EQ(component->getBusCount(vst3::kAudio, vst3::kInput), 1);
    EXPECT_EQ(component->getBusCount(vst3::kAudio, vst3::kOutput), 1);
    // Taken from the plug-in's options rather than fixed, so the expected number of event buses
    // follows the plug-in.
    const bool takesMidi = (plugin->options.pluginFlags & YPluginOptions::kTakesMIDIInput) != 0;
    EXPECT_EQ(component->getBusCount(vst3::kEvent, vst3::kInput), takesMidi ? 1 : 0);
    EXPECT_EQ(component->getBusCount(vst3::kEvent, vst3::kOutput), 0);
    // A media type that is neither audio nor event has no buses.
    EXPECT_EQ(component->getBusCount(2, vst3::kInput), 0);
    vst3::BusInfo bus{};
    ASSERT_EQ(component->getBusInfo(vst3::kAudio, vst3::kOutput, 0, bus), vst3::kResultOk);
    EXPECT_EQ(bus.mediaType, vst3::kAudio);
    EXPECT_EQ(bus.direction, vst3::kOutput);
    EXPECT_EQ(bus.channelCount, 2);
    EXPECT_EQ(Text(bus.name), u"Out");
    EXPECT_EQ(bus.flags, vst3::kDefaultActive);
    // There is one output bus, so index 1 is the first that is out of range.
    EXPECT_EQ(component->getBusInfo(vst3::kAudio, vst3::kOutput, 1, bus), vst3::kResultFalse);
    EXPECT_EQ(component->activateBus(vst3::kAudio, vst3::kInput, 0, 0), vst3::kResultOk);
    // Activating a bus that does not exist fails, in contrast to the line above, where switching
    // an existing bus off succeeds.
    EXPECT_EQ(component->activateBus(vst3::kEvent, vst3::kOutput, 0, 1), vst3::kResultFalse);

    // The plug-in's host parameters (its own, then its macro controls), Bypass, then one channel
    // of MIDI controllers (it has inputs).
    const int32_t n = plugin->GetAutomatableCount();
    ASSERT_GE(n, kParameterCount);
    // The host list is n plug-in parameters, one Bypass and 130 controllers. If n were 12, for
    // example, the total would be 143, with Bypass at index 12 and controllers at 13 to 142.
    ASSERT_EQ(controller->getParameterCount(), n + 1 + 130);
    vst3::ParameterInfo info{};
    ASSERT_EQ(controller->getParameterInfo(0, info), vst3::kResultOk);
    EXPECT_EQ(info.id, 0u);
    EXPECT_EQ(Text(info.title), u"P0");
    EXPECT_EQ(info.stepCount, 0);
    EXPECT_EQ(info.defaultNormalizedValue, 0.5);
    EXPECT_EQ(info.flags, vst3::kCanAutomate);
    EXPECT_EQ(info.unitId, 0);
    // For the plug-in's own parameters the id is the index, up to and including the last one.
    // Hosts store ids in their projects, so this relation has to stay as it is.
    ASSERT_EQ(controller->getParameterInfo(n - 1, info), vst3::kResultOk);
    EXPECT_EQ(info.id, uint32_t(n - 1));
    EXPECT_EQ(Text(info.title), plugin->GetHostParameterName(n - 1, false).ToU16String());
    ASSERT_EQ(controller->getParameterInfo(n, info), vst3::kResultOk);
    // Bypass has a fixed id that does not depend on n, so its automation still fits when the
    // number of parameters changes.
    EXPECT_EQ(info.id, 32767u);
    EXPECT_EQ(Text(info.title), u"Bypass");
    EXPECT_EQ(info.stepCount, 1);
    EXPECT_EQ(info.flags, 65537);
    // Controller ids start at 10000, whatever the index: index n + 1 has id 10000, and index n +
    // 130 has 10129.
    ASSERT_EQ(controller->getParameterInfo(n + 1, info), vst3::kResultOk);
    EXPECT_EQ(info.id, 10000u);
    EXPECT_EQ(Text(info.title), u"MIDI CC 0");
    // Without the automate flag a host does not list the controllers among the parameters a user
    // can automate.
    EXPECT_EQ(info.flags, 0);
    ASSERT_EQ(controller->getParameterInfo(n + 130, info), vst3::kResultOk);
    EXPECT_EQ(info.id, 10129u);
    EXPECT_EQ(Text(info.title), u"MIDI CC 129");

    auto* units = Query<vst3::IUnitInfo>(component, vst3::kIUnitInfoIid);
    ASSERT_NE(units, nullptr);
    vst3::UnitInfo unit{};
    EXPECT_EQ(units->getUnitCount(), 1);
    ASSERT_EQ(units->getUnitInfo(0, unit), vst3::kResultOk);
    EXPECT_EQ(Text(unit.name), u"Root");
    EXPECT_EQ(unit.parentUnitId, -1);
    // This id links the unit to its program list; getProgramName below takes the same 32766 and
    // refuses 5.
    EXPECT_EQ(unit.programListId, 32766);
    vst3::ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), vst3::kResultOk);
    EXPECT_EQ(Text(list.name), u"Presets");
    EXPECT_EQ(list.programCount, 128);
    EXPECT_EQ(units->getProgramListInfo(1, list), vst3::kResultFalse);
    vst3::String128 name{};
    ASSERT_EQ(units->getProgramName(32766, 17, name), vst3::kResultOk);
    // The name is the program's number as text, so program 17 is called "17".
    EXPECT_EQ(Text(name), u"17");
    EXPECT_EQ(units->getProgramName(5, 17, name), vst3::kResultFalse);
    EXPECT_EQ(units->hasProgramPitchNames(32766, 0), vst3::kResultFalse);
    EXPECT_EQ(units->selectUnit(0), vst3::kResultOk);
    EXPECT_EQ(units->getSelectedUnit(), 0);
    units->release();

    // The largest value an unsigned 32-bit integer can hold.
    EXPECT_EQ(processor->getTailSamples(), 4294967295u);
    // The answer matches setupProcessing, which refuses 64-bit samples too.
    EXPECT_EQ(processor->canProcessSampleSize(vst3::kSample64), vst3::kResultFalse);
}

TEST_F(YAudioPluginVST3AdapterTest, InitializeWithoutHostApplicationLeavesTheNameEmpty)
{
    Create(false);
    // A host may pass no context. The call still succeeds, and the lists are built as usual.
    EXPECT_EQ(component->initialize(nullptr), vst3::kResultOk);
    EXPECT_TRUE(adapter->texts[1].IsEmpty());
    // More than the plug-in's own four, because Bypass and the controllers are present without a
    // host name as well.
    EXPECT_GT(controller->getParameterCount(), kParameterCount);
}

TEST_F(YAudioPluginVST3AdapterTest, InstrumentHasSixteenChannelsOfControllersAndEventBuses)
{
    // Both choices are set before Create, as the factory reads them while it makes the plug-in.
    ProductChoice::midi = true;
    ProductChoice::inputBuses = 0;
    Create();
    EXPECT_EQ(component->getBusCount(vst3::kAudio, vst3::kInput), 0);
    EXPECT_EQ(component->getBusCount(vst3::kEvent, vst3::kInput), 1);
    EXPECT_EQ(component->getBusCount(vst3::kEvent, vst3::kOutput), 1);
    vst3::BusInfo bus{};
    ASSERT_EQ(component->getBusInfo(vst3::kEvent, vst3::kOutput, 0, bus), vst3::kResultOk);
    EXPECT_EQ(Text(bus.name), u"Midi Out");
    EXPECT_EQ(bus.channelCount, 16);

    const int32_t parameterCount = controller->getParameterCount();
    // A plug-in with MIDI and no audio input gets controllers for 16 channels: 16 * 130 = 2080
    // entries after Bypass, instead of the 130 of the effect.
    EXPECT_EQ(parameterCount, plugin->GetAutomatableCount() + 1 + 16 * 130);
    bool found = false;
    // Searches by id instead of computing the index, so the order of the list can change without
    // breaking this check.
    for (int32_t i = 0; i < parameterCount; ++i)
    {
        vst3::ParameterInfo info{};
        controller->getParameterInfo(i, info);
        // Ids are grouped by channel: 10000 + 130 * 2 + 7 = 10267 is controller 7 on channel index
        // 2. The title counts channels from 1 and so says channel 3.
        if (info.id == 10000u + 130u * 2u + 7u)
        {
            found = true;
            EXPECT_EQ(Text(info.title), u"MIDI CC 7 channel 3");
        }
    }
    EXPECT_TRUE(found);
    auto* mapping = Query<vst3::IMidiMapping>(component, vst3::kIMidiMappingIid);
    ASSERT_NE(mapping, nullptr);
    vst3::ParamID id = 0;
    // The mapping has to name the same id as the parameter list, or the host would send the
    // controller to a parameter that does not exist.
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 2, 7, id), vst3::kResultOk);
    EXPECT_EQ(id, 10000u + 130u * 2u + 7u);
    // Bus index 3 does not change the answer: channel 0, controller 129 is 10000 + 129 = 10129.
    EXPECT_EQ(mapping->getMidiControllerAssignment(3, 0, 129, id), vst3::kResultOk);
    EXPECT_EQ(id, 10129u);
    // Controllers run from 0 to 129 and channels from 0 to 15, so 130 here and 16 below are the
    // first values refused.
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, 130, id), vst3::kResultFalse);
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 16, 1, id), vst3::kResultFalse);
    mapping->release();
}

TEST_F(YAudioPluginVST3AdapterTest, BusArrangementsWithinThePluginsChannelsAreAccepted)
{
    Create();
    // Set after Create, so the limit is read when the host asks for an arrangement and not when
    // the instance is made.
    plugin->options.maxChannelCount = 2;
    struct Case
    {
        std::vector<vst3::SpeakerArrangement> in;
        std::vector<vst3::SpeakerArrangement> out;
        vst3::tresult answer;
    };
    // An arrangement is a bit mask with one bit per speaker: 1 is one channel, 3 is two, 7 is
    // three and so above the limit of two. A bus with no speakers is refused, while an empty list,
    // meaning no bus on that side, is accepted.
    const Case cases[] = {
        {{1}, {3}, vst3::kResultOk},
        {{3}, {3}, vst3::kResultOk},
        {{7}, {3}, vst3::kResultFalse},
        {{3}, {7}, vst3::kResultFalse},
        {{0}, {3}, vst3::kResultFalse},
        {{3}, {0}, vst3::kResultFalse},
        {{}, {3}, vst3::kResultOk},
        {{3}, {}, vst3::kResultOk},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.in) + " " + testing::PrintToString(c.out));
        // The call takes pointers to non-const data, and the table is const, so it works on
        // copies.
        std::vector<vst3::SpeakerArrangement> in = c.in;
        std::vector<vst3::SpeakerArrangement> out = c.out;
        EXPECT_EQ(processor->setBusArrangements(in.data(), int32_t(in.size()), out.data(), int32_t(out.size())),
                  c.answer);
    }
    // Different widths on the two sides, one channel in and two out, so that an answer for the
    // wrong direction is noticed.
    vst3::SpeakerArrangement in = 1;
    vst3::SpeakerArrangement out = 3;
    ASSERT_EQ(processor->setBusArrangements(&in, 1, &out, 1), vst3::kResultOk);
    vst3::SpeakerArrangement read = 0;
    ASSERT_EQ(processor->getBusArrangement(vst3::kInput, 0, read), vst3::kResultOk);
    EXPECT_EQ(read, 1u);
    ASSERT_EQ(processor->getBusArrangement(vst3::kOutput, 0, read), vst3::kResultOk);
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(processor->getBusArrangement(vst3::kOutput, 1, read), vst3::kResultFalse);
    EXPECT_EQ(adapter->GetHostInputChannels(), 1);
    EXPECT_EQ(adapter->GetHostOutputChannels(), 2);
    vst3::BusInfo bus{};
    ASSERT_EQ(component->getBusInfo(vst3::kAudio, vst3::kInput, 0, bus), vst3::kResultOk);
    // The bus description follows the accepted arrangement instead of keeping the default of two
    // channels.
    EXPECT_EQ(bus.channelCount, 1);
}

TEST_F(YAudioPluginVST3AdapterTest, SetupProcessingTakesRatesAboveOneHundredOnly)
{
    Create();
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, 512, 44100.0};
    EXPECT_EQ(processor->setupProcessing(setup), vst3::kResultOk);
    EXPECT_EQ(plugin->GetHostSampleRate(), 44100.0);
    // Exactly 100 is not above the limit. The host still gets a success, but the plug-in stays at
    // 44100.
    setup.sampleRate = 100.0;
    EXPECT_EQ(processor->setupProcessing(setup), vst3::kResultOk);
    EXPECT_EQ(plugin->GetHostSampleRate(), 44100.0);
    // The rate is acceptable here and the sample size is not. The set-up is refused as a whole, so
    // 96000 must not get through.
    setup.sampleRate = 96000.0;
    setup.symbolicSampleSize = vst3::kSample64;
    EXPECT_EQ(processor->setupProcessing(setup), vst3::kResultFalse);
    EXPECT_EQ(plugin->GetHostSampleRate(), 44100.0);
    // The same 96000 with 32-bit samples is accepted, together with the offline mode.
    setup.symbolicSampleSize = vst3::kSample32;
    setup.processMode = vst3::kOffline;
    EXPECT_EQ(processor->setupProcessing(setup), vst3::kResultOk);
    EXPECT_TRUE(plugin->IsRenderingOffline());
    EXPECT_EQ(plugin->GetHostSampleRate(), 96000.0);
    EXPECT_EQ(component->setActive(1), vst3::kResultOk);
    // Activating an active component is answered with success, since hosts may repeat the call.
    EXPECT_EQ(component->setActive(1), vst3::kResultOk);
    EXPECT_EQ(component->setActive(0), vst3::kResultOk);
}

TEST_F(YAudioPluginVST3AdapterTest, ParameterPointsReachThePluginAndBypassItsSwitch)
{
    Create();
    StartProcessing();
    ParameterChanges changes;
    // The arguments are the parameter id, the sample offset in the block and the normalised value.
    // Offset 63 below is the last sample of a block of 64.
    changes.Add(1, 0, 0.8);
    changes.Add(2, 63, 0.1);
    // Out of range on purpose: 7.0 is clamped and reads back as 1.0.
    changes.Add(3, 10, 7.0);
    changes.Add(32767, 0, 1.0);
    Process(64, &changes);
    EXPECT_NEAR(controller->getParamNormalized(1), 0.8, 1e-9);
    EXPECT_NEAR(controller->getParamNormalized(2), 0.1, 1e-9);
    EXPECT_NEAR(controller->getParamNormalized(3), 1.0, 1e-9);
    EXPECT_TRUE(plugin->IsBypassed());
    EXPECT_EQ(controller->getParamNormalized(32767), 1.0);
    // A controller parameter holds no value of its own and reads zero.
    EXPECT_EQ(controller->getParamNormalized(10005), 0.0);

    ParameterChanges off;
    // Bypass needs more than one half: exactly 0.5 switches it off, in line with the text "Off"
    // for that value.
    off.Add(32767, 0, 0.5);
    Process(64, &off);
    EXPECT_FALSE(plugin->IsBypassed());
}

TEST_F(YAudioPluginVST3AdapterTest, HostValuesAreDroppedOnlyWhileTheirOwnValueIsSent)
{
    Create();
    StartProcessing();
    ASSERT_EQ(controller->setComponentHandler(&handler), vst3::kResultOk);
    // The host processes a block while the plug-in sends parameter 1: the host's point for 1 is
    // the echo, the point for 2 is the host's own automation.
    handler.onPerform = [&](vst3::ParamID, double) {
        // Runs inside PerformEdit, which is the moment a host may echo the value it is being sent.
        ParameterChanges changes;
        changes.Add(1, 0, 0.9);
        changes.Add(2, 0, 0.3);
        Process(32, &changes);
    };
    adapter->BeginEdit(1);
    // Tells the host 0.6 without setting the plug-in's parameter, so parameter 1 still has its
    // default afterwards.
    adapter->PerformEdit(1, 0.6);
    adapter->EndEdit(1);
    // Taken away before the checks, so later notifications do not run another block from inside
    // the handler.
    handler.onPerform = nullptr;
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"begin 1", "perform 1", "end 1"}));
    // Still the default 0.5: the echo of 0.9 was dropped. Parameter 2 came in the same block and
    // took its 0.3, so the filter works per parameter and not per block.
    EXPECT_NEAR(controller->getParamNormalized(1), 0.5, 1e-9);
    EXPECT_NEAR(controller->getParamNormalized(2), 0.3, 1e-9);

    // Once sent, the host's values of 1 pass again.
    ParameterChanges later;
    later.Add(1, 0, 0.9);
    Process(32, &later);
    EXPECT_NEAR(controller->getParamNormalized(1), 0.9, 1e-9);

    plugin->SetBypass(true);
    adapter->SendBypassAutomation();
    ASSERT_FALSE(handler.performed.empty());
    // Bypass automation goes out under its fixed id, with 1.0 for on.
    EXPECT_EQ(handler.performed.back(), (std::pair<vst3::ParamID, double>(32767, 1.0)));
    // Back to zero, so no parameter stays marked as being sent. One left behind would go on
    // dropping the host's values.
    EXPECT_EQ(plugin->GetSendingCount(), 0);
}

// A point of the host's is the value it holds: an edit in the editor back to the value the
// plug-in sent last reaches the host, and undoing it gives the host's point back, to the plug-in
// and the host alike. Points at the start of a block apply at once, later ones at their offset.
TEST_F(YAudioPluginVST3AdapterTest, AnEditAfterAHostPointReachesTheHostAndUndoesToThePoint)
{
    Create();
    StartProcessing();
    ASSERT_EQ(controller->setComponentHandler(&handler), vst3::kResultOk);
    Process(32);
    // The id and value the host should be told, in the form the handler records them.
    const std::pair<vst3::ParamID, double> edited(2, 0.8);
    for (const int32_t offset : {0, 16})
    {
        SCOPED_TRACE(offset);
        // The second round uses another value, because the first ends with the parameter at 0.25
        // and the same point again would prove little.
        const double point = offset == 0 ? 0.25 : 0.3;
        // Makes 0.8 the value last sent to the host. After the host's point, the second edit to
        // 0.8 equals that value, and a comparison with the last one sent would wrongly swallow it.
        test::EditInTheEditor(*plugin, 2, edited.second);
        Process(32);
        ParameterChanges changes;
        changes.Add(2, offset, point);
        Process(32, &changes);
        ASSERT_NEAR(plugin->GetParameter(2)->GetNormalizedValue(), point, 1e-12);
        // Forgets the first edit, so the list holds what follows the host's point: first the edit
        // to 0.8, then the undo to the point.
        handler.performed.clear();
        test::EditInTheEditor(*plugin, 2, edited.second);
        EXPECT_EQ(handler.performed, (std::vector<std::pair<vst3::ParamID, double>>{edited}));
        Process(32);
        plugin->Undo();
        // Checked with no block after Undo, so the parameter itself has gone back and is not
        // waiting for the audio.
        EXPECT_NEAR(plugin->GetParameter(2)->GetNormalizedValue(), point, 1e-12);
        ASSERT_EQ(handler.performed.size(), 2u);
        EXPECT_EQ(handler.performed[1], (std::pair<vst3::ParamID, double>(2, point)));
    }
}

// A point of the host's that met a busy lock waits for the next block, and is the host's value
// from the moment it came: an edit back to the value the plug-in sent last reaches the host, its
// undo gives the point back, and the next blocks play what the host holds. Before, the edit sent
// nothing and undo went to the step before the point.
TEST_F(YAudioPluginVST3AdapterTest, AHostPointKeptForTheNextBlockIsTheHostsValueFromItsArrival)
{
    Create();
    StartProcessing();
    ASSERT_EQ(controller->setComponentHandler(&handler), vst3::kResultOk);
    Process(32);
    const double point = 0.3;
    const std::pair<vst3::ParamID, double> edited(2, 0.8);
    test::EditInTheEditor(*plugin, 2, edited.second);
    Process(32);
    {
        // No GUI tick of the message thread until the edit: once no block runs, it applies what
        // is kept.
        YScopedLock messageHold(YHostMessageThread::GetLock());
        {
            // Another thread holds the parameter lock during this block. The audio side must not
            // wait, so the point is put aside. The lock is free again when this scope ends, before
            // the edit.
            test::LockHeldElsewhere busy(plugin->GetParameterLock());
            ParameterChanges changes;
            changes.Add(2, 0, point);
            Process(32, &changes);
        }
        double kept = 0.0;
        // Confirms the setting of the test: the point really was kept. Had the block applied it,
        // the rest would check the ordinary path.
        ASSERT_TRUE(plugin->GetKeptHostValue(2, kept));
        handler.performed.clear();
        test::EditInTheEditor(*plugin, 2, edited.second);
    }
    EXPECT_EQ(handler.performed, (std::vector<std::pair<vst3::ParamID, double>>{edited}));
    // The kept point is older than the edit, so this block must not put 0.3 over the edited 0.8.
    Process(32);
    EXPECT_NEAR(plugin->GetParameter(2)->GetNormalizedValue(), edited.second, 1e-12);
    plugin->Undo();
    Process(32);
    // Undo returns to the kept point although no block had applied it before the edit.
    EXPECT_NEAR(plugin->GetParameter(2)->GetNormalizedValue(), point, 1e-12);
    ASSERT_EQ(handler.performed.size(), 2u);
    EXPECT_EQ(handler.performed[1], (std::pair<vst3::ParamID, double>(2, point)));
}

// The host's audio thread runs blocks, then stops, and the host flushes a point from its GUI
// thread (a call without samples) while the audio still counts as running: it is kept for a next
// block that never comes. Meanwhile the controller answers the host's value and its text; the
// first GUI tick after the running time applies it, so that the parameter and the value the
// editor's control shows are the host's without another block. An edit to the kept value (a
// switch clicked to the host's point) records its undo step, which goes back to what played and
// tells the host so. Before, the point waited for ever, the controller answered the old value,
// and the edit recorded nothing.
TEST_F(YAudioPluginVST3AdapterTest, AHostPointKeptAfterTheLastBlockAppliesOnceTheAudioNoLongerRuns)
{
    // The time since the last block is read from this clock, so the test moves it by hand and does
    // not depend on the machine's speed.
    test::FakeClock clock;
    Create();
    StartProcessing();
    ASSERT_EQ(controller->setComponentHandler(&handler), vst3::kResultOk);
    // Blocks run on a thread other than the test's, and the join makes them finish before the next
    // step, so the order stays fixed.
    const auto blocksOnTheAudioThread = [&] {
        std::thread([&] {
            for (int32_t block = 0; block < 4; ++block)
                Process(256);
        }).join();
    };
    // A call with no samples, made on the test's own thread, which here plays the part of the
    // host's GUI thread.
    const auto flush = [&](vst3::ParamID id, double value) {
        ParameterChanges changes;
        changes.Add(id, 0, value);
        Process(0, &changes);
    };
    // Runs the message thread's work by hand, under its lock, at a chosen point of the clock.
    const auto tick = [] {
        YScopedLock hold(YHostMessageThread::GetLock());
        RunGuiTick();
    };
    // Reads value and text the way a host does: the value first, then the text for that value.
    const auto shownText = [&](vst3::ParamID id) {
        vst3::String128 text{};
        EXPECT_EQ(controller->getParamStringByValue(id, controller->getParamNormalized(id), text), vst3::kResultOk);
        return Text(text);
    };
    const double point = 0.3;
    const double played = 0.8;
    // Less than the time for which audio counts as running, so the flush and the first tick both
    // fall inside it.
    constexpr int64_t kFlushAfter = 400;
    struct Case
    {
        const char* name;
        vst3::ParamID id;
        // Applied at once by its edit, as switches are.
        bool immediate;
    };
    const Case cases[] = {{"a knob", 1, false}, {"a switch", 2, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto index = static_cast<int32_t>(c.id);
        YParameter& parameter = *plugin->GetParameter(index);
        // Turns the parameter into the kind that its edit applies at once, so both ways of
        // applying a value are covered.
        if (c.immediate)
            parameter.Flags |= YParameter::kImmediate;
        test::EditInTheEditor(*plugin, index, played);
        blocksOnTheAudioThread();
        const std::u16string playedText = shownText(c.id);

        clock.Advance(kFlushAfter);
        flush(c.id, point);
        // At this tick the audio still counts as running, so the point has to stay kept. A tick
        // that applied it now could collide with a block.
        tick();
        double kept = 0.0;
        ASSERT_TRUE(plugin->GetKeptHostValue(index, kept));
        EXPECT_NEAR(controller->getParamNormalized(c.id), point, 1e-12);
        const std::u16string hostText = shownText(c.id);
        // The texts have to differ, or the comparisons with hostText and playedText further down
        // would pass without meaning anything.
        EXPECT_NE(hostText, playedText);
        // Moves on by the remainder, so exactly kAudioRunningMilliseconds have passed since the
        // last block, and this tick applies the point.
        clock.Advance(YAudioPluginBase::kAudioRunningMilliseconds - kFlushAfter);
        tick();
        EXPECT_FALSE(plugin->GetKeptHostValue(index, kept));
        // The parameter has a current, an applied and a shown value, and all three have to reach
        // the point. One left behind would let the sound, the editor or the host disagree.
        EXPECT_NEAR(parameter.GetNormalizedValue(), point, 1e-12);
        EXPECT_NEAR(parameter.GetAppliedNormalizedValue(), point, 1e-12);
        EXPECT_NEAR(parameter.GetShownNormalizedValue(), point, 1e-12);
        EXPECT_NEAR(controller->getParamNormalized(c.id), point, 1e-12);
        EXPECT_EQ(shownText(c.id), hostText);

        // The edit to the kept value, then undo.
        test::EditInTheEditor(*plugin, index, played);
        blocksOnTheAudioThread();
        clock.Advance(kFlushAfter);
        flush(c.id, point);
        handler.performed.clear();
        // The host already holds 0.3, so it is told nothing, yet the edit still has to record an
        // undo step from 0.8.
        test::EditInTheEditor(*plugin, index, point);
        EXPECT_TRUE(handler.performed.empty());
        blocksOnTheAudioThread();
        EXPECT_NEAR(parameter.GetAppliedNormalizedValue(), point, 1e-12);
        plugin->Undo();
        blocksOnTheAudioThread();
        EXPECT_NEAR(parameter.GetNormalizedValue(), played, 1e-12);
        EXPECT_NEAR(parameter.GetAppliedNormalizedValue(), played, 1e-12);
        // The list was cleared before the edit, so this single entry comes from Undo.
        EXPECT_EQ(handler.performed, (std::vector<std::pair<vst3::ParamID, double>>{{c.id, played}}));
        EXPECT_NEAR(controller->getParamNormalized(c.id), played, 1e-12);
        EXPECT_EQ(shownText(c.id), playedText);
        // Puts a gap on the clock between the blocks of this case and those of the next.
        clock.Advance(2000);
    }
}

TEST_F(YAudioPluginVST3AdapterTest, ControllerValuesWaitForTheNextBlock)
{
    Create();
    StartProcessing();
    EXPECT_EQ(controller->setParamNormalized(1, 0.25), vst3::kResultOk);
    // Readable straight away, without a block. The second call replaces the first, so the latest
    // value is the one that counts.
    EXPECT_EQ(controller->getParamNormalized(1), 0.25);
    EXPECT_EQ(controller->setParamNormalized(1, 0.75), vst3::kResultOk);
    EXPECT_EQ(controller->getParamNormalized(1), 0.75);
    // An id that belongs to no parameter is refused.
    EXPECT_EQ(controller->setParamNormalized(9999, 0.5), vst3::kResultFalse);
    // One block ends the temporary answer, and the controller goes back to the plug-in's value.
    Process(16);
    // The host did not send it as a parameter change: the plug-in keeps its own value.
    EXPECT_NEAR(controller->getParamNormalized(1), 0.5, 1e-9);
}

TEST_F(YAudioPluginVST3AdapterTest, ParameterTextsInBothDirections)
{
    Create();
    vst3::String128 text{};
    struct Case
    {
        vst3::ParamID id;
        double value;
        const char16_t* expected;
    };
    // Controller and program values have four decimals. The tiny values round to zero, and -1e-7
    // must not show a minus sign. An unknown id such as 9999 gives an empty text but still a
    // success.
    const Case cases[] = {{32767, 1.0, u"On"},        {32767, 0.5, u"Off"},      {10000, 0.5, u"0.5000"},
                          {10129, 1e-7, u"0.0000"},   {32766, -1e-7, u"0.0000"}, {9999, 0.5, u""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(controller->getParamStringByValue(c.id, c.value, text), vst3::kResultOk);
        EXPECT_EQ(Text(text), c.expected);
    }

    ASSERT_EQ(controller->getParamStringByValue(2, 0.25, text), vst3::kResultOk);
    EXPECT_FALSE(Text(text).empty());
    double value = -1.0;
    ASSERT_EQ(controller->getParamValueByString(2, text, value), vst3::kResultOk);
    // A text carries fewer digits than the value, so the way back is allowed a small difference.
    EXPECT_NEAR(value, 0.25, 0.01);

    // Only the host's parameters are read from texts, not the rest of the plug-in's table.
    vst3::TChar anything[] = u"1";
    // The first index after the host's parameters. The assertion below makes sure that the
    // plug-in's table goes on past it, so the id names a real parameter that the host must not
    // reach.
    const int32_t hostCount = plugin->GetAutomatableCount();
    ASSERT_GT(plugin->GetParameterCount(), hostCount);
    for (vst3::ParamID id : {32767u, 10000u, 9999u, vst3::ParamID(hostCount)})
    {
        // Preset to a value the call would not give, so the zero below proves that it was written.
        value = -1.0;
        EXPECT_EQ(controller->getParamValueByString(id, anything, value), vst3::kResultOk);
        EXPECT_EQ(value, 0.0);
    }

    // The queries never take the parameter lock, which the block waits for: with it held by
    // another thread they still answer. With the table lock held (a save, a rebuild or a load)
    // the value and the texts last shown answer at once; a value or a text the host was never
    // shown cannot be converted then, and says so.
    const auto holdElsewhere = [&](YLockable& lock, const std::function<void()>& queries) {
        // Goes to 1 once the other thread has the lock and to 2 once the queries are done, so the
        // queries run entirely while the lock is held.
        std::atomic<int> stage{0};
        std::thread holder([&] {
            lock.Lock(true, true, false);
            stage.store(1);
            while (stage.load() != 2)
                std::this_thread::yield();
            lock.Unlock(true);
        });
        while (stage.load() != 1)
            std::this_thread::yield();
        // A query that waited for the lock would hang here, because the holder gives it back only
        // after the queries return.
        queries();
        stage.store(2);
        holder.join();
    };
    holdElsewhere(plugin->GetParameterLock(), [&] {
        value = -1.0;
        EXPECT_EQ(controller->getParamValueByString(2, text, value), vst3::kResultOk);
        EXPECT_NEAR(value, 0.25, 0.01);
        EXPECT_EQ(controller->getParamNormalized(2), plugin->GetParameter(2)->GetNormalizedValue());
        EXPECT_EQ(controller->getParamStringByValue(2, 0.25, text), vst3::kResultOk);
        EXPECT_FALSE(Text(text).empty());
    });
    // Copied now, as the buffer is used again for other texts below.
    const std::u16string quarter = Text(text);
    // A value the host reads has its text kept too, as a host's save asks for both.
    ASSERT_TRUE(plugin->GetParameter(3)->SetNormalizedValue(0.625));
    // Publishes the new value, so the read through the controller that follows gives 0.625 and its
    // text is ready before the lock is taken.
    plugin->GetParameter(3)->PublishShownValue();
    const double shownValue = controller->getParamNormalized(3);
    // The expected text is worked out before the table lock is held elsewhere, since the
    // conversion itself may need that lock.
    const std::u16string shownText = plugin->GetParameter(3)->NormalizedToText(shownValue).ToU16String();
    holdElsewhere(plugin->GetTableLock(), [&] {
        value = -1.0;
        EXPECT_EQ(controller->getParamValueByString(2, text, value), vst3::kResultOk);
        // Exactly 0.25, where the earlier checks allowed 0.01: the answer is the value remembered
        // with this text and not one parsed from it.
        EXPECT_EQ(value, 0.25);
        EXPECT_EQ(controller->getParamNormalized(2), plugin->GetParameter(2)->GetNormalizedValue());
        EXPECT_EQ(controller->getParamStringByValue(2, 0.25, text), vst3::kResultOk);
        EXPECT_EQ(Text(text), quarter);
        // A float's rounding of the value finds its text.
        EXPECT_EQ(controller->getParamStringByValue(2, double(0.25f), text), vst3::kResultOk);
        EXPECT_EQ(Text(text), quarter);
        EXPECT_EQ(controller->getParamNormalized(3), shownValue);
        vst3::String128 again{};
        EXPECT_EQ(controller->getParamStringByValue(3, shownValue, again), vst3::kResultOk);
        EXPECT_EQ(Text(again), shownText);

        // Nobody asked for the text of 0.3125 before, so nothing is remembered for it. The call
        // fails and leaves an empty text, not the previous one.
        EXPECT_EQ(controller->getParamStringByValue(2, 0.3125, text), vst3::kResultFalse);
        EXPECT_EQ(Text(text), u"");
        vst3::TChar unknown[] = u"not a shown text";
        value = -1.0;
        EXPECT_EQ(controller->getParamValueByString(2, unknown, value), vst3::kResultFalse);
        EXPECT_EQ(value, 0.0);
    });
}

TEST_F(YAudioPluginVST3AdapterTest, StateRoundTripsAndCorruptStateChangesNothing)
{
    Create();
    StartProcessing();
    ParameterChanges changes;
    // 0.125 and 0.875 are exact in binary, so saving and loading adds no rounding of its own.
    changes.Add(0, 0, 0.125);
    changes.Add(3, 0, 0.875);
    Process(32, &changes);
    const std::vector<uint8_t> saved = SaveState();
    ASSERT_FALSE(saved.empty());

    // Moves both parameters away from the saved values, so that the restore has something to bring
    // back.
    ParameterChanges other;
    other.Add(0, 0, 0.9);
    other.Add(3, 0, 0.1);
    Process(32, &other);

    // The host reads the stream in small pieces.
    MemoryStream restore;
    restore.bytes = saved;
    // Gives out at most seven bytes per read. The loader has to go on reading until the stream
    // ends and must not take a short read for the end.
    restore.readLimit = 7;
    // Restores through the controller, while the refused states below go through the component:
    // the two entries lead to the same state.
    ASSERT_EQ(controller->setState(&restore), vst3::kResultOk);
    EXPECT_NEAR(controller->getParamNormalized(0), 0.125, 1e-9);
    EXPECT_NEAR(controller->getParamNormalized(3), 0.875, 1e-9);

    test::MessageBoxCapture boxes;
    // Nothing at all, three stray bytes, the first half of a good state and, added below, a
    // full-length state with altered bytes.
    std::vector<std::vector<uint8_t>> corrupt = {{}, {1, 2, 3}, std::vector<uint8_t>(saved.begin(), saved.begin() + saved.size() / 2)};
    std::vector<uint8_t> flipped = saved;
    // Alters every third byte from index 8 on and leaves the first eight as saved. XOR with a
    // non-zero constant changes each byte it touches.
    for (size_t i = 8; i < flipped.size(); i += 3)
        flipped[i] ^= 0x5A;
    corrupt.push_back(flipped);
    for (const auto& bytes : corrupt)
    {
        SCOPED_TRACE(bytes.size());
        MemoryStream stream;
        stream.bytes = bytes;
        EXPECT_EQ(component->setState(&stream), vst3::kInternalError);
        EXPECT_NEAR(controller->getParamNormalized(0), 0.125, 1e-9);
        // A comparison of the whole state, so a load that changed anything before it failed is
        // caught even where no parameter shows it.
        EXPECT_EQ(SaveState(), saved);
    }
    EXPECT_EQ(component->setState(nullptr), vst3::kInvalidArgument);
}

TEST_F(YAudioPluginVST3AdapterTest, EndlessStateStreamIsRefusedAtTheDocumentLimit)
{
    Create();
    const std::vector<uint8_t> saved = SaveState();
    // Never reports an end, so the loader's own limit is what stops the reading.
    EndlessStream endless;
    EXPECT_EQ(component->setState(&endless), vst3::kInternalError);
    // Reading may pass the limit by no more than 4096 bytes. The lower bound below makes sure that
    // the refusal comes from the limit and not from an earlier error.
    EXPECT_LE(endless.bytesGiven, kMaxDocumentBytes + 4096);
    EXPECT_GE(endless.bytesGiven, kMaxDocumentBytes);
    EXPECT_EQ(SaveState(), saved);
}

TEST_F(YAudioPluginVST3AdapterTest, TransportIsReadFromTheProcessContext)
{
    Create();
    StartProcessing();
    struct Case
    {
        uint32_t state;
        double tempo;
        int32_t numerator;
        int32_t denominator;
        double bar;
        double expectedTempo;
        double expectedBarStart;
        int32_t expectedNumerator;
        int32_t expectedDenominator;
    };
    // The flags tell which fields of the context count; the cases use them to show that a field
    // without its flag is ignored.
    const uint32_t all = vst3::kTempoValid | vst3::kTimeSigValid | vst3::kBarPositionValid | vst3::kProjectTimeMusicValid;
    // The bar position 2.6 becomes 3.0, the nearest whole quarter note, and in 6/8 it becomes 2.5,
    // the nearest eighth. A tempo of 0.5 is treated as unknown, -1. A denominator of 0 becomes 1.
    // The last case has neither tempo nor signature flag and falls back to -1 and 4/4.
    const Case cases[] = {
        {all, 0.5, 4, 4, 2.6, -1.0, 3.0, 4, 4},
        {all, 120.0, 6, 8, 2.6, 120.0, 2.5, 6, 8},
        {all, 120.0, 2, 4, 2.6, 120.0, 3.0, 2, 4},
        {all, 120.0, 1, 0, 2.6, 120.0, 3.0, 1, 1},
        {vst3::kBarPositionValid, 120.0, 6, 8, 2.6, -1.0, 3.0, 4, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.numerator);
        vst3::ProcessContext context{};
        context.state = c.state | vst3::kPlaying;
        context.tempo = c.tempo;
        context.timeSigNumerator = c.numerator;
        context.timeSigDenominator = c.denominator;
        context.barPositionMusic = c.bar;
        context.projectTimeMusic = 3.25;
        context.projectTimeSamples = 4800;
        Process(16, nullptr, nullptr, nullptr, &context);
        EXPECT_EQ(adapter->transport.tempo, c.expectedTempo);
        EXPECT_EQ(adapter->transport.barStart, c.expectedBarStart);
        EXPECT_EQ(adapter->transport.timeSignatureNumerator, c.expectedNumerator);
        EXPECT_EQ(adapter->transport.timeSignatureDenominator, c.expectedDenominator);
        EXPECT_EQ(adapter->transport.samplePosition, 4800);
        EXPECT_TRUE(adapter->transport.IsPlaying());
    }

    // A cycle that starts and ends at 4.0 has no length, so it counts as no cycle although the
    // host marks it active.
    vst3::ProcessContext cycle{};
    cycle.state = vst3::kCycleActive;
    cycle.cycleStartMusic = 4.0;
    cycle.cycleEndMusic = 4.0;
    Process(16, nullptr, nullptr, nullptr, &cycle);
    EXPECT_EQ(adapter->transport.cycleStart, -1.0);
    EXPECT_FALSE(adapter->transport.IsPlaying());
    cycle.cycleEndMusic = 8.0;
    Process(16, nullptr, nullptr, nullptr, &cycle);
    EXPECT_EQ(adapter->transport.cycleStart, 4.0);
    EXPECT_EQ(adapter->transport.cycleEnd, 8.0);
    // A block without a context resets the transport to "unknown" and does not keep the position
    // of the block before.
    Process(16);
    EXPECT_EQ(adapter->transport.samplePosition, -1);
    EXPECT_EQ(adapter->transport.musicalPosition, -1.0);
}

TEST_F(YAudioPluginVST3AdapterTest, NotesAndControllerParametersBecomeMidiMessages)
{
    ProductChoice::midi = true;
    Create();
    StartProcessing();
    // The cast holds because midi was set before Create, so the factory made a MidiTestPlugin.
    auto& received = static_cast<MidiTestPlugin*>(plugin)->received;

    EventList events;
    vst3::Event on{};
    on.type = vst3::kNoteOnEvent;
    on.noteOn.channel = 2;
    on.noteOn.pitch = 60;
    on.noteOn.velocity = 1.0f;
    events.events.push_back(on);
    // A note-on with velocity zero means note-off in MIDI, so the plug-in has to receive 0x80 for
    // pitch 62.
    vst3::Event silent = on;
    silent.sampleOffset = 3;
    silent.noteOn.pitch = 62;
    silent.noteOn.velocity = 0.0f;
    events.events.push_back(silent);
    // An event type the adapter does not translate. It is passed over: three events go in and two
    // messages come out.
    vst3::Event unknown{};
    unknown.type = vst3::kNoteExpressionValueEvent;
    events.events.push_back(unknown);
    Process(64, nullptr, &events);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].kind, 0x90);
    EXPECT_EQ(received[0].channel, 2);
    EXPECT_EQ(received[0].number, 60);
    EXPECT_NEAR(received[0].value, 1.0, 1e-9);
    EXPECT_EQ(received[1].kind, 0x80);
    EXPECT_EQ(received[1].number, 62);

    received.clear();
    ParameterChanges changes;
    // Controller parameters turn back into messages by their id: 10007 is controller 7, sent as
    // 0xB0, and 10129 is controller index 129, which is pitch bend, 0xE0.
    changes.Add(10007, 0, 1.0);
    changes.Add(10129, 5, 0.5);
    Process(64, &changes);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].kind, 0xB0);
    EXPECT_EQ(received[0].number, 7);
    EXPECT_NEAR(received[0].value, 1.0, 1e-9);
    EXPECT_EQ(received[1].kind, 0xE0);
}

TEST_F(YAudioPluginVST3AdapterTest, MidiOutputReachesTheHostAndDataBytesOutliveTheCall)
{
    ProductChoice::midi = true;
    Create();
    StartProcessing();
    // The high half of the first byte is the kind of message and the low half the channel, so 0x91
    // is a note-on for channel index 1 and 0xB3 a controller for index 3.
    const uint8_t noteOn[4] = {0x91, 64, 127, 0};
    // 200 and 0x85 both have the top bit set, which MIDI data bytes may not have. The host has to
    // get the low seven bits, 72 and 5.
    const uint8_t controllerChange[4] = {0xB3, 7, 200, 0x85};
    const uint8_t bend[4] = {0xE0, 0x01, 0x40, 0};
    const uint8_t program[4] = {0xC0, 5, 0, 0};
    // The first argument is the sample offset; the program change is queued at 3 and leaves with
    // that offset.
    adapter->GenerateMIDIEvent(0, noteOn, 0);
    adapter->GenerateMIDIEvent(1, controllerChange, 0);
    adapter->GenerateMIDIEvent(2, bend, 0);
    adapter->GenerateMIDIEvent(3, program, 0);

    // A block without samples and one without an output list keep the queue.
    vst3::ProcessData empty{};
    EXPECT_EQ(processor->process(empty), vst3::kResultOk);
    Process(32);
    // The queue is emptied only into a list that can take the events, so none are lost in the two
    // calls above.
    EXPECT_EQ(adapter->GetQueuedOutputEventCount(), 4);

    EventList first;
    Process(32, nullptr, nullptr, &first);
    EXPECT_EQ(adapter->GetQueuedOutputEventCount(), 0);
    ASSERT_EQ(first.events.size(), 4u);
    EXPECT_EQ(first.events[0].type, vst3::kNoteOnEvent);
    EXPECT_EQ(first.events[0].noteOn.channel, 1);
    EXPECT_EQ(first.events[0].noteOn.pitch, 64);
    // Written as the same multiplication as the expected scaling, so the floats can be compared
    // exactly even if the product is not quite 1.
    EXPECT_EQ(first.events[0].noteOn.velocity, 127.0f * (1.0f / 127.0f));
    EXPECT_EQ(first.events[0].noteOn.noteId, -1);
    EXPECT_EQ(first.events[1].type, vst3::kLegacyMIDICCOutEvent);
    EXPECT_EQ(first.events[1].midiCCOut.controlNumber, 7);
    EXPECT_EQ(first.events[1].midiCCOut.channel, 3);
    EXPECT_EQ(first.events[1].midiCCOut.value, 200 & 127);
    EXPECT_EQ(first.events[1].midiCCOut.value2, 5);
    // Pitch bend travels as controller number 129, its two data bytes in value and value2.
    EXPECT_EQ(first.events[2].midiCCOut.controlNumber, 129);
    EXPECT_EQ(first.events[2].midiCCOut.value, 1);
    EXPECT_EQ(first.events[2].midiCCOut.value2, 0x40);
    // A program change goes out as a data event with its four raw bytes. Such an event carries a
    // pointer, so the bytes have to live somewhere after the call.
    EXPECT_EQ(first.events[3].type, vst3::kDataEvent);
    EXPECT_EQ(first.events[3].sampleOffset, 3);
    ASSERT_EQ(first.events[3].data.size, 4u);
    // Keeps the pointer and not a copy, as a host might, to see whether the memory survives the
    // next block.
    const uint8_t* bytes = first.events[3].data.bytes;

    // The next block's own data events leave the bytes the host got before as they were.
    const uint8_t other[4] = {0xC1, 9, 0, 0};
    adapter->GenerateMIDIEvent(0, other, 0);
    EventList second;
    Process(32, nullptr, nullptr, &second);
    ASSERT_EQ(second.events.size(), 1u);
    EXPECT_EQ(std::memcmp(bytes, program, 4), 0);
    EXPECT_EQ(std::memcmp(second.events[0].data.bytes, other, 4), 0);
}

TEST_F(YAudioPluginVST3AdapterTest, HostNotificationsOfNamesAndLatency)
{
    Create();
    // No handler is connected yet, so the request has nowhere to go and must pass without effect.
    adapter->UpdateParameterNames();
    EXPECT_TRUE(handler.restarts.empty());
    ASSERT_EQ(controller->setComponentHandler(&handler), vst3::kResultOk);
    adapter->UpdateParameterNames();
    adapter->ReportLatency(12);
    // One request per call and in the order of the calls: 20 for the names, 8 for the latency.
    EXPECT_EQ(handler.restarts, (std::vector<int32_t>{20, 8}));

    auto* listener = Query<vst3::IInfoListener>(component, vst3::kIInfoListenerIid);
    ASSERT_NE(listener, nullptr);
    // Without a list there is nothing to read, and the call says so.
    EXPECT_EQ(listener->setChannelContextInfos(nullptr), vst3::kResultFalse);
    ChannelContext context;
    context.name = u"Drums";
    // Wider than 32 bits; the adapter keeps the low half, 0x34567890.
    context.colour = 0x1234567890LL;
    EXPECT_EQ(listener->setChannelContextInfos(&context), vst3::kResultOk);
    EXPECT_EQ(adapter->GetTrackName(), u"Drums");
    EXPECT_EQ(adapter->GetTrackColour(), 0x34567890);
    // Name and colour came in one call and count as one change.
    EXPECT_EQ(adapter->GetHostInfoChangeCount(), 1);
    // The same name in other capitals is not a change, so the count stays at 1. The new colour
    // below does raise it.
    context.name = u"DRUMS";
    EXPECT_EQ(listener->setChannelContextInfos(&context), vst3::kResultOk);
    EXPECT_EQ(adapter->GetHostInfoChangeCount(), 1);
    context.colour = 5;
    EXPECT_EQ(listener->setChannelContextInfos(&context), vst3::kResultOk);
    EXPECT_EQ(adapter->GetHostInfoChangeCount(), 2);
    listener->release();
}

// A host that answers restartComponent(kLatencyChanged) by asking for the state, a value and the
// latency on a thread of its own and waiting for the answers gets them: a set-up tells the host
// once it has given the plug-in's locks and the message lock back. Before, the host's thread
// waited for the set-up, which waited for the host.
TEST_F(YAudioPluginVST3AdapterTest, TheLatencyIsReportedAfterTheSetupHasGivenItsLocksBack)
{
    Create();
    ASSERT_EQ(controller->setComponentHandler(&handler), vst3::kResultOk);
    // Asks for the three things that need the plug-in's locks. If one were still held when the
    // host is told, these calls could not finish while the handler waits for them.
    test::CallBackFromAnotherThread callBack([this] {
        EXPECT_FALSE(SaveState().empty());
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(0), 0.5);
        EXPECT_EQ(processor->getLatencySamples(), 0u);
    });
    handler.onRestart = [&callBack](int32_t flags) {
        // Other restart requests are let through unanswered; the test is about the latency alone.
        if (flags == vst3::kLatencyChanged)
            callBack();
    };
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kMaxBlock, 44100.0};
    EXPECT_EQ(processor->setupProcessing(setup), vst3::kResultOk);
    // The handler belongs to the fixture and outlives callBack, so its reference to that local is
    // removed before the test returns.
    handler.onRestart = nullptr;
    EXPECT_GE(callBack.Started(), 1);
    EXPECT_EQ(callBack.Answered(), callBack.Started());
}

// The message thread's tick serves an instance's latency changes while another host thread loads a
// second instance's state back to back. The host hears of each report only once the tick has
// given the message lock back, and a host that answers on a thread of its own (the state, a value
// and the latency, waiting for them) gets every answer. Before, restartComponent came from inside
// the tick, whose lock kept the host's thread out until the host gave up.
TEST_F(YAudioPluginVST3AdapterTest, LatencyReportsOfTheMessageThreadReachTheHostOutsideTheLock)
{
    constexpr int32_t kReports = 8;
    // These two hosts own their instances. The fixture's Create is not called, so its Destroy has
    // nothing to do.
    Vst3ModuleHost reporting;
    Vst3ModuleHost other;
    ASSERT_TRUE(reporting.Open(&YVST3GetPluginFactory));
    ASSERT_TRUE(other.Open(&YVST3GetPluginFactory));
    reporting.Start(48000.0, 256);
    auto& reportingAdapter = *static_cast<YAudioPluginVST3Adapter*>(reporting.component);
    // Taken once in advance, so the loader sends back a state that is known to load.
    const std::vector<uint8_t> otherState = other.GetState();
    test::CallBackFromAnotherThread callBack([&reporting] {
        EXPECT_FALSE(reporting.GetState().empty());
        EXPECT_DOUBLE_EQ(reporting.controller->getParamNormalized(0), 0.5);
        EXPECT_EQ(reporting.processor->getLatencySamples(), 0u);
    });
    // Holds a reference to callBack, which is destroyed before reporting; the handler therefore
    // has to be emptied before the test ends.
    reporting.handler.onRestart = [&callBack](int32_t flags) {
        if (flags == vst3::kLatencyChanged)
            callBack();
    };
    {
        // Keeps the second instance loading for as long as this scope lasts, so the reports
        // compete with real work on the message lock.
        test::CallRepeatedly loader([&] { EXPECT_EQ(other.SetState(otherState), vst3::kResultOk); });
        // Each mark asks the tick for a report, as a load of the state does.
        while (callBack.Started() < kReports)
        {
            // Marks a change without calling the host. The report itself is left to the message
            // thread's tick, and the short sleep gives that tick room to run.
            reportingAdapter.MarkLatencyChanged(2);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Taken away while no report is on its way to the handler.
    YHostMessageThread::RunBetweenHostCalls([&reporting] { reporting.handler.onRestart = nullptr; });
    // Counts the reports that arrived while the message lock was held; a single one would be
    // enough to block a host that waits for answers.
    EXPECT_EQ(callBack.SentUnderMessageLock(), 0);
    EXPECT_EQ(callBack.Answered(), callBack.Started());
}

TEST_F(YAudioPluginVST3AdapterTest, BlocksOfEverySizeAllocateNothingAndNeverWait)
{
    ProductChoice::midi = true;
    Create();
    StartProcessing();
    // Fills the buffers by hand, because Process assigns vectors and its allocations would be
    // counted against the plug-in.
    for (int c = 0; c < 2; ++c)
    {
        inputs[c].assign(size_t(kMaxBlock), 0.1f);
        outputs[c].assign(size_t(kMaxBlock), 0.0f);
        inputPointers[c] = inputs[c].data();
        outputPointers[c] = outputs[c].data();
    }
    ParameterChanges changes;
    // The points are created here and later overwritten in place, so the change lists do not grow
    // during the measured blocks.
    changes.Add(0, 0, 0.0);
    changes.Add(32767, 0, 0.0);
    changes.Add(10001, 0, 0.0);
    EventList events;
    vst3::Event on{};
    on.type = vst3::kNoteOnEvent;
    on.noteOn.pitch = 60;
    on.noteOn.velocity = 0.5f;
    events.events.push_back(on);
    EventList outputEvents;
    // Room for more events than the list ever holds, as the loop empties it past 2048. A push into
    // it then never allocates.
    outputEvents.events.reserve(4096);
    vst3::ProcessContext context{};
    context.state = vst3::kTempoValid | vst3::kPlaying;
    context.tempo = 120.0;
    const uint8_t program[4] = {0xC0, 1, 0, 0};

    // Warm-up: the first blocks may size what set-up left to the first block.
    for (int32_t n : {1, kMaxBlock, 64})
        ProcessPrepared(n, &changes, &events, &outputEvents, &context);
    // Made after the warm-up, so that the first blocks' sizing is not counted.
    test::YRealtimeChecker checker;
    for (int32_t i = 0; i < 1000; ++i)
    {
        // Spreads the lengths over 1 to 4096 without randomness: block 0 has 4096 samples, block 1
        // has 38, and block 111 has 1 + 4107 % 4096 = 12.
        const int32_t n = i == 0 ? kMaxBlock : 1 + (i * 37) % kMaxBlock;
        // The point sits on the last sample of the block, and its value steps through 0.0 to 0.9,
        // so the parameter keeps changing. With n at least 1 the offset is never negative.
        changes.queues[0].points[0] = {n - 1, (i % 10) / 10.0};
        events.events[0].sampleOffset = n / 2;
        adapter->GenerateMIDIEvent(0, program, 0);
        // Shrinking keeps the capacity, so emptying the list costs no memory call either.
        if (outputEvents.events.size() > 2048)
            outputEvents.events.resize(0);
        ProcessPrepared(n, &changes, &events, &outputEvents, &context);
    }
    EXPECT_REALTIME_CLEAN(checker);
    // Also checks the sound: an endless or undefined sample in either channel would show that some
    // block length was handled wrongly.
    for (int c = 0; c < 2; ++c)
        for (float sample : outputs[c])
            EXPECT_TRUE(std::isfinite(sample));
}

// The plug-in is shut down while the adapter is still whole: edits and MIDI that a worker of the
// plug-in sends during the release reach the adapter's own operations.
TEST_F(YAudioPluginVST3AdapterTest, ReleasingWhileThePluginEditsAndSendsMIDIFromAnotherThread)
{
    Create();
    StartProcessing();
    // A static counter shared by the tests, so it is set back before the plug-in starts its
    // thread.
    test::HostTestPlugin::editsDuringShutdown.store(0);
    // The default choice makes a HostTestPlugin, which this cast relies on.
    static_cast<test::HostTestPlugin*>(plugin)->StartEditingThread();
    // Destroyed here and not in TearDown, so that the counter can be read once the shutdown is
    // over.
    Destroy();
    EXPECT_GE(test::HostTestPlugin::editsDuringShutdown.load(), test::HostTestPlugin::kEditsDuringShutdown);
}

// A state under another root name, or with bytes after its document, is refused whole: the
// parameters keep their values, nothing reaches stderr.
TEST_F(YAudioPluginVST3AdapterTest, ForeignDocumentsAndTrailingBytesAreRefusedSilently)
{
    Create();
    StartProcessing();
    ParameterChanges changes;
    // Differs from the default 0.5, so a load that reset the parameters would be noticed.
    changes.Add(0, 0, 0.125);
    Process(32, &changes);
    const std::vector<uint8_t> saved = SaveState();
    ASSERT_FALSE(saved.empty());
    // Capturing starts after the good state is saved and ends with the last line, so it covers the
    // refused loads and the saves between them.
    testing::internal::CaptureStderr();
    // The refused documents are derived from a good state and the adapter's own root name, so they
    // differ from a loadable one in the point under test.
    for (const std::vector<uint8_t>& bytes : test::RefusedStates(saved, adapter->GetSettingsRootName()))
    {
        SCOPED_TRACE(bytes.size());
        MemoryStream stream;
        stream.bytes = bytes;
        // Asks just for a refusal, as the kinds of bad input need not share one error code.
        EXPECT_NE(component->setState(&stream), vst3::kResultOk);
        EXPECT_NEAR(controller->getParamNormalized(0), 0.125, 1e-9);
        EXPECT_EQ(SaveState(), saved);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
} // namespace audio_plugin_vst3_adapter_test
} // namespace corvale
