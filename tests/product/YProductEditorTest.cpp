#include "ProductTestSupport.h"

#include "core/values/YValueText.h"
#include "gui/YDejaVuFontTest.h"
#include "gui/YFakeNativeWindowSystem.h"
#include "gui/YTestDisplay.h"
#include "gui/plugin/YEditorControlLink.h"
#include "gui/fonts/YFont.h"
#include "gui/composition/YWindowsModule.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/plugin/YSkinEditor.h"
#include "gui/plugin/YSkinEditorSettingsMenu.h"
#include "gui/presets/YPresetBrowser.h"
#include "gui/skin/YSkinImageButton.h"
#include "gui/skin/YSkinKnob.h"
#include "gui/skin/YSkinPresetBox.h"
#include "gui/skin/YSkinText.h"
#include "gui/standard/buttons/YValueControl.h"
#include "gui/standard/containers/YPiano.h"
#include "gui/standard/edits/YNoteFrequencyPopup.h"
#include "gui/standard/edits/YValueTextEntry.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "gui/standard/lists/YPresetManagerControls.h"
#include "gui/windows/YWindows.h"
#include "io/xml/YXMLNode.h"
#include "plugin/configuration/YPresetManagerPluginGroupBase.h"
#include "plugin/modular/YSubPluginSlot.h"
#include "plugin/multiparameters/YMultiParameter.h"
#include "plugin/parameters/YSwitchParameter.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace corvale
{
namespace product_editor_test
{

// The product's editor on the test run's data root, whose fonts folder gets DejaVu Sans (the
// style's texts need a face).
class YProductEditorTest : public testing::Test
{
protected:
    void SetUp() override { test::InstallDejaVuTestFonts(); }
};

TEST_F(YProductEditorTest, TheEditorIsTheDescriptorsSkinOverTheProductImages)
{
    test::ProductRig rig;
    YProductPlugin& product = *rig.product;
    ASSERT_TRUE(product.MayOpenEditor());
    ASSERT_TRUE(product.CreateEditor());
    auto* editor = dynamic_cast<YSkinEditor*>(product.GetEditorWindow());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetName(), product.GetIdentifierText(1));
    // The background "plugin" is the design size; the first window shows it at the skin scale.
    const YSize design = editor->GetDesignSize();
    EXPECT_EQ(design, (YSize{2048, 1160}));
    EXPECT_EQ(editor->size.width, int32_t(std::lround(design.width * editor->GetSkinScaleX())));
    // Laying it out stores the editor size the product keeps with its state.
    editor->LayoutWindow();
    EXPECT_EQ(product.storedEditorWidth, editor->size.width);
    // Every element sits at its design place times the element scale.
    const double k = editor->GetElementScale();
    for (const YSkinElementRecord& record : editor->GetElementRecords())
    {
        SCOPED_TRACE(test::Plain(record.control->GetName()));
        EXPECT_EQ(record.control->position.x, int32_t(std::nearbyint(record.rect.left * k)));
        EXPECT_EQ(record.control->position.y, int32_t(std::nearbyint(record.rect.top * k)));
    }
    product.DestroyPluginWindow();
    EXPECT_EQ(product.GetEditorWindow(), nullptr);
}

TEST_F(YProductEditorTest, EveryControlOfTheDescriptorIsAnElementBoundToItsTarget)
{
    // The rebuild stores the layout index in the global configuration.
    test::DataRootSandbox sandbox("product_editor");
    test::InstallDejaVuTestFonts();
    test::ProductRig rig;
    YProductPlugin& product = *rig.product;
    ASSERT_TRUE(product.CreateEditor());
    auto* editor = dynamic_cast<YSkinEditor*>(product.GetEditorWindow());
    ASSERT_NE(editor, nullptr);
    const YXMLNode& descriptor = product.GetDefinition().root;
    std::vector<const YXMLNode*> controls;
    YXMLSubItemIterator each(descriptor, YTextRef("control"));
    while (each.Next())
        controls.push_back(each.GetCurrent());
    ASSERT_EQ(editor->GetElementRecords().size(), controls.size());
    std::vector<int32_t> elementsOf(size_t(product.GetMultiParameterCount()), 0);
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const YString target = controls[i]->GetAttributeString(YHashedName("target"), YString());
        SCOPED_TRACE(test::Plain(target));
        YControl* element = editor->GetElementRecords()[i].control;
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->GetParent(), editor);
        const int32_t number = ParseLeadingDecimal(target);
        if (number >= 1)
        {
            // A multiparameter element is one of its multiparameter's editor controls.
            ASSERT_LE(number, product.GetMultiParameterCount());
            const YMultiParameter& multiParameter = *product.GetMultiParameter(number - 1);
            YParameterControl* link = &YEditorControlLink::For(*element);
            bool listed = false;
            for (int32_t k = 0; k < multiParameter.editorControls.Count(); ++k)
                listed = listed || multiParameter.editorControls[k] == link;
            EXPECT_TRUE(listed);
            ++elementsOf[size_t(number - 1)];
        }
        else if (target == "bypass" && dynamic_cast<YSkinText*>(element) == nullptr)
        {
            // The switch and the LED edit the bypass; its caption only explains it.
            EXPECT_EQ(YPluginWindow::GetBoundParameter(element), &product.bypass);
        }
    }
    // A rebuild makes the same elements again and leaves no multiparameter with the old ones.
    const size_t count = editor->GetElementRecords().size();
    editor->Rebuild();
    EXPECT_EQ(editor->GetElementRecords().size(), count);
    for (int32_t k = 0; k < product.GetMultiParameterCount(); ++k)
        EXPECT_EQ(product.GetMultiParameter(k)->editorControls.Count(), elementsOf[size_t(k)]) << k;
    product.DestroyPluginWindow();
}

// F1 (and the right click's Help) over the function buttons and over the captions the background
// paints beside the bypass, "12 bit" and "Mode" finds a control with the help of what it names;
// there only the window was found, without help, and the buttons had none. Every help text reads
// on after its name with a blank ("Modeenables" was one word).
TEST_F(YProductEditorTest, ButtonsAndCaptionsAnswerF1WithTheHelpOfWhatTheyName)
{
    test::ProductRig rig;
    YProductPlugin& product = *rig.product;
    ASSERT_TRUE(product.CreateEditor());
    auto* editor = dynamic_cast<YSkinEditor*>(product.GetEditorWindow());
    ASSERT_NE(editor, nullptr);
    editor->LayoutWindow();
    const double k = editor->GetElementScale();
    struct Case
    {
        const char* what;
        int32_t x, y; // design pixels: a caption's middle, or inside a button
        const char* name;
    };
    const Case cases[] = {
        {"Bypass caption", 1827, 490, "Bypass"}, {"12 bit caption", 1827, 685, "12 bit"},
        {"Mode caption", 760, 187, "Mode"},      {"A", 288, 25, "A and B"},
        {"B", 348, 25, "A and B"},               {"copy", 430, 25, "Copy"},
        {"undo", 512, 25, "Undo"},               {"redo", 572, 25, "Redo"},
        {"previous preset", 727, 27, "Previous preset"}, {"next preset", 1288, 27, "Next preset"},
        {"bypass switch", 1827, 432, "Bypass"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        YControl* found =
            editor->FindDeepestChildAt(YPoint{int32_t(std::lround(c.x * k)), int32_t(std::lround(c.y * k))}, false);
        ASSERT_NE(found, nullptr);
        EXPECT_NE(found, editor);
        const std::string help = test::Plain(found->help);
        EXPECT_EQ(help.rfind(std::string("<name>") + c.name + "</name> ", 0), 0u) << help;
    }
    for (int32_t i = 0; i < product.GetMultiParameterCount(); ++i)
    {
        const std::string help = test::Plain(product.GetMultiParameter(i)->GetDescription());
        SCOPED_TRACE(help);
        const size_t end = help.find("</name>");
        if (end != std::string::npos && end + 7 < help.size())
        {
            EXPECT_EQ(help[end + 7], ' ');
        }
    }
    product.DestroyPluginWindow();
}

// The pixel height and width of a text in a skin text block laid out at a scale.
struct ShownText
{
    std::string text;
    double pixels = 0.0;
    int32_t width = 0;
};

ShownText Measure(YSkinTextStyle& style, double scale, const YString& text)
{
    style.UpdateFont(scale, scale);
    const YString shown = style.PrepareText(text);
    const double pixels = style.font.GetFace() != nullptr ? style.font.GetFace()->GetSize() : 0.0;
    return ShownText{test::Plain(shown), pixels, style.font.GetTextWidth(shown)};
}

// The size steps the settings menu offers, from its entries' captions ("NN%").
std::vector<int32_t> OfferedSizeSteps(YSkinEditor& editor)
{
    YPopupMenu menu(&editor, YString());
    std::vector<YMultiParameter*> switches;
    BuildSkinEditorSettingsMenu(menu, editor, switches);
    std::vector<int32_t> percents;
    for (int32_t i = 0; i < menu.GetMenuItems().GetCount(); ++i)
    {
        const std::string caption = test::Plain(menu.GetListItem(i)->caption.GetText());
        if (!caption.empty() && caption.back() == '%' && caption.find(' ') == std::string::npos)
            percents.push_back(std::atoi(caption.c_str()));
    }
    return percents;
}

// The editor's control that shows the macro's value (the last such element), or null.
YValueControl* FindMacroControl(YSkinEditor& editor, YMultiParameter& macro)
{
    YValueControl* control = nullptr;
    for (const YSkinElementRecord& record : editor.GetElementRecords())
    {
        auto* candidate = dynamic_cast<YValueControl*>(record.control);
        if (candidate != nullptr && candidate->GetValue(false) == &macro.value.property)
            control = candidate;
    }
    return control;
}

// The value entry of "Hipass" and of "Lowpass" offers the note panel at every value of the
// control, "Off" included (the high-pass's bottom, the low-pass's top): the panel goes with the
// frequency the control sets, not with the text its value shows. Before, "Off" opened the plain
// entry.
TEST_F(YProductEditorTest, TheFilterMacrosValueEntryOffersTheNotePanelAtEveryValueOffIncluded)
{
    constexpr int32_t kHipass = 13, kLowpass = 14;
    // The entries open on a scripted window service: the test needs no display.
    RegisterProductKinds();
    YWindowsModule holder;
    YWindows::Get()->EnsureNativeWindowSystem(new test::YFakeNativeWindowSystem());
    test::ProductRig rig;
    YProductPlugin& product = *rig.product;
    ASSERT_TRUE(product.CreateEditor());
    auto* editor = dynamic_cast<YSkinEditor*>(product.GetEditorWindow());
    ASSERT_NE(editor, nullptr);
    editor->LayoutWindow();
    for (const int32_t index : {kHipass, kLowpass})
    {
        YMultiParameter& macro = *product.GetMultiParameter(index);
        SCOPED_TRACE(test::Plain(YString(macro.name)));
        YValueControl* control = FindMacroControl(*editor, macro);
        ASSERT_NE(control, nullptr);
        for (const double value : {0.0, 0.5, 1.0})
        {
            rig.SetMacro(index, value);
            const std::string shown = test::Plain(macro.value.property.FormatValue());
            SCOPED_TRACE(shown);
            // The end that shows "Off": the high-pass's bottom, the low-pass's top.
            EXPECT_EQ(shown == "Off", index == kHipass ? value == 0.0 : value == 1.0);
            YValueTextEntry entry(*control, false);
            EXPECT_NE(dynamic_cast<YNoteFrequencyPopup*>(entry.GetValuePanel()), nullptr);
        }
    }
    product.DestroyPluginWindow();
}

// "Hipass" at its bottom and "Lowpass" at its top show "Off": the value entry the control opens
// (as a double click does) shows a note panel at that end's frequency (20 Hz, 20 kHz), marking
// the nearest key inside the control's range and showing the keys there (the low-pass's above
// its bottom, 284.4 Hz; the high-pass's below its top); Ok without a key keeps the control at
// "Off", and the marked key keeps it near that end. Before, "Off" stood for the lowest
// frequency: the low-pass's panel marked C-1 and showed C-1 to C2, and its key set the low-pass
// to its bottom, 284.4 Hz.
TEST_F(YProductEditorTest, TheFilterMacrosNotePanelAtOffOpensAtTheEndWhereTheControlStands)
{
    constexpr int32_t kHipass = 13, kLowpass = 14;
    RegisterProductKinds();
    YWindowsModule holder;
    auto* fake = new test::YFakeNativeWindowSystem();
    YWindows::Get()->EnsureNativeWindowSystem(fake);
    test::ProductRig rig;
    YProductPlugin& product = *rig.product;
    ASSERT_TRUE(product.CreateEditor());
    auto* editor = dynamic_cast<YSkinEditor*>(product.GetEditorWindow());
    ASSERT_NE(editor, nullptr);
    editor->SetFlag(control_flags::kNativeWindow, true);
    editor->LayoutWindow();
    const auto keyFrequency = [](double key) { return 440.0 * std::exp2((key - 69.0) / 12.0); };
    struct Case
    {
        int32_t index;
        double off; // the control's position at "Off"
        int32_t key; // the key marked: G9 (12.5 kHz) below 20 kHz, E0 (20.6 Hz) above 20 Hz
    };
    for (const Case& c : {Case{kLowpass, 1.0, 127}, Case{kHipass, 0.0, 16}})
    {
        YMultiParameter& macro = *product.GetMultiParameter(c.index);
        SCOPED_TRACE(test::Plain(YString(macro.name)));
        YValueControl* control = FindMacroControl(*editor, macro);
        ASSERT_NE(control, nullptr);
        // The control's other end in hertz, as it shows it.
        rig.SetMacro(c.index, 1.0 - c.off);
        const double otherEnd = ParseFrequencyText(macro.value.property.FormatValue());
        rig.SetMacro(c.index, c.off);
        ASSERT_EQ(test::Plain(macro.value.property.FormatValue()), "Off");

        for (const bool strikeKey : {false, true})
        {
            SCOPED_TRACE(strikeKey ? "the marked key, then Ok" : "Ok");
            bool shown = false;
            fake->modalScript = [&](YControl* running) {
                auto* entry = dynamic_cast<YValueTextEntry*>(running);
                ASSERT_NE(entry, nullptr);
                running->LayoutWindow();
                auto* panel = dynamic_cast<YNoteFrequencyPopup*>(entry->GetValuePanel());
                ASSERT_NE(panel, nullptr);
                shown = true;
                EXPECT_NEAR(panel->GetFrequency(), c.off > 0.5 ? 20000.0 : 20.0, 1e-6);
                YPiano* piano = panel->GetPiano();
                EXPECT_EQ(piano->GetSelectedKey(), c.key);
                // The keys shown: the marked one among keys of the control's range.
                const double keyWidth = double(piano->GetKeyboardWidth()) / 128.0;
                const double first = piano->GetScrollInUse() / keyWidth;
                const double last = first + double(piano->GetVisibleWidth()) / piano->GetZoom() / keyWidth;
                EXPECT_GT(last - first, 12.0);
                EXPECT_LE(first, c.key);
                EXPECT_GE(last, c.key + 1.0);
                if (c.off > 0.5)
                    EXPECT_GE(keyFrequency(first), otherEnd) << "keys from " << keyFrequency(first) << " Hz";
                else
                    EXPECT_LE(keyFrequency(last), otherEnd) << "keys up to " << keyFrequency(last) << " Hz";
                if (strikeKey)
                    panel->OnPianoKey();
                running->CloseWindow(1);
            };
            control->EnterValueAsText(false);
            fake->modalScript = nullptr;
            EXPECT_TRUE(shown);
            if (strikeKey)
                EXPECT_NEAR(macro.value.property.GetNormalized(), c.off, 0.2)
                    << test::Plain(macro.value.property.FormatValue());
            else
                EXPECT_EQ(test::Plain(macro.value.property.FormatValue()), "Off");
        }
    }
    product.DestroyPluginWindow();
}

// The settings menu offers 50% to 200%. From 75% on the skin's texts are legible: the preset
// name, the ducking displays and the knobs' values (shown while a knob is dragged) are at least 9
// pixels high; at every size they fit inside their boxes, at the least and the most value they
// show. At 50% the texts are as small as the skin makes them: the user's choice of a compact
// editor.
TEST_F(YProductEditorTest, EveryOfferedSizeKeepsTheSkinsTextsInsideTheirBoxes)
{
    constexpr double kLeastLegiblePixels = 9.0;
    constexpr int32_t kLeastLegibleStep = 75;
    // The software drawer's texts: no OpenGL driver is loaded for the editor.
    const int32_t savedOpenGL = GetGPUSettings().enableOpenGL.load();
    GetGPUSettings().enableOpenGL = 0;
    // The skin's faces (Roboto) from the system's font folder.
    test::DataRootSandbox sandbox("product_editor_sizes");
    std::filesystem::create_directories(std::filesystem::path(std::getenv("CORVALE_DATA_ROOT")) / "usr/share");
    std::filesystem::create_directory_symlink("/usr/share/fonts",
                                              std::filesystem::path(std::getenv("CORVALE_DATA_ROOT")) / "usr/share/fonts");
    ReleaseFontCaches();
    test::ProductRig rig;
    YProductPlugin& product = *rig.product;
    ASSERT_TRUE(product.CreateEditor());
    auto* editor = dynamic_cast<YSkinEditor*>(product.GetEditorWindow());
    ASSERT_NE(editor, nullptr);
    const std::vector<int32_t> percents = OfferedSizeSteps(*editor);
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents, (std::vector<int32_t>{50, 75, 100, 150, 200}));
    const YSize design = editor->GetDesignSize();
    for (const int32_t percent : percents)
    {
        SCOPED_TRACE(percent);
        editor->SetChosenSize(YSize{int32_t(std::lround(design.width * percent * 0.005)),
                                    int32_t(std::lround(design.height * percent * 0.005))});
        editor->LayoutWindow();
        // 200% is fitted to the private server's 1920 x 1080 screen.
        ASSERT_GE(editor->GetElementScale(), std::min(percent * 0.005, 0.85) - 0.001);
        int32_t checked = 0;
        for (const YSkinElementRecord& record : editor->GetElementRecords())
        {
            YControl* element = record.control;
            const double scale = editor->GetElementScale();
            int32_t room = element->size.width;
            std::vector<ShownText> texts;
            if (auto* units = dynamic_cast<YSkinImageButton*>(element); units != nullptr && units->valueSource != nullptr)
            {
                for (const double value : {0.0, 1.0})
                {
                    units->valueSource->SetNormalizedValue(value);
                    units->valueSource->ApplyNormalizedValue(value);
                    texts.push_back(Measure(units->textStyle, scale, units->valueSource->GetValueText()));
                }
            }
            else if (auto* knob = dynamic_cast<YSkinKnob*>(element);
                     knob != nullptr && knob->unitsInside && knob->GetValue() != nullptr)
            {
                // A knob's value shows over the knob and the well around it, which the
                // background draws 8 design pixels wider on either side.
                room += int32_t(std::lround(2 * 8 * scale));
                for (const double value : {0.0, 1.0})
                    texts.push_back(Measure(knob->textStyle, scale, knob->GetValue()->FormatNormalized(value)));
            }
            else if (auto* presets = dynamic_cast<YSkinPresetBox*>(element))
                texts.push_back(Measure(presets->textStyle, scale, presets->GetShownText()));
            for (const ShownText& text : texts)
            {
                SCOPED_TRACE(text.text);
                if (percent >= kLeastLegibleStep)
                {
                    EXPECT_GE(text.pixels, kLeastLegiblePixels);
                }
                EXPECT_LE(text.width, room);
                ++checked;
            }
        }
        // The preset box, the two ducking displays and the thirteen knobs, each at both ends.
        EXPECT_EQ(checked, 1 + 2 * 2 + 13 * 2);
    }
    product.DestroyPluginWindow();
    GetGPUSettings().enableOpenGL = savedOpenGL;
}

// A browser that notes, as it goes, whether it was still a window of its GUI module.
bool browserEnded = false;
bool browserServedAtItsEnd = false;

class NotingBrowser final : public YPresetBrowser
{
public:
    using YPresetBrowser::YPresetBrowser;
    ~NotingBrowser() override
    {
        browserEnded = true;
        browserServedAtItsEnd = GetModule() != nullptr;
    }
};

void OpenNotingBrowser(YPresetManager& manager, YControl* openingControl, bool)
{
    auto browser = std::make_unique<NotingBrowser>(manager, openingControl);
    YPresetBrowser* shown = browser.get();
    manager.SetBrowserWindow(std::move(browser));
    shown->ShowWindow();
}

// The preset manager of the first preset group among the processors' section heads.
YPresetManager* FirstPresetGroupManager(YProductPlugin& product)
{
    for (int32_t p = 0; p < product.GetProcessorCount(); ++p)
    {
        YAudioPlugin* processor = product.GetProcessor(p)->GetPlugin();
        for (int32_t i = 0; processor != nullptr && i < processor->GetParameterCount(); ++i)
            if (auto* head = dynamic_cast<YSwitchParameter*>(processor->GetParameter(i)))
                if (auto* group = dynamic_cast<YPresetManagerPluginGroupBase*>(head->presetGroup.get()))
                    return &group->GetManager();
    }
    return nullptr;
}

// A processor's preset group owns the browser window it opened, a window of the GUI module: the
// plug-in holding the GUI last deletes it while the module still serves it, and only then lets
// the GUI go, also when it is deleted without the host's shutdown before.
TEST_F(YProductEditorTest, APresetGroupsBrowserGoesBeforeTheGuiThePluginHolds)
{
    // The browser is shown on the display, which stays open to the run's end (alone, the driver's
    // blocks kept when the last connection closed would be reported as leaks).
    std::string reason;
    ASSERT_TRUE(test::KeepTestDisplay(reason)) << "this test shows a window and needs an X display (" << reason << ")";
    browserEnded = false;
    browserServedAtItsEnd = false;
    RegisterProductKinds();
    auto product = std::make_unique<YProductPlugin>(test::ProductRecord());
    product->Initialize();
    // The GUI's start installs the GUI's hooks: the noting browser's opener goes in after.
    ASSERT_TRUE(product->CreateEditor());
    const YPresetBrowserOpener previous = SetPresetBrowserOpener(&OpenNotingBrowser);
    auto* editor = dynamic_cast<YControl*>(product->GetEditorWindow());
    YPresetManager* manager = FirstPresetGroupManager(*product);
    if (editor != nullptr && manager != nullptr)
        OpenPresetBrowser(*manager, editor, false);
    SetPresetBrowserOpener(previous);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(dynamic_cast<NotingBrowser*>(manager->GetBrowserWindow()), nullptr);
    product.reset();
    EXPECT_TRUE(browserEnded);
    EXPECT_TRUE(browserServedAtItsEnd);
}

} // namespace product_editor_test
} // namespace corvale
