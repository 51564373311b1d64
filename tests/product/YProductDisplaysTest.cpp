/*
 * Runs generated audio through the hosted product and checks what the editor's analyzer and tuner
 * make of it. Samples enter at the host's inputs, pass the chain's first processor, gather in the
 * shared record's feed 0 and go on to the displays while the document's feedsOn flag is set. The
 * fixture builds the skin elements, editor and routing before each test, and the tests then vary
 * the signal, the flag or the sample rate.
 */
#include "ProductTestSupport.h"

#include "gui/YDejaVuFontTest.h"
#include "io/xml/YXMLNode.h"
#include "plugin/editor/YEditorFeeds.h"
#include "plugin/editor/YPluginEditorWindow.h"
#include "plugin/modular/YAudioPluginModularProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace corvale
{
namespace product_displays_test
{

constexpr double kTwoPi = 6.283185307179586;

// The product's editor with an analyzer and a tuner element on display feed 1, which the chain's
// first processor fills with its output.
class YProductDisplaysTest : public testing::Test
{
protected:
    // The order matters. The two elements join the skin before the editor is created, since their
    // feeds are looked up in the document of the editor's window. The processor's feed index is
    // set before the routing is rebuilt. A failed ASSERT skips the test body, but TearDown still
    // runs.
    void SetUp() override
    {
        test::InstallDejaVuTestFonts();
        YXMLNode& skin = product.GetDefinition().root;
        AddElement(skin, "analyzer", "0,0", "400,200");
        AddElement(skin, "tuner", "0,200", "200,100");
        ASSERT_TRUE(product.CreateEditor());
        document = product.GetEditorWindow()->GetDisplayDocument();
        ASSERT_NE(document, nullptr);
        analyzer = GetAnalyzerFeed(*document, 0);
        tuner = GetTunerFeed(*document, 0);
        ASSERT_TRUE(analyzer != nullptr && tuner != nullptr);
        auto* first = dynamic_cast<YAudioPluginModular::Processor*>(&product.FindModule(YString("Utility 1")));
        ASSERT_NE(first, nullptr);
        first->routing.feedIndex = 0;
        product.RebuildRouting();
    }
    // Runs before the fixture's members are destroyed, so the window goes while the rig's host
    // still holds the plug-in.
    void TearDown() override { product.DestroyPluginWindow(); }

    static void AddElement(YXMLNode& skin, const char* type, const char* position, const char* size)
    {
        YXMLNode* element = skin.AddSubItem(YTextRef("control"));
        element->SetAttribute(YHashedName("type"), YVariant(YString(type)));
        // The skin counts feeds from 1, the code from 0: source "1" is the feed that SetUp selects
        // with feedIndex 0.
        element->SetAttribute(YHashedName("source"), YVariant(YString("1")));
        element->SetAttribute(YHashedName("pos"), YVariant(YString(position)));
        element->SetAttribute(YHashedName("size"), YVariant(YString(size)));
    }

    // Blocks of 1 to 512 samples through the host on an audio thread, the input made by signal.
    template <typename Signal>
    void Run(int32_t blocks, Signal signal)
    {
        std::vector<int32_t> sizes;
        // Uneven sizes with a full block as every twentieth: i = 0 gives 1, i = 1 gives 54, i = 6
        // wraps to 19 and i = 19 gives 512, the largest block the rig configures.
        for (int32_t i = 0; i < blocks; ++i)
            sizes.push_back(i % 20 == 19 ? 512 : 1 + (i * 53) % 300);
        rig.driver.RunBlocks(sizes, 2, [&](int32_t block, test::HostDriver& host) {
            for (int32_t i = 0; i < sizes[size_t(block)]; ++i)
            {
                // Called once per frame and copied to both channels, so a tone's phase advances
                // one step per sample. The signals capture their state by reference, which lets a
                // second Run continue where the first ended.
                const float sample = signal();
                host.Input(0)[i] = sample;
                host.Input(1)[i] = sample;
            }
        });
    }

    // The quietest point of the analyzer's level curve of the source between 100 Hz and 10 kHz
    // (display points 233 to 900): white noise lifts all of them.
    float CurveFloor(int32_t source)
    {
        std::vector<float> curve(1024);
        analyzer->analyzer.RenderCurve(analyzer->analyzer.GetSource(source), curve.data(), 0, 0.0);
        // The end is exclusive, so 901 keeps point 900 in the search.
        return *std::min_element(curve.begin() + 233, curve.begin() + 901);
    }

    // Must stay declared before product, whose initialiser reads it.
    test::ProductRig rig;
    YProductPlugin& product = *rig.product;
    YPluginDefinition* document = nullptr;
    YEditorAnalyzerFeed* analyzer = nullptr;
    YEditorTunerFeed* tuner = nullptr;
};

TEST_F(YProductDisplaysTest, TheBlockLoopFeedsTheEditorsAnalyzerFromItsDisplayFeedOnlyWhileTheDocumentIsOpen)
{
    // The fixed seed repeats the same noise in each run, which keeps the level limits below
    // stable.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    const auto noise = [&] { return uniform(random); };
    // The set-up gave the analyzer the plug-in's rate and its parameter lock.
    EXPECT_EQ(analyzer->analyzer.ExternalLock, &product.GetParameterLock());

    // A closed document takes nothing: the feed keeps collecting, the curves stay silent.
    document->feedsOn.store(false);
    Run(200, noise);
    EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
    EXPECT_LT(CurveFloor(0), 1e-5f) << CurveFloor(0);
    EXPECT_GT(product.GetSharedRecord().hostSide->feeds[0].collectedSamples, 0);

    document->feedsOn.store(true);
    // Same noise source, but the floor must now exceed a limit a hundred times the one it had to
    // stay under while closed.
    Run(400, noise);
    EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
    EXPECT_GT(CurveFloor(0), 1e-3f) << CurveFloor(0);
    // Each block's collection is handed on and emptied.
    EXPECT_EQ(product.GetSharedRecord().hostSide->feeds[0].collectedSamples, 0);
    EXPECT_EQ(analyzer->analyzer.GetDroppedBlocks(), 0);
}

TEST_F(YProductDisplaysTest, AToneThroughTheProductIsNamedByTheEditorsTuner)
{
    double phase = 0.0;
    const auto tone = [&] {
        // One step is about 0.0576 radians, or roughly 109 samples per cycle. The 48000 has to
        // match the rate the rig configures, otherwise the pitch heard is not 440 Hz.
        phase += kTwoPi * 440.0 / 48000.0;
        return float(0.5 * std::sin(phase));
    };
    double frequency = 0.0;
    double deviation = 0.0;
    YString name;
    // No audio has run yet, so a pitch found later must come from the tone.
    EXPECT_FALSE(tuner->analysis.detector.GetPitch(frequency, deviation, name));
    Run(600, tone);
    EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
    ASSERT_TRUE(tuner->analysis.detector.GetPitch(frequency, deviation, name));
    EXPECT_EQ(test::Plain(name), "A4");
    // Much tighter than the name check, as the neighbouring semitones lie about 25 Hz away.
    EXPECT_NEAR(frequency, 440.0, 2.0);
}

TEST_F(YProductDisplaysTest, ASetUpMovesTheOpenDocumentsDisplaysToTheNewRateAndLeavesAClosedOnes)
{
    // The rig configured this rate before the editor existed, so the displays must have picked it
    // up without another Configure.
    EXPECT_EQ(analyzer->analyzer.HostSampleRate, 48000.0);
    EXPECT_EQ(tuner->analysis.tuner.sampleRate, 48000.0);
    rig.driver.Configure(96000.0, 2, 512);
    EXPECT_EQ(analyzer->analyzer.HostSampleRate, 96000.0);
    EXPECT_EQ(tuner->analysis.tuner.sampleRate, 96000.0);
    document->feedsOn.store(false);
    rig.driver.Configure(44100.0, 2, 512);
    // The plug-in now runs at 44.1 kHz, while the closed document's displays keep the rate of the
    // last set-up made while it was open.
    EXPECT_EQ(analyzer->analyzer.HostSampleRate, 96000.0);
    EXPECT_EQ(tuner->analysis.tuner.sampleRate, 96000.0);
}

} // namespace product_displays_test
} // namespace corvale
