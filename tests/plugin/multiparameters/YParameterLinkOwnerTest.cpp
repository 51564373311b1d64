/*
 * Checks how a list of parameter links is written to and read from XML elements, plainly or with
 * value backups, and what builds on that: presets, the parameter lock and the modulators'
 * parameter lists. The round-trip tests fill one owner through AddLink, write it, read the element
 * into a second owner and compare the links. The context flags choose the direction: kStoring
 * writes, 0 reads. Links are found again by parameter name, so the expected indexes come from the
 * small table that MakePlugin builds.
 */
#include "plugin/EditorTestSupport.h"
#include "plugin/PluginTestSupport.h"

#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "plugin/multiparameters/YParameterLinkOwner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace parameter_link_owner_test
{
namespace
{

using test::TestPlugin;

// A plug-in with three parameters ("Size", "Tone", "Mix") and nothing else in its table.
std::unique_ptr<TestPlugin> MakePlugin()
{
    auto plugin = std::make_unique<TestPlugin>(std::vector<test::ParameterSpec>{{"Size", true}, {"Tone", true}, {"Mix", true}});
    // The built-in parameters are left out and no multiparameters are made, both set before
    // Initialize. The table then holds just the three names at indexes 0, 1 and 2, which the
    // expected indexes in the tests rely on.
    plugin->OmitBuiltIns();
    plugin->options.multiParameterCount = 0;
    plugin->Initialize();
    return plugin;
}

// The link joins the list first and is resolved by name afterwards. The result of ResolveTarget is
// not looked at, so a name that the table does not hold still leaves a link in the list. The
// returned pointer is for setting further fields; the list keeps the link.
YParameterLink* AddLink(YParameterLinkOwner& list, const char* name, double value)
{
    auto* link = list.GetLinks().Add(new YParameterLink(list.GetPlugin()));
    link->targetName = YString(name);
    link->ResolveTarget();
    link->SetValue(value);
    return link;
}

// The text in ASCII (the test names are ASCII).
std::string Narrow(const YString& text)
{
    std::string narrow;
    for (char16_t unit : text.ToU16String())
        narrow.push_back(char(unit));
    return narrow;
}

// Gives one "tag:target" entry per child in document order, so a single comparison checks the
// tags, the targets, the order and the number of children. A child without "ParameterName" ends in
// a bare colon, as in "Other:".
std::vector<std::string> ChildNames(const YXMLNode& element)
{
    std::vector<std::string> names;
    for (YXMLNode* child = element.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        names.emplace_back(Narrow(child->GetName()) + ":" +
                           Narrow(child->GetAttributeString(YHashedName("ParameterName"), YString())));
    return names;
}

// The element owns the stored children and is handed to the caller, while the context only works
// on it during this call. A failed store is reported but does not stop the helper, so the element
// comes back either way.
std::unique_ptr<YXMLNode> StoreInto(YParameterLinkOwner& list, bool withBackup)
{
    auto element = std::make_unique<YXMLNode>("ParamLock");
    YStoreContext context(YStoreContext::kStoring, element.get());
    EXPECT_TRUE(withBackup ? list.StoreLinksWithBackup(context) : list.StoreLinks(context));
    return element;
}

// Flags of 0 make this a loading context, so the same two functions that store now read the
// element and replace the list. The result is passed on, and the caller decides whether a failure
// ends the test.
bool LoadFrom(YParameterLinkOwner& list, YXMLNode& element, bool withBackup)
{
    YStoreContext context(0, &element);
    return withBackup ? list.StoreLinksWithBackup(context) : list.StoreLinks(context);
}

TEST(YParameterLinkOwner, LinksRoundTripAsParameterChildrenInListOrder)
{
    auto plugin = MakePlugin();
    YParameterLinkOwner list(plugin.get());
    AddLink(list, "Mix", 0.25);
    AddLink(list, "Size", 0.5);
    // Unassigned by hand, so this link has a "ParameterEnabled" to bring back: links[2] must load
    // as unassigned.
    AddLink(list, "Gone", 0.75)->assigned = false;

    auto element = StoreInto(list, false);
    // Loading must pass over a child with another tag: the element ends up with four children but
    // gives three links.
    element->AddSubItem("Other");
    EXPECT_EQ(ChildNames(*element),
              (std::vector<std::string>{"Parameter:Mix", "Parameter:Size", "Parameter:Gone", "Other:"}));
    // Only what differs from the link defaults is written: 0.5 is the stored value default, an
    // assigned link writes no "ParameterEnabled".
    YXMLNode* second = element->GetFirstSubItem()->GetNext();
    EXPECT_FALSE(second->HasAttribute(YHashedName("Value")));
    EXPECT_FALSE(second->HasAttribute(YHashedName("ParameterEnabled")));
    EXPECT_FALSE(second->HasAttribute(YHashedName("ValueBackup")));

    YParameterLinkOwner loaded(plugin.get());
    // Five links are already there before the load. A count of 3 afterwards shows that loading
    // replaces the list; adding to it would give 8.
    for (int32_t i = 0; i < 5; ++i)
        AddLink(loaded, "Tone", 0.1);
    ASSERT_TRUE(LoadFrom(loaded, *element, false));
    ASSERT_EQ(loaded.GetLinkCount(), 3);
    const YParameterLinkArray& links = loaded.GetLinks();
    EXPECT_EQ(links[0]->GetTargetIndex(), plugin->FindParameter("Mix"));
    EXPECT_DOUBLE_EQ(links[0]->GetValue(), 0.25);
    EXPECT_TRUE(links[0]->assigned);
    EXPECT_EQ(links[1]->GetTargetIndex(), plugin->FindParameter("Size"));
    EXPECT_DOUBLE_EQ(links[1]->GetValue(), 0.5);
    // A name the table does not know still gives a link, without a target.
    EXPECT_EQ(links[2]->GetTargetIndex(), -1);
    EXPECT_FALSE(links[2]->assigned);
    // Attached: every link knows its plug-in and the list lock.
    for (const YParameterLink* link : links)
    {
        EXPECT_EQ(link->plugin, plugin.get());
        EXPECT_EQ(link->listLock, &loaded.GetLinkLock());
    }
}

TEST(YParameterLinkOwner, LoadedLinksTakeDefaultsAndStayInRange)
{
    auto plugin = MakePlugin();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name; // null: no "ParameterName"
        bool hasValue;
        double value;
        // "Tone" is index 1. The last two cases expect 0 together with an unassigned link, so an
        // index of 0 alone does not mean that "Size" is the target.
        int32_t expectedIndex;
        bool expectedAssigned;
        double expectedValue;
    };
    const Case cases[] = {
        {"Tone", false, 0.0, 1, true, 0.5},  // a missing value gives 0.5
        {"Tone", true, 1.7, 1, true, 1.0},   // values are limited to the range
        {"Tone", true, -3.0, 1, true, 0.0},
        {"Tone", true, nan, 1, true, 0.5},   // a damaged value gives the default
        {"", true, 0.3, 0, false, 0.3},      // an empty name unassigns the link (index 0)
        {nullptr, true, 0.3, 0, false, 0.0}, // without a name nothing else is read
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name != nullptr ? c.name : "(none)");
        YXMLNode element("Link");
        if (c.name != nullptr)
            element.SetAttribute(YHashedName("ParameterName"), YVariant(c.name));
        if (c.hasValue)
            element.SetAttribute(YHashedName("Value"), YVariant(c.value));
        // Each case gets a new link, because values left from an earlier case would hide what was
        // not read. In the last case the 0.0 is the value of a new link, which the stored 0.3 must
        // not replace.
        YParameterLink link(plugin.get());
        YStoreContext context(0, &element);
        link.Store(context);
        EXPECT_EQ(link.GetTargetIndex(), c.expectedIndex);
        EXPECT_EQ(link.assigned, c.expectedAssigned);
        EXPECT_DOUBLE_EQ(link.GetValue(), c.expectedValue);
    }

    // "ParameterEnabled" 0 keeps the link unassigned even with a known name.
    YXMLNode element("Link");
    element.SetAttribute(YHashedName("ParameterEnabled"), YVariant(int8_t(0)));
    element.SetAttribute(YHashedName("ParameterName"), YVariant("Mix"));
    YParameterLink link(plugin.get());
    YStoreContext context(0, &element);
    link.Store(context);
    EXPECT_FALSE(link.assigned);
    // The name is still resolved to the third table entry, although the link is unassigned: the
    // target index and the assigned flag are kept apart.
    EXPECT_EQ(link.GetTargetIndex(), 2);
}

TEST(YParameterLinkOwner, AnElementWithoutParameterChildrenEmptiesTheList)
{
    auto plugin = MakePlugin();
    YParameterLinkOwner list(plugin.get());
    AddLink(list, "Size", 0.2);
    AddLink(list, "Mix", 0.2);
    YXMLNode element("Empty");
    // The element has a child, but not one with the tag "Parameter". Loading it counts as a
    // success with no links, so the answer is true and both old links go.
    element.AddSubItem("Links");
    EXPECT_TRUE(LoadFrom(list, element, false));
    EXPECT_EQ(list.GetLinkCount(), 0);
}

TEST(YParameterLinkOwner, ValueBackupsAreStoredOnlyByTheModulatorsForm)
{
    auto plugin = MakePlugin();
    YParameterLinkOwner list(plugin.get());
    // A backup of -1.0 is left out even by the form with backups, and a missing "ValueBackup"
    // loads as -1.0 again. The 0.25 on the second link is a backup that does get written.
    AddLink(list, "Size", 0.2)->valueBackup = -1.0;
    AddLink(list, "Mix", 0.2)->valueBackup = 0.25;

    // The last link has a backup of 0.25, so its missing attribute is due to the plain form and
    // not to the value.
    auto plain = StoreInto(list, false);
    EXPECT_FALSE(plain->GetLastSubItem()->HasAttribute(YHashedName("ValueBackup")));

    auto element = StoreInto(list, true);
    EXPECT_FALSE(element->GetFirstSubItem()->HasAttribute(YHashedName("ValueBackup")));
    ASSERT_TRUE(element->GetLastSubItem()->HasAttribute(YHashedName("ValueBackup")));

    YParameterLinkOwner loaded(plugin.get());
    ASSERT_TRUE(LoadFrom(loaded, *element, true));
    ASSERT_EQ(loaded.GetLinkCount(), 2);
    EXPECT_DOUBLE_EQ(loaded.GetLinks()[0]->valueBackup, -1.0);
    EXPECT_DOUBLE_EQ(loaded.GetLinks()[1]->valueBackup, 0.25);
}

TEST(YParameterLinkOwner, ClearingTheParameterLockSwitchesItOff)
{
    auto plugin = MakePlugin();
    YParamLock lock(plugin.get());
    AddLink(lock, "Size", 0.2);
    // Both flags are raised before clearing, so the checks below fail if ClearLinks merely drops
    // the links.
    lock.SetEnabled(true);
    lock.changed = true;
    lock.ClearLinks();
    EXPECT_EQ(lock.GetLinkCount(), 0);
    EXPECT_FALSE(lock.IsEnabled());
    EXPECT_FALSE(lock.changed);
}

TEST(YParameterLinkOwner, PresetsSaveAndReplaceTheLinks)
{
    auto plugin = MakePlugin();
    YParameterLinkOwner list(plugin.get());
    AddLink(list, "Tone", 0.8);

    YXMLNode saved("Preset");
    ASSERT_TRUE(list.SavePreset(saved, 0, nullptr, true, YString()));
    EXPECT_EQ(ChildNames(saved), (std::vector<std::string>{"Parameter:Tone"}));

    // A preset naming a parameter by a name the table only holds a part of: resolved by
    // similarity, with the replacement logged after the log was emptied, and the log shown in
    // the open editor, then emptied.
    test::EditorWindowLog windowLog;
    plugin->SetEditorWindow(new test::TestEditorWindow(*plugin, windowLog));
    plugin->SetEditorVisible(true);
    test::RecordingDialogs dialogs;
    YXMLNode preset("Preset");
    preset.AddSubItem("Parameter")->SetAttribute(YHashedName("ParameterName"), YVariant("Siz"));
    // The tag is in lower case here, yet it must give the second link: child tags are matched
    // without regard to case.
    preset.AddSubItem("parameter")->SetAttribute(YHashedName("ParameterName"), YVariant("Mix"));
    plugin->GetSharedRecord().replacementLog = YString("old entry\n");
    EXPECT_TRUE(list.LoadPreset(preset));
    ASSERT_EQ(list.GetLinkCount(), 2);
    EXPECT_EQ(list.GetLinks()[0]->GetTargetIndex(), plugin->FindParameter("Size"));
    EXPECT_EQ(list.GetLinks()[1]->GetTargetIndex(), plugin->FindParameter("Mix"));
    // Two links are loaded, but one dialog with the collected log is expected, not one for each
    // link.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Parameter replacement log");
    const std::string& log = dialogs.shown[0].text;
    EXPECT_EQ(log.find("old entry"), std::string::npos);
    EXPECT_NE(log.find("Siz   >>>>   Size"), std::string::npos);
    EXPECT_TRUE(plugin->GetSharedRecord().replacementLog.IsEmpty());
    // The window was given windowLog, which is declared after the plug-in and so is destroyed
    // before it. The window is taken down here while both still exist.
    plugin->DestroyPluginWindow();
}

// A modulator with a link list and a list switch, for the modulators' link store.
class LinkedLFO final : public YAudioPlugin::YLFOInterface
{
public:
    explicit LinkedLFO(YAudioPlugin& plugin) : links(&plugin)
    {
        // The switch has to be off after this call: the first store in the test below expects no
        // "Enabled".
        listSwitch.Setup(nullptr, YString::Literal("List"), YString(), YTinyString(), false, 0, 0);
    }
    bool UpdateRangeParameters() override { return false; }
    void AddParameters(YAudioPlugin&) override {}
    // The link list does the work here and in IsLinkTarget and IsInUse, so this modulator answers
    // for its links without keeping any state of its own about them.
    void ResolveParameterReferences() override { links.ResolveParameterReferences(); }
    bool IsLinkTarget(const YParameter* target) const override { return links.IsLinkTarget(target); }
    void SetParameterAddNumber(uint32_t) override {}
    bool IsInUse() const override { return links.GetLinkCount() > 0; }
    void DefineParameters() override { links.ClearLinks(); }
    void Setup() override {}
    void Process(const float* const*, int32_t, int32_t) override {}
    void ProcessUpdate() override {}
    // Stays empty because the test calls StoreParameterList, which the base class provides and
    // which reaches the links and the switch through the two getters below.
    void Store(YStoreContext&) override {}
    YParameterLinkOwner* GetLinkList() override { return &links; }
    YToggleParameter* GetListSwitch() override { return &listSwitch; }

    YParameterLinkOwner links;
    YToggleParameter listSwitch;
};

TEST(YParameterLinkOwner, ModulatorParameterListsStoreTheSwitchAndBackups)
{
    auto plugin = MakePlugin();
    LinkedLFO modulator(*plugin);
    // The backup of 0.6 differs from the value of 0.3, so a mix-up of the two would show after
    // loading.
    AddLink(modulator.links, "Tone", 0.3)->valueBackup = 0.6;

    // A switch that is off writes no attribute. This element is used again at the end as the one
    // without "Enabled".
    YXMLNode off("LFO0");
    YStoreContext storeOff(YStoreContext::kStoring, &off);
    modulator.StoreParameterList(storeOff);
    EXPECT_FALSE(off.HasAttribute(YHashedName("Enabled")));

    modulator.listSwitch.Write(true);
    YXMLNode element("LFO0");
    YStoreContext storing(YStoreContext::kStoring, &element);
    modulator.StoreParameterList(storing);
    EXPECT_EQ(element.GetAttributeString(YHashedName("Enabled"), YString()), YString("1"));
    EXPECT_EQ(ChildNames(element), (std::vector<std::string>{"Parameter:Tone"}));

    LinkedLFO loaded(*plugin);
    YStoreContext loading(0, &element);
    loaded.StoreParameterList(loading);
    EXPECT_TRUE(loaded.listSwitch.IsOn());
    ASSERT_EQ(loaded.links.GetLinkCount(), 1);
    EXPECT_DOUBLE_EQ(loaded.links.GetLinks()[0]->valueBackup, 0.6);
    EXPECT_DOUBLE_EQ(loaded.links.GetLinks()[0]->GetValue(), 0.3);

    // Loading an element without "Enabled" switches the list off.
    YStoreContext loadingOff(0, &off);
    // The modulator is loaded a second time while its switch is on, so the false below can only
    // come from this load.
    loaded.StoreParameterList(loadingOff);
    EXPECT_FALSE(loaded.listSwitch.IsOn());
}

TEST(YParameterLinkOwner, ThePluginCreatesItsParameterLockWhenTheProductAsks)
{
    auto plugin = MakePlugin();
    YParamLock* lock = plugin->GetParamLock();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->GetPlugin(), plugin.get());

    // The lock's links count as controlling their targets.
    EXPECT_FALSE(plugin->IsParameterControlled(plugin->Parameter(2)));
    // Adding the link is enough to change the answer for index 2 ("Mix"), without a further call
    // on the plug-in. Index 0 ("Size") stays uncontrolled.
    AddLink(*lock, "Mix", 0.4);
    EXPECT_TRUE(plugin->IsParameterControlled(plugin->Parameter(2)));
    EXPECT_FALSE(plugin->IsParameterControlled(plugin->Parameter(0)));

    // Rebuilding the table resolves the lock's links again by name.
    lock->GetLinks()[0]->targetIndex = 0;
    plugin->ClearParameters();
    plugin->UpdateParameterList(true);
    EXPECT_EQ(lock->GetLinks()[0]->GetTargetIndex(), plugin->FindParameter("Mix"));

    struct Case
    {
        uint8_t editorFlags2;
        uint8_t featureFlags3;
        bool processorModule;
        bool expected;
    };
    // Both bits are needed, 0x80 in the second editor byte and 0x20 in the third feature byte, and
    // a processor module gets no lock even with both. Each failing case differs from the first in
    // one field.
    const Case cases[] = {
        {0x80, 0x20, false, true}, {0x00, 0x20, false, false}, {0x80, 0x00, false, false}, {0x80, 0x20, true, false}};
    for (const Case& c : cases)
    {
        // Built directly, because the options must be in place before Initialize and MakePlugin
        // returns a plug-in that is already initialised.
        TestPlugin other({{"Size", true}});
        other.options.editorFlags[1] = c.editorFlags2;
        other.options.featureFlags[2] = c.featureFlags3;
        if (c.processorModule)
            other.options.pluginFlags |= YPluginOptions::kProcessorModule;
        other.Initialize();
        EXPECT_EQ(other.GetParamLock() != nullptr, c.expected)
            << int(c.editorFlags2) << " " << int(c.featureFlags3) << " " << c.processorModule;
    }
}


// A link owner whose load always fails, as a damaged preset does.
class FailingOwner final : public YParameterLinkOwner
{
public:
    using YParameterLinkOwner::YParameterLinkOwner;
    // LoadPreset reads its links through this virtual function, so overriding it is enough to make
    // a preset fail. Storing still goes to the base class.
    bool StoreLinks(YStoreContext& context) override
    {
        if (context.IsLoading())
        {
            // A replacement is logged before the throw, so the log holds text when the load breaks
            // off. Without it, the later check for an empty log would prove nothing.
            if (plugin != nullptr)
                plugin->GetSharedRecord().replacementLog = YString("Siz   >>>>   Size\n");
            throw YException(YString("Broken preset."));
        }
        return YParameterLinkOwner::StoreLinks(context);
    }
};

TEST(YParameterLinkOwner, APresetThatFailsToLoadAnswersFalseAndStillEmptiesTheLog)
{
    auto plugin = MakePlugin();
    FailingOwner owner(plugin.get());
    YXMLNode preset("Preset");
    preset.AddSubItem("Parameter")->SetAttribute(YHashedName("ParameterName"), YVariant("Tone"));
    // The exception does not leave LoadPreset; the caller only sees the answer false.
    EXPECT_FALSE(owner.LoadPreset(preset));
    EXPECT_TRUE(plugin->GetSharedRecord().replacementLog.IsEmpty());

    // The same preset loads into an ordinary owner, which shows that the failure above came from
    // the throw and not from the element.
    YParameterLinkOwner working(plugin.get());
    EXPECT_TRUE(working.LoadPreset(preset));
    EXPECT_EQ(working.GetLinkCount(), 1);
}

} // namespace
} // namespace parameter_link_owner_test
} // namespace corvale
