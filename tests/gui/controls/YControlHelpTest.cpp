/*
 * Checks, character for character, the help document that ShowControlHelp passes to the installed
 * dialogs. The fixture installs a recording YControlDialogs for the length of each test, and Help
 * clears the record, asks for a control's help and returns what arrived. Expected documents are
 * put together from the fixed tag set, a paragraph for each text and, where sub-controls are
 * listed, a closing hint.
 */
#include "gui/controls/YControlHelp.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/controls/YControlItem.h"
#include "platform/TextConversion.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace control_help_test
{

namespace cf = control_flags;

// Heads each expected document. The pieces join without a separator, so a space at the end of a
// piece is part of the text.
const char* const kTagSet =
    "<tagset name=\"name\"><l1><cred></tagset><tagset name=\"shortcut\"><p><cgreen></tagset><tagset "
    "name=\"shortcutnop\"><cgreen></tagset><tagset name=\"control\"><cgreen></tagset><tagset "
    "name=\"value\"><cgreen></tagset><tagset name=\"reference\"><cred><i></tagset><tagset "
    "name=\"symbol\"><cgreen></tagset><tagset name=\"example\"><i></tagset><tagset "
    "name=\"range\"><cgreen></tagset><tagset name=\"module\"><b><cred></tagset>";
// Closes only the documents that list sub-controls; a control's own text alone comes without it.
const char* const kHint = "<p/><p><i><cgreen>Move mouse cursor on a control and press F1 to get detailed info about "
                          "it. If the F1 key is captured by another application, try using Ctrl+F1 or "
                          "Ctrl+H.</cgreen></i>";

class RecordingDialogs : public YControlDialogs
{
public:
    void ShowInformation(YControl* owner, const YSharedCaption& caption, const YString& title) override
    {
        // Help clears texts but not owners, so owners grows over all calls of a test.
        owners.push_back(owner);
        texts.push_back(platform::Utf16ToUtf8(caption.GetText().ToU16String()));
        EXPECT_EQ(title, "Help");
    }
    std::vector<YControl*> owners;
    std::vector<std::string> texts;
};

class YControlHelpTest : public test::YControlBehaviourFixture
{
protected:
    // dialogs is declared before previousDialogs, so it is already constructed when its address is
    // installed here.
    YControlHelpTest() : previousDialogs(SetControlDialogs(&dialogs)) {}
    // Restored before the dialogs member is destroyed, so that no pointer to it stays installed.
    ~YControlHelpTest() override { SetControlDialogs(previousDialogs); }
    // The document shown for the control, or "<none>".
    std::string Help(YControl* control)
    {
        // Without this, a call that shows nothing would return the document of the call before it.
        dialogs.texts.clear();
        ShowControlHelp(control);
        return dialogs.texts.empty() ? std::string("<none>") : dialogs.texts.back();
    }
    RecordingDialogs dialogs;
    YControlDialogs* previousDialogs = nullptr;
};

TEST_F(YControlHelpTest, TheTagSetIsTheFixedLiteral)
{
    // Catches an accidental edit of the literal, which would otherwise only show up as a mismatch
    // of long strings.
    EXPECT_EQ(std::string(kTagSet).size(), 400u);
    YControl* single = Child(window, "single", {0, 0, 9, 9});
    single->SetHelp(YString("Alone"));
    EXPECT_EQ(Help(single), std::string(kTagSet) + "<p><s/>Alone");
    ASSERT_EQ(dialogs.owners.size(), 1u);
    // The box belongs to the window, although help was asked for a child.
    EXPECT_EQ(dialogs.owners[0], window);
}

TEST_F(YControlHelpTest, AWindowListsItsVisibleChildrenAndItemsThenTheHint)
{
    YControl* first = Child(window, "first", {0, 0, 9, 9});
    first->SetHelp(YString("First"));
    YControl* hidden = Child(window, "hidden", {0, 0, 9, 9});
    hidden->SetHelp(YString("Hidden"));
    hidden->SetFlag(cf::kVisible, false);
    YControl* group = Child(window, "group", {0, 0, 9, 9});
    group->SetHelp(YString("Group itself"));
    // As a help root, the group adds its member's text to the window's list but not its own "Group
    // itself".
    group->SetFlag(cf::kHelpRoot, true);
    YControl* member = Child(group, "member", {0, 0, 9, 9});
    member->SetHelp(YString("Member"));
    auto* item = new YControlItem(window, YString("item"), YSharedCaption("Item", 0), YControlItem::kFlagShown);
    item->help = YString("Item help");
    window->AddItem(item);
    // The item comes first although it was added last; the children follow in the order they were
    // made. Listed entries carry a left tag that a control's own text lacks.
    EXPECT_EQ(Help(window), std::string(kTagSet) + "<p><s/><left>Item help<p><s/><left>First<p><s/><left>Member" + kHint);
    // Without a text and without listed sub-controls nothing is shown.
    window->SetFlag(cf::kShowSubControlHelp, false);
    EXPECT_EQ(Help(window), "<none>");
}

TEST_F(YControlHelpTest, DeferringToTheParentShowsItsTextAndItsSubControls)
{
    YControl* panel = Child(window, "panel", {0, 0, 99, 99});
    panel->SetHelp(YString("Panel"));
    YControl* deferring = Child(panel, "deferring", {0, 0, 9, 9});
    deferring->SetFlag(cf::kUseParentHelp, true);
    YControl* sibling = Child(panel, "sibling", {0, 0, 9, 9});
    sibling->SetHelp(YString("Sibling"));
    // The panel's text stands as the main text, without the left tag. The deferring control has no
    // text and adds no entry.
    EXPECT_EQ(Help(deferring), std::string(kTagSet) + "<p><s/>Panel<p><s/><left>Sibling" + kHint);
    // A text of its own clears the deferral.
    deferring->SetFlag(cf::kUseParentHelp, true);
    deferring->SetHelp(YString("Own"));
    EXPECT_FALSE(deferring->HasFlag(cf::kUseParentHelp));
    // With the deferral gone, the sibling's entry and the hint disappear too.
    EXPECT_EQ(Help(deferring), std::string(kTagSet) + "<p><s/>Own");
}

} // namespace control_help_test
} // namespace corvale
