/*
 * Runs the life cycle of a plug-in's editor without a screen: CreateEditor asks the product, takes
 * a window from the installed factory and places it, SetEditorVisible shows or detaches it, and
 * DestroyPluginWindow or Shutdown deletes it. EditorWindowLog and RecordingDialogs record the
 * outcome, and the tests read their results there. Later tests follow the parameter menu from its
 * entries to the executed command, and the parameter replacement log. The log is declared before
 * the plug-in, since C++ destroys locals in reverse order and a window still writes to the log
 * when it is deleted.
 */
#include "plugin/EditorTestSupport.h"
#include "plugin/PluginTestSupport.h"
#include "plugin/TestHost.h"

#include "core/containers/YAttachedObject.h"
#include "core/YException.h"
#include "io/xml/YXMLNode.h"
#include "platform/MessageBox.h"
#include "plugin/YPluginConfiguration.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace corvale
{
namespace
{

using test::EditorWindowLog;
using test::RecordingDialogs;
using test::TestEditorWindow;
using test::TestEditorWindowFactory;
using test::TestPlugin;

// A product that may open an editor; counts what the editor code tells it.
class EditorPlugin : public TestPlugin
{
public:
    explicit EditorPlugin(std::vector<test::ParameterSpec> specs = {}) : TestPlugin(std::move(specs))
    {
        identifierTexts[0] = YString::Literal("EditorType");
        // This text comes back as the name of the created window, which the log records.
        identifierTexts[1] = YString::Literal("EditorWindowName");
    }

    // Counts first and then fails on request: 1 throws the library's own exception, 2 a standard
    // one. CreateEditor has to turn both into false.
    bool MayOpenEditor() override
    {
        ++mayOpenCalls;
        if (failure == 1)
            throw YException(YString::Literal("No skin."));
        if (failure == 2)
            throw std::runtime_error("broken");
        return true;
    }
    void OnEditorHidden() override { ++hiddenCalls; }

    // The downcast holds because the windows here come from TestEditorWindowFactory. Without a
    // window the result is null, so call it only after CreateEditor has succeeded.
    TestEditorWindow* Window() { return static_cast<TestEditorWindow*>(GetEditorWindow()); }
    void SetStoredEditorSize(int32_t width, int32_t height)
    {
        storedEditorWidth = width;
        storedEditorHeight = height;
    }

    int32_t mayOpenCalls = 0;
    int32_t hiddenCalls = 0;
    // Must be set before CreateEditor; 0 lets the editor open.
    int32_t failure = 0;
};

TEST(YAudioPluginEditorTest, APlainPluginHasNoEditor)
{
    EditorWindowLog log;
    TestEditorWindowFactory factory(log);
    TestPlugin plugin;
    plugin.Initialize();
    // A factory is installed, so the refusal comes from the plug-in itself and not from a lack of
    // windows.
    EXPECT_FALSE(plugin.CreateEditor());
    EXPECT_EQ(log.created, 0);
    EXPECT_EQ(plugin.GetEditorWindow(), nullptr);
}

TEST(YAudioPluginEditorTest, TheWindowIsCreatedOncePlacedUnderTheLockAndReused)
{
    EditorWindowLog log;
    TestEditorWindowFactory factory(log);
    EditorPlugin plugin;
    plugin.Initialize();

    ASSERT_TRUE(plugin.CreateEditor());
    EXPECT_EQ(log.created, 1);
    EXPECT_EQ(log.name, "EditorWindowName");
    EXPECT_EQ(log.placed, 1);
    // Placing happens with the lock held, which the window notes at the moment it is placed.
    EXPECT_TRUE(log.lockedWhilePlacing);
    EXPECT_TRUE(log.mayFitScreen);
    // The expected value is read from the shared configuration rather than written as a constant,
    // so the test holds whichever way that setting stands.
    EXPECT_EQ(log.allowStyleChange, YPluginConfiguration::Get().allowStyleChangeToFit.load() != 0);
    YPluginEditorWindow* window = plugin.GetEditorWindow();

    // The host shows the editor, then closes it: the window is detached but stays.
    plugin.SetEditorVisible(true);
    EXPECT_TRUE(plugin.GetEditorSharedRecord().editorVisible.load());
    plugin.SetEditorVisible(false);
    EXPECT_FALSE(plugin.GetEditorSharedRecord().editorVisible.load());
    EXPECT_EQ(plugin.hiddenCalls, 1);
    // Hiding detaches the window from the host but does not delete it, so the pointer taken above
    // stays valid for the comparison below.
    EXPECT_EQ(log.detached, 1);
    EXPECT_EQ(log.deleted, 0);

    // Opening again reuses the window without asking the product or placing it again.
    EXPECT_TRUE(plugin.CreateEditor());
    EXPECT_EQ(plugin.GetEditorWindow(), window);
    // Still 1 after two openings: an existing window is returned before MayOpenEditor is reached.
    EXPECT_EQ(plugin.mayOpenCalls, 1);
    EXPECT_EQ(log.created, 1);
    EXPECT_EQ(log.placed, 1);
}

TEST(YAudioPluginEditorTest, ANewWindowTakesTheStoredSize)
{
    EditorWindowLog log;
    TestEditorWindowFactory factory(log);
    EditorPlugin plugin;
    plugin.Initialize();
    // The size has to be stored before the window exists, because it is handed over when the
    // window is created and placed.
    plugin.SetStoredEditorSize(640, 360);
    ASSERT_TRUE(plugin.CreateEditor());
    EXPECT_EQ(log.requestedWidth, 640);
    EXPECT_EQ(log.requestedHeight, 360);
}

TEST(YAudioPluginEditorTest, HidingAWindowWithoutNativeWindowOnlyClearsTheFlag)
{
    EditorWindowLog log;
    TestEditorWindowFactory factory(log);
    EditorPlugin plugin;
    plugin.Initialize();
    ASSERT_TRUE(plugin.CreateEditor());
    // From here the window object exists but has nothing native behind it, so there is nothing to
    // detach and the product is not told of a hiding.
    plugin.Window()->hasNativeWindow = false;
    plugin.SetEditorVisible(true);
    plugin.SetEditorVisible(false);
    EXPECT_FALSE(plugin.GetEditorSharedRecord().editorVisible.load());
    EXPECT_EQ(plugin.hiddenCalls, 0);
    EXPECT_EQ(log.detached, 0);

    // Without any window, too.
    EditorPlugin bare;
    // This plug-in was not even initialised, so hiding must cope with a null window.
    bare.SetEditorVisible(false);
    EXPECT_EQ(bare.hiddenCalls, 0);
}

TEST(YAudioPluginEditorTest, FailuresAndAMissingWindowAnswerFalse)
{
    {
        // No window factory installed: nothing to create.
        EditorPlugin plugin;
        // The inner scope ends before the factory below is installed, so this plug-in meets an
        // empty factory slot.
        EXPECT_FALSE(plugin.CreateEditor());
    }
    EditorWindowLog log;
    TestEditorWindowFactory factory(log);
    for (int32_t failure : {1, 2})
    {
        SCOPED_TRACE(failure);
        EditorPlugin plugin;
        plugin.failure = failure;
        // Neither exception may leave CreateEditor, as the test would then end with an error
        // instead of getting false.
        EXPECT_FALSE(plugin.CreateEditor());
        EXPECT_EQ(plugin.GetEditorWindow(), nullptr);
    }
    // The product is asked before the factory is used, so a product that throws leaves no
    // half-made window behind.
    EXPECT_EQ(log.created, 0);
}

TEST(YAudioPluginEditorTest, AnAttachedChildsWindowIsNotFittedToTheScreen)
{
    EditorWindowLog log;
    TestEditorWindowFactory factory(log);
    TestPlugin parent;
    parent.Initialize();
    EditorPlugin child;
    // Being attached to a parent is the only thing that sets this case apart from the earlier one
    // where mayFitScreen was true.
    parent.AttachChildPlugin(child, false);
    ASSERT_TRUE(child.CreateEditor());
    EXPECT_EQ(log.placed, 1);
    EXPECT_FALSE(log.mayFitScreen);
}

// An editor object of a multiparameter that tells when it is deleted.
class LoggedEditorObject final : public YAttachedObject
{
public:
    LoggedEditorObject(std::vector<std::string>& calls, int32_t index) : calls(calls), index(index) {}
    // Writes into a vector owned by the test, so that vector must outlive every plug-in holding
    // such an object.
    ~LoggedEditorObject() override { calls.push_back("destroy " + std::to_string(index)); }

private:
    std::vector<std::string>& calls;
    int32_t index;
};

TEST(YAudioPluginEditorTest, DestroyingTheWindowDropsTheEditorsContentsUnderTheLock)
{
    std::vector<std::string> calls;
    EditorWindowLog log;
    TestEditorWindowFactory factory(log);
    {
        EditorPlugin plugin;
        plugin.options.multiParameterCount = 3;
        plugin.Initialize();
        ASSERT_EQ(plugin.GetMultiParameterCount(), 3);
        // Gives each multiparameter one object carrying its index, so the recorded order shows the
        // order of the multiparameters. The list takes over the new object and deletes it when it
        // is emptied.
        const auto giveObjects = [&] {
            for (int32_t index = 0; index < plugin.GetMultiParameterCount(); ++index)
                plugin.GetMultiParameter(index)->editorObjects.Add(new LoggedEditorObject(calls, index));
        };
        ASSERT_TRUE(plugin.CreateEditor());
        giveObjects();
        // The second editor lives on the stack. The plug-in only gets a pointer to it and must let
        // go of it without deleting it.
        TestEditorWindow second(plugin, log);
        plugin.SetSecondEditor(&second);

        // Every multiparameter lets go of its editor objects; nothing leaves the call.
        plugin.DestroyPluginWindow();
        EXPECT_EQ(calls, (std::vector<std::string>{"destroy 0", "destroy 1", "destroy 2"}));
        for (int32_t index = 0; index < plugin.GetMultiParameterCount(); ++index)
            EXPECT_TRUE(plugin.GetMultiParameter(index)->editorObjects.IsEmpty());
        EXPECT_EQ(plugin.GetEditorWindow(), nullptr);
        EXPECT_EQ(plugin.GetSecondEditor(), nullptr);
        // Destroying the window also counts as hiding it, though the test never called
        // SetEditorVisible.
        EXPECT_EQ(plugin.hiddenCalls, 1);
        // Only the plug-in's own window is gone; the second editor is still alive in this scope.
        EXPECT_EQ(log.deleted, 1);
        EXPECT_TRUE(log.lockedWhileDeleting);

        // The next opening creates a new window.
        calls.clear();
        ASSERT_TRUE(plugin.CreateEditor());
        giveObjects();
        // Three windows so far: the first, the second editor made by the test, and the one just
        // opened.
        EXPECT_EQ(log.created, 3);
        // Shutdown has to give up the editor contents and the window just as DestroyPluginWindow
        // did, without a call to that first.
        plugin.Shutdown();
        EXPECT_EQ(calls, (std::vector<std::string>{"destroy 0", "destroy 1", "destroy 2"}));
        EXPECT_EQ(plugin.GetEditorWindow(), nullptr);
    }
    // The second editor is deleted as the scope closes, which brings the count level with the
    // three created.
    EXPECT_EQ(log.deleted, 3);
}

TEST(YAudioPluginEditorTest, KeyboardInputIsSwitchedOffInHostsNamedReason)
{
    struct Case
    {
        const char16_t* name;
        bool switchesOff;
    };
    // The name is compared without regard to case, and only over the length both texts share. So
    // "Rea" and even the empty name match, and "reason 12" matches by its first six letters.
    // "Reaper" fails at its fourth letter and "Reasom" at its last. The accented capital in the
    // fourth case counts as a match for the plain "e".
    const Case cases[] = {{u"Reason", true},  {u"reason 12", true}, {u"REASON", true},  {u"R\u00C9ason", true},
                          {u"Rea", true},     {u"", true},          {u"Bitwig", false}, {u"Reaper", false},
                          {u"Reasom", false}, {u"Cubase", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(&c - cases));
        // The switch is shared by the whole process and a match leaves it off, so each case turns
        // it on again first.
        GetEnablePluginKeyboardInput().store(true);
        test::RecordingHost host;
        host.texts[1] = YString(c.name);
        TestPlugin plugin;
        host.LinkPlugin(&plugin);
        EXPECT_EQ(plugin.ApplyHostKeyboardRule(), c.switchesOff);
        EXPECT_EQ(GetEnablePluginKeyboardInput().load(), !c.switchesOff);
        // Both directions of the link are cut before host and plug-in go out of scope, so neither
        // keeps a pointer to the other.
        host.LinkPlugin(nullptr);
        plugin.SetInterface(nullptr);
    }

    // A plug-in without a host interface does not test at all.
    GetEnablePluginKeyboardInput().store(true);
    TestPlugin alone;
    EXPECT_FALSE(alone.ApplyHostKeyboardRule());
    EXPECT_TRUE(GetEnablePluginKeyboardInput().load());
}

// A plug-in with two parameters, the first with a description, the second without.
struct MenuFixture
{
    MenuFixture() : plugin({{"Size", true}, {"Mix", true}})
    {
        // Leaves "Size" and "Mix" as the whole table, at indices 0 and 1. It has to come before
        // Initialize, which builds the table.
        plugin.OmitBuiltIns();
        plugin.Initialize();
        plugin.Parameter(0)->Description = YTinyString("The <name>size</name> of the room.");
    }

    EditorPlugin plugin;
};

TEST(YAudioPluginEditorTest, TheMenuOffersHelpOnlyForADescription)
{
    MenuFixture fixture;
    struct Case
    {
        int32_t index;
        size_t entries;
    };
    // -1 and 7 lie outside the two-entry table. The menu still offers the reset entry for them; it
    // is left to ExecuteParameterMenu to ignore such an index.
    for (const Case c : {Case{0, 2}, Case{1, 1}, Case{-1, 1}, Case{7, 1}})
    {
        SCOPED_TRACE(c.index);
        YParameterMenuEntries entries;
        fixture.plugin.BuildParameterMenu(c.index, entries);
        // Must stop the test on a mismatch, since the lines below index the entries.
        ASSERT_EQ(entries.size(), c.entries);
        EXPECT_EQ(test::Utf8(entries[0].caption), "Default value");
        EXPECT_EQ(test::Utf8(entries[0].help), "Resets the parameter to its default value.");
        EXPECT_EQ(entries[0].icon, 116);
        // The command number ties the two halves together: 1 and 4 are what ExecuteParameterMenu
        // accepts for reset and help.
        EXPECT_EQ(entries[0].command, 1);
        if (c.entries == 2)
        {
            EXPECT_EQ(test::Utf8(entries[1].caption), "Help");
            EXPECT_EQ(test::Utf8(entries[1].help), "Displays information about the parameter.");
            EXPECT_EQ(entries[1].icon, 30);
            EXPECT_EQ(entries[1].command, 4);
        }
    }
}

TEST(YAudioPluginEditorTest, ResetAppliesOnlyAChangeButAlwaysAnnouncesIt)
{
    MenuFixture fixture;
    YParameter& size = *fixture.plugin.Parameter(0);
    struct Watcher : YEventSubscriber
    {
    } watcher;
    int32_t applied = 0;
    int32_t changed = 0;
    int32_t editRequests = 0;
    size.Applied.Subscribe(&watcher, [&](const YParameterEventPayload&) { ++applied; });
    size.Changed.Subscribe(&watcher, [&](const YParameterEventPayload&) { ++changed; });
    size.EditRequested.Subscribe(&watcher, [&](const YParameterEventPayload&) { ++editRequests; });

    // A parameter that changes through the plug-in's edit path, like the controls' edits.
    size.Flags &= ~uint32_t(YParameter::kImmediate);
    // Moves the value off its default so that the reset has something to do.
    size.SetNormalizedValue(1.0);
    fixture.plugin.ExecuteParameterMenu(0, 1);
    EXPECT_EQ(size.GetNormalizedValue(), size.GetDefaultNormalizedValue());
    // Only a lower bound is checked, as the write above may also have raised Applied. The number
    // is kept as the base for the second reset.
    const int32_t appliedWhenChanged = applied;
    EXPECT_GE(appliedWhenChanged, 1);
    // Exactly one, although the value was written twice: the direct write raises no Changed, only
    // the menu's reset does.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(editRequests, 1);

    // Already at its default: nothing is applied, yet the value is announced as an edit.
    fixture.plugin.ExecuteParameterMenu(0, 1);
    EXPECT_EQ(applied, appliedWhenChanged);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(editRequests, 2);

    // Other commands and indices outside the table do nothing.
    size.SetNormalizedValue(1.0);
    fixture.plugin.ExecuteParameterMenu(0, 2);
    fixture.plugin.ExecuteParameterMenu(5, 1);
    fixture.plugin.ExecuteParameterMenu(-1, 1);
    // The value set just before survives all three calls, so neither an unknown command nor a bad
    // index falls back to a reset.
    EXPECT_EQ(size.GetNormalizedValue(), 1.0);
    EXPECT_EQ(changed, 2);
}

TEST(YAudioPluginEditorTest, HelpGoesToTheDialogsWithTheStylePrefix)
{
    EditorWindowLog log;
    TestEditorWindowFactory factory(log);
    MenuFixture fixture;
    const std::string expected = std::string(YAudioPlugin::kHelpStylePrefix) + "The <name>size</name> of the room.";
    // The prefix is pinned character by character because the help text depends on these tag
    // styles when it is displayed.
    EXPECT_EQ(std::string(YAudioPlugin::kHelpStylePrefix),
              "<tagset name=\"name\"><l1><cred></tagset><tagset name=\"shortcut\"><p><cgreen></tagset>"
              "<tagset name=\"shortcutnop\"><cgreen></tagset><tagset name=\"control\"><cgreen></tagset>"
              "<tagset name=\"value\"><cgreen></tagset><tagset name=\"reference\"><cred><i></tagset>"
              "<tagset name=\"symbol\"><cgreen></tagset><tagset name=\"example\"><i></tagset>"
              "<tagset name=\"range\"><cgreen></tagset><tagset name=\"module\"><b><cred></tagset>");
    {
        RecordingDialogs dialogs;
        // Runs before any window exists, so the dialog gets a null owner; the same command after
        // CreateEditor gets the editor window.
        fixture.plugin.ExecuteParameterMenu(0, 4);
        ASSERT_TRUE(fixture.plugin.CreateEditor());
        fixture.plugin.ExecuteParameterMenu(0, 4);
        // No description, no help.
        fixture.plugin.ExecuteParameterMenu(1, 4);
        ASSERT_EQ(dialogs.shown.size(), 2u);
        EXPECT_EQ(dialogs.shown[0].kind, "information");
        EXPECT_EQ(dialogs.shown[0].owner, nullptr);
        EXPECT_EQ(dialogs.shown[0].title, "Help");
        EXPECT_EQ(dialogs.shown[0].text, expected);
        EXPECT_EQ(dialogs.shown[1].owner, fixture.plugin.GetEditorWindow());
    }

    // Until the GUI installs its dialogs the text goes to the warning message box.
    std::vector<std::string> boxes;
    // The previous sink is kept and put back below. The lambda refers to a local vector, so
    // leaving it installed would let later tests write to a dead object.
    const platform::MessageBoxSink previous =
        platform::SetMessageBoxSink([&](const std::string& text) { boxes.push_back(text); });
    fixture.plugin.ExecuteParameterMenu(0, 4);
    platform::SetMessageBoxSink(previous);
    EXPECT_EQ(boxes, std::vector<std::string>{expected});
}

TEST(YAudioPluginEditorTest, TheMenuRunsThroughTheEditorWindow)
{
    EditorWindowLog log;
    TestEditorWindowFactory factory(log);
    MenuFixture fixture;
    YParameter& size = *fixture.plugin.Parameter(0);
    int control = 0;

    // Without an editor window the request stays unhandled.
    EXPECT_EQ(fixture.plugin.ShowParameterMenu(0, &control), 0);

    ASSERT_TRUE(fixture.plugin.CreateEditor());
    size.SetNormalizedValue(1.0);
    // An answer of 0 stands for a menu closed without a choice. The request still counts as
    // handled and the value stays as it was.
    fixture.plugin.Window()->popupAnswer = 0;
    EXPECT_EQ(fixture.plugin.ShowParameterMenu(0, &control), 1);
    EXPECT_EQ(log.menuEntries.size(), 2u);
    EXPECT_EQ(log.menuControl, &control);
    EXPECT_EQ(size.GetNormalizedValue(), 1.0);

    // The popup's answer is the command number, so 1 runs the reset.
    fixture.plugin.Window()->popupAnswer = 1;
    EXPECT_EQ(fixture.plugin.ShowParameterMenu(0, &control), 1);
    EXPECT_EQ(size.GetNormalizedValue(), size.GetDefaultNormalizedValue());
}

TEST(YAudioPluginEditorTest, TheReplacementLogIsShownOnlyWhenAllowedAndAlwaysEmptied)
{
    EditorWindowLog log;
    TestEditorWindowFactory factory(log);
    struct Case
    {
        bool show;
        bool window;
        bool visible;
        bool flag;
        bool shown;
    };
    // The first case allows everything; each of the others turns off exactly one condition, so
    // every condition is shown to be needed on its own.
    const Case cases[] = {
        {true, true, true, true, true},    {false, true, true, true, false}, {true, false, true, true, false},
        {true, true, false, true, false},  {true, true, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(&c - cases));
        RecordingDialogs dialogs;
        EditorPlugin plugin;
        plugin.Initialize();
        if (c.window)
        {
            ASSERT_TRUE(plugin.CreateEditor());
        }
        // The visible flag is set even when no window exists, which is what the third case needs
        // to test the missing window alone.
        plugin.SetEditorVisible(c.visible);
        if (!c.flag)
            plugin.options.editorFlags[4] &= uint8_t(~YAudioPlugin::kShowsReplacementLog);
        plugin.GetSharedRecord().replacementLog = YString("Old   >>>>   New\n");

        // A given line goes in front, without a separator of its own.
        plugin.LogParameterReplacement(c.show, YString("First   >>>>   Second\n"));
        // Holds in all five cases: text that may not be shown is dropped rather than kept for a
        // later chance.
        EXPECT_TRUE(plugin.GetSharedRecord().replacementLog.IsEmpty());
        ASSERT_EQ(dialogs.shown.size(), c.shown ? 1u : 0u);
        if (c.shown)
        {
            EXPECT_EQ(dialogs.shown[0].kind, "text");
            EXPECT_EQ(dialogs.shown[0].title, "Parameter replacement log");
            EXPECT_EQ(dialogs.shown[0].text, "First   >>>>   Second\nOld   >>>>   New\n");
            EXPECT_EQ(dialogs.shown[0].owner, plugin.GetEditorWindow());
        }

        // An empty log shows nothing.
        plugin.LogParameterReplacement(true);
        EXPECT_EQ(dialogs.shown.size(), c.shown ? 1u : 0u);
    }
}

TEST(YAudioPluginEditorTest, ARebuildShowsTheTopPluginsLog)
{
    EditorWindowLog log;
    TestEditorWindowFactory factory(log);
    RecordingDialogs dialogs;
    EditorPlugin parent;
    parent.Initialize();
    TestPlugin child({{"Size", true}});
    parent.AttachChildPlugin(child, false);
    ASSERT_TRUE(parent.CreateEditor());
    parent.SetEditorVisible(true);

    // Names resolved while the set is rebuilt log their replacements at the top.
    struct Watcher : YEventSubscriber
    {
    } watcher;
    // The subscriber runs in the middle of the child's rebuild and writes to the parent's record,
    // as the topmost plug-in keeps the log for its children.
    child.ParameterSetChanged.Subscribe(&watcher, [&parent](const YPluginEventPayload&) {
        parent.GetSharedRecord().replacementLog.Append("Room   >>>>   Size\n");
    });
    // Text from before the rebuild must not appear in the dialog, so the rebuild has to empty the
    // log before the event is raised.
    parent.GetSharedRecord().replacementLog = YString("stale\n");
    child.RebuildParameters(true);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "Room   >>>>   Size\n");
    EXPECT_TRUE(parent.GetSharedRecord().replacementLog.IsEmpty());

    // A quiet rebuild neither shows nor empties it.
    child.RebuildParameters(false);
    EXPECT_EQ(dialogs.shown.size(), 1u);
    // The handler ran again and added its line to the emptied log. It stays there because a quiet
    // rebuild ends without the showing step.
    EXPECT_EQ(test::Utf8(parent.GetSharedRecord().replacementLog), "Room   >>>>   Size\n");
}

TEST(YAudioPluginEditorTest, ALoadOfStoredStateEmptiesTheLogWithoutShowingIt)
{
    EditorWindowLog log;
    TestEditorWindowFactory factory(log);
    RecordingDialogs dialogs;
    EditorPlugin plugin;
    plugin.Initialize();
    ASSERT_TRUE(plugin.CreateEditor());
    // Window, visibility and dialogs are all in place, so only the load itself can be the reason
    // that nothing is shown.
    plugin.SetEditorVisible(true);

    YXMLNode document(YString::Literal("state"));
    YStoreContext save(YStoreContext::kStoring, &document);
    ASSERT_TRUE(StoreLock(plugin, save));
    plugin.GetSharedRecord().replacementLog = YString("Room   >>>>   Size\n");
    // Flags of 0 make the context load from the same document the save has just filled.
    YStoreContext load(0, &document);
    ASSERT_TRUE(StoreLock(plugin, load));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(plugin.GetSharedRecord().replacementLog.IsEmpty());
}

} // namespace
} // namespace corvale
