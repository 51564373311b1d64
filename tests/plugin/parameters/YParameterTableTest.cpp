/*
 * Checks the parameter table of a plug-in: how it is built from definitions, put in order,
 * searched by name and by object, extended, cleared and stored from. A build takes in the owned
 * parameters and the registered definers, moves automatable records to the front unless the
 * plug-in is an attached child, and leaves lookups for names and for parameter pointers. Records
 * added later go to the end and must reach these lookups and the cached word lists, also while
 * other threads search. The hashes are tested on their own as well, since the first of equal keys
 * has to win.
 */
#include "plugin/PluginTestSupport.h"

#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "io/xml/YXMLNode.h"
#include "plugin/YParameterNameHash.h"
#include "plugin/parameters/YSwitchParameter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace corvale
{
namespace parameter_table_test
{
namespace
{

using test::ParameterSpec;
using test::TestPlugin;
using Names = std::vector<std::string>;

TEST(YParameterTableTest, AutomatableRecordsMoveToTheFrontExceptInAttachedChildren)
{
    const std::vector<ParameterSpec> specs = {{"N1", false}, {"N2", false}, {"A1", true}};
    TestPlugin top(specs);
    top.OmitBuiltIns().Initialize();
    // The others keep their order behind the automatable ones.
    EXPECT_EQ(top.TableNames(), (Names{"A1", "N1", "N2"}));
    EXPECT_EQ(top.GetAutomatableCount(), 1);
    // After a build, record, parameter and plug-in agree: the position is held in both, and each
    // parameter points back to its owner.
    for (int32_t i = 0; i < top.GetParameterCount(); ++i)
    {
        const YParameterRecord& record = top.GetRecord(i);
        EXPECT_EQ(record.index, i);
        EXPECT_EQ(int32_t(record.parameter->Index), i);
        EXPECT_NE(record.parameter->Flags & YParameter::kInTable, 0u);
        EXPECT_EQ(record.parameter->Owner, &top);
    }

    TestPlugin parent;
    parent.Initialize();
    TestPlugin child(specs);
    child.OmitBuiltIns();
    parent.AttachChildPlugin(child, false);
    EXPECT_EQ(child.TableNames(), (Names{"N1", "N2", "A1"}));
    // The count still covers A1 although it stands at index 2, so in an attached child the count
    // does not mark off the leading records.
    EXPECT_EQ(child.GetAutomatableCount(), 1);
}

TEST(YParameterTableTest, ASecondBuildChangesNothing)
{
    TestPlugin plugin({{"Gain", true}, {"Mix", true}});
    plugin.OmitBuiltIns().Initialize();
    const Names before = plugin.TableNames();
    plugin.UpdateParameterList(true);
    plugin.UpdateParameterList();
    EXPECT_EQ(plugin.TableNames(), before);
    EXPECT_EQ(plugin.GetParameterCount(), 2);
}

// The host and the GUI look names and parameters up at once: a freshly built table answers both
// threads from the same lookups (each build makes them), every time the table is built again.
TEST(YParameterTableTest, TwoThreadsLookUpNamesAndParametersOfAFreshTableAtOnce)
{
    std::vector<ParameterSpec> specs;
    std::vector<std::string> names;
    for (int32_t i = 0; i < 64; ++i)
        names.push_back("P" + std::to_string(i));
    // All names exist before their c_str pointers are taken, because growth of the vector moves
    // its strings and would leave earlier pointers dangling.
    for (const std::string& name : names)
        specs.push_back({name.c_str(), true});
    TestPlugin plugin(specs);
    plugin.OmitBuiltIns().Initialize();
    ASSERT_EQ(plugin.GetParameterCount(), 64);

    for (int round = 0; round < 3; ++round)
    {
        // Each round starts from an empty table, so that both threads meet lookups that have not
        // answered yet.
        plugin.ClearParameters();
        plugin.UpdateParameterList(true);
        // ready works as a barrier: each thread adds itself and spins until both are there, so
        // their first lookups overlap. wrong gathers failures from both threads and is compared
        // after the joins.
        std::atomic<int32_t> ready{0};
        std::atomic<int32_t> wrong{0};
        const auto lookUp = [&] {
            ready.fetch_add(1);
            while (ready.load() < 2)
                std::this_thread::yield();
            for (int32_t i = 0; i < 64; ++i)
            {
                // All records are automatable, so none moves and P7 stays at index 7; the way back
                // from its pointer must give 7 again.
                const int32_t index = plugin.FindParameter(YString(names[size_t(i)].c_str()));
                if (index != i || plugin.GetParameterIndex(plugin.GetParameter(index)) != i)
                    wrong.fetch_add(1);
            }
        };
        std::thread host(lookUp);
        std::thread gui(lookUp);
        host.join();
        gui.join();
        EXPECT_EQ(wrong.load(), 0) << round;
    }
}

// A module added while audio runs adds records to a built table while the host looks names and
// parameters up and the GUI resolves a stale name by its words: the lookups and the word lists,
// whichever thread makes them first, find every record at its index and the word match.
TEST(YParameterTableTest, RecordsJoinABuiltTableWhileOtherThreadsLookUpAndMatchWords)
{
    // The table starts with records 0 to 31; late parameter k then lands at 32 + k, so Late5 is
    // expected at 37.
    constexpr int32_t kOwn = 32;
    constexpr int32_t kLate = 48;
    std::vector<ParameterSpec> specs;
    std::vector<std::string> names;
    for (int32_t i = 0; i < kOwn; ++i)
        names.push_back("P" + std::to_string(i));
    for (const std::string& name : names)
        specs.push_back({name.c_str(), true});
    TestPlugin plugin(specs);
    plugin.OmitBuiltIns().Initialize();
    std::vector<std::unique_ptr<YToggleParameter>> late;
    for (int32_t k = 0; k < kLate; ++k)
    {
        late.push_back(std::make_unique<YToggleParameter>());
        const YString name(("Late" + std::to_string(k)).c_str());
        late.back()->Setup(nullptr, name, name, "", false, 0, 0);
    }

    std::atomic<int32_t> added{0};
    std::atomic<bool> go{false};
    std::atomic<int32_t> wrong{0};
    std::thread host([&] {
        while (!go.load())
            std::this_thread::yield();
        for (int32_t round = 0; round < 400; ++round)
        {
            const int32_t i = round % kOwn;
            if (plugin.FindParameter(YString(names[size_t(i)].c_str())) != i ||
                plugin.GetParameterIndex(plugin.Parameter(i)) != i)
                wrong.fetch_add(1);
            // added counts the records that have certainly joined. The acquire pairs with the
            // release below, so a thread that reads 5 also sees the five additions, and round 12
            // then looks for Late2 at index 34.
            const int32_t joined = added.load(std::memory_order_acquire);
            if (joined > 0)
            {
                const int32_t k = round % joined;
                const YString name(("Extra - Late" + std::to_string(k)).c_str());
                if (plugin.FindParameter(name) != kOwn + k || plugin.GetParameterIndex(late[size_t(k)].get()) != kOwn + k)
                    wrong.fetch_add(1);
            }
        }
    });
    std::thread gui([&] {
        while (!go.load())
            std::this_thread::yield();
        for (int32_t round = 0; round < 40; ++round)
        {
            // No record holds the name: the words pick the record named "P3".
            if (plugin.ResolveParameterName(YString("Zq P3 stale")) != 3)
                wrong.fetch_add(1);
        }
    });
    go.store(true);
    for (int32_t k = 0; k < kLate; ++k)
    {
        // The caller holds the table lock while it adds, and gives it up at the end of each turn
        // instead of keeping it for all 48 additions.
        YScopedLock tableHold(plugin.GetTableLock());
        plugin.AddParameter(late[size_t(k)].get(), YString::Literal("Extra"));
        added.store(k + 1, std::memory_order_release);
    }
    host.join();
    gui.join();
    EXPECT_EQ(wrong.load(), 0);
    // With the threads gone, the word lists must include the last addition too: 32 + 48 - 1 = 79.
    EXPECT_EQ(plugin.ResolveParameterName(YString("Zq Late47 stale")), kOwn + kLate - 1);
}

TEST(YParameterTableTest, PanelHeadsNameTheirGroups)
{
    TestPlugin plugin;
    YSwitchParameter early;
    // The order of the Setup calls matters: a head names the parameters that are set up after it.
    // Early opens the outer group, Tone the inner one, which gives Early - Tone - Gain.
    early.Setup(&plugin, "Early", "Early", "", false);
    early.ViewFlags |= YParameter::kGroupHead;
    YSwitchParameter tone;
    tone.Setup(&plugin, "Tone", "Tone", "", false);
    // Without the group-head bit this switch heads a panel inside Early instead of ending that
    // group.
    tone.ViewFlags &= uint8_t(~YParameter::kGroupHead);
    YToggleParameter gain;
    gain.Setup(&plugin, "Gain", "Gain", "", false, 0, 0);
    // A head that closes its group (switch flag 0x08) with GroupHead empties both group names.
    YSwitchParameter closing;
    closing.Setup(&plugin, "End", "End", "", false);
    closing.ViewFlags |= YParameter::kGroupHead;
    closing.switchFlags |= 0x08;
    YToggleParameter loose;
    loose.Setup(&plugin, "Loose", "Loose", "", false, 0, 0);
    YToggleParameter hidden;
    hidden.Setup(&plugin, "Hidden", "Hidden", "", false, 0, 0);
    // The flag must be in place before Initialize, which builds the table and passes over unlisted
    // parameters.
    hidden.Flags |= YParameter::kNotListed;
    plugin.Initialize();

    // The built-in parameters are not left out here, so the names are looked for in a set and not
    // at fixed positions.
    std::set<std::string> names;
    for (const std::string& name : plugin.TableNames())
        names.insert(name);
    EXPECT_EQ(names.count("Early - Tone - Gain"), 1u);
    EXPECT_EQ(names.count("Loose"), 1u);
    EXPECT_EQ(names.count("Hidden"), 0u);
}

TEST(YParameterTableTest, AddParameterSetsAddNumberAndAutomatableAsAsked)
{
    TestPlugin plugin;
    YToggleParameter parameter;
    parameter.Setup(nullptr, "Level", "Level", "", false, 0, 0);
    struct Case
    {
        int32_t automatable;
        bool startsAutomatable;
        bool endsAutomatable;
    };
    // -1 leaves the flag as the parameter has it, 0 clears it and 1 sets it.
    for (const Case& c : {Case{-1, true, true}, Case{-1, false, false}, Case{0, true, false}, Case{1, false, true}})
    {
        if (c.startsAutomatable)
            parameter.Flags |= YParameter::kAutomatable;
        else
            parameter.Flags &= ~uint32_t(YParameter::kAutomatable);
        plugin.AddParameter(&parameter, YString(), 5, c.automatable, false);
        EXPECT_EQ((parameter.Flags & YParameter::kAutomatable) != 0, c.endsAutomatable) << c.automatable;
    }
    // The last argument decides whether a number given earlier survives: with true the 9 stays,
    // with false the 5 passed in replaces it.
    parameter.AddNumber = 9;
    plugin.AddParameter(&parameter, YString(), 5, -1, true);
    EXPECT_EQ(parameter.AddNumber, 9u);
    plugin.AddParameter(&parameter, YString(), 5, -1, false);
    EXPECT_EQ(parameter.AddNumber, 5u);
    EXPECT_EQ(parameter.Owner, &plugin);
}

TEST(YParameterTableTest, FindParameterByNameIndexAndObject)
{
    // Gain and gain fall into the same bucket but are separate names. Mix is not automatable and
    // so comes behind the three others, at index 3.
    TestPlugin plugin({{"Gain", true}, {"gain", true}, {"Band 1 Width", true}, {"Mix", false}});
    plugin.translations = {{"Old Mix", "Mix"}};
    plugin.Initialize();

    struct Case
    {
        const char* name;
        int32_t index;
    };
    // Case-sensitive lookups; an empty name is never a record; "Band 1 " is tried last; a
    // translated name is found under its new name.
    for (const Case& c : {Case{"Gain", 0}, Case{"gain", 1}, Case{"GAIN", -1}, Case{"", -1}, Case{"Width", 2},
                          Case{"Old Mix", 3}, Case{"Nothing", -1}})
        EXPECT_EQ(plugin.FindParameter(YString(c.name)), c.index) << c.name;

    for (int32_t i = 0; i < plugin.GetParameterCount(); ++i)
    {
        EXPECT_EQ(plugin.GetParameterIndex(plugin.GetRecord(i).parameter), i);
        EXPECT_EQ(plugin.GetParameterName(i), YString(plugin.GetRecord(i).name));
    }
    YToggleParameter stranger;
    EXPECT_EQ(plugin.GetParameterIndex(&stranger), -1);
    EXPECT_TRUE(plugin.GetParameterName(-1).IsEmpty());
    EXPECT_TRUE(plugin.GetParameterName(plugin.GetParameterCount()).IsEmpty());
    EXPECT_EQ(plugin.GetParameter(99), nullptr);
}

TEST(YParameterTableTest, RecordsAddedAfterTheLookupsWereBuiltAreFound)
{
    TestPlugin plugin({{"Gain", true}});
    plugin.OmitBuiltIns().Initialize();
    // Both lookups have answered before the late record comes, so finding it below shows that they
    // take in later additions.
    ASSERT_EQ(plugin.FindParameter("Gain"), 0);
    ASSERT_EQ(plugin.GetParameterIndex(plugin.Parameter(0)), 0);

    YToggleParameter late;
    late.Setup(nullptr, "Late", "Late", "", false, 0, 0);
    plugin.AddParameter(&late, YString::Literal("Extra"));
    EXPECT_EQ(plugin.FindParameter("Extra - Late"), 1);
    EXPECT_EQ(plugin.GetParameterIndex(&late), 1);
    // A record added later is neither numbered nor subscribed.
    EXPECT_EQ(plugin.GetRecord(1).index, -1);
}

TEST(YParameterTableTest, MissingNamesAreLoggedNotShown)
{
    TestPlugin plugin({{"Gain", true}});
    plugin.Initialize();
    const int32_t boxesBefore = MessageBoxOpen.load() ? 1 : 0;
    EXPECT_EQ(plugin.FindParameter("Missing"), -1);
    EXPECT_EQ(MessageBoxOpen.load() ? 1 : 0, boxesBefore);
    EXPECT_EQ(plugin.GetModulePath(), YString("Test"));

    TestPlugin parent({}, "Host");
    parent.Initialize();
    TestPlugin child({}, "Chain");
    // The path runs from the parent to the child, joined like parameter names with a spaced
    // hyphen.
    parent.AttachChildPlugin(child, false);
    EXPECT_EQ(child.GetModulePath(), YString("Host - Chain"));
}

TEST(YParameterTableTest, ClearingEmptiesTableAndLookups)
{
    TestPlugin plugin({{"Gain", true}, {"Mix", true}});
    plugin.Initialize();
    ASSERT_EQ(plugin.FindParameter("Mix"), 1);
    plugin.ClearParameters();
    EXPECT_EQ(plugin.GetParameterCount(), 0);
    EXPECT_EQ(plugin.GetAutomatableCount(), 0);
    EXPECT_EQ(plugin.FindParameter("Mix"), -1);
    // The parameter itself outlives the cleared table, so its pointer can still be looked up; it
    // just has no index.
    EXPECT_EQ(plugin.GetParameterIndex(plugin.Parameter(0)), -1);
    // The table builds again from the definitions.
    plugin.UpdateParameterList(true);
    EXPECT_EQ(plugin.FindParameter("Mix"), 1);
}

TEST(YParameterTableTest, NameHashFoldsCaseInItsBucketsOnly)
{
    // Equal hashes for both spellings only put them in one bucket: Find compares the text exactly,
    // as the last check with parameter 1 shows.
    EXPECT_EQ(YParameterNameTraits::Hash("Gain"), YParameterNameTraits::Hash("gAIN"));
    EXPECT_NE(YParameterNameTraits::Hash("Gain"), YParameterNameTraits::Hash("Gaim"));
    // The empty name skips the final multiplication by 9.
    EXPECT_EQ(YParameterNameTraits::Hash(""), 0u);
    // Bytes from 128 up count as negative (signed) bytes modulo 65536: "\xC9t" folds nothing and
    // gives the one-at-a-time steps over 0xFFC9 and 't'.
    uint32_t expected = 0;
    // 0xC9 is 201, which as a signed byte is -55, and 65536 - 55 = 65481 = 0xFFC9.
    for (const uint32_t term : {0xFFC9u, uint32_t('t')})
    {
        expected += term;
        expected *= 1025u;
        expected ^= expected >> 6;
    }
    expected *= 9u;
    expected ^= expected >> 11;
    expected *= 32769u;
    EXPECT_EQ(YParameterNameTraits::Hash("\xC9t"), expected);
    EXPECT_EQ(YParameterNameTraits::Hash("\xC9T"), expected);

    YParameterNameHash hash;
    std::vector<std::string> names;
    for (int32_t i = 0; i < 300; ++i)
        names.push_back("Parameter " + std::to_string(i));
    for (int32_t i = 0; i < int32_t(names.size()); ++i)
        hash.Insert(names[size_t(i)].c_str(), i);
    EXPECT_GE(hash.GetBucketCount(), 128);
    for (int32_t i = 0; i < int32_t(names.size()); ++i)
    {
        const YParameterNameHash::Entry* entry = hash.Find(names[size_t(i)].c_str());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->index, i);
    }
    EXPECT_EQ(hash.Find("parameter 1"), nullptr);
}

// Names entered twice keep both entries and the first one entered is the one found, before and
// after the buckets grow and through a sized reset; the pointer hash shares the layout.
TEST(YParameterTableTest, IndexHashFindsTheFirstOfEqualKeysThroughGrowth)
{
    std::vector<std::string> names;
    // Each name occurs twice, at i and i + 100, so Name 50 is inserted with 50 and again with 150.
    for (int32_t i = 0; i < 200; ++i)
        names.push_back("Name " + std::to_string(i % 100));
    // 0 lets the hash grow from its initial state; 1000 sizes it beforehand for more than the 200
    // entries to come.
    for (const int32_t expected : {0, 1000})
    {
        YParameterNameHash hash;
        if (expected > 0)
            hash.Reset(expected);
        for (int32_t i = 0; i < int32_t(names.size()); ++i)
        {
            hash.Insert(names[size_t(i)].c_str(), i);
            const YParameterNameHash::Entry* entry = hash.Find(names[size_t(i)].c_str());
            ASSERT_NE(entry, nullptr);
            // At i = 150 the new entry sits beside the older one for Name 50, and 50 is still the
            // answer.
            EXPECT_EQ(entry->index, i % 100);
        }
        EXPECT_EQ(hash.GetEntryCount(), 200);
        for (int32_t i = 0; i < 100; ++i)
            EXPECT_EQ(hash.Find(names[size_t(i)].c_str())->index, i);
        EXPECT_EQ(hash.Find("Name 100"), nullptr);
        hash.Clear();
        EXPECT_TRUE(hash.IsEmpty());
        EXPECT_EQ(hash.Find("Name 1"), nullptr);
    }
    YParameterPointerHash pointers;
    // Created at full size, since the hash is keyed by address and a growing vector would move the
    // parameters.
    std::vector<YToggleParameter> parameters(70);
    for (int32_t i = 0; i < int32_t(parameters.size()); ++i)
        pointers.Insert(&parameters[size_t(i)], i);
    // A second entry for a known key must not hide the first: Find still gives 3, not 99.
    pointers.Insert(&parameters[3], 99);
    for (int32_t i = 0; i < int32_t(parameters.size()); ++i)
        EXPECT_EQ(pointers.Find(&parameters[size_t(i)])->index, i);
}

TEST(YParameterTableTest, StoreParameterStopsAtTheNextSection)
{
    TestPlugin plugin;
    YToggleParameter first;
    first.Setup(&plugin, "First", "First", "", true, 0, 0);
    YToggleParameter second;
    second.Setup(&plugin, "Second", "Second", "", true, 0, 0);
    YSwitchParameter nextPanel;
    nextPanel.Setup(&plugin, "Panel", "Panel", "", false, true);
    YToggleParameter third;
    third.Setup(&plugin, "Third", "Third", "", true, 0, 0);
    // The toggles leave their default of true, so a missing attribute cannot come from a value at
    // its default.
    for (YToggleParameter* parameter : {&first, &second, &third})
        parameter->Write(false);

    YXMLNode root("Settings");
    YStoreContext storing{YStoreContext::kStoring, &root};
    // Storing starts at First and runs on through the parameters behind it until the next group
    // head, so Second is written and Panel ends the section.
    EXPECT_TRUE(plugin.StoreParameter(&first, storing));
    EXPECT_NE(root.FindAttribute("#First"), nullptr);
    EXPECT_NE(root.FindAttribute("#Second"), nullptr);
    EXPECT_EQ(root.FindAttribute("#Panel"), nullptr);
    EXPECT_EQ(root.FindAttribute("#Third"), nullptr);

    // A sub-panel head without the group-head bit stays inside the section.
    nextPanel.ViewFlags &= uint8_t(~YParameter::kGroupHead);
    YXMLNode inside("Settings");
    YStoreContext storingInside{YStoreContext::kStoring, &inside};
    EXPECT_TRUE(plugin.StoreParameter(&first, storingInside));
    // The panel is written although its value has not changed since Setup: a section is stored
    // with its defaults.
    EXPECT_NE(inside.FindAttribute("#Panel"), nullptr);
    EXPECT_NE(inside.FindAttribute("#Third"), nullptr);

    YToggleParameter stranger;
    YXMLNode other("Settings");
    YStoreContext storingOther{YStoreContext::kStoring, &other};
    // A parameter that is not the plug-in's own makes the call return false, yet the element has
    // already received its marker.
    EXPECT_FALSE(plugin.StoreParameter(&stranger, storingOther));
    EXPECT_EQ(other.GetAttributeCount(), 1); // the key-format marker only
}

} // namespace
} // namespace parameter_table_test
} // namespace corvale

namespace corvale
{
namespace parameter_table_test
{
namespace
{

using test::TestPlugin;

// Adds one parameter under its own name when the table is defined.
class OneParameterDefiner final : public YParameterDefiner
{
public:
    // The definer holds the parameter itself; the table record only points to it.
    explicit OneParameterDefiner(const char* name) { parameter.Setup(nullptr, YString(name), YString(), "", false, 0, 0); }
    // The empty group name adds nothing here; the caller of the definer may put one in front, as
    // AddFeatureParameters does with Modulators.
    void DefineTableParameters(YAudioPluginBase& plugin) override { plugin.AddParameter(&parameter, YString()); }

    YToggleParameter parameter;
};

TEST(YParameterTableDefinersTest, DefinersAddTheirParametersInOrderUnderAPrefix)
{
    TestPlugin plugin({{"Size", true}});
    OneParameterDefiner envelope("Attack");
    OneParameterDefiner sync("Sync");
    // Definers have to be registered before Initialize, which builds the table.
    plugin.featureDefiners.Add(&envelope);
    plugin.otherDefiners.Add(&sync);
    plugin.OmitBuiltIns().Initialize();
    // The other list comes first, then the feature list.
    EXPECT_EQ(plugin.TableNames(), (std::vector<std::string>{"Size", "Sync", "Attack"}));

    TestPlugin prefixed;
    prefixed.OmitBuiltIns().Initialize();
    ASSERT_EQ(prefixed.FindParameter("Attack"), -1);
    YArray<YParameterDefiner*> definers;
    definers.Add(&envelope);
    // Called after the build, this appends, so the new record is the last one.
    prefixed.AddFeatureParameters(definers, YString::Literal("Modulators"));
    EXPECT_EQ(prefixed.FindParameter("Modulators - Attack"), prefixed.GetParameterCount() - 1);
    EXPECT_EQ(prefixed.FindParameter("Attack"), -1);
}

TEST(YParameterTableDefinersTest, ChildSetChangesAreRelayedUnlessSuspended)
{
    TestPlugin parent;
    parent.Initialize();
    TestPlugin child;
    parent.AttachChildPlugin(child, false);
    int32_t heard = 0;
    struct Listener : YEventSubscriber
    {
    } listener;
    parent.ParameterSetChanged.Subscribe(&listener, [&heard](const YPluginEventPayload&) { ++heard; });
    // ExecuteImmediately runs the handlers before it returns, so heard can be compared right away.
    child.ParameterSetChanged.ExecuteImmediately({nullptr, &child, 0});
    EXPECT_EQ(heard, 1);
    parent.stateBitsC |= YAudioPluginBase::kRelaySuspended;
    child.ParameterSetChanged.ExecuteImmediately({nullptr, &child, 0});
    EXPECT_EQ(heard, 1);
}

TEST(YParameterTableDefinersTest, OwnerSwitchesChangeTrackingAndKeepsOneHostSideTable)
{
    TestPlugin plugin({{"Size", true}, {"Tone", true}});
    plugin.Initialize();
    plugin.SetTracksChanges(false);
    for (YParameter* parameter : plugin.GetOwnedParameters())
        EXPECT_EQ(parameter->Flags & YParameter::kMarksOwnerChanged, 0u);
    plugin.SetTracksChanges(true);
    for (YParameter* parameter : plugin.GetOwnedParameters())
        EXPECT_NE(parameter->Flags & YParameter::kMarksOwnerChanged, 0u);
    YHostSideTable& table = plugin.EnsureHostSideTable();
    // A second request hands out the same table, so a reference taken earlier still names the
    // current one.
    EXPECT_EQ(&plugin.EnsureHostSideTable(), &table);
    EXPECT_EQ(table.feeds[15].collectedSamples, 0);
    EXPECT_TRUE(table.feeds[15].channels.empty());
}

} // namespace
} // namespace parameter_table_test
} // namespace corvale
