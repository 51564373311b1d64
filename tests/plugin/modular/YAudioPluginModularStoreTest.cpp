/*
 * Round-trips the modular test product's settings through XML and checks the tree written, the
 * grid that comes back and the warnings shown for faulty entries. A test gets its tree either from
 * Save on a filled StoreRig or by hand through AddPlugin, then passes it to Load, usually on a
 * fresh rig so that nothing found afterwards can stem from the earlier one. Saving and loading go
 * through the same Store call; the context's flag sets the direction. A WarningRecorder has to
 * exist before Load runs, because it catches only what is shown while it is installed.
 */
#include "plugin/ModularTestSupport.h"
#include "plugin/TestHost.h"

#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "io/xml/YXMLWriter.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNodeCompare.h"
#include "platform/MessageBox.h"
#include "plugin/modular/YAudioPluginModularProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace audio_plugin_modular_store_test
{
namespace
{

using test::HostDriver;
using test::TestModularProduct;
using Processor = YAudioPluginModular::Processor;

// Collects the warnings shown while it lives, in order.
struct WarningRecorder
{
    WarningRecorder()
    {
        // The call hands back the sink it replaces, which the destructor reinstates. The lambda
        // holds this object's address, so a recorder must stay where it was built.
        previous = platform::SetMessageBoxSink([this](const std::string& text) { shown.push_back(text); });
    }
    ~WarningRecorder() { platform::SetMessageBoxSink(previous); }
    std::vector<std::string> shown;
    platform::MessageBoxSink previous;
};

struct StoreRig
{
    StoreRig() : product(new TestModularProduct()), driver(product) { driver.Configure(48000.0, 2, 256); }

    // Both lookups are dereferenced unchecked: the kind must be registered and the cell must
    // accept a processor.
    Processor& Place(int32_t lane, int32_t row, const char* kind)
    {
        return *product->CreateProcessorAt(lane, row, *product->FindModuleType(YString(kind)), false);
    }
    std::unique_ptr<YXMLNode> Save()
    {
        // The root's name matters on loading: a tree named after another product takes the
        // conversion path tried in the last test.
        auto root = std::make_unique<YXMLNode>(YString::Literal("TestModularsettings"));
        YStoreContext context(YStoreContext::kStoring, root.get());
        product->Store(context);
        return root;
    }
    void Load(YXMLNode& element)
    {
        // Without kStoring the same Store call reads the element instead of filling it.
        YStoreContext context(0, &element);
        product->Store(context);
    }

    // Declared before the driver, which is built from this pointer; members are initialised in
    // declaration order.
    TestModularProduct* product;
    HostDriver driver;
};

// Text for failure messages. The length is passed explicitly, so the bytes need no terminating
// zero.
std::string Dump(const YXMLNode& node)
{
    YMemoryStream stream;
    WriteXML(node, stream, false);
    YBuffer buffer = stream.DetachBuffer();
    return std::string(reinterpret_cast<const char*>(buffer.data), size_t(buffer.size));
}

// A null argument leaves that attribute out altogether. Coordinates are written as text, so a test
// can give values outside the grid.
YXMLNode* AddPlugin(YXMLNode& settings, const char* name, const char* x, const char* y)
{
    YXMLNode* plugins = settings.GetOrAddSubItem(YString::Literal("Plugins"));
    YXMLNode* plugin = plugins->AddSubItem(YString::Literal("Plugin"));
    if (name != nullptr)
        plugin->SetAttribute(YHashedName("Name"), YVariant(YString(name)));
    if (x != nullptr)
        plugin->SetAttribute(YHashedName("X"), YVariant(YString(x)));
    if (y != nullptr)
        plugin->SetAttribute(YHashedName("Y"), YVariant(YString(y)));
    return plugin;
}

TEST(YAudioPluginModularStoreTest, StoresSwitchesAndCellsRowByRowAndLoadsThemBack)
{
    StoreRig rig;
    // Placed against grid order: cell 0,0 comes second here but must be stored first.
    rig.Place(3, 5, test::kFixedLatencyId);
    rig.Place(0, 0, test::kPassThroughId);
    rig.product->SetLaneOutput(2, false);
    // The routing writes what the processors derive from their cells.
    rig.product->RebuildRouting();
    const std::unique_ptr<YXMLNode> stored = rig.Save();

    for (int32_t lane = 0; lane < 6; ++lane)
    {
        SCOPED_TRACE(lane);
        const YXMLNode* output = stored->FindSubItem(YString("Output") + YString::FromInteger(lane).GetRef());
        ASSERT_NE(output, nullptr);
        // Only a lane that is switched off carries the attribute; its absence means on, which is
        // why lane 3 loads as on below.
        EXPECT_EQ(output->FindAttribute(YHashedName("Enabled")) != nullptr, lane == 2);
    }
    const YXMLNode* plugins = stored->FindSubItem(YString::Literal("Plugins"));
    ASSERT_NE(plugins, nullptr);
    ASSERT_EQ(plugins->GetSubItemCount(), 2);
    const YXMLNode* first = plugins->GetFirstSubItem();
    EXPECT_EQ(first->GetRequiredAttribute(YHashedName("X")).GetInt(), 0);
    EXPECT_EQ(first->GetRequiredAttribute(YHashedName("Y")).GetInt(), 0);
    EXPECT_EQ(plugins->GetLastSubItem()->GetRequiredAttribute(YHashedName("X")).GetInt(), 3);
    EXPECT_EQ(plugins->GetLastSubItem()->GetRequiredAttribute(YHashedName("Y")).GetInt(), 5);

    StoreRig other;
    other.Load(*stored);
    EXPECT_FALSE(other.product->GetLaneOutput(2));
    EXPECT_TRUE(other.product->GetLaneOutput(3));
    ASSERT_NE(other.product->GetCell(0, 0), nullptr);
    ASSERT_NE(other.product->GetCell(3, 5), nullptr);
    EXPECT_EQ(other.product->GetCell(3, 5)->GetInstanceId(), rig.product->GetCell(3, 5)->GetInstanceId());
    // Nothing rebuilds the second rig's routing explicitly, so this latency shows that loading
    // did.
    EXPECT_EQ(other.product->GetProcessingLatency(), test::FixedLatencyKind::kLatency);

    // Storing twice, and storing what was loaded, gives equal trees.
    const std::unique_ptr<YXMLNode> again = rig.Save();
    EXPECT_EQ(CompareXMLNodes(*stored, *again), 0);
    const std::unique_ptr<YXMLNode> reloaded = other.Save();
    EXPECT_EQ(CompareXMLNodes(*stored, *reloaded), 0) << Dump(*stored) << "\n----\n" << Dump(*reloaded);
}

TEST(YAudioPluginModularStoreTest, MalformedProcessorsAreReportedAndTheOthersLoad)
{
    struct Case
    {
        const char* name;
        const char* x;
        const char* y;
        const char* warning;
        int32_t processors;
    };
    // X 6 is one past lanes 0 to 5. The last case uses the limits of a 32-bit integer, where
    // adding 1 to X before the range check would overflow.
    const Case cases[] = {
        {"Unknown kind", "0", "0", "Module not found: Unknown kind", 1},
        // A registered kind without a factory fails like an unknown one.
        {"Dynamics", "1", "0", "Module not found: Dynamics", 1},
        {"Pass-through", "6", "0", "Module outside the grid: Pass-through", 1},
        {"Pass-through", "0", "16", "Module outside the grid: Pass-through", 1},
        {"Pass-through", "-1", "2", "Module outside the grid: Pass-through", 1},
        {"Pass-through", "2147483647", "-2147483648", "Module outside the grid: Pass-through", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " at " + c.x + "," + c.y);
        YXMLNode settings(YString::Literal("TestModularsettings"));
        AddPlugin(settings, c.name, c.x, c.y);
        // A good entry after the bad one proves that loading carries on past it.
        AddPlugin(settings, "Pass-through", "4", "4");
        StoreRig rig;
        WarningRecorder warnings;
        rig.Load(settings);
        // Stops here on a wrong count, since the next line indexes the list.
        ASSERT_EQ(warnings.shown.size(), 1u);
        EXPECT_EQ(warnings.shown[0], c.warning);
        EXPECT_EQ(rig.product->GetSlotCount(), c.processors);
        EXPECT_NE(rig.product->GetCell(4, 4), nullptr);
    }
}

TEST(YAudioPluginModularStoreTest, AMissingCellAttributeLeavesNoProcessorAndReachesTheUserMessage)
{
    YXMLNode settings(YString::Literal("TestModularsettings"));
    AddPlugin(settings, "Pass-through", "1", "1");
    AddPlugin(settings, "Pass-through", "2", nullptr);
    StoreRig rig;
    WarningRecorder warnings;
    rig.Load(settings);
    ASSERT_EQ(warnings.shown.size(), 1u);
    EXPECT_EQ(warnings.shown[0], "Could not find required attribute (Y).");
    // The complete entry at 1,1 is gone too: a missing attribute abandons the whole load, whereas
    // an unknown kind or a bad cell costs just that entry.
    EXPECT_EQ(rig.product->GetSlotCount(), 0);
    EXPECT_EQ(rig.product->GetSharedRecord().loadMessage, YString("Could not find required attribute (Y)."));
    // The chain passes the input through again.
    rig.driver.Input(0)[3] = 0.5f;
    // Sample 3 must come out at index 3 with its value unchanged, so neither delay nor gain may
    // remain from the failed load.
    rig.driver.RunBlocks({16}, 1);
    EXPECT_EQ(rig.driver.Output(0)[3], 0.5f);
}

TEST(YAudioPluginModularStoreTest, DuplicateInstanceIdsGetFreshOnesFromTheKindsCaption)
{
    StoreRig rig;
    rig.Place(0, 0, test::kPassThroughId);
    rig.Place(1, 0, test::kPassThroughId);
    const std::unique_ptr<YXMLNode> stored = rig.Save();
    YXMLNode* plugins = stored->FindSubItem(YString::Literal("Plugins"));
    // The reference points into the first entry; writing to the last one leaves it valid because
    // the two are different nodes.
    const YVariant& firstId = plugins->GetFirstSubItem()->GetRequiredAttribute(YHashedName("FullName"));
    plugins->GetLastSubItem()->SetAttribute(YHashedName("FullName"), firstId);

    StoreRig other;
    other.Load(*stored);
    ASSERT_EQ(other.product->GetSlotCount(), 2);
    EXPECT_EQ(other.product->GetCell(0, 0)->GetInstanceId(), firstId.GetString());
    // Compared without case, so an id differing only in its letters' case would not count as
    // fresh.
    EXPECT_NE(CompareNoCase(other.product->GetCell(1, 0)->GetInstanceId(), firstId.GetString()), 0);
}

TEST(YAudioPluginModularStoreTest, TheBandFormAndForeignSettingsLoad)
{
    // Settings of a multiband arrangement: the processors inside "band0".
    {
        YXMLNode settings(YString::Literal("TestModularsettings"));
        YXMLNode* band = settings.AddSubItem(YString::Literal("band0"));
        // The band is passed as the parent, so the "Plugins" element ends up inside it and not
        // under the root.
        AddPlugin(*band, "Pass-through", "2", "3");
        StoreRig rig;
        rig.Load(settings);
        EXPECT_NE(rig.product->GetCell(2, 3), nullptr);
    }
    // Another modular product's settings: converted, and no module is named "Skinrail".
    {
        YXMLNode settings(YString::Literal("YSkinrailsettings"));
        AddPlugin(settings, "Pass-through", "0", "0");
        StoreRig rig;
        WarningRecorder warnings;
        rig.Load(settings);
        ASSERT_EQ(warnings.shown.size(), 1u);
        EXPECT_EQ(warnings.shown[0], "Modular with incorrect settings.");
        // The pass-through entry in this tree is not loaded either.
        EXPECT_EQ(rig.product->GetSlotCount(), 0);
    }
    // A single-module product's settings become one processor of that kind in lane 0, row 1; a
    // "MultiBand" name and an "MB" ending are taken off first.
    for (const char* root : {"YTestPasssettings", "YTestPassMultiBandsettings", "YTestPassMB"})
    {
        SCOPED_TRACE(root);
        // Braces are needed: with parentheses this would declare a function taking a YString. The
        // tree has no children, so the kind can come only from the root's name.
        YXMLNode settings{YString(root)};
        StoreRig rig;
        WarningRecorder warnings;
        rig.Load(settings);
        ASSERT_EQ(warnings.shown.size(), 1u);
        ASSERT_NE(rig.product->GetCell(0, 1), nullptr);
        EXPECT_EQ(rig.product->GetSlotCount(), 1);
    }
}

} // namespace
} // namespace audio_plugin_modular_store_test
} // namespace corvale
