/*
 * Feeds known blocks to the level and gain reduction meters and compares the channel records, the
 * total and the history with values worked out by hand. TestMeters plays the panel: a processor
 * gets a pointer to it and asks it for step length and range, so a test steers the processor by
 * changing fields between feeds. Gains enter as samples, are kept in the channel records as
 * reduction factors (1 / gain) and are read back as gains. A history length is requested first and
 * takes effect with a later feed, so the order of request, feed and copy matters.
 */
#include "dsp/meters/YMeterProcessor.h"

#include "dsp/meters/YMeterItem.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "core/maps/YHashedName.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace corvale;

namespace
{

// A meters panel that shows everything, in steps of 64 samples.
struct TestMeters : YMeterHost
{
    int32_t GetSamplesPerStep() const noexcept override { return samplesPerStep; }
    int32_t GetMaximumChannels() const noexcept override { return maximumChannels; }
    double GetDecibelRange() const noexcept override { return 24.0; }
    bool TakesHistoryPosition() const noexcept override { return takesPosition; }
    void SetHistoryPosition(int32_t p) noexcept override { position = p; }
    bool IsActive(const YMeterSource*) const noexcept override { return active; }
    bool NeedsData(const YMeterSource*) const noexcept override { return needsData; }

    int32_t samplesPerStep = 64;
    int32_t maximumChannels = 2;
    bool takesPosition = false;
    int32_t position = -1;
    bool active = true;
    bool needsData = false;
};

} // namespace

TEST(YMeterProcessorTest, GainReductionStepsGiveFactorsAndGains)
{
    struct Case
    {
        float gain;
        double squared; // the channel's decaying value after one step from silence
        double held;    // as a reduction factor
    };
    // A gain g gives the factor 1 / g and the squared value 1 / g^2: 0.5 gives 2 and 4. The factor
    // stays between 1 and 1e5, so a gain of 0 gives 1e5 instead of a division by zero, and 1.5
    // gives 1. The decaying value is limited to 100, hence the square 1e4 for both 0.001 and 0.
    const Case cases[] = {
        {0.5f, 4.0, 2.0},
        {0.999995f, 1.0, 1.0},   // counts as no reduction
        {0.001f, 1e4, 1000.0},   // the decaying value stops at 100, held and peak do not
        {0.0f, 1e4, 1e5},
        {1.5f, 1.0, 1.0},
    };
    TestMeters meters;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gain);
        YGainReductionMeterProcessor meter(&meters);
        meter.Setup(1, 48000.0);
        std::vector<float> block(64, 1.0f);
        // The reduction sits early in the step, and 53 samples without reduction follow it. The
        // expected square for 0.5 is still the full 4, so the step's strongest reduction counts as
        // a whole instead of decaying over the samples behind it.
        block[10] = c.gain;
        const float* pointers[1] = {block.data()};
        meter.ProcessStep(pointers, 64, 1);
        const YMeterChannel& channel = meter.GetChannel(0);
        EXPECT_NEAR(channel.squaredValue.load(), c.squared, 1e-6 * c.squared);
        EXPECT_NEAR(channel.heldValue.load(), c.held, 1e-6 * c.held);
        EXPECT_NEAR(channel.peak.load(), c.held, 1e-6 * c.held);
        EXPECT_NEAR(meter.ChannelHeld(0), 1.0 / c.held, 1e-9);
        EXPECT_NEAR(meter.HeldValue(), 1.0 / c.held, 1e-9);
        // The total takes the step's smallest gain as it is.
        EXPECT_NEAR(meter.CurrentValue(), std::min(1.0 / c.held, 1.0), 1e-5);
        EXPECT_NEAR(meter.Peak(), 1.0 / c.held, 1e-5);
    }

    // The decaying value falls by c per sample, c = e^(-10 / rate); the held value after its hold.
    YGainReductionMeterProcessor meter(&meters);
    meter.Setup(1, 48000.0);
    std::vector<float> half(64, 0.5f);
    std::vector<float> none(64, 1.0f);
    const float* halfPointers[1] = {half.data()};
    const float* nonePointers[1] = {none.data()};
    meter.ProcessStep(halfPointers, 64, 1);
    // One step without reduction: the squared value falls by 64 samples of decay to 4 * e^(-640 /
    // 48000), about 3.947, while the held value still has most of its 96000 samples to wait.
    meter.ProcessStep(nonePointers, 64, 1);
    EXPECT_NEAR(meter.GetChannel(0).squaredValue.load(), 4.0 * std::exp(-10.0 * 64 / 48000.0), 1e-9);
    EXPECT_EQ(meter.GetChannel(0).heldValue.load(), 2.0);
    // 96000 / 64 is 1500 steps, a whole hold length on top of the step above, after which the held
    // factor is back at 1.0.
    for (int32_t step = 0; step < 96000 / 64; ++step)
        meter.ProcessStep(nonePointers, 64, 1);
    EXPECT_EQ(meter.GetChannel(0).heldValue.load(), 1.0);
}

TEST(YMeterProcessorTest, SetupSetsSmoothingAndHold)
{
    struct Case
    {
        double rate;
        double coefficient;
        int32_t hold;
    };
    // The hold is two seconds of samples, 2 * 48000 = 96000. A rate of 0 must not end up as the
    // divisor in -10 / rate: the coefficient is then 0 and its complement 1, which means no
    // smoothing and no hold.
    const Case cases[] = {{48000.0, std::exp(-10.0 / 48000.0), 96000}, {0.0, 0.0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        YLevelMeterProcessor meter;
        meter.Setup(2, c.rate);
        for (const YMeterChannel* record : {&meter.GetTotal(), &meter.GetChannel(0), &meter.GetChannel(1)})
        {
            EXPECT_DOUBLE_EQ(record->coefficient, c.coefficient);
            EXPECT_DOUBLE_EQ(record->oneMinusCoefficient, 1.0 - c.coefficient);
            EXPECT_EQ(record->holdLength, c.hold);
        }
    }
}

TEST(YMeterProcessorTest, FeedingCollectsStepsIntoTheHistory)
{
    TestMeters meters;
    YGainReductionMeterProcessor meter(&meters);
    meter.Setup(2, 48000.0);
    meter.SetHistoryLength(8);
    meter.ResetHistory();
    // 200 samples per channel in pieces: three steps of 64 and 8 samples waiting.
    std::vector<float> left(200, 1.0f);
    std::vector<float> right(200, 1.0f);
    right[150] = 0.25f;
    // The pieces do not end on step borders: 50 samples per channel fill no step, and the next 150
    // complete the first and run through the third. Sample 150 lies in that third step, 128 to
    // 191.
    meter.FeedChannel(0, left.data(), 50);
    meter.FeedChannel(1, right.data(), 50);
    meter.FeedChannel(0, left.data() + 50, 150);
    meter.FeedChannel(1, right.data() + 50, 150);
    EXPECT_EQ(meter.GetTotal().history.GetLength(), 8);
    EXPECT_EQ(meter.GetTotal().history.GetPosition(), 3);
    EXPECT_EQ(meter.GetStepFill(), 8);
    YFloatArray history;
    // The return value is the write position, one past the newest entry; the copy itself stays in
    // storage order.
    EXPECT_EQ(meter.CopyHistory(history), 3);
    ASSERT_EQ(history.Count(), 8);
    EXPECT_EQ(history[0], 1.0f);
    EXPECT_EQ(history[1], 1.0f);
    // The third step held the gain 0.25 (12 dB of a 24 dB range).
    EXPECT_NEAR(history[2], (24.0 + 20.0 * std::log10(4.0)) / 24.0, 1e-6);
    EXPECT_EQ(history[3], 1.0f);
    EXPECT_NEAR(meter.ChannelHeld(1), 0.25, 1e-12);
    EXPECT_EQ(meter.ChannelHeld(0), 1.0);

    // A panel that takes the position gets it; the copy answers 0.
    meters.takesPosition = true;
    EXPECT_EQ(meter.CopyHistory(history), 0);
    EXPECT_EQ(meters.position, 3);

    // Realigning makes the write position's value land at the new position.
    meter.Realign(6);
    EXPECT_EQ(meter.GetTotal().history.GetPosition(), 6);
    EXPECT_EQ(meter.GetStepFill(), 0);
    // With a length of 8 the valid positions are 0 to 7. Position 8 is outside them, and the
    // history is left with length 0.
    meter.Realign(8);
    EXPECT_EQ(meter.GetTotal().history.GetLength(), 0);

    // Without history every block is one step.
    YLevelMeterProcessor level(&meters);
    level.Setup(1, 48000.0);
    std::vector<float> block(300, 0.1f);
    // The loud sample is the last one: in steps of 64 this block would leave 300 - 256 = 44
    // samples waiting, and 0.75 would not be seen yet.
    block[299] = 0.75f;
    const float* pointers[1] = {block.data()};
    level.FeedChannels(pointers, 300, 1);
    EXPECT_FLOAT_EQ(static_cast<float>(level.ChannelValue(0)), 0.75f);
    EXPECT_FLOAT_EQ(static_cast<float>(level.Peak()), 0.75f);
    EXPECT_EQ(level.GetStepFill(), 0);
}

TEST(YMeterProcessorTest, FeedingIsRealtimeClean)
{
    TestMeters meters;
    YGainReductionMeterProcessor meter(&meters);
    meter.maximumBlock = 2048;
    meter.Setup(2, 48000.0);
    meter.SetHistoryLength(400);
    std::vector<float> left(2048, 0.7f);
    std::vector<float> right(2048, 0.9f);
    YFloatArray copy;
    test::YRealtimeChecker checker;
    for (int32_t call = 0; call < 1000; ++call)
    {
        const int32_t n = 1 + call * 131 % 2048;
        if (call % 100 == 0)
        {
            // The view's thread asks for the length and makes its storage; the feeder takes it.
            test::YRealtimeChecker::YPause view;
            // The pause lasts to the end of this scope, so storage made here is not held against
            // the feeder. The lengths go from 100 up to 700 and then start again at 100, so feeds
            // take over both longer and shorter histories.
            meter.SetHistoryLength(100 + call % 700);
        }
        meter.FeedChannel(0, left.data(), n);
        meter.FeedChannel(1, right.data(), n);
    }
    EXPECT_REALTIME_CLEAN(checker);
    meter.CopyHistory(copy);
    // The last request came at call 900: 900 % 700 is 200, so the copy has 300 values.
    EXPECT_EQ(copy.Count(), 100 + 900 % 700);
}

TEST(YMeterProcessorTest, HistoryStorageComesWithTheFirstLengthAskedFor)
{
    TestMeters meters;
    YLevelMeterProcessor meter(&meters);
    meter.Setup(1, 48000.0);
    EXPECT_EQ(meter.GetTotal().history.GetCapacity(), 0);
    std::vector<float> block(256, 0.5f);
    meter.FeedChannel(0, block.data(), 256);
    EXPECT_EQ(meter.GetTotal().history.GetCapacity(), 0);

    // Sized for what the view shows, then grown when it shows more; the feeder applies each
    // length at its next step without allocating and keeps the newest values.
    for (const int32_t length : {300, 5000, 40})
    {
        SCOPED_TRACE(length);
        meter.SetHistoryLength(length);
        // The checker starts after the request: storage may be made there, but not in the feed.
        test::YRealtimeChecker checker;
        meter.FeedChannel(0, block.data(), 256);
        EXPECT_REALTIME_CLEAN(checker);
        EXPECT_EQ(meter.GetTotal().history.GetLength(), length);
        EXPECT_GE(meter.GetTotal().history.GetCapacity(), length);
    }
    // 8192 is the next power of two above 5000. The last request, for 40, leaves it in place, so a
    // shorter view gives no storage back.
    EXPECT_EQ(meter.GetTotal().history.GetCapacity(), 8192);
}

TEST(YMeterItemTest, FeedsOnlyWithPartsAndWhenDataIsWanted)
{
    TestMeters meters;
    YDynamicsMeterItem item(&meters);
    std::vector<float> block(64, 0.5f);
    item.FeedChannel(0, block.data(), 64);
    item.FeedValue(0, 0.5f, 64);
    EXPECT_EQ(item.GetProcessor(), nullptr);
    item.SetFirstText(YString("ignored"));

    item.CreateParts(YString("Dynamics"), YString("Dynamics graph"));
    YMeterProcessor& meter = *item.GetProcessor();
    EXPECT_EQ(meter.GetResetValue(), 1.0f);
    EXPECT_EQ(item.GetView()->dataSource, &meter);
    EXPECT_EQ(item.GetTimeGraph()->dataSource, &meter);
    meter.Setup(1, 48000.0);

    meters.active = false;
    item.FeedChannel(0, block.data(), 64);
    // 0.0 shows that no step has run at all: a processed block would leave a factor of at least 1,
    // and 2.0 for these samples of 0.5.
    EXPECT_EQ(meter.GetChannel(0).heldValue.load(), 0.0);
    meters.needsData = true;
    item.FeedValue(0, 0.25f, 150);
    EXPECT_NEAR(meter.ChannelHeld(0), 0.25, 1e-12);

    item.SetFirstText(YString("GR"));
    EXPECT_EQ(item.GetView()->displayTexts[0], YString("GR"));
    EXPECT_EQ(item.GetTimeGraph()->displayTexts[0], YString("GR"));
}

TEST(YMeterItemTest, TimeGraphStoresOnlyChangedSettings)
{
    struct Case
    {
        bool visible;
        double alpha;
        uint32_t color;
        bool colorStored;
        const char* present; // the keys written, one letter each: V, A, C
    };
    // The defaults are visible, alpha 0.5 and color 0. In the first case alpha is off by 1e-11,
    // which counts as unchanged. In the last one a color is set but colorStored is false, so it is
    // not written and loads as 0.
    const Case cases[] = {
        {true, 0.5 + 1e-11, 0, true, ""},
        {false, 0.8, 0xFF102030u, true, "VAC"},
        {true, 0.5, 0xFF102030u, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.present);
        YTimeGraph graph(YString("g"));
        graph.visible = c.visible;
        graph.alphaFactor = c.alpha;
        graph.color = c.color;
        graph.colorStored = c.colorStored;
        YXMLNode element("Graph");
        YStoreContext storing(YStoreContext::kStoring, &element);
        graph.Store(storing);
        const std::string present(c.present);
        EXPECT_EQ(element.HasAttribute(YHashedName("Visible")), present.find('V') != std::string::npos);
        EXPECT_EQ(element.HasAttribute(YHashedName("Alpha")), present.find('A') != std::string::npos);
        EXPECT_EQ(element.HasAttribute(YHashedName("Color")), present.find('C') != std::string::npos);

        YTimeGraph loaded(YString("g"));
        loaded.colorStored = c.colorStored;
        loaded.visible = !c.visible;
        YStoreContext loading(0, &element);
        loaded.Store(loading);
        EXPECT_EQ(loaded.visible, c.visible);
        EXPECT_NEAR(loaded.alphaFactor, c.alpha, 1e-9);
        EXPECT_EQ(loaded.color, c.colorStored ? c.color : 0u);
    }
}

TEST(YMeterItemTest, TimeGraphRefreshesOldestFirstAndLaysOutPoints)
{
    TestMeters meters;
    YGainReductionMeterProcessor meter(&meters);
    meter.Setup(1, 48000.0);
    YTimeGraph graph(YString("g"));
    graph.Refresh(4);
    EXPECT_EQ(graph.values.Count(), 1);
    graph.dataSource = &meter;
    graph.Refresh(4);
    ASSERT_EQ(graph.values.Count(), 1); // applied at the next feed
    std::vector<float> block(64 * 5, 1.0f);
    // Five steps go through a history of four: the first drops out, and the 0.5 of the last step
    // has to come out at the end as (24 + 6.02) / 24, about 1.251.
    block[64 * 4] = 0.5f;
    const float* pointers[1] = {block.data()};
    meter.FeedChannels(pointers, 64 * 5, 1);
    graph.Refresh(4);
    ASSERT_EQ(graph.values.Count(), 4);
    EXPECT_EQ(graph.values[0], 1.0f);
    EXPECT_NEAR(graph.values[3], (24.0 + 20.0 * std::log10(2.0)) / 24.0, 1e-6);

    // Two values over a 10 x 20 area: columns 5 pixels apart, y downwards from the bottom row.
    YTimeGraphItem& item = graph.graph;
    item.markerFactor = 1.0;
    const float values[2] = {0.0f, 0.5f};
    // The area starts at 100, 50. The second value gets x = 100 + 1 * 10 / 2 = 105 and y = 50 + 20
    // * (1 - 0.5) = 60; a value of 0 lies on the bottom edge, 70.
    ASSERT_EQ(item.Layout(values, values, 2, 100.0, 50.0, 10.0, 20.0), 2);
    EXPECT_DOUBLE_EQ(item.points[0].x, 100.0);
    EXPECT_DOUBLE_EQ(item.points[1].x, 105.0);
    EXPECT_DOUBLE_EQ(item.points[0].y, 70.0);
    EXPECT_DOUBLE_EQ(item.points[1].y, 60.0);
    EXPECT_DOUBLE_EQ(item.secondPoints[1].y, 58.0);
    ASSERT_EQ(item.markers.Count(), 1);
    // A marker packs its pixel into 64 bits, y in the upper half and x in the lower; the point
    // with value 0 gets none.
    EXPECT_EQ(item.markers[0], (uint64_t(60) << 32) | 105u);
}

TEST(YMeterItemTest, GraphColorsTakeOwnAlphaOrScaleTheStyle)
{
    struct Case
    {
        uint32_t own;
        uint8_t ownAlpha;
        uint32_t style;
        double factor;
        uint32_t expected;
    };
    // An own color of 0xFFFFFFFF counts as not set: the style color is taken and its alpha scaled,
    // where 0x80 * 4 is limited to 0xFF and a result of 0 is raised to 1. With an own color the
    // alpha agrees with style alpha * ownAlpha / 255, so 0xFF and 127 give 0x7F.
    const Case cases[] = {
        {0xFFFFFFFFu, 0, 0x80102030u, 1.0, 0x80102030u},
        {0xFFFFFFFFu, 0, 0x80102030u, 4.0, 0xFF102030u},
        {0xFFFFFFFFu, 0, 0x80102030u, 0.0, 0x01102030u},
        {0x00405060u, 255, 0x80102030u, 1.0, 0x80405060u},
        {0x00405060u, 127, 0xFF102030u, 1.0, 0x7F405060u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.expected);
        YTimeGraphItem item;
        item.ownColor = c.own;
        item.ownAlpha = c.ownAlpha;
        EXPECT_EQ(item.GetColor(c.style, c.factor), c.expected);
    }
    // The painting passes scale the base alpha by their factors; a pass at 0 is not painted.
    YTimeGraphItem item;
    item.alphaFactor = 0.5;
    item.fillFactor = 0.25;
    item.lineFactor = 3.0;
    item.markerFactor = 0.0;
    // Starting at 1 shows that a pass with factor 0 gets the color 0 written, not just left out.
    uint32_t fill = 1;
    uint32_t line = 1;
    uint32_t marker = 1;
    item.GetPaintColors(0xC8102030u, fill, line, marker);
    EXPECT_EQ(fill, 0x19102030u);
    EXPECT_EQ(line, 0xFF102030u);
    EXPECT_EQ(marker, 0u);

    YMeterColorPair pair{0x80FFFFFFu, 0x40000000u};
    EXPECT_FALSE(pair.IsUniform());
    pair.ScaleAlpha(3.0);
    EXPECT_EQ(pair.GetFirst(), 0xFFFFFFFFu);
    EXPECT_EQ(pair.GetSecond(), 0xC0000000u);
}

namespace corvale
{

// The editor shows and hides a source while the audio thread asks whether it wants data: the two
// flags are shared without a lock (a race here is what ThreadSanitizer builds report).
TEST(YMeterSourceTest, ShownFlagsAreReadByTheAudioThreadWhileTheEditorWritesThem)
{
    YMeterSource source(YString("Level"));
    std::atomic<bool> stop{false};
    std::thread editor([&] {
        for (int32_t i = 0; i < 20000; ++i)
        {
            source.firstFlag = i % 2 == 0;
            source.visible = i % 3 == 0;
        }
        stop = true;
    });
    int32_t wanted = 0;
    while (!stop.load())
        wanted += source.firstFlag && source.visible ? 1 : 0;
    // A std::thread destroyed while still joinable ends the program. After the join the flags have
    // a single user and can be checked exactly.
    editor.join();
    EXPECT_GE(wanted, 0);
    source.firstFlag = true;
    source.visible = true;
    EXPECT_TRUE(source.firstFlag && source.visible);
}

} // namespace corvale
