/*
 * Exercises the step sequence editor in its two forms: bound to a signal generator, and bound to a
 * bare count and value array. The editor works on the caller's storage through pointers, so the
 * tests change that storage directly, trigger a refresh or a control event, and read the result
 * back from the same place. Random edits are checked by seeding the shared generator and repeating
 * its arithmetic. Modal runs are answered by a script that must be set before Run is called.
 */
#include "gui/graphs/envelopes/YStepSequenceEditor.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "core/numbers/YRandomGenerator.h"
#include "generators/YSignalGenerator.h"
#include "generators/YSignalShapeTables.h"
#include "gui/YBitmap.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCaption.h"
#include "gui/controls/YControlItem.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/scales/YScaleItem.h"
#include "gui/standard/buttons/YKnob.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace corvale
{
namespace step_sequence_editor_test
{

// Narrows each UTF-16 unit to one char, which is faithful only for ASCII texts such as the
// captions compared here.
std::string Text(const YString& text)
{
    const std::u16string units = text.ToU16String();
    return std::string(units.begin(), units.end());
}

// A started GUI module with a window to own the sequencer; each modal run goes to the script.
class StepSequenceEditorTest : public test::YControlBehaviourFixture, public YEventSubscriber
{
protected:
    StepSequenceEditorTest()
    {
        font = test::MakeFakeFont();
        style.font = font.get();
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        OpenWindow();
        // The script is looked up at each run, so a test can replace it between two runs without
        // installing the hook again.
        fake->modalScript = [this](YControl* running) {
            if (script)
                script(running);
        };
        // Gives the steps distinct values and a repeating type pattern, so a test can tell from
        // the index alone whether an entry was left or restored: step 8 holds 0.08 and type 3.
        for (int32_t i = 0; i < 32; ++i)
        {
            generator.editedShape.steps[i] = 0.01 * i;
            generator.StepTypes[i] = i % 5;
        }
        generator.StepBaseLowest = false;
        // Counts step value events for the whole test. The array writes above go around the
        // settings and are not meant to be counted.
        generator.indexedSettingChanged[YSignalGenerator::kIndexedStepValues].Subscribe(
            this, [this](const YSignalGeneratorSettingPayload&) { ++valueEvents; });
    }
    ~StepSequenceEditorTest() override
    {
        // The handler captures this and the hook uses the script member, so both are detached
        // before any member is destroyed. The font pointer is cleared once the window is closed,
        // while the font still exists.
        UnsubscribeAll();
        fake->modalScript = nullptr;
        CloseWindow();
        style.font = nullptr;
    }
    // The editor receives pointers into the fixture's generator. A test keeps the returned object
    // as a local, so it is gone before the generator is.
    std::unique_ptr<YStepSequenceEditor> WithGenerator()
    {
        return std::make_unique<YStepSequenceEditor>(window, YString("SignalGenerator_StepSequencer"),
                                                     YString("Step sequencer"), &generator.StepCount,
                                                     generator.editedShape.steps, &generator);
    }
    // The null generator selects the reduced form, which edits only the fixture's count and
    // values.
    std::unique_ptr<YStepSequenceEditor> Plain()
    {
        return std::make_unique<YStepSequenceEditor>(window, YString("EnvelopeStepSequencerEditor"),
                                                     YString("Step sequencer"), &count, values, nullptr);
    }
    // The steps that random values give for the seed, by the shared generator's formula.
    static std::vector<double> ExpectedRandom(uint64_t seed, int32_t n, int32_t q)
    {
        std::vector<double> expected;
        uint64_t state = seed;
        for (int32_t i = 0; i < n; ++i)
        {
            // One generator step is spent on each value, and bits 16 to 47 of the state become the
            // draw. A change in the number or order of draws shifts all later values.
            state = YRandomGenerator::Step(state);
            const double r = double(uint32_t(state >> 16));
            // With q above 1 the draw is rounded to one of q levels spread evenly from -1 to 1.
            // For q 3, a draw at 0.6 of the range gives round(1.2) = 1, and 2*1/2 - 1 = 0. With q
            // 1 the draw maps to the range without rounding.
            const double v = q > 1 ? 2.0 * std::round(r / 4294967295.0 * (q - 1)) / (q - 1) - 1.0
                                   : r * 2.0 / 4294967295.0 - 1.0;
            // The value passes through float, losing the digits a float cannot hold; without this
            // the exact comparisons in the tests would fail.
            expected.push_back(double(float(v)));
        }
        return expected;
    }

    std::unique_ptr<YFont> font;
    YSignalGenerator generator;
    int32_t count = 4;
    double values[32] = {};
    int32_t valueEvents = 0;
    std::function<void(YControl*)> script;
};

TEST_F(StepSequenceEditorTest, TheCountIsClampedAndOnlyAGeneratorBringsQuantizationAndTheBaseSwitch)
{
    // The allowed range is 2 to 32, and 32 is also the length of the value array. Opening the
    // editor writes the limited count back through the pointer.
    for (const auto& [given, opened] : {std::pair{40, 32}, std::pair{1, 2}, std::pair{7, 7}})
    {
        count = given;
        auto plain = Plain();
        EXPECT_EQ(count, opened);
        EXPECT_EQ(plain->GetCountProperty().Get(), opened);
        EXPECT_EQ(plain->GetStepGraph().steps, values);
        EXPECT_EQ(plain->GetStepGraph().stepCount, &count);
        EXPECT_NE(plain->GetCountKnob(), nullptr);
        EXPECT_EQ(plain->GetQuantizationKnob(), nullptr);
        EXPECT_EQ(plain->GetBaseItem(), nullptr);
        EXPECT_EQ(plain->GetGraphEditor()->rangeY[0], -1.0);
        EXPECT_EQ(Text(plain->GetCaptionText()), "Step sequencer");
    }

    generator.StepCount = 40;
    auto editor = WithGenerator();
    EXPECT_EQ(generator.StepCount, 32);
    ASSERT_NE(editor->GetQuantizationKnob(), nullptr);
    ASSERT_NE(editor->GetBaseItem(), nullptr);
    EXPECT_EQ(Text(editor->GetQuantizationProperty()->FormatValue()), "Off");
    // The property reads the generator's setting when it formats, so a direct write shows without
    // a refresh.
    generator.StepQuantization = 5;
    EXPECT_EQ(Text(editor->GetQuantizationProperty()->FormatValue()), "5");
    EXPECT_EQ(Text(editor->GetQuantizationProperty()->GetStepCaption(0)), "Off");
    // Step indices start at 0 and values at 1, so index 3 is the value 4 and index 0 is the value
    // 1, shown as Off.
    EXPECT_EQ(Text(editor->GetQuantizationProperty()->GetStepCaption(3)), "4");
    EXPECT_EQ(editor->GetQuantizationProperty()->fineIncrement, 1);
    EXPECT_EQ(editor->GetQuantizationProperty()->coarseIncrement, 10);
}

TEST_F(StepSequenceEditorTest, RefreshShowsQuantizationLevelsOrPercentAndTheBaseMovesTheLowerBound)
{
    auto editor = WithGenerator();
    YGraphEditor& graph = *editor->GetGraphEditor();
    EXPECT_EQ(graph.scaleY, &editor->GetPercentScale());
    EXPECT_EQ(graph.rangeY[0], -1.0);
    EXPECT_EQ(editor->GetPercentScale().GetItem(0).position, 0.0);

    generator.StepQuantization = 3;
    // The setting was written directly, so the scale and the step graph follow only after this
    // call.
    editor->Refresh();
    ASSERT_EQ(graph.scaleY, &editor->GetQuantizationScale());
    ASSERT_EQ(editor->GetQuantizationScale().GetCount(), 3);
    // Three levels leave two intervals, which puts the middle tick at 1/2. Captions count from 0,
    // so the top level reads 2.
    EXPECT_EQ(editor->GetQuantizationScale().GetItem(1).position, 0.5);
    EXPECT_EQ(Text(editor->GetQuantizationScale().GetItem(2).caption.GetText()), "2");
    EXPECT_EQ(editor->GetStepGraph().quantization, 3);

    generator.StepQuantization = 1;
    // No Refresh call follows the write of quantization 1: the switch itself has to bring back the
    // percent scale along with the new lower bound.
    editor->GetBaseItem()->ChangeChecked(true);
    EXPECT_TRUE(generator.StepBaseLowest);
    EXPECT_EQ(graph.rangeY[0], 0.0);
    EXPECT_EQ(graph.scaleY, &editor->GetPercentScale());
    const YScale& percent = editor->GetPercentScale();
    EXPECT_EQ(Text(percent.GetItem(0).caption.GetText()), "0%");
    EXPECT_EQ(Text(percent.GetItem(percent.GetCount() - 1).caption.GetText()), "100%");
    EXPECT_EQ(valueEvents, 8) << "the switch applies: one step event per step";
}

TEST_F(StepSequenceEditorTest, TheCountKnobRefreshesAndCommitsTheGenerator)
{
    auto editor = WithGenerator();
    int32_t changes = 0;
    editor->onChange.Subscribe(this, [&changes](const YControlNotifyPayload&) { ++changes; });
    // The event below carries no value, so the new count has to be in the generator before the
    // handler runs.
    generator.StepCount = 5;
    editor->GetCountKnob()->onChange.ExecuteImmediately(YControlNotifyPayload{nullptr, editor->GetCountKnob(), 0});
    ASSERT_EQ(editor->GetGraphEditor()->scaleX, &editor->GetStepScale());
    EXPECT_EQ(editor->GetStepScale().GetCount(), 6) << "ticks 1 to 5 and the end";
    EXPECT_EQ(Text(editor->GetStepScale().GetItem(4).caption.GetText()), "5");
    // One event for each of the five steps now in use, not for all 32.
    EXPECT_EQ(valueEvents, 5);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(generator.IsUpdatePending()) << "committed and rendered";
}

TEST_F(StepSequenceEditorTest, RandomValuesFollowTheSharedGeneratorAndTheQuantization)
{
    auto editor = WithGenerator();
    for (const int32_t q : {1, 2, 3})
    {
        generator.StepQuantization = q;
        // Seeding again for each quantization makes all three rounds start from the same draws, so
        // only the rounding differs.
        YRandomGenerator::SetState(12345);
        editor->RandomValues();
        const std::vector<double> expected = ExpectedRandom(12345, 8, q);
        std::set<double> seen;
        for (int32_t i = 0; i < 8; ++i)
        {
            EXPECT_EQ(generator.editedShape.steps[i], expected[i]) << "q " << q << " step " << i;
            seen.insert(generator.editedShape.steps[i]);
        }
        if (q == 2)
        {
            // Two levels leave only the ends of the range, and this seed reaches both within eight
            // draws.
            EXPECT_EQ(seen, (std::set<double>{-1.0, 1.0}));
        }
        if (q == 3)
        {
            EXPECT_TRUE(std::includes(std::begin(std::set<double>{-1.0, 0.0, 1.0}),
                                      std::end(std::set<double>{-1.0, 0.0, 1.0}), seen.begin(), seen.end()));
        }
        EXPECT_EQ(generator.editedShape.steps[8], 0.08) << "steps past the count stay";
    }

    // The preset bar's random button draws random values too.
    YControlItem* random = nullptr;
    for (YControlItem* item : editor->GetItems())
        if (random == nullptr && Text(item->name) == "Random")
            random = item;
    ASSERT_NE(random, nullptr);
    generator.StepQuantization = 1;
    YRandomGenerator::SetState(777);
    // Raising the item's event directly tests its handler without a mouse click. With the same
    // seed, the first step must equal the first draw of the formula.
    random->onClick.ExecuteImmediately(YControlItemPayload{nullptr, random, 0});
    EXPECT_EQ(generator.editedShape.steps[0], ExpectedRandom(777, 1, 1)[0]);
}

TEST_F(StepSequenceEditorTest, CancelAfterRandomShapesRestoresTypesValuesAndCount)
{
    auto editor = WithGenerator();
    YRandomGenerator::SetState(99);
    // These edits are made before Run, yet cancelling undoes them, so the state to restore is the
    // one from the editor's construction and not from the start of the modal run.
    editor->RandomShapes();
    uint64_t state = 99;
    for (int32_t i = 0; i < 8; ++i)
    {
        state = YRandomGenerator::Step(state);
        // The remainder of 37 keeps the drawn type within 0 to 36. Types use the same bits of the
        // state as values do, also with one draw per step.
        EXPECT_EQ(generator.StepTypes[i], int32_t(uint32_t(state >> 16) % 37u));
    }
    editor->RandomValues();
    generator.StepCount = 12;
    script = [](YControl* running) { running->CloseWindow(2); };
    EXPECT_EQ(editor->Run(), 2);
    EXPECT_EQ(generator.StepCount, 8);
    // Covers all 32 entries, beyond the count of 8, since the restored state includes steps that
    // are not in use.
    for (int32_t i = 0; i < 32; ++i)
    {
        EXPECT_EQ(generator.StepTypes[i], i % 5);
        EXPECT_EQ(generator.editedShape.steps[i], 0.01 * i);
    }

    // Ok keeps the edits.
    auto again = WithGenerator();
    again->RandomShapes();
    // Taken after the random edit, so the check compares with the edited type and needs no
    // knowledge of the draw.
    const int32_t kept = generator.StepTypes[0];
    script = [](YControl* running) { running->CloseWindow(1); };
    EXPECT_EQ(again->Run(), 1);
    EXPECT_EQ(generator.StepTypes[0], kept);
}

TEST_F(StepSequenceEditorTest, PresetsRoundTripAndReadChildElementsAndMissingKeys)
{
    auto editor = WithGenerator();
    generator.StepCount = 3;
    generator.StepQuantization = 4;
    YXMLNode saved(YTextRef("preset"));
    ASSERT_TRUE(editor->SavePreset(saved, 0, nullptr, true, YString("P")));
    EXPECT_EQ(saved.GetRequiredAttribute(YHashedName("Count")).GetInt(), 3);
    EXPECT_EQ(saved.GetRequiredAttribute(YHashedName("Quantization")).GetInt(), 4);
    // All values are kept up to the last one, although the count is 3, whereas types stop at the
    // count.
    EXPECT_DOUBLE_EQ(saved.GetRequiredAttribute(YHashedName("Item31")).GetDouble(), 0.31);
    EXPECT_FALSE(saved.HasAttribute(YHashedName("Types0"))) << "type 0 is not written";
    EXPECT_EQ(saved.GetRequiredAttribute(YHashedName("Types2")).GetInt(), 2);
    EXPECT_FALSE(saved.HasAttribute(YHashedName("Types3"))) << "only the first count types";

    YXMLNode other(YTextRef("preset"));
    other.SetAttribute(YHashedName("Count"), YVariant(int32_t(6)));
    // A value may be an attribute of the preset or a child element with its own value attribute.
    // Items and types are each given in both forms here.
    other.AddSubItem(YTextRef("Item5"))->SetAttribute(YHashedName("value"), YVariant(0.75));
    other.SetAttribute(YHashedName("Item1"), YVariant(-0.5));
    // Text with trailing characters is read up to the first non-digit, so this gives 12.
    other.SetAttribute(YHashedName("Types1"), YVariant(YString("12x")));
    other.AddSubItem(YTextRef("Types2"))->SetAttribute(YHashedName("value"), YVariant(int32_t(7)));
    other.SetAttribute(YHashedName("Types3"), YVariant(int32_t(500)));
    ASSERT_TRUE(editor->LoadPreset(other));
    EXPECT_EQ(generator.StepCount, 6);
    // The quantization was 4 before loading, so a missing key resets it and does not keep the old
    // setting.
    EXPECT_EQ(generator.StepQuantization, 1) << "absent Quantization";
    EXPECT_EQ(generator.editedShape.steps[5], 0.75);
    EXPECT_EQ(generator.editedShape.steps[1], -0.5);
    EXPECT_EQ(generator.editedShape.steps[0], 0.0) << "absent values read 0";
    EXPECT_EQ(generator.StepTypes[0], 0);
    EXPECT_EQ(generator.StepTypes[1], 12);
    EXPECT_EQ(generator.StepTypes[2], 7);
    EXPECT_EQ(generator.StepTypes[3], 36) << "kept inside the shape table";
    // The count is now 6, so index 6 is the first type not loaded and keeps 6 % 5 = 1 from the
    // fixture.
    EXPECT_EQ(generator.StepTypes[6], 1) << "types past the count stay";

    editor->Refresh();
    YXMLNode reloaded(YTextRef("preset"));
    ASSERT_TRUE(editor->SavePreset(reloaded, 0, nullptr, true, YString("P")));
    // Quantization 1 is left out on saving, which fits loading: an absent key reads as 1.
    EXPECT_FALSE(reloaded.HasAttribute(YHashedName("Quantization")));
    EXPECT_EQ(reloaded.GetRequiredAttribute(YHashedName("Item5")).GetDouble(), 0.75);
}

TEST_F(StepSequenceEditorTest, TheTypeButtonsSelectTheTypeEditsWriteAndShowTheirShapes)
{
    auto plain = Plain();
    // Types exist only with a generator, so the plain form has no type buttons.
    EXPECT_EQ(plain->GetTypeButton(0), nullptr);

    auto editor = WithGenerator();
    for (int32_t type = 0; type < YStepSequenceEditor::kTypeCount; ++type)
    {
        ASSERT_NE(editor->GetTypeButton(type), nullptr);
        EXPECT_EQ(Text(editor->GetTypeButton(type)->GetName()), "Type" + std::to_string(type));
    }
    YButton& five = *editor->GetTypeButton(5);
    five.Click();
    EXPECT_EQ(editor->GetStepGraph().currentStepType, 5);
    editor->GetTypeButton(7)->Click();
    EXPECT_EQ(editor->GetStepGraph().currentStepType, 7);
    EXPECT_FALSE(five.IsSwitched()) << "one type at a time";
    // A second click on the selected button switches it off, and -1 stands for no selected type.
    editor->GetTypeButton(7)->Click();
    EXPECT_EQ(editor->GetStepGraph().currentStepType, -1);

    // Each column of a picture: clear above the shape's sample, the style colour from it down, the
    // outline opaque.
    const uint32_t color = editor->GetStyleColor(1);
    for (const int32_t type : {0, 20, 36})
    {
        const YBitmap& icon = *editor->GetTypeIcon(type);
        ASSERT_EQ(icon.GetWidth(), 32);
        const uint32_t* pixels = icon.GetPixels();
        const float* shape = InitSignalShapeTables().steps[type];
        for (int32_t column = 0; column < 32; ++column)
        {
            // The picture has 32 columns and takes every 32nd sample of the shape, so column 31
            // reads sample 992.
            const float v = std::clamp(shape[32 * column], -1.0f, 1.0f);
            // The fill's top row truncates while the outline row rounds, so they can differ by
            // one. For v 0.25, 31*v is 7.75: the fill starts at 31 - 7 = 24 and the outline lies
            // at round(23.25) = 23.
            const int32_t top = std::clamp(31 - int32_t(31.0f * v), 0, 32);
            const int32_t line = int32_t(std::lround(31.0f - 31.0f * v));
            EXPECT_EQ(pixels[line * 32 + column], color | 0xFF000000u) << type << " " << column;
            // The outline row is skipped because its alpha is forced to opaque. Rows from top down
            // carry the style colour unchanged; rows above keep its red, green and blue with alpha
            // 0.
            for (int32_t row = 0; row < 32; ++row)
                if (row != line)
                {
                    EXPECT_EQ(pixels[row * 32 + column], row >= top ? color : color & 0x00FFFFFFu)
                        << type << " " << column << " " << row;
                }
        }
    }
}

} // namespace step_sequence_editor_test
} // namespace corvale
