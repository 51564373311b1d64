/*
 * Checks that a text parameter and the control built for it follow each other. Each test sets up a
 * parameter, has its control built into the fixture's window, then changes the text on one side
 * and reads it on the other after a Tick. The sixth argument of Setup decides the control: 0 gives
 * an edit, 1 a path selector and 2 none.
 */
#include "gui/dialogs/YTextParameterControls.h"

#include "YControlBehaviourFixture.h"
#include "YFakeFontFace.h"
#include "gui/dialogs/YPathSelector.h"
#include "gui/standard/YEdit.h"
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
        style.font = font.get();
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        OpenWindow();
    }
    ~YTextParameterControlsTest() override
    {
        // The window closes while its font still lives. The font belongs to this class and is
        // destroyed before the base's style, so the style's pointer to it is cleared here.
        CloseWindow();
        style.font = nullptr;
    }
    std::unique_ptr<YFont> font;
    YTextParameter parameter;
};

TEST_F(YTextParameterControlsTest, APlainTextEditsTheTextBothWays)
{
    parameter.Setup(nullptr, YString("Algorithm"), YString("A"), YTinyString(), YString("reverb"), 0, 0);
    // Starts at -1 so that the 0 checked below must come from the call.
    int32_t placement = -1;
    auto* edit = dynamic_cast<YEdit*>(CreateTextParameterControl(window, parameter, 250, placement));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(placement, 0);
    EXPECT_EQ(edit->minimalSize.width, 250);
    EXPECT_EQ(edit->GetText(), "reverb");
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
    // Set before the control is built, as the first check reads Halls out of /base/Halls with no
    // Tick between.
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

    YTextParameter file;
    file.Setup(nullptr, YString("Impulse"), YString("I"), YTinyString(), YString("a.wav"), 2, 0);
    EXPECT_EQ(CreateTextParameterControl(window, file, 0, placement), nullptr);
}

} // namespace text_parameter_controls_test
} // namespace corvale
