/*
 * Describes the product's AAX effect into a collection held by the test and checks what a host
 * would read there: identity, components for the channel layouts, fields and the creation
 * callback. The description follows a plug-in that the product factory makes, so the tests steer
 * it through static limits that must be set before the describing call. The fixture swaps the
 * factory in and out again and checks that neither a module nor the message thread outlives a
 * test. Describing again replaces the fixture's collection, and references into the earlier one
 * die with it.
 */
#include "hosts/HostsTestSupport.h"

#include "hosts/aax/YAAXAlgorithmContext.h"
#include "hosts/aax/YAAXDispatch.h"
#include "hosts/aax/YAAXEffectDescription.h"
#include "hosts/aax/YAudioPluginAAXAdapter.h"
#include "hosts/YHostMessageThread.h"
#include "hosts/YPluginDispatch.h"
#include "module/YModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace
{

namespace aax = platform::aax;
using Field = aax::FieldDescription;

// A plug-in whose MIDI switches stay as the test sets them (initialisation turns MIDI input on).
class LimitedPlugin final : public test::HostTestPlugin
{
public:
    LimitedPlugin(const YPluginCreateInfo& record, uint8_t midiFlags) : HostTestPlugin(record, 2), midiFlags(midiFlags) {}
    void AfterInitialize() override
    {
        // The base goes first, so that whatever it does to the switches is overwritten below; in
        // the other order the test's choice could be lost.
        HostTestPlugin::AfterInitialize();
        // Clears the two MIDI bits, then sets those the test asked for; the other flags keep their
        // values. With midiFlags 0 both end up off.
        options.pluginFlags = uint8_t((options.pluginFlags & ~(YPluginOptions::kTakesMIDIInput | YPluginOptions::kEmitsMIDI))
                                      | midiFlags);
    }

private:
    uint8_t midiFlags;
};

// The limits of the plug-in the product factory makes next.
struct Limits
{
    // Shared by the tests and read when the factory runs, so a change made after a description
    // does not alter it.
    static inline int32_t minChannels = 1;
    static inline int32_t maxChannels = 2;
    static inline int32_t inputBuses = 1;
    static inline int32_t outputBuses = 1;
    static inline uint8_t midiFlags = 0;

    static YAudioPlugin* Create(const YPluginCreateInfo& record)
    {
        // The limits are in place before the caller sees the plug-in, while the MIDI flags travel
        // in the constructor because they are applied later, in AfterInitialize.
        auto* plugin = new LimitedPlugin(record, midiFlags);
        plugin->options.minChannelCount = minChannels;
        plugin->options.maxChannelCount = maxChannels;
        plugin->SetInputBusCount(inputBuses);
        plugin->SetOutputBusCount(outputBuses);
        return plugin;
    }
};

// A host that has no descriptors to give.
class RefusingCollection final : public aax::DescriptionCollection
{
public:
    aax::EffectDescriptor* NewDescriptor() override { return nullptr; }
};

class RefusingEffect final : public aax::EffectDescriptor
{
public:
    // A null component stops the description after the effect's own entries, which a test below
    // reads back.
    aax::ComponentDescriptor* NewComponentDescriptor() override { return nullptr; }
};

int64_t Property(const aax::ComponentDescriptor& component, uint32_t id)
{
    // A property that is absent fails the test with its id and, unless the query writes to it,
    // returns -1. EXPECT is needed here, as ASSERT cannot leave a function that returns a value.
    int64_t value = -1;
    EXPECT_TRUE(component.GetProcessProperties().GetProperty(id, &value)) << id;
    return value;
}

// Gives the first field of the kind in registration order, or null. The pointer leads into the
// component's own list and lives no longer than the collection that holds the component.
const Field* FindField(const aax::ComponentDescriptor& component, Field::Kind kind)
{
    for (const Field& field : component.GetFields())
    {
        if (field.kind == kind)
            return &field;
    }
    return nullptr;
}

class YAAXEffectDescriptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = SetProductPluginFactory(&Limits::Create);
        Limits::minChannels = 1;
        Limits::maxChannels = 2;
        Limits::inputBuses = 1;
        Limits::outputBuses = 1;
        Limits::midiFlags = 0;
        // The baseline makes the check in TearDown independent of modules that were loaded before
        // the test.
        modulesBefore = YModuleCount();
    }

    void TearDown() override
    {
        // Restored before the checks, so that the next test finds the earlier factory even if one
        // of them fails.
        SetProductPluginFactory(previous);
        EXPECT_EQ(YModuleCount(), modulesBefore);
        EXPECT_FALSE(YHostMessageThread::IsRunning());
    }

    // Builds a new collection from the current limits and returns its single effect. References
    // from an earlier call dangle afterwards, so a test must finish with one description before it
    // asks for the next.
    const aax::EffectDescriptor& Describe()
    {
        collection = std::make_unique<aax::DescriptionCollection>();
        EXPECT_EQ(DescribeAAXEffects(collection.get()), aax::kSuccess);
        EXPECT_EQ(collection->GetEffects().size(), 1u);
        // The bounds-checked access throws if nothing was registered, where plain indexing would
        // read past the end after the failed check above.
        return *collection->GetEffects().at(0).second;
    }

    YProductPluginFactory previous = nullptr;
    int32_t modulesBefore = 0;
    std::unique_ptr<aax::DescriptionCollection> collection;
};

TEST_F(YAAXEffectDescriptionTest, OneEffectWithTheProductsIdentity)
{
    const aax::EffectDescriptor& effect = Describe();
    EXPECT_EQ(collection->GetEffects()[0].first, "Corvale");
    EXPECT_EQ(collection->GetManufacturerName(), "Quenfold");
    EXPECT_EQ(collection->GetPackageNames(), std::vector<std::string>{"Corvale"});
    EXPECT_EQ(collection->GetPackageVersion(), 0x00030100u);
    EXPECT_EQ(effect.GetNames(), std::vector<std::string>{"Corvale"});
    EXPECT_EQ(effect.GetCategories(), std::vector<uint32_t>{8});
    EXPECT_NE(effect.GetProc(aax::kCreateEffectParameters), nullptr);
    // No editor yet: no GUI callback.
    EXPECT_EQ(effect.GetProc(aax::kCreateEffectGUI), nullptr);

    const aax::ComponentDescriptor& component = *effect.GetComponents().at(0);
    // The registered procedure is the very function that the adapter tests call to run a block.
    EXPECT_EQ(component.GetProcessProc(), &YAAXProcessCallback);
    // Compared as a list of pairs, so the order of registration counts as well as the values.
    // Properties 13 and 14 hold their base numbers here, because the first layout, one channel in
    // and one out, adds index 0.
    const std::vector<std::pair<uint32_t, int64_t>> expected = {
        {11, aax::FourCharCode("QnFd")}, {12, aax::FourCharCode("CoRv")}, {60, 1},
        {51, 0x00000001},                {52, 0x00000001},                {13, aax::FourCharCode("QnFd")},
        {14, 722942993},                 {304, 1},                        {308, 1}};
    EXPECT_EQ(component.GetProcessProperties().GetProperties(), expected);
    const std::vector<Field>& fields = component.GetFields();
    // An ASSERT, since the lines below index up to 4. The indices used are 0, 2, 3, 4 and 7; the
    // gaps 1, 5 and 6 belong to the side chain and the two MIDI nodes, which this plug-in does not
    // have.
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[0].kind, Field::Kind::AudioIn);
    EXPECT_EQ(fields[0].fieldIndex, 0);
    EXPECT_EQ(fields[1].kind, Field::Kind::AudioOut);
    EXPECT_EQ(fields[1].fieldIndex, 2);
    EXPECT_EQ(fields[2].kind, Field::Kind::AudioBufferLength);
    EXPECT_EQ(fields[2].fieldIndex, 3);
    EXPECT_EQ(fields[3].kind, Field::Kind::DataInPort);
    EXPECT_EQ(fields[3].fieldIndex, 4);
    // Four bytes are one float: this is the port to which the adapter posts the bypass value.
    EXPECT_EQ(fields[3].size, 4);
    EXPECT_EQ(fields[3].options, 1);
    EXPECT_EQ(fields[4].kind, Field::Kind::PrivateData);
    EXPECT_EQ(fields[4].fieldIndex, 7);
    EXPECT_EQ(fields[4].size, 8);
}

TEST_F(YAAXEffectDescriptionTest, ComponentsPerChannelLayout)
{
    struct Case
    {
        int32_t lo;
        int32_t hi;
        std::vector<std::pair<int32_t, int32_t>> layouts; // inputs, outputs
        std::vector<int32_t> indices;
    };
    // Up to eight channels the index follows from the layout as out * (out - 1) / 2 + in - 1: one
    // in and two out give 1, three in and out give 3 + 2 = 5, eight give 28 + 7 = 35. The limits
    // apply to the output width, so 2..2 still has the layout with one input. The range 0..0
    // yields an effect without components. With 16 as the upper limit, the 4, 9 and 16 channel
    // ambisonic layouts follow, even where the lower limit is 9.
    const Case cases[] = {
        {1, 2, {{1, 1}, {1, 2}, {2, 2}}, {0, 1, 2}},
        {2, 2, {{1, 2}, {2, 2}}, {1, 2}},
        {0, 0, {}, {}},
        {1, 8, {{1, 1}, {1, 2}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}, {0, 1, 2, 5, 9, 14, 20, 27, 35}},
        {3, 5, {{3, 3}, {4, 4}, {5, 5}}, {5, 9, 14}},
        {1,
         16,
         {{1, 1}, {1, 2}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {4, 4}, {9, 9}, {16, 16}},
         {0, 1, 2, 5, 9, 14, 20, 27, 35, 36, 36, 36}},
        {9, 16, {{4, 4}, {9, 9}, {16, 16}}, {36, 36, 36}},
        {1, 7, {{1, 1}, {1, 2}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}, {0, 1, 2, 5, 9, 14, 20, 27}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
        Limits::minChannels = c.lo;
        Limits::maxChannels = c.hi;
        const aax::EffectDescriptor& effect = Describe();
        ASSERT_EQ(effect.GetComponents().size(), c.layouts.size());
        for (size_t i = 0; i < c.layouts.size(); ++i)
        {
            const aax::ComponentDescriptor& component = *effect.GetComponents()[i];
            // The three ambisonic layouts share index 36, one past the 35 of the eight-channel
            // layout, so the index alone tells them from the plain four-channel one, which has 9.
            const bool ambisonic = c.indices[i] == 36;
            EXPECT_EQ(Property(component, 51), YAAXStemFormat(c.layouts[i].first, ambisonic));
            EXPECT_EQ(Property(component, 52), YAAXStemFormat(c.layouts[i].second, ambisonic));
            // Both identifiers move by the layout's index: for three channels in and out, property
            // 14 is 722942993 + 5 = 722942998. The ambisonic components therefore carry equal
            // identifiers and differ by their stem formats.
            EXPECT_EQ(Property(component, 13), int64_t(aax::FourCharCode("QnFd")) + c.indices[i]);
            EXPECT_EQ(Property(component, 14), 722942993 + c.indices[i]);
        }
    }
    // The low half is the channel count and the high half depends on the kind, so four ambisonic
    // channels do not equal four plain ones. Counts outside the known layouts, 0 and a plain 9,
    // answer the format for none.
    EXPECT_EQ(YAAXStemFormat(4, true), 0x000E0004u);
    EXPECT_EQ(YAAXStemFormat(16, true), 0x00130010u);
    EXPECT_EQ(YAAXStemFormat(7, false), 0x000B0007u);
    EXPECT_EQ(YAAXStemFormat(9, false), aax::kStemFormatNone);
    EXPECT_EQ(YAAXStemFormat(0, false), aax::kStemFormatNone);
}

TEST_F(YAAXEffectDescriptionTest, SideChainAuxiliaryOutputsAndMidiNodes)
{
    // Set before the description, since the buses and switches are read from the plug-in made
    // during it.
    Limits::inputBuses = 2;
    Limits::outputBuses = 3;
    Limits::midiFlags = YPluginOptions::kTakesMIDIInput | YPluginOptions::kEmitsMIDI;
    const aax::ComponentDescriptor& component = *Describe().GetComponents().at(0);
    const Field* sideChain = FindField(component, Field::Kind::SideChainIn);
    ASSERT_NE(sideChain, nullptr);
    EXPECT_EQ(sideChain->fieldIndex, 1);
    std::vector<std::string> stems;
    for (const Field& field : component.GetFields())
    {
        if (field.kind == Field::Kind::AuxOutputStem)
        {
            stems.push_back(field.name);
            // The size of an auxiliary stem field carries its format. It has two channels although
            // component 0 is the one with one channel in and one out.
            EXPECT_EQ(field.size, 0x00010002);
            EXPECT_EQ(field.fieldIndex, 0);
        }
    }
    // The first output bus is the main output and gets no stem, so three buses give two names,
    // counted from 2.
    EXPECT_EQ(stems, (std::vector<std::string>{"Output 2", "Output 3"}));
    std::vector<const Field*> nodes;
    for (const Field& field : component.GetFields())
    {
        if (field.kind == Field::Kind::MidiNode)
            nodes.push_back(&field);
    }
    // The input node comes first. The size tells the direction, 0 for input and 1 for output, and
    // the output node's name is the input's with a suffix.
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]->fieldIndex, 5);
    EXPECT_EQ(nodes[0]->size, 0);
    EXPECT_EQ(nodes[0]->name, "Corvale");
    EXPECT_EQ(nodes[0]->options, 0xFFFF);
    EXPECT_EQ(nodes[1]->fieldIndex, 6);
    EXPECT_EQ(nodes[1]->size, 1);
    EXPECT_EQ(nodes[1]->name, "Corvale Out");

    // One input bus, one output bus, no MIDI: none of them.
    Limits::inputBuses = 1;
    Limits::outputBuses = 1;
    Limits::midiFlags = 0;
    // Describing anew destroys the component examined above together with the fields that
    // sideChain and nodes point to; none of them may be used from here on.
    const aax::ComponentDescriptor& plain = *Describe().GetComponents().at(0);
    EXPECT_EQ(FindField(plain, Field::Kind::SideChainIn), nullptr);
    EXPECT_EQ(FindField(plain, Field::Kind::AuxOutputStem), nullptr);
    EXPECT_EQ(FindField(plain, Field::Kind::MidiNode), nullptr);
}

TEST_F(YAAXEffectDescriptionTest, RefusedDescriptorsAndFailedCreation)
{
    RefusingCollection refusing;
    // A host that gives no descriptor and a missing collection end in the same error, without a
    // plug-in instance left behind.
    EXPECT_EQ(DescribeAAXEffects(&refusing), aax::kErrorNullObject);
    EXPECT_EQ(DescribeAAXEffects(nullptr), aax::kErrorNullObject);
    RefusingEffect effect;
    // Called directly with an effect that refuses components: its name is registered, and the
    // component list stays empty.
    DescribeAAXEffect(effect);
    EXPECT_TRUE(effect.GetComponents().empty());
    EXPECT_EQ(effect.GetNames(), std::vector<std::string>{"Corvale"});

    SetProductPluginFactory(nullptr);
    // Set up before the failing calls, so that their warnings land in the list instead of on the
    // screen.
    test::MessageBoxCapture boxes;
    aax::DescriptionCollection collection;
    EXPECT_EQ(DescribeAAXEffects(&collection), aax::kErrorNullObject);
    YAAXPluginInformation information;
    // A marker value: a failed query must leave the caller's record as it was, so 77 has to
    // survive.
    information.maxChannelCount = 77;
    EXPECT_FALSE(YAAXDispatchGetPluginInformation("Corvale", "Reverb", &information));
    EXPECT_EQ(information.maxChannelCount, 77);
    // One warning for the failed description and one for the failed information query.
    EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(YAAXEffectDescriptionTest, InformationAndTheCreationCallback)
{
    // Values that differ from the fixture's own limits, so that a field left at those would show.
    Limits::minChannels = 2;
    Limits::maxChannels = 6;
    Limits::inputBuses = 2;
    Limits::midiFlags = YPluginOptions::kTakesMIDIInput;
    YAAXPluginInformation information;
    ASSERT_TRUE(YAAXDispatchGetPluginInformation("Corvale", "Reverb", &information));
    EXPECT_EQ(information.inputBusCount, 2);
    EXPECT_EQ(information.outputBusCount, 1);
    EXPECT_EQ(information.minChannelCount, 2);
    EXPECT_EQ(information.maxChannelCount, 6);
    EXPECT_TRUE(information.acceptsMidi);
    EXPECT_FALSE(information.emitsMidi);

    // The callback is taken from the descriptor as a host would take it, so the test also covers
    // that the registered function makes working instances.
    const aax::EffectDescriptor& effect = Describe();
    // Two instances from the registered callback share the module; each release frees one.
    const aax::CreateProc create = effect.GetProc(aax::kCreateEffectParameters);
    auto* first = static_cast<aax::EffectParameters*>(create());
    auto* second = static_cast<aax::EffectParameters*>(create());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(YModuleCount(), modulesBefore + 1);
    EXPECT_TRUE(YHostMessageThread::IsRunning());
    // Neither instance was initialised with a controller, so the release must work without it.
    // Zero means that the last reference is gone; TearDown then checks that the thread has
    // stopped.
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(second->Release(), 0u);
}

} // namespace
} // namespace corvale
