#include "gui/standard/edits/YNoteNumberPopup.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/buttons/YKnob.h"
#include "gui/standard/containers/YPiano.h"
#include "gui/standard/edits/YValueTextEntry.h"
#include "io/xml/YXMLNode.h"
#include "module/YGuiTimer.h"
#include "plugin/properties/YIntegerProperty.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvale
{
namespace note_number_popup_test
{

// A knob over a MIDI note and its text entry with the note-number panel.
class YNoteNumberPopupTest : public test::YControlBehaviourFixture
{
protected:
    YNoteNumberPopupTest() : note(YValueHolder<int32_t>(nullptr), 0, 127)
    {
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        note.Write(64);
        knob = new YKnob(window, YString("Note"), &note, false);
        OpenWindow();
        entry = std::make_unique<YValueTextEntry>(*knob, false);
        panel = dynamic_cast<YNoteNumberPopup*>(entry->GetValuePanel());
    }
    ~YNoteNumberPopupTest() override
    {
        entry.reset();
        CloseWindow();
    }
    YString Text() const { return entry->GetEdit()->GetText(); }

    YMIDINoteProperty note;
    YKnob* knob = nullptr;
    std::unique_ptr<YValueTextEntry> entry;
    YNoteNumberPopup* panel = nullptr;
};

TEST_F(YNoteNumberPopupTest, TheFieldsNoteIsMarkedAndKeptInView)
{
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetName(), "NoteToFrequency");
    EXPECT_TRUE(panel->HasFlag(control_flags::kInputWhileInactive));
    YPiano* piano = panel->GetPiano();
    EXPECT_EQ(piano->GetName(), "Piano");
    EXPECT_EQ(panel->GetClientControl(), piano);
    // The field starts with the value's text, "64 (E4)": the number before the name.
    EXPECT_EQ(piano->GetSelectedKey(), 64);
    EXPECT_NE(piano->pianoFlags & YPiano::kScrollToMarkedKey, 0);
    EXPECT_FALSE(piano->HasFlag(control_flags::kEnableSaveState));
    EXPECT_EQ(panel->GetOwnerLayout(), entry->GetLayouts()[0]);

    // A restored field marks its note.
    entry->GetEdit()->SetText(YString("72"));
    YXMLNode state(YTextRef("state"));
    panel->LoadWindowState(state);
    EXPECT_EQ(piano->GetSelectedKey(), 72);
}

TEST_F(YNoteNumberPopupTest, NoteNumbersParseToTheKeyRange)
{
    struct Case
    {
        const char* text;
        int32_t key;
    };
    // A long digit run saturates instead of overflowing into the range.
    const Case cases[] = {
        {"-5", 0},       {"200", 127},
        {"abc", 0},      {"", 0},
        {"64 (E4)", 64}, {"127", 127},
        {"-", 0},        {"12abc", 12},
        {" 12", 0},      {"4294967360", 127},
        {"99999999999999999999999", 127}, {"-99999999999999999999999", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YNoteNumberPopup::ParseNoteNumber(YString(c.text)), c.key) << c.text;
    ASSERT_NE(panel, nullptr);
    entry->GetEdit()->SetText(YString("18446744073709551676"));
    panel->ApplyNoteNumberText();
    EXPECT_EQ(panel->GetPiano()->GetSelectedKey(), 127);
}

TEST_F(YNoteNumberPopupTest, TheMarkedKeyWritesItsNumberAndName)
{
    ASSERT_NE(panel, nullptr);
    YPiano* piano = panel->GetPiano();
    piano->SetSelectedKeys(YBoundValue<int32_t>(60), false);
    // The piano's change event comes on the GUI tick.
    piano->onChange.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, piano, 0});
    RunGuiTick();
    EXPECT_EQ(Text(), "60 (C4)");
    piano->SetSelectedKeys(YBoundValue<int32_t>(0), false);
    panel->OnPianoKey();
    EXPECT_EQ(Text(), "0 (C-1)");
    // What it writes reads back as the same key.
    panel->ApplyNoteNumberText();
    EXPECT_EQ(piano->GetSelectedKey(), 0);
}

} // namespace note_number_popup_test
} // namespace corvale
