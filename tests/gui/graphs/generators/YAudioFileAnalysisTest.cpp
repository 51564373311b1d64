/*
 * Tests how an audio file picked by the user becomes a sample in the panel, an extracted period
 * and harmonics in the generator, and a report on screen. The fixture builds the panel by hand,
 * writes real files to disk and counts the owner's change events. Each test then calls the panel's
 * handlers directly and compares three places that must agree: the panel's sample, the generator's
 * state and the visibility of the controls. A dialog choice has to be prepared with Pick before
 * OnAnalyseFile is called, and queued generator events arrive only after Deliver.
 */
#include "gui/graphs/generators/YAudioFileAnalysis.h"

#include "gui/YFileSelectionTestSupport.h"
#include "audiofiles/YSampleBuffer.h"
#include "core/numbers/YRandomGenerator.h"
#include "generators/YSignalGenerator.h"
#include "gui/controls/YButton.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/standard/edits/YEdit.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <vector>

namespace corvale
{
namespace audio_file_analysis_test
{

// An analysis panel of a harmonics generator window with both displays, the report, the report
// control and two sample-only controls; "tone.wav" holds a 441 Hz sine (100 samples a period).
class YAudioFileAnalysisTest : public test::YFileSelectionFixture
{
protected:
    YAudioFileAnalysisTest()
    {
        owner = new YControl(window, YString("HarmonicsGenerator"));
        // Subscribed before the panel exists, so the count covers each change the panel reports to
        // its owner from the start.
        owner->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { ++ownerChanges; });
        panel = new YAudioFileAnalysis(owner, YString("Analysis"), &generator, owner);
        panel->browseRoot = Root();
        panel->sampleDisplay = new YGraphEditor(panel, YString("Sample"));
        panel->periodDisplay = new YGraphEditor(panel, YString("Period"));
        panel->reportEdit = new YEdit(panel, YString("Report"), YString(), false);
        panel->reportControl = new YControl(panel, YString("ReportLabel"));
        panel->sampleOnlyControls[0] = new YControl(panel, YString("Averaging"));
        panel->sampleOnlyControls[1] = new YControl(panel, YString("SamplePosition"));
        // 20000 samples at 100 a period make 200 whole periods. The peak of 20000, first reached
        // at i = 25, stays within the int16_t limit of 32767.
        std::vector<int16_t> tone(20000);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = int16_t(std::lround(20000.0 * std::sin(6.283185307179586 * double(i) / 100.0)));
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before a test can open it.
        std::ofstream(base / "tone.wav", std::ios::binary) << test::WaveBytes(tone);
        // Carries the RIFF and WAVE tags but only junk after them, so the load has to fail on the
        // content and not because the file is absent.
        std::ofstream(base / "broken.wav", std::ios::binary) << "RIFF....WAVEjunk";
    }
    void Pick(const char* name) { PickFileInNextRun(name, &shownTitle); }
    // Whether every sample-only control shows.
    bool SampleShown() const
    {
        return panel->sampleDisplay->IsVisible() && panel->periodDisplay->IsVisible() &&
               panel->reportEdit->IsVisible() && panel->sampleOnlyControls[0]->IsVisible() &&
               panel->sampleOnlyControls[1]->IsVisible();
    }
    // Not the negation of SampleShown: with only some of the controls visible both return false,
    // so a half-updated panel fails either check.
    bool SampleHidden() const
    {
        return !panel->sampleDisplay->IsVisible() && !panel->periodDisplay->IsVisible() &&
               !panel->reportEdit->IsVisible() && !panel->sampleOnlyControls[0]->IsVisible() &&
               !panel->sampleOnlyControls[1]->IsVisible();
    }

    YSignalGenerator generator;
    YControl* owner = nullptr;
    YAudioFileAnalysis* panel = nullptr;
    // A running total within one test, so later expectations include the earlier events.
    int32_t ownerChanges = 0;
    std::string shownTitle;
};

TEST_F(YAudioFileAnalysisTest, LoadingAFileAnalysesItAndShowsTheSampleThePeriodAndTheReport)
{
    panel->UpdateState();
    EXPECT_TRUE(SampleHidden());
    EXPECT_FALSE(panel->reportControl->IsVisible());

    Pick("tone.wav");
    panel->OnAnalyseFile();
    EXPECT_EQ(shownTitle, "Analyse audio file");
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(generator.SampleFilePath, Path("tone.wav"));
    EXPECT_EQ(panel->GetSample().GetLength(), 20000);
    EXPECT_TRUE(generator.SampleAvailable) << test::Utf8(generator.GetStatusText());
    EXPECT_GT(generator.GetExtractedPeriod().GetLength(), 0);
    EXPECT_TRUE(SampleShown());
    EXPECT_TRUE(panel->reportControl->IsVisible());
    EXPECT_EQ(panel->reportEdit->GetText(), generator.GetStatusText());
    EXPECT_FALSE(generator.GetStatusText().IsEmpty());
    // Compares addresses, not contents: the graphs must point at the live sample and period, so a
    // new analysis reaches them without another assignment.
    EXPECT_EQ(panel->sampleGraph.GetSample(), &panel->GetSample());
    EXPECT_EQ(panel->periodGraph.GetSample(), &generator.GetExtractedPeriod());
    EXPECT_EQ(ownerChanges, 1) << "the owner's change event runs at once";

    // A changed analysis setting analyses again; a generator control refreshes.
    generator.SamplePosition = 0.5;
    // Counts deliveries of the generator's own queued event, which is separate from the owner's
    // immediate one.
    int32_t announced = 0;
    generator.changedEvent.Subscribe(this, [&announced](const YSignalGeneratorEventPayload&) { ++announced; });
    panel->OnAnalysisChange();
    panel->OnGeneratorChange();
    // One event from the load and one from each of the two handlers: 1 + 2 = 3.
    EXPECT_EQ(ownerChanges, 3);
    EXPECT_EQ(generator.changedEvent.GetPendingCount(), 1) << "one queued announcement at a time";
    // Two handler calls left a single pending entry, so running the queue announces once.
    Deliver();
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(generator.SampleAvailable);

    // Errors show in a box and leave the loaded file and its analysis alone.
    Pick("broken.wav");
    // The earlier load stays in place as the reference: path, length, visibility and event count
    // must all be as before the failure.
    panel->OnAnalyseFile();
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0], "Error loading file \"" + test::Utf8(Path("broken.wav")) + "\".");
    EXPECT_EQ(generator.SampleFilePath, Path("tone.wav"));
    EXPECT_EQ(panel->GetSample().GetLength(), 20000);
    EXPECT_TRUE(SampleShown());
    EXPECT_EQ(ownerChanges, 3);
}

TEST_F(YAudioFileAnalysisTest, APresetReloadsItsFileOnlyWhenItIsStillARegularFileAndStaysSilentOtherwise)
{
    Pick("tone.wav");
    panel->OnAnalyseFile();
    generator.editedHarmonics.Slope = -0.5;
    YXMLNode preset("Preset");
    ASSERT_TRUE(panel->SavePreset(preset, 0, nullptr, true, YString("Analysed")));
    // Taken after the analysis and the preset save, as the reference value for each reload below.
    const float harmonic = generator.editedHarmonics.magnitudes[3];

    // Randomising clears the sample.
    panel->RandomizePreset();
    EXPECT_TRUE(SampleHidden());
    EXPECT_EQ(panel->GetSample().GetLength(), 0);

    // Restores both the stored slope and, by reading the file again, the 20000 samples that
    // randomising dropped.
    EXPECT_TRUE(panel->LoadPreset(preset));
    EXPECT_DOUBLE_EQ(generator.editedHarmonics.Slope, -0.5);
    EXPECT_EQ(panel->GetSample().GetLength(), 20000);
    EXPECT_TRUE(SampleShown());
    EXPECT_FLOAT_EQ(generator.editedHarmonics.magnitudes[3], harmonic);

    // The file moved, or the stored path names a folder or a pipe: no sample, no message, the
    // harmonics as the stored settings give them.
    std::filesystem::rename(base / "tone.wav", base / "moved.wav");
    // Opening a pipe for reading normally blocks until a writer appears, so a loader that opened
    // it without checking the file type would hang here.
    ASSERT_EQ(mkfifo((base / "pipe.wav").c_str(), 0600), 0);
    for (const YString& stored : {Path("tone.wav"), Root(), Path("pipe.wav")})
    {
        SCOPED_TRACE(test::Utf8(stored));
        // Replaces just the path in the same preset. The harmonic settings stay as saved, which is
        // why the magnitude must still match although no sample loads.
        preset.SetAttribute(YHashedName("SampleFilePath"), YVariant(stored));
        EXPECT_TRUE(panel->LoadPreset(preset));
        EXPECT_EQ(panel->GetSample().GetLength(), 0);
        EXPECT_TRUE(SampleHidden());
        EXPECT_FLOAT_EQ(generator.editedHarmonics.magnitudes[3], harmonic);
    }
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(YAudioFileAnalysisTest, NewSeedsFollowTheSharedRandomSequence)
{
    // A fixed state makes the seeds predictable: Step is applied to the same number below to
    // compute what each call should have drawn.
    YRandomGenerator::SetState(12345);
    panel->OnNewSeed();
    const uint64_t first = generator.Seed;
    panel->OnNewSeed();
    const uint64_t second = generator.Seed;
    const uint64_t state1 = YRandomGenerator::Step(12345);
    // The seed is the new generator state without its low 16 bits.
    EXPECT_EQ(first, state1 >> 16);
    EXPECT_EQ(second, YRandomGenerator::Step(state1) >> 16);
    EXPECT_NE(first, second);
    // Two calls must leave the shared state exactly two steps on; an extra draw would shift the
    // sequence for its other users.
    EXPECT_EQ(YRandomGenerator::GetState(), YRandomGenerator::Step(state1)) << "one draw each";
    EXPECT_EQ(ownerChanges, 2);
}

} // namespace audio_file_analysis_test
} // namespace corvale
