/*
 * Checks that CreateTextParameterControl picks a control to match how a YTextParameter was set up,
 * and that text then travels both ways between the two. Each test calls Setup, sets the base
 * folder if it needs one, creates the control and casts it to the expected type. It then edits one
 * side and reads the other, in the first two tests after a Tick. The sixth argument of Setup
 * decides the outcome here: 0 gives a plain edit, 1 a path selector and 2 a file panel.
 */
#include "gui/dialogs/YTextParameterControls.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "gui/dialogs/YPathSelector.h"
#include "gui/dialogs/YTextParameterFilePanel.h"
#include "gui/controls/YButton.h"
#include "gui/standard/buttons/YCheckBox.h"
#include "io/files/YPath.h"
#include "support/DataRootSandbox.h"
#include "gui/standard/edits/YEdit.h"
#include "plugin/parameters/YTextParameter.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace text_parameter_controls_test
{

class YTextParameterControlsTest : public test::YControlBehaviourFixture
{
protected:
    YTextParameterControlsTest()
    {
        font = test::MakeFakeFont(8, 2, 5, 3);
        // The style holds a bare pointer while the fixture's unique_ptr owns the font, so the font
        // has to be made first.
        style.font = font.get();
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        OpenWindow();
    }
    ~YTextParameterControlsTest() override
    {
        // The destructor body runs before the members are destroyed, so the window closes while
        // the font and the parameter still exist. The style's pointer is then cleared before the
        // font goes.
        CloseWindow();
        style.font = nullptr;
    }
    std::unique_ptr<YFont> font;
    YTextParameter parameter;
};

TEST_F(YTextParameterControlsTest, APlainTextEditsTheTextBothWays)
{
    parameter.Setup(nullptr, YString("Algorithm"), YString("A"), YTinyString(), YString("reverb"), 0, 0);
    int32_t placement = -1;
    auto* edit = dynamic_cast<YEdit*>(CreateTextParameterControl(window, parameter, 250, placement));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(placement, 0);
    EXPECT_EQ(edit->minimalSize.width, 250);
    EXPECT_EQ(edit->GetText(), "reverb");
    // Selecting everything first makes the replacement swap the whole text, so the parameter ends
    // up with "hall" and nothing of "reverb".
    edit->SelectAll();
    edit->ReplaceSelection(YString("hall"));
    Tick();
    EXPECT_EQ(parameter.GetText(), "hall");
    parameter.SetText(YString("plate"));
    Tick();
    EXPECT_EQ(edit->GetText(), "plate");
}

TEST_F(YTextParameterControlsTest, AFolderPathShowsAndTakesTheTextRelativeToTheBaseFolder)
{
    parameter.Setup(nullptr, YString("Library"), YString("L"), YTinyString(), YString("/base/Halls"), 1, 0);
    // The base folder is set before the control is created because the field's first text already
    // depends on it: "/base/Halls" is shown as "Halls". On the way back "Rooms" is stored as
    // "/base/Rooms".
    parameter.baseFolder = YString("/base");
    int32_t placement = -1;
    auto* selector = dynamic_cast<YPathSelector*>(CreateTextParameterControl(window, parameter, 0, placement));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->GetPathField()->GetText(), "Halls");
    selector->GetPathField()->SelectAll();
    selector->GetPathField()->ReplaceSelection(YString("Rooms"));
    Tick();
    EXPECT_EQ(parameter.GetText(), "/base/Rooms");
    parameter.SetText(YString("/base/Plates"));
    Tick();
    EXPECT_EQ(selector->GetPathField()->GetText(), "Plates");

}

TEST_F(YTextParameterControlsTest, TheFilePanelSelectsTheTextsFileTakesSelectionsAndDrops)
{
    test::DataRootSandbox sandbox("textparameterpanel");
    const YString base = test::DataRootSandbox::UserFile("Library");
    // The files must really exist on disk, as the panel lists them and refuses a dropped path that
    // is missing.
    for (const char* name : {"Halls/Big.wav", "Halls/Small.wav", "Rooms/Tiny.wav"})
        test::DataRootSandbox::Write(CombinePath(base, YString(name)), "x");
    const YString outside = test::DataRootSandbox::UserFile("Elsewhere/Far.wav");
    test::DataRootSandbox::Write(outside, "x");

    parameter.Setup(nullptr, YString("Impulse"), YString("I"), YTinyString(), YString("Halls/Big.wav"), 2, 0);
    parameter.baseFolder = base;
    int32_t placement = -1;
    auto* panel = dynamic_cast<YTextParameterFilePanel*>(CreateTextParameterControl(window, parameter, 0, placement));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(placement, 3);
    EXPECT_EQ(panel->GetFavouritesButton()->GetName(), "Favourites");
    EXPECT_EQ(panel->GetCustomPathSwitch()->GetName(), "CustomPath");
    panel->UpdatePlacement();
    EXPECT_EQ(panel->GetSelectedFolder(), CombinePath(base, YString("Halls")));
    EXPECT_EQ(panel->GetFileList()->GetSelectedFile(), "Big.wav");

    const int32_t small = panel->GetFileList()->FindItemByName(YString("Small.wav"));
    // A negative index would mean the name was not listed, so the test stops here before using it
    // as a selection.
    ASSERT_GE(small, 0);
    panel->GetFileList()->SelectItem(small, false);
    // SelectItem only marks the entry in the list; the parameter is read after TakeSelection,
    // which stores the path relative to the base folder.
    panel->TakeSelection();
    EXPECT_EQ(parameter.GetText(), "Halls/Small.wav");

    // Drops: from outside the base folder a full path with the custom path on, from inside a
    // relative one with it off; a missing file is refused.
    YStringArray dropped;
    dropped.Add(outside);
    EXPECT_TRUE(panel->AcceptFiles(dropped));
    EXPECT_TRUE(parameter.customPath);
    EXPECT_EQ(parameter.GetText(), outside);
    dropped.Clear();
    dropped.Add(CombinePath(base, YString("Rooms/Tiny.wav")));
    EXPECT_TRUE(panel->AcceptFiles(dropped));
    EXPECT_FALSE(parameter.customPath);
    EXPECT_EQ(parameter.GetText(), "Rooms/Tiny.wav");
    dropped.Clear();
    // Gone.wav is inside the base folder but was never written, so only its absence can cause the
    // refusal.
    dropped.Add(CombinePath(base, YString("Gone.wav")));
    EXPECT_FALSE(panel->AcceptFiles(dropped));
    Tick();

    // The switch is the parameter's custom path flag.
    panel->GetCustomPathSwitch()->Click();
    // The drop of Rooms/Tiny.wav left the flag off, so a single click has to turn it on.
    EXPECT_TRUE(parameter.customPath);
}

} // namespace text_parameter_controls_test
} // namespace corvale
