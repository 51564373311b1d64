/*
 * Checks the tick generators of a scale by the count, caption, position and level of the ticks
 * they produce. Positions are fractions of the scale's range, and level 0 is the major one, with
 * higher numbers for finer ticks. Most tests build several scales in the same object one after
 * another, relying on each build to replace the former ticks. The last test instead appends a
 * single tick from a second thread and checks that it waits for the scale's lock.
 */
#include "gui/YScaleTestSupport.h"
#include "core/threads/YScopedLock.h"
#include "core/values/YValueText.h"
#include "gui/scales/YScale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace corvale
{
namespace scale_test
{

std::string Label(const YScaleItem& item)
{
    return test::PlainText(item.caption.GetText());
}

std::vector<std::string> Labels(const YScale& scale)
{
    std::vector<std::string> labels;
    for (int32_t i = 0; i < scale.GetCount(); ++i)
        labels.push_back(Label(scale.GetItem(i)));
    return labels;
}

// Positions never fall and every label carries the scale alignment.
void ExpectOrderedScaleLabels(const YScale& scale)
{
    for (int32_t i = 0; i < scale.GetCount(); ++i)
    {
        SCOPED_TRACE(i);
        // The assertion ends this helper before the next line could dereference a null caption;
        // the calling test itself goes on.
        ASSERT_NE(scale.GetItem(i).caption.Get(), nullptr);
        EXPECT_EQ(scale.GetItem(i).caption.Get()->alignment, kScaleLabelAlignment);
        if (i > 0)
        {
            EXPECT_GE(scale.GetItem(i).position, scale.GetItem(i - 1).position);
        }
    }
}

TEST(YScaleTest, MajorStepsSubdivideByTheFixedAnswersOrTheDivisorList)
{
    struct Case
    {
        int32_t major;
        YScaleSubdivision steps;
    };
    // Each field is the tick spacing of its level. 1000 divides by 5 three times, to 200, 40 and
    // 8. 14 halves to 7, which is then repeated, and 11 stays 11 at all levels. The majors below
    // 10 give 1 throughout.
    const Case cases[] = {{1, {1, 1, 1}},       {7, {1, 1, 1}},       {9, {1, 1, 1}},     {10, {2, 1, 1}},
                          {12, {2, 1, 1}},      {20, {5, 1, 1}},      {25, {5, 1, 1}},    {50, {10, 2, 1}},
                          {60, {20, 5, 1}},     {100, {20, 5, 1}},    {180, {60, 10, 2}}, {30, {6, 1, 1}},
                          {24, {4, 1, 1}},      {40, {8, 1, 1}},      {1000, {200, 40, 8}}, {11, {11, 11, 11}},
                          {14, {7, 7, 7}},      {250, {50, 10, 2}},   {3600, {720, 144, 24}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.major);
        const YScaleSubdivision steps = SubdivideScaleStep(c.major);
        EXPECT_EQ(steps.middle, c.steps.middle);
        EXPECT_EQ(steps.minor, c.steps.minor);
        EXPECT_EQ(steps.finest, c.steps.finest);
    }
}

TEST(YScaleTest, PercentStepsTickEveryValueLevelledByDivisibility)
{
    YScale scale;
    scale.BuildPercentSteps(0, 100, 20);
    ASSERT_EQ(scale.GetCount(), 101);
    ExpectOrderedScaleLabels(scale);
    // The finest step for 20 is 1, so the value doubles as the item's index.
    for (int32_t v = 0; v <= 100; ++v)
    {
        SCOPED_TRACE(v);
        const YScaleItem& item = scale.GetItem(v);
        EXPECT_DOUBLE_EQ(item.position, v / 100.0);
        EXPECT_EQ(Label(item), std::to_string(v) + "%");
        // The coarsest step that divides the value decides: 40 is level 0, 45 is level 1 and 46 is
        // level 2. Level 3 cannot occur, because the minor step is already 1.
        EXPECT_EQ(item.level, v % 20 == 0 ? 0 : v % 5 == 0 ? 1 : 2);
        // Pixel, extent and label rectangle are results of a layout, so a freshly built tick has
        // them zero or empty.
        EXPECT_EQ(item.pixel, 0.0);
        EXPECT_EQ(item.extent, 0);
        EXPECT_TRUE(item.labelRect.IsEmpty());
    }
    scale.BuildPercentSteps(-100, 100, 20);
    ASSERT_EQ(scale.GetCount(), 201);
    EXPECT_EQ(Label(scale.GetItem(0)), "-100%");
    // The value 0 is item 100 here, at (0 + 100) / 200.
    EXPECT_DOUBLE_EQ(scale.GetItem(100).position, 0.5);
}

TEST(YScaleTest, IntegerAndStepTicks)
{
    YScale scale;
    scale.BuildStepTicks(1, 9, 1);
    ASSERT_EQ(scale.GetCount(), 9);
    // The ninth tick closes the range and carries no text, yet it is a major tick at position 1.
    EXPECT_EQ(Labels(scale), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", ""}));
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(scale.GetItem(i).position, i / 8.0);
    EXPECT_EQ(scale.GetItem(8).position, 1.0);
    EXPECT_EQ(scale.GetItem(8).level, 0);

    // A major step that no divisor of the list divides is also the finest step: the values run
    // from the start in elevens and are major only when the start is a multiple of 11.
    scale.BuildIntegerSteps(0, 33, 11);
    EXPECT_EQ(Labels(scale), (std::vector<std::string>{"0", "11", "22", "33"}));
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(scale.GetItem(i).level, 0);
    scale.BuildIntegerSteps(1, 34, 11);
    EXPECT_EQ(Labels(scale), (std::vector<std::string>{"1", "12", "23", "34"}));
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(scale.GetItem(i).level, 3);
    // Positions count from the start of the range, not from zero: (12 - 1) / 33 is one third.
    EXPECT_DOUBLE_EQ(scale.GetItem(1).position, 1.0 / 3.0);

    // A range of one value: its tick stands at the start, for every integer generator.
    scale.BuildIntegerSteps(5, 5, 1);
    // Dividing the offset by the range would be 0 / 0 here, a NaN; the tick must get a plain 0
    // instead.
    ASSERT_EQ(scale.GetCount(), 1);
    EXPECT_EQ(scale.GetItem(0).position, 0.0);
    scale.BuildPercentSteps(-7, -7, 20);
    ASSERT_EQ(scale.GetCount(), 1);
    EXPECT_EQ(Label(scale.GetItem(0)), "-7%");
    EXPECT_EQ(scale.GetItem(0).position, 0.0);

    // Below 10 every whole value gets a tick.
    scale.BuildIntegerSteps(0, 14, 7);
    ASSERT_EQ(scale.GetCount(), 15);
    // A major step of 7 has a middle step of 1, so 7 is major and its neighbour 8 is level 1.
    EXPECT_EQ(scale.GetItem(7).level, 0);
    EXPECT_EQ(scale.GetItem(8).level, 1);
}

TEST(YScaleTest, LinearStepsCrossingZeroStartOnAMultipleOfTheMajorStep)
{
    YScale scale(-50.0, 50.0, 6, YString("dB"));
    // The ticks run from -48, the first multiple of 6 inside the range, up to 50, which makes 99.
    // Positions are still measured from -50, so the first tick stands at 0.02 and not at 0.
    ASSERT_EQ(scale.GetCount(), 99);
    ExpectOrderedScaleLabels(scale);
    for (int32_t i = 0; i < scale.GetCount(); ++i)
    {
        const int32_t v = -48 + i;
        SCOPED_TRACE(v);
        EXPECT_EQ(Label(scale.GetItem(i)), std::to_string(v) + " dB");
        EXPECT_DOUBLE_EQ(scale.GetItem(i).position, (v + 50.0) / 100.0);
        EXPECT_EQ(scale.GetItem(i).level, v % 6 == 0 ? 0 : 1);
    }

    scale.BuildLinearSteps(-50.0, -10.0, 6, YString("dB"));
    // This range does not cross zero, so the ticks begin at the low end itself although -50 is no
    // multiple of 6. That puts the first major tick, -48, at index 2.
    ASSERT_EQ(scale.GetCount(), 41);
    EXPECT_EQ(Label(scale.GetItem(0)), "-50 dB");
    EXPECT_EQ(scale.GetItem(0).position, 0.0);
    EXPECT_EQ(scale.GetItem(2).level, 0); // -48

    scale.BuildLinearSteps(-18.0, 9.0, 3, YString());
    EXPECT_EQ(Label(scale.GetItem(0)), "-18");
    EXPECT_EQ(Label(scale.GetItem(scale.GetCount() - 1)), "9");

    // A major step of 50 ticks every value, middle every 10, minor every 2.
    scale.BuildLinearSteps(0.0, 100.0, 50, YString("Hz"));
    ASSERT_EQ(scale.GetCount(), 101);
    // The coarsest dividing step gives the level again: 50 itself, 30 by 10, 4 by 2, and 7 by none
    // of them.
    EXPECT_EQ(scale.GetItem(50).level, 0);
    EXPECT_EQ(scale.GetItem(30).level, 1);
    EXPECT_EQ(scale.GetItem(4).level, 2);
    EXPECT_EQ(scale.GetItem(7).level, 3);
}

// Ranges and steps that give no ticks leave the scale empty, also when it held ticks before: an
// empty range, and steps of 0 or less, which would never reach the end.
TEST(YScaleTest, EmptyRangesAndStepsOfZeroOrLessLeaveTheScaleEmpty)
{
    struct Case
    {
        const char* name;
        void (*build)(YScale&);
    };
    // A NaN step needs its own case because every ordered comparison with NaN is false, so a test
    // for "0 or less" does not catch it. The step of 1e-14 s is positive, but would ask for about
    // 1e14 ticks in one second. A frequency range from 0 Hz has no logarithm to start from.
    const Case cases[] = {
        {"linear empty range", [](YScale& s) { s.BuildLinearSteps(5.0, 5.0, 1, YString("dB")); }},
        {"linear falling range", [](YScale& s) { s.BuildLinearSteps(5.0, -5.0, 1, YString()); }},
        {"linear step 0", [](YScale& s) { s.BuildLinearSteps(-10.0, 10.0, 0, YString()); }},
        {"linear step -6", [](YScale& s) { s.BuildLinearSteps(-10.0, 10.0, -6, YString()); }},
        {"percent step 0", [](YScale& s) { s.BuildPercentSteps(0, 100, 0); }},
        {"integer step -1", [](YScale& s) { s.BuildIntegerSteps(0, 10, -1); }},
        {"step ticks step 0", [](YScale& s) { s.BuildStepTicks(1, 9, 0); }},
        {"time step 0", [](YScale& s) { s.BuildTimeSteps(0.0, 1.0, 0.0); }},
        {"time step -0.5", [](YScale& s) { s.BuildTimeSteps(0.0, 1.0, -0.5); }},
        {"time step below a millisecond's rounding", [](YScale& s) { s.BuildTimeSteps(0.0, 1.0, 1e-14); }},
        {"time empty range", [](YScale& s) { s.BuildTimeSteps(2.0, 2.0, 0.5); }},
        {"time step NaN", [](YScale& s) { s.BuildTimeSteps(0.0, 1.0, std::nan("")); }},
        {"frequency from 0 Hz", [](YScale& s) { s.BuildFrequencySteps(0, 1000); }},
        {"frequency from -20 Hz", [](YScale& s) { s.BuildFrequencySteps(-20, 1000); }},
        {"frequency low equals high", [](YScale& s) { s.BuildFrequencySteps(100, 100); }},
        {"frequency low above high", [](YScale& s) { s.BuildFrequencySteps(2000, 100); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YScale scale;
        // Filling the scale first makes the final count of 0 prove that the build removed old
        // ticks, not just that it added none.
        scale.BuildMusicalSteps();
        ASSERT_GT(scale.GetCount(), 0);
        c.build(scale);
        EXPECT_EQ(scale.GetCount(), 0);
    }
}

TEST(YScaleTest, TimeStepsInWholeMillisecondsSubdivideAndRunToTheTickEnd)
{
    YScale scale;
    // 1000 ms subdivides to (200, 40, 8).
    scale.BuildTimeSteps(0.0, 2.0, 1.0);
    // 2000 ms in steps of 8 ms make 250 intervals and so 251 ticks; 1000 ms is item 125.
    ASSERT_EQ(scale.GetCount(), 251);
    ExpectOrderedScaleLabels(scale);
    const YScaleItem& second = scale.GetItem(125);
    EXPECT_DOUBLE_EQ(second.position, 0.5);
    EXPECT_EQ(second.level, 0);
    EXPECT_EQ(Label(second), test::PlainText(FormatDuration(1000, true)));
    EXPECT_EQ(scale.GetItem(25).level, 1);  // 200 ms
    EXPECT_EQ(scale.GetItem(5).level, 2);   // 40 ms
    EXPECT_EQ(scale.GetItem(1).level, 3);   // 8 ms
    EXPECT_EQ(Label(scale.GetItem(1)), test::PlainText(FormatDuration(8, true)));

    // Beyond 10 s the labels leave the millisecond form.
    scale.BuildTimeSteps(0.0, 20.0, 5.0);
    // The text form is chosen for the whole scale: this tick lies only one finest step after 0,
    // yet it is written without milliseconds too.
    EXPECT_EQ(Label(scale.GetItem(1)), test::PlainText(FormatDuration(int32_t(SubdivideScaleStep(5000).finest), false)));

    // A tick end runs the ticks on and spans the positions to it.
    scale.BuildTimeSteps(0.5, 1.0, 0.5, 2.0);
    // The fourth argument, 2.0, overrides the end of 1.0 for both ticks and positions. The range
    // is then 0.5 to 2.0 s, so the last tick is 2000 ms at position 1.
    const YScaleItem& last = scale.GetItem(scale.GetCount() - 1);
    EXPECT_EQ(Label(last), test::PlainText(FormatDuration(2000, true)));
    EXPECT_EQ(last.position, 1.0);
    EXPECT_DOUBLE_EQ(scale.GetItem(0).position, 0.0);
}

TEST(YScaleTest, TimeStepsOfFractionalMillisecondsAreAllMajor)
{
    YScale scale;
    scale.BuildTimeSteps(0.0, 1.0, 0.0625);
    // 0.0625 s is 62.5 ms, which is not a whole number, so the step is not subdivided: 16 steps
    // give 17 ticks.
    ASSERT_EQ(scale.GetCount(), 17);
    for (int32_t i = 0; i < 17; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(scale.GetItem(i).position, i / 16.0);
        EXPECT_EQ(scale.GetItem(i).level, 0);
        // Only the label is rounded to whole milliseconds, with halves going up: 62.5 becomes 63
        // and 187.5 becomes 188. The positions above stay exact.
        EXPECT_EQ(Label(scale.GetItem(i)), test::PlainText(FormatDuration(int32_t(std::llround(i * 62.5)), true)));
    }
}

TEST(YScaleTest, DecibelScalesStartWithSilence)
{
    YScale meter;
    meter.BuildDecibelMeterSteps(0);
    ASSERT_EQ(meter.GetCount(), 122);
    ExpectOrderedScaleLabels(meter);
    EXPECT_EQ(Label(meter.GetItem(0)), "silence");
    EXPECT_EQ(meter.GetItem(0).position, 0.0);
    EXPECT_EQ(Label(meter.GetItem(1)), "-120 dB");
    // The meter position is 10 to the power dB / 40: -120 dB gives 0.001 and -6 dB gives 0.7079.
    // Silence takes position 0, which no finite decibel value reaches.
    EXPECT_NEAR(meter.GetItem(1).position, 0.001, 1e-12);
    const YScaleItem& minus6 = meter.GetItem(115);
    EXPECT_EQ(Label(minus6), "-6 dB");
    EXPECT_NEAR(minus6.position, 0.7079, 1e-4);
    EXPECT_EQ(meter.GetItem(121).position, 1.0);
    struct LevelCase
    {
        int32_t db;
        uint8_t level;
    };
    // Item 0 is silence, so 0 dB is item 121 and a value of -6 is item 115. Multiples of 6 are
    // level 0, other multiples of 3 level 1 and the rest level 2.
    for (const LevelCase c : {LevelCase{-6, 0}, {-3, 1}, {-9, 1}, {-1, 2}, {-5, 2}, {-120, 0}, {0, 0}})
        EXPECT_EQ(meter.GetItem(121 + c.db).level, c.level) << c.db;

    YScale amplitude;
    amplitude.BuildDecibelAmplitudeSteps(6);
    ASSERT_EQ(amplitude.GetCount(), 98);
    EXPECT_EQ(Label(amplitude.GetItem(0)), "silence");
    EXPECT_EQ(Label(amplitude.GetItem(1)), "-90 dB");
    // Positions are relative to the top of 6 dB, and the divisor is 20 here, not the meter's 40,
    // so 0 dB lies at about 0.501.
    EXPECT_NEAR(amplitude.GetItem(91).position, std::pow(10.0, -6.0 / 20.0), 1e-12); // 0 dB
    // These levels follow the distance from the top, not divisibility: -17 is still level 0 and
    // -18 is level 1. From there each 24 dB further down adds one, up to level 4 at -90.
    for (const LevelCase c : {LevelCase{6, 0}, {-17, 0}, {-18, 1}, {-42, 2}, {-66, 3}, {-90, 4}})
        EXPECT_EQ(amplitude.GetItem(91 + c.db).level, c.level) << c.db;
}

TEST(YScaleTest, FrequencyStepsTakeTheTableRowsInRange)
{
    YScale scale;
    scale.BuildFrequencySteps(20, 20000);
    ASSERT_EQ(scale.GetCount(), 57);
    ExpectOrderedScaleLabels(scale);
    const std::vector<std::string> labels = Labels(scale);
    EXPECT_EQ(labels.front(), "20");
    EXPECT_EQ(labels[1], "25");
    EXPECT_EQ(labels[16], "100");
    EXPECT_EQ(labels[34], "1k");
    EXPECT_EQ(labels[35], "1.5k");
    EXPECT_EQ(labels.back(), "20k");
    EXPECT_EQ(scale.GetItem(0).position, 0.0);
    EXPECT_DOUBLE_EQ(scale.GetItem(56).position, 1.0);
    // The axis is logarithmic: 1 kHz is 50 times the low end and the whole range is a factor of
    // 1000, which puts the tick at about 0.566.
    EXPECT_DOUBLE_EQ(scale.GetItem(34).position, std::log(50.0) / std::log(1000.0));
    EXPECT_EQ(scale.GetItem(34).level, 0);
    EXPECT_EQ(scale.GetItem(1).level, 2);
    EXPECT_EQ(scale.GetItem(2).level, 1); // 30

    // Rows are compared rounded: 1.5 Hz counts as 2, so a range from 2 Hz starts with it.
    scale.BuildFrequencySteps(2, 9);
    EXPECT_EQ(Labels(scale), (std::vector<std::string>{"1.5", "2", "2.5", "3", "3.5", "4", "4.5", "5", "5.5", "6",
                                                      "6.5", "7", "7.5", "8", "8.5", "9"}));
    // The 1.5 Hz row lies below the low end of 2 Hz, and the logarithm of 0.75 is negative.
    // Positions of this generator can therefore start below 0.
    EXPECT_LT(scale.GetItem(0).position, 0.0);
    scale.BuildFrequencySteps(21, 99);
    // Bounds that fall between table rows add no ticks of their own; the first and last rows
    // inside the range, 25 and 95, end the scale.
    EXPECT_EQ(Labels(scale).front(), "25");
    EXPECT_EQ(Labels(scale).back(), "95");

    // The whole table, mantissas and the closing rows.
    scale.BuildFrequencySteps(1, 20000);
    EXPECT_EQ(scale.GetCount(), kFrequencyScaleRows);
    EXPECT_EQ(Labels(scale)[72], "10k");
    EXPECT_EQ(scale.GetItem(73).level, 2);
}

TEST(YScaleTest, MusicalStepsMarkFourBarsOfFourBeats)
{
    YScale scale;
    scale.BuildMusicalSteps();
    ASSERT_EQ(scale.GetCount(), 17);
    // The first beat of a bar shows the bar number alone. The seventeenth tick ends the fourth
    // bar: it has no text but is still major.
    EXPECT_EQ(Labels(scale), (std::vector<std::string>{"1", "1.2", "1.3", "1.4", "2", "2.2", "2.3", "2.4", "3", "3.2",
                                                      "3.3", "3.4", "4", "4.2", "4.3", "4.4", ""}));
    for (int32_t i = 0; i < 17; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(scale.GetItem(i).position, i / 16.0);
        EXPECT_EQ(scale.GetItem(i).level, i % 4 == 0 ? 0 : 1);
    }
}

TEST(YScaleTest, AddItemAppendsOneTickAndWaitsForTheLockAnotherThreadHolds)
{
    YScale scale;
    scale.BuildIntegerSteps(0, 2, 1);
    const int32_t before = scale.GetCount();
    std::atomic<bool> added{false};
    // Declared outside the block so that it can be joined after the lock is released. Joining
    // while the lock is held would deadlock, as the thread is waiting for it.
    std::thread adder;
    {
        // The lock is taken before the thread starts, so the append cannot get in first.
        YScopedLock hold(scale.GetLock());
        adder = std::thread([&] {
            scale.AddItem(0.5, YString("half"), 0);
            added = true;
        });
        // A layout reading the items meanwhile sees them unchanged.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The pause gives the thread time to reach the lock; if it starts late, both checks still
        // hold. They must not be assertions that return, because destroying a thread that was not
        // joined terminates the program.
        EXPECT_FALSE(added);
        EXPECT_EQ(scale.GetCount(), before);
    }
    adder.join();
    ASSERT_EQ(scale.GetCount(), before + 1);
    // The new tick goes to the end whatever its position: the items now stand at 0, 0.5, 1 and 0.5
    // again, so appending does not sort.
    const YScaleItem& item = scale.GetItem(before);
    EXPECT_DOUBLE_EQ(item.position, 0.5);
    EXPECT_EQ(item.caption.GetText(), "half");
    EXPECT_EQ(item.level, 0);
}

} // namespace scale_test
} // namespace corvale
