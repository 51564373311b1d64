/*
 * Drives one adapter as an AAX host does, from the creation callback through initialisation,
 * parameter calls, audio blocks, chunks and notifications to the release. Results are read on two
 * sides: the plug-in's own values and what the controller and MIDI nodes recorded. A test sets the
 * static product choice first and then calls Create, because the factory reads the choice when it
 * runs. The tests run a block between setting a parameter and reading it from the plug-in. The
 * plug-in belongs to the adapter, so the fixture's pointer to it is dead after Destroy.
 */
#include "AaxTestHost.h"
#include "hosts/HostsTestSupport.h"
#include "hosts/Vst3TestHost.h"

#include "hosts/aax/YAAXAlgorithmContext.h"
#include "hosts/aax/YAAXDispatch.h"
#include "hosts/aax/YAudioPluginAAXAdapter.h"
#include "hosts/YHostMessageThread.h"
#include "hosts/YPluginDispatch.h"
#include "module/YModule.h"
#include "plugin/parameters/YParameter.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace audio_plugin_aax_adapter_test
{
namespace
{

namespace aax = platform::aax;
using namespace test::aaxhost;
using test::YRealtimeChecker;

// Gives the plug-in the host indices 0 to 3; the adapter's manager holds one parameter more, the
// bypass.
constexpr int32_t kParameterCount = 4;

// Which plug-in the product factory makes for the next instance.
struct ProductChoice
{
    static inline bool midi = false;
    static inline int32_t inputBuses = 1;
    static inline std::string lastName;
    // Points to the latest plug-in without owning it, since the creation callback returns the
    // adapter alone.
    static inline test::HostTestPlugin* last = nullptr;

    static YAudioPlugin* Create(const YPluginCreateInfo& record)
    {
        // The MIDI plug-in takes its bus count in the constructor, the plain one by a setter
        // below; both are configured before the caller gets them.
        test::HostTestPlugin* plugin = midi ? new test::vst3host::MidiTestPlugin(record, inputBuses)
                                            : new test::HostTestPlugin(record, kParameterCount);
        plugin->lastName = lastName;
        if (!midi)
            plugin->SetInputBusCount(inputBuses);
        last = plugin;
        return plugin;
    }
};

// One instance made the way a host makes it: the creation callback, then initialisation with the
// host's controller.
class YAudioPluginAAXAdapterTest : public ::testing::Test
{
protected:
    // Makes no instance, so that a test can still change the product choice. The choice is reset
    // here because it is static and would carry over from the test before.
    void SetUp() override
    {
        previous = SetProductPluginFactory(&ProductChoice::Create);
        ProductChoice::midi = false;
        ProductChoice::inputBuses = 1;
        ProductChoice::lastName.clear();
        modulesBefore = YModuleCount();
    }

    void TearDown() override
    {
        // Comes first, as a living instance holds its module and would fail the count below. A
        // test that has already called Destroy passes through without effect.
        Destroy();
        SetProductPluginFactory(previous);
        EXPECT_EQ(YModuleCount(), modulesBefore);
        // The last instance stopped the message thread.
        EXPECT_FALSE(YHostMessageThread::IsRunning());
    }

    void Create()
    {
        adapter = YAAXDispatchCreateInstance("Corvale", "Reverb");
        ASSERT_NE(adapter, nullptr);
        // Taken straight after the creation, before another instance can change the static
        // pointer.
        plugin = ProductChoice::last;
        ASSERT_EQ(adapter->Initialize(&controller), aax::kSuccess);
    }

    // Releases the instance in host order, first uninitialising and then giving back the
    // reference. The pointer is cleared so that a second call does nothing, which lets a test
    // destroy early or make another instance.
    void Destroy()
    {
        if (adapter == nullptr)
            return;
        adapter->Uninitialize();
        // Zero shows that nobody else kept a reference to the adapter.
        EXPECT_EQ(adapter->Release(), 0u);
        adapter = nullptr;
    }

    // One block of n samples through the process procedure.
    void Process(TestContext& context, int32_t n)
    {
        context.length = n;
        // Writes into the private data what leads the process procedure to this adapter. Without
        // it the context counts as one without an adapter and its outputs stay untouched.
        adapter->ResetFieldData(YAAXAlgorithmContext::kPrivateData, context.privateData, sizeof context.privateData);
        // The procedure takes a half-open range of context pointers, so one instance is the array
        // and its address plus one.
        void* const instances[] = {&context.context};
        YAAXProcessCallback(instances, instances + 1);
    }

    // Reads the plug-in itself, not the adapter's parameter manager, which holds a value of its
    // own for the host.
    double PluginValue(int32_t index) { return plugin->GetParameter(index)->GetNormalizedValue(); }

    // Asks for the size and then for the chunk, in the order a host must keep: the size query
    // serialises the state and the chunk query hands out those bytes. Returns the payload without
    // the header, so that two states can be compared byte by byte.
    std::vector<uint8_t> SaveChunk()
    {
        uint32_t size = 0;
        EXPECT_EQ(adapter->GetChunkSize(YAudioPluginAAXAdapter::kStateChunkId, &size), aax::kSuccess);
        // The header and its payload lie in one block, as the chunk call writes the payload behind
        // the header.
        std::vector<uint8_t> block(sizeof(aax::PlugInChunkHeader) + size);
        auto* chunk = reinterpret_cast<aax::PlugInChunkHeader*>(block.data());
        EXPECT_EQ(adapter->GetChunk(YAudioPluginAAXAdapter::kStateChunkId, chunk), aax::kSuccess);
        EXPECT_EQ(uint32_t(chunk->size), size);
        return std::vector<uint8_t>(block.begin() + sizeof(aax::PlugInChunkHeader), block.end());
    }

    aax::Result LoadChunk(const std::vector<uint8_t>& bytes)
    {
        // The vector starts zeroed, so header fields not set below are 0.
        std::vector<uint8_t> block(sizeof(aax::PlugInChunkHeader) + bytes.size());
        auto* chunk = reinterpret_cast<aax::PlugInChunkHeader*>(block.data());
        chunk->size = int32_t(bytes.size());
        chunk->chunkId = YAudioPluginAAXAdapter::kStateChunkId;
        // An empty vector may have a null data pointer, which must not be given to memcpy even for
        // a length of 0.
        if (!bytes.empty())
            std::memcpy(aax::ChunkData(chunk), bytes.data(), bytes.size());
        return adapter->SetChunk(YAudioPluginAAXAdapter::kStateChunkId, chunk);
    }

    YProductPluginFactory previous = nullptr;
    int32_t modulesBefore = 0;
    TestController controller;
    YAudioPluginAAXAdapter* adapter = nullptr;
    test::HostTestPlugin* plugin = nullptr;
};

TEST_F(YAudioPluginAAXAdapterTest, InitialisationBuildsBypassThenOneParameterPerHostIndex)
{
    // Must precede Create, as the factory hands the name to the plug-in. It goes to the last
    // parameter, host index 3.
    ProductChoice::lastName = "Early Reflections Level Of The Long Room";
    ASSERT_EQ(ProductChoice::lastName.size(), 40u);
    // Different counts for input and output, so that a mix-up of the two queries would show: 1
    // channel in, 2 out.
    controller.inputFormat = 0x00000001u;
    controller.outputFormat = 0x00010002u;
    Create();
    EXPECT_TRUE(adapter->IsReady());
    EXPECT_EQ(adapter->texts[0].ToU16String(), u"AAX");
    EXPECT_EQ(adapter->texts[1].ToU16String(), u"ProTools");
    EXPECT_DOUBLE_EQ(plugin->GetHostSampleRate(), 48000.0);
    EXPECT_EQ(adapter->GetInputChannelCount(), 1);
    EXPECT_EQ(adapter->GetOutputChannelCount(), 2);
    // The initialisation itself reports a latency, so a test of later reports has to clear this
    // list first.
    ASSERT_FALSE(controller.latencies.empty());

    const aax::ParameterManager& manager = adapter->GetParameterManager();
    ASSERT_EQ(manager.NumParameters(), kParameterCount + 1);
    const aax::Parameter* bypass = manager.GetParameter(0);
    // The bypass stands at position 0 and has a name for its identifier, which keeps it apart from
    // the decimal identifiers of the plug-in's parameters.
    EXPECT_EQ(bypass->GetIdentifier(), "MasterBypassID");
    EXPECT_EQ(bypass->GetName(), "Master Bypass");
    EXPECT_EQ(bypass->GetNumberOfSteps(), 2);
    EXPECT_EQ(bypass->GetKind(), aax::Parameter::Kind::Discrete);
    EXPECT_EQ(bypass->ValueToString(0.0), "bypass");
    EXPECT_EQ(bypass->ValueToString(1.0), "on");
    // The bypass is bound to field 4, the data port that the effect description registers.
    EXPECT_EQ(adapter->GetPacketDispatcher().GetField("MasterBypassID"), 4);
    for (int32_t i = 0; i < kParameterCount; ++i)
    {
        // Positions are shifted by one against host indices: the parameter with identifier "0" is
        // at position 1, and "3" at position 4.
        const aax::Parameter* parameter = manager.GetParameter(i + 1);
        EXPECT_EQ(parameter->GetIdentifier(), std::to_string(i));
        EXPECT_NEAR(parameter->GetNormalizedValue(), 0.5, 1e-7);
        EXPECT_EQ(parameter->GetKind(), aax::Parameter::Kind::Continuous);
    }
    EXPECT_EQ(manager.GetParameter(1)->GetName(), "P0");
    // The parameter object holds the name cut after 32 characters; the name query abbreviates.
    EXPECT_EQ(manager.GetParameter(kParameterCount)->GetName(), ProductChoice::lastName.substr(0, 32));
    // The cut leaves "Early Reflections Level Of The L". The abbreviation drops the six spaces, 40
    // - 6 = 34 characters, and then two letters of the longest word, which gives exactly 32 and
    // keeps the last word whole.
    std::string name;
    EXPECT_EQ(adapter->GetParameterName("3", name), aax::kSuccess);
    EXPECT_EQ(name, "EarlyReflectioLevelOfTheLongRoom");
    EXPECT_LE(name.size(), 32u);
}

TEST_F(YAudioPluginAAXAdapterTest, IdentifiersAreDecimalIndicesAndOthersNameNoParameter)
{
    Create();
    struct Case
    {
        const char* id;
        aax::Result result;
        const char* name;
        double value;
    };
    // A text of digits that fits the index type is accepted even when no parameter has that index,
    // so "4" succeeds with an empty name and 0.0. Overflow, a sign, a letter or an empty text is
    // an error.
    const Case cases[] = {
        {"2", aax::kSuccess, "P2", 0.5},
        {"0", aax::kSuccess, "P0", 0.5},
        {"4", aax::kSuccess, "", 0.0},  // not below the host count
        {"99999999999", aax::kErrorInvalidParameterId, "", 0.0},
        {"x", aax::kErrorInvalidParameterId, "", 0.0},
        {"-1", aax::kErrorInvalidParameterId, "", 0.0},
        {"", aax::kErrorInvalidParameterId, "", 0.0},
        {"1a", aax::kErrorInvalidParameterId, "", 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        // The old content shows that the name is cleared in the failing cases too, not just left
        // alone.
        std::string name = "stale";
        EXPECT_EQ(adapter->GetParameterName(c.id, name), c.result);
        EXPECT_EQ(name, c.name);
        // Likewise 7.0 must be replaced, by 0.0 where the identifier names no parameter.
        double value = 7.0;
        EXPECT_EQ(adapter->GetParameterNormalizedValue(c.id, &value), c.result);
        EXPECT_DOUBLE_EQ(value, c.value);
        // The same number serves for the default, since no parameter has been moved yet in this
        // test.
        EXPECT_EQ(adapter->GetParameterDefaultNormalizedValue(c.id, &value), c.result);
        EXPECT_DOUBLE_EQ(value, c.value);
    }
    // A text that is not an index sets nothing (not parameter 0).
    EXPECT_EQ(adapter->SetParameterNormalizedValue("x", 0.9), aax::kErrorInvalidParameterId);
    EXPECT_EQ(adapter->UpdateParameterNormalizedValue("x", 0.9, 0), aax::kErrorInvalidParameterId);
    // A block gives a wrongly accepted change the chance to reach the plug-in, so that the check
    // of parameter 0 means something.
    TestContext context(2);
    Process(context, 64);
    EXPECT_DOUBLE_EQ(PluginValue(0), 0.5);
}

TEST_F(YAudioPluginAAXAdapterTest, BypassTextsByLength)
{
    Create();
    // The lengths lie on both sides of each switch: the short name up to 5, the next from 6 to 7,
    // then from 8 to 12, the full one from 13. The shortest name is given even for length 0, so
    // the answer can be longer than asked for.
    const std::pair<int32_t, const char*> names[] = {{0, "MByp"},      {5, "MByp"},      {6, "MstByp"},
                                                     {7, "MstByp"},    {8, "Mast Byp"},  {12, "Mast Byp"},
                                                     {13, "Master Bypass"}, {40, "Master Bypass"}};
    for (const auto& [length, expected] : names)
    {
        std::string name;
        EXPECT_EQ(adapter->GetParameterNameOfLength("MasterBypassID", name, length), aax::kSuccess);
        EXPECT_EQ(name, expected) << length;
    }
    std::string text;
    // A value of 0.5 already counts as bypassed, and length 4 selects the short form.
    EXPECT_EQ(adapter->GetParameterStringFromValue("MasterBypassID", 0.5, text, 4), aax::kSuccess);
    EXPECT_EQ(text, "Byp");
    adapter->GetParameterStringFromValue("MasterBypassID", 1.0, text, 8);
    EXPECT_EQ(text, "Bypassed");
    // "Off" comes back whole although it has three characters and two were asked for: the bypass
    // texts are chosen by length, not cut.
    adapter->GetParameterStringFromValue("MasterBypassID", 0.0, text, 2);
    EXPECT_EQ(text, "Off");
    std::string name;
    adapter->GetParameterNameOfLength("1", name, 2);
    EXPECT_EQ(name, "P1");
    // The plug-in's own value text, cut to the maximum length.
    adapter->GetParameterStringFromValue("1", 0.25, text, 64);
    // Narrowing each unit by itself is right for plain ASCII, which the test plug-in's value text
    // is taken to be.
    const std::u16string own = plugin->GetParameter(1)->NormalizedToText(0.25).ToU16String();
    EXPECT_EQ(text, std::string(own.begin(), own.end()));
    EXPECT_FALSE(text.empty());
    std::string cut;
    adapter->GetParameterStringFromValue("1", 0.25, cut, 2);
    // A plug-in parameter's text is cut at the length, unlike the bypass texts above.
    EXPECT_EQ(cut, text.substr(0, 2));
}

TEST_F(YAudioPluginAAXAdapterTest, SettersReachThePluginAndClamp)
{
    Create();
    TestContext context(2);
    // One setter inside the range, then two that leave it: 0.5 + 0.75 = 1.25 and the direct 1.5
    // must both end at 1.0.
    EXPECT_EQ(adapter->SetParameterNormalizedValue("1", 0.25), aax::kSuccess);
    EXPECT_EQ(adapter->SetParameterNormalizedRelative("2", 0.75), aax::kSuccess);
    EXPECT_EQ(adapter->SetParameterNormalizedValue("3", 1.5), aax::kSuccess);
    Process(context, 64);
    EXPECT_NEAR(PluginValue(1), 0.25, 1e-9);
    EXPECT_DOUBLE_EQ(PluginValue(2), 1.0);
    EXPECT_DOUBLE_EQ(PluginValue(3), 1.0);
    // The manager must hold the clamped value as well, or the host would show something other than
    // the plug-in.
    EXPECT_NEAR(adapter->GetParameterManager().GetParameterById("2")->GetNormalizedValue(), 1.0, 1e-9);
    // A relative change of the bypass is answered with success but has no effect; the absolute one
    // below switches it on, from 0.5 upwards.
    EXPECT_EQ(adapter->SetParameterNormalizedRelative("MasterBypassID", 1.0), aax::kSuccess);
    EXPECT_FALSE(plugin->IsBypassed());
    EXPECT_EQ(adapter->SetParameterNormalizedValue("MasterBypassID", 0.5), aax::kSuccess);
    EXPECT_TRUE(plugin->IsBypassed());
    // Host updates (automation playback) go through the plug-in's host path.
    EXPECT_EQ(adapter->UpdateParameterNormalizedValue("0", 0.125, 0), aax::kSuccess);
    EXPECT_EQ(adapter->UpdateParameterNormalizedValue("MasterBypassID", 0.0, 0), aax::kSuccess);
    Process(context, 64);
    EXPECT_NEAR(PluginValue(0), 0.125, 1e-9);
    EXPECT_FALSE(plugin->IsBypassed());
    // The bypass update is posted to the component's data port.
    ASSERT_FALSE(controller.packets.empty());
    // The last packet carries the newest bypass state as a float, 0.0 for off, to field 4.
    EXPECT_EQ(controller.packets.back().first, 4);
    EXPECT_EQ(controller.packets.back().second, 0.0f);
}

TEST_F(YAudioPluginAAXAdapterTest, OnlyTheEchoOfTheSentParameterIsDropped)
{
    Create();
    TestContext context(2);
    // The host answers a set-value request at once with its updates: the echo of the sent
    // parameter (with another value) and a change of another parameter.
    controller.onSetValue = [&](const std::string& id, double) {
        if (id == "1")
        {
            // The echo carries 0.9 and not the 0.7 that was sent, so an echo that got through
            // would be visible in the plug-in. It arrives while PerformEdit is still on the stack.
            adapter->UpdateParameterNormalizedValue("1", 0.9, 0);
            adapter->UpdateParameterNormalizedValue("2", 0.3, 0);
        }
    };
    // An edit is a touch, a value and a release, and the host must get them in this order.
    adapter->BeginEdit(1);
    adapter->PerformEdit(1, 0.7);
    adapter->EndEdit(1);
    Process(context, 64);
    // Still the initial 0.5: PerformEdit tells the host about the value and does not set it in the
    // plug-in, and the host's 0.9 was dropped. Parameter 2, changed during the same request, must
    // arrive.
    EXPECT_DOUBLE_EQ(PluginValue(1), 0.5);
    EXPECT_NEAR(PluginValue(2), 0.3, 1e-9);
    ASSERT_EQ(controller.requests.size(), 3u);
    EXPECT_EQ(controller.requests[0].kind, 't');
    EXPECT_EQ(controller.requests[1].kind, 's');
    EXPECT_EQ(controller.requests[1].id, "1");
    EXPECT_NEAR(controller.requests[1].value, 0.7, 1e-9);
    EXPECT_EQ(controller.requests[2].kind, 'r');
    // After the send, the host's changes of that parameter arrive again.
    adapter->UpdateParameterNormalizedValue("1", 0.9, 0);
    Process(context, 64);
    EXPECT_NEAR(PluginValue(1), 0.9, 1e-9);

    // The bypass the plug-in sends: its echo is dropped, the counter is back at 0 after.
    controller.onSetValue = [&](const std::string& id, double) {
        if (id == "MasterBypassID")
            adapter->UpdateParameterNormalizedValue("MasterBypassID", 0.0, 0);
    };
    // The plug-in switches first and then sends its state. The host's echo of 0.0 would switch the
    // bypass off again if it were not dropped.
    plugin->SetBypass(true);
    adapter->SendBypassAutomation();
    EXPECT_TRUE(plugin->IsBypassed());
    // A counter left above 0 would make the adapter go on dropping host changes after the send.
    EXPECT_EQ(plugin->GetSendingCount(), 0);
    EXPECT_EQ(controller.requests.back().id, "MasterBypassID");
    EXPECT_DOUBLE_EQ(controller.requests.back().value, 1.0);
}

TEST_F(YAudioPluginAAXAdapterTest, EditsOfUnknownParametersAnswerNothing)
{
    Create();
    // Index 7 where 0 to 3 exist. The edit calls return nothing, so the absence of requests is
    // what shows that they were refused.
    adapter->BeginEdit(kParameterCount + 3);
    adapter->PerformEdit(kParameterCount + 3, 0.5);
    adapter->EndEdit(kParameterCount + 3);
    EXPECT_TRUE(controller.requests.empty());
    EXPECT_EQ(adapter->TouchParameter("nope"), aax::kErrorInvalidParameterId);
    EXPECT_EQ(adapter->ReleaseParameter("nope"), aax::kErrorInvalidParameterId);
}

TEST_F(YAudioPluginAAXAdapterTest, StateChunkListRoundTripAndCorruptChunkRefused)
{
    Create();
    int32_t count = 0;
    EXPECT_EQ(adapter->GetNumberOfChunks(&count), aax::kSuccess);
    // Two chunks: the host library's control chunk at index 0 and the plug-in's own state at index
    // 1.
    EXPECT_EQ(count, 2);
    uint32_t id = 1;
    EXPECT_EQ(adapter->GetChunkIDFromIndex(0, &id), aax::kSuccess);
    EXPECT_EQ(id, aax::FourCharCode("elck"));
    EXPECT_EQ(adapter->GetChunkIDFromIndex(1, &id), aax::kSuccess);
    EXPECT_EQ(id, aax::FourCharCode("Tarn"));
    EXPECT_EQ(adapter->GetChunkIDFromIndex(2, &id), aax::kErrorInvalidChunkIndex);
    // The identifier is cleared on a bad index; without that it would still hold the one from the
    // query before.
    EXPECT_EQ(id, 0u);
    uint32_t size = 5;
    EXPECT_EQ(adapter->GetChunkSize(aax::FourCharCode("Nope"), &size), aax::kErrorInvalidChunkId);
    EXPECT_EQ(size, 0u);

    TestContext context(2);
    adapter->SetParameterNormalizedValue("1", 0.2);
    Process(context, 64);
    const std::vector<uint8_t> saved = SaveChunk();
    ASSERT_FALSE(saved.empty());
    // Delivering the chunk empties the stream kept since the size query, so the bytes are handed
    // out once.
    EXPECT_EQ(adapter->GetChunkStreamSize(), 0);

    // Two size queries serialise twice and the chunk query delivers the last one's bytes; a chunk
    // query without a size query before it writes nothing into the host's memory.
    uint32_t first = 0;
    uint32_t second = 0;
    adapter->GetChunkSize(YAudioPluginAAXAdapter::kStateChunkId, &first);
    adapter->GetChunkSize(YAudioPluginAAXAdapter::kStateChunkId, &second);
    EXPECT_EQ(first, second);
    std::vector<uint8_t> block(sizeof(aax::PlugInChunkHeader) + second);
    EXPECT_EQ(adapter->GetChunk(YAudioPluginAAXAdapter::kStateChunkId,
                                reinterpret_cast<aax::PlugInChunkHeader*>(block.data())),
              aax::kSuccess);
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + sizeof(aax::PlugInChunkHeader), block.end()), saved);
    // Room for four bytes filled with 0xA5, a pattern that would reveal a write behind the header.
    std::vector<uint8_t> direct(sizeof(aax::PlugInChunkHeader) + 4, 0xA5);
    EXPECT_EQ(adapter->GetChunk(YAudioPluginAAXAdapter::kStateChunkId,
                                reinterpret_cast<aax::PlugInChunkHeader*>(direct.data())),
              aax::kErrorIncorrectChunkSize);
    // The header is still written in the failing case: its size becomes 0, so a host that ignores
    // the error finds no payload.
    EXPECT_EQ(reinterpret_cast<aax::PlugInChunkHeader*>(direct.data())->size, 0);
    for (size_t i = sizeof(aax::PlugInChunkHeader); i < direct.size(); ++i)
        ASSERT_EQ(direct[i], 0xA5);

    // Moves the parameter away from the saved 0.2, so that the value after loading must come from
    // the chunk.
    adapter->SetParameterNormalizedValue("1", 0.9);
    Process(context, 64);
    EXPECT_EQ(LoadChunk(saved), aax::kSuccess);
    Process(context, 64);
    EXPECT_NEAR(PluginValue(1), 0.2, 1e-6);
    // Saving again gives the same bytes, which makes byte comparison a valid test of an unchanged
    // state below.
    EXPECT_EQ(SaveChunk(), saved);

    // Truncated, random and empty chunks are refused and change nothing.
    test::MessageBoxCapture boxes;
    // Half of a valid state, so its beginning looks right and the refusal must come from the
    // missing end.
    std::vector<uint8_t> truncated(saved.begin(), saved.begin() + std::ptrdiff_t(saved.size() / 2));
    std::vector<uint8_t> random(200);
    // A fixed formula in place of a random source keeps a failure repeatable: the bytes begin 11,
    // 48, 85.
    for (size_t i = 0; i < random.size(); ++i)
        random[i] = uint8_t(i * 37 + 11);
    for (const std::vector<uint8_t>* bad : {&truncated, &random})
        EXPECT_EQ(LoadChunk(*bad), aax::kErrorIncorrectChunkSize);
    // An empty payload and a null chunk give the same error as damaged content.
    EXPECT_EQ(LoadChunk({}), aax::kErrorIncorrectChunkSize);
    EXPECT_EQ(adapter->SetChunk(YAudioPluginAAXAdapter::kStateChunkId, nullptr), aax::kErrorIncorrectChunkSize);
    // A block runs before the checks, so that a change from a refused chunk that was merely
    // waiting would still be found.
    Process(context, 64);
    EXPECT_NEAR(PluginValue(1), 0.2, 1e-6);
    EXPECT_EQ(SaveChunk(), saved);
}

TEST_F(YAudioPluginAAXAdapterTest, ControlChunkKeepsTheHostParameterValues)
{
    Create();
    TestContext context(2);
    // No block runs before the save, so the chunk must take the value as the host has set it and
    // not wait for the plug-in to process it.
    adapter->SetParameterNormalizedValue("0", 0.75);
    uint32_t size = 0;
    // The size has to be known before the block is laid out, here for the header plus the control
    // records.
    ASSERT_EQ(adapter->GetChunkSize(aax::kControlChunkId, &size), aax::kSuccess);
    std::vector<uint8_t> block(sizeof(aax::PlugInChunkHeader) + size);
    auto* chunk = reinterpret_cast<aax::PlugInChunkHeader*>(block.data());
    ASSERT_EQ(adapter->GetChunk(aax::kControlChunkId, chunk), aax::kSuccess);
    adapter->SetParameterNormalizedValue("0", 0.1);
    bool equal = true;
    // Compares the saved 0.75 with the present 0.1. The flag starts as true, so the call must
    // write it to pass.
    EXPECT_EQ(adapter->CompareActiveChunk(chunk, &equal), aax::kSuccess);
    EXPECT_FALSE(equal);
    EXPECT_EQ(adapter->SetChunk(aax::kControlChunkId, chunk), aax::kSuccess);
    Process(context, 64);
    EXPECT_NEAR(PluginValue(0), 0.75, 1e-6);
    // A record cut inside an entry changes nothing.
    chunk->size = 6;
    adapter->SetParameterNormalizedValue("0", 0.1);
    EXPECT_EQ(adapter->SetChunk(aax::kControlChunkId, chunk), aax::kErrorIncorrectChunkSize);
    Process(context, 64);
    EXPECT_NEAR(PluginValue(0), 0.1, 1e-6);
}

TEST_F(YAudioPluginAAXAdapterTest, ProcessBlocksAreRealtimeCleanAndSkipContextsWithoutAdapter)
{
    Create();
    // Turns the input of 0.25 into 0.5, which tells a processed output from the initial 0.0 and
    // from a plain copy.
    plugin->gain = 2.0f;
    TestContext context(2);
    TestContext orphan(2);
    context.length = 256;
    orphan.length = 256;
    adapter->ResetFieldData(YAAXAlgorithmContext::kPrivateData, context.privateData, sizeof context.privateData);
    // Resets another field than the private data, so this context never learns of an adapter and
    // must be passed over.
    adapter->ResetFieldData(YAAXAlgorithmContext::kBypassPort, orphan.privateData, sizeof orphan.privateData);
    // The orphan comes first, so that skipping it must not end the loop before the real context.
    void* const instances[] = {&orphan.context, &context.context};
    // One block outside the checker, so that work done on the first block alone is not counted
    // against the following ones.
    YAAXProcessCallback(instances, instances + 2);
    {
        YRealtimeChecker checker;
        for (int32_t block = 0; block < 8; ++block)
            YAAXProcessCallback(instances, instances + 2);
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_FLOAT_EQ(context.outputs[0][0], 0.5f);
    EXPECT_FLOAT_EQ(context.outputs[1][255], 0.5f);
    EXPECT_FLOAT_EQ(orphan.outputs[0][0], 0.0f);
    // The warm-up block and the eight checked ones: 9 * 256 = 2304 samples, with nothing added for
    // the orphan.
    EXPECT_EQ(plugin->samplesProcessed, 9 * 256);
    for (const auto& channel : context.outputs)
    {
        for (float sample : channel)
            EXPECT_TRUE(std::isfinite(sample));
    }
}

TEST_F(YAudioPluginAAXAdapterTest, EveryBlockLengthWithoutAllocation)
{
    Create();
    plugin->gain = 0.5f;
    // Longer than the test context's usual 1024 and no multiple of a power-of-two block, so
    // splitting it would leave a remainder.
    constexpr int32_t kLongest = 9000;
    TestContext context(2, 0, kLongest);
    adapter->ResetFieldData(YAAXAlgorithmContext::kPrivateData, context.privateData, sizeof context.privateData);
    void* const instances[] = {&context.context};
    // A short first block, so that later and longer ones cannot rely on room made for an earlier
    // long one.
    context.length = 64;
    YAAXProcessCallback(instances, instances + 1);
    // Lengths around 256 and 4096, jumps up to the longest, and short blocks after it.
    const int32_t lengths[] = {1, 2, 3, 17, 64, 255, 256, 1000, 1024, 4095, 4096, 4097, 8192, kLongest, 5, 333};
    // Starts with the 64 samples of the first block, so the sum covers the calls made before the
    // checker as well.
    int64_t total = plugin->samplesProcessed;
    // Made after the buffers, whose allocations would otherwise be counted.
    YRealtimeChecker checker;
    for (int32_t length : lengths)
    {
        context.length = length;
        YAAXProcessCallback(instances, instances + 1);
        total += length;
    }
    EXPECT_REALTIME_CLEAN(checker);
    EXPECT_EQ(plugin->samplesProcessed, total);
    // The longest block was processed to its last sample.
    EXPECT_FLOAT_EQ(context.outputs[0][kLongest - 1], 0.125f);
    EXPECT_FLOAT_EQ(context.outputs[1][4096], 0.125f);
}

TEST_F(YAudioPluginAAXAdapterTest, SideChainIndexIsCheckedAndIgnoredWithOneInputBus)
{
    ProductChoice::inputBuses = 2;
    Create();
    TestContext context(2, 1);
    // The side chain sits at index 2, behind the two main channels, and gets a level of its own so
    // that mixing it into the output would show.
    context.inputs[2].assign(context.inputs[2].size(), 0.75f);
    // An index past the input array is not read.
    context.sideChain = 12;
    context.context.sideChainIndex = &context.sideChain;
    Process(context, 128);
    // Now a valid index. The main output must still be 0.25, since the side chain is an input
    // beside it.
    context.sideChain = 2;
    Process(context, 128);
    EXPECT_FLOAT_EQ(context.outputs[0][0], 0.25f);
    // The number of buses is fixed when the instance is made, so the second half needs a new one.
    Destroy();

    ProductChoice::inputBuses = 1;
    Create();
    TestContext single(2, 1);
    // The index is valid for the array, but the plug-in has no bus to take it.
    single.sideChain = 2;
    single.context.sideChainIndex = &single.sideChain;
    Process(single, 128);
    EXPECT_FLOAT_EQ(single.outputs[1][0], 0.25f);
}

TEST_F(YAudioPluginAAXAdapterTest, MidiInReachesThePluginAndEmittedMidiIsPostedInOrder)
{
    // Chosen before Create, which is also what makes the cast below correct.
    ProductChoice::midi = true;
    Create();
    auto* midi = static_cast<test::vst3host::MidiTestPlugin*>(plugin);
    TestMidiNode input;
    TestMidiNode output;
    // A packet is the sample offset, the length, four data bytes and the immediate flag.
    input.incoming.push_back({3, 3, {0xB1, 7, 64, 0}, false});
    input.incoming.push_back({10, 3, {0x90, 60, 100, 0}, false});
    TestContext context(2);
    context.context.midiInput = &input;
    context.context.midiOutput = &output;
    Process(context, 64);
    ASSERT_GE(midi->received.size(), 2u);
    // The status 0xB1 arrives as kind 0xB0, without the channel in its low four bits.
    EXPECT_EQ(midi->received[0].kind, 0xB0);
    EXPECT_EQ(midi->received[0].number, 7);
    EXPECT_EQ(midi->received[1].kind, 0x90);
    // The incoming messages are not passed on: the output holds what the plug-in emits, and it has
    // emitted nothing so far.
    EXPECT_EQ(output.posted.size(), 0u);

    // Three messages in one block, posted in the order emitted; the queue is empty after.
    input.incoming.clear();
    const uint8_t messages[3][4] = {{0x90, 1, 2, 0}, {0x80, 3, 4, 0}, {0xB0, 5, 6, 0}};
    controller.transport.ticks = 0;
    for (int i = 0; i < 3; ++i)
        adapter->GenerateMIDIEvent(i * 5, messages[i], 0);
    EXPECT_EQ(adapter->GetQueuedMidiCount(), 3);
    {
        // Covers both the emptying of the queue and the posting; the node has its room reserved,
        // so an allocation would be the adapter's.
        YRealtimeChecker checker;
        Process(context, 64);
        EXPECT_REALTIME_CLEAN(checker);
    }
    ASSERT_EQ(output.posted.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        // The offsets 0, 5 and 10 pass through as timestamps while the transport stands at tick 0.
        EXPECT_EQ(output.posted[size_t(i)].timestamp, uint32_t(i * 5));
        // The full four bytes are posted, with the unused last one, although these messages have
        // three.
        EXPECT_EQ(output.posted[size_t(i)].length, 4u);
        EXPECT_EQ(std::memcmp(output.posted[size_t(i)].data, messages[i], 4), 0);
        EXPECT_FALSE(output.posted[size_t(i)].immediate);
    }
    EXPECT_EQ(adapter->GetQueuedMidiCount(), 0);
    // More than the queue holds in one block: the rest is dropped, nothing allocated.
    for (int i = 0; i < YAudioPluginAAXAdapter::kMidiOutputCapacity + 10; ++i)
        adapter->GenerateMIDIEvent(0, messages[0], 0);
    EXPECT_EQ(adapter->GetQueuedMidiCount(), YAudioPluginAAXAdapter::kMidiOutputCapacity);
}

TEST_F(YAudioPluginAAXAdapterTest, TransportFromTheHost)
{
    Create();
    struct Case
    {
        int64_t ticks;
        int32_t numerator;
        int32_t denominator;
        double position;
        double barStart;
        int32_t expectedNumerator;
        int32_t expectedDenominator;
    };
    // 960000 ticks are one quarter: 1920000 gives 2.0, 7200000 gives 7.5. In 4/4 a bar is four
    // quarters, so 7.5 lies in the bar that starts at 4.0; in 3/4 position 2.0 is still in the
    // first bar. A numerator of 0 has no bar length, and the signature becomes 4/4 as a whole,
    // dropping the host's 8.
    const Case cases[] = {
        {1920000, 3, 4, 2.0, 0.0, 3, 4},
        {7200000, 4, 4, 7.5, 4.0, 4, 4},
        {0, 0, 8, 0.0, 0.0, 4, 4},
    };
    for (const Case& c : cases)
    {
        controller.transport.ticks = c.ticks;
        controller.transport.numerator = c.numerator;
        controller.transport.denominator = c.denominator;
        adapter->GetPlaybackInfo();
        EXPECT_DOUBLE_EQ(adapter->transport.musicalPosition, c.position);
        EXPECT_DOUBLE_EQ(adapter->transport.barStart, c.barStart);
        EXPECT_EQ(adapter->transport.timeSignatureNumerator, c.expectedNumerator);
        EXPECT_EQ(adapter->transport.timeSignatureDenominator, c.expectedDenominator);
    }
    // Not looping: the loop stays unknown; the sample location only when the host answers.
    controller.transport.sampleLocation = 4800;
    // The transport still writes 4800 with this failing result, so the -1 below shows that the
    // adapter did not take the value.
    controller.transport.sampleLocationResult = -1;
    controller.transport.playing = true;
    adapter->GetPlaybackInfo();
    EXPECT_DOUBLE_EQ(adapter->transport.cycleStart, -1.0);
    EXPECT_DOUBLE_EQ(adapter->transport.cycleEnd, -1.0);
    EXPECT_EQ(adapter->transport.samplePosition, -1);
    EXPECT_TRUE(adapter->transport.IsPlaying());
    EXPECT_DOUBLE_EQ(adapter->transport.tempo, 120.0);
    controller.transport.sampleLocationResult = aax::kSuccess;
    // With looping on, the bounds are converted like the position: 960000 becomes 1.0 and 3840000
    // becomes 4.0.
    controller.transport.looping = true;
    controller.transport.loopStart = 960000;
    controller.transport.loopEnd = 3840000;
    adapter->GetPlaybackInfo();
    EXPECT_EQ(adapter->transport.samplePosition, 4800);
    EXPECT_DOUBLE_EQ(adapter->transport.cycleStart, 1.0);
    EXPECT_DOUBLE_EQ(adapter->transport.cycleEnd, 4.0);
}

TEST_F(YAudioPluginAAXAdapterTest, NotificationsSwitchOfflineAndKeepHostTexts)
{
    Create();
    // The answer to this notification needs no data; entering and leaving switch the plug-in's
    // offline state at once, without a block between.
    EXPECT_EQ(adapter->NotificationReceived(aax::kNotificationEnteringOffline, nullptr, 0), aax::kSuccess);
    EXPECT_TRUE(plugin->IsRenderingOffline());
    adapter->NotificationReceived(aax::kNotificationExitingOffline, nullptr, 0);
    EXPECT_FALSE(plugin->IsRenderingOffline());
    const char track[] = "Vocals";
    // The size counts the terminating zero here, and the text must come out without it.
    adapter->NotificationReceived(aax::kNotificationTrackName, track, sizeof track);
    EXPECT_EQ(adapter->GetTrackName().ToU16String(), u"Vocals");
    EXPECT_EQ(adapter->GetHostInfoChangeCount(), 1);
    const char same[] = "VOCALS";
    // A name that differs in case alone counts as unchanged, so the counter stays at 1.
    adapter->NotificationReceived(aax::kNotificationTrackName, same, sizeof same);
    EXPECT_EQ(adapter->GetHostInfoChangeCount(), 1);
    const char path[] = "/sessions/take";
    // This time the size leaves the terminating zero out, and the path must still be complete.
    adapter->NotificationReceived(aax::kNotificationSessionPath, path, sizeof path - 1);
    EXPECT_EQ(adapter->GetSessionPath().ToU16String(), u"/sessions/take");
    EXPECT_EQ(adapter->GetHostInfoChangeCount(), 2);
    // An unknown notification is ignored with success, not answered with an error.
    EXPECT_EQ(adapter->NotificationReceived(aax::FourCharCode("zzzz"), nullptr, 0), aax::kSuccess);
}

TEST_F(YAudioPluginAAXAdapterTest, ReportedLatencyReachesTheController)
{
    Create();
    // Drops the reports made during initialisation, so that what is found below comes from
    // ReportLatency.
    controller.latencies.clear();
    adapter->ReportLatency(37);
    ASSERT_FALSE(controller.latencies.empty());
    EXPECT_EQ(controller.latencies.back(), 37);
    EXPECT_EQ(adapter->GetReportedLatency(), 37);
}

// A host that answers the signal latency by asking for the state and a value on a thread of its own
// and waiting for the answers gets them, after the initialisation, the preparation and an offline
// switch alike: each tells the host once it has given the plug-in's locks and the message lock
// back. Before, the host's thread waited for the set-up, which waited for the host.
TEST_F(YAudioPluginAAXAdapterTest, TheLatencyIsReportedAfterTheSetupHasGivenItsLocksBack)
{
    Create();
    // Reading the state and a value are the two calls that would wait if the reporting thread
    // still held a lock.
    test::CallBackFromAnotherThread callBack([this] {
        EXPECT_FALSE(SaveChunk().empty());
        double value = 0.0;
        EXPECT_EQ(adapter->GetParameterNormalizedValue("0", &value), aax::kSuccess);
        EXPECT_DOUBLE_EQ(value, 0.5);
    });
    // Installed after Create, so the first initialisation runs without it and EffectInit below is
    // the first call that meets the hook.
    controller.onSignalLatency = [&callBack](int32_t) { callBack(); };
    EXPECT_EQ(adapter->EffectInit(), aax::kSuccess);
    EXPECT_EQ(adapter->PreparePlugin(), aax::kSuccess);
    EXPECT_EQ(adapter->NotificationReceived(aax::kNotificationEnteringOffline, nullptr, 0), aax::kSuccess);
    // The hook refers to a local object, while the controller outlives the test body: a report
    // during TearDown would call into something already destroyed.
    controller.onSignalLatency = nullptr;
    EXPECT_GE(callBack.Started(), 3);
    // Equal counts show that no call gave up waiting; the check above makes sure that there were
    // calls at all.
    EXPECT_EQ(callBack.Answered(), callBack.Started());
}

TEST_F(YAudioPluginAAXAdapterTest, FailedCreationAnswersNull)
{
    // TearDown puts the earlier factory back, so the change stays within this test.
    SetProductPluginFactory(nullptr);
    test::MessageBoxCapture boxes;
    EXPECT_EQ(YAAXDispatchCreateInstance("Corvale", "Reverb"), nullptr);
    EXPECT_EQ(boxes.shown.size(), 1u);
    // Without a product name the creation answers null as well, with no adapter to release.
    EXPECT_EQ(YAAXDispatchCreateInstance(nullptr, "Reverb"), nullptr);
}

// The plug-in is shut down while the adapter is still whole: edits and MIDI that a worker of the
// plug-in sends during the release reach the adapter's own operations.
TEST_F(YAudioPluginAAXAdapterTest, ReleasingWhileThePluginEditsAndSendsMIDIFromAnotherThread)
{
    Create();
    // The counter is static and is set to zero so that edits of an earlier test do not satisfy the
    // check.
    test::HostTestPlugin::editsDuringShutdown.store(0);
    plugin->StartEditingThread();
    // The thread is still at work here, so the adapter must stay usable until the plug-in has
    // ended it.
    Destroy();
    EXPECT_GE(test::HostTestPlugin::editsDuringShutdown.load(), test::HostTestPlugin::kEditsDuringShutdown);
}

// A chunk under another root name, or with bytes after its document, is refused whole: the
// parameters keep their values, nothing reaches stderr.
TEST_F(YAudioPluginAAXAdapterTest, ForeignDocumentsAndTrailingBytesAreRefusedSilently)
{
    Create();
    TestContext context(2);
    adapter->SetParameterNormalizedValue("1", 0.2);
    Process(context, 64);
    const std::vector<uint8_t> saved = SaveChunk();
    ASSERT_FALSE(saved.empty());
    // Capturing begins after the valid save and must be ended by fetching the text, which the last
    // line does.
    testing::internal::CaptureStderr();
    // The refused variants are derived from a state that loads, so they differ from a good one in
    // just the tested respect.
    for (const std::vector<uint8_t>& bytes : test::RefusedStates(saved, adapter->GetSettingsRootName()))
    {
        SCOPED_TRACE(bytes.size());
        EXPECT_EQ(LoadChunk(bytes), aax::kErrorIncorrectChunkSize);
        Process(context, 64);
        EXPECT_NEAR(PluginValue(1), 0.2, 1e-6);
        // Equal bytes after each refusal prove more than the one parameter: no part of the state
        // was taken over before the document was turned down.
        EXPECT_EQ(SaveChunk(), saved);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
} // namespace audio_plugin_aax_adapter_test
} // namespace corvale
