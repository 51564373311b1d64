#include "plugin/ModularTestSupport.h"
#include "plugin/PluginTestSupport.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "module/YEvent.h"
#include "plugin/modular/YAudioPluginModularProcessor.h"
#include "plugin/multiparameters/YMultiParameter.h"
#include "plugin/modular/YProcessorBanks.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace corvale
{
namespace processor_banks_test
{
namespace
{

using Processor = YAudioPluginModular::Processor;
using test::ModularTestKind;
using test::TestModularProduct;

// A multiparameter that records its propagations into a shared log (its number from 1).
class RecordingMultiParameter final : public YMultiParameter
{
public:
    RecordingMultiParameter(YAudioPlugin* owner, int32_t index, std::vector<int32_t>& log)
        : YMultiParameter(owner, index), log(log)
    {
    }
    bool PropagateValue(bool notify, bool force) override
    {
        if (notify && force)
            log.push_back(GetIndex() + 1);
        return true;
    }
    std::vector<int32_t>& log;
};

// A test product whose multiparameters record their propagations.
class BankHost : public TestModularProduct
{
public:
    explicit BankHost(int32_t multiParameterCount = 4)
    {
        for (int32_t index = 0; index < multiParameterCount; ++index)
            multiParameters.Add(new RecordingMultiParameter(this, index, propagated));
    }
    YMultiParameter& MultiParameter(int32_t number) { return *multiParameters[number - 1]; }
    std::vector<int32_t> propagated;
};

// The element of a plug-in state, marked or not: a marked state has "SleepOnSilence" off.
std::unique_ptr<YXMLNode> BankState(YAudioPlugin& plugin, bool marked)
{
    const bool before = plugin.sleepOnSilence;
    plugin.sleepOnSilence = !marked;
    auto element = std::make_unique<YXMLNode>(YTextRef("Bank"));
    YStoreContext store(YStoreContext::kStoring, element.get());
    plugin.StoreInto(store);
    plugin.sleepOnSilence = before;
    return element;
}

YString BankKey(int32_t index)
{
    return YString("Bank") + YString::FromInteger(index);
}

struct BankRig
{
    explicit BankRig(int32_t multiParameterCount = 4) : host(multiParameterCount)
    {
        const YModuleType* type = host.FindModuleType(YString(test::kPassThroughId));
        processor = new Processor(host, *type, host.MakeUniqueId(type->caption));
    }
    ModularTestKind& Kind() { return static_cast<ModularTestKind&>(*processor->GetPlugin()); }
    // Whether the plug-in holds a marked state.
    bool Marked() { return !Kind().sleepOnSilence; }
    YProcessorBanks& Banks() { return processor->banks; }
    // Loads the processor from an element with the bank count and bank children marked in turn
    // (Bank0 not, Bank1 marked, ...).
    void LoadBanks(int32_t bankCount, int32_t children)
    {
        YXMLNode element("Processor");
        element.SetAttribute(YHashedName("BankCount"), YVariant(bankCount));
        for (int32_t index = 0; index < children; ++index)
        {
            YXMLNode* child = element.AddSubItem(YTextRef("Child"));
            child->CopyFrom(*BankState(Kind(), index % 2 == 1));
            child->SetName(BankKey(index).GetRef());
        }
        YStoreContext load(0, &element);
        processor->Store(load);
    }
    void SetBank(int32_t value)
    {
        Banks().bankParameter.property.Write(value);
        Banks().OnBankChanged();
    }

    BankHost host;
    Processor* processor = nullptr;
};

TEST(YProcessorBanksTest, NormaliseKeepsRangeCurrentBankAndList)
{
    BankRig rig;
    YProcessorBanks& banks = rig.Banks();
    EXPECT_EQ(banks.GetListCount(), 0);
    banks.Normalise(false);
    EXPECT_EQ(banks.GetListCount(), 1);
    EXPECT_EQ(banks.GetBank(0)->GetName(), YString("Bank"));
    EXPECT_EQ(banks.bankParameter.property.maximum, 1);

    banks.bankCount = 4;
    banks.currentBank = 7;
    banks.Normalise(false);
    EXPECT_EQ(banks.bankParameter.property.maximum, 3);
    EXPECT_EQ(banks.currentBank, 3);
    EXPECT_EQ(banks.GetListCount(), 4);
    banks.bankCount = 2;
    banks.Normalise(false);
    EXPECT_EQ(banks.GetListCount(), 4);
    banks.Normalise(true);
    EXPECT_EQ(banks.GetListCount(), 2);
    EXPECT_EQ(banks.currentBank, 1);
}

TEST(YProcessorBanksTest, StoredBankSettingsAreLimitedAndRootOverridesLevel)
{
    struct Case
    {
        int32_t stored;
        int32_t loaded;
    };
    for (const Case& c : {Case{0, 1}, Case{-5, 1}, Case{100, 64}, Case{4, 4}})
    {
        SCOPED_TRACE(c.stored);
        BankRig rig;
        YXMLNode element("Processor");
        element.SetAttribute(YHashedName("BankCount"), YVariant(c.stored));
        YStoreContext load(0, &element);
        rig.processor->Store(load);
        EXPECT_EQ(rig.Banks().bankCount, c.loaded);
        EXPECT_EQ(rig.Banks().GetListCount(), c.loaded);
    }

    BankRig rig;
    YXMLNode element("Processor");
    element.SetAttribute(YHashedName("BankUpdateLevel"), YVariant(int32_t(3)));
    element.SetAttribute(YHashedName("BankUpdateRoot"), YVariant(int8_t(1)));
    element.SetAttribute(YHashedName("BankUpdateMP"), YVariant("1,3"));
    YStoreContext load(0, &element);
    rig.processor->Store(load);
    EXPECT_EQ(rig.Banks().updateLevel, YProcessorBanks::kTopmostLevel);
    EXPECT_EQ(rig.Banks().updateList, YString("1,3"));
    YXMLNode stored("Processor");
    YStoreContext store(YStoreContext::kStoring, &stored);
    rig.processor->Store(store);
    EXPECT_EQ(stored.FindAttribute(YHashedName("BankUpdateLevel"))->GetValue().GetInt(), 2147483647);
    EXPECT_EQ(stored.FindAttribute(YHashedName("BankUpdateRoot")), nullptr);
    // One empty bank is always written.
    EXPECT_NE(stored.FindSubItem(YTextRef("Bank0")), nullptr);
    EXPECT_EQ(stored.FindAttribute(YHashedName("BankCount")), nullptr);

    element.SetAttribute(YHashedName("BankUpdateRoot"), YVariant(int8_t(0)));
    rig.processor->Store(load);
    EXPECT_EQ(rig.Banks().updateLevel, 0);
}

TEST(YProcessorBanksTest, LoadKeepsTheBankCountOfElementsAndStoresThemBack)
{
    BankRig rig;
    rig.LoadBanks(4, 6);
    EXPECT_EQ(rig.Banks().GetListCount(), 4);
    YXMLNode stored("Processor");
    YStoreContext store(YStoreContext::kStoring, &stored);
    rig.processor->Store(store);
    for (int32_t index = 0; index < 6; ++index)
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(stored.FindSubItem(BankKey(index).GetRef()) != nullptr, index < 4);
    }
    // A bank the element lacks loads empty.
    BankRig missing;
    missing.LoadBanks(3, 1);
    EXPECT_EQ(missing.Banks().GetBank(2)->GetAttributeCount(), 0);
    EXPECT_EQ(missing.Banks().GetBank(2)->GetSubItemCount(), 0);
    EXPECT_GT(missing.Banks().GetBank(0)->GetSubItemCount() + missing.Banks().GetBank(0)->GetAttributeCount(), 0);
}

TEST(YProcessorBanksTest, BankValueOutsideTheRangeLoadsUnchanged)
{
    BankRig rig;
    YXMLNode element("Processor");
    element.SetAttribute(YHashedName("BankCount"), YVariant(int32_t(4)));
    element.SetAttribute(YHashedName("Bank"), YVariant(int32_t(9)));
    YStoreContext load(0, &element);
    rig.processor->Store(load);
    EXPECT_EQ(rig.Banks().bankParameter.property.Get(), 9);
    EXPECT_EQ(rig.Banks().currentBank, 0);
    // Loading switches nothing.
    EXPECT_FALSE(rig.Marked());
}

TEST(YProcessorBanksTest, SwitchLoadsTheSelectedBank)
{
    BankRig rig;
    // One bank: changing "Bank" only normalises.
    rig.Banks().Normalise(false);
    const int32_t loadsBefore = rig.Kind().settingsLoaded;
    rig.SetBank(1);
    EXPECT_EQ(rig.Banks().currentBank, 0);
    EXPECT_EQ(rig.Kind().settingsLoaded, loadsBefore);

    rig.LoadBanks(4, 4);
    rig.SetBank(3);
    EXPECT_EQ(rig.Banks().currentBank, 3);
    EXPECT_TRUE(rig.Marked());
    const int32_t loads = rig.Kind().settingsLoaded;
    rig.SetBank(3);
    EXPECT_EQ(rig.Kind().settingsLoaded, loads);

    rig.SetBank(2);
    EXPECT_FALSE(rig.Marked());
    // A value beyond the banks is brought back to the last bank.
    rig.Banks().bankParameter.property.Write(9);
    rig.Banks().currentBank = 9;
    rig.Banks().SwitchToCurrentBank();
    EXPECT_EQ(rig.Banks().currentBank, 3);
    EXPECT_TRUE(rig.Marked());
}

TEST(YProcessorBanksTest, SwitchWaitsForTheDeferredChangeNotice)
{
    BankRig rig;
    rig.LoadBanks(2, 2);
    ASSERT_FALSE(rig.Marked());
    EXPECT_TRUE(rig.Banks().bankParameter.SetNormalizedValue(1.0));
    // The parameter may change inside the block loop; the bank follows on the GUI tick.
    EXPECT_EQ(rig.Banks().currentBank, 0);
    GetGlobalEventQueue().ExecutePending();
    EXPECT_EQ(rig.Banks().currentBank, 1);
    EXPECT_TRUE(rig.Marked());

    // A host's change of the parameter in the host's table takes the same way.
    rig.processor->RegisterMeters(rig.host, rig.processor->GetInstanceId());
    const int32_t index = rig.host.GetParameterIndex(&rig.Banks().bankParameter);
    rig.host.SetParameterFromHost(0, index, 0.0);
    EXPECT_EQ(rig.Banks().bankParameter.property.Get(), 0);
    EXPECT_TRUE(rig.Marked());
    GetGlobalEventQueue().ExecutePending();
    EXPECT_EQ(rig.Banks().currentBank, 0);
    EXPECT_FALSE(rig.Marked());
}

TEST(YProcessorBanksTest, UpdateListPropagatesTheNamedMultiParameters)
{
    EXPECT_EQ(YProcessorBanks::ParseUpdateList(YString("2,,5")).Count(), 3);
    const auto numbers = YProcessorBanks::ParseUpdateList(YString("-3,12,x"));
    ASSERT_EQ(numbers.Count(), 3);
    EXPECT_EQ(numbers[0], -3);
    EXPECT_EQ(numbers[1], 12);
    EXPECT_EQ(numbers[2], 0);

    BankRig rig;
    rig.LoadBanks(2, 2);
    rig.Banks().updateList = YString("2,,5,0,-1,4");
    rig.host.MultiParameter(4).controlsMPs = true;
    rig.SetBank(1);
    EXPECT_EQ(rig.host.propagated, std::vector<int32_t>{2});

    // A top-level host has no parent: any level names the host itself.
    rig.host.propagated.clear();
    rig.Banks().updateLevel = 1;
    rig.SetBank(0);
    EXPECT_EQ(rig.host.propagated, std::vector<int32_t>{2});
}

TEST(YProcessorBanksTest, UpdateLevelClimbsToTheAncestors)
{
    test::TestPlugin top;
    test::TestPlugin middle;
    top.AttachChildPlugin(middle, false);
    EXPECT_EQ(YProcessorBanks::FindAncestor(middle, 0), &middle);
    EXPECT_EQ(YProcessorBanks::FindAncestor(middle, 1), &top);
    EXPECT_EQ(YProcessorBanks::FindAncestor(middle, YProcessorBanks::kTopmostLevel), &top);
    EXPECT_EQ(YProcessorBanks::FindAncestor(top, 5), &top);
    middle.Shutdown();
}

TEST(YProcessorBanksTest, RegistersBankAfterEnabled)
{
    BankRig rig;
    rig.processor->RegisterMeters(rig.host, rig.processor->GetInstanceId());
    const int32_t bank = rig.host.GetParameterIndex(&rig.Banks().bankParameter);
    ASSERT_GE(bank, 0);
    EXPECT_EQ(bank, rig.host.GetParameterIndex(&rig.processor->enabled) + 1);
    EXPECT_EQ(rig.host.GetParameterName(bank), YString("Pass-through 1 - Bank"));
}

} // namespace
} // namespace processor_banks_test
} // namespace corvale
