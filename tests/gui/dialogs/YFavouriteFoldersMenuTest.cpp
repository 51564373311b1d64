/*
 * Runs the favourites menu of a text parameter against a file in a sandboxed data folder, with a
 * scripted choice in place of the user's click. Pick() arms the script and has to come before
 * Run(), which opens the menu; the script then notes the captions in `rows`. The tests compare
 * those rows, the parameter and the file read back by Stored().
 */
#include "gui/dialogs/YFavouriteFoldersMenu.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "gui/YPopupMenuScriptSupport.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/controls/YListItem.h"
#include "io/xml/YXMLNode.h"
#include "plugin/parameters/YTextParameter.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace favourite_folders_menu_test
{

// Counts error messages instead of showing them, so that a failed run neither waits for a user nor
// goes unnoticed.
class RecordingErrors : public YControlDialogs
{
public:
    void ShowErrorMessage(YControl*, const YSharedCaption&, const YString&) override { ++errors; }
    int32_t errors = 0;
};

class YFavouriteFoldersMenuTest : public test::YControlBehaviourFixture
{
protected:
    YFavouriteFoldersMenuTest()
    {
        font = test::MakeFakeFont(8, 2, 5, 3);
        style.font = font.get();
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        OpenWindow();
        // The replaced dialogs are kept for the destructor, which has to put them back because
        // `errors` dies with the test.
        previousDialogs = SetControlDialogs(&errors);
        // The text "Halls/Big.wav" is what the tests rely on: it is the path that creating stores
        // and the one looked up among the favourites.
        parameter.Setup(nullptr, YString("Impulse"), YString("Impulse"), YTinyString(), YString("Halls/Big.wav"), 2, 0);
    }
    ~YFavouriteFoldersMenuTest() override
    {
        fake->modalScript = nullptr;
        SetControlDialogs(previousDialogs);
        CloseWindow();
        style.font = nullptr;
    }
    // Picks the row of the value (-1: closes the menu) and records the rows' captions.
    void Pick(int32_t value)
    {
        // Only prepares the choice; nothing happens until Run() opens the menu. The rows are
        // cleared at each run, so they describe the latest menu only.
        fake->modalScript = [this, value](YControl* running) {
            std::vector<YListItem*> items;
            test::ChooseMenuValue(running, value, &items);
            rows.clear();
            for (YListItem* item : items)
                rows.push_back(item->caption.GetText());
        };
    }
    YString File() const { return YFavouriteFoldersMenu::GetFilePath(window); }
    std::vector<std::pair<std::string, int>> Stored()
    {
        YXMLNode document;
        YXMLNode::LoadFromFile(document, File());
        std::vector<std::pair<std::string, int>> entries;
        for (YXMLNode* item = document.GetFirstSubItem(); item != nullptr; item = item->GetNext())
        {
            std::string path;
            const YString text = item->GetAttributeString("Path", YString());
            for (int32_t i = 0; i < text.GetLength(); ++i)
                path.push_back(char(text.GetAt(i)));
            // The attribute is used without a null check, so Stored() is for files the menu has
            // written, where entries that are not global carry the attribute too.
            entries.emplace_back(path, item->FindAttribute("Global")->GetValue().GetBool() ? 1 : 0);
        }
        return entries;
    }

    // Declared first, so it is set up before the other members here and taken down after them.
    test::DataRootSandbox sandbox{"favouritefolders"};
    std::unique_ptr<YFont> font;
    RecordingErrors errors;
    YControlDialogs* previousDialogs = nullptr;
    YTextParameter parameter;
    std::vector<YString> rows;
};

TEST_F(YFavouriteFoldersMenuTest, WithoutAFileTheMenuOnlyCreatesAndCreatingWritesOneDir)
{
    Pick(YFavouriteFoldersMenu::kCommandValue);
    // The flag has to reach the file: the new entry is stored with Global 1. Run() still answers
    // false, since creating a favourite leaves the parameter as it was.
    parameter.customPath = true;
    EXPECT_FALSE(YFavouriteFoldersMenu::Run(window, parameter));
    EXPECT_EQ(rows, std::vector<YString>{YString("Create new favorite")});
    EXPECT_EQ(Stored(), (std::vector<std::pair<std::string, int>>{{"Halls/Big.wav", 1}}));
    EXPECT_EQ(errors.errors, 0);
}

TEST_F(YFavouriteFoldersMenuTest, AChosenFavouriteSetsTextAndCustomPathAndDeleteRemovesTheLaterTwin)
{
    // Four kinds of entry: a path as attribute, a path as element text, an empty path, which the
    // menu shows as "default", and a twin of the first that differs only in case.
    test::DataRootSandbox::Write(File(), "<?xml version=\"1.0\"?>\n<FavoriteDirectories>"
                                         "<Dir Path=\"Halls/Big.wav\"/><Dir Global=\"1\">/abs/Room.wav</Dir>"
                                         "<Dir Path=\"\"/><Dir Path=\"halls/big.wav\" Global=\"1\"/>"
                                         "</FavoriteDirectories>\n");
    // The text is a favourite (twice): the menu offers to delete it.
    Pick(-1);
    EXPECT_FALSE(YFavouriteFoldersMenu::Run(window, parameter));
    const std::vector<YString> offered{YString("Halls/Big.wav"), YString("/abs/Room.wav"), YString("default"),
                                       YString("halls/big.wav"), YString("Delete this favorite")};
    EXPECT_EQ(rows, offered);

    // The command row now deletes. Both the first and the last entry match the parameter's text
    // when case is ignored, and the last one goes, so three entries remain.
    Pick(YFavouriteFoldersMenu::kCommandValue);
    EXPECT_FALSE(YFavouriteFoldersMenu::Run(window, parameter));
    EXPECT_EQ(Stored(), (std::vector<std::pair<std::string, int>>{{"Halls/Big.wav", 0}, {"/abs/Room.wav", 1}, {"", 0}}));

    // Value 1 is the second row, "/abs/Room.wav". Its Global flag is set, so customPath turns true
    // along with the text.
    Pick(1);
    EXPECT_TRUE(YFavouriteFoldersMenu::Run(window, parameter));
    EXPECT_EQ(parameter.GetText(), "/abs/Room.wav");
    EXPECT_TRUE(parameter.customPath);
}

TEST_F(YFavouriteFoldersMenuTest, AnUnreadableFileIsNotWrittenOver)
{
    test::DataRootSandbox::Write(File(), "\x01\x02 not a document");
    // The menu treats the unreadable file as if it held no favourites and offers to create one,
    // but the attempt ends in one error message and the file keeps its bytes.
    Pick(YFavouriteFoldersMenu::kCommandValue);
    EXPECT_FALSE(YFavouriteFoldersMenu::Run(window, parameter));
    EXPECT_EQ(rows, std::vector<YString>{YString("Create new favorite")});
    EXPECT_EQ(errors.errors, 1);
    EXPECT_EQ(test::DataRootSandbox::Read(File()), "\x01\x02 not a document");
}

} // namespace favourite_folders_menu_test
} // namespace corvale
