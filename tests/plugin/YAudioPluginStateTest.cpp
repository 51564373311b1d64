/*
 * Checks how a plug-in's state travels between its features and an XML node or a host chunk, what
 * a load resets, and what remains when a load fails. The tests enter at three depths: Store
 * handles the element's content alone, StoreLock adds the locks, the announcement and the failure
 * report, and SaveChunk and LoadChunk go through the host interface with its byte forms. The fake
 * classes write to one log, reached through a global pointer that the fixture sets for the length
 * of a test. Feature counts and option flags have to be set before the plug-in is initialised,
 * since the tests use the features straight afterwards.
 */
#include "AutomationTestSupport.h"

#include "core/strings/YBuffer.h"
#include "io/xml/YDocumentSettings.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "io/streams/YZlibStream.h"
#include "platform/MessageBox.h"
#include "plugin/multiparameters/YParameterLinkOwner.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <atomic>
#include <thread>
#include <string>
#include <vector>

namespace corvale
{
namespace
{

using test::LockHeldElsewhere;
using test::RecordingInterface;

// What the fake features and the plug-in saw, shared by all of them in one test.
struct StateLog
{
    // Whole entries such as "global store" or "lfo0 reset", in the order they happened. The tests
    // look entries up by their full text, so a changed wording in a fake has to be changed in the
    // expectations too.
    std::vector<std::string> calls;
    // Set: the settings pass of the modulator of this index raises.
    int32_t failingModulator = -1;
    // Chooses between the framework's exception and a std::runtime_error, so that one test can run
    // through both kinds of failure.
    bool failWithYException = true;
};

// Null switches the log off. The tests with a second thread clear it before they start that
// thread, because the vector behind it has no lock.
StateLog* g_log = nullptr;

void Log(const std::string& text)
{
    if (g_log != nullptr)
        g_log->calls.push_back(text);
}

// A modulator with one stored setting and no link list of its own.
class FakeLFO final : public YAudioPlugin::YLFOInterface
{
public:
    explicit FakeLFO(int32_t index) : index(index) {}

    bool UpdateRangeParameters() override { return false; }
    void AddParameters(YAudioPlugin&) override {}
    void ResolveParameterReferences() override {}
    bool IsLinkTarget(const YParameter*) const override { return false; }
    void SetParameterAddNumber(uint32_t) override {}
    // Answered from a field so that a test decides which modulators count as used; storing is
    // expected to give an element to those alone.
    bool IsInUse() const override { return inUse; }
    // Leaves a trace instead of resetting anything, which is how a test sees that a missing "LFOs"
    // section led to a reset.
    void DefineParameters() override { Log("lfo" + std::to_string(index) + " reset"); }
    void Setup() override {}
    void Process(const float* const*, int32_t, int32_t) override {}
    void ProcessUpdate() override {}
    void Store(YStoreContext& context) override
    {
        // Tested before anything is written or logged, and in both directions: a failing modulator
        // leaves neither a "Rate" attribute nor a "load" entry, whether the pass stores or loads.
        if (g_log != nullptr && g_log->failingModulator == index)
        {
            if (g_log->failWithYException)
                throw YException(YString("modulator store failed"));
            throw std::runtime_error("unexpected");
        }
        if (context.IsStoring())
            context.node->SetAttribute(YHashedName("Rate"), YVariant(int32_t(3)));
        else
            Log("lfo" + std::to_string(index) + " load");
    }

    int32_t index;
    bool inUse = false;
};

// A plug-in with continuous parameters "P0", "P1"... (0 to 1, default 0.5), multiparameters
// and modulators, a parameter lock, and a record of its store steps.
class StatePlugin : public YAudioPlugin
{
public:
    explicit StatePlugin(int32_t count = 3, const char* name = "State")
        : YAudioPlugin(YPluginCreateInfo{nullptr, YString(name), YString::Literal("Reverb")}), count(count)
    {
        options.editorFlags[0] &= uint8_t(~0x10);
        options.editorFlags[2] &= uint8_t(~0x01);
        // Zero is the starting point; Make and the multiparameter chunk test set their own count
        // after construction and before initialisation.
        options.multiParameterCount = 0;
        // The parameter lock.
        options.editorFlags[1] |= 0x80;
        options.featureFlags[2] |= 0x20;
    }

    void DefineParameters() override
    {
        YAudioPlugin::DefineParameters();
        for (int32_t i = 0; i < count; ++i)
        {
            // Range and default are in place before Setup passes the parameter to the plug-in, so
            // it starts out there with 0 to 1 and a default of 0.5.
            auto parameter = std::make_unique<YNumberParameter>();
            parameter->property.SetRange(0.0, 1.0);
            parameter->property.SetDefault(0.5);
            const YString parameterName(("P" + std::to_string(i)).c_str());
            parameter->Setup(this, parameterName, parameterName, YTinyString());
            parameters.push_back(std::move(parameter));
        }
    }

    void StoreGlobal(YStoreContext& context) override
    {
        // Logged ahead of the base call, so the entry is present even when the pass ends in an
        // exception.
        Log(context.IsStoring() ? "global store" : "global load");
        YAudioPlugin::StoreGlobal(context);
        // Raises after the base class has done its part, which makes the load fail half way
        // instead of at the start. The counter drops before the throw, as nothing after it would
        // run: with a value of 1 the next load fails and the one after it succeeds. Storing leaves
        // the counter alone.
        if (context.IsLoading() && failingGlobalLoads > 0)
        {
            --failingGlobalLoads;
            throw YException(YString("global settings unreadable"));
        }
    }
    void SetupProcessing() override
    {
        ++setups;
        YAudioPlugin::SetupProcessing();
    }
    void OnSettingsLoaded() override
    {
        ++announcements;
        // The observer runs from here as well as from Store, so one announced load calls it twice
        // unless it is cleared in between.
        if (pluginStoreObserver)
            pluginStoreObserver();
        YAudioPlugin::OnSettingsLoaded();
    }
    void Store(YStoreContext& context) override
    {
        // Read while the store is under way, because the count has dropped back by the time
        // StoreLock returns.
        seenSendingCount = GetSendingCount();
        if (pluginStoreObserver)
            pluginStoreObserver();
        YAudioPlugin::Store(context);
        // Sub-plug-ins follow after the plug-in's own content, each in an element named after it.
        // GetOrAddSubItem creates a missing element, so a load from an empty document still
        // reaches each child instead of stopping at a null element.
        for (StatePlugin* child : subPlugins)
        {
            YXMLNode* element = context.node->GetOrAddSubItem(YString(child->GetName()));
            YStoreContext childContext = context.ChildContext(element);
            child->StoreInto(childContext);
        }
    }

    // The index is the position in the parameters vector and is not checked, so it has to be below
    // the count given to the constructor.
    YNumberParameter& Parameter(int32_t index) { return *parameters[size_t(index)]; }
    // With a range of 0 to 1 the normalised value equals the plain one, so a value of 0.25 set
    // here is the "0.25" expected in the attribute "#P1".
    double Value(int32_t index) { return parameters[size_t(index)]->GetNormalizedValue(); }
    void Set(int32_t index, double value) { parameters[size_t(index)]->SetNormalizedValue(value); }
    YMultiParameter& Multi(int32_t index) { return *GetMultiParameter(index); }
    // Gives a multiparameter a link to the parameter "P" + target.
    void AddLink(int32_t multi, int32_t target)
    {
        // The order matters: the name is set before ResolveTarget looks for it, and BindLinks
        // comes last so that it finds the new link in the list. The target has to exist already,
        // so this belongs after initialisation.
        auto* link = new YParameterLink(this);
        link->targetName = YString(("P" + std::to_string(target)).c_str());
        link->ResolveTarget();
        Multi(multi).GetLinks().Add(link);
        Multi(multi).BindLinks();
    }
    // The cast holds because the fixture's factory makes nothing but FakeLFO objects. The index
    // must be below the modulator count given to Make.
    FakeLFO& Modulator(int32_t index) { return *static_cast<FakeLFO*>(GetModulator(index)); }

    using YAudioPluginBase::stateBitsC;

    int32_t count;
    // Owned here, each behind its own pointer, so the addresses stay valid while the vector grows.
    // A link refers to its target by such an address, and one test compares it directly.
    std::vector<std::unique_ptr<YNumberParameter>> parameters;
    // Not owned. The children are locals of the tests, declared after the parent and therefore
    // destroyed before it; the tests that fill this list empty it before they end.
    std::vector<StatePlugin*> subPlugins;
    std::function<void()> pluginStoreObserver;
    // The next loads of the global settings that raise.
    int32_t failingGlobalLoads = 0;
    int32_t announcements = 0;
    // Runs on from construction, so a test that wants the set-ups of a single load zeroes it or
    // notes its value first.
    int32_t setups = 0;
    // The start value of -1 tells a Store that did not run from one that saw a count of 0.
    int32_t seenSendingCount = -1;
};

// Installs the fake factories and the log for one test.
class YAudioPluginStateTest : public testing::Test
{
protected:
    YAudioPluginStateTest()
    {
        // The log and the factory are installed before a test body runs, so modulators made during
        // initialisation already come from the fake factory and can write their entries.
        g_log = &log;
        previousLFO =
            SetLFOFactory([](YAudioPlugin&, int32_t index) -> YAudioPlugin::YLFOInterface* { return new FakeLFO(index); });
        // Messages are collected in shown instead of appearing on the screen. The sink captures
        // this fixture, so the destructor has to put the former sink back before the fixture is
        // gone.
        previousSink = platform::SetMessageBoxSink([this](const std::string& text) { shown.push_back(text); });
    }
    ~YAudioPluginStateTest() override
    {
        SetLFOFactory(previousLFO);
        platform::SetMessageBoxSink(previousSink);
        // Covers a test that leaves while the switch is on, for example through an exception
        // during a save; the next test would otherwise store in the other form.
        SetYBXDisabled(false);
        g_log = nullptr;
    }

    // A plug-in with the feature counts, initialised.
    std::unique_ptr<StatePlugin> Make(int32_t multiCount, int32_t modulatorCount, int32_t parameterCount = 3)
    {
        auto plugin = std::make_unique<StatePlugin>(parameterCount);
        // The counts go in before Initialize, so that Multi and Modulator can be used as soon as
        // the plug-in is returned.
        plugin->options.multiParameterCount = multiCount;
        plugin->options.modulatorCount = modulatorCount;
        plugin->Initialize();
        return plugin;
    }

    // Matches a whole entry at any position, so it says nothing about order or about how often the
    // call came.
    bool Has(const std::string& call) const
    {
        return std::find(log.calls.begin(), log.calls.end(), call) != log.calls.end();
    }

    StateLog log;
    std::vector<std::string> shown;
    YLFOFactory previousLFO = nullptr;
    platform::MessageBoxSink previousSink;
};

// A missing attribute reads as "<absent>", which keeps it apart from one that is present with an
// empty text. The element itself must not be null.
YString AttributeText(YXMLNode* element, const char* key)
{
    return element->GetAttributeString(YHashedName(key), YString("<absent>"));
}

// --- The plug-in's element -------------------------------------------------------------------------

TEST_F(YAudioPluginStateTest, StoresParametersVersionAndOnlyTheSectionsInUse)
{
    // Of four multiparameters and three modulators just number 2 and number 1 are put to use. The
    // names expected below, "MultiParameter2" and "LFO1", show that the elements keep the
    // feature's own number and are not counted from 0 again.
    auto plugin = Make(4, 3);
    plugin->Set(1, 0.25);
    plugin->Multi(2).name = YString("Size");
    plugin->Multi(2).value.WriteBothValues(0.25);
    plugin->Modulator(1).inUse = true;
    plugin->controllersEnabled = false;

    YXMLNode root("Statesettings");
    YStoreContext context(YStoreContext::kStoring, &root);
    plugin->Store(context);

    EXPECT_EQ(root.GetFirstAttribute()->GetName(), YHashedName("#"));
    EXPECT_EQ(AttributeText(&root, "#P0"), YString("<absent>")) << "defaults are not written";
    EXPECT_EQ(AttributeText(&root, "#P1"), YString("0.25"));
    EXPECT_EQ(root.FindAttribute(YHashedName("Version"))->GetValue().GetInt(), 196864);
    YXMLNode* multi = root.FindSubItem(YString("MultiParameters"));
    ASSERT_NE(multi, nullptr);
    ASSERT_EQ(multi->GetSubItemCount(), 1);
    EXPECT_EQ(multi->GetFirstSubItem()->GetName(), YString("MultiParameter2"));
    EXPECT_EQ(AttributeText(multi->GetFirstSubItem(), "Value"), YString("0.25"));
    YXMLNode* lfos = root.FindSubItem(YString("LFOs"));
    ASSERT_NE(lfos, nullptr);
    ASSERT_EQ(lfos->GetSubItemCount(), 1);
    EXPECT_EQ(lfos->GetFirstSubItem()->GetName(), YString("LFO1"));
    EXPECT_EQ(lfos->GetAttributeCount(), 0) << "\"Enabled\" is written only when the modulators are off";
    EXPECT_EQ(root.FindSubItem(YString("ParamLock")), nullptr) << "a lock that is off with no links is not written";
    EXPECT_TRUE(Has("global store"));
    EXPECT_EQ(AttributeText(&root, "ControllersEnabled"), YString("0"));

    YXMLNode empty("Statesettings");
    // A first argument of 0 makes the context a loading one, while kStoring makes it a storing
    // one. The empty document lacks "ControllersEnabled", so the switch that was false before has
    // to return to its default of true.
    YStoreContext load(0, &empty);
    plugin->Store(load);
    EXPECT_TRUE(plugin->controllersEnabled.load());
}

TEST_F(YAudioPluginStateTest, EmptySectionsAreDeletedAndSwitchedOffModulatorsLeaveOnlyTheirSwitch)
{
    auto plugin = Make(2, 2);
    YXMLNode root("Statesettings");
    YStoreContext context(YStoreContext::kStoring, &root);
    plugin->Store(context);
    EXPECT_EQ(root.FindSubItem(YString("MultiParameters")), nullptr);
    EXPECT_EQ(root.FindSubItem(YString("LFOs")), nullptr);

    // Both modulators are still unused, so the switch alone is now the reason for the section: one
    // attribute and no children.
    plugin->modulatorsEnabled = false;
    YXMLNode second("Statesettings");
    YStoreContext secondContext(YStoreContext::kStoring, &second);
    plugin->Store(secondContext);
    YXMLNode* lfos = second.FindSubItem(YString("LFOs"));
    ASSERT_NE(lfos, nullptr);
    EXPECT_EQ(lfos->GetSubItemCount(), 0);
    EXPECT_EQ(lfos->GetAttributeCount(), 1);
    EXPECT_EQ(lfos->FindAttribute(YHashedName("Enabled"))->GetValue().GetInt(), 0);

    // Loading a document without the section switches them on again.
    YXMLNode empty("Statesettings");
    YStoreContext load(0, &empty);
    plugin->Store(load);
    EXPECT_TRUE(plugin->modulatorsEnabled);
}

TEST_F(YAudioPluginStateTest, ProcessorModulesStoreParametersGlobalSettingsAndOptionsOnly)
{
    // Built by hand because the module flag has to be set before initialisation, which Make runs
    // itself.
    auto plugin = std::make_unique<StatePlugin>();
    plugin->options.pluginFlags |= YPluginOptions::kProcessorModule;
    plugin->options.modulatorCount = 2;
    plugin->Initialize();
    // In an ordinary plug-in this alone would leave an "LFOs" element behind. Finding no children
    // at all therefore shows that the section is passed over here, not just deleted as empty.
    plugin->modulatorsEnabled = false;
    YXMLNode root("Processor");
    YStoreContext context(YStoreContext::kStoring, &root);
    plugin->Store(context);
    EXPECT_EQ(root.FindAttribute(YHashedName("Version")), nullptr);
    EXPECT_EQ(root.GetSubItemCount(), 0);
    EXPECT_TRUE(Has("global store"));
}

TEST_F(YAudioPluginStateTest, LoadingResetsWhatTheDocumentLacksAndIgnoresExtraChildren)
{
    auto plugin = Make(4, 2);
    // Each multiparameter gets a link, a name, a value and a dependent, so that each reset checked
    // below has something to remove. The dependents pair 0 with 3 and 1 with 2, so none depends on
    // itself.
    for (int32_t index = 0; index < 4; ++index)
    {
        plugin->AddLink(index, 1);
        plugin->Multi(index).name = YString("Before");
        plugin->Multi(index).value.WriteBothValues(0.125);
        plugin->Multi(index).AddDependent(3 - index);
    }
    YXMLNode root("Statesettings");
    YXMLNode* multi = root.AddSubItem(YString("MultiParameters"));
    // Numbers 0 and 2 are present, 1 and 3 are missing and must be reset, and 7 lies beyond the
    // four multiparameters and must be ignored.
    for (const char* name : {"MultiParameter0", "MultiParameter2", "MultiParameter7"})
        multi->AddSubItem(YString(name))->SetAttribute(YHashedName("Value"), YVariant(0.75));
    // Only number 0 receives a link element, to "P2" where its old link went to "P1". Number 2 has
    // an element without links, so its old link has to disappear although the multiparameter
    // itself is loaded.
    multi->FindSubItem(YString("MultiParameter0"))
        ->AddSubItem(YString("Parameter"))
        ->SetAttribute(YHashedName("ParameterName"), YVariant(YString("P2")));
    root.SetAttribute(YHashedName("Version"), YVariant(int32_t(12)));

    YStoreContext context(0, &root);
    plugin->Store(context);

    EXPECT_EQ(plugin->Multi(0).GetCurrentValue(), 0.75);
    EXPECT_EQ(plugin->Multi(2).GetCurrentValue(), 0.75);
    for (const int32_t reset : {1, 3})
    {
        EXPECT_EQ(plugin->Multi(reset).GetCurrentValue(), 0.5) << "a multiparameter without an element is reset";
        EXPECT_TRUE(plugin->Multi(reset).name.IsEmpty());
        EXPECT_EQ(plugin->Multi(reset).GetLinkCount(), 0);
    }
    // The links pass replaced the links that were there before the load.
    ASSERT_EQ(plugin->Multi(0).GetLinkCount(), 1);
    EXPECT_EQ(plugin->Multi(0).GetLinks()[0]->targetName, YString("P2"));
    EXPECT_EQ(plugin->Multi(2).GetLinkCount(), 0);
    for (int32_t index = 0; index < 4; ++index)
        EXPECT_EQ(plugin->Multi(index).GetDependentCount(), 0) << "the dependents are registered again after a load";
    EXPECT_TRUE(Has("lfo0 reset") && Has("lfo1 reset")) << "an absent section resets every modulator";
    EXPECT_EQ(plugin->GetSharedRecord().settingsVersion, 12);
}

// A multiparameter's element is the first whose name is "MultiParameter" and its number, the
// letters in any case; other spellings of the number and other names load nothing.
TEST_F(YAudioPluginStateTest, LoadingFindsEachMultiparameterElementByItsNameInAnyCase)
{
    // Twelve multiparameters make a two-digit number valid, so "MultiParameter10" has to load
    // number 10 and leave number 1 at its own 0.25.
    auto plugin = Make(12, 0);
    struct Element
    {
        const char* name;
        double value;
    };
    // The spellings that must not match all carry 0.75, a value absent from the expected list, so
    // a wrong match shows up at once. They cover a leading zero, a trailing letter, no number, a
    // number beyond the count, a minus sign and a letter in front. The second "MultiParameter2"
    // carries 0.875 and loses to the first with 0.125.
    const Element elements[] = {
        {"MULTIPARAMETER0", 0.625}, {"multiparameter1", 0.25},   {"MultiParameter2", 0.125},
        {"MultiParameter2", 0.875}, {"MultiParameter03", 0.75},  {"MultiParameter4x", 0.75},
        {"MultiParameter", 0.75},   {"MultiParameter10", 0.375}, {"MultiParameter99", 0.75},
        {"MultiParameter-5", 0.75}, {"XMultiParameter6", 0.75},
    };
    YXMLNode root("Statesettings");
    YXMLNode* multi = root.AddSubItem(YString("MultiParameters"));
    for (const Element& element : elements)
        multi->AddSubItem(YString(element.name))->SetAttribute(YHashedName("Value"), YVariant(element.value));

    YStoreContext context(0, &root);
    plugin->Store(context);

    // Unmatched multiparameters are reset to their default of 0.5; of two equal names the first
    // loads.
    const double expected[12] = {0.625, 0.25, 0.125, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.375, 0.5};
    for (int32_t index = 0; index < 12; ++index)
        EXPECT_EQ(plugin->Multi(index).GetCurrentValue(), expected[index]) << "multiparameter " << index;
}

// The element names are compared as any element name is: accents folded too, so an element that
// the section's own look-up would find by name loads ("M\xDCltiParameter1": U with diaeresis, one
// byte of Latin-1).
TEST_F(YAudioPluginStateTest, LoadingFindsAMultiparameterElementWhoseNameDiffersByAnAccent)
{
    auto plugin = Make(2, 0);
    YXMLNode root("Statesettings");
    YXMLNode* multi = root.AddSubItem(YString("MultiParameters"));
    // The hexadecimal escape ends after DC because the following l is not a hexadecimal digit, so
    // the literal needs no split.
    multi->AddSubItem(YString("M\xDCltiParameter1"))->SetAttribute(YHashedName("Value"), YVariant(0.875));
    // Secures the premise first: if the look-up itself did not fold the accent, the load would
    // have no rule to agree with.
    ASSERT_NE(multi->FindSubItem(YString("MultiParameter1")), nullptr);

    YStoreContext context(0, &root);
    plugin->Store(context);

    EXPECT_EQ(plugin->Multi(0).GetCurrentValue(), 0.5);
    EXPECT_EQ(plugin->Multi(1).GetCurrentValue(), 0.875);
}

TEST_F(YAudioPluginStateTest, AFailingSectionIsSkippedAndTheRestStillLoads)
{
    for (const bool framework : {true, false})
    {
        SCOPED_TRACE(framework ? "YException" : "other exception");
        log.calls.clear();
        log.failWithYException = framework;
        auto plugin = Make(2, 2);
        // An unused modulator would not be stored, so this one is marked as used to make the
        // storing pass reach the exception.
        plugin->Modulator(0).inUse = true;
        log.failingModulator = 0;

        YXMLNode root("Statesettings");
        YStoreContext context(YStoreContext::kStoring, &root);
        plugin->Store(context);
        EXPECT_FALSE(plugin->HasStoreFailure()) << "a section swallows its own failure";
        EXPECT_NE(root.FindSubItem(YString("LFOs")), nullptr) << "the failed section is not cleaned up";

        log.calls.clear();
        // One section that raises stands beside two that must load regardless: a link on
        // multiparameter 1 and a lock that is switched on.
        YXMLNode document("Statesettings");
        YXMLNode* lfos = document.AddSubItem(YString("LFOs"));
        lfos->AddSubItem(YString("LFO0"));
        document.AddSubItem(YString("MultiParameters"))
            ->AddSubItem(YString("MultiParameter1"))
            ->AddSubItem(YString("Parameter"))
            ->SetAttribute(YHashedName("ParameterName"), YVariant(YString("P0")));
        YXMLNode* lock = document.AddSubItem(YString("ParamLock"));
        lock->SetAttribute(YHashedName("Enabled"), YVariant(int8_t(1)));
        YStoreContext load(0, &document);
        plugin->Store(load);
        EXPECT_EQ(plugin->Multi(1).GetLinkCount(), 1);
        EXPECT_TRUE(plugin->GetParamLock()->IsEnabled()) << "the parameter lock still loads";
        EXPECT_FALSE(plugin->HasStoreFailure());
        // Disarmed before the next round makes its plug-in, so the failure begins again only where
        // that round asks for it.
        log.failingModulator = -1;
    }
}

TEST_F(YAudioPluginStateTest, PresetsKeepTheGlobalSettingsAndTheParameterLock)
{
    auto plugin = Make(0, 0);
    YParamLock& lock = *plugin->GetParamLock();
    lock.SetEnabled(true);

    YXMLNode preset("Statesettings");
    // Neither document has a "ParamLock" element, so this mark is the sole difference between
    // them. It alone decides whether the missing element leaves the lock as it is or switches it
    // off.
    preset.DocumentFlags |= YStoreContext::kPresetMark;
    YStoreContext context(0, &preset);
    plugin->Store(context);
    // Has to be checked before the second load, because the log is not cleared in between and that
    // load adds the entry.
    EXPECT_FALSE(Has("global load"));
    EXPECT_TRUE(lock.IsEnabled()) << "a preset only re-resolves the lock's entries";

    YXMLNode full("Statesettings");
    YStoreContext fullContext(0, &full);
    plugin->Store(fullContext);
    EXPECT_TRUE(Has("global load"));
    EXPECT_FALSE(lock.IsEnabled()) << "a host state without \"ParamLock\" switches the lock off";
}

TEST_F(YAudioPluginStateTest, StoreIntoStoresASubPluginWholeUnlessTheNestedPresetMarkIsSet)
{
    auto plugin = Make(0, 0);
    for (const uint8_t flags : {uint8_t(YStoreContext::kPresetMark),
                                uint8_t(YStoreContext::kPresetMark | YStoreContext::kNestedPresetMark)})
    {
        log.calls.clear();
        YXMLNode preset("Outer");
        preset.DocumentFlags = flags;
        YXMLNode* element = preset.AddSubItem(YString("Slot"));
        // The marks sit on the root while the context points at the child "Slot", so StoreInto has
        // to take them from the document and not from the element it is given. With the preset
        // mark alone the global settings are stored; with the nested mark added they are left out.
        YStoreContext context(YStoreContext::kStoring, element);
        EXPECT_TRUE(plugin->StoreInto(context));
        const bool nested = (flags & YStoreContext::kNestedPresetMark) != 0;
        EXPECT_EQ(Has("global store"), !nested);
        EXPECT_EQ(preset.DocumentFlags, flags) << "the marks are put back";
    }
}

// --- StoreLock ------------------------------------------------------------------------------------------

TEST_F(YAudioPluginStateTest, StoreLockHoldsTheLocksAndSendingWhileItLoads)
{
    auto plugin = Make(0, 0);
    RecordingInterface host;
    // The test keeps ownership of this plug-in and the host is declared after it, so the host goes
    // first. The chunk tests use AttachPlugin instead, with a new object that they do not delete
    // themselves.
    host.LinkPlugin(plugin.get());
    // Lifted so that the change notified below leaves an undo step. Without a step the count of 0
    // after the load would prove nothing.
    plugin->SetUndoSuppression(0);
    plugin->Set(0, 0.9);
    plugin->NotifyParameterChanged(0, 0.9);
    ASSERT_GE(plugin->GetUndoHistory().GetCount(), 1);

    // Both start as true, so an observer that did not run would fail the expectations instead of
    // passing unnoticed.
    bool processingFree = true;
    bool parameterFree = true;
    plugin->pluginStoreObserver = [&] {
        // The attempt has to come from another thread, since the observer itself runs on the
        // thread that loads. It must also return at once: the loading thread sits in join until it
        // is over, so waiting for the lock would stop both.
        std::thread other([&] {
            processingFree = plugin->GetProcessingLock().Lock(false, true, false);
            if (processingFree)
                plugin->GetProcessingLock().Unlock(true);
            parameterFree = plugin->GetParameterLock().Lock(false, true, false);
            if (parameterFree)
                plugin->GetParameterLock().Unlock(true);
        });
        other.join();
        plugin->pluginStoreObserver = nullptr;
    };

    YXMLNode root("Statesettings");
    // The document is put together in the form Store writes: "#" first, then the parameters that
    // differ from their default.
    root.SetAttribute(YHashedName("#"), YVariant(int8_t(1)));
    root.SetAttribute(YHashedName("#P0"), YVariant(0.125));
    YStoreContext context(0, &root);
    EXPECT_TRUE(StoreLock(*plugin, context));
    EXPECT_FALSE(processingFree);
    EXPECT_FALSE(parameterFree);
    EXPECT_EQ(plugin->seenSendingCount, 1);
    EXPECT_EQ(plugin->GetSendingCount(), 0);
    EXPECT_DOUBLE_EQ(plugin->Value(0), 0.125);
    EXPECT_EQ(plugin->GetUndoHistory().GetCount(), 0) << "a load starts a new history";
    EXPECT_EQ(plugin->announcements, 1);
    EXPECT_EQ(host.GetLatencyChangedMark(), 2) << "the next latency report is forced";
    EXPECT_DOUBLE_EQ(plugin->GetHostValue(0), 0.125);
    EXPECT_EQ(plugin->options.initializationFlags & YPluginOptions::kStoreInProgress, 0);

    // Storing takes no lock.
    processingFree = parameterFree = false;
    plugin->pluginStoreObserver = [&] {
        std::thread other([&] {
            processingFree = plugin->GetProcessingLock().Lock(false, true, false);
            if (processingFree)
                plugin->GetProcessingLock().Unlock(true);
        });
        other.join();
        plugin->pluginStoreObserver = nullptr;
    };
    YXMLNode saved("Statesettings");
    YStoreContext save(YStoreContext::kStoring, &saved);
    EXPECT_TRUE(StoreLock(*plugin, save));
    EXPECT_TRUE(processingFree);
}

TEST_F(YAudioPluginStateTest, ALoadThatEndsInAnExceptionIsReportedAndTheEndStepsRun)
{
    auto plugin = Make(0, 0);
    // The exception comes out of StoreGlobal, and its text is what StoreLock is expected to hand
    // back through the failure string.
    plugin->failingGlobalLoads = 1;
    YXMLNode root("Statesettings");
    YStoreContext context(0, &root);
    YString failure;
    EXPECT_FALSE(StoreLock(*plugin, context, true, true, &failure));
    EXPECT_EQ(failure, YString("global settings unreadable"));
    EXPECT_EQ(plugin->GetSendingCount(), 0);
    EXPECT_EQ(plugin->GetLoadNestingDepth(), 0);
    EXPECT_EQ(plugin->options.initializationFlags & YPluginOptions::kStoreInProgress, 0);
    // The locks are free again.
    EXPECT_TRUE(plugin->GetProcessingLock().Lock(false, true, false));
    plugin->GetProcessingLock().Unlock(true);
}

TEST_F(YAudioPluginStateTest, ANestedLoadAnnouncesOnceAndReportsMissingResourcesOnce)
{
    auto parent = Make(0, 0);
    StatePlugin child(2, "Child");
    child.Initialize();
    parent->AttachChildPlugin(child, false);
    parent->subPlugins.push_back(&child);
    child.pluginStoreObserver = [&] {
        // Holds only during the parent's load, so the child notes the file as a nested plug-in.
        // The message must still come once, from the outermost load, and the list must be empty
        // afterwards.
        if (child.GetParent() != nullptr && parent->GetLoadNestingDepth() > 0)
            child.AddMissingResource(YString("Sample.wav"));
    };

    YXMLNode root("Statesettings");
    YStoreContext context(0, &root);
    EXPECT_TRUE(StoreLock(*parent, context));
    EXPECT_EQ(parent->announcements, 1);
    EXPECT_EQ(child.announcements, 0);
    ASSERT_EQ(shown.size(), 1u);
    // Searching backwards from position 0 can match at the very start only, so a result of 0 means
    // that the message begins with this text.
    EXPECT_EQ(shown[0].rfind("Could not find following resources.", 0), 0u);
    EXPECT_NE(shown[0].find("manually.\n\nSample.wav"), std::string::npos);
    EXPECT_TRUE(parent->GetMissingResources().IsEmpty());

    // A sub-plug-in loaded on its own announces itself.
    YXMLNode alone("Childsettings");
    YStoreContext aloneContext(0, &alone);
    child.pluginStoreObserver = nullptr;
    // The child is still attached to its parent here, but no load of the parent is running. Its
    // own load is therefore the outermost one and makes the announcement.
    EXPECT_TRUE(StoreLock(child, aloneContext));
    EXPECT_EQ(child.announcements, 1);
    child.pluginStoreObserver = nullptr;
    parent->subPlugins.clear();
}

TEST_F(YAudioPluginStateTest, WhatTheLoadersOfANestedLoadNoteIsReportedOnceAfterTheOutermostLoad)
{
    auto parent = Make(0, 0);
    StatePlugin child(2, "Child");
    child.Initialize();
    parent->AttachChildPlugin(child, false);
    parent->subPlugins.push_back(&child);
    // Both levels name the same file, the child a second one.
    parent->pluginStoreObserver = [&] { YMissingResourceScope::Note(YString("/gone/Hall.wav")); };
    child.pluginStoreObserver = [&] {
        YMissingResourceScope::Note(YString("/gone/Hall.wav"));
        YMissingResourceScope::Note(YString("/gone/Room.wav"));
    };
    YXMLNode root("Statesettings");
    YStoreContext context(0, &root);
    EXPECT_TRUE(StoreLock(*parent, context));
    ASSERT_EQ(shown.size(), 1u);
    // Three notes give two lines: the file named at both levels appears once, and the order is
    // that of the first mention, parent before child.
    EXPECT_NE(shown[0].find("manually.\n\n/gone/Hall.wav\n/gone/Room.wav"), std::string::npos) << shown[0];
    EXPECT_TRUE(parent->GetMissingResources().IsEmpty());

    // Storing collects nothing, and a note outside any load is dropped.
    YStoreContext storing(YStoreContext::kStoring, &root);
    EXPECT_TRUE(StoreLock(*parent, storing));
    YMissingResourceScope::Note(YString("/gone/Plate.wav"));
    parent->pluginStoreObserver = nullptr;
    child.pluginStoreObserver = nullptr;
    // The observers are gone, so this load notes nothing itself. A second message could come only
    // from notes kept from the storing pass or from the stray note before it.
    EXPECT_TRUE(StoreLock(*parent, context));
    EXPECT_EQ(shown.size(), 1u);
    parent->subPlugins.clear();
}

// A load through StoreLock sets the plug-in up once for what it loaded: its announcement finds
// the set-up made. An announcement of anything else, also after a failed load, still sets up.
TEST_F(YAudioPluginStateTest, ALoadSetsUpOnceAndOtherAnnouncementsStillSetUp)
{
    auto plugin = Make(0, 0);
    plugin->SetHostSampleRate(48000.0);
    YXMLNode root("Statesettings");
    YStoreContext context(0, &root);
    // Initialisation and the sample rate may have set the plug-in up already, so counting starts
    // afresh for the load.
    plugin->setups = 0;
    EXPECT_TRUE(StoreLock(*plugin, context));
    EXPECT_EQ(plugin->announcements, 1);
    EXPECT_EQ(plugin->setups, 1);

    plugin->OnSettingsLoaded();
    EXPECT_EQ(plugin->setups, 2) << "an announcement outside a load sets up";

    plugin->failingGlobalLoads = 1;
    YStoreContext failing(0, &root);
    EXPECT_FALSE(StoreLock(*plugin, failing));
    // Taken after the failed load, since how many set-ups that load made is not the question; what
    // counts is that the announcement adds exactly one.
    const int32_t afterFailure = plugin->setups;
    plugin->OnSettingsLoaded();
    EXPECT_EQ(plugin->setups, afterFailure + 1) << "a failed load leaves no set-up to skip behind";
}

// --- The parameter lock ------------------------------------------------------------------------------------

YParameterLink& AddLockLink(YParamLock& lock, YAudioPlugin& plugin, const char* name)
{
    auto* link = new YParameterLink(&plugin);
    link->targetName = YString(name);
    link->ResolveTarget();
    lock.GetLinks().Add(link);
    lock.BindLinks();
    return *link;
}

TEST_F(YAudioPluginStateTest, AnEnabledLockKeepsItsParametersThroughAPresetLoad)
{
    auto plugin = Make(0, 0);
    YParamLock& lock = *plugin->GetParamLock();
    lock.SetEnabled(true);
    // P1 is locked and P0 is not, and the preset holds both. P0 moves to 0.2 while P1 keeps 0.75;
    // with the lock off the same preset brings P1 to 0.1, so the value was there to be loaded.
    AddLockLink(lock, *plugin, "P1");
    plugin->Set(1, 0.75);

    YXMLNode preset("Statesettings");
    preset.DocumentFlags |= YStoreContext::kPresetMark;
    preset.SetAttribute(YHashedName("#"), YVariant(int8_t(1)));
    preset.SetAttribute(YHashedName("#P0"), YVariant(0.2));
    preset.SetAttribute(YHashedName("#P1"), YVariant(0.1));
    YStoreContext context(0, &preset);
    EXPECT_TRUE(StoreLock(*plugin, context));
    EXPECT_DOUBLE_EQ(plugin->Value(0), 0.2);
    EXPECT_DOUBLE_EQ(plugin->Value(1), 0.75) << "captured before and put back after the load";

    lock.SetEnabled(false);
    YStoreContext again(0, &preset);
    EXPECT_TRUE(StoreLock(*plugin, again));
    EXPECT_DOUBLE_EQ(plugin->Value(1), 0.1);
}

TEST_F(YAudioPluginStateTest, TheLockCountsNestedLoadsEvenWhenSwitchedOffMeanwhile)
{
    auto plugin = Make(0, 0);
    YParamLock& lock = *plugin->GetParamLock();
    lock.SetEnabled(true);
    AddLockLink(lock, *plugin, "P2");
    plugin->Set(2, 0.3);

    // The outer begin captures 0.3 and the inner one raises the count to 2. The first end lowers
    // it to 1 and leaves 0.9 in place; the second reaches 0 and puts 0.3 back.
    lock.BeginLoad();
    plugin->Set(2, 0.9);
    // Switched off between begin and end on purpose. If the lock stopped counting while it is off,
    // the calls would no longer pair up and the captured value would not return.
    lock.SetEnabled(false);
    lock.BeginLoad(); // a sub-plug-in's load inside this one
    lock.EndLoad();
    EXPECT_DOUBLE_EQ(plugin->Value(2), 0.9) << "only the outermost end puts values back";
    lock.EndLoad();
    EXPECT_DOUBLE_EQ(plugin->Value(2), 0.3);

    // The count is back at 0: the next load captures and restores again.
    lock.SetEnabled(true);
    plugin->Set(2, 0.6);
    lock.BeginLoad();
    plugin->Set(2, 0.1);
    lock.EndLoad();
    EXPECT_DOUBLE_EQ(plugin->Value(2), 0.6);
}

TEST_F(YAudioPluginStateTest, TheLockStoresItsSwitchAndLinks)
{
    auto plugin = Make(0, 0);
    YParamLock& lock = *plugin->GetParamLock();
    lock.SetEnabled(true);
    AddLockLink(lock, *plugin, "P0");
    // Raised by hand so that the final expectation can see it cleared once the state has been
    // stored and loaded.
    lock.changed = true;

    YXMLNode root("Statesettings");
    YStoreContext context(YStoreContext::kStoring, &root);
    plugin->Store(context);
    YXMLNode* element = root.FindSubItem(YString("ParamLock"));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->FindAttribute(YHashedName("Enabled"))->GetValue().GetInt(), 1);
    EXPECT_EQ(element->GetSubItemCount(), 1);

    // With the list emptied, the one link found afterwards must have come from the document, and
    // its target index shows that it was resolved again as well.
    lock.ClearLinks();
    YStoreContext load(0, &root);
    plugin->Store(load);
    EXPECT_TRUE(lock.IsEnabled());
    ASSERT_EQ(lock.GetLinkCount(), 1);
    EXPECT_EQ(lock.GetLinks()[0]->GetTargetIndex(), 0);
    EXPECT_FALSE(lock.changed);
}

// --- The compact form ------------------------------------------------------------------------------------------

TEST_F(YAudioPluginStateTest, TheCompactFormStoresTheMultiparametersValuesAsOneBlock)
{
    auto plugin = Make(3, 0);
    plugin->options.featureFlags[3] |= YAudioPlugin::kCompactStoreForm;
    plugin->Multi(0).value.WriteBothValues(0.25);
    plugin->Multi(1).value.WriteBothValues(0.5);
    plugin->Multi(2).value.WriteBothValues(0.75);
    plugin->AddLink(0, 0);

    YXMLNode root("Statesettings");
    YStoreContext context(YStoreContext::kStoring, &root);
    plugin->StoreAll(context);
    YXMLNode* block = root.FindSubItem(YString("MP"));
    ASSERT_NE(block, nullptr);
    double values[3] = {};
    // The block must be exactly three doubles, 24 bytes, in the order of the multiparameters.
    ASSERT_EQ(block->GetValueData(values, sizeof(values), false, 0), int64_t(sizeof(values)));
    EXPECT_EQ(values[2], 0.75);
    EXPECT_EQ(root.FindSubItem(YString("MultiParameters")), nullptr);

    // A block of two values with a NaN loads the first, skips the NaN and leaves the third.
    const double loaded[2] = {2.0, std::numeric_limits<double>::quiet_NaN()};
    // Shortens the block from 24 bytes to 16, so the third multiparameter has no value in it. The
    // 2.0 lies above the upper end of the range and arrives as 1.0.
    block->SetValueData(loaded, sizeof(loaded), false);
    YStoreContext load(0, &root);
    plugin->StoreAll(load);
    EXPECT_EQ(plugin->Multi(0).GetCurrentValue(), 1.0) << "clamped into the range";
    EXPECT_EQ(plugin->Multi(1).GetCurrentValue(), 0.5);
    EXPECT_EQ(plugin->Multi(2).GetCurrentValue(), 0.75);
    EXPECT_EQ(plugin->Value(0), 1.0) << "a loaded value is propagated to the links";
    EXPECT_EQ(plugin->Multi(0).GetTransitionPosition(), 1.0) << "the transition settles at the loaded value";

    // The document kind's store switch decides.
    plugin->Multi(0).value.WriteBothValues(0.0);
    // The block still holds 2.0 for this multiparameter, which would load as 1.0. Staying at 0.0
    // shows that a document marked as a preset passes it over.
    plugin->Multi(0).storableInPresets = false;
    root.DocumentFlags |= YStoreContext::kPresetMark;
    YStoreContext preset(0, &root);
    plugin->StoreAll(preset);
    EXPECT_EQ(plugin->Multi(0).GetCurrentValue(), 0.0);

    // A document without the block loads the full form.
    YXMLNode full("Statesettings");
    full.AddSubItem(YString("MultiParameters"))->AddSubItem(YString("MultiParameter1"))->SetAttribute(
        YHashedName("Value"), YVariant(0.875));
    YStoreContext fullLoad(0, &full);
    plugin->StoreAll(fullLoad);
    EXPECT_EQ(plugin->Multi(1).GetCurrentValue(), 0.875);
}

// --- Editor size and announcements ---------------------------------------------------------------------------

class TestWindow final : public YPluginEditorWindow
{
public:
    bool IsShown() const override { return true; }
    void Repaint() override {}
    void Relayout() override {}
    void RecomputeSizes() override {}
    void SetRedraw(bool) override {}
    double GetScale() const override { return scale; }
    int32_t GetWidth() const override { return width; }
    int32_t GetHeight() const override { return height; }
    void RequestSize(int32_t w, int32_t h) override { requests.emplace_back(w, h); }
    YScreenArea GetPrimaryWorkArea() const override { return area; }

    double scale = 1.0;
    int32_t width = 0;
    int32_t height = 0;
    // The corners belong to the area, so the width is 1919 - 0 + 1 = 1920 and the height 1080.
    YScreenArea area{0, 0, 1919, 1079};
    std::vector<std::pair<int32_t, int32_t>> requests;
};

TEST_F(YAudioPluginStateTest, TheEditorSizeIsScaledRoundedAndLimitedToTheWorkArea)
{
    auto plugin = Make(0, 0);
    auto* window = new TestWindow();
    plugin->SetEditorWindow(window);

    struct Case
    {
        int32_t width, height;
        double scale;
        bool notSmaller;
        int32_t windowWidth, windowHeight;
        // A negative first number marks a row in which no request may be made.
        std::pair<int32_t, int32_t> expected;
    };
    // The stored size is multiplied by the scale first. 103 at 1.5 gives 154.5 and becomes 154,
    // where rounding halves up would give 155. In the second row each axis takes the larger of
    // stored and window size on its own. In the third, 2400 by 1500 is cut to the work area.
    const Case cases[] = {
        {101, 103, 1.5, false, 0, 0, {152, 154}},       // 151.5 and 154.5: ties to even
        {800, 600, 1.0, true, 900, 500, {900, 600}},    // not smaller than the window
        {1600, 1000, 1.5, false, 0, 0, {1920, 1080}},   // the work area, inclusive corners
        {0, 600, 1.0, false, 0, 0, {-1, -1}},           // no stored size: nothing
    };
    for (const Case& c : cases)
    {
        window->requests.clear();
        window->scale = c.scale;
        window->width = c.windowWidth;
        window->height = c.windowHeight;
        plugin->storedEditorWidth = c.width;
        plugin->storedEditorHeight = c.height;
        plugin->editorResizePending = true;
        plugin->ApplyEditorSize(c.notSmaller);
        if (c.expected.first < 0)
        {
            EXPECT_TRUE(window->requests.empty());
            continue;
        }
        ASSERT_EQ(window->requests.size(), 1u);
        EXPECT_EQ(window->requests[0], c.expected);
        EXPECT_FALSE(plugin->editorResizePending);
    }

    // RefreshEditor applies a pending size only while the editor is visible.
    plugin->storedEditorWidth = 400;
    plugin->storedEditorHeight = 300;
    window->scale = 1.0;
    window->requests.clear();
    plugin->editorResizePending = true;
    plugin->GetEditorSharedRecord().editorVisible = false;
    plugin->RefreshEditor();
    EXPECT_TRUE(window->requests.empty());
    plugin->GetEditorSharedRecord().editorVisible = true;
    plugin->RefreshEditor();
    ASSERT_EQ(window->requests.size(), 1u);
    plugin->RefreshEditor();
    EXPECT_EQ(window->requests.size(), 1u) << "the pending flag was cleared";
    plugin->GetEditorSharedRecord().editorVisible = false;
}

TEST_F(YAudioPluginStateTest, NothingIsAnnouncedBeforeInitialisation)
{
    // Made directly because Make would initialise it. The load itself must still succeed; just the
    // announcement is held back.
    StatePlugin plugin;
    YXMLNode root("Statesettings");
    YStoreContext context(0, &root);
    EXPECT_TRUE(StoreLock(plugin, context));
    EXPECT_EQ(plugin.announcements, 0);
}

// --- The host chunk ----------------------------------------------------------------------------------------------

TEST_F(YAudioPluginStateTest, TheRootNameKeepsOnlyLettersAndDigits)
{
    // The accented letter is two bytes in UTF-8, both outside ASCII, and both are dropped, which
    // leaves a lone t from the second name. A name with nothing to keep still gives a usable root,
    // the bare suffix.
    const std::pair<const char*, const char*> cases[] = {
        {"Echo Box 2", "EchoBox2settings"},
        {"Hall-Verb.x \xC3\xA9t\xC3\xA9", "HallVerbxtsettings"},
        {"-. \xC3\xA9", "settings"},
    };
    for (const auto& [name, expected] : cases)
    {
        RecordingInterface host;
        host.AttachPlugin(new StatePlugin(1, name), YString("VST3"));
        EXPECT_EQ(host.GetSettingsRootName(), YString(expected)) << name;
    }
}

// The chunk bytes the interface saves.
std::vector<uint8_t> SaveChunk(YAudioPluginInterface& host)
{
    YMemoryStream stream;
    host.SaveSettingsChunk(stream);
    const auto* bytes = static_cast<const uint8_t*>(stream.GetData());
    // Copies the bytes out while the stream still exists. Two pointers in braces select the
    // vector's range constructor, as a pointer does not convert to a byte.
    return {bytes, bytes + stream.GetSize()};
}

// The bytes come by value, so the buffer points into a copy that lives until the load has
// returned, and the caller's chunk can be loaded again unchanged.
bool LoadChunk(YAudioPluginInterface& host, std::vector<uint8_t> bytes)
{
    YBuffer buffer;
    buffer.data = bytes.data();
    buffer.size = int64_t(bytes.size());
    // The memory belongs to the vector, so the buffer must not treat it as its own.
    buffer.borrowed = true;
    return host.LoadSettingsChunk(buffer);
}

std::vector<uint8_t> Inflate(const std::vector<uint8_t>& bytes)
{
    YMemoryStream source;
    source.AttachBuffer(bytes.data(), int64_t(bytes.size()));
    YZlibStream zlib;
    zlib.Init(&source, false, YZlibStream::kBestQuality);
    std::vector<uint8_t> result;
    uint8_t chunk[256];
    for (;;)
    {
        // A result of 0 or less ends the loop, so an error yields the part read so far instead of
        // an exception. Callers that look at fixed positions need enough bytes first.
        const int64_t read = zlib.Read(chunk, sizeof(chunk));
        if (read <= 0)
            break;
        result.insert(result.end(), chunk, chunk + read);
    }
    return result;
}

TEST_F(YAudioPluginStateTest, ChunksRoundTripInEveryForm)
{
    RecordingInterface host;
    auto* plugin = new StatePlugin(3, "Echo Box 2");
    host.AttachPlugin(plugin, YString("VST3"));

    plugin->Set(0, 0.1);
    plugin->Set(2, 0.9);
    const std::vector<uint8_t> ybx = SaveChunk(host);
    const std::vector<uint8_t> inflated = Inflate(ybx);
    ASSERT_GE(inflated.size(), 4u);
    // Compared by length because the mark begins with a zero byte, at which a string comparison
    // would stop.
    EXPECT_EQ(std::memcmp(inflated.data(), "\0YBX", 4), 0);

    SetYBXDisabled(true);
    const std::vector<uint8_t> xml = SaveChunk(host);
    SetYBXDisabled(false);
    const std::vector<uint8_t> xmlText = Inflate(xml);
    EXPECT_EQ(std::string(xmlText.begin(), xmlText.begin() + 5), "<?xml");
    EXPECT_NE(std::string(xmlText.begin(), xmlText.end()).find("<EchoBox2settings"), std::string::npos);

    YXMLNode document("Any");
    {
        YMemoryStream stream;
        stream.AttachBuffer(ybx.data(), int64_t(ybx.size()));
        YXMLNode::LoadFromStream(document, stream);
    }
    const YString text = YXMLNode::SaveToText(document);
    std::vector<uint8_t> dollar;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        dollar.push_back(uint8_t(text.GetAt(i)));
    ASSERT_EQ(dollar[0], '$');

    // The null entry stands for the inflated bytes, which are loaded without zlib around them. The
    // switch for the XML form is off again by now, so it affects how the second chunk was saved
    // and not how any of them is read.
    const std::pair<const char*, const std::vector<uint8_t>*> forms[] = {
        {"zlib YBX", &ybx}, {"zlib XML", &xml}, {"$ text", &dollar}, {"plain YBX", nullptr}};
    std::vector<uint8_t> plain = inflated;
    for (const auto& [form, bytes] : forms)
    {
        SCOPED_TRACE(form);
        // Set back to the default before each form, so that the values left by the previous round
        // cannot satisfy the checks.
        plugin->Set(0, 0.5);
        plugin->Set(2, 0.5);
        EXPECT_TRUE(LoadChunk(host, bytes != nullptr ? *bytes : plain));
        EXPECT_DOUBLE_EQ(plugin->Value(0), 0.1);
        EXPECT_DOUBLE_EQ(plugin->Value(2), 0.9);
    }
    EXPECT_TRUE(shown.empty());
}

// A chunk load rebuilds the table between its passes while the GUI thread rebuilds the parameters:
// both take the locks in one order (under ThreadSanitizer an inverted order is reported even
// when the threads never meet), and the values of the chunk are there afterwards.
TEST_F(YAudioPluginStateTest, AChunkLoadRacingAGuiRebuildTakesTheLocksInOneOrder)
{
    RecordingInterface host;
    auto* plugin = new StatePlugin(3, "Echo Box 2");
    host.AttachPlugin(plugin, YString("VST3"));
    plugin->Set(1, 0.25);
    const std::vector<uint8_t> chunk = SaveChunk(host);
    // Moved away from the saved 0.25, so the final check can pass only if the chunk's value was
    // loaded and survived the rebuilds.
    plugin->Set(1, 0.5);
    // The plug-in's log is not for two threads.
    g_log = nullptr;
    std::atomic<bool> loading{true};
    std::thread gui([&] {
        while (loading.load())
        {
            plugin->RebuildParameters(false);
            std::this_thread::yield();
        }
    });
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_TRUE(LoadChunk(host, chunk));
    // Has to come before join, since the other thread rebuilds for as long as the flag is set.
    loading.store(false);
    gui.join();
    EXPECT_GE(plugin->FindParameter(YString("P1")), 0);
    EXPECT_DOUBLE_EQ(plugin->Value(1), 0.25);
    EXPECT_TRUE(shown.empty());
}

// The host saves and restores the state while its audio thread runs blocks: the store marks the
// flag bytes the block reads and clears (the sleep bits, the deferred set-up request) without
// the two threads losing each other's bits (ThreadSanitizer reports a plain byte), the blocks
// stay realtime-clean and the restored values are there afterwards.
TEST_F(YAudioPluginStateTest, ChunksSavedAndLoadedWhileBlocksRunShareTheFlagBytes)
{
    RecordingInterface host;
    auto* plugin = new StatePlugin(3, "Echo Box 2");
    host.AttachPlugin(plugin, YString("VST3"));
    ASSERT_TRUE(host.SetSampleRate(48000.0));
    host.SetChannels(2, 2);
    host.UpdateSetup(false);
    plugin->Set(1, 0.25);
    const std::vector<uint8_t> chunk = SaveChunk(host);
    // The plug-in's log is not for two threads.
    g_log = nullptr;

    std::atomic<bool> running{true};
    std::atomic<int64_t> blocks{0};
    std::string report;
    std::thread audio([&] {
        std::vector<float> in(64, 0.25f), out(64);
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {out.data(), out.data()};
        // One block runs before the checker exists, so work done once in the first block is not
        // held against the realtime check.
        host.ProcessAudio(inputs, outputs, 64);
        test::YRealtimeChecker checker;
        while (running.load())
        {
            host.ProcessAudio(inputs, outputs, 64);
            blocks.fetch_add(1);
        }
        if (!checker.IsClean())
            report = checker.Describe();
    });
    // Waits for ten finished blocks, so that the saves and loads below overlap with processing
    // that is already running.
    while (blocks.load() < 10)
        std::this_thread::yield();
    for (int32_t i = 0; i < 40; ++i)
    {
        EXPECT_FALSE(SaveChunk(host).empty());
        // Each of the 40 rounds saves, and rounds 3, 7 and so on up to 39 load as well, which
        // makes ten loads.
        if (i % 4 == 3)
        {
            EXPECT_TRUE(LoadChunk(host, chunk));
        }
    }
    running.store(false);
    audio.join();
    EXPECT_TRUE(report.empty()) << report;
    EXPECT_DOUBLE_EQ(plugin->Value(1), 0.25);
    EXPECT_NE(plugin->options.editorFlags[4] & YAudioPlugin::kRateOversamplingDefaultDone, 0);
    EXPECT_TRUE(shown.empty());
}

TEST_F(YAudioPluginStateTest, ChunksRoundTripEveryMultiparameterAndLink)
{
    RecordingInterface host;
    auto* plugin = new StatePlugin(3, "Echo Box 2");
    plugin->options.multiParameterCount = 2;
    host.AttachPlugin(plugin, YString("VST3"));
    ASSERT_EQ(plugin->GetMultiParameterCount(), 2);

    plugin->AddLink(0, 1);
    plugin->AddLink(0, 2);
    plugin->AddLink(1, 0);
    plugin->Multi(0).mode = YMultiParameter::kBanks;
    plugin->Multi(0).bankCount = 6;
    // Follows the new bank count, so the list of names matches the six banks before the state is
    // saved.
    plugin->Multi(0).ResizeBankNames();
    plugin->Multi(0).GetLinks()[1]->SetValue(0.25);
    plugin->Multi(1).name = YString("Tone");
    const std::vector<uint8_t> saved = SaveChunk(host);

    // Wipes both multiparameters, so that everything compared after the load must have come from
    // the chunk.
    for (int32_t i = 0; i < 2; ++i)
        plugin->Multi(i).ResetSettings();
    ASSERT_EQ(plugin->Multi(0).GetLinkCount(), 0);
    EXPECT_TRUE(LoadChunk(host, saved));

    ASSERT_EQ(plugin->Multi(0).GetLinkCount(), 2);
    ASSERT_EQ(plugin->Multi(1).GetLinkCount(), 1);
    EXPECT_EQ(plugin->Multi(0).GetLinks()[1]->targetName, YString("P2"));
    EXPECT_DOUBLE_EQ(plugin->Multi(0).GetLinks()[1]->GetValue(), 0.25);
    // Compares addresses, not names: the loaded link has to be resolved to the parameter object
    // itself.
    EXPECT_EQ(plugin->Multi(1).GetLinks()[0]->GetTarget(), &plugin->Parameter(0));
    EXPECT_EQ(plugin->Multi(0).mode, YMultiParameter::kBanks);
    EXPECT_EQ(plugin->Multi(0).bankCount, 6);
    EXPECT_EQ(plugin->Multi(1).name, YString("Tone"));
    // Every stored key of every multiparameter and link came back: the state stores the same again.
    EXPECT_EQ(Inflate(SaveChunk(host)), Inflate(saved));
    EXPECT_TRUE(shown.empty());
}

TEST_F(YAudioPluginStateTest, CorruptChunksAreReportedAndChangeNothing)
{
    RecordingInterface host;
    auto* plugin = new StatePlugin(2, "Echo Box 2");
    host.AttachPlugin(plugin, YString("VST3"));
    plugin->Set(0, 0.3);
    plugin->Set(1, 0.7);
    std::vector<uint8_t> good = SaveChunk(host);
    // The first half of a valid chunk: it starts in a known form and fails only while it is being
    // read.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);

    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"no known form", {'h', 'e', 'l', 'l', 'o'}},
        {"truncated", truncated},
    };
    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE(name);
        // Emptied in each round, so the expected size of one means that this case alone raised
        // exactly one message.
        shown.clear();
        EXPECT_FALSE(LoadChunk(host, bytes));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rfind("Error loading plugin settings for Echo Box 2.\n\n", 0), 0u) << shown[0];
        EXPECT_DOUBLE_EQ(plugin->Value(0), 0.3);
        EXPECT_DOUBLE_EQ(plugin->Value(1), 0.7);
    }
}

TEST_F(YAudioPluginStateTest, ALoadFailingHalfWayIsTakenBack)
{
    RecordingInterface host;
    auto* plugin = new StatePlugin(2, "Echo Box 2");
    host.AttachPlugin(plugin, YString("VST3"));
    plugin->Set(0, 0.8);
    const std::vector<uint8_t> chunk = SaveChunk(host);

    plugin->Set(0, 0.2);
    plugin->SetUndoSuppression(0);
    plugin->NotifyParameterChanged(0, 0.2);
    // A successful load empties the history, as the StoreLock test shows. A failed one must keep
    // it, so the count is noted here to be compared afterwards.
    const int32_t undoSteps = plugin->GetUndoHistory().GetCount();
    // The parameters are loaded before the global settings raise, so P0 has already gone from 0.2
    // to 0.8 by then and has to be put back to 0.2.
    plugin->failingGlobalLoads = 1;
    EXPECT_FALSE(LoadChunk(host, chunk));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Error loading plugin settings for Echo Box 2.\n\nglobal settings unreadable");
    EXPECT_DOUBLE_EQ(plugin->Value(0), 0.2) << "the parameters loaded before the failure were taken back";
    EXPECT_EQ(plugin->GetUndoHistory().GetCount(), undoSteps);

    // The counter is used up, so the same chunk loads now. This shows that the bytes were good and
    // that the failed attempt left the plug-in able to load.
    EXPECT_TRUE(LoadChunk(host, chunk));
    EXPECT_DOUBLE_EQ(plugin->Value(0), 0.8);
}

} // namespace
} // namespace corvale
