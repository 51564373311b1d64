#include "gui/standard/edits/YNoteFrequencyPopup.h"

#include "gui/YControlBehaviourFixture.h"
#include "eq/YLogFrequencyParameter.h"
#include "gui/controls/YButton.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/buttons/YKnob.h"
#include "gui/standard/buttons/YLabel.h"
#include "gui/standard/edits/YNoteNumberPopup.h"
#include "gui/standard/containers/YPiano.h"
#include "gui/standard/edits/YTempoSyncPopup.h"
#include "gui/standard/buttons/YValueButton.h"
#include "gui/standard/edits/YValueTextEntry.h"
#include "io/xml/YXMLNode.h"
#include "plugin/properties/YIntegerProperty.h"
#include "plugin/parameters/YLinearFrequencyProperty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace corvale
{
namespace note_frequency_popup_test
{

// A knob over a value and the value's text entry, built as the entry's run builds it.
class YNoteFrequencyPopupTest : public test::YControlBehaviourFixture
{
protected:
    YNoteFrequencyPopupTest()
    {
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        OpenWindow();
    }
    ~YNoteFrequencyPopupTest() override
    {
        entry.reset();
        CloseWindow();
    }
    YControl* Open(YValueProperty& value)
    {
        entry.reset();
        delete knob;
        knob = new YKnob(window, YString("Value"), &value, false);
        entry = std::make_unique<YValueTextEntry>(*knob, false);
        return entry->GetValuePanel();
    }
    YNoteFrequencyPopup* OpenFrequency()
    {
        frequency.Write(440.0);
        return dynamic_cast<YNoteFrequencyPopup*>(Open(frequency));
    }
    YString Text() const { return entry->GetEdit()->GetText(); }
    // The field's text, then the key the panel marks when its state loads.
    int32_t KeyOf(YNoteFrequencyPopup& panel, const char* text)
    {
        entry->GetEdit()->SetText(YString(text));
        YXMLNode state(YTextRef("state"));
        panel.LoadWindowState(state);
        return panel.GetPiano()->GetSelectedKey();
    }

    YLinearFrequencyProperty frequency;
    YLowPassFrequencyParameter lowPass;
    YHighPassFrequencyParameter highPass;
    YKnob* knob = nullptr;
    std::unique_ptr<YValueTextEntry> entry;
};

TEST_F(YNoteFrequencyPopupTest, TheValueTypeChoosesThePanel)
{
    // A linear frequency gets the note panel only when its range reaches into 20 Hz .. 20 kHz.
    struct Case
    {
        double minimum;
        double maximum;
        bool panel;
    };
    for (const Case c : {Case{20.0, 20000.0, true}, Case{1.0, 20.0, false}, Case{20000.0, 30000.0, false},
                         Case{19.0, 21.0, true}})
    {
        SCOPED_TRACE(c.minimum);
        frequency.minimum = c.minimum;
        frequency.maximum = c.maximum;
        frequency.RangeChanged();
        auto* panel = dynamic_cast<YNoteFrequencyPopup*>(Open(frequency));
        EXPECT_EQ(panel != nullptr, c.panel);
        if (panel != nullptr)
        {
            EXPECT_EQ(panel->GetLow(), c.minimum);
            EXPECT_EQ(panel->GetHigh(), c.maximum);
        }
    }

    // A frequency held as its decimal logarithm: the range in hertz.
    YLogFrequencyProperty logarithmic;
    logarithmic.minimum = std::log10(20.0);
    logarithmic.maximum = std::log10(20000.0);
    logarithmic.RangeChanged();
    auto* panel = dynamic_cast<YNoteFrequencyPopup*>(Open(logarithmic));
    ASSERT_NE(panel, nullptr);
    EXPECT_NEAR(panel->GetLow(), 20.0, 1e-9);
    EXPECT_NEAR(panel->GetHigh(), 20000.0, 1e-6);
    logarithmic.minimum = std::log10(21000.0);
    logarithmic.maximum = std::log10(30000.0);
    logarithmic.RangeChanged();
    EXPECT_EQ(Open(logarithmic), nullptr);

    // Other values decide by their text's unit; a MIDI note gets the note-number piano and a time
    // the tempo sync whatever its text.
    YNumberProperty number(YValueHolder<double>(nullptr), 0.0, 10000.0);
    number.SetFormat(YString("{0.2} Hz"));
    EXPECT_NE(dynamic_cast<YNoteFrequencyPopup*>(Open(number)), nullptr);
    number.SetFormat(YString("{0.2} kHz"));
    EXPECT_NE(dynamic_cast<YNoteFrequencyPopup*>(Open(number)), nullptr);
    number.SetFormat(YString("{0.2} ms"));
    EXPECT_NE(dynamic_cast<YTempoSyncPopup*>(Open(number)), nullptr);
    number.SetFormat(YString("{0.2} dB"));
    EXPECT_EQ(Open(number), nullptr);
    YMIDINoteProperty note(YValueHolder<int32_t>(nullptr), 0, 127);
    EXPECT_NE(dynamic_cast<YNoteNumberPopup*>(Open(note)), nullptr);
    YTimeProperty time(YValueHolder<double>(nullptr), 0.0, 10.0);
    time.Write(2.0);
    EXPECT_NE(dynamic_cast<YTempoSyncPopup*>(Open(time)), nullptr);
}

TEST_F(YNoteFrequencyPopupTest, ThePanelHoldsAPianoATuningAndOctaveButtons)
{
    YNoteFrequencyPopup* panel = OpenFrequency();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetName(), "NoteToFrequency");
    EXPECT_TRUE(panel->HasFlag(control_flags::kInputWhileInactive));
    EXPECT_TRUE(panel->HasFlag(control_flags::kUseParentHelp));
    EXPECT_FALSE(panel->HasFlag(control_flags::kTabStop));
    YPiano* piano = panel->GetPiano();
    EXPECT_EQ(piano->GetName(), "Piano");
    EXPECT_EQ(panel->GetClientControl(), piano);
    EXPECT_NE(piano->GetZoomer(), nullptr);
    EXPECT_EQ(piano->GetSelectedKey(), 69);
    EXPECT_NE(piano->pianoFlags & YPiano::kScrollToMarkedKey, 0);
    EXPECT_FALSE(piano->HasFlag(control_flags::kEnableSaveState));

    YLogNumberProperty& tuning = panel->GetTuning();
    EXPECT_EQ(tuning.Get(), 440.0);
    EXPECT_EQ(tuning.defaultValue, 440.0);
    EXPECT_EQ(tuning.minimum, 400.0);
    EXPECT_EQ(tuning.maximum, 480.0);
    EXPECT_EQ(panel->GetTuningButton()->GetName(), "Tuning");
    EXPECT_EQ(panel->GetTuningButton()->GetParent(), entry.get());
    ASSERT_NE(panel->GetTuningButton()->twinControl, nullptr);
    EXPECT_EQ(panel->GetTuningButton()->twinControl->GetName(), "TuningLabel");
    EXPECT_EQ(static_cast<YLabel*>(panel->GetTuningButton()->twinControl)->GetShownCaption().GetText(), "Tuning");
    EXPECT_EQ(panel->GetOctaveButton(false)->GetShownCaption().GetText(), "Octave down");
    EXPECT_EQ(panel->GetOctaveButton(true)->GetShownCaption().GetText(), "Octave up");
    // The piano's band first, the tuning row under it, both above the field.
    auto* band = dynamic_cast<YSideLayout*>(entry->GetLayouts()[0]);
    auto* row = dynamic_cast<YSideLayout*>(entry->GetLayouts()[1]);
    ASSERT_NE(band, nullptr);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(band->side, 2);
    EXPECT_EQ(row->side, 2);
    EXPECT_EQ(panel->GetOwnerLayout(), band);
    EXPECT_EQ(panel->GetTuningButton()->GetOwnerLayout(), row);
}

TEST_F(YNoteFrequencyPopupTest, TheFieldsFrequencyMarksItsNearestKey)
{
    YNoteFrequencyPopup* panel = OpenFrequency();
    ASSERT_NE(panel, nullptr);
    struct Case
    {
        const char* text;
        int32_t key;
    };
    const Case cases[] = {
        {"440", 69}, {"880", 81}, {"20000", 127}, {"30 kHz", 127}, {"10", 3},
        {"1.5 kHz", 90}, {"1,5 KHZ", 90}, {"-50", 0}, {"452", 69}, {"453.5", 70},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyOf(*panel, c.text), c.key) << c.text;
    entry->GetEdit()->SetText(YString("1.5 kHz"));
    EXPECT_EQ(panel->GetFrequency(), 1500.0);
    // At another tuning the same frequency is another key.
    panel->GetTuning().Write(466.16);
    EXPECT_EQ(KeyOf(*panel, "466.16"), 69);
}

// A filter at the end of its range where it shows "Off": the panel opens at that end's frequency
// (the low-pass's top, the high-pass's bottom) and marks the nearest key inside the range (the
// product's editor test looks at the keys it shows); Ok without a key keeps the filter where it
// stood, and the marked key keeps it at that end. Before, a text without a number was the lowest
// frequency: the low-pass's panel marked C-1, and its key set the low-pass to its bottom. Away
// from the ends, a text without a number stands for the nearer end.
TEST_F(YNoteFrequencyPopupTest, AtOffThePanelOpensAtTheEndWhereTheFilterStands)
{
    struct Case
    {
        const char* name;
        YLogFrequencyProperty& value;
        double end; // the filter's position at "Off"
        int32_t key; // the key marked: 127 (12.5 kHz) below 20 kHz, 16 (20.6 Hz) above 20 Hz
    };
    for (const Case& c :
         {Case{"low-pass", lowPass.property, 1.0, 127}, Case{"high-pass", highPass.property, 0.0, 16}})
    {
        SCOPED_TRACE(c.name);
        c.value.Write(c.value.NormalizedToValue(c.end));
        auto* panel = dynamic_cast<YNoteFrequencyPopup*>(Open(c.value));
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(Text(), "Off");
        EXPECT_NEAR(panel->GetFrequency(), c.end > 0.5 ? 20000.0 : 20.0, 1e-6);
        YPiano* piano = panel->GetPiano();
        EXPECT_EQ(piano->GetSelectedKey(), c.key);

        // Ok untouched keeps "Off".
        EXPECT_FALSE(entry->Apply());
        EXPECT_EQ(c.value.GetNormalized(), c.end);
        EXPECT_EQ(c.value.FormatValue(), "Off");
        // The marked key struck: its frequency, at the same end.
        panel->OnPianoKey();
        EXPECT_EQ(Text(), YString::FromDouble(440.0 * std::exp2((c.key - 69) / 12.0), 4));
        EXPECT_TRUE(entry->Apply());
        EXPECT_NEAR(c.value.GetNormalized(), c.end, 0.1);
    }

    // Not at an end, a text without a number stands for the end nearer the value.
    lowPass.property.Write(lowPass.property.NormalizedToValue(0.3));
    auto* panel = dynamic_cast<YNoteFrequencyPopup*>(Open(lowPass.property));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(KeyOf(*panel, "x"), 16);
    lowPass.property.Write(lowPass.property.NormalizedToValue(0.7));
    EXPECT_EQ(KeyOf(*panel, "x"), 127);
}

TEST_F(YNoteFrequencyPopupTest, KeysAndOctaveButtonsWriteFrequenciesWithFourDecimals)
{
    YNoteFrequencyPopup* panel = OpenFrequency();
    ASSERT_NE(panel, nullptr);
    YPiano* piano = panel->GetPiano();
    // The piano's click event (after a release over it) writes the marked key's frequency.
    piano->SetSelectedKeys(YBoundValue<int32_t>(60), false);
    piano->onLeftClick.ExecuteImmediately(YControlClickPayload{nullptr, piano, YPoint{}});
    EXPECT_EQ(Text(), YString::FromDouble(440.0 * std::exp2(-9.0 / 12.0), 4));
    EXPECT_EQ(Text(), "261.6256");
    piano->SetSelectedKeys(YBoundValue<int32_t>(69), false);
    panel->OnPianoKey();
    EXPECT_EQ(Text(), "440.0000");

    panel->GetOctaveButton(true)->Click();
    EXPECT_EQ(Text(), "880.0000");
    entry->GetEdit()->SetText(YString("440"));
    panel->GetOctaveButton(false)->Click();
    EXPECT_EQ(Text(), "220.0000");
    // The field's frequency is taken within the limits first.
    entry->GetEdit()->SetText(YString("25 kHz"));
    panel->GetOctaveButton(true)->Click();
    EXPECT_EQ(Text(), "40000.0000");
}

} // namespace note_frequency_popup_test
} // namespace corvale
