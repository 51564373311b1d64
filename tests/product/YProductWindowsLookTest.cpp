#include "ProductTestSupport.h"

#include "gui/YBuiltInStyleTestSupport.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCaption.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/dialogs/YEditDialog.h"
#include "gui/dialogs/YFileListBox.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/dialogs/YPresetsPopup.h"
#include "gui/dialogs/YSystemFileDialog.h"
#include "gui/presets/YPresetBrowser.h"
#include "gui/plugin/YSkinEditor.h"
#include "gui/skin/YSkinPresetBox.h"
#include "gui/standard/buttons/YSkinValueControl.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "gui/standard/lists/YPresetManagerControls.h"
#include "gui/standard/edits/YTempoSyncPopup.h"
#include "gui/standard/edits/YValueTextEntry.h"
#include "gui/styles/YStyle.h"
#include "gui/windows/YWindows.h"
#include "gui/composition/YWindowsModule.h"
#include "io/files/YFile.h"
#include "io/files/YPath.h"
#include "io/streams/YFileStream.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace corvale
{
namespace product_windows_look_test
{

// The preset browser's target: loading a preset changes nothing.
class BrowserTarget : public YPresetTarget
{
public:
    bool LoadPreset(YXMLNode&) override { return true; }
};

// The product's editor on a scripted window service: the windows it opens run their modal loops
// through the service's script, which draws them; modeless ones are drawn once shown.
class YProductWindowsLookTest : public testing::Test
{
protected:
    // The product's kinds and resource library are registered before anything starts the
    // framework, as the product's start-up does: the first start loads the shared resources for
    // the process, and a library loaded empty then stays empty for the product's editor (a built-in
    // style rig that finds it empty empties it again).
    void SetUp() override
    {
        RegisterProductKinds();
        test::InstallStyleTestFonts();
    }

    // The first control of the type in the tree, depth first.
    template <typename Kind>
    static Kind* Find(YControl& root)
    {
        if (auto* found = dynamic_cast<Kind*>(&root))
            return found;
        for (YControl* child : root.GetChildren())
            if (Kind* found = Find<Kind>(*child))
                return found;
        return nullptr;
    }
};

// The windows the editor opens draw in the skin's palette, the one the built-in style defines:
// the product's theme colours say the same as the style's own definition.
TEST_F(YProductWindowsLookTest, TheProductsWindowsWearTheBuiltInStylesPalette)
{
    // The built-in style as the GUI module loads it without the product.
    uint32_t builtIn[4] = {};
    {
        test::BuiltInStyleRig rig;
        for (int32_t i = 0; i < 4; ++i)
            builtIn[i] = rig.Style().GetMainColor(i);
    }
    test::ProductRig rig;
    ASSERT_TRUE(rig.product->CreateEditor());
    auto* editor = dynamic_cast<YControl*>(rig.product->GetEditorWindow());
    ASSERT_NE(editor, nullptr);
    auto* style = dynamic_cast<YStyle*>(editor->GetLook());
    ASSERT_NE(style, nullptr);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(style->GetMainColor(i), builtIn[i]) << "main colour " << i;
    // Dark panels, light text, a bright accent.
    EXPECT_LT(test::ContrastRatio(style->GetMainColor(0), 0xFF000000u), 1.5);
    EXPECT_GE(test::ContrastRatio(style->GetTableColor(0), style->GetMainColor(0)), 7.0);
    EXPECT_GE(test::ContrastRatio(style->GetMainColor(3), style->GetMainColor(0)), 4.5);
    rig.product->DestroyPluginWindow();
}

// Every text of every window the editor opens stands at a contrast ratio of at least 4.5:1
// against what is behind it (the text pixel that stands out most from the pixel it covered), at
// display scales 1 and 2: the value entry with its tempo grid, "Create new preset", the file
// window, the help box, a message box, the Question box of an existing file, "Presets", the
// settings menu, the one-item Help menu, the knob menu, the presets menu and the preset browser
// (its folders' counts included).
TEST_F(YProductWindowsLookTest, EveryTextOfEveryWindowTheEditorOpensReadsAtFourAndAHalfToOne)
{
    const test::DataRootSandbox sandbox("product_windows_look");
    test::InstallStyleTestFonts();
    for (const double scale : {1.0, 2.0})
    {
        SCOPED_TRACE(testing::Message() << "display scale " << scale);
        // A module of the test's own keeps the hub (and its scripted service) while the product's
        // GUI starts and ends; the product's resources are registered before it starts.
        RegisterProductKinds();
        YWindowsModule holder;
        auto* fake = new test::YFakeNativeWindowSystem();
        fake->displayScale = scale;
        YWindows::Get()->EnsureNativeWindowSystem(fake);
        test::ProductRig rig;
        test::WarningRecorder warnings;
        ASSERT_TRUE(rig.product->CreateEditor()) << (warnings.shown.empty() ? "" : warnings.shown[0]);
        auto* editor = dynamic_cast<YSkinEditor*>(rig.product->GetEditorWindow());
        ASSERT_NE(editor, nullptr);
        editor->SetFlag(control_flags::kNativeWindow, true);
        editor->LayoutWindow();

        std::map<std::string, std::vector<test::TextContrastDrawer::Text>> measured;
        std::string opening;
        const auto measure = [&](YControl& window) {
            window.LayoutWindow();
            measured[opening] = test::DrawAndMeasureTexts(window);
        };
        fake->modalScript = [&](YControl* running) {
            measure(*running);
            running->CloseWindow(2);
        };
        const auto open = [&](const char* name, const std::function<void()>& how) {
            opening = name;
            how();
            EXPECT_EQ(measured.count(name), 1u) << name << " did not open";
        };

        YSkinValueControl* knob = nullptr;
        for (YControl* control = editor->FindDeepestChildAt(YPoint{editor->size.width * 324 / 2048,
                                                                 editor->size.height * 416 / 1160},
                                                          true);
             control != nullptr && knob == nullptr; control = control->GetParent())
            knob = dynamic_cast<YSkinValueControl*>(control);
        ASSERT_NE(knob, nullptr);
        open("value entry", [&] { knob->EnterValueAsText(false); });
        open("knob menu", [&] {
            knob->ShowContextMenu(YPoint{knob->size.width / 2, knob->size.height / 2});
            ASSERT_NE(knob->GetLastMenu(), nullptr);
            measure(*knob->GetLastMenu());
            knob->GetLastMenu()->CloseWindow(2);
        });
        open("settings menu", [&] { editor->ShowSettingsMenu(); });
        open("help box", [&] { editor->ShowHelpFor(knob); });
        open("Help menu", [&] {
            // A control with a help text and no menu of its own: the mode selector.
            YControl* selector = editor->FindDeepestChildAt(
                YPoint{editor->size.width * 915 / 2048, editor->size.height * 187 / 1160}, true);
            ASSERT_NE(selector, nullptr);
            while (selector != nullptr && !selector->ShowHelpMenu(YPoint{2, 2}))
                selector = selector->GetParent();
        });
        open("file window", [&] {
            YString path;
            ShowSystemFileDialog(path, editor, 1, YString("Save screenshot"), nullptr);
        });
        open("message box", [&] {
            ShowErrorMessage(editor, YSharedCaption("Could not write the file.", 0x18), YString());
        });
        open("Question box", [&] {
            AskQuestion(editor,
                        MakeMarkupCaption(YString("Are you sure you want to rewrite the file?<p><p singleline=1><cred>"
                                                  "/home/user/Documents/Screenshot.png</cred>")),
                        false, YString());
        });
        open("presets menu", [&] {
            YStringArray captions;
            captions.Add(YString("Bright plate"));
            captions.Add(YString("Dark hall"));
            RunPresetsMenu(editor, captions, true);
        });
        auto* box = Find<YSkinPresetBox>(*editor);
        ASSERT_NE(box, nullptr);
        open("Presets", [&] {
            box->OnClick(0);
            ASSERT_NE(box->GetPopup(), nullptr);
            measure(*box->GetPopup());
        });
        open("Create new preset", [&] {
            // The preset list's "New" button.
            YButton* add = nullptr;
            for (YControl* child : box->GetPopup()->GetPresetList()->GetChildren())
                if (auto* button = dynamic_cast<YButton*>(child); button != nullptr && button->GetName() == "New")
                    add = button;
            ASSERT_NE(add, nullptr);
            add->Click();
        });
        box->OnClick(0);
        // The preset browser over an index with folders, whose captions carry their counts.
        BrowserTarget target;
        YPresetManager manager;
        open("Preset browser", [&] {
            manager.SetTarget(&target, YString("LookBrowser"), nullptr, YString());
            const YString index = manager.GetIndexPath(false);
            YFile::CreatePath(GetParentPath(index));
            std::string text = "<?xml version=\"1.0\"?>\n<LookBrowserpresets>";
            for (const char* folder : {"Ambience", "Halls", "Rooms"})
            {
                text += std::string("<Directory Name=\"") + folder + "\">";
                for (int32_t i = 1; i <= 6; ++i)
                    text += std::string("<preset name=\"") + folder + " " + std::to_string(i) + "\" info=\"A preset\"/>";
                text += "</Directory>";
            }
            text += "</LookBrowserpresets>\n";
            YFileStream(index, YFileStream::kWrite | YFileStream::kCreate).Write(text.data(), int32_t(text.size()));
            OpenPresetBrowserWindow(manager, editor, false);
            auto* browser = dynamic_cast<YControl*>(manager.GetBrowserWindow());
            ASSERT_NE(browser, nullptr);
            measure(*browser);
            manager.DeleteBrowserWindow();
        });
        fake->modalScript = nullptr;

        for (const auto& [window, texts] : measured)
        {
            SCOPED_TRACE(window);
            EXPECT_FALSE(texts.empty()) << "no text drawn";
            for (const auto& text : texts)
                EXPECT_GE(text.ratio, 4.5) << "\"" << text.what << "\" at " << text.rect.left << "," << text.rect.top
                                           << ": " << std::hex << text.ink << " on " << text.behind;
        }
        rig.product->DestroyPluginWindow();
    }
}

} // namespace product_windows_look_test
} // namespace corvale
