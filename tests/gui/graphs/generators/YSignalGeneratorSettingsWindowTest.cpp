/*
 * Drives the signal generator's settings window through sample loading, sample clearing, harmonic
 * knobs and presets, and checks the effects on the generator and on the dependent controls. Each
 * file choice is scripted before the call that opens the file window. Generator state and control
 * enabling change at once, while the window's change notification stays queued until Deliver runs,
 * so the tests compare the counter after delivery.
 */
#include "gui/graphs/generators/YSignalGeneratorSettingsWindow.h"

#include "gui/YFileSelectionTestSupport.h"
#include "generators/YSignalGenerator.h"
#include "gui/controls/YButton.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YFileSelector.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

namespace corvale
{
namespace signal_generator_settings_window_test
{

// A settings window over a generator with two custom-sample controls; the file window opens in
// the fixture's folder and the test picks the file.
class YSignalGeneratorSettingsWindowTest : public test::YFileSelectionFixture
{
protected:
    YSignalGeneratorSettingsWindowTest()
    {
        settings = new YSignalGeneratorSettingsWindow(window, YString("Settings"), &generator);
        settings->browseRoot = Root();
        for (const char* name : {"SampleDepth", "SampleGain"})
        {
            auto* control = new YControl(settings, YString(name));
            // Starting disabled means that an enabled control later in a test can only be the
            // result of a successful load.
            control->SetEnabled(false);
            settings->customSampleControls.Add(control);
        }
        settings->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { ++changes; });
        std::vector<int16_t> ramp(1000);
        // The factor is about 2 pi / 1000, so the 1000 samples hold one sine period with its peak
        // of 16000 at i = 250.
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = int16_t(std::lround(16000.0 * std::sin(double(i) * 0.0062832)));
        std::ofstream(base / "shape.wav", std::ios::binary) << test::WaveBytes(ramp);
        // The file exists and carries the RIFF and WAVE tags, so loading it fails on its content
        // and not on a missing file.
        std::ofstream(base / "broken.wav", std::ios::binary) << "RIFF....WAVEjunk";
    }
    // Must come before the call that opens the file window, as it only arranges the choice for the
    // next run.
    void Pick(const char* name) { PickFileInNextRun(name, &shownTitle); }
    bool Enabled(int32_t i) const { return settings->customSampleControls[i]->IsEnabled(); }

    YSignalGenerator generator;
    YSignalGeneratorSettingsWindow* settings = nullptr;
    int32_t changes = 0;
    std::string shownTitle;
};

TEST_F(YSignalGeneratorSettingsWindowTest, LoadingAndClearingACustomSampleEnableItsControlsAndQueueTheChange)
{
    Pick("shape.wav");
    settings->OnLoadSample();
    EXPECT_EQ(shownTitle, "Load a custom sample");
    EXPECT_TRUE(generator.hasCustomSample);
    // The peak lies a quarter of the way through the period, and 16000 / 32768 is about 0.488 of
    // full scale.
    EXPECT_NEAR(generator.GetCustomSample()[2048], 16000.0f / 32768.0f, 0.01f) << "the period stretched over the table";
    EXPECT_TRUE(Enabled(0));
    EXPECT_TRUE(Enabled(1));
    EXPECT_EQ(changes, 0) << "queued";
    Deliver();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(dialogs.errors.empty());

    settings->OnClearSample();
    EXPECT_FALSE(generator.hasCustomSample);
    EXPECT_FALSE(Enabled(0)) << "disabled at once";
    Deliver();
    EXPECT_EQ(changes, 2);
}

TEST_F(YSignalGeneratorSettingsWindowTest, ErrorsAreShownInABoxAndChangeNothing)
{
    Pick("shape.wav");
    settings->OnLoadSample();
    Deliver();
    // A sample value from the good load, compared later to show that the failed load left the
    // table untouched.
    const float kept = generator.GetCustomSample()[100];

    Pick("broken.wav");
    settings->OnLoadSample();
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0], "Error loading file \"" + test::Utf8(Path("broken.wav")) + "\".");
    EXPECT_TRUE(generator.hasCustomSample);
    EXPECT_EQ(generator.GetCustomSample()[100], kept);
    EXPECT_TRUE(Enabled(0));
    // A cancelled choice changes nothing either.
    modalActions.push_back([](YControl* running) { static_cast<YFileSelectionWindow*>(running)->GetCancelButton()->Click(); });
    settings->OnLoadSample();
    Deliver();
    // The one change is that of the first load; the delivery just before would have exposed one
    // queued by the failed or the cancelled attempt.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dialogs.errors.size(), 1u);
}

TEST_F(YSignalGeneratorSettingsWindowTest, HarmonicKnobsRunTheLevelOrPhaseEventAndPresetsCarryTheShape)
{
    std::vector<std::string> seen;
    for (const auto setting : {YSignalGenerator::kIndexedHarmonicLevels, YSignalGenerator::kIndexedHarmonicPhases})
        generator.indexedSettingChanged[setting].Subscribe(this, [&seen, setting](const YSignalGeneratorSettingPayload& p) {
            seen.push_back((setting == YSignalGenerator::kIndexedHarmonicLevels ? "level " : "phase ") +
                           std::to_string(p.index));
        });
    // Even tags announce a level and odd tags a phase, with the harmonic index tag / 2: tag 4
    // gives level 2 and tag 13 gives phase 6. Tags 14 and -1 lie outside the range and announce
    // nothing.
    for (const int32_t tag : {0, 1, 4, 13, 14, -1})
        settings->OnHarmonicKnob(tag);
    EXPECT_EQ(seen, (std::vector<std::string>{"level 0", "phase 0", "level 2", "phase 6"}));

    generator.editedShape.Skew = 0.25;
    YXMLNode preset("Preset");
    ASSERT_TRUE(settings->SavePreset(preset, 0, nullptr, true, YString("Skewed")));
    // Skew and the custom sample now both differ from the saved preset, so loading it has to
    // restore the one and remove the other.
    generator.editedShape.Skew = 0.0;
    Pick("shape.wav");
    settings->OnLoadSample();
    Deliver();
    // Taken after the delivery, so the sample load's own notification is not counted below.
    const int32_t before = changes;
    EXPECT_TRUE(settings->LoadPreset(preset));
    EXPECT_DOUBLE_EQ(generator.editedShape.Skew, 0.25);
    EXPECT_DOUBLE_EQ(generator.renderingShape.Skew, 0.25) << "committed";
    EXPECT_FALSE(generator.hasCustomSample) << "the preset had none";
    EXPECT_FALSE(Enabled(0));
    Deliver();
    // Restoring the shape and dropping the sample together announce a single change.
    EXPECT_EQ(changes, before + 1);
}

} // namespace signal_generator_settings_window_test
} // namespace corvale
