#include "gui/dialogs/YPresetsPopup.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/dialogs/YEditDialog.h"
#include "gui/skin/YSkinPresetBox.h"
#include "gui/standard/buttons/YLabel.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/lists/YListBox.h"
#include "io/files/YFile.h"
#include "io/files/YPath.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/configuration/YPluginDefinition.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvale
{
namespace presets_popup_test
{

std::string Text(const YString& text)
{
    std::string bytes;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        bytes.push_back(static_cast<char>(text.GetAt(i)));
    return bytes;
}

std::vector<std::string> Texts(const YStringArray& texts)
{
    std::vector<std::string> result;
    for (const YString& text : texts)
        result.push_back(Text(text));
    return result;
}

// Questions (recorded as "?text") answer `yes`; errors are recorded as "!text".
class RecordingDialogs : public YControlDialogs
{
public:
    bool AskQuestion(YControl*, const YSharedCaption& caption, bool, const YString&) override
    {
        said.push_back("?" + Text(caption.GetText()));
        return yes;
    }
    void ShowErrorMessage(YControl*, const YSharedCaption& caption, const YString&) override
    {
        said.push_back("!" + Text(caption.GetText()));
    }
    std::vector<std::string> said;
    bool yes = true;
};

class YPresetsPopupTest : public test::YControlBehaviourFixture
{
protected:
    YPresetsPopupTest() : plugin(YPluginCreateInfo{nullptr, YString("PopupTest"), YString::Literal("Reverb")})
    {
        font = test::MakeFakeFont(8, 2, 5, 3);
        style.font = font.get();
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        OpenWindow();
        previousDialogs = SetControlDialogs(&dialogs);
        definition.root.SetAttribute(YHashedName("name"), YVariant(YString("PopupTest")));
        definition.AddPresetID(YString("Early"));
        // Edit dialogs answer the next of `answers` (no value: cancel). A refused answer keeps
        // the dialog open: its hint is recorded and the dialog cancelled.
        fake->modalScript = [this](YControl* running) {
            auto* dialog = dynamic_cast<YEditDialog*>(running);
            ASSERT_NE(dialog, nullptr);
            titles.push_back(Text(dialog->GetCaptionText()));
            ASSERT_FALSE(answers.empty());
            const std::optional<std::string> answer = answers.front();
            answers.erase(answers.begin());
            if (!answer)
            {
                dialog->GetCancelButton()->Click();
                return;
            }
            dialog->GetEditor()->SetText(YString(answer->c_str()));
            dialog->GetOkButton()->Click();
            if (dialog->GetHint() == nullptr)
                return;
            hints.push_back(Text(dialog->GetHint()->GetCaptionCopy().GetText()));
            dialog->GetCancelButton()->Click();
        };
    }
    ~YPresetsPopupTest() override
    {
        slot.reset();
        fake->modalScript = nullptr;
        SetControlDialogs(previousDialogs);
        CloseWindow();
        style.font = nullptr;
    }
    YString Folder(const char* id = "") { return definition.GetPresetFolder(plugin, YString(id), false); }
    // An empty ".preset" file in a folder below the ID's.
    void WriteFile(const char* folder, const char* name, const char* id = "")
    {
        YString path = Folder(id);
        if (*folder != 0)
            path = CombinePath(path, YString(folder));
        test::DataRootSandbox::Write(CombinePath(path, YString(name) + ".preset"), "<?xml version=\"1.0\"?>\n<preset/>\n");
    }
    bool Exists(const char* folder, const char* name, const char* id = "")
    {
        return YFile::Exists(definition.GetPresetFilePath(plugin, YString(folder), YString(name), YString(id)));
    }
    YPresetsPopup* Open(const char* id = "")
    {
        ShowPresetsPopup(slot, window, plugin, definition, YString(id));
        Tick();
        return slot.get();
    }
    void SelectFolder(YPresetsPopup* popup, int32_t index)
    {
        popup->GetFolderList()->SelectItem(index, true);
        Tick();
    }

    test::DataRootSandbox sandbox{"presetspopup"};
    std::unique_ptr<YFont> font;
    YAudioPlugin plugin;
    YPluginDefinition definition;
    RecordingDialogs dialogs;
    YControlDialogs* previousDialogs = nullptr;
    std::unique_ptr<YPresetsPopup> slot;
    std::vector<std::optional<std::string>> answers;
    std::vector<std::string> titles;
    std::vector<std::string> hints;
};

TEST_F(YPresetsPopupTest, FoldersAndPresetsAreListedInNaturalOrderWithoutTheNamedIDsFolders)
{
    WriteFile("", "10");
    WriteFile("", "2");
    WriteFile("", "1");
    WriteFile("Bass", "Warm");
    WriteFile("Bass", "Deep");
    WriteFile("", "Solo", "Early");
    test::DataRootSandbox::Write(CombinePath(Folder(), YString("notes.txt")), "x");
    definition.GetCurrentPresetFolder(YString()) = YString("bass");
    definition.GetCurrentPresetName(YString()) = YString("Warm");

    YPresetsPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Text(popup->GetCaptionText()), "Presets");
    EXPECT_EQ(Texts(popup->GetFolderNames()), (std::vector<std::string>{"Bass"}));
    EXPECT_EQ(popup->GetFolderList()->GetSelection(), 1);
    EXPECT_EQ(Texts(popup->GetPresetNames()), (std::vector<std::string>{"Deep", "Warm"}));
    EXPECT_EQ(popup->GetPresetList()->GetSelection(), 1);
    SelectFolder(popup, 0);
    EXPECT_EQ(Texts(popup->GetPresetNames()), (std::vector<std::string>{"1", "2", "10"}));

    // A named ID's popup: its title names it in capitals.
    slot.reset();
    popup = Open("Early");
    EXPECT_EQ(Text(popup->GetCaptionText()), "Presets for EARLY");
    EXPECT_EQ(Texts(popup->GetPresetNames()), (std::vector<std::string>{"Solo"}));
}

TEST_F(YPresetsPopupTest, ASecondClickClosesThePopupAndAThirdOpensANewOne)
{
    YPresetsPopup* first = Open();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsShownWithSize());
    Open();
    EXPECT_EQ(slot, nullptr);
    EXPECT_NE(Open(), nullptr);
}

// The popup opens at least 300 by 300 with or without the folder list, and its preset list takes
// the room: it shows many rows, not the two that the lists' own minimum leaves.
TEST_F(YPresetsPopupTest, ThePopupOpensAtItsMinimalSizeWithTheListFillingIt)
{
    for (const char* folders : {"1", "0"})
    {
        definition.root.SetAttribute(YHashedName("presetfolders"), YVariant(YString(folders)));
        slot.reset();
        YPresetsPopup* popup = Open();
        ASSERT_NE(popup, nullptr) << folders;
        EXPECT_GE(popup->size.width, 300) << folders;
        EXPECT_GE(popup->size.height, 300) << folders;
        EXPECT_GE(popup->GetPresetList()->size.height, 200) << folders;
    }
}

// However tall the window, both lists end on a whole row: what they paint stops above the strip
// that no whole row fills. Before, the last row showed cut in half.
TEST_F(YPresetsPopupTest, TheListsShowTheirLastRowWhole)
{
    for (int32_t i = 1; i <= 40; ++i)
    {
        WriteFile("", ("Preset " + std::to_string(i)).c_str());
        WriteFile(("Folder " + std::to_string(i)).c_str(), "x");
    }
    YPresetsPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    int32_t stripsSeen = 0;
    for (const int32_t height : {300, 311, 327, 345})
    {
        popup->SetSize(YSize{popup->size.width, height});
        popup->LayoutWindow();
        for (YListBox* list : {popup->GetFolderList(), popup->GetPresetList()})
        {
            SCOPED_TRACE(testing::Message() << height << " " << Text(list->name));
            ASSERT_EQ(list->GetItemRect(1).top - list->GetItemRect(0).top, list->rowHeight);
            const test::YWholeRowsStrip strip = test::PaintBelowWholeRows(*list);
            EXPECT_TRUE(strip.untouched);
            stripsSeen += strip.present ? 1 : 0;
            // The last row, reached with End, lies whole inside the list.
            list->SelectItem(list->GetCount() - 1, false);
            EXPECT_LE(list->GetItemRect(list->GetCount() - 1).bottom, strip.wholeBottom);
            EXPECT_GE(list->GetItemRect(list->GetCount() - 1).top, list->clientRect.top);
        }
    }
    EXPECT_GT(stripsSeen, 0) << "no height left a strip below the whole rows";
}

// The software drawer in a control's paint context, recording each text it is handed with its
// rectangle.
class TextRecordingDrawer : public YControlDrawerToYBitmap
{
public:
    using YControlDrawerToYBitmap::YControlDrawerToYBitmap;
    using YDrawer::AlignedTextOut;
    struct Drawn
    {
        YString text;
        YRect rect;
        int32_t width = 0;
    };
    int32_t AlignedTextOut(YFont& font, const YRect& rect, const YString& text, int32_t flags, const uint32_t& color,
                           int32_t blendMode) override
    {
        drawn.push_back(Drawn{text, rect, font.GetTextWidth(text)});
        return YControlDrawerToYBitmap::AlignedTextOut(font, rect, text, flags, color, blendMode);
    }
    std::vector<Drawn> drawn;
};

// A name wider than its row of the list keeps its beginning and ends in an ellipsis inside the
// row (the fake face has the glyph); a name that fits shows whole.
TEST_F(YPresetsPopupTest, ANameWiderThanItsRowEndsInAnEllipsis)
{
    const std::string longName(120, 'W');
    WriteFile("", longName.c_str());
    WriteFile("", "Warm");
    YPresetsPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    YListBox* list = popup->GetPresetList();
    YBitmap bitmap;
    bitmap.SetSize(list->size.width, list->size.height);
    TextRecordingDrawer drawer(list, &bitmap);
    list->Paint(drawer);
    ASSERT_EQ(drawer.drawn.size(), 2u);
    EXPECT_EQ(drawer.drawn[0].text, "Warm");
    const TextRecordingDrawer::Drawn& row = drawer.drawn[1];
    ASSERT_GT(row.text.GetLength(), 10);
    EXPECT_EQ(row.text, YString(std::u16string(size_t(row.text.GetLength() - 1), u'W') + u"\u2026"));
    // As many letters as fit beside the ellipsis (5 pixels each).
    EXPECT_LE(row.width, row.rect.right - row.rect.left + 1);
    EXPECT_GT(row.width + 5, row.rect.right - row.rect.left + 1);
    EXPECT_LE(row.rect.right, list->clientRect.right);
}

TEST_F(YPresetsPopupTest, WithoutFoldersEveryCommandWorksOnTheIDFolder)
{
    definition.root.SetAttribute(YHashedName("presetfolders"), YVariant(YString("0")));
    WriteFile("Bass", "Hidden");
    YPresetsPopup* popup = Open();
    EXPECT_EQ(popup->GetFolderList(), nullptr);
    answers = {std::string("Fresh")};
    popup->OnNewPreset();
    EXPECT_TRUE(Exists("", "Fresh"));
    EXPECT_EQ(Texts(popup->GetPresetNames()), (std::vector<std::string>{"Fresh"}));
    EXPECT_EQ(Text(definition.GetCurrentPresetName(YString())), "Fresh");
}

TEST_F(YPresetsPopupTest, NewAsksBeforeReplacingAndReplaceAndDeleteConfirm)
{
    WriteFile("", "Warm");
    YPresetsPopup* popup = Open();
    answers = {std::string("Cold"), std::string("Warm"), std::string("Warm"), std::nullopt};
    popup->OnNewPreset();
    EXPECT_TRUE(dialogs.said.empty());
    EXPECT_EQ(Texts(popup->GetPresetNames()), (std::vector<std::string>{"Cold", "Warm"}));

    // A taken name asks first; "No" writes nothing.
    dialogs.yes = false;
    const std::string before = test::DataRootSandbox::Read(CombinePath(Folder(), YString("Warm.preset")));
    popup->OnNewPreset();
    EXPECT_EQ(dialogs.said, (std::vector<std::string>{"?Are you sure you want to replace preset 'Warm'?"}));
    EXPECT_EQ(test::DataRootSandbox::Read(CombinePath(Folder(), YString("Warm.preset"))), before);
    dialogs.yes = true;
    popup->OnNewPreset();
    EXPECT_NE(test::DataRootSandbox::Read(CombinePath(Folder(), YString("Warm.preset"))), before);
    // A cancelled name dialog does nothing.
    dialogs.said.clear();
    popup->OnNewPreset();
    EXPECT_TRUE(dialogs.said.empty());
    EXPECT_EQ(titles, (std::vector<std::string>(4, "Create new preset")));

    popup->GetPresetList()->SelectItem(0, false);
    popup->OnReplace();
    EXPECT_EQ(dialogs.said, (std::vector<std::string>{"?Are you sure you want to replace preset 'Cold'?"}));
    dialogs.said.clear();
    definition.GetCurrentPresetName(YString()) = YString("Cold");
    popup->GetPresetList()->SelectItem(0, false);
    popup->OnDelete();
    EXPECT_EQ(dialogs.said, (std::vector<std::string>{"?Are you sure you want to delete preset 'Cold'?"}));
    EXPECT_FALSE(Exists("", "Cold"));
    EXPECT_EQ(Texts(popup->GetPresetNames()), (std::vector<std::string>{"Warm"}));
    // The deleted current preset stays the current one.
    EXPECT_EQ(Text(definition.GetCurrentPresetName(YString())), "Cold");
}

TEST_F(YPresetsPopupTest, LoadMakesTheSelectedFileCurrentAndErrorsAreShown)
{
    WriteFile("Bass", "Warm");
    YPresetsPopup* popup = Open();
    SelectFolder(popup, 1);
    popup->GetPresetList()->SelectItem(0, false);
    popup->OnLoad();
    EXPECT_TRUE(dialogs.said.empty());
    EXPECT_EQ(Text(definition.GetCurrentPresetFolder(YString())), "Bass");
    EXPECT_EQ(Text(definition.GetCurrentPresetName(YString())), "Warm");

    // A file that does not read: its error is shown, the popup stays.
    test::DataRootSandbox::Write(CombinePath(CombinePath(Folder(), YString("Bass")), YString("Warm.preset")), "junk");
    popup->OnLoad();
    ASSERT_EQ(dialogs.said.size(), 1u);
    EXPECT_EQ(dialogs.said[0][0], '!');
    EXPECT_EQ(slot.get(), popup);
}

TEST_F(YPresetsPopupTest, NewFolderLiesInTheIDFolderAndUnsafeNamesAreRefused)
{
    const std::string tooLongFolder(256, 'f');
    const char* const kTooLongFolder = tooLongFolder.c_str();
    YPresetsPopup* popup = Open();
    answers = {std::string("Pads")};
    popup->OnNewFolder();
    EXPECT_EQ(titles, (std::vector<std::string>{"Create new preset folder"}));
    EXPECT_TRUE(YFile::DirectoryExists(CombinePath(Folder(), YString("Pads"))));
    EXPECT_EQ(Texts(popup->GetFolderNames()), (std::vector<std::string>{"Pads"}));

    // A name that could leave the folder, or shows nothing, keeps the dialog open with what is
    // wrong with it; no error box, nothing made.
    const std::pair<const char*, const char*> refused[] = {
        {"../Out", "A preset folder name may not hold \"/\"."},
        {"/tmp/abs", "A preset folder name may not hold \"/\"."},
        {"C:Drive", "A preset folder name may not hold \":\"."},
        {"a\\b", "A preset folder name may not hold \"\\\"."},
        {"Bad\x01Name", "A preset folder name may not hold control characters."},
        {"..", "A preset folder name may not be \"..\"."},
        {"", "A preset folder name may not be empty."},
        {"   ", "A preset folder name may not be empty."},
        {kTooLongFolder, "A preset folder name may take at most 255 bytes here (this one takes 256)."},
    };
    for (const auto& [name, hint] : refused)
    {
        hints.clear();
        answers = {std::string(name)};
        popup->OnNewFolder();
        EXPECT_EQ(hints, (std::vector<std::string>{hint})) << std::string(name).substr(0, 20);
    }
    EXPECT_TRUE(dialogs.said.empty());
    EXPECT_EQ(Texts(popup->GetFolderNames()), (std::vector<std::string>{"Pads"}));
    EXPECT_FALSE(YFile::DirectoryExists(CombinePath(GetParentPath(Folder()), YString("Out"))));

    // A preset name the same way: the dialog stays open and no file is written.
    const std::string tooLong(249, 'x');
    const std::pair<const char*, const char*> refusedPresets[] = {
        {"../Escape", "A preset name may not hold \"/\"."},
        {"A/B test", "A preset name may not hold \"/\"."},
        {"  \t ", "A preset name may not be empty."},
        // Its file (".preset" added) would be longer than the folder's file system holds.
        {tooLong.c_str(), "A preset name may take at most 248 bytes here (this one takes 249)."},
    };
    for (const auto& [name, hint] : refusedPresets)
    {
        hints.clear();
        answers = {std::string(name)};
        popup->OnNewPreset();
        EXPECT_EQ(hints, (std::vector<std::string>{hint})) << std::string(name).substr(0, 20);
    }
    EXPECT_TRUE(dialogs.said.empty());
    EXPECT_EQ(popup->GetPresetNames().Count(), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox.root))
        EXPECT_NE(entry.path().extension(), ".preset") << entry.path();
}

// Blanks at either end are no part of a name: " Pad " is the preset "Pad" (a taken name, so the
// replace question comes), and a folder "Pads " is the folder "Pads".
TEST_F(YPresetsPopupTest, BlanksAtTheEndsOfANewNameAreTrimmedBeforeTheCheckAndTheSave)
{
    WriteFile("", "Pad");
    YPresetsPopup* popup = Open();
    answers = {std::string(" Pad "), std::string("  Soft pad\t")};
    popup->OnNewPreset();
    EXPECT_EQ(dialogs.said, (std::vector<std::string>{"?Are you sure you want to replace preset 'Pad'?"}));
    popup->OnNewPreset();
    EXPECT_EQ(Texts(popup->GetPresetNames()), (std::vector<std::string>{"Pad", "Soft pad"}));
    EXPECT_EQ(Text(definition.GetCurrentPresetName(YString())), "Soft pad");
    answers = {std::string("Pads "), std::string(" Pads")};
    popup->OnNewFolder();
    popup->OnNewFolder();
    EXPECT_EQ(Texts(popup->GetFolderNames()), (std::vector<std::string>{"Pads"}));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox.root))
        if (entry.path().extension() == ".preset" || entry.is_directory())
            files.push_back(entry.path().filename().string());
    for (const std::string& file : files)
        EXPECT_TRUE(file.empty() || (file.front() != ' ' && file.back() != ' ' &&
                                     file.find(" .preset") == std::string::npos))
            << "\"" << file << "\"";
    EXPECT_TRUE(hints.empty());
}

TEST_F(YPresetsPopupTest, TheBoxShowsTheFolderAndNameAndReadsItsPresetID)
{
    YSkinPresetBox box(window, YString("presets"), plugin, definition);
    YXMLNode node("control");
    node.SetAttribute(YHashedName("size"), YVariant(YString("120,20")));
    node.SetAttribute(YHashedName("presetid"), YVariant(YString("Early")));
    box.LoadSkin(node, nullptr);
    EXPECT_EQ(Text(box.presetId), "Early");
    EXPECT_EQ(box.size.width, 120);

    definition.root.SetAttribute(YHashedName("presetfoldersshow"), YVariant(YString("1")));
    definition.GetCurrentPresetFolder(YString()) = YString("Bass");
    definition.GetCurrentPresetName(YString()) = YString("Warm");
    definition.GetCurrentPresetFolder(YString("Early")) = YString("Rooms");
    definition.GetCurrentPresetName(YString("Early")) = YString("Small");
    // A named ID's box shows only the name.
    EXPECT_EQ(Text(box.GetShownText()), "Small");
    box.presetId = YString();
    EXPECT_EQ(Text(box.GetShownText()), "Bass / Warm");
    box.textStyle.upperCase = true;
    EXPECT_EQ(Text(box.GetShownText()), "BASS / WARM");
    definition.GetCurrentPresetFolder(YString()) = YString();
    EXPECT_EQ(Text(box.GetShownText()), "WARM");
    definition.root.SetAttribute(YHashedName("presetfoldersshow"), YVariant(YString("0")));
    definition.GetCurrentPresetFolder(YString()) = YString("Bass");
    EXPECT_EQ(Text(box.GetShownText()), "WARM");
}

TEST_F(YPresetsPopupTest, ClicksOnTheBoxOpenAndCloseThePopupAndAltRandomizesANamedID)
{
    YSkinPresetBox whole(window, YString("presets"), plugin, definition);
    YSkinPresetBox early(window, YString("presets"), plugin, definition);
    early.presetId = YString("Early");
    whole.SetPopupSlot(&slot);
    early.SetPopupSlot(&slot);
    const auto click = [this](YSkinPresetBox& box, uint8_t modifiers) {
        YControlEvent event = Event(&box, YControlEvent::kLeftDown, {}, 0, modifiers);
        EXPECT_EQ(box.HandleEvent(event), 1);
        Tick();
    };
    click(whole, 0);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->IsShownWithSize());
    click(whole, 0);
    EXPECT_EQ(slot, nullptr);

    // Alt on a named ID's box: no popup (with Ctrl as well: small variations).
    click(early, 0x20);
    click(early, 0x30);
    EXPECT_EQ(slot, nullptr);
    EXPECT_TRUE(dialogs.said.empty());
    // Alt on the whole plug-in's box opens the popup; a click on the other box closes it, the
    // next opens that box's popup in its place.
    click(whole, 0x20);
    ASSERT_NE(slot, nullptr);
    click(early, 0);
    EXPECT_EQ(slot, nullptr);
    click(early, 0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(Text(slot->GetCaptionText()), "Presets for EARLY");
}

} // namespace presets_popup_test
} // namespace corvale
