// The gui tests run with the GUI's wiring installed as a program's GUI start-up installs it
// (InstallGuiComposition; the product's does it as its GUI starts): every hook of the gui's
// rooms, from the definition reader and the element table to the message boxes and the display
// parts. Installed before main, so that every test, in whatever order or filter it runs, finds
// them.
//
// Each test leaves the process as it found it. What the GUI shares across the process is checked
// after every test, and the test that left any of it behind fails, not a later one that finds it:
// the windows hub and the styles in use, the built-in style in the shared resource library (a GUI
// module started later takes it instead of the style its settings make) and tasks in the GUI
// thread's queue (counted by the next test that runs the queue).

#include "gui/composition/YGuiComposition.h"
#include "gui/styles/YSharedStyles.h"
#include "gui/windows/YWindows.h"
#include "module/YSharedResources.h"
#include "platform/x11/XDisplay.h"

#include <gtest/gtest.h>

namespace
{

class YLeftBehindCheck final : public testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const testing::TestInfo&) override
    {
        using namespace corvale;
        if (YWindows::Get() != nullptr)
            ADD_FAILURE() << "the test left the windows hub behind";
        if (YSharedStyles::GetStyles().Count() != 0)
            ADD_FAILURE() << "the test left " << YSharedStyles::GetStyles().Count() << " styles in use";
        if (YSharedResources::Get().GetResourceLibrary().HasResource(YString("ystyle")))
            ADD_FAILURE() << "the test left the built-in style in the shared resource library";
        if (platform::IsDisplayOpen() && platform::HasPostedTasks())
            ADD_FAILURE() << "the test left tasks in the GUI thread's queue";
    }
};

// Before the result printer, so that a test failing here is reported as failed.
bool InstallLeftBehindCheck()
{
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
    listeners.Append(new YLeftBehindCheck);
    if (printer != nullptr)
        listeners.Append(printer);
    return true;
}

const bool guiCompositionInstalled = (corvale::InstallGuiComposition(), true);
const bool leftBehindChecked = InstallLeftBehindCheck();

} // namespace
