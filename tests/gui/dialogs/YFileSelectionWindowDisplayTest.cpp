/*
 * Opens a modal file selection window on a real X display, clicks the second file and then Ok
 * through XTest, and checks which file the window reports. ShowModal blocks, so both clicks are
 * prepared beforehand as timed steps that run from inside its loop. The temporary folder and the
 * owner window are created first and removed by hand at the end, after the chooser has left its
 * scope.
 */
#include "gui/YTestDisplay.h"
#include "gui/dialogs/YFileSelectionWindow.h"

#include "gui/YFakeFontFace.h"
#include "gui/YTestStyle.h"
#include "gui/controls/YButton.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/composition/YWindowsModule.h"
#include "gui/windows/YX11WindowSystem.h"
#include "io/files/YFileMask.h"
#include "platform/x11/XDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// After every other header: Xlib's macros (None, Bool, Status) would rename their names.
#include "gui/YX11TestInput.h"

namespace file_selection_window_display_test
{

using namespace corvale;

TEST(YFileSelectionWindowDisplayTest, AnXTestClickOnAFileAndOnOkChoosesItInTheModalWindow)
{
    // The module holds the windows hub.
    YWindowsModule module;
    std::string reason;
    YX11WindowSystem* service = test::StartX11Service(reason);
    if (service == nullptr)
        FAIL() << "this test needs an X display; run it under ./test.sh, which starts its own Xvfb ("
               << reason << ")";
    char pattern[] = "/tmp/corvale_filewindow_XXXXXX";
    // mkdtemp writes the final name over the X's, so pattern has to be a writable array and not a
    // pointer to a literal.
    const std::filesystem::path base(mkdtemp(pattern));
    for (const char* name : {"first.csv", "second.csv", "third.csv"})
        std::ofstream(base / name) << "x";
    test::YTestStyle style;
    const std::unique_ptr<YFont> font = test::MakeFakeFont(8, 2, 5, 3);
    style.font = font.get();
    module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
    auto* owner = new YControl(module.GetRootControl(), YString("owner"));
    owner->windowLook = &style;
    owner->SetFlag(control_flags::kAutoSaveState, false);
    owner->InitTopLevelWindow(nullptr, YString("Owner"), 0, YPoint{100, 100}, YSize{300, 200}, false);

    YFileMask csv;
    csv.AddFilter(YString("CSV files"), YString("csv"));
    {
        YFileSelectionWindow chooser(owner, YString("DisplayTest"), 0, YString("Import a CSV file"), &csv,
                                     YString(base.string().c_str()), YFileSelector::kStandardFlags);
        chooser.windowLook = &style;
        chooser.SetFlag(control_flags::kAutoSaveState, false);
        YFileListBox* list = chooser.GetSelector()->GetFileList();
        ASSERT_EQ(list->GetCount(), 3);
        // Gives the screen point at the middle of a rectangle inside a control: window frame, plus
        // the control's origin, plus the centre. With a frame at 100, an origin of 20 and a
        // rectangle from 0 to 79 the result is 100 + 20 + 39 = 159. The frame is read at each
        // call, so the steps use the window's place at click time.
        const auto onScreen = [&](YControl* control, const YRect& inside)
        {
            YRect frame;
            service->GetWindowRectangle(frame, &chooser);
            return YPoint{frame.left + control->windowOrigin.x + (inside.left + inside.right) / 2,
                          frame.top + control->windowOrigin.y + (inside.top + inside.bottom) / 2};
        };
        // A click on the second file, then one on Ok, each from a tick of the modal loop.
        test::ModalStep pickFile(*service, &chooser,
                                 [&]
                                 {
                                     const YPoint at = onScreen(list, list->GetItemRect(1));
                                     test::ClickX11At(at.x, at.y);
                                 });
        test::ModalStep pressOk(*service, &chooser,
                                [&]
                                {
                                    const YButton* ok = chooser.GetOkButton();
                                    const YPoint at = onScreen(chooser.GetOkButton(),
                                                               YRect{0, 0, ok->GetEffectiveSize().width - 1,
                                                                     ok->GetEffectiveSize().height - 1});
                                    test::ClickX11At(at.x, at.y);
                                });
        // The file click has to come before the one on Ok, hence 200 against 700. The sum of ticks
        // is 2 when each step has run once.
        pickFile.StartTimer(200);
        pressOk.StartTimer(700);
        EXPECT_EQ(chooser.ShowModal(), 1);
        EXPECT_EQ(pickFile.ticks + pressOk.ticks, 2);
        EXPECT_EQ(chooser.GetFileName(), "second.csv");
        EXPECT_EQ(chooser.GetFullPath(), YString((base / "second.csv").string().c_str()));
    }
    delete owner;
    // font is declared after style and so is destroyed before it; clearing the pointer keeps style
    // from referring to a font that is gone.
    style.font = nullptr;
    Display* display = static_cast<Display*>(platform::GetNativeDisplay());
    // Screen -1 means the screen the pointer is on. The pointer is moved away from the windows'
    // area, and XSync waits until the server has handled the move.
    XTestFakeMotionEvent(display, -1, 1900, 1060, CurrentTime);
    XSync(display, False);
    ResetGPUSettings();
    std::error_code ignored;
    // The overload with an error code does not throw, so a failed cleanup does not fail the test.
    std::filesystem::remove_all(base, ignored);
}

} // namespace file_selection_window_display_test
