#include "gui/plugin/YSkinEditor.h"

#include "gui/YFileSelectionTestSupport.h"
#include "gui/YSkinTestSupport.h"
#include "gui/YTestDisplay.h"
#include "core/YException.h"
#include "core/numbers/YRandomGenerator.h"
#include "gui/controls/YClipboard.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/skin/YSkinPresetBox.h"
#include "gui/skin/YSkinSwitch.h"
#include "gui/standard/edits/YEdit.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLNode.h"
#include "platform/ShellLauncher.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/configuration/YPluginDefinition.h"
#include "plugin/configuration/YPluginSettings.h"
#include "plugin/multiparameters/YMultiParameter.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace corvale
{
namespace YSkinEditorCommandsTest
{

// What the plug-in tells its host: edits, bypass reports, latency reports and preset changes.
class CommandHost final : public YAudioPluginInterface
{
public:
    void BeginEdit(int32_t) override {}
    void PerformEdit(int32_t index, double value) override { edits.push_back({index, value}); }
    void EndEdit(int32_t) override {}
    void GenerateMIDIEvent(int32_t, const uint8_t (&)[4], intptr_t) override {}
    void SendBypassAutomation() override { ++bypassReports; }
    void ReportLatency(int32_t latency) override
    {
        YAudioPluginInterface::ReportLatency(latency);
        ++latencyReports;
    }
    void NotifyPresetChanged() override { ++presetChanges; }

    std::vector<std::pair<int32_t, double>> edits;
    int32_t bypassReports = 0;
    int32_t latencyReports = 0;
    int32_t presetChanges = 0;
};

// A plug-in with four public multiparameters behind an editor with the named elements, on a
// private data root; the editor's file windows run the fixture's modal script.
class YSkinEditorCommandsTest : public test::YFileSelectionFixture
{
protected:
    YSkinEditorCommandsTest() : plugin(YPluginCreateInfo{nullptr, YString("CmdTest"), YString::Literal("Reverb")})
    {
        images.Add("btn", test::PlainPicture(12, 10, 0xFF808080u));
        images.Add("two", test::BandedPicture(12, 10, {0xFF000000u, 0xFFFFFFFFu}));
        savedRandom = YRandomGenerator::GetState();
        YRandomGenerator::SetState(0xC0FFEE);
        plugin.options.multiParameterCount = 4;
        plugin.Initialize();
        host.LinkPlugin(&plugin);
        plugin.SetUndoSuppression(0);
        definition.root.SetAttribute(YHashedName("name"), YVariant(YString("CmdTest")));
        definition.root.SetAttribute(YHashedName("publicmulti"), YVariant(int32_t(4)));
        definition.AddPresetID(YString("Early"));
        definition.ApplyDescriptorOptions();
        editor = MakeEditor(plugin, definition);
    }
    ~YSkinEditorCommandsTest() override
    {
        delete editor;
        YRandomGenerator::SetState(savedRandom);
    }

    YSkinEditor* MakeEditor(YAudioPlugin& owner, YPluginDefinition& descriptor)
    {
        auto* made = new YSkinEditor(&root, YString("Editor"), &owner, &descriptor);
        made->windowLook = &style;
        made->SetFlag(control_flags::kAutoSaveState, false);
        // The modifier keys are read from the editor's native window.
        made->SetFlag(control_flags::kNativeWindow, true);
        made->SetImageSource(images.Source());
        return made;
    }
    // The element a control element of the skin makes; null when it makes none.
    YControl* Make(const std::string& control, YSkinEditor* on = nullptr)
    {
        YSkinEditor& target = on != nullptr ? *on : *editor;
        auto node = std::make_unique<YXMLNode>();
        test::ParseSkin(*node, control);
        YSkinElementBuild build;
        build.element = node.get();
        build.type = node->GetAttributeString(YHashedName("type"), YString());
        build.target = node->GetAttributeString(YHashedName("target"), YString());
        YSkinBuildState state;
        target.CreateNamedElement(build, state);
        nodes.push_back(std::move(node));
        return build.record.control;
    }
    YSkinSwitch* Switch(const char* target, const char* extra = "")
    {
        auto* made = dynamic_cast<YSkinSwitch*>(
            Make(std::string("<control target='") + target + "' image='two' count='2' " + extra + "/>"));
        EXPECT_NE(made, nullptr) << target;
        return made;
    }
    // The element's click as the window delivers it (deferred to the tick), with modifier keys.
    void Click(YControl* element, uint8_t keys = 0)
    {
        fake->inputFlags = keys;
        element->onLeftClick.ExecuteLater(&GetGlobalEventQueue(), YControlClickPayload{nullptr, element, YPoint{}});
        Deliver();
        fake->inputFlags = 0;
    }
    // The next file window opens the test folder (the settings windows start on the whole file
    // system), then picks the file there and confirms.
    void PickInNextRun(const char* name)
    {
        modalActions.push_back([this, name](YControl* running) {
            auto* shown = dynamic_cast<YFileSelectionWindow*>(running);
            ASSERT_NE(shown, nullptr);
            shown->GetSelector()->SelectAbsolutePath(Root());
            YFileListBox* list = shown->GetSelector()->GetFileList();
            list->SelectItem(list->FindFile(YString(name)), false);
            shown->GetOkButton()->Click();
        });
    }
    // A press on a switch that shows a value, at a point of the switch.
    static void Press(YSkinSwitch* element, YPoint at = YPoint{2, 2})
    {
        YControlEvent event;
        event.target = element;
        event.kind = YControlEvent::kLeftDown;
        event.position = YPoint{element->windowOrigin.x + at.x, element->windowOrigin.y + at.y};
        element->HandleEvent(event);
    }
    double Macro(int32_t index, const YAudioPlugin* owner = nullptr) const
    {
        return (owner != nullptr ? *owner : plugin).GetMultiParameter(index)->GetCurrentValue();
    }
    std::vector<double> Macros(const YAudioPlugin& owner) const
    {
        std::vector<double> values;
        for (int32_t i = 0; i < 4; ++i)
            values.push_back(Macro(i, &owner));
        return values;
    }
    void SetMacro(int32_t index, double value)
    {
        YParameter& parameter = plugin.GetMultiParameter(index)->value;
        if (parameter.SetNormalizedValue(value))
            parameter.ApplyNormalizedValue(value);
    }

    test::DataRootSandbox sandbox{"skineditorcommands"};
    test::YSkinTestImages images;
    YAudioPlugin plugin;
    // Unlinks itself from the plug-in before the plug-in goes.
    CommandHost host;
    YPluginDefinition definition;
    YSkinEditor* editor = nullptr;
    std::vector<std::unique_ptr<YXMLNode>> nodes;
    uint64_t savedRandom = 0;
};

TEST_F(YSkinEditorCommandsTest, NamedTargetsMakeTheirElements)
{
    // Names compare without regard to case; A and B show the definition's lights.
    YSkinSwitch* upper = Switch("A");
    YSkinSwitch* lower = Switch("a");
    EXPECT_EQ(upper->GetValue(), &definition.aButton);
    EXPECT_EQ(lower->GetValue(), &definition.aButton);
    EXPECT_EQ(Switch("b")->GetValue(), &definition.bButton);
    EXPECT_EQ(Switch("Oversampling")->GetValue(), &definition.oversamplingChoice);
    EXPECT_EQ(upper->size, (YSize{12, 10}));
    for (const char* target : {"copyab", "undo", "redo", "www", "help", "email", "random", "panic", "menu", "gui"})
    {
        YSkinSwitch* made = Switch(target);
        EXPECT_EQ(made->GetValue(), nullptr) << target;
        EXPECT_TRUE(made->onLeftClick.HasSubscribers()) << target;
    }
    // The product's buttons name their two-frame strip without a count: two frames of half its
    // height.
    auto* button = dynamic_cast<YSkinSwitch*>(Make("<control target='undo' image='two'/>"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetStateCount(), 2);
    EXPECT_EQ(button->size, (YSize{12, 10}));
    // An unknown name is drawn and does nothing.
    YSkinSwitch* unknown = Switch("foo");
    EXPECT_EQ(unknown->GetValue(), nullptr);
    EXPECT_FALSE(unknown->onLeftClick.HasSubscribers());
    EXPECT_FALSE(unknown->onChange.HasSubscribers());
    // "presets" is the presets box whatever its type says.
    auto* box = dynamic_cast<YSkinPresetBox*>(
        Make("<control target='presets' type='slider' image='btn' size='80,20' presetid='Early'/>"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->presetId, "Early");
}

TEST_F(YSkinEditorCommandsTest, PresetArrowsStepTheirPresetIDAndAnUnknownIDStopsTheBuild)
{
    const YString folder = definition.GetPresetFolder(plugin, YString(), false);
    test::DataRootSandbox::Write(CombinePath(folder, YString("1 First.preset")), "<preset 1=\"0.2\"/>");
    test::DataRootSandbox::Write(CombinePath(folder, YString("2 Second.preset")), "<preset 1=\"0.7\"/>");
    YSkinSwitch* next = Switch("presetnext");
    YSkinSwitch* previous = Switch("PresetPrev");
    EXPECT_EQ(Switch("presetnext", "presetid='early'")->GetAttached().GetValue(0, -1), 1);
    EXPECT_EQ(next->GetAttached().GetValue(0, -1), 0);

    // An unknown current preset starts at the first file.
    Click(next);
    EXPECT_NEAR(Macro(0), 0.2, 1e-6);
    Click(next);
    EXPECT_NEAR(Macro(0), 0.7, 1e-6);
    EXPECT_EQ(definition.GetCurrentPresetName(YString()), "2 Second");
    Click(previous);
    EXPECT_NEAR(Macro(0), 0.2, 1e-6);
    EXPECT_EQ(host.presetChanges, 3);

    const int32_t children = editor->GetChildCount();
    try
    {
        Make("<control target='presetnext' image='two' count='2' presetid='Nowhere'/>");
        ADD_FAILURE() << "an unknown preset ID was taken";
    }
    catch (const YException& error)
    {
        EXPECT_EQ(error.GetMessage(), "Unknown preset ID.");
    }
    EXPECT_EQ(editor->GetChildCount(), children);
}

// Two bypass controls (a switch and a light) edit and show the plug-in's one bypass flag and
// tell the host.
TEST_F(YSkinEditorCommandsTest, TwoBypassControlsShareTheFlagAndTellTheHost)
{
    YSkinSwitch* button = Switch("bypass");
    YSkinSwitch* light = Switch("Bypass");
    ASSERT_NE(button->GetValue(), nullptr);
    EXPECT_NE(button->GetValue(), light->GetValue());
    EXPECT_TRUE(button->IsEnabled());
    Press(button);
    EXPECT_TRUE(plugin.IsBypassed());
    EXPECT_EQ(light->GetValue()->GetNormalized(), 1.0);
    EXPECT_EQ(host.bypassReports, 1);
    Press(light);
    EXPECT_FALSE(plugin.IsBypassed());
    EXPECT_EQ(button->GetValue()->GetNormalized(), 0.0);
    EXPECT_EQ(host.bypassReports, 2);
    // A change from elsewhere shows on both.
    plugin.SetBypass(true);
    EXPECT_EQ(button->GetValue()->GetNormalized(), 1.0);
    EXPECT_EQ(light->GetValue()->GetNormalized(), 1.0);
}

// The oversampling switch edits the definition's choice; the plug-in runs at 2 to its power.
TEST_F(YSkinEditorCommandsTest, TheOversamplingSwitchSetsThePowerOfTwoAndAppliesIt)
{
    images.Add("four", test::BandedPicture(12, 10, {0xFF000000u, 0xFF404040u, 0xFF808080u, 0xFFFFFFFFu}));
    auto* choice =
        dynamic_cast<YSkinSwitch*>(Make("<control target='oversampling' image='four' count='4' clickswitch='0'/>"));
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->GetStateCount(), 4);
    const int32_t reports = host.latencyReports;
    // A press in the last quarter picks the last state: factor 8.
    Press(choice, YPoint{choice->size.width - 1, 2});
    EXPECT_EQ(definition.oversamplingChoice.Get(), 3);
    EXPECT_EQ(plugin.oversamplingNormal.property.Get(), 7);
    EXPECT_EQ(host.latencyReports, reports + 1);
}

// The function buttons of the product's skin say what they do (F1 and the right click's Help
// over them showed nothing); a function without a help text leaves its button without one.
TEST_F(YSkinEditorCommandsTest, TheFunctionButtonsExplainThemselves)
{
    for (const char* target : {"a", "b", "copyab", "undo", "redo", "presetprev", "presetnext", "bypass"})
    {
        SCOPED_TRACE(target);
        YSkinSwitch* button = Switch(target);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->help, YSkinEditor::GetNamedElementHelp(YString(target)));
        EXPECT_EQ(button->help.FindNoCase(YString("<name>")), 0);
        EXPECT_FALSE(button->HasFlag(control_flags::kUseParentHelp));
    }
    EXPECT_EQ(Switch("a")->help, Switch("B")->help) << "both letters are the one switch";
    EXPECT_TRUE(Switch("foo")->help.IsEmpty());
}

TEST_F(YSkinEditorCommandsTest, ABUndoRedoRandomAndPanicReachThePlugin)
{
    YSkinSwitch* a = Switch("a");
    YSkinSwitch* b = Switch("b");
    SetMacro(0, 0.25);
    Click(b);
    EXPECT_EQ(definition.activeSlot, 1);
    EXPECT_EQ(definition.bButton.Get(), 1);
    EXPECT_EQ(definition.aButton.Get(), 0);
    SetMacro(0, 0.75);
    Click(a);
    EXPECT_EQ(definition.activeSlot, 0);
    EXPECT_NEAR(Macro(0), 0.25, 1e-6);
    // Copy without modifiers: both slots hold A.
    Click(Switch("copyab"));
    EXPECT_TRUE(modalWindows.empty());
    Click(b);
    EXPECT_NEAR(Macro(0), 0.25, 1e-6);

    // Random settings, taken back and done again.
    for (int32_t i = 0; i < 4; ++i)
        SetMacro(i, 0.5);
    YSkinSwitch* random = Switch("random");
    Click(random);
    const std::vector<double> drawn = Macros(plugin);
    EXPECT_NE(drawn, std::vector<double>(4, 0.5));
    Click(Switch("undo"));
    EXPECT_EQ(Macros(plugin), std::vector<double>(4, 0.5));
    Click(Switch("redo"));
    EXPECT_EQ(Macros(plugin), drawn);
    // With Ctrl only small moves.
    for (int32_t i = 0; i < 4; ++i)
        SetMacro(i, 0.5);
    Click(random, 0x10);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(Macro(i) - 0.5), 0.1 + 1e-9) << i;

    // The reset sets the plug-in up again and reports its latency.
    const int32_t reports = host.latencyReports;
    Click(Switch("panic"));
    EXPECT_EQ(host.latencyReports, reports + 1);
}

// The lit letter is the active slot whatever the mouse does on A or B: a press lights nothing by
// itself (dragged off before the release it switches nothing), and a right click, also with Ctrl,
// steps and resets no letter but asks for the letter's "Help" menu, as on the other icon
// buttons. The click alone switches, on either letter. Before, a right click on the unlit letter
// lit it too, and a press dragged off lit both.
TEST_F(YSkinEditorCommandsTest, TheLitLetterIsTheActiveSlotWhateverTheMouseDoes)
{
    struct HelpMenus final : YControlDialogs
    {
        bool ShowHelpMenu(YControl* owner, YPoint) override
        {
            asked.push_back(owner);
            return false;
        }
        std::vector<YControl*> asked;
    } menus;
    YControlDialogs* const previous = SetControlDialogs(&menus);
    // The letters as the product's plug-in starts: A lit.
    definition.UpdateABButtons();
    YSkinSwitch* a = Switch("a");
    YSkinSwitch* b = Switch("b");
    const auto lit = [&] { return std::pair<int32_t, int32_t>(definition.aButton.Get(), definition.bButton.Get()); };
    const auto send = [](YSkinSwitch* letter, int32_t kind, uint8_t modifiers) {
        YControlEvent event;
        event.target = letter;
        event.kind = kind;
        event.modifiers = modifiers;
        event.position = YPoint{letter->windowOrigin.x + 2, letter->windowOrigin.y + 2};
        letter->DispatchEvent(event);
    };
    for (const int32_t slot : {0, 1})
    {
        SCOPED_TRACE(slot);
        ASSERT_EQ(definition.activeSlot, slot);
        const std::pair<int32_t, int32_t> shown{slot == 0 ? 1 : 0, slot == 0 ? 0 : 1};
        ASSERT_EQ(lit(), shown);
        for (YSkinSwitch* letter : {a, b})
        {
            SCOPED_TRACE(letter == a ? "A" : "B");
            Press(letter);
            EXPECT_EQ(lit(), shown) << "a press";
            for (const uint8_t keys : {uint8_t(0), YControlEvent::kControlKey})
            {
                menus.asked.clear();
                send(letter, YControlEvent::kRightDown, keys);
                send(letter, YControlEvent::kRightUp, keys);
                EXPECT_EQ(lit(), shown) << "a right click, keys " << int(keys);
                EXPECT_EQ(menus.asked, std::vector<YControl*>{letter}) << "keys " << int(keys);
            }
        }
        EXPECT_EQ(definition.activeSlot, slot);
        Click(b);
    }
    EXPECT_EQ(definition.activeSlot, 0) << "a click on the lit letter switches too";
    EXPECT_EQ(lit(), (std::pair<int32_t, int32_t>(1, 0)));
    SetControlDialogs(previous);
}

TEST_F(YSkinEditorCommandsTest, TheLayoutSwitchWaitsForTheTimer)
{
    int32_t rebuilds = 0;
    editor->rebuildEvent.Subscribe(&host, [&rebuilds](const YSkinEditor::YRebuildPayload& payload) {
        EXPECT_NE(payload.editor, nullptr);
        ++rebuilds;
    });
    YSkinSwitch* layout = Switch("gui");
    layout->onLeftClick.ExecuteImmediately(YControlClickPayload{nullptr, layout, YPoint{}});
    EXPECT_EQ(rebuilds, 0);
    Deliver();
    EXPECT_EQ(rebuilds, 1);
    editor->rebuildEvent.RemoveSubscriber(&host);
}

// Web, help and support open what the descriptor names; the vendor's own addresses are empty, so
// a descriptor without them opens nothing.
TEST_F(YSkinEditorCommandsTest, AddressesComeFromTheDescriptor)
{
    std::vector<std::string> opened;
    platform::Launcher previous = platform::SetLauncher([&opened](const platform::LaunchRequest& request) {
        opened.push_back(request.arguments.size() > 1 ? request.arguments[1] : std::string());
        return platform::LaunchResult{true, 0, 1};
    });
    YSkinSwitch* web = Switch("www");
    YSkinSwitch* help = Switch("help");
    YSkinSwitch* mail = Switch("email");
    for (YSkinSwitch* element : {web, help, mail})
        Click(element);
    EXPECT_TRUE(opened.empty());

    definition.root.SetAttribute(YHashedName("www"), YVariant(YString("https://example.com/corvale")));
    Click(web);
    Click(help);
    definition.root.SetAttribute(YHashedName("wwwhelp"), YVariant(YString("https://example.com/manual")));
    Click(help);
    definition.root.SetAttribute(YHashedName("email"), YVariant(YString("support@example.com")));
    Click(mail);
    platform::SetLauncher(std::move(previous));
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[0], "https://example.com/corvale");
    EXPECT_EQ(opened[1], "https://example.com/corvale");
    EXPECT_EQ(opened[2], "https://example.com/manual");
    EXPECT_EQ(opened[3].rfind("mailto:support@example.com", 0), 0u) << opened[3];
    EXPECT_NE(opened[3].find("CmdTest"), std::string::npos) << opened[3];
}

// Ctrl (with or without Alt) saves a settings file, Alt alone loads one; the windows share their
// key and cancelling changes and writes nothing.
TEST_F(YSkinEditorCommandsTest, CopyABModifiersChooseTheSettingsFileWindows)
{
    YSkinSwitch* copy = Switch("copyab");
    struct Case
    {
        uint8_t keys;
        const char* title;
        bool save;
    };
    const Case cases[] = {{0x10, "Save settings", true}, {0x30, "Save settings", true}, {0x20, "Load settings", false}};
    SetMacro(0, 0.3);
    const std::vector<double> before = Macros(plugin);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        modalActions.push_back([&c](YControl* running) {
            auto* shown = dynamic_cast<YFileSelectionWindow*>(running);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(test::Utf8(shown->GetCaptionText()), c.title);
            EXPECT_EQ(test::Utf8(shown->GetName()), "File_SaveSettings");
            EXPECT_EQ(shown->IsSaveMode(), c.save);
            EXPECT_EQ(test::Utf8(shown->FormatFilterName(0)), "Settings files (settings)");
            shown->GetCancelButton()->Click();
        });
        Click(copy, c.keys);
    }
    EXPECT_EQ(modalWindows.size(), 3u);
    EXPECT_EQ(Macros(plugin), before);
    EXPECT_TRUE(std::filesystem::is_empty(base));
    EXPECT_TRUE(dialogs.errors.empty());
}

// A settings file saved from one instance's editor loads into another instance's editor with
// every multiparameter equal; an empty document is refused with an error box.
TEST_F(YSkinEditorCommandsTest, ASettingsFileCarriesTheSettingsToAnotherInstance)
{
    for (int32_t i = 0; i < 4; ++i)
        SetMacro(i, 0.1 + 0.2 * i);
    modalActions.push_back([this](YControl* running) {
        auto* shown = dynamic_cast<YFileSelectionWindow*>(running);
        ASSERT_NE(shown, nullptr);
        shown->GetSelector()->SelectAbsolutePath(Root());
        shown->GetFileNameField()->SelectAll();
        shown->GetFileNameField()->ReplaceSelection(YString("Mine"));
        shown->GetOkButton()->Click();
    });
    Click(Switch("copyab"), 0x10);
    ASSERT_TRUE(Exists("Mine.settings"));
    const std::string text = test::DataRootSandbox::Read(Path("Mine.settings"));
    EXPECT_EQ(text[0], '$');
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

    YAudioPlugin other(YPluginCreateInfo{nullptr, YString("CmdTest"), YString::Literal("Reverb")});
    CommandHost otherHost;
    other.options.multiParameterCount = 4;
    other.Initialize();
    otherHost.LinkPlugin(&other);
    YPluginDefinition otherDefinition;
    otherDefinition.root.SetAttribute(YHashedName("publicmulti"), YVariant(int32_t(4)));
    otherDefinition.ApplyDescriptorOptions();
    YSkinEditor* otherEditor = MakeEditor(other, otherDefinition);
    YSkinSwitch* otherCopy = dynamic_cast<YSkinSwitch*>(Make("<control target='copyab' image='two' count='2'/>", otherEditor));
    PickInNextRun("Mine.settings");
    Click(otherCopy, 0x20);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(Macro(i, &other), Macro(i), 1e-9) << i;

    // An empty document: an error box, nothing applied.
    test::DataRootSandbox::Write(Path("Empty.settings"), "<settings/>");
    const std::vector<double> kept = Macros(other);
    PickInNextRun("Empty.settings");
    Click(otherCopy, 0x20);
    EXPECT_EQ(dialogs.errors, std::vector<std::string>{"The settings are empty."});
    EXPECT_EQ(Macros(other), kept);
    delete otherEditor;
}

// The clipboard carries the settings file's line; pasted XML text applies too, an empty text is
// refused before anything changes.
TEST_F(YSkinEditorCommandsTest, TheClipboardCarriesTheSettingsLine)
{
    std::string reason;
    ASSERT_TRUE(test::KeepTestDisplay(reason)) << "this test needs an X display; run it under ./test.sh (" << reason
                                               << ")";
    for (int32_t i = 0; i < 4; ++i)
        SetMacro(i, 0.15 + 0.2 * i);
    editor->CopySettingsToClipboard();
    EXPECT_EQ(GetClipboardText(), MakeSettingsText(plugin, definition));

    for (int32_t i = 0; i < 4; ++i)
        SetMacro(i, 0.5);
    editor->PasteSettingsFromClipboard();
    EXPECT_NEAR(Macro(3), 0.75, 1e-9);
    EXPECT_NEAR(Macro(0), 0.15, 1e-9);

    CopyTextToClipboard(YString("<settings 1=\"0.4\" 2=\"0.6\"/>"));
    editor->PasteSettingsFromClipboard();
    EXPECT_NEAR(Macro(0), 0.4, 1e-9);
    EXPECT_NEAR(Macro(1), 0.6, 1e-9);

    const std::vector<double> kept = Macros(plugin);
    CopyTextToClipboard(YString());
    try
    {
        editor->PasteSettingsFromClipboard();
        ADD_FAILURE() << "an empty text was pasted";
    }
    catch (const YException& error)
    {
        EXPECT_EQ(error.GetMessage(), "The settings are empty.");
    }
    EXPECT_EQ(Macros(plugin), kept);
}

} // namespace YSkinEditorCommandsTest
} // namespace corvale
