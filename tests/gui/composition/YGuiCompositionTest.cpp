#include "gui/composition/YGuiComposition.h"

#include "gui/YDefinitionTestSupport.h"
#include "core/YException.h"
#include "dsp/analysis/YSpectrumAnalyzer.h"
#include "eq/YEqualizerDisplay.h"
#include "gui/analyzer/YSpectrumAnalyzerItems.h"
#include "gui/composition/YGuiElementTypes.h"
#include "gui/composition/YGuiPluginDialogs.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/controls/YDefinitionReader.h"
#include "gui/definitions/YGuiDefinitionTypes.h"
#include "gui/dialogs/YBaseStyleConfiguration.h"
#include "gui/graphs/effects/YTapsGraphView.h"
#include "gui/graphs/equalizer/YEqualizerGraphItems.h"
#include "gui/presets/YPresetBrowser.h"
#include "gui/standard/buttons/YValueControl.h"
#include "gui/standard/buttons/YValueControlPopups.h"
#include "gui/standard/edits/YStandardValuePopups.h"
#include "gui/standard/lists/YPresetManagerControls.h"
#include "gui/styles/YStyleSettingsPresets.h"
#include "gui/styles/YTexturedStyle.h"
#include "io/xml/YXMLNode.h"
#include "platform/FileDialog.h"
#include "plugin/editor/YPluginDialogs.h"
#include "plugin/parameters/YNumberProperty.h"
#include "plugin/parameters/YTapsGraphDisplay.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace corvale
{
namespace gui_composition_test
{

// Puts the foreign hook in place of the installed one, which must be the GUI's; a second call of
// the start-up then keeps the foreign one, and the installed one goes back.
template <typename Hook, typename Set, typename IsTheGuis>
void CheckInstalledOnce(const char* name, Set set, Hook foreign, IsTheGuis isTheGuis)
{
    SCOPED_TRACE(name);
    const Hook installed = set(foreign);
    EXPECT_TRUE(isTheGuis(installed));
    InstallGuiComposition();
    EXPECT_EQ(set(installed), foreign);
}

// Builds a check for hooks that are objects: it passes when the installed object is of the given
// class. A null hook fails it too, because dynamic_cast of null gives null.
template <typename Object>
auto IsA()
{
    return [](const auto* installed) { return dynamic_cast<const Object*>(installed) != nullptr; };
}

// Builds a check for hooks that are plain functions, which are recognised by comparing their
// addresses.
template <typename Hook>
auto Is(Hook expected)
{
    return [expected](Hook installed) { return installed == expected; };
}

// Adds nothing to its base, because the tests use the object for its address and don't call it.
// The same holds for the plug-in dialogs below.
class NoBoxes final : public YControlDialogs
{
};
class NoPluginDialogs final : public YPluginDialogs
{
};
// The overrides exist so that the class can be instantiated. The check compares the object's
// address and doesn't call them.
class NoPopups final : public YValueControlPopups
{
public:
    bool EnterValueAsText(YValueControl&, bool) override { return false; }
    void ShowValueMenu(YValueControl&) override {}
    void ShowContextMenu(YValueControl&, YPoint) override {}
    YPopupMenu* GetLastMenu(const YValueControl&) override { return nullptr; }
};
class NoReader final : public YDefinitionReader
{
public:
    void ReadControl(YControl&, const YXMLNode&) override {}
};
class NoClipboard final : public YPresetClipboard
{
public:
    void CopyDocument(const YXMLNode&, bool) override {}
    void PasteDocument(YXMLNode&) override {}
    bool IsAltHeld(void*) override { return false; }
};

// The test run's start-up installed every hook of the GUI, each the GUI's own; a second start-up
// installs none of them again over one installed since.
TEST(YGuiCompositionTest, TheStartUpInstallsEveryHookOnceAndASecondOneKeepsWhatWasInstalledSince)
{
    NoReader reader;
    CheckInstalledOnce<YDefinitionReader*>("definition reader", &SetDefinitionReader, &reader,
                                           [](YDefinitionReader* installed) { return installed != nullptr; });
    CheckInstalledOnce<YGuiDefinitionTypesFiller>("element table", &SetGuiDefinitionTypesFiller,
                                                  [](YControlTypeRegistry&) {}, Is(&RegisterGuiDefinitionTypes));
    CheckInstalledOnce<YStyleSettingsPanelMaker>("style settings panel", &SetStyleSettingsPanelMaker,
                                                 [](YControl*, YStyle&) -> YControl* { return nullptr; },
                                                 Is(&CreateStyleSettingsPanel));
    CheckInstalledOnce<YStyleSettingsPresets::ListSource>(
        "colour schemes", &YStyleSettingsPresets::SetListSource, [](const YString&, YXMLNode&) {},
        Is(&YStyleSettingsPresets::ReadIndexList));
    NoPopups popups;
    CheckInstalledOnce<YValueControlPopups*>("value popups", &SetValueControlPopups, &popups,
                                             IsA<YStandardValuePopups>());
    CheckInstalledOnce<YPresetBrowserOpener>("preset browser", &SetPresetBrowserOpener,
                                             [](YPresetManager&, YControl*, bool) {}, Is(&OpenPresetBrowserWindow));
    NoBoxes boxes;
    CheckInstalledOnce<YControlDialogs*>("message boxes", &SetControlDialogs, &boxes, IsA<YGuiControlDialogs>());
    NoPluginDialogs pluginDialogs;
    CheckInstalledOnce<YPluginDialogs*>("plug-in dialogs", &SetPluginDialogs, &pluginDialogs,
                                        IsA<YGuiPluginDialogs>());
    CheckInstalledOnce<YPresetNameDialog>("preset naming", &SetPresetNameDialog,
                                          [](YString&, YString&, void*) { return false; }, Is(&ShowPresetNameDialog));
    CheckInstalledOnce<YPresetsMenuRunner>("presets menu", &SetPresetsMenuRunner,
                                           [](void*, const YStringArray&, bool, YPresetManager*) { return -1; },
                                           Is(&RunPresetsMenu));
    NoClipboard clipboard;
    CheckInstalledOnce<YPresetClipboard*>("clipboard", &SetPresetClipboard, &clipboard,
                                          [](YPresetClipboard* installed) { return installed != nullptr; });
    CheckInstalledOnce<YTapsGraphDisplayFactory>("taps graph view", &SetTapsGraphDisplayFactory,
                                                 [](YTapPoint*, int32_t, int32_t) -> YTapsGraphDisplay* {
                                                     return nullptr;
                                                 },
                                                 Is(&YTapsGraphView::Create));
    CheckInstalledOnce<YEqualizerDisplayFactory>(
        "equalizer display",
        [](YEqualizerDisplayFactory factory) {
            // This setter is not used for its result, so the current factory is read before the
            // new one is set. That gives the wrapper the same "replace and return the previous"
            // form as the other setters.
            const YEqualizerDisplayFactory installed = GetEqualizerDisplayFactory();
            SetEqualizerDisplayFactory(factory);
            return installed;
        },
        [](YIntegratedEqualizer&) -> std::unique_ptr<YEqualizerDisplay> { return nullptr; },
        Is(&YEqualizerGraphItems::Create));
    CheckInstalledOnce<YSpectrumAnalyzerDisplayFactory>(
        "analyzer display", &SetSpectrumAnalyzerDisplayFactory,
        [](YSpectrumAnalyzer&) -> YSpectrumAnalyzerDisplay* { return nullptr; },
        [](YSpectrumAnalyzerDisplayFactory installed) {
            // The factory is judged by what it makes, not by its address: it is called with a real
            // analyzer and the display's class is checked. A missing factory yields null and so
            // fails the check.
            YSpectrumAnalyzer analyzer;
            // The display belongs to the caller, so the unique_ptr deletes it, and it goes before
            // the analyzer it was made for.
            const std::unique_ptr<YSpectrumAnalyzerDisplay> made(installed != nullptr ? installed(analyzer) : nullptr);
            return dynamic_cast<YSpectrumAnalyzerItems*>(made.get()) != nullptr;
        });

    // The system file dialog's provider is the file selection window; the test's own stays.
    bool asked = false;
    platform::FileDialogProvider installed =
        platform::SetFileDialogProvider([&](platform::FileDialogRecord&, bool) { return asked = true; });
    EXPECT_TRUE(bool(installed));
    InstallGuiComposition();
    // The request needs a buffer for the file name, and maxFile states its length of 4 characters.
    char16_t file[4] = {};
    platform::FileDialogRecord record;
    record.structSize = platform::kFileDialogRecordSize;
    record.file = file;
    record.maxFile = 4;
    EXPECT_TRUE(platform::GetOpenFileName(record));
    EXPECT_TRUE(asked);
    platform::SetFileDialogProvider(std::move(installed));
}

// What a room asks of a hook of the GUI that is not installed fails with a text naming the hook,
// as the element table does, instead of quietly doing nothing.
TEST(YGuiCompositionTest, AMissingHookFailsNamingIt)
{
    // The controls, the style and the manager are declared ahead of the cases, whose lambdas refer
    // to them and must not outlive them.
    YControl root;
    root.SetFlag(control_flags::kWindowContainer, true);
    YControl window(&root, YString("window"));
    YXMLNode definition;
    test::ParseDefinitionText(definition, "<window id=\"top\" sizex=\"40\"/>");
    YNumberProperty value;
    YValueControl valueControl(&window, YString("value"), &value, false);
    YTexturedStyle style;
    YPresetTarget target;
    YPresetManager manager;
    manager.SetTarget(&target, YString("CompositionTest"), nullptr, YString());

    struct Case
    {
        const char* message;
        // Takes the hook away and answers how to put it back.
        std::function<std::function<void()>()> remove;
        // Makes the call that needs the hook. It runs while the hook is taken out and is expected
        // to throw.
        std::function<void()> ask;
    };
    // Each message is both the label of its case and the exact text expected, so rewording an
    // exception means changing it here as well.
    const Case cases[] = {
        {"The GUI definition reader is not installed.",
         [] {
             // The previous hook is captured by value, because the restoring function runs after
             // this lambda has returned.
             YDefinitionReader* kept = SetDefinitionReader(nullptr);
             return [kept] { SetDefinitionReader(kept); };
         },
         [&] {
             YControl read(&root, YString("read"));
             read.LoadDefinition(definition);
         }},
        {"The GUI message boxes are not installed.",
         [] {
             YControlDialogs* kept = SetControlDialogs(nullptr);
             return [kept] { SetControlDialogs(kept); };
         },
         [&] { ShowErrorMessage(&window, YSharedCaption("Broken", 0)); }},
        {"The value control popups are not installed.",
         [] {
             YValueControlPopups* kept = SetValueControlPopups(nullptr);
             return [kept] { SetValueControlPopups(kept); };
         },
         [&] { valueControl.ShowContextMenu(YPoint{2, 2}); }},
        {"The style settings panel is not installed.",
         [] {
             const YStyleSettingsPanelMaker kept = SetStyleSettingsPanelMaker(nullptr);
             return [kept] { SetStyleSettingsPanelMaker(kept); };
         },
         [&] { delete style.CreateSettingsWindow(&window); }},
        {"The preset browser is not installed.",
         [] {
             const YPresetBrowserOpener kept = SetPresetBrowserOpener(nullptr);
             return [kept] { SetPresetBrowserOpener(kept); };
         },
         [&] { OpenPresetBrowser(manager, &window, false); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        const std::function<void()> restore = c.remove();
        // This text stays if nothing is thrown, so the comparison below then fails with a readable
        // reason instead of an empty string.
        std::string message = "<nothing raised>";
        try
        {
            c.ask();
        }
        catch (const YException& error)
        {
            const std::u16string text = error.GetMessage().ToU16String();
            // Copies the text one UTF-16 unit per char, which is exact for these messages because
            // they are plain ASCII.
            message.assign(text.begin(), text.end());
        }
        // The hook goes back before the comparison, so the next case starts with all hooks in
        // place whatever the result.
        restore();
        EXPECT_EQ(message, c.message);
    }
}

} // namespace gui_composition_test
} // namespace corvale
