#include "gui/graphs/envelopes/YSampleLevelAnalyzer.h"

#include "gui/YFileSelectionTestSupport.h"
#include "dsp/envelopes/YEnvelopePoint.h"
#include "dsp/envelopes/YEnvelope.h"
#include "gui/controls/YButton.h"
#include "gui/dialogs/YFileListBox.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/graphs/envelopes/YEnvelopeGraph.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/standard/buttons/YKnob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace corvale
{
namespace sample_level_analyzer_test
{

// A 16-bit mono PCM WAV file of the samples at the rate.
void WriteWave(const std::filesystem::path& path, const std::vector<int16_t>& samples, uint32_t rate)
{
    std::string out("RIFF");
    const auto word = [&out](uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.push_back(char((value >> (8 * i)) & 0xFF));
    };
    const uint32_t data = uint32_t(samples.size() * 2);
    word(36 + data, 4);
    out += "WAVEfmt ";
    word(16, 4);
    word(1, 2);
    word(1, 2);
    word(rate, 4);
    word(rate * 2, 4);
    word(2, 2);
    word(16, 2);
    out += "data";
    word(data, 4);
    for (int16_t sample : samples)
        word(uint16_t(sample), 2);
    std::ofstream(path, std::ios::binary) << out;
}

// frames samples of silence with the given peaks (index, value) set.
std::vector<int16_t> Silence(size_t frames, std::initializer_list<std::pair<size_t, int16_t>> peaks = {})
{
    std::vector<int16_t> samples(frames, 0);
    for (const auto& [index, value] : peaks)
        samples[index] = value;
    return samples;
}

std::vector<double> Xs(const YEnvelope& envelope)
{
    std::vector<double> xs;
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
        xs.push_back(envelope.GetPoint(i)->x);
    return xs;
}

std::vector<double> Ys(const YEnvelope& envelope)
{
    std::vector<double> ys;
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
        ys.push_back(envelope.GetPoint(i)->y);
    return ys;
}

class YSampleLevelAnalyzerTest : public test::YFileSelectionFixture
{
protected:
    YSampleLevelAnalyzerTest() { ForgetFileWindowState(); }
    ~YSampleLevelAnalyzerTest() override { ForgetFileWindowState(); }
    // The file window keeps its folder in a state file of its key: every run starts without one.
    void ForgetFileWindowState()
    {
        const YString path = YFileSelectionWindow(window, YString("SampleLevelAnalyzerLoad"), 0, YString(),
                                                  nullptr, Root(), YFileSelector::kStandardFlags)
                                 .GetWindowStateFilePath();
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(path.ToU16String()), ignored);
    }
    // The sample loaded from a WAV fixture written into the test folder.
    void Load(YSampleBuffer& sample, const std::vector<int16_t>& samples, uint32_t rate)
    {
        WriteWave(base / "fixture.wav", samples, rate);
        sample.LoadFile(Path("fixture.wav"));
    }
    // The next modal run of the file window picks the file (or cancels for null).
    void PickNext(const char* name)
    {
        modalActions.push_back(
            [name](YControl* running)
            {
                auto* shown = dynamic_cast<YFileSelectionWindow*>(running);
                ASSERT_NE(shown, nullptr);
                EXPECT_EQ(shown->GetCaptionText(), "Convert audio level into graph");
                if (name == nullptr)
                {
                    shown->GetCancelButton()->Click();
                    return;
                }
                YFileListBox* list = shown->GetSelector()->GetFileList();
                list->SelectItem(list->FindFile(YString(name)), false);
                shown->GetOkButton()->Click();
            });
    }

    YEnvelopeGraph graph;
};

TEST_F(YSampleLevelAnalyzerTest, OnePointPerWindowFromTheStartMarkerSpreadOverTheWholeXRange)
{
    // 2 s at 48 kHz; markers at 0 and 1 s, Detail 0.01: 100 points, the first at MinX.
    YSampleBuffer sample;
    Load(sample, Silence(96000, {{480 * 3 + 7, 8000}, {480 * 50, -16000}, {60000, 32767}}), 48000);
    YEnvelope envelope;
    envelope.minX = 2.0;
    envelope.maxX = 4.0;
    envelope.minY = -1.0;
    envelope.maxY = 3.0;
    envelope.AddPoint(new YEnvelopePoint(3.0, 1.0, 0.0));
    const int32_t counter = envelope.GetChangeCounter();
    YSampleLevelAnalyzer::AnalyseLevels(envelope, sample, 0.0, 1.0, 0.01);
    ASSERT_EQ(envelope.GetPointCount(), 100);
    EXPECT_NE(envelope.GetChangeCounter(), counter);
    const std::vector<double> xs = Xs(envelope);
    const std::vector<double> ys = Ys(envelope);
    EXPECT_DOUBLE_EQ(xs[0], 2.0);
    EXPECT_NEAR(xs[1], 2.02, 1e-12);
    EXPECT_NEAR(xs[99], 3.98, 1e-12);
    // The loudest marked window (the full-scale sample at 1.25 s lies beyond the end marker) reaches
    // MaxY, the others scale with it, silence stays at MinY.
    EXPECT_DOUBLE_EQ(ys[50], 3.0);
    EXPECT_NEAR(ys[3], -1.0 + 4.0 * 8000.0 / 16000.0, 1e-9);
    EXPECT_DOUBLE_EQ(ys[0], -1.0);
    EXPECT_DOUBLE_EQ(ys[99], -1.0);
    EXPECT_EQ(envelope.GetPoint(0)->c, 0.0);
}

TEST_F(YSampleLevelAnalyzerTest, MarkerAndDetailCases)
{
    struct Case
    {
        const char* what;
        size_t frames;
        uint32_t rate;
        double start, end, detail;
        int32_t points;
        double lastX;
    };
    const Case cases[] = {
        // A file shorter than the end marker is analysed to its last sample (499).
        {"short file", 500, 1000, 0.0, 1.0, 0.1, 5, 400.0 / 499.0},
        // Start later than 0: x counts from the start marker.
        {"late start", 2000, 1000, 0.5, 1.0, 0.1, 5, 0.8},
        // A window under half a sample is one sample (the stepping would never end).
        {"window under a sample", 100, 100, 0.0, 0.5, 0.001, 50, 49.0 / 50.0},
        // Negative or tiny starts begin at sample 0.
        {"start before the file", 1000, 1000, -3.0, 0.2, 0.05, 4, 0.75},
        {"start at the end marker", 1000, 1000, 0.5, 0.5, 0.01, 0, 0.0},
        {"start after the end marker", 1000, 1000, 0.7, 0.3, 0.01, 0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        YSampleBuffer sample;
        Load(sample, Silence(c.frames, {{c.frames - 1, 1000}}), c.rate);
        YEnvelope envelope;
        envelope.AddPoint(new YEnvelopePoint(0.5, 0.5, 0.0));
        YSampleLevelAnalyzer::AnalyseLevels(envelope, sample, c.start, c.end, c.detail);
        ASSERT_EQ(envelope.GetPointCount(), c.points);
        if (c.points > 0)
        {
            EXPECT_NEAR(Xs(envelope).back(), c.lastX, 1e-12);
        }
    }

    // The short file's last window ends at the end of the sample, not at the end marker: its
    // last sample is the peak.
    YSampleBuffer sample;
    Load(sample, Silence(500, {{499, 1000}}), 1000);
    YEnvelope envelope;
    YSampleLevelAnalyzer::AnalyseLevels(envelope, sample, 0.0, 1.0, 0.1);
    EXPECT_EQ(Ys(envelope), (std::vector<double>{0, 0, 0, 0, 1}));
}

TEST_F(YSampleLevelAnalyzerTest, SilenceGivesMinYAndAnEmptySampleChangesNothing)
{
    YSampleBuffer sample;
    // 4800 samples end at sample 4799: windows from 0 to 4320.
    Load(sample, Silence(4800), 48000);
    YEnvelope envelope;
    envelope.minY = 0.25;
    YSampleLevelAnalyzer::AnalyseLevels(envelope, sample, 0.0, 1.0, 0.01);
    ASSERT_EQ(envelope.GetPointCount(), 10);
    for (double y : Ys(envelope))
        EXPECT_EQ(y, 0.25);

    YSampleBuffer empty;
    envelope.Reset(0.25, 1.0);
    YSampleLevelAnalyzer::AnalyseLevels(envelope, empty, 0.0, 1.0, 0.01);
    EXPECT_EQ(envelope.GetPointCount(), 2);
}

TEST_F(YSampleLevelAnalyzerTest, TheWindowLoadsAFileAndFollowsItsMarkersAndDetail)
{
    WriteWave(base / "tone.wav", Silence(96000, {{100, 20000}, {72000, 10000}}), 48000);
    std::ofstream(base / "broken.wav", std::ios::binary) << "RIFF....WAVEjunk";
    YSampleLevelAnalyzer analyzer(window, &graph);
    analyzer.rootPath = Root();
    EXPECT_EQ(analyzer.GetName(), "SampleLevelAnalyzer");
    EXPECT_EQ(analyzer.GetCaptionText(), "Convert audio level into graph");
    EXPECT_EQ(analyzer.GetFileButton()->GetName(), "File");
    EXPECT_EQ(analyzer.GetDetailKnob()->GetName(), "Detail");
    EXPECT_DOUBLE_EQ(analyzer.GetDetail().Get(), 0.01);
    YGraphEditor* shown = analyzer.GetSampleGraph();
    EXPECT_EQ(shown->GetName(), "Sample");
    EXPECT_FALSE(shown->IsVisible());
    // Without a sample nothing is analysed.
    graph.Envelope->Reset(0.0, 1.0);
    analyzer.Analyse();
    EXPECT_EQ(graph.Envelope->GetPointCount(), 2);

    PickNext("tone.wav");
    analyzer.GetFileButton()->Click();
    EXPECT_TRUE(shown->IsVisible());
    EXPECT_EQ(analyzer.GetSampleName(), Path("tone.wav"));
    EXPECT_EQ(analyzer.GetWaveform().GetSample(), &analyzer.GetSample());
    EXPECT_DOUBLE_EQ(shown->rangeX[1], 2.0);
    EXPECT_EQ(shown->rangeY[0], -1.0);
    EXPECT_DOUBLE_EQ(analyzer.GetEndMarker().maxX, 2.0);
    EXPECT_GT(analyzer.GetTimeScale().GetCount(), 0);
    // Analysed from 0 s to the initial end at 1 s: the second peak lies beyond it.
    ASSERT_EQ(graph.Envelope->GetPointCount(), 100);
    EXPECT_EQ(graph.Envelope->GetPoint(0)->y, 1.0);

    // Moving the end marker analyses again; the second peak is now the quieter window.
    analyzer.end = 2.0;
    analyzer.GetEndMarker().changeEvent.ExecuteImmediately(YValueGraphPayload{nullptr, nullptr, nullptr});
    ASSERT_EQ(graph.Envelope->GetPointCount(), 200);
    EXPECT_DOUBLE_EQ(graph.Envelope->GetPoint(150)->y, 0.5);
    // Detail: one point per 0.1 s.
    analyzer.GetDetail().Write(0.1);
    analyzer.GetDetailKnob()->onChange.ExecuteImmediately(YControlNotifyPayload{nullptr, nullptr, 0});
    EXPECT_EQ(graph.Envelope->GetPointCount(), 20);
    // The start marker at the end marker empties the envelope.
    analyzer.start = 2.0;
    analyzer.GetStartMarker().changeEvent.ExecuteImmediately(YValueGraphPayload{nullptr, nullptr, nullptr});
    EXPECT_EQ(graph.Envelope->GetPointCount(), 0);

    // A broken file: the load's error box, the graph hidden, the markers where they were.
    PickNext("broken.wav");
    analyzer.GetFileButton()->Click();
    EXPECT_EQ(dialogs.errors,
              std::vector<std::string>{"Error loading file \"" + test::Utf8(Path("broken.wav")) + "\"."});
    EXPECT_FALSE(shown->IsVisible());
    EXPECT_EQ(analyzer.start, 2.0);
    EXPECT_EQ(analyzer.GetWaveform().GetSample(), nullptr);
}

TEST_F(YSampleLevelAnalyzerTest, TheCommandRunsTheWindowModallyAndKeepsTheRebuiltEnvelope)
{
    WriteWave(base / "tone.wav", Silence(4800, {{10, 5000}}), 48000);
    modalActions.push_back(
        [this](YControl* running)
        {
            auto* analyzer = dynamic_cast<YSampleLevelAnalyzer*>(running);
            ASSERT_NE(analyzer, nullptr);
            analyzer->rootPath = Root();
            PickNext("tone.wav");
            analyzer->GetFileButton()->Click();
            analyzer->CloseWindow(1);
        });
    ConvertAudioLevelCommand(window, &graph);
    ASSERT_EQ(modalWindows.size(), 2u);
    EXPECT_EQ(graph.Envelope->GetPointCount(), 10);
    EXPECT_EQ(graph.Envelope->GetPoint(0)->y, 1.0);
    EXPECT_TRUE(dialogs.errors.empty());
}

} // namespace sample_level_analyzer_test
} // namespace corvale
