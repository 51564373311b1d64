/*
 * Tests how a GUI module starts, obtains its style, saves the style's settings and shrinks them
 * when a window is too large. Modules reach their style through a shared list, so equal settings
 * give one counted object until a module asks for its own copy. A test style logs the settings
 * applied to it and counts its deletions, which makes sharing, copying and lifetime visible. The
 * fixture swaps in that style's factory and clears the settings files, because the factory, the
 * window hub, the style list and the files outlast a single module.
 */
#include "gui/YFakeNativeWindowSystem.h"
#include "gui/YFakeFontFace.h"
#include "gui/YTestStyle.h"
#include "core/YErrorReporting.h"
#include "gui/controls/YControl.h"
#include "gui/plugin/YPluginWindow.h"
#include "gui/presets/YPresetBrowser.h"
#include "gui/standard/lists/YPresetManagerControls.h"
#include "gui/styles/YSharedStyles.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YWindows.h"
#include "gui/composition/YWindowsModule.h"
#include "io/streams/YMemoryStream.h"
#include "io/files/YResourceLibrary.h"
#include "io/YResourceLibraryTestHelpers.h"
#include "module/YSharedResources.h"
#include "io/xml/YXMLNode.h"
#include "platform/MessageBox.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace windows_module_test
{

using namespace corvale;
using test::YFakeNativeWindowSystem;

// What the styles of a test did, in order: "apply <Style> <Resize>[ defaults]".
std::vector<std::string> styleLog;
// Set to zero before each test and read once the modules are gone, to show that a style was
// deleted exactly once.
int32_t stylesDestroyed = 0;

// A style with three settings: its name, its size factor (which scales every size, so windows
// grow and shrink with it) and one colour. Absent attributes read as the defaults.
class YSettingsStyle : public test::YTestStyle
{
public:
    // Also stands for an absent "Style" attribute in the comparison below, so empty settings match
    // a newly made style.
    static constexpr const char* kDefaultName = "Custom";

    ~YSettingsStyle() override { ++stylesDestroyed; }

    YString styleName{kDefaultName};
    // Absent from the stored settings while empty.
    std::optional<double> resize = 1.0;
    int32_t mainColor = 0;
    // Counts the calls of Load, so that a second start of the GUI can be shown not to load the
    // style again.
    int32_t loads = 0;
    YModule* loadedFor = nullptr;
    // Stays null unless a library is handed over, which is how a test tells a built-in style from
    // one made from settings.
    std::unique_ptr<YResourceLibrary> resources;

    void SetResources(std::unique_ptr<YResourceLibrary> library) override { resources = std::move(library); }

    // HasAttribute remembers the attribute it found and GetFoundAttribute reads that one, so each
    // read must directly follow its own test. An attribute that is absent leaves the member as it
    // was.
    void ApplySettings(YXMLNode& settings) override
    {
        if (settings.HasAttribute(YHashedName("Style")))
            styleName = settings.GetFoundAttribute().GetString();
        if (settings.HasAttribute(YHashedName("Resize")))
            resize = settings.GetFoundAttribute().GetDouble();
        if (settings.HasAttribute(YHashedName("MainColor")))
            mainColor = settings.GetFoundAttribute().GetInt();
        bool defaults = false;
        // Comes after MainColor on purpose: when both are present, the default colour wins.
        if (settings.HasAttribute(YHashedName("SetDefaultColors")) && settings.GetFoundAttribute().GetBool())
        {
            mainColor = 0;
            defaults = true;
        }
        // The stored factor may be missing, NaN or infinite, and none of these can scale a size,
        // so the scale falls back to 1.0 while the stored value is kept.
        scale = resize.has_value() && std::isfinite(*resize) ? *resize : 1.0;
        char line[96];
        // One decimal is enough for steps of 0.2 and hides their rounding errors, so the log can
        // be compared as text.
        std::snprintf(line, sizeof(line), "apply %s %.1f%s", ToNarrow(styleName).c_str(), resize.value_or(1.0),
                      defaults ? " defaults" : "");
        styleLog.push_back(line);
    }
    void StoreSettings(YXMLNode& settings) override
    {
        settings.SetAttribute(YHashedName("Style"), YVariant(styleName));
        // A missing factor is left out rather than written as 1.0, so storing and applying again
        // doesn't invent a value.
        if (resize.has_value())
            settings.SetAttribute(YHashedName("Resize"), YVariant(*resize));
        settings.SetAttribute(YHashedName("MainColor"), YVariant(mainColor));
    }
    // Absent attributes are compared as "Custom", 1.0 and 0. Names are compared without regard to
    // case and factors exactly, so a style whose factor is NaN matches nothing, not even its own
    // settings.
    bool MatchesSettings(YXMLNode& settings) override
    {
        const YString name = settings.GetAttributeString(YHashedName("Style"), YString(kDefaultName));
        const double otherResize =
            settings.HasAttribute(YHashedName("Resize")) ? settings.GetFoundAttribute().GetDouble() : 1.0;
        const int32_t otherColor =
            settings.HasAttribute(YHashedName("MainColor")) ? settings.GetFoundAttribute().GetInt() : 0;
        return CompareNoCase(name, styleName) == 0 && otherResize == resize.value_or(1.0) && otherColor == mainColor;
    }
    // Gives a new style with default values. The settings reach the copy through ApplySettings
    // afterwards, which is why making a copy leaves a line in the log.
    YStyle* Clone() override { return new YSettingsStyle(); }
    void Load(YModule* owner) override
    {
        ++loads;
        loadedFor = owner;
    }

    static std::string ToNarrow(const YString& text)
    {
        std::string narrow;
        for (int32_t i = 0; i < text.GetLength(); ++i)
            narrow.push_back(char(text[i]));
        return narrow;
    }
};

YStyle* MakeSettingsStyle() { return new YSettingsStyle(); }

// Null when the module has no style or one of another class, so tests check the result where that
// could happen.
YSettingsStyle* SettingsStyleOf(const YWindowsModule& module) { return dynamic_cast<YSettingsStyle*>(module.GetStyle()); }

std::filesystem::path FsPath(const YString& text) { return std::filesystem::path(text.ToU16String()); }

// Every test starts without a hub and without a style in use, with the test style's factory, no
// style settings files and an empty log, and leaves the same behind.
class YWindowsModuleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A hub or style left over from an earlier test would be shared with this one and spoil
        // the reference counts, so the test stops here.
        ASSERT_EQ(YWindows::Get(), nullptr);
        ASSERT_EQ(YSharedStyles::GetStyles().Count(), 0);
        previousFactory = SetStyleFactory(&MakeSettingsStyle);
        styleLog.clear();
        stylesDestroyed = 0;
        // The sink collects message boxes as text and refers to this fixture, so TearDown must put
        // the previous one back before the fixture is deleted.
        previousSink = platform::SetMessageBoxSink([this](const std::string& text) { boxes.push_back(text); });
        RemoveSettingsFiles();
    }
    void TearDown() override
    {
        RemoveSettingsFiles();
        SetStyleFactory(previousFactory);
        platform::SetMessageBoxSink(previousSink);
        ResetGPUSettings();
    }

    static void RemoveSettingsFiles()
    {
        // This module is never started. It carries the same folder name as the tested ones, so it
        // yields the same two paths. Removing a file that doesn't exist is not an error.
        YWindowsModule probe;
        probe.SetDataFolderName(YString(kModuleFolder));
        std::filesystem::remove(FsPath(probe.GetStyleSettingsPath(true)));
        std::filesystem::remove(FsPath(probe.GetStyleSettingsPath(false)));
    }

    static void WriteSettings(const YString& path, const char* attributes)
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a module reads it.
        std::ofstream(FsPath(path), std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<StyleConfiguration " << attributes << "/>\n";
    }

    // A module named for its own settings folder, its GUI started with a scripted service.
    std::unique_ptr<YWindowsModule> StartedModule(YXMLNode* definition = nullptr, double displayScale = 1.0)
    {
        auto module = std::make_unique<YWindowsModule>();
        // The folder name decides where the settings are looked for, so it is set before the start
        // reads them.
        module->SetDataFolderName(YString(kModuleFolder));
        auto* system = new YFakeNativeWindowSystem();
        // Set before the start, so the module sees this scale from its first query on.
        system->displayScale = displayScale;
        module->StartGUI(definition, nullptr, system);
        return module;
    }

    static constexpr const char* kModuleFolder = "Style Test";
    YStyleFactory previousFactory = nullptr;
    platform::MessageBoxSink previousSink;
    std::vector<std::string> boxes;
};

TEST_F(YWindowsModuleTest, StartingTheGuiTwiceKeepsTheRootControlAndTheStyle)
{
    auto module = StartedModule();
    YWindows* windows = YWindows::Get();
    auto* system = dynamic_cast<YFakeNativeWindowSystem*>(windows->GetNativeWindowSystem());
    ASSERT_NE(system, nullptr);
    YControl* root = module->GetRootControl();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetModule(), module.get());
    EXPECT_TRUE(root->HasFlag(control_flags::kWindowContainer));
    YSettingsStyle* style = SettingsStyleOf(*module);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->GetModule(), module.get());
    EXPECT_EQ(style->loadedFor, module.get());
    EXPECT_EQ(style->GetReferenceCount().load(), 1);
    // Neither a built-in style nor a settings file: the style comes from empty settings.
    EXPECT_EQ(module->GetSettingsSource(), YWindowsModule::kSettingsFailed);
    // The GUI module answers the module kinds' fourth operation as the plain module does.
    const YModule& asModule = *module;
    EXPECT_EQ(asModule.GetExtensionCode(), 0);

    // On a running module this call changes nothing: the root, the style, the load count and the
    // window system's single initialisation stay as they were.
    module->StartGUI(nullptr, nullptr, nullptr);
    EXPECT_EQ(module->GetRootControl(), root);
    EXPECT_EQ(module->GetStyle(), style);
    EXPECT_EQ(style->loads, 1);
    EXPECT_EQ(system->initializeCalls, 1);
    EXPECT_TRUE(boxes.empty());

    // The last module takes the hub and its unshared style with it.
    module.reset();
    EXPECT_EQ(stylesDestroyed, 1);
    EXPECT_EQ(YWindows::Get(), nullptr);
}

// Every control of the tree asks nothing of its module.
bool ForgotItsModule(const YControl& control)
{
    // Walks the tree depth first and stops at the first control that still has a module.
    if (control.GetModule() != nullptr)
        return false;
    for (const YControl* child : control.GetChildren())
        if (!ForgotItsModule(*child))
            return false;
    return true;
}

// A preset manager's browser is a window of the module that its manager owns and may delete after
// the module: the module's end cuts it off (no native window, no module in its whole tree, no
// owner), and the window it was opened from and the browser then go without reaching the module.
TEST_F(YWindowsModuleTest, AWindowOwnedElsewhereIsCutOffWhenTheModuleGoesFirst)
{
    test::DataRootSandbox sandbox{"windowsmodule"};
    YPresetTarget target;
    YPresetManager manager;
    manager.SetTarget(&target, YString("ModuleTest"), nullptr, YString());
    // The look and its font are declared before the module and the opener uses them, so they last
    // until both are gone.
    test::YTestStyle look;
    const std::unique_ptr<YFont> font = test::MakeFakeFont(8, 2, 5, 3);
    look.font = font.get();
    auto module = StartedModule();
    auto* opener = new YControl(module->GetRootControl(), YString("opener"));
    opener->windowLook = &look;
    opener->SetFlag(control_flags::kAutoSaveState, false);
    opener->InitTopLevelWindow(nullptr, YString("Opener"), 0, YPoint{100, 100}, YSize{300, 200}, false);
    OpenPresetBrowser(manager, opener, false);
    auto* browser = dynamic_cast<YPresetBrowser*>(manager.GetBrowserWindow());
    ASSERT_NE(browser, nullptr);
    // Checked before the module goes, because the same questions are asked afterwards and would
    // prove nothing if the browser had never been linked or had no native window.
    ASSERT_EQ(browser->GetModule(), module.get());
    ASSERT_TRUE(browser->HasFlag(control_flags::kNativeWindow));

    module.reset();
    EXPECT_TRUE(ForgotItsModule(*browser));
    EXPECT_FALSE(browser->HasFlag(control_flags::kNativeWindow));
    EXPECT_FALSE(browser->IsVisible());
    EXPECT_EQ(browser->GetOwnerClient(), nullptr);
    EXPECT_TRUE(ForgotItsModule(*opener));
    // The module's end detached the opener without deleting it, so the test has to. The browser
    // goes after it, and both are destroyed with no module left.
    delete opener;
    manager.DeleteBrowserWindow();
}

TEST_F(YWindowsModuleTest, ModulesWithEqualSettingsShareAStyleUntilOneAsksForItsOwn)
{
    auto first = StartedModule();
    auto second = StartedModule();
    YWindows* windows = YWindows::Get();
    YStyle* shared = first->GetStyle();
    // The second module finds a style that matches its settings and counts itself in, so the list
    // holds one style with two references.
    ASSERT_EQ(second->GetStyle(), shared);
    EXPECT_EQ(shared->GetReferenceCount().load(), 2);
    EXPECT_EQ(YSharedStyles::GetStyles().Count(), 1);

    // The windows of the style are prepared, then the first module gets a copy of its settings.
    // The window goes before the modules it links.
    auto window = std::make_unique<YControl>();
    window->SetModule(first.get());
    windows->AddWindow(window.get());
    // Written straight into the shared object, so both modules see 7 at once. The copy made next
    // must carry it over.
    SettingsStyleOf(*first)->mainColor = 7;
    // Without a definition this gives the module a style of its own with the current settings, and
    // the shared one loses a reference: 2 becomes 1 and 1.
    first->CreateStyle(nullptr);
    YStyle* unique = first->GetStyle();
    ASSERT_NE(unique, shared);
    EXPECT_EQ(second->GetStyle(), shared);
    EXPECT_EQ(unique->GetReferenceCount().load(), 1);
    EXPECT_EQ(shared->GetReferenceCount().load(), 1);
    EXPECT_EQ(SettingsStyleOf(*first)->mainColor, 7);
    EXPECT_EQ(SettingsStyleOf(*second)->mainColor, 7);
    EXPECT_EQ(unique->GetModule(), first.get());
    EXPECT_EQ(YSharedStyles::GetStyles().Count(), 2);
    // The hub's list holds a bare pointer, so the window is taken out before it is deleted.
    windows->RemoveFromWindowList(window.get());
    window.reset();

    // A style with one user is already unique.
    EXPECT_EQ(YSharedStyles::GetUniqueStyle(unique), unique);
    first.reset();
    second.reset();
    // Both the copy and the formerly shared style had one user left, so ending both modules
    // deletes two.
    EXPECT_EQ(stylesDestroyed, 2);
}

// The product's resource library carries the built-in style as a library of its own: the new
// style takes it over, the product's overrides merged into its index, and no settings file is read.
TEST_F(YWindowsModuleTest, TheBuiltInStyleLoadsFromItsOwnLibraryWithTheOverridesMerged)
{
    // The inner library is built first, because its finished bytes become the content of the
    // "ystyle" entry of the outer one.
    const std::vector<uint8_t> styleBytes = test::BuildResourceLibrary({{"style.xml", "<style/>", false}});
    const std::vector<uint8_t> productBytes =
        test::BuildResourceLibrary({{"ystyle", std::string(styleBytes.begin(), styleBytes.end()), true}});
    YResourceLibrary& shared = YSharedResources::Get().GetResourceLibrary();
    // The shared library belongs to the whole process. An entry left by another test would make
    // this one pass or fail for the wrong reason.
    ASSERT_FALSE(shared.HasResource(YString("ystyle")));
    YMemoryStream source;
    source.AttachBuffer(static_cast<const void*>(productBytes.data()), int64_t(productBytes.size()));
    shared.Load(source);
    {
        YWindowsModule module;
        module.SetDataFolderName(YString(kModuleFolder));
        // This file is bait: had it been read, the colour checked below would be 1 instead of 0.
        WriteSettings(module.GetStyleSettingsPath(true), "MainColor=\"1\"");
        YXMLNode definition(YTextRef("overrides"));
        definition.SetAttribute(YHashedName("Accent"), YVariant(int32_t(9)));
        module.StartGUI(&definition, nullptr, new YFakeNativeWindowSystem());

        YSettingsStyle* style = SettingsStyleOf(module);
        ASSERT_NE(style, nullptr);
        ASSERT_NE(style->resources, nullptr);
        EXPECT_TRUE(style->resources->HasResource(YString("style.xml")));
        // The override arrives as an attribute of the library itself, next to the resources it
        // brought along.
        ASSERT_TRUE(style->resources->HasAttribute(YHashedName("Accent")));
        EXPECT_EQ(style->resources->GetFoundAttribute().GetInt(), 9);
        EXPECT_EQ(style->GetReferenceCount().load(), 1);
        EXPECT_EQ(style->loads, 1);
        EXPECT_EQ(style->mainColor, 0);
        // No settings were applied at all: a style from the library gets its resources and one
        // Load, not ApplySettings.
        EXPECT_TRUE(styleLog.empty());
    }
    // Emptied once the module is gone, so that later tests don't find a built-in style in the
    // shared library.
    shared.Clear();
    EXPECT_EQ(stylesDestroyed, 1);
}

TEST_F(YWindowsModuleTest, WithoutAnyStyleTheGuiStartFailsWithOneWarningAndCanStartOver)
{
    SetStyleFactory(nullptr);
    auto module = std::make_unique<YWindowsModule>();
    try
    {
        module->StartGUI(nullptr, nullptr, new YFakeNativeWindowSystem());
        // Reached when the start does not throw, which must count as a failure.
        ADD_FAILURE() << "no style can be made";
    }
    catch (const YException& exception)
    {
        // Position 0 means that the message begins with this text. What follows it is left open.
        EXPECT_EQ(exception.GetMessage().FindNoCase(YString("No style couldn't be created."), 0), 0);
    }
    ASSERT_EQ(boxes.size(), 1u);
    // Searching backwards from position 0 is a test for the beginning of the string.
    EXPECT_EQ(boxes[0].rfind("Could not initialize the GUI subsystem.\n\nError: No style couldn't be created.", 0), 0u);
    // The failed start leaves neither a root nor a style behind, which is what lets the same
    // module start again below.
    EXPECT_EQ(module->GetRootControl(), nullptr);
    EXPECT_EQ(module->GetStyle(), nullptr);

    SetStyleFactory(&MakeSettingsStyle);
    module->StartGUI(nullptr, nullptr, nullptr);
    EXPECT_NE(module->GetRootControl(), nullptr);
    EXPECT_NE(module->GetStyle(), nullptr);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(YWindowsModuleTest, AGivenStyleIsCountedLinkedAndLoaded)
{
    auto module = std::make_unique<YWindowsModule>();
    auto* given = new YSettingsStyle();
    module->StartGUI(nullptr, given, new YFakeNativeWindowSystem());
    EXPECT_EQ(module->GetStyle(), given);
    // The module's reference is the only one, so a style passed in must not be deleted by the
    // caller as well.
    EXPECT_EQ(given->GetReferenceCount().load(), 1);
    EXPECT_EQ(given->GetModule(), module.get());
    EXPECT_EQ(given->loads, 1);
    // The given style keeps its own values, since no settings are applied to it.
    EXPECT_TRUE(styleLog.empty());
    // Closing the GUI releases the style at once, although the module object lives on until the
    // end of the test.
    module->CloseYWindows();
    EXPECT_EQ(module->GetStyle(), nullptr);
    EXPECT_EQ(module->GetRootControl(), nullptr);
    EXPECT_EQ(stylesDestroyed, 1);
}

// The module's own file wins when it is wanted and there; the shared file stands in otherwise,
// and only then are the product's overrides merged; without a file the overrides alone apply.
TEST_F(YWindowsModuleTest, StyleSettingsComeFromTheModulesFileTheSharedFileOrTheDefinition)
{
    struct Case
    {
        const char* name;
        bool ownFile;
        bool sharedFile;
        bool perModule;
        int32_t source;
        // The colour tells where the settings came from: 1 is written to the module's own file, 2
        // to the shared file, and 3 is the definition's override.
        int32_t color;
    };
    // In "shared instead of own" the file says 2 and the merged override turns it into 3. In
    // "shared wanted" nothing is merged, so 2 remains. Without a file the source reads as failed,
    // yet the override still gives 3.
    const Case cases[] = {
        {"own file", true, true, true, YWindowsModule::kSettingsFromModuleFile, 1},
        {"shared instead of own", false, true, true, YWindowsModule::kSettingsFromSharedFile, 3},
        {"shared wanted", true, true, false, YWindowsModule::kSettingsFromSharedFile, 2},
        {"no file", false, false, true, YWindowsModule::kSettingsFailed, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Files written for the previous case would otherwise be found by this one.
        RemoveSettingsFiles();
        YWindowsModule module;
        module.SetDataFolderName(YString(kModuleFolder));
        module.SetPerModuleSettings(c.perModule);
        if (c.ownFile)
            WriteSettings(module.GetStyleSettingsPath(true), "MainColor=\"1\"");
        if (c.sharedFile)
            WriteSettings(module.GetStyleSettingsPath(false), "MainColor=\"2\"");
        YXMLNode definition(YTextRef("StyleConfiguration"));
        definition.SetAttribute(YHashedName("MainColor"), YVariant(int32_t(3)));
        module.StartGUI(&definition, nullptr, new YFakeNativeWindowSystem());
        EXPECT_EQ(module.GetSettingsSource(), c.source);
        ASSERT_NE(SettingsStyleOf(module), nullptr);
        EXPECT_EQ(SettingsStyleOf(module)->mainColor, c.color);
    }
}

TEST_F(YWindowsModuleTest, SavedSettingsGoToTheChosenFile)
{
    auto module = StartedModule();
    SettingsStyleOf(*module)->mainColor = 5;
    // A module starts with settings of its own, so this first save goes to the module's file.
    // After the switch below, the same call writes the shared one.
    module->SaveStyleSettings(YWindowsModule::kSaveToCurrentChoice);
    module->SetPerModuleSettings(false);
    SettingsStyleOf(*module)->mainColor = 6;
    module->SaveStyleSettings(YWindowsModule::kSaveToCurrentChoice);

    // Both files are read after both saves, so 5 in the module's file also shows that the second
    // save left it alone.
    for (const auto& [perModule, color] : {std::pair{true, 5}, std::pair{false, 6}})
    {
        YXMLNode saved;
        YXMLNode::LoadFromFile(saved, module->GetStyleSettingsPath(perModule));
        EXPECT_EQ(saved.GetName(), YString("StyleConfiguration"));
        EXPECT_EQ(saved.GetAttributeString(YHashedName("Style"), YString()), YString("Custom"));
        ASSERT_TRUE(saved.HasAttribute(YHashedName("MainColor")));
        EXPECT_EQ(saved.GetFoundAttribute().GetInt(), color);
    }
}

TEST_F(YWindowsModuleTest, AWindowThatDoesNotFitShrinksTheStyleStepByStep)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        std::optional<double> resize;
        double displayScale;
        // The width is multiplied by the style's factor: 2000 is too wide at 1.0 but takes 1600 at
        // 0.8.
        int32_t windowWidth; // unscaled
        bool fits;
        std::vector<std::string> applied;
    };
    // The factor falls by 0.2 per step, down to 1.0 on a display scaled below 1.5 and down to 0.6
    // at 1.5. If the window is still too large, the style becomes Neon with default colours at the
    // factor reached. For 4000 at 0.6 that is 2400, still too wide, so the answer is false.
    const Case cases[] = {
        {"1.0, scale below 1.5: straight to Neon", 1.0, 1.0, 4000, false, {"apply Neon 1.0 defaults"}},
        {"1.0, scale 1.5", 1.0, 1.5, 4000, false, {"apply Custom 0.8", "apply Custom 0.6", "apply Neon 0.6 defaults"}},
        {"1.0, scale 1.5, fits at 0.8", 1.0, 1.5, 2000, true, {"apply Custom 0.8"}},
        {"1.2: one step", 1.2, 1.0, 1800, true, {"apply Custom 1.0"}},
        {"1.2: then Neon", 1.2, 1.0, 4000, false, {"apply Custom 1.0", "apply Neon 1.0 defaults"}},
        {"absent counts as 1.0", std::nullopt, 1.5, 4000, false,
         {"apply Custom 0.8", "apply Custom 0.6", "apply Neon 0.6 defaults"}},
        {"below 0.1 counts as 1.0", 0.05, 1.5, 40000, false,
         {"apply Custom 0.8", "apply Custom 0.6", "apply Neon 0.6 defaults"}},
        {"not a number counts as 1.0", nan, 1.5, 4000, false,
         {"apply Custom 0.8", "apply Custom 0.6", "apply Neon 0.6 defaults"}},
        {"infinite counts as 1.0", infinity, 1.5, 4000, false,
         {"apply Custom 0.8", "apply Custom 0.6", "apply Neon 0.6 defaults"}},
        // Beyond the largest factor a style takes (100), as the style's own load does: not a
        // step down from there, one at a time.
        {"above 100 counts as 1.0", 1000.0, 1.5, 4000, false,
         {"apply Custom 0.8", "apply Custom 0.6", "apply Neon 0.6 defaults"}},
        {"1e9 counts as 1.0", 1e9, 1.5, 4000, false,
         {"apply Custom 0.8", "apply Custom 0.6", "apply Neon 0.6 defaults"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto module = StartedModule(nullptr, c.displayScale);
        YSettingsStyle* style = SettingsStyleOf(*module);
        // Set directly instead of through ApplySettings, so the odd value reaches the fitting code
        // unchanged and nothing is logged.
        style->resize = c.resize;
        // Works out by hand the scale that goes with the factor: outside 0.1 to 100, or not
        // finite, it counts as 1.0.
        style->scale = c.resize.has_value() && std::isfinite(*c.resize) && *c.resize >= 0.1 && *c.resize <= 100.0
                           ? *c.resize
                           : 1.0;
        // Declared after the module it links to, so it is destroyed before it.
        YControl window;
        window.SetModule(module.get());
        window.minimalClientSize = YSize{c.windowWidth, 300};
        // Starting the module logged the settings it applied, and these are not part of the steps
        // compared below.
        styleLog.clear();
        EXPECT_EQ(module->EnsureWindowFitsTheScreen(&window, false, 0, 0), c.fits);
        EXPECT_EQ(styleLog, c.applied);
        // The third argument was false, so the shrunken style stays in memory and no file is
        // written.
        EXPECT_FALSE(std::filesystem::exists(FsPath(module->GetStyleSettingsPath(true))));
    }
}

TEST_F(YWindowsModuleTest, APluginWindowPlacedForAHostIsFittedToTheScreenWithRoomForTheHostsTitle)
{
    struct Case
    {
        const char* name;
        // Each of these three flags can forbid the fitting by itself. The first case sets them
        // all, and each later one clears a single flag.
        bool mayFitScreen;
        bool allowStyleChange;
        bool moduleFits;
        std::vector<std::string> applied;
    };
    // 1500 x 840 at the style's 1.2 is 1800 x 1008: inside the 1920 x 1040 work area, but not
    // with the 50 pixels left below for the host's frame. At 1.0 it fits.
    const Case cases[] = {
        {"fitted", true, true, true, {"apply Custom 1.0"}},
        {"an attached child's window", false, true, true, {}},
        {"style changes not allowed", true, false, true, {}},
        {"the module does not fit its windows", true, true, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The first case saves a shrunken style. Left in place, that file would make the next
        // case's check for a missing file fail.
        RemoveSettingsFiles();
        auto module = StartedModule();
        module->SetFitsWindowsToScreen(c.moduleFits);
        YSettingsStyle* style = SettingsStyleOf(*module);
        // Factor and scale are set together, because the fitting steps down from the first while
        // the window's size follows the second.
        style->resize = 1.2;
        style->scale = 1.2;
        YPluginWindow window(module->GetRootControl(), YString("Editor"), nullptr);
        window.SetFlag(control_flags::kAutoSaveState, false);
        window.minimalClientSize = YSize{1500, 840};
        styleLog.clear();
        window.PlaceForHost(c.mayFitScreen, c.allowStyleChange);
        EXPECT_EQ(styleLog, c.applied);
        // A style shrunk for a host's window is kept for the next opening.
        EXPECT_EQ(std::filesystem::exists(FsPath(module->GetStyleSettingsPath(true))), !c.applied.empty());
        // Placed for a host, the window is a window frame that leaves Esc to the host.
        EXPECT_EQ(window.controlType, YPluginWindow::kFrameKindWindow);
        EXPECT_FALSE(window.HasFlag(control_flags::kCloseOnEscape));
    }
}

TEST_F(YWindowsModuleTest, AWindowThatFitsLeavesTheStyleAndTheFileAlone)
{
    auto module = StartedModule();
    auto second = StartedModule();
    YStyle* shared = module->GetStyle();
    YControl window;
    window.SetModule(module.get());
    window.minimalClientSize = YSize{1900, 1000};
    styleLog.clear();
    // With the margins added the window takes exactly 1920 x 1040, the whole work area, and that
    // still counts as fitting.
    EXPECT_TRUE(module->EnsureWindowFitsTheScreen(&window, true, 20, 40));
    EXPECT_TRUE(styleLog.empty());
    EXPECT_EQ(module->GetStyle(), shared);
    EXPECT_EQ(shared->GetReferenceCount().load(), 2);
    EXPECT_FALSE(std::filesystem::exists(FsPath(module->GetStyleSettingsPath(true))));

    // Too wide by one pixel of margin: the shared style is copied for this module, which then
    // shrinks its own copy alone and saves it.
    YSettingsStyle* before = SettingsStyleOf(*module);
    // Both modules still share this object, so the second one sees 1.2 as well, and only the copy
    // made below separates them.
    before->resize = 1.2;
    before->scale = 1.2;
    // At 1.2 the width comes to 2160 and does not fit 1920. One step down to 1.0 gives 1800, which
    // does.
    window.minimalClientSize = YSize{1800, 800};
    EXPECT_TRUE(module->EnsureWindowFitsTheScreen(&window, true, 0, 0));
    // The copy takes the shared settings first.
    EXPECT_EQ(styleLog, (std::vector<std::string>{"apply Custom 1.2", "apply Custom 1.0"}));
    EXPECT_NE(module->GetStyle(), shared);
    EXPECT_EQ(second->GetStyle(), shared);
    // The second module is now the sole user of the old style, which keeps its factor of 1.2.
    EXPECT_EQ(shared->GetReferenceCount().load(), 1);
    YXMLNode saved;
    YXMLNode::LoadFromFile(saved, module->GetStyleSettingsPath(true));
    ASSERT_TRUE(saved.HasAttribute(YHashedName("Resize")));
    // The file holds the factor after the step, so the next start opens at the size that fitted.
    EXPECT_DOUBLE_EQ(saved.GetFoundAttribute().GetDouble(), 1.0);
}

} // namespace windows_module_test
