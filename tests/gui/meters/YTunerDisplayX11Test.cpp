#include "gui/plugin/YSkinTunerElement.h"

#include "gui/YSkinTestSupport.h"
#include "dsp/analysis/YTunerAnalysis.h"
#include "gui/meters/YTunerSettingsWindow.h"
#include "gui/plugin/YSkinEditor.h"
#include "gui/standard/buttons/YCheckBox.h"
#include "gui/standard/buttons/YKnob.h"
#include "gui/standard/containers/YSwitcher.h"
#include "gui/standard/buttons/YValueButton.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "plugin/PluginTestSupport.h"
#include "plugin/editor/YEditorFeeds.h"
#include "plugin/configuration/YPluginDefinition.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>

// X11 last: its macros (None, Bool, Status) would rename names in the headers above.
#include "gui/YX11TestInput.h"

#include <cmath>
#include <string>

namespace corvale
{
namespace tuner_display_x11_test
{

namespace cf = control_flags;

constexpr unsigned int kRightButton = 3;

// A skin editor of a skin of its own (the product's has no tuner) with one tuner element at the
// window's origin, hosted over the X11 service at (600, 500) with a started GUI module, for a
// plug-in at 48 kHz on a temporary data root.
class YTunerDisplayX11Test : public test::YX11HostedWindowFixture
{
protected:
    void SetUp() override
    {
        YX11HostedWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        plugin.Initialize();
        plugin.SetHostSampleRate(48000.0);
        plugin.Setup();
        images.Add("plugin", test::PlainPicture(200, 120, 0xFF000000u));
        test::ParseSkin(definition.root,
                        "<plugin><control type='tuner' source='1' pos='0,0' size='200,100' notes='40,45'/></plugin>");
        editor = new YSkinEditor(&root, YString("TunerSkin"), &plugin, &definition);
        editor->SetImageSource(images.Source());
        PrepareWindow(editor);
        editor->Build(nullptr);
        editor->size = YSize{200, 120};
        tuner = dynamic_cast<YSkinTunerElement*>(editor->GetElementRecords().at(0).control);
        ASSERT_NE(tuner, nullptr);
        ASSERT_TRUE(OpenHosted());
        ASSERT_TRUE(Pump([&] { return service->IsVisible(editor); }));
    }
    YTunerAnalysis& Analysis() { return GetTunerFeed(definition, 0)->analysis; }

    test::DataRootSandbox sandbox{"tuner_x11"};
    test::TestPlugin plugin;
    YPluginDefinition definition;
    test::YSkinTestImages images;
    YSkinEditor* editor = nullptr;
    YSkinTunerElement* tuner = nullptr;
};

TEST_F(YTunerDisplayX11Test, ARightClickOpensOneSettingsWindowWhosePresetReachesBothAnalysersAndALeftClickSwitches)
{
    YTunerAnalysis& analysis = Analysis();
    ASSERT_EQ(tuner->GetSettings(), &analysis.settings);
    EXPECT_EQ(analysis.tuner.sampleRate, 48000.0);

    // A left click switches the tuner off, a second one on again.
    ASSERT_TRUE(analysis.settings.TunerEnabled.load());
    test::ClickX11At(650, 530);
    EXPECT_TRUE(Pump([&] { return !analysis.settings.TunerEnabled.load(); }));
    EXPECT_FALSE(tuner->IsDisplayEnabled());
    test::ClickX11At(650, 530);
    EXPECT_TRUE(Pump([&] { return analysis.settings.TunerEnabled.load(); }));

    // A right click opens the settings window with its controls.
    test::ClickX11At(700, 560, kRightButton);
    ASSERT_TRUE(Pump([&] {
        return tuner->GetSettingsWindow() != nullptr && service->IsVisible(tuner->GetSettingsWindow());
    }));
    YTunerSettingsWindow* window = tuner->GetSettingsWindow();
    EXPECT_EQ(window->GetCaptionText(), YString("Tuner settings"));
    ASSERT_NE(window->GetBaseFrequencyKnob(), nullptr);
    EXPECT_EQ(window->GetModeSwitcher()->GetName(), YString("PitchDetectionMode"));
    EXPECT_EQ(window->GetAccuracyBox()->GetName(), YString("HighAccuracy"));
    for (int32_t slot = 0; slot < 8; ++slot)
        ASSERT_NE(window->GetNoteButton(slot), nullptr);
    // The skin's notes reached the record and the window shows them.
    EXPECT_EQ(window->GetNoteButton(1)->GetValue()->GetText(), YString("45 (A2)"));

    // A second right click shows the same window: there is one.
    test::ClickX11At(700, 560, kRightButton);
    EXPECT_TRUE(Pump([&] { return service->IsVisible(window); }));
    EXPECT_EQ(tuner->GetSettingsWindow(), window);

    // A preset loaded there reaches the detector (its transform) and the tuner (its targets).
    YPitchDetectionSettings stored;
    stored.BaseFrequency.store(445.0);
    stored.HighAccuracy.store(false);
    stored.Notes[0].store(45);
    YXMLNode preset;
    YStoreContext storing(1, &preset);
    stored.Store(storing);
    EXPECT_EQ(analysis.detector.GetSize(), 4096);
    ASSERT_TRUE(window->presets.LoadPresetNode(preset));
    EXPECT_EQ(analysis.detector.GetSize(), 16384);
    EXPECT_NEAR(analysis.tuner.targets[0].load(), 445.0 * std::exp2((45 - 69) / 12.0), 1e-9);
    EXPECT_EQ(window->GetNoteButton(0)->GetValue()->GetText(), YString("45 (A2)"));
}

} // namespace tuner_display_x11_test
} // namespace corvale
