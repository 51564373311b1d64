/*
 * Opens a value text entry on a knob bound to a millisecond value and works the tempo panel inside
 * it as a user would. Choices in the selector and clicks on the tap button arrive as text in the
 * entry's edit field, and the tests read that text back. The host tempo is shared state behind
 * GetPublishedTempo(), so the fixture sets it to 120 before each test and again on teardown.
 * Open() has to run before the text is read or a tap is sent, because it creates the entry.
 */
#include "gui/YControlBehaviourFixture.h"
#include "gui/controls/YButton.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/buttons/YKnob.h"
#include "gui/standard/edits/YSelector.h"
#include "gui/standard/edits/YTempoSyncPopup.h"
#include "gui/standard/edits/YValueTextEntry.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/parameters/YNumberProperty.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace corvale
{
namespace tempo_sync_popup_test
{

using test::YControlBehaviourFixture;

// A knob bound to a time in milliseconds and its text entry, built as the entry's run builds it.
class YTempoSyncPopupTest : public YControlBehaviourFixture
{
protected:
    // The value ends at 10000, yet a test below expects 64000 in the edit field: the panel writes
    // text, and the range is not applied to it there.
    YTempoSyncPopupTest() : time(YValueHolder<double>(nullptr), 0.0, 10000.0)
    {
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        time.SetFormat(YString("{0.2} ms"));
        time.SetText(YString("250"));
        knob = new YKnob(window, YString("Time"), &time, false);
        OpenWindow();
        GetPublishedTempo().store(120.0);
    }
    ~YTempoSyncPopupTest() override
    {
        GetPublishedTempo().store(120.0);
        // The entry was built on the knob, which sits in the window, so it is released before the
        // window closes.
        entry.reset();
        CloseWindow();
    }
    // Gives null when the entry has no tempo panel, so callers check the result before use. A
    // second call replaces the entry, which picks up a format changed in between.
    YTempoSyncPopup* Open()
    {
        entry = std::make_unique<YValueTextEntry>(*knob, false);
        auto* panel = dynamic_cast<YTempoSyncPopup*>(entry->GetValuePanel());
        // The clock reads the fixture's counter at the moment of each tap, so intervals are exact
        // and no test has to wait.
        if (panel != nullptr)
            panel->clock = [this] { return now; };
        return panel;
    }
    YString Text() const { return entry->GetEdit()->GetText(); }
    void TapAt(uint32_t milliseconds, YTempoSyncPopup& panel)
    {
        now = milliseconds;
        panel.GetTapButton()->Click();
    }

    YNumberProperty time;
    YKnob* knob = nullptr;
    std::unique_ptr<YValueTextEntry> entry;
    uint32_t now = 0;
};

TEST_F(YTempoSyncPopupTest, ATimeValueGetsThePanelAndOtherValuesDoNot)
{
    YTempoSyncPopup* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetName(), "NoteToFrequency");
    EXPECT_EQ(panel->GetParent(), entry.get());
    ASSERT_NE(panel->GetSelector(), nullptr);
    EXPECT_EQ(panel->GetSelector()->GetName(), "Sync");
    EXPECT_EQ(panel->GetSelector()->GetOptionCount(), YTempoSyncPopup::kNoteValueCount);
    // Index 16 is the plain quarter; 15 and 17 are its triplet and dotted forms, as the lengths in
    // the next test show.
    EXPECT_EQ(panel->GetSelector()->GetSelection(), 16);
    EXPECT_EQ(panel->GetSelector()->GetOption(16).caption.GetText(), "1/4");
    EXPECT_EQ(panel->GetSelector()->columnCount, 3);
    EXPECT_EQ(panel->GetTapButton()->GetName(), "Tap");
    EXPECT_EQ(panel->GetTapButton()->minimalClientSize.width, 150);
    // The panel's band is the entry's first layout: it takes the top of the window.
    auto* band = dynamic_cast<YSideLayout*>(entry->GetLayouts()[0]);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->side, 2);
    entry->LayoutWindow();
    EXPECT_EQ(panel->position, (YPoint{0, 0}));
    EXPECT_EQ(panel->size.width, entry->size.width);
    EXPECT_GT(panel->size.height, 0);
    EXPECT_LT(panel->size.height, entry->size.height);

    struct Case
    {
        const char* text;
        bool time;
    };
    // The unit must stand as a word of its own: "forms" ends in the same two letters and is
    // refused, while a trailing space or a missing number does no harm.
    for (const Case c : {Case{"12.5 ms", true}, Case{"ms", true}, Case{"3 ms ", true}, Case{"12.5 dB", false},
                         Case{"1.5 kHz", false}, Case{"forms", false}, Case{"", false}})
        EXPECT_EQ(YTempoSyncPopup::IsTimeText(YString(c.text)), c.time) << c.text;
    time.SetFormat(YString("{0.2} dB"));
    EXPECT_EQ(Open(), nullptr);

}

TEST_F(YTempoSyncPopupTest, NoteValuesWriteTheirLengthAtTheHostTempo)
{
    YTempoSyncPopup* panel = Open();
    ASSERT_NE(panel, nullptr);
    struct Case
    {
        int32_t index;
        const char* text;
    };
    // At 120 bpm a quarter is 500 ms; triplets two thirds, dotted one and a half times.
    for (const Case c : {Case{15, "333.3333"}, Case{16, "500.0000"}, Case{17, "750.0000"}, Case{1, "15.6250"},
                         Case{37, "64000.0000"}})
    {
        // The expected lengths fit a doubling every three indices: 1 lies five such steps below
        // 16, 500 / 32 = 15.625, and 37 lies seven above it, 500 * 128 = 64000.
        panel->GetSelector()->SetSelection(c.index, true);
        Tick();
        EXPECT_EQ(Text(), c.text) << YTempoSyncPopup::GetNoteValueName(c.index);
    }
    EXPECT_EQ(panel->GetNoteValue().Get(), 37);

    // Without a host tempo nothing is written.
    for (const double tempo : {-1.0, 0.0})
    {
        GetPublishedTempo().store(tempo);
        entry->GetEdit()->SetText(YString("7"));
        // Both choices in this loop differ from the selection before them, so the untouched 7
        // cannot come from a selection that did not change.
        panel->GetSelector()->SetSelection(16, true);
        Tick();
        EXPECT_EQ(Text(), "7");
        panel->GetSelector()->SetSelection(17, true);
        Tick();
        EXPECT_EQ(Text(), "7");
    }
}

TEST_F(YTempoSyncPopupTest, TapsWriteTheAverageIntervalAndALongPauseRestarts)
{
    YTempoSyncPopup* panel = Open();
    ASSERT_NE(panel, nullptr);
    entry->GetEdit()->SetText(YString("x"));
    const uint32_t t = 100000;
    TapAt(t, *panel);
    EXPECT_EQ(Text(), "x");
    TapAt(t + 500, *panel);
    EXPECT_EQ(Text(), "500 ms");
    TapAt(t + 1000, *panel);
    EXPECT_EQ(Text(), "500 ms");
    // A bounce does not count but moves the last tap.
    TapAt(t + 1005, *panel);
    // The average is the time from the first tap to the latest one over the counted intervals,
    // fraction dropped: 1005 / 2 gives 502 here, and the next tap gives 1600 / 3 = 533.
    EXPECT_EQ(Text(), "502 ms");
    TapAt(t + 1600, *panel);
    EXPECT_EQ(Text(), "533 ms");

    // 2.5 seconds later a new run starts without writing.
    entry->GetEdit()->SetText(YString("y"));
    TapAt(t + 4100, *panel);
    EXPECT_EQ(Text(), "y");
    TapAt(t + 4400, *panel);
    EXPECT_EQ(Text(), "300 ms");
}

} // namespace tempo_sync_popup_test
} // namespace corvale
