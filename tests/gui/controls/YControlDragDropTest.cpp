/*
 * Drives text drags and file drops from one window of the process to another and checks, through a
 * shared log, which controls are asked, in what order and at what point. A drag begins with
 * StartDragDrop on a control of the fixture's window and ends with mouse events dispatched to the
 * second window, so the drag control kept by YWindows is the state that links the two. Drop and
 * file handlers write log lines that contain a space, and DropLog relies on that to leave out the
 * ordinary event lines.
 */
#include "gui/controls/YControl.h"

#include "gui/YControlBehaviourFixture.h"
#include "core/strings/YStringArray.h"
#include "platform/TextConversion.h"

#include <gtest/gtest.h>

#include <string>

namespace corvale
{
namespace control_drag_drop_test
{

namespace cf = control_flags;

// A control that logs what drag and drop and file drops ask of it, taking drops and files when
// told to.
class DropControl : public test::YLoggingControl
{
public:
    DropControl(YControl* parent, const char* name, std::vector<std::string>* log) : YLoggingControl(parent, name, log)
    {
        handlesPress = true;
        SetFlag(cf::kSizePassSetsSize, false);
    }
    bool Drop(YControl* source, const YString& text, YPoint point) override
    {
        // Logged before the answer is decided, so a control that refuses still leaves its line,
        // such as "target:drop x 10,5".
        log->push_back(label + ":drop " + platform::Utf16ToUtf8(text.ToU16String()) + " " + std::to_string(point.x) + "," + std::to_string(point.y));
        // With takes set, the base is not called and the drop goes no further; otherwise the base
        // carries it on to the parent.
        return takes || YControl::Drop(source, text, point);
    }
    void DragFinished(YControl* target, const YString&, YPoint, bool accepted) override
    {
        // This is the control the drop was first offered to, even when it refused and a parent was
        // asked after it. A null target is logged as "none".
        const std::string targetName = target != nullptr ? platform::Utf16ToUtf8(target->GetName().ToU16String()) : "none";
        log->push_back(label + ":finished " + targetName + (accepted ? " taken" : " refused"));
    }
    bool AcceptFiles(const YStringArray& files) override
    {
        log->push_back(label + ":files " + std::to_string(files.Count()));
        // The answer does not go through the base, so a refusal here is final for the call.
        return takes;
    }
    // Answers both drops and files. It starts as false, so a test has to opt in to acceptance.
    bool takes = false;
};

// The fixture's window with a source, and a second window of the process with a target.
class YControlDragDropTest : public test::YControlBehaviourFixture
{
protected:
    YControlDragDropTest()
    {
        source = Place(new DropControl(window, "source", &log), {0, 0, 99, 99});
        OpenWindow();
        other = new DropControl(&root, "other", &log);
        other->windowLook = &style;
        other->size = YSize{300, 200};
        other->SetFlag(cf::kSkipResizeQuery, true);
        other->SetFlag(cf::kNativeWindow, true);
        other->windowPainter = new YWindowPainter();
        target = Place(new DropControl(other, "target", &log), {50, 40, 149, 139});
        YWindows::Get()->AddWindow(other);
        other->LayoutWindow();
    }
    // This window hangs on root, not on the fixture's window, so it is deleted here, while the
    // base fixture's log, style and root still exist.
    ~YControlDragDropTest() override { delete other; }
    static DropControl* Place(DropControl* control, YRect rect)
    {
        // The rectangle's edges are inclusive: {50, 40, 149, 139} becomes position 50,40 and size
        // 100 by 100.
        control->position = YPoint{rect.left, rect.top};
        control->size = YSize{rect.right - rect.left + 1, rect.bottom - rect.top + 1};
        return control;
    }
    int32_t SendTo(YControl* to, int32_t kind, YPoint at)
    {
        // The point is in the coordinates of the window that receives the event, not of the
        // control below it.
        YControlEvent event = Event(to, kind, at);
        return to->DispatchEvent(event);
    }
    // The log without the handlers' event lines.
    std::vector<std::string> DropLog() const
    {
        std::vector<std::string> lines;
        // Event lines have the form "left:3", without a space. A control named with a space would
        // slip through this filter.
        for (const std::string& line : log)
            if (line.find(' ') != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    DropControl* source = nullptr;
    DropControl* other = nullptr;
    DropControl* target = nullptr;
};

TEST_F(YControlDragDropTest, ADropInAnotherWindowReachesItsControlAndTellsTheSource)
{
    // The press gives the source the capture and the pressed flag, so the checks below have
    // something to see cleared.
    Send(YControlEvent::kLeftDown, YPoint{10, 10});
    source->StartDragDrop(YString("preset:7"));
    EXPECT_EQ(YWindows::Get()->GetDragControl(), source);
    EXPECT_EQ(source->capturedChild, nullptr);
    EXPECT_EQ(window->capturedChild, nullptr);
    target->takes = true;
    SendTo(other, YControlEvent::kLeftUp, YPoint{60, 45});
    // The drop point is relative to the target: 60,45 in the window less the target's origin 50,40
    // gives 10,5. The target answers before the source is told.
    EXPECT_EQ(DropLog(), (std::vector<std::string>{"target:drop preset:7 10,5", "source:finished target taken"}));
    EXPECT_EQ(YWindows::Get()->GetDragControl(), nullptr);
    // The release went to the other window, so ending the drag has to clear the source's pressed
    // flag.
    EXPECT_FALSE(source->HasFlag(cf::kLeftPressed));
}

TEST_F(YControlDragDropTest, ARefusedDropGoesUpToTheWindowAndEndsRefused)
{
    source->StartDragDrop(YString("x"));
    // The point stays in the target's coordinates on its way up: the window also logs 10,5, not
    // 60,45.
    SendTo(other, YControlEvent::kLeftUp, YPoint{60, 45});
    // The target refuses and passes the drop up; the window (a DropControl too) refuses.
    EXPECT_EQ(DropLog(), (std::vector<std::string>{"target:drop x 10,5", "other:drop x 10,5",
                                                    "source:finished target refused"}));
}

TEST_F(YControlDragDropTest, APressDuringADragCancelsItSilently)
{
    source->StartDragDrop(YString("x"));
    SendTo(other, YControlEvent::kRightDown, YPoint{60, 45});
    EXPECT_EQ(YWindows::Get()->GetDragControl(), nullptr);
    // With the drag gone, this release is an ordinary one: neither Drop nor DragFinished may be
    // logged.
    SendTo(other, YControlEvent::kLeftUp, YPoint{60, 45});
    EXPECT_TRUE(DropLog().empty());
}

TEST_F(YControlDragDropTest, DroppedFilesFindTheControlThatAcceptsThemUnlessAModalDialogRuns)
{
    YStringArray files;
    files.Add(YString("/tmp/a.wav"));
    other->SetFlag(cf::kAcceptsFiles, true);
    // No control on the way has the flag: the window's own AcceptFiles.
    EXPECT_FALSE(other->AcceptDroppedFilesAt(files, YPoint{60, 45}));
    target->SetFlag(cf::kAcceptsFiles, true);
    target->takes = true;
    EXPECT_TRUE(other->AcceptDroppedFilesAt(files, YPoint{60, 45}));
    // One line per call: the second call went straight to the target without asking the window
    // again.
    EXPECT_EQ(DropLog(), (std::vector<std::string>{"other:files 1", "target:files 1"}));

    // A shown modal dialog of the window takes them only on itself.
    auto* dialog = new DropControl(&root, "dialog", &log);
    dialog->size = YSize{50, 50};
    dialog->SetFlag(cf::kNativeWindow, true);
    dialog->SetFlag(cf::kModalLoop, true);
    dialog->SetFlag(cf::kAcceptsFiles, true);
    dialog->takes = true;
    // The owner link ties the dialog's modal state to the second window, which then refuses the
    // very point that was accepted above.
    dialog->SetOwnerWindow(other);
    EXPECT_FALSE(other->AcceptDroppedFilesAt(files, YPoint{60, 45}));
    EXPECT_TRUE(dialog->AcceptDroppedFilesAt(files, YPoint{5, 5}));
    // Deleted before the fixture's destructor deletes its owner window.
    delete dialog;
}

} // namespace control_drag_drop_test
} // namespace corvale
