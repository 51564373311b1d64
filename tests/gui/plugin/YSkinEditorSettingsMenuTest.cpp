#include "gui/plugin/YSkinEditorSettingsMenu.h"

#include "gui/YFileSelectionTestSupport.h"
#include "gui/YPopupMenuScriptSupport.h"
#include "gui/YSkinTestSupport.h"
#include "gui/YBitmap.h"
#include "gui/controls/YClipboard.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/plugin/YSkinEditor.h"
#include "gui/opengl/YGPUSettings.h"
#include "io/xml/YXMLNode.h"
#include "module/YGlobalSwitches.h"
#include "platform/FileDialog.h"
#include "platform/ShellLauncher.h"
#include "platform/x11/XDisplay.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/configuration/YPluginDefinition.h"
#include "plugin/multiparameters/YMultiParameter.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace corvale
{
namespace YSkinEditorSettingsMenuTest
{

namespace sm = settings_menu;

// What the plug-in tells its host: the edits of its parameters.
class MenuHost final : public YAudioPluginInterface
{
public:
    void BeginEdit(int32_t) override {}
    void PerformEdit(int32_t index, double value) override { edits.push_back({index, value}); }
    void EndEdit(int32_t) override {}
    void GenerateMIDIEvent(int32_t, const uint8_t (&)[4], intptr_t) override {}

    std::vector<std::pair<int32_t, double>> edits;
};

// A plug-in with four named multiparameters behind a skin editor with a 200 x 100 background
// (and a half-size variant), on a private data root. Each menu run takes the next queued
// answer; the rows of the last run are kept as "caption [icon] value" ("-" for a separator).
class YSkinEditorSettingsMenuTest : public test::YFileSelectionFixture
{
protected:
    YSkinEditorSettingsMenuTest()
        : plugin(YPluginCreateInfo{nullptr, YString("Hall & Room?#1"), YString::Literal("Reverb")})
    {
        savedOpenGL = GetGPUSettings().enableOpenGL.load();
        savedTablet = GetGPUSettings().tabletMode.load();
        savedSleep = GetPluginSleepOnSilence().load();
        GetGPUSettings().enableOpenGL.store(2);
        GetGPUSettings().tabletMode.store(false);
        GetPluginSleepOnSilence().store(true);
        images.Add("plugin", test::PlainPicture(200, 100, 0xFF336699u));
        images.Add("plugin2", test::PlainPicture(100, 50, 0xFF336699u));
        plugin.options.multiParameterCount = 4;
        plugin.Initialize();
        // A plug-in that may not sleep until a test says so.
        plugin.options.editorFlags[4] &= uint8_t(~YAudioPlugin::kMaySleep);
        const char* names[] = {"Freeze", "Shimmer", "Gate", "Duck"};
        for (int32_t i = 0; i < 4; ++i)
            plugin.GetMultiParameter(i)->name = YString(names[i]);
        host.LinkPlugin(&plugin);
        definition.root.SetAttribute(YHashedName("publicmulti"), YVariant(int32_t(4)));
        definition.ApplyDescriptorOptions();
        editor = new YSkinEditor(&root, YString("Editor"), &plugin, &definition);
        editor->windowLook = &style;
        editor->SetFlag(control_flags::kAutoSaveState, false);
        editor->SetImageSource(images.Source());
        editor->Build(nullptr);
    }
    ~YSkinEditorSettingsMenuTest() override
    {
        delete editor;
        SetVendorWebAddress(YString());
        GetGPUSettings().enableOpenGL.store(savedOpenGL);
        GetGPUSettings().tabletMode.store(savedTablet);
        GetPluginSleepOnSilence().store(savedSleep);
    }

    // Runs the menu, choosing the entry with the value (none: the menu closes without a choice).
    void Choose(intptr_t value)
    {
        modalActions.push_back([this, value](YControl* running) {
            auto* menu = dynamic_cast<YPopupMenu*>(running);
            ASSERT_NE(menu, nullptr);
            rows.clear();
            for (int32_t i = 0; i < menu->GetMenuItems().GetCount(); ++i)
                rows.push_back(Row(*menu->GetListItem(i)));
            openedOn = menu->GetSelection() >= 0 ? rows[size_t(menu->GetSelection())] : "none";
            test::ChooseMenuValue(running, value);
        });
        RunSkinEditorSettingsMenu(*editor);
    }
    // "caption [icon] value", "bold" after a bold caption, "off" after one not choosable; "-"
    // for a separator.
    // Runs the menu and presses Return as it opens; closes it when that chose nothing.
    void PressReturn()
    {
        modalActions.push_back([this](YControl* running) {
            auto* menu = dynamic_cast<YPopupMenu*>(running);
            ASSERT_NE(menu, nullptr);
            YControlEvent press;
            press.kind = YControlEvent::kKeyDown;
            press.key = virtual_keys::kEnter;
            press.target = menu;
            menu->HandleEvent(press);
            returnChose = menu->chosenItem != nullptr;
            if (!returnChose)
                running->CloseWindow(2);
        });
        RunSkinEditorSettingsMenu(*editor);
    }
    static std::string Row(YListItem& item)
    {
        const YCaption* caption = item.caption.Get();
        if (!item.IsEnabled() && test::Utf8(item.caption.GetText()).empty())
            return "-";
        const int32_t icon = caption != nullptr && caption->imageType == YCaption::kImageStdIcon ? caption->imageIndex : -1;
        const bool bold = caption != nullptr && caption->fontIndex == 1;
        return test::Utf8(item.caption.GetText()) + (bold ? " bold" : "") + (item.IsEnabled() ? "" : " off") + " [" +
               YStandardNames::GetIconName(icon) + "] " + std::to_string(item.GetValue());
    }
    // The rows after the descriptor's entries: what every menu holds. The editor opens at 100%,
    // whose entry is bold; without addresses their entries are not choosable.
    static std::vector<std::string> FixedRows(std::vector<std::string> sleepRows = {})
    {
        std::vector<std::string> fixed = {"50% [zoomout] 0",
                                          "75% [zoomout] 1",
                                          "100% bold [zoomdefault] 2",
                                          "150% [zoomin] 3",
                                          "200% [zoomin] 4",
                                          "Copy settings [clipboardcopy] 220",
                                          "Paste settings [clipboardpaste] 221",
                                          "Save screenshot [save] 210",
                                          "-",
                                          "WWW off [www] 200",
                                          "Documentation off [help] 201",
                                          "Contact support off [mail] 202",
                                          "Open presets folder [directory] 203",
                                          "Version: 3.1 off [www] 204",
                                          "-",
                                          "GPU acceleration [checkboxon] 300"};
        fixed.insert(fixed.end(), sleepRows.begin(), sleepRows.end());
        fixed.push_back("Tablet mode [checkboxoff] 303");
        return fixed;
    }
    void SetMacro(int32_t index, double value)
    {
        YParameter& parameter = plugin.GetMultiParameter(index)->value;
        if (parameter.SetNormalizedValue(value))
            parameter.ApplyNormalizedValue(value);
    }
    double Macro(int32_t index) const { return plugin.GetMultiParameter(index)->value.GetSetValue(); }
    // The descriptor's "menu" children, replacing those before.
    void MenuChildren(const std::string& children)
    {
        definition.root.RemoveSubItems(YTextRef("menu"));
        YXMLNode parsed;
        test::ParseSkin(parsed, "<plugin>" + children + "</plugin>");
        while (YXMLNode* child = parsed.GetFirstSubItem())
            definition.root.AppendSubItem(child);
    }
    static std::string GPUFileAttribute(const char* name)
    {
        YXMLNode file;
        YXMLNode::LoadFromFile(file, GetGPUSettingsPath());
        return file.HasAttribute(YHashedName(name)) ? test::Utf8(file.GetAttributeString(YHashedName(name), YString()))
                                                    : std::string("absent");
    }

    test::DataRootSandbox sandbox{"skineditorsettingsmenu"};
    test::YSkinTestImages images;
    YAudioPlugin plugin;
    // Unlinks itself from the plug-in before the plug-in goes.
    MenuHost host;
    YPluginDefinition definition;
    YSkinEditor* editor = nullptr;
    std::vector<std::string> rows;
    // The row current when the last menu opened ("none" for none).
    std::string openedOn;
    bool returnChose = false;
    int32_t savedOpenGL = 2;
    bool savedTablet = false;
    bool savedSleep = true;
};

// Without "menu" children the menu starts with the sizes; the sleep entries come only for a
// plug-in that may sleep, the status only while the global switch is on.
TEST_F(YSkinEditorSettingsMenuTest, TheFixedEntriesAndTheSleepEntries)
{
    GetGPUSettings().enableOpenGL.store(2);
    GetGPUSettings().tabletMode.store(false);
    GetPluginSleepOnSilence().store(true);
    Choose(-1);
    EXPECT_EQ(rows, FixedRows());

    plugin.options.editorFlags[4] |= YAudioPlugin::kMaySleep;
    ASSERT_TRUE(plugin.IsSleeping());
    Choose(-1);
    EXPECT_EQ(rows, FixedRows({"Intelligent sleep on silence [checkboxon] 301",
                               "Current status: Disabled [signal] 302"}));
    plugin.WakeUpChain();
    Choose(-1);
    EXPECT_EQ(rows, FixedRows({"Intelligent sleep on silence [checkboxon] 301", "Current status: Active [signal] 302"}));
    GetPluginSleepOnSilence().store(false);
    Choose(-1);
    EXPECT_EQ(rows, FixedRows({"Intelligent sleep on silence [checkboxoff] 301"}));
    EXPECT_TRUE(dialogs.errors.empty());
}

// The descriptor's children in document order, then one separator; targets that name no
// multiparameter add nothing, and the oversampling entries follow "maxoversampling".
TEST_F(YSkinEditorSettingsMenuTest, DescriptorSwitchesAndOversamplingChoices)
{
    struct Case
    {
        const char* maxOversampling;
        const char* children;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"8", "<menu target='Oversampling'/><menu target='2'/><menu target='9'/><menu target='x'/><menu target='1'/>",
         {"Oversampling OFF [checkboxoff] 2000", "Oversampling 2x [checkboxoff] 2001", "Oversampling 4x [checkboxon] 2002",
          "Oversampling 8x [checkboxoff] 2003", "Shimmer [checkboxon] 1000", "Freeze [checkboxoff] 1001", "-"}},
        {"1", "<menu target='oversampling'/>", {"Oversampling OFF [checkboxoff] 2000", "-"}},
        {"5", "<menu target='0'/><menu target='-2'/><menu target='4'/>", {"Duck [checkboxoff] 1000", "-"}},
        // Only targets that add nothing: the separator has nothing to follow.
        {"8", "<menu target='17'/>", {}},
    };
    SetMacro(1, 0.5);
    SetMacro(0, 0.49);
    SetMacro(3, 0.0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.children);
        definition.root.SetAttribute(YHashedName("maxoversampling"), YVariant(YString(c.maxOversampling)));
        definition.ApplyDescriptorOptions();
        definition.oversamplingChoice.Write(2);
        MenuChildren(c.children);
        Choose(-1);
        std::vector<std::string> expected = c.rows;
        for (const std::string& row : FixedRows())
            expected.push_back(row);
        EXPECT_EQ(rows, expected);
    }
}

// A switch flips at 0.5 and tells the host; an oversampling choice is stored and set up.
TEST_F(YSkinEditorSettingsMenuTest, ChoosingASwitchOrAnOversamplingEntry)
{
    MenuChildren("<menu target='oversampling'/><menu target='3'/><menu target='1'/>");
    SetMacro(2, 0.3);
    SetMacro(0, 0.5);
    host.edits.clear();
    Choose(sm::kSwitchFirst);
    EXPECT_DOUBLE_EQ(Macro(2), 1.0);
    Choose(sm::kSwitchFirst + 1);
    EXPECT_DOUBLE_EQ(Macro(0), 0.0);
    Choose(sm::kSwitchFirst);
    EXPECT_DOUBLE_EQ(Macro(2), 0.0);
    ASSERT_FALSE(host.edits.empty());
    EXPECT_EQ(host.edits.back().second, 0.0);

    Choose(sm::kOversamplingFirst + 2);
    EXPECT_EQ(definition.oversamplingChoice.Get(), 2);
    EXPECT_EQ(plugin.options.oversamplingFactor, 4);
    Choose(sm::kOversamplingFirst);
    EXPECT_EQ(plugin.options.oversamplingFactor, 1);
    // Closing the menu changes nothing.
    Choose(-1);
    EXPECT_DOUBLE_EQ(Macro(2), 0.0);
    EXPECT_EQ(definition.oversamplingChoice.Get(), 0);
}

// The size entries scale the largest background variant by the percentage, half of it at 100%
// on a display of scale 1, times the display scale. The entry of the size the editor has is bold
// and the menu opens on it; a size that is no step (a host's or the user's drag) marks none and
// the menu opens on no entry.
TEST_F(YSkinEditorSettingsMenuTest, SizeEntriesFollowTheBackgroundAndTheDisplayScaleAndMarkTheCurrentOne)
{
    struct Case
    {
        double displayScale;
        int32_t entry;
        YSize size;
        const char* marked;
    };
    const Case cases[] = {
        {1.0, 2, {100, 50}, "100% bold [zoomdefault] 2"}, {1.0, 0, {50, 25}, "50% bold [zoomout] 0"},
        {1.0, 1, {75, 38}, "75% bold [zoomout] 1"},        {1.0, 4, {200, 100}, "200% bold [zoomin] 4"},
        {2.0, 2, {200, 100}, "100% bold [zoomdefault] 2"}, {1.5, 3, {225, 113}, "150% bold [zoomin] 3"},
    };
    const auto boldRows = [this]() {
        std::vector<std::string> bold;
        for (const std::string& row : rows)
            if (row.find(" bold ") != std::string::npos)
                bold.push_back(row);
        return bold;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.marked);
        fake->SetDefaultScale(c.displayScale);
        Choose(sm::kSizeFirst + c.entry);
        EXPECT_EQ(editor->size, c.size);
        Choose(-1);
        EXPECT_EQ(boldRows(), std::vector<std::string>{c.marked});
        EXPECT_EQ(openedOn, c.marked);
        // Return on the menu as it opens keeps the size.
        PressReturn();
        EXPECT_TRUE(returnChose);
        EXPECT_EQ(editor->size, c.size);
    }
    fake->SetDefaultScale(1.0);
    editor->SetSize(YSize{130, 65});
    Choose(-1);
    EXPECT_TRUE(boldRows().empty());
    EXPECT_EQ(openedOn, "none");
    PressReturn();
    EXPECT_FALSE(returnChose);
    EXPECT_EQ(editor->size, (YSize{130, 65}));

    // A size the host gives the window marks what the window shows, not the stored 100% it
    // returns to: 90 x 70 (the skin at 90%) none, 75 x 38 the 75%.
    Choose(sm::kSizeFirst + 2);
    editor->SetFlag(control_flags::kHosted, true);
    const std::pair<YSize, const char*> applied[] = {{{90, 70}, "none"}, {{75, 38}, "75% bold [zoomout] 1"}};
    for (const auto& [size, marked] : applied)
    {
        SCOPED_TRACE(marked);
        editor->AdoptNativeSize(size);
        Choose(-1);
        EXPECT_EQ(openedOn, marked);
        EXPECT_EQ(boldRows().size(), openedOn == "none" ? 0u : 1u);
        EXPECT_EQ(editor->GetStoredSizePixels(), (YSize{100, 50}));
    }
    editor->SetFlag(control_flags::kHosted, false);
}

// A background of 1920 x 1080 on a display of scale 1: 100% is 960 x 540, 50% (the least size,
// half the first one) 480 x 270, 200% the whole background.
TEST_F(YSkinEditorSettingsMenuTest, TheSizesOfAFullHDBackground)
{
    delete editor;
    images.map.Clear();
    images.Add("plugin", test::PlainPicture(1920, 1080, 0xFF336699u));
    editor = new YSkinEditor(&root, YString("Editor"), &plugin, &definition);
    editor->windowLook = &style;
    editor->SetFlag(control_flags::kAutoSaveState, false);
    editor->SetImageSource(images.Source());
    plugin.storedEditorWidth = 0;
    editor->Build(nullptr);
    EXPECT_EQ(editor->size, (YSize{960, 540}));
    EXPECT_EQ(editor->minimalSize, (YSize{480, 270}));
    const std::pair<int32_t, YSize> steps[] = {
        {0, {480, 270}}, {1, {720, 405}}, {2, {960, 540}}, {3, {1440, 810}}, {4, {1920, 1080}}, {0, {480, 270}}};
    for (const auto& [entry, size] : steps)
    {
        SCOPED_TRACE(entry);
        Choose(sm::kSizeFirst + entry);
        EXPECT_EQ(editor->GetSizeStep(YSkinEditor::kSizeStepPercents[entry]), size);
        // 200% is shown fitted to the 1920 x 1040 work area, less the rows kept for the host.
        if (entry != 4)
        {
            EXPECT_EQ(editor->size, size);
        }
    }
}

// Each global switch is toggled and "GPU.xml" written at once; "Enable" at 1 (a file without
// the key) counts as on, goes to 0 and from there to 2.
TEST_F(YSkinEditorSettingsMenuTest, GlobalSwitchesAreWrittenToTheGPUFile)
{
    plugin.options.editorFlags[4] |= YAudioPlugin::kMaySleep;
    GetGPUSettings().enableOpenGL.store(1);
    GetGPUSettings().tabletMode.store(false);
    GetPluginSleepOnSilence().store(true);
    Choose(sm::kGPUAcceleration);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "GPU acceleration [checkboxon] 300"), rows.end());
    EXPECT_EQ(GetGPUSettings().enableOpenGL.load(), 0);
    EXPECT_EQ(GPUFileAttribute("Enable"), "0");
    Choose(sm::kGPUAcceleration);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "GPU acceleration [checkboxoff] 300"), rows.end());
    EXPECT_EQ(GPUFileAttribute("Enable"), "2");

    Choose(sm::kTabletMode);
    EXPECT_TRUE(GetGPUSettings().tabletMode.load());
    EXPECT_EQ(GPUFileAttribute("TabletMode"), "1");
    Choose(sm::kSleepOnSilence);
    EXPECT_FALSE(GetPluginSleepOnSilence().load());
    EXPECT_EQ(GPUFileAttribute("PluginSleepOnSilence"), "0");
    Choose(sm::kSleepOnSilence);
    EXPECT_EQ(GPUFileAttribute("PluginSleepOnSilence"), "absent");
    EXPECT_EQ(GPUFileAttribute("Enable"), "2");
}

// The screenshot asks for a PNG file through the system dialog: a path without an extension
// gets ".png", another extension stays (the file is PNG all the same), a cancel writes nothing
// and a failed write shows its error.
TEST_F(YSkinEditorSettingsMenuTest, TheScreenshotIsWrittenAsPNG)
{
    editor->SetSize(YSize{40, 20});
    editor->LayoutWindow();
    std::vector<std::string> answers = {test::Utf8(Path("shot")), test::Utf8(Path("other.jpg")), "",
                                        test::Utf8(Path("missing/folder/shot.png"))};
    std::vector<std::string> titles;
    std::vector<std::u16string> filters;
    platform::FileDialogProvider previous =
        platform::SetFileDialogProvider([&](platform::FileDialogRecord& record, bool save) {
            EXPECT_TRUE(save);
            titles.push_back(test::Utf8(YString(record.title)));
            filters.push_back(std::u16string(record.filter, record.filter + 17));
            const std::u16string answer = platform::Utf8ToUtf16(answers[titles.size() - 1]);
            std::copy(answer.begin(), answer.end(), record.file);
            record.file[answer.size()] = 0;
            return !answer.empty();
        });
    for (int i = 0; i < 4; ++i)
        Choose(sm::kScreenshot);
    platform::SetFileDialogProvider(std::move(previous));
    EXPECT_EQ(titles, std::vector<std::string>(4, "Save screenshot"));
    // A file that cannot be written: the error box over the editor.
    EXPECT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(filters[0], std::u16string(u"PNG files\0*.png\0\0", 17));
    YBitmap shown;
    TakeEditorScreenshot(*editor, shown);
    for (const char* name : {"shot.png", "other.jpg"})
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Exists(name));
        EXPECT_EQ(test::DataRootSandbox::Read(Path(name)).substr(1, 3), "PNG");
        YBitmap loaded;
        loaded.LoadPNGFile(Path(name));
        ASSERT_EQ(loaded.GetWidth(), 40);
        ASSERT_EQ(loaded.GetHeight(), 20);
        EXPECT_TRUE(std::equal(shown.GetPixels(), shown.GetPixels() + 40 * 20, loaded.GetPixels()));
    }
    EXPECT_FALSE(Exists("shot"));
}

// "WWW" and the version check open pages below the vendor's address with the plug-in's name
// (and the version) percent-encoded; an empty address opens nothing. The presets folder goes to
// the desktop's opener.
TEST_F(YSkinEditorSettingsMenuTest, VendorPagesAndThePresetsFolderGoToTheLauncher)
{
    std::vector<std::vector<std::string>> launched;
    platform::Launcher previous = platform::SetLauncher([&launched](const platform::LaunchRequest& request) {
        launched.push_back(request.arguments);
        return platform::LaunchResult{true, 0, 1};
    });
    const auto addressRows = [this]() {
        std::vector<std::string> shown;
        for (const std::string& row : rows)
            for (const char* caption : {"WWW", "Documentation", "Contact support", "Version"})
                if (row.rfind(caption, 0) == 0)
                    shown.push_back(row);
        return shown;
    };
    // Without addresses their entries stay, greyed and not choosable; an address that is no web
    // address opens nothing either.
    definition.root.SetAttribute(YHashedName("wwwhelp"), YVariant(YString("/usr/bin/xterm")));
    for (int32_t entry : {sm::kWebsite, sm::kVersionCheck, sm::kDocumentation, sm::kContactSupport})
        Choose(entry);
    EXPECT_TRUE(launched.empty());
    EXPECT_EQ(addressRows(), (std::vector<std::string>{"WWW off [www] 200", "Documentation off [help] 201",
                                                       "Contact support off [mail] 202", "Version: 3.1 off [www] 204"}));

    SetVendorWebAddress(YString("https://quenfold.example"));
    definition.root.SetAttribute(YHashedName("www"), YVariant(YString("https://corvale.example")));
    definition.root.RemoveAttribute(YHashedName("wwwhelp"));
    definition.root.SetAttribute(YHashedName("email"), YVariant(YString("help@quenfold.example")));
    Choose(sm::kWebsite);
    EXPECT_EQ(addressRows(), (std::vector<std::string>{"WWW [www] 200", "Documentation [help] 201",
                                                       "Contact support [mail] 202", "Version: 3.1 [www] 204"}));
    Choose(sm::kVersionCheck);
    Choose(sm::kDocumentation);
    Choose(sm::kContactSupport);
    Choose(sm::kPresetsFolder);
    platform::SetLauncher(std::move(previous));
    const std::string folder = test::Utf8(definition.GetPresetFolder(plugin, YString(), false));
    EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{
                            {"xdg-open", "https://quenfold.example/Hall%20%26%20Room%3F%231/"},
                            {"xdg-open", "https://quenfold.example/Hall%20%26%20Room%3F%231/version-check?v=3.1"},
                            {"xdg-open", "https://corvale.example"},
                            {"xdg-open", "mailto:help@quenfold.example?subject=Hall%20%26%20Room%3F%231"},
                            {"xdg-open", folder}}));
    EXPECT_TRUE(dialogs.errors.empty());
}

// Without the desktop's opener "Open presets folder" says which opener it could not start and
// which folder it would have opened (the folder exists).
TEST_F(YSkinEditorSettingsMenuTest, ThePresetsFolderWithoutAnOpenerNamesTheOpenerAndTheFolder)
{
    platform::Launcher previous = platform::SetLauncher(
        [](const platform::LaunchRequest&) { return platform::LaunchResult{false, ENOENT, 0}; });
    Choose(sm::kPresetsFolder);
    platform::SetLauncher(std::move(previous));
    const std::string folder = test::Utf8(definition.GetPresetFolder(plugin, YString(), false));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(dialogs.errors, (std::vector<std::string>{"Could not execute file \"" + folder +
                                                        "\". The desktop's opener \"xdg-open\" could not be started. "
                                                        "No such file or directory"}));
}

// Settings copied to the clipboard paste back; a clipboard text that is no document shows its
// error and changes nothing.
TEST_F(YSkinEditorSettingsMenuTest, SettingsTravelThroughTheClipboard)
{
    // The clipboard is the X server's, whatever window service the editor has.
    std::string error;
    ASSERT_TRUE(platform::AcquireDisplay(&error)) << error;
    struct Release
    {
        ~Release() { platform::ReleaseDisplay(); }
    } release;
    SetMacro(0, 0.25);
    SetMacro(3, 0.75);
    Choose(sm::kCopySettings);
    const YString copied = GetClipboardText();
    ASSERT_GT(copied.GetLength(), 1);
    EXPECT_EQ(copied[0], u'$');
    SetMacro(0, 0.9);
    SetMacro(3, 0.1);
    Choose(sm::kPasteSettings);
    EXPECT_NEAR(Macro(0), 0.25, 1e-9);
    EXPECT_NEAR(Macro(3), 0.75, 1e-9);
    EXPECT_TRUE(dialogs.errors.empty());

    CopyTextToClipboard(YString("no settings here"));
    Choose(sm::kPasteSettings);
    EXPECT_EQ(dialogs.errors.size(), 1u);
    EXPECT_NEAR(Macro(0), 0.25, 1e-9);
}

} // namespace YSkinEditorSettingsMenuTest
} // namespace corvale
