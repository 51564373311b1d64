#include "gui/standard/edits/YEdit.h"

#include "gui/YBuiltInStyleTestSupport.h"
#include "gui/YControlBehaviourFixture.h"
#include "gui/YDefinitionTestSupport.h"
#include "gui/YFakeFontFace.h"
#include "gui/YTestDisplay.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YClipboard.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/definitions/YGuiDefinitionTypes.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace corvale
{
namespace edit_test
{

using E = YControlEvent;
using namespace virtual_keys;

// A window with an edit field 100 x 20 at (10, 10); the style's font is 5 pixels a character and
// 10 pixels a line.
class YEditTest : public test::YControlBehaviourFixture, public YEventSubscriber
{
protected:
    YEditTest()
    {
        style.font = font.get();
        edit = new YEdit(window, YString("Field"), YString("abc"), true);
        edit->position = YPoint{10, 10};
        edit->size = YSize{100, 20};
        edit->SetFlag(control_flags::kSizePassSetsSize, false);
        edit->onTextChanged.Subscribe(this, [this](const YEditTextPayload& payload)
                                      { texts.push_back(payload.edit->GetText()); });
        OpenWindow();
        edit->SetFocus();
    }
    ~YEditTest() override
    {
        UnsubscribeAll();
        CloseWindow();
    }

    int32_t Key(int32_t key, uint8_t modifiers = 0) { return Send(E::kKeyDown, {}, key, modifiers); }
    void Type(const char* characters)
    {
        for (const char* c = characters; *c != 0; ++c)
        {
            YControlEvent event = Event(window, E::kCharacter);
            event.character = uint16_t(*c);
            window->DispatchEvent(event);
        }
    }

    std::unique_ptr<YFont> font = test::MakeFakeFont(8, 2, 5, 3);
    YEdit* edit = nullptr;
    std::vector<YString> texts;
};

TEST_F(YEditTest, TypingCaretKeysAndDeletionEditTheText)
{
    EXPECT_EQ(edit->GetCaret(), 3);
    Type("de");
    EXPECT_EQ(edit->GetText(), "abcde");
    Key(kHome);
    Key(kRight);
    Type("X");
    EXPECT_EQ(edit->GetText(), "aXbcde");
    Key(kBackspace);
    Key(kDelete);
    EXPECT_EQ(edit->GetText(), "acde");
    Key(kEnd);
    Key(kLeft, E::kShiftKey);
    Key(kLeft, E::kShiftKey);
    EXPECT_EQ(edit->GetSelectedText(), "de");
    Type("Z");
    EXPECT_EQ(edit->GetText(), "acZ");
    // Deleting past either end changes nothing and raises no event.
    Key(kDelete);
    Key(kHome);
    Key(kBackspace);
    EXPECT_EQ(texts, (std::vector<YString>{"abcd", "abcde", "aXbcde", "abcde", "acde", "acZ"}));
    // A single-line field leaves Enter and the vertical keys to the window.
    EXPECT_EQ(Key(kEnter), 0);
    EXPECT_EQ(edit->GetText(), "acZ");
}

TEST_F(YEditTest, SetTextReplacesOnlyADifferentTextAndKeepsTheCaretWithinIt)
{
    // The same text without regard to case and accents changes nothing.
    edit->SetText(YString("abc"));
    edit->SetText(YString(u"\u00C1BC"));
    EXPECT_TRUE(texts.empty());
    EXPECT_FALSE(edit->IsModified());
    EXPECT_EQ(edit->GetText(), "abc");

    edit->SetCaret(1, false);
    edit->SetCaret(3, true);
    edit->SetText(YString("hello"));
    EXPECT_EQ(edit->GetText(), "hello");
    EXPECT_TRUE(edit->IsModified());
    EXPECT_EQ(edit->GetCaret(), 3);
    EXPECT_EQ(edit->GetSelectionStart(), 3);
    EXPECT_EQ(edit->GetSelectionEnd(), 3);
    EXPECT_EQ(texts, std::vector<YString>{"hello"});
    // A shorter text takes the caret to its end.
    edit->SetText(YString("h"));
    EXPECT_EQ(edit->GetCaret(), 1);
}

TEST_F(YEditTest, AMultilineFieldKeepsLinesAndMovesBetweenThem)
{
    edit->SetMultiline(true);
    edit->SetVisibleLineCount(3);
    int32_t width = 0;
    int32_t height = 0;
    edit->ComputeOwnSize(width, height);
    EXPECT_EQ(height, 30); // three lines of 10 pixels
    edit->SetText(YString("one\ntwo"));
    ASSERT_EQ(edit->GetLineCount(), 2);
    EXPECT_EQ(edit->GetLineStart(1), 4);
    Key(kUp);
    EXPECT_EQ(edit->GetCaret(), 3); // same column on the line above
    EXPECT_EQ(Key(kEnter), 1);
    EXPECT_EQ(edit->GetText(), "one\n\ntwo");
    Key(kDown);
    EXPECT_EQ(edit->GetLineOf(edit->GetCaret()), 2);
    // A single-line field drops the line breaks of inserted text.
    edit->SetMultiline(false);
    edit->SetText(YString());
    edit->ReplaceSelection(YString("a\r\nb"));
    EXPECT_EQ(edit->GetText(), "ab");
}

TEST_F(YEditTest, ReadOnlyHidesTheKeyButtonAndRefusesEdits)
{
    YButton* key = edit->GetKeyboardButton();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->GetName(), "Key");
    EXPECT_TRUE(key->IsVisible());
    edit->SetReadOnly(true);
    EXPECT_FALSE(key->IsVisible());
    Type("x");
    Key(kBackspace);
    edit->ReplaceSelection(YString("y"));
    EXPECT_EQ(edit->GetText(), "abc");
    EXPECT_TRUE(texts.empty());
    EXPECT_FALSE(edit->PasteFromClipboard());
    edit->SetReadOnly(false);
    EXPECT_TRUE(key->IsVisible());

    YEdit plain(window, YString("Plain"), YString(), false);
    EXPECT_EQ(plain.GetKeyboardButton(), nullptr);
    EXPECT_EQ(plain.GetChildCount(), 0);
}

TEST_F(YEditTest, CopyAndPasteGoThroughTheClipboard)
{
    std::string reason;
    ASSERT_TRUE(test::KeepTestDisplay(reason)) << reason;
    ASSERT_TRUE(platform::AcquireDisplay(&reason)) << reason;
    edit->SetText(YString("copy me"));
    Key('A', E::kControlKey);
    EXPECT_EQ(Key('C', E::kControlKey), 1);
    EXPECT_EQ(GetClipboardText(), "copy me");
    Key(kEnd);
    Type(" ");
    EXPECT_EQ(Key('V', E::kControlKey), 1);
    EXPECT_EQ(edit->GetText(), "copy me copy me");
    // Cut takes the selection out.
    Key(kHome);
    Key(kRight, E::kShiftKey);
    Key(kRight, E::kShiftKey);
    EXPECT_EQ(Key('X', E::kControlKey), 1);
    EXPECT_EQ(edit->GetText(), "py me copy me");
    EXPECT_EQ(GetClipboardText(), "co");
    platform::ReleaseDisplay();
}

TEST_F(YEditTest, TheFilterRefusesTypedAndPastedCharactersOfOtherKinds)
{
    std::string reason;
    ASSERT_TRUE(test::KeepTestDisplay(reason)) << reason;
    ASSERT_TRUE(platform::AcquireDisplay(&reason)) << reason;
    // Each unit is judged alone: signs, commas and points may repeat and stand anywhere.
    const char* const input = "a-Z 1,2.3e+-";
    struct Case
    {
        const YCharacterFilter* filter;
        const char* kept;
    };
    const Case cases[] = {
        {nullptr, "a-Z 1,2.3e+-"},
        {&kAnyCharacterFilter, "a-Z 1,2.3e+-"},
        {&kIntegerFilter, "-123-"},
        {&kFloatFilter, "-1,2.3-"},
        {&kAlphanumericFilter, "aZ123e"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kept);
        edit->SetFilter(c.filter);
        edit->SetText(YString());
        Type(input);
        EXPECT_EQ(edit->GetText(), c.kept);
        // A pasted text keeps only what the filter accepts; nothing accepted pastes nothing.
        edit->SetText(YString());
        CopyTextToClipboard(YString(input));
        EXPECT_TRUE(edit->PasteFromClipboard());
        EXPECT_EQ(edit->GetText(), c.kept);
    }
    edit->SetFilter(&kIntegerFilter);
    CopyTextToClipboard(YString("abc"));
    EXPECT_FALSE(edit->PasteFromClipboard());
    EXPECT_EQ(edit->GetText(), "aZ123e");
    platform::ReleaseDisplay();
}

TEST_F(YEditTest, APressPlacesTheCaretUnderThePointerAndTheTextPaints)
{
    Send(E::kLeftDown, {10 + 7, 15}); // inside the second character (5 pixels each)
    Send(E::kLeftUp, {10 + 7, 15});
    EXPECT_EQ(edit->GetCaret(), 1);
    // Painted through the software drawer: three 5-pixel characters from the client's left.
    YBitmap bitmap(100, 20);
    YControlDrawerToYBitmap drawer(edit, &bitmap);
    bitmap.Fill(0xFF123456u);
    edit->Paint(drawer);
    int32_t inked = 0;
    for (int32_t x = 0; x < 30; ++x)
        for (int32_t y = 0; y < 20; ++y)
            inked += bitmap.GetPixels()[y * 100 + x] != 0xFF123456u ? 1 : 0;
    int32_t beyond = 0;
    for (int32_t x = 30; x < 80; ++x)
        for (int32_t y = 0; y < 20; ++y)
            beyond += bitmap.GetPixels()[y * 100 + x] != 0xFF123456u ? 1 : 0;
    EXPECT_GT(inked, 0);
    EXPECT_EQ(beyond, 0);
}

// A short text typed over a long one the field had scrolled shows from the field's left, and a
// text scrolled past the field's left side is cut there, not drawn over what lies beside it (the
// field's frame). Before, the field kept its scroll after "m" replaced a 40-letter text: the
// letter stood left of the field, over its frame, and the field looked empty but for the caret.
TEST_F(YEditTest, AShortTextTypedOverALongScrolledOneShowsAndScrolledTextStaysInsideTheField)
{
    // Painted through the software drawer: the columns of the field with ink.
    const auto inkedColumns = [this](int32_t from, int32_t to) {
        YBitmap bitmap(100, 20);
        YControlDrawerToYBitmap drawer(edit, &bitmap);
        bitmap.Fill(0xFF123456u);
        edit->Paint(drawer);
        int32_t inked = 0;
        for (int32_t x = from; x < to; ++x)
            for (int32_t y = 0; y < 20; ++y)
                inked += bitmap.GetPixels()[y * 100 + x] != 0xFF123456u ? 1 : 0;
        return inked;
    };
    // 40 letters, 200 pixels, in a field of 100: the caret at the end scrolls the field.
    Type("kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk");
    edit->SelectAll();
    Type("m");
    EXPECT_EQ(edit->GetText(), "m");
    // A press on the first half of the letter puts the caret before it.
    Send(E::kLeftDown, {10 + 1, 15});
    Send(E::kLeftUp, {10 + 1, 15});
    EXPECT_EQ(edit->GetCaret(), 0);

    // A field whose text starts 23 pixels inside it (past a frame), its long text scrolled to the
    // end by 2 pixels more than a whole letter: nothing of the cut letter lies left of it.
    edit->clientRect.left = 23;
    Type("kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk");
    Key(kEnd);
    EXPECT_EQ(inkedColumns(0, 23), 0);
    EXPECT_GT(inkedColumns(23, 100), 0);
}

TEST(YEditDefinitionTest, TheMultilineCreatorsSettingsComeBeforeTheElementsOwn)
{
    YXMLNode definition;
    test::ParseDefinitionText(definition, "<window><edit text=\"one\"/><multilineedit multiline=\"0\"/>"
                                          "<multilineedit readonly=\"1\"/></window>");
    YControl root;
    root.LoadDefinition(definition);
    ASSERT_EQ(root.GetChildCount(), 3);
    auto* single = dynamic_cast<YEdit*>(root.GetChild(0));
    auto* flat = dynamic_cast<YEdit*>(root.GetChild(1));
    auto* info = dynamic_cast<YEdit*>(root.GetChild(2));
    ASSERT_TRUE(single != nullptr && flat != nullptr && info != nullptr);
    EXPECT_EQ(single->GetText(), "one");
    EXPECT_FALSE(single->IsMultiline());
    EXPECT_EQ(single->GetVisibleLineCount(), 1);
    EXPECT_NE(single->GetKeyboardButton(), nullptr);
    EXPECT_FALSE(flat->IsMultiline());
    EXPECT_EQ(flat->GetVisibleLineCount(), 5);
    EXPECT_EQ(flat->layoutRatio.y, 100);
    EXPECT_TRUE(info->IsMultiline());
    EXPECT_TRUE(info->IsReadOnly());
    EXPECT_FALSE(info->GetKeyboardButton()->IsVisible());

    YXMLNode help("help");
    single->BuildHelp(help);
    EXPECT_EQ(help.GetSubItemCount(), 2);
}

// With the built-in style an edit field's text, its selected part, its caret and the "Key"
// button's picture all stand out from the field (at least 4.5:1) in every state, at 1x and 2x:
// a value typed into it stays readable once the selection goes.
TEST(YEditLookTest, TextSelectionCaretAndKeyButtonReadInEveryStateAtEveryScale)
{
    for (const double scale : {1.0, 2.0})
    {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        test::BuiltInStyleRig rig(scale);
        auto* edit = new YEdit(rig.window, YString("Field"), YString("100"), true);
        edit->position = YPoint{10, 10};
        edit->SetFlag(control_flags::kSizePassSetsSize, false);
        edit->size = YSize{int32_t(160 * scale), int32_t(22 * scale)};
        auto* other = new YEdit(rig.window, YString("Other"), YString(), false);
        other->position = YPoint{10, 100};
        other->size = YSize{40, 20};
        other->SetFlag(control_flags::kSizePassSetsSize, false);
        rig.OpenWindow();
        const auto check = [&](const char* state, YBitmap* kept = nullptr) {
            SCOPED_TRACE(state);
            YBitmap shown;
            const auto texts = test::DrawAndMeasureTexts(*rig.window, &shown);
            bool text = false;
            for (const auto& drawn : texts)
            {
                text = text || drawn.what == "100";
                EXPECT_GE(drawn.ratio, 4.5) << drawn.what << ": " << std::hex << drawn.ink << " on " << drawn.behind;
            }
            EXPECT_TRUE(text);
            // The key button's picture against the field around it.
            YButton* key = edit->GetKeyboardButton();
            const YPoint at = key->windowOrigin;
            const uint32_t field = shown.GetPixels()[(at.y + key->size.height / 2) * shown.GetWidth() + at.x - 1];
            double glyph = 0.0;
            for (int32_t y = at.y; y < at.y + key->size.height; ++y)
                for (int32_t x = at.x; x < at.x + key->size.width; ++x)
                    glyph = std::max(glyph, test::ContrastRatio(shown.GetPixels()[y * shown.GetWidth() + x], field));
            EXPECT_GE(glyph, 4.5) << "the key button's picture";
            if (kept != nullptr)
                kept->CopyFrom(shown);
        };
        other->SetFocus();
        YBitmap normal;
        check("normal", &normal);
        edit->SetFocus();
        edit->SetCaret(3, false);
        YBitmap focused;
        check("focused", &focused);
        // The caret: the pixels inside the field's frame that the focus changed.
        const YRect area{edit->windowOrigin.x + 4 * int32_t(scale), edit->windowOrigin.y + 4 * int32_t(scale),
                         edit->windowOrigin.x + edit->size.width / 2, edit->windowOrigin.y + edit->size.height - 1 -
                                                                          4 * int32_t(scale)};
        double caret = 0.0;
        for (int32_t y = area.top; y <= area.bottom; ++y)
            for (int32_t x = area.left; x <= area.right; ++x)
            {
                const uint32_t before = normal.GetPixels()[y * normal.GetWidth() + x];
                const uint32_t after = focused.GetPixels()[y * focused.GetWidth() + x];
                if (before != after)
                    caret = std::max(caret, test::ContrastRatio(after, before));
            }
        EXPECT_GE(caret, 4.5) << "the caret";
        edit->SelectAll();
        YBitmap selected;
        check("selected", &selected);
        // The selection is a band of the accent behind the text.
        const uint32_t accent = rig.Style().GetMainColor(3) | 0xFF000000u;
        int32_t band = 0;
        for (int32_t y = area.top; y <= area.bottom; ++y)
            for (int32_t x = area.left; x <= area.right; ++x)
                band += selected.GetPixels()[y * selected.GetWidth() + x] == accent ? 1 : 0;
        EXPECT_GT(band, 20 * scale * scale);
        other->SetFocus();
        check("selected without the focus");
        edit->SetEnabled(false);
        check("disabled");
    }
}

} // namespace edit_test
} // namespace corvale
