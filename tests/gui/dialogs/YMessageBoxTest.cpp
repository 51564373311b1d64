#include "gui/dialogs/YMessageBox.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/standard/buttons/YStaticText.h"
#include "gui/windows/YWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace corvale
{
namespace message_box_test
{

namespace cf = control_flags;

// What the modal script saw of the running box.
struct Seen
{
    YString title;
    std::vector<YString> captions;
    std::vector<int32_t> results;
    int32_t defaultIndex = -1;
    int32_t focusIndex = -1;
    bool closeOnEscape = false;
    int32_t forcedCursor = 0;
    int32_t endedWith = 0; // the result the action ended the run with (0: still running)
};

// The fixture's window with a fake font (5 pixels a character); each box's modal run records the
// box and ends with the test's action.
class YMessageBoxTest : public test::YControlBehaviourFixture
{
protected:
    YMessageBoxTest()
    {
        font = test::MakeFakeFont(8, 2, 5, 3);
        style.font = font.get();
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        OpenWindow();
        fake->modalScript = [this](YControl* running) {
            auto* box = dynamic_cast<YMessageBox*>(running);
            ASSERT_NE(box, nullptr);
            seen = Seen{};
            seen.title = box->GetCaptionText();
            for (int32_t i = 0; i < box->GetButtonCount(); ++i)
            {
                YButton* button = box->GetButton(i);
                seen.captions.push_back(button->GetShownCaption().GetText());
                seen.results.push_back(button->modalValue);
                if (button->IsDefaultButton())
                    seen.defaultIndex = i;
                if (button->IsFocused())
                    seen.focusIndex = i;
            }
            seen.closeOnEscape = box->HasFlag(cf::kCloseOnEscape);
            seen.forcedCursor = YWindows::Get()->GetForcedCursor();
            const size_t ends = fake->modalEnds.size();
            if (action)
                action(*box);
            seen.endedWith = box->modalResult;
            for (size_t i = ends; i < fake->modalEnds.size(); ++i)
                if (seen.endedWith == 0 && fake->modalEnds[i].first == box)
                    seen.endedWith = fake->modalEnds[i].second;
        };
    }
    ~YMessageBoxTest() override
    {
        fake->modalScript = nullptr;
        CloseWindow();
        style.font = nullptr;
    }

    static std::function<void(YMessageBox&)> Click(int32_t index)
    {
        return [index](YMessageBox& box) { box.GetButton(index)->Click(); };
    }
    static void Key(YMessageBox& box, int32_t key)
    {
        YControl* target = &box;
        YControlEvent down = Event(target, YControlEvent::kKeyDown, {}, key);
        box.DispatchEvent(down);
        YControlEvent up = Event(target, YControlEvent::kKeyUp, {}, key);
        box.DispatchEvent(up);
    }
    static void Escape(YMessageBox& box) { Key(box, virtual_keys::kEscape); }
    static void Enter(YMessageBox& box) { Key(box, virtual_keys::kEnter); }
    static void CloseCommand(YMessageBox& box) { box.OnCloseButton(); }

    std::unique_ptr<YFont> font;
    std::function<void(YMessageBox&)> action;
    Seen seen;
};

const YSharedCaption kText("Something happened", 0x18);

// The word "word" the number of times, a blank between: in the fake font 20 pixels of ink a word,
// 3 of blank.
YString Words(int32_t count)
{
    std::string words;
    for (int32_t i = 0; i < count; ++i)
        words += i == 0 ? "word" : " word";
    return YString(words.c_str());
}

TEST_F(YMessageBoxTest, EmptyTitlesGiveTheDefaultsAndGivenOnesStay)
{
    action = Click(0);
    ShowErrorMessageBox(window, kText, YString());
    EXPECT_EQ(seen.title, "Error");
    ShowInformationBox(window, kText, YString());
    EXPECT_EQ(seen.title, "Information");
    AskQuestionBox(window, kText, true, YString());
    EXPECT_EQ(seen.title, "Question");
    AskChoice(window, kText, YSharedCaption("A", 0x18), YSharedCaption("B", 0x18), YSharedCaption("C", 0x18), 0,
              YString());
    EXPECT_EQ(seen.title, "Question");
    ShowInformationBox(window, kText, YString("Saved"));
    EXPECT_EQ(seen.title, "Saved");
    // The control base's entry point goes to the real box; its error title defaults to "Error".
    ShowErrorMessage(window, kText);
    EXPECT_EQ(seen.title, "Error");
    EXPECT_EQ(seen.captions, std::vector<YString>{"Close"});
    EXPECT_EQ(fake->modalRuns.size(), 6u);
    // Without a GUI module there is nothing to build under: no run, no answer.
    YControl loose;
    ShowErrorMessageBox(&loose, kText, YString());
    EXPECT_FALSE(AskQuestionBox(&loose, kText, true, YString()));
    EXPECT_EQ(fake->modalRuns.size(), 6u);
}

TEST_F(YMessageBoxTest, TheErrorAndInformationBoxesCloseByButtonEscapeOrCloseCommand)
{
    const std::vector<std::pair<std::function<void(YMessageBox&)>, int32_t>> ways = {
        {Click(0), 1}, {Escape, 2}, {Enter, 1}, {CloseCommand, 2}};
    for (const auto& [how, result] : ways)
    {
        action = how;
        const size_t runs = fake->modalRuns.size();
        ShowErrorMessageBox(window, kText, YString());
        EXPECT_EQ(seen.captions, std::vector<YString>{"Close"});
        EXPECT_EQ(seen.results, std::vector<int32_t>{1});
        EXPECT_EQ(seen.defaultIndex, 0);
        EXPECT_EQ(seen.focusIndex, 0);
        EXPECT_TRUE(seen.closeOnEscape);
        EXPECT_EQ(seen.endedWith, result);
        ShowInformation(window, kText, YString());
        EXPECT_EQ(seen.endedWith, result);
        EXPECT_EQ(fake->modalRuns.size(), runs + 2);
    }
}

TEST_F(YMessageBoxTest, TheErrorCloseButtonCarriesTheCloseIconLeftOfItsText)
{
    action = [](YMessageBox& box) {
        const YCaption* caption = box.GetButton(0)->GetShownCaption().Get();
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->imageType, YCaption::kImageStdIcon);
        EXPECT_EQ(caption->imageIndex, YMessageBox::kCloseIcon);
        EXPECT_EQ(caption->imagePosition, YCaption::kImageLeft);
        box.GetButton(0)->Click();
    };
    ShowErrorMessageBox(window, kText, YString());
    action = [](YMessageBox& box) {
        const YCaption* caption = box.GetButton(0)->GetShownCaption().Get();
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->flags & YCaption::kImage, 0);
        box.GetButton(0)->Click();
    };
    ShowInformationBox(window, kText, YString());
}

// Escape answers the question as its No button does, like the close command.
TEST_F(YMessageBoxTest, AQuestionAnswersYesOnlyForYesAndEscapeAnswersNo)
{
    struct Case
    {
        bool yesIsDefault;
        std::function<void(YMessageBox&)> how;
        bool answer;
    };
    const std::vector<Case> cases = {
        {true, Click(0), true},        {true, Click(1), false}, {false, Enter, false}, {true, Enter, true},
        {true, CloseCommand, false},   {true, Escape, false},   {false, Escape, false},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        action = cases[i].how;
        fake->modalEnds.clear();
        EXPECT_EQ(AskQuestionBox(window, kText, cases[i].yesIsDefault, YString()), cases[i].answer);
        EXPECT_EQ(seen.captions, (std::vector<YString>{"Yes", "No"}));
        EXPECT_EQ(seen.results, (std::vector<int32_t>{3, 4}));
        EXPECT_EQ(seen.defaultIndex, cases[i].yesIsDefault ? 0 : 1);
        EXPECT_EQ(seen.focusIndex, seen.defaultIndex);
        EXPECT_TRUE(seen.closeOnEscape);
        // Whatever answered, the run ended: nothing waits for a second key.
        EXPECT_NE(seen.endedWith, 0);
    }
}

TEST_F(YMessageBoxTest, AChoiceAnswersItsButtonOrZeroWhenClosedWithoutOne)
{
    const YSharedCaption a("Keep", 0x18), b("Replace", 0x18), c("Skip", 0x18);
    for (int32_t i = 0; i < 3; ++i)
    {
        action = Click(i);
        EXPECT_EQ(AskChoice(window, kText, a, b, c, 1, YString("Conflict")), i + 1);
        EXPECT_EQ(seen.captions, (std::vector<YString>{"Keep", "Replace", "Skip"}));
        EXPECT_EQ(seen.results, (std::vector<int32_t>{1, 2, 3}));
        EXPECT_EQ(seen.defaultIndex, 1);
    }
    // Escape and the close command end the run with 2 like the second button: no choice.
    for (auto how : {Escape, CloseCommand})
    {
        action = how;
        EXPECT_EQ(AskChoice(window, kText, a, b, c, 0, YString()), kNoChoice);
        EXPECT_EQ(seen.endedWith, 2);
    }
    // A default index outside 0..2 leaves the box without a default button.
    action = Click(2);
    for (int32_t index : {-1, 3, 7})
    {
        EXPECT_EQ(AskChoice(window, kText, a, b, c, index, YString()), 3);
        EXPECT_EQ(seen.defaultIndex, -1);
    }
}

TEST_F(YMessageBoxTest, TheBoxIsAsWideAsAShortTextAndWrapsALongOneAtAReadableLine)
{
    YMessageBox shortBox(window, YString("T"), YSharedCaption("Hello", 0x18), 1, 0);
    YStaticText* text = shortBox.GetTextControl();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetName(), "Info");
    EXPECT_EQ(shortBox.GetButton(0)->GetName(), "Button0");
    EXPECT_EQ(text->minimalClientSize.width, 150);
    EXPECT_EQ(text->layoutBorder, (YPoint{10, 10}));
    EXPECT_LT(shortBox.size.width, 100);
    EXPECT_GT(shortBox.size.width, 0);
    EXPECT_FALSE(shortBox.HasFlag(cf::kResizableX));
    EXPECT_FALSE(shortBox.HasFlag(cf::kResizableY));
    EXPECT_FALSE(shortBox.HasFlag(cf::kAutoSaveState));
    // The caption's own copy wraps; the caller's is untouched.
    const YCaption* shown = text->GetShownCaption().Get();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->alignment & 0x10, 0);
    EXPECT_EQ(kText.Get()->alignment, 0x18);

    // A long text wraps at a readable line of the font: 60 average lower-case letters, with the
    // fake font's narrow "i" 60 x 126 / 26 = 290 pixels.
    YMessageBox longBox(window, YString("T"), YSharedCaption(Words(100), 0x18), 8, 9);
    EXPECT_LE(longBox.size.width, 290);
    EXPECT_GT(longBox.size.width, 290 - 23);
    EXPECT_EQ(longBox.GetButtonCount(), 8);
    EXPECT_EQ(longBox.GetButton(7)->GetName(), "Button7");
    EXPECT_NE(longBox.GetExtraRow(), nullptr);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_FALSE(longBox.GetButton(i)->IsDefaultButton());

    // Never wider than the scaled limit: letters of 20 pixels would make the line 1,156 wide;
    // it holds 9 of their words of 83 pixels.
    const std::unique_ptr<YFont> wide = test::MakeFakeFont(8, 2, 20, 3);
    style.font = wide.get();
    YMessageBox limited(window, YString("T"), YSharedCaption(Words(100), 0x18), 1, 0);
    EXPECT_LE(limited.size.width, YMessageBox::kMaximumTextWidth);
    EXPECT_GT(limited.size.width, YMessageBox::kMaximumTextWidth - 83);
    style.font = font.get();
}

TEST_F(YMessageBoxTest, AForcedCursorIsClearedDuringTheBoxAndBackAfterIt)
{
    YWindows::Get()->ForceCursor();
    action = Click(0);
    ShowErrorMessageBox(window, kText, YString());
    EXPECT_EQ(seen.forcedCursor, -1);
    EXPECT_EQ(YWindows::Get()->GetForcedCursor(), 1);
    YWindows::Get()->ClearForcedCursor();
    ShowInformationBox(window, kText, YString());
    EXPECT_EQ(YWindows::Get()->GetForcedCursor(), -1);
}

// Which pixels of a control hold ink (neither the background nor the style's fill) when it is
// painted alone into a bitmap of its size, row by row.
std::vector<bool> PaintedInkPixels(YControl* control, uint32_t fill)
{
    constexpr uint32_t kBackground = 0xFF102030u;
    const YSize size = control->GetEffectiveSize();
    YBitmap bitmap(size.width, size.height);
    bitmap.Fill(kBackground);
    YControlDrawerToYBitmap drawer(control, &bitmap);
    if (control->PaintBackground(drawer))
        control->Paint(drawer);
    std::vector<bool> ink(size_t(size.width) * size_t(size.height));
    for (size_t i = 0; i < ink.size(); ++i)
        ink[i] = bitmap.GetPixels()[i] != kBackground && bitmap.GetPixels()[i] != fill;
    return ink;
}

// The bounding box of a control's ink painted alone.
YRect PaintedInk(YControl* control, uint32_t fill)
{
    const YSize size = control->GetEffectiveSize();
    const std::vector<bool> ink = PaintedInkPixels(control, fill);
    YRect box{size.width, size.height, -1, -1};
    for (int32_t y = 0; y < size.height; ++y)
        for (int32_t x = 0; x < size.width; ++x)
            if (ink[size_t(y) * size_t(size.width) + size_t(x)])
                box = YRect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
    return box;
}

TEST_F(YMessageBoxTest, TheTextPaintsCentredInsideItsBorderAboveTheButtonRow)
{
    YRect painted;
    YSize area;
    YPoint origin;
    YRect buttons;
    YSize boxSize;
    action = [&](YMessageBox& box) {
        YStaticText* text = box.GetTextControl();
        painted = PaintedInk(text, style.fillColor);
        area = text->GetEffectiveSize();
        origin = text->windowOrigin;
        boxSize = box.size;
        YButton* first = box.GetButton(0);
        buttons = YRect{first->windowOrigin.x, first->windowOrigin.y, 0, first->windowOrigin.y + first->GetEffectiveSize().height - 1};
        box.GetButton(0)->Click();
    };
    AskQuestionBox(window, YSharedCaption("HHHH", 0x18), true, YString());
    // "Info" sits inside its border of 10 at its minimum width of 150; the box is as wide.
    EXPECT_EQ(origin, (YPoint{10, 10}));
    EXPECT_EQ(area.width, 150);
    EXPECT_EQ(boxSize.width, 170);
    // The four glyphs (8 pixels above the baseline of a 10-pixel line) are centred both ways.
    EXPECT_EQ(painted.bottom - painted.top + 1, 8);
    EXPECT_EQ(painted.top, (area.height - 10) / 2);
    EXPECT_NEAR((painted.left + painted.right) / 2.0, (area.width - 1) / 2.0, 1.0);
    // The button row of 24 pixels closes the box below the text's border.
    EXPECT_GE(buttons.top, origin.y + area.height + 10);
    EXPECT_EQ(buttons.bottom - buttons.top + 1, 24);
    EXPECT_EQ(buttons.bottom, boxSize.height - 1);
}

// The ink of a control painted alone, line by line from the top: for each band of rows with ink,
// the widths of the separate runs of ink along its first row (its words in the fake font).
std::vector<std::vector<int32_t>> InkRunsPerLine(YControl* control, uint32_t fill)
{
    const YSize size = control->GetEffectiveSize();
    const std::vector<bool> ink = PaintedInkPixels(control, fill);
    const auto inked = [&](int32_t x, int32_t y) { return bool(ink[size_t(y) * size_t(size.width) + size_t(x)]); };
    std::vector<std::vector<int32_t>> lines;
    bool inLine = false;
    for (int32_t y = 0; y < size.height; ++y)
    {
        bool any = false;
        for (int32_t x = 0; x < size.width && !any; ++x)
            any = inked(x, y);
        if (any && !inLine)
        {
            std::vector<int32_t> runs;
            for (int32_t x = 0; x < size.width; ++x)
            {
                if (inked(x, y) && (x == 0 || !inked(x - 1, y)))
                    runs.push_back(0);
                if (inked(x, y))
                    ++runs.back();
            }
            lines.push_back(runs);
        }
        inLine = any;
    }
    return lines;
}

// The lines of text of a control painted alone, from the top: for each band of rows with ink the
// number of separate runs of ink along its first row, its words in the fake font.
std::vector<int32_t> WordsPerLine(YControl* control, uint32_t fill)
{
    std::vector<int32_t> lines;
    for (const std::vector<int32_t>& runs : InkRunsPerLine(control, fill))
        lines.push_back(int32_t(runs.size()));
    return lines;
}

// A long message shown in its box wraps at a readable line (290 pixels in the fake font, 12 words
// a line): the box is as wide as its widest line, and as high as all its lines, every word
// painted inside it. Before, the text was one line as wide as the screen and one line high: a
// message of 30 words was a box of 714 pixels, one of 100 words was cut at the screen's edge.
TEST_F(YMessageBoxTest, ALongMessageWrapsAtAReadableLineAndTheBoxHoldsEveryLine)
{
    for (const int32_t count : {13, 30, 100})
    {
        SCOPED_TRACE(count);
        std::vector<int32_t> lines;
        YSize area;
        YSize boxSize;
        action = [&](YMessageBox& box) {
            YStaticText* text = box.GetTextControl();
            area = text->GetEffectiveSize();
            boxSize = box.size;
            lines = WordsPerLine(text, style.fillColor);
            box.GetButton(0)->Click();
        };
        ShowErrorMessageBox(window, YSharedCaption(Words(count), 0x18), YString());
        EXPECT_LE(area.width, 290);
        EXPECT_EQ(boxSize.width, area.width + 20);
        int32_t painted = 0;
        for (const int32_t words : lines)
        {
            EXPECT_LE(words, 12);
            painted += words;
        }
        EXPECT_EQ(painted, count);
        EXPECT_EQ(int32_t(lines.size()), (count + 11) / 12);
        EXPECT_GE(area.height, int32_t(lines.size()) * 10);
    }
}

// The runs of ink the lines of text make in the fake font: a run for each word between blanks,
// 5 pixels a character and 1 for the narrow "i".
std::vector<std::vector<int32_t>> InkRunsOf(const std::vector<std::string>& lines)
{
    std::vector<std::vector<int32_t>> runs;
    for (const std::string& line : lines)
    {
        std::vector<int32_t> words(1, 0);
        for (const char c : line)
        {
            if (c == ' ')
                words.push_back(0);
            else
                words.back() += c == 'i' ? 1 : 5;
        }
        runs.push_back(words);
    }
    return runs;
}

// A word wider than the box's line (286 pixels inside the caption's spacing, 57 characters of the
// fake font) breaks after the last "/" or "-" that fits on the line, between letters only where it
// has none that fits; ordinary words wrap at blanks as before, even when a "/" of theirs would
// fit. Before, a path was cut between two letters ("...for-au" / "dio-work/...").
TEST_F(YMessageBoxTest, AWordWiderThanTheLineBreaksAfterASlashOrHyphenRatherThanBetweenLetters)
{
    struct Case
    {
        std::string message;
        std::vector<std::string> lines;
    };
    std::string eleven = "word";
    for (int32_t i = 1; i < 11; ++i)
        eleven += " word";
    const Case cases[] = {
        {"The preset could not be saved to "
         "/home/user/documents/sessions/recordings/takes/week/for-audio-work/hall.ybx: the disk is full",
         {"The preset could not be saved to", "/home/user/documents/sessions/recordings/takes/week/for-",
          "audio-work/hall.ybx: the disk is full"}},
        {"/home/user/documents/sessions/recordings/takes/weeks/project/halls/large/rooms/small/plates/long/"
         "spring.ybx",
         {"/home/user/documents/sessions/recordings/takes/weeks/",
          "project/halls/large/rooms/small/plates/long/spring.ybx"}},
        {"the-long-named-preset-of-the-late-reverb-hall-for-drums-and-vocals",
         {"the-long-named-preset-of-the-late-reverb-hall-for-drums-", "and-vocals"}},
        // No break point: cut where the line is full; one only past the line counts for nothing.
        {std::string(70, 'x'), {std::string(57, 'x'), std::string(13, 'x')}},
        {std::string(60, 'x') + "/tail", {std::string(57, 'x'), "xxx/tail"}},
        // "sharp/" would fit after the eleventh word; the word goes whole to the next line. (The
        // long word keeps the box from narrowing its text to balance the lines.)
        {eleven + " sharp/flat " + std::string(70, 'x'),
         {eleven, "sharp/flat", std::string(57, 'x'), std::string(13, 'x')}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        std::vector<std::vector<int32_t>> painted;
        action = [&](YMessageBox& box) {
            painted = InkRunsPerLine(box.GetTextControl(), style.fillColor);
            box.GetButton(0)->Click();
        };
        ShowErrorMessageBox(window, YSharedCaption(YString(c.message.c_str()), 0x18), YString());
        EXPECT_EQ(painted, InkRunsOf(c.lines));
    }
}

} // namespace message_box_test
} // namespace corvale
