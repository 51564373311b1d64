/*
 * Saves window state into XML elements, presets and a file, reads it back, and checks positions,
 * sizes, collapse marks and item checks. Save flags on the window decide which attributes take
 * part, so a test sets them first. It then carries a YXMLNode between SaveWindowState and
 * LoadWindowState, or lets the preset and file calls do so; a child that saves state gets an
 * element of its own below its parent's. Sizes are stored divided by style.scale and multiplied
 * again on loading, while positions are stored as they are. The native window service is scripted
 * and sets the work area for restored windows.
 */
#include "gui/controls/YControl.h"

#include "gui/YFakeNativeWindowSystem.h"
#include "gui/YTestStyle.h"
#include "gui/controls/YControlItem.h"
#include "gui/windows/YWindows.h"
#include "gui/composition/YWindowsModule.h"
#include "io/files/YFile.h"
#include "io/xml/YXMLNode.h"
#include "presets/YPresetTarget.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace corvale
{
namespace control_window_state_test
{

namespace cf = control_flags;

// Counts the calls a sub-control gets when its element is missing.
class CountingControl : public YControl
{
public:
    using YControl::YControl;
    void LoadDefaultWindowState() override
    {
        ++defaultLoads;
        YControl::LoadDefaultWindowState();
    }
    int32_t defaultLoads = 0;
};

// An absent attribute comes back as a marker text, so a test can tell it from a stored value in
// one comparison.
YString Attribute(YXMLNode& element, const char* name)
{
    const YXMLAttribute* attribute = element.FindAttribute(name);
    return attribute != nullptr ? attribute->GetValue().GetString() : YString("<none>");
}

// A GUI module with a scripted window service (work area 0..1919 x 0..1039) and a top-level window
// served by a test style, saving position, size and sub-control state.
class YControlWindowStateTest : public testing::Test
{
protected:
    YControlWindowStateTest()
    {
        fake = new test::YFakeNativeWindowSystem();
        YWindows::Get()->EnsureNativeWindowSystem(fake);
        root.SetFlag(cf::kWindowContainer, true);
        root.SetModule(&module);
        window = new YControl(&root, YString("StateTestWindow"));
        window->windowLook = &style;
        window->SetFlag(cf::kSkipResizeQuery, true);
        window->SetFlag(cf::kSaveSubControlState, true);
    }
    ~YControlWindowStateTest() override
    {
        // Deleted here and not left to the members: the window refers to style and root, which are
        // destroyed after this body.
        delete window;
        std::filesystem::remove(std::filesystem::path(window_path.ToU16String()));
    }

    // Loads a root element with the given attributes into the window.
    void LoadAttributes(std::initializer_list<std::pair<const char*, const char*>> attributes)
    {
        YXMLNode element("ControlState");
        for (const auto& [name, value] : attributes)
            element.SetAttribute(name, YVariant(value));
        window->LoadWindowState(element);
    }

    YWindowsModule module;
    test::YFakeNativeWindowSystem* fake = nullptr;
    test::YTestStyle style;
    YControl root;
    YControl* window = nullptr;
    // Filled by the state file test; the destructor removes the file it names, so no later run
    // finds it.
    YString window_path;
};

TEST(YControlWindowStateNameTest, WindowNamesNeverLeaveTheDataFolder)
{
    struct Case
    {
        const char16_t* name;
        const char* file;
    };
    // A replaced character turns into one underscore, so the length stays the same. A dot is
    // replaced in first place only: "../../etc/passwd" becomes "_._.._etc_passwd", where the
    // slashes are gone and the later dots remain. Letters outside ASCII are replaced too, and an
    // empty name stays empty.
    const Case cases[] = {
        {u"Main", "Main"},
        {u"My Window-2.x_y", "My Window-2.x_y"},
        {u"../../etc/passwd", "_._.._etc_passwd"},
        {u"a\\b:c*d?\"e<f>|", "a_b_c_d__e_f__"},
        {u".hidden", "_hidden"},
        {u"\u00dcber\u00e9", "_ber_"},
        {u"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(YControl::SanitizeWindowName(YString(c.name)), c.file);
    }
    YControl control;
    control.SetName(YString("../x"));
    const YString path = control.GetWindowStateFilePath();
    const std::filesystem::path file(path.ToU16String());
    // filename() gives the last part of the path. Had the slash in "../x" survived, that part
    // would be "x.winstate"; instead the whole sanitized name "_._x" stands in it.
    EXPECT_EQ(file.filename().u16string(), u"Window__._x.winstate");
}

TEST_F(YControlWindowStateTest, PositionAndSizeComeBackInsideTheWorkArea)
{
    window->SetFlag(cf::kSaveWindowPos, true);
    window->SetFlag(cf::kSaveWindowSize, true);
    struct Case
    {
        const char* position;
        const char* size;
        double scale;
        YPoint expectedPosition;
        YSize expectedSize;
    };
    // The work area is 1920 wide, so a window of 400 at 1800 is pushed back to 1920 - 400 = 1520.
    // Too large a size is cut to the area: 2500 becomes 1920, which leaves 0 as the left edge. At
    // scale 1.5 the size grows to 400 * 1.5 = 600 while the position stays.
    const Case cases[] = {
        {"100,50", "400,300", 1.5, {100, 50}, {600, 450}},  // stored unscaled
        {"100;50", "400,300", 1.0, {100, 50}, {400, 300}},  // the second separator
        {"1800,10", "400,300", 1.0, {1520, 10}, {400, 300}}, // pushed back from the right
        {"300,10", "2500,300", 1.0, {0, 10}, {1920, 300}},  // wider than the work area
        {"-500,-900", "400,2000", 1.0, {0, 0}, {400, 1040}}, // outside every monitor
        {"abc", "x,y", 1.0, {0, 0}, {0, 0}},                // nothing parses
        {"12.6,7", "50;20", 1.0, {13, 7}, {50, 20}},        // rounded, either separator
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        style.scale = c.scale;
        // Cleared per row, so the mark checked at the end comes from this load. It is set even for
        // "abc": the attribute being there is enough, whether or not it parses.
        window->SetFlag(cf::kPositionFromState, false);
        LoadAttributes({{"WindowPos", c.position}, {"WindowSize", c.size}});
        EXPECT_EQ(window->position, c.expectedPosition);
        EXPECT_EQ(window->size, c.expectedSize);
        EXPECT_TRUE(window->HasFlag(cf::kPositionFromState));
    }

    // Without "WindowPos" nothing is read and the position is not marked as restored.
    window->SetFlag(cf::kPositionFromState, false);
    LoadAttributes({{"WindowSize", "10,10"}});
    EXPECT_FALSE(window->HasFlag(cf::kPositionFromState));
}

TEST_F(YControlWindowStateTest, SavedStateRoundTripsUnscaledWithTheCollapsedHeight)
{
    window->SetFlag(cf::kSaveWindowPos, true);
    window->SetFlag(cf::kSaveWindowSize, true);
    window->SetFlag(cf::kCollapsable, true);
    window->position = YPoint{100, 40};
    window->size = YSize{600, 450};
    style.scale = 1.5;
    YXMLNode element("ControlState");
    EXPECT_TRUE(window->SaveWindowState(element));
    EXPECT_EQ(Attribute(element, "WindowPos"), "100,40");
    EXPECT_EQ(Attribute(element, "WindowSize"), "400,300");
    EXPECT_EQ(Attribute(element, "collapsed"), "0");
    EXPECT_EQ(Attribute(element, "maximized"), "<none>");

    window->collapsedSize = YSize{200, 30};
    window->SetCollapsed(true);
    YXMLNode collapsed("ControlState");
    window->SaveWindowState(collapsed);
    // The width is still that of the window, 600 / 1.5 = 400, and not the 200 of collapsedSize;
    // the height is the collapsed one, 30 / 1.5 = 20.
    EXPECT_EQ(Attribute(collapsed, "WindowSize"), "400,20");
    EXPECT_EQ(Attribute(collapsed, "collapsed"), "1");

    // Read back collapsed: the style's collapsed height, the wider width.
    style.frameExtent = YSize{0, 30};
    window->LoadWindowState(collapsed);
    EXPECT_TRUE(window->IsCollapsed());
    EXPECT_EQ(window->size, (YSize{600, 30}));

    // A file whose size is smaller than the collapsed size the window shows: the window still
    // ends inside the work area.
    style.scale = 1.0;
    style.frameExtent = YSize{500, 30};
    LoadAttributes({{"collapsed", "1"}, {"WindowPos", "1800,10"}, {"WindowSize", "100,30"}});
    EXPECT_EQ(window->GetEffectiveSize(), (YSize{500, 30}));
    // The limit is worked out with the width shown, 1920 - 500 = 1420. With the stored width of
    // 100 the window could have stayed at 1800 and would reach past the right edge.
    EXPECT_EQ(window->position, (YPoint{1420, 10}));
}

TEST_F(YControlWindowStateTest, MaximizedOnlyForWindowsResizableBothWays)
{
    window->SetFlag(cf::kSaveWindowSize, true);
    window->SetFlag(cf::kSaveWindowPos, true);
    window->SetFlag(cf::kNativeWindow, true);

    // Resizable in one direction is not enough: the mark is ignored, and position and size are
    // applied instead. The native rectangle includes its last pixel, hence 10 + 300 - 1 = 309 and
    // 20 + 200 - 1 = 219.
    window->SetFlag(cf::kResizableY, false);
    LoadAttributes({{"maximized", "1"}, {"WindowPos", "10,20"}, {"WindowSize", "300,200"}});
    EXPECT_FALSE(fake->Window(window).maximized);
    EXPECT_EQ(window->position, (YPoint{10, 20}));
    EXPECT_EQ(fake->Window(window).rectangle, (YRect{10, 20, 309, 219})); // the native window moved

    window->SetFlag(cf::kResizableY, true);
    window->SetFlag(cf::kPositionFromState, false);
    window->windowByte = 7;
    LoadAttributes({{"maximized", "1"}, {"WindowPos", "500,500"}, {"WindowSize", "30,20"}});
    EXPECT_TRUE(fake->Window(window).maximized);
    EXPECT_EQ(window->position, (YPoint{10, 20})); // not read
    EXPECT_EQ(window->windowByte, 0);
    EXPECT_TRUE(window->HasFlag(cf::kPositionFromState));

    // A maximised window saves the mark; after a restore the mark goes.
    YXMLNode element("ControlState");
    window->SaveWindowState(element);
    EXPECT_EQ(Attribute(element, "maximized"), "1");
    fake->Restore(window);
    // The same element is used again: saving has to take the old attribute out, not merely leave
    // it unwritten.
    window->SaveWindowState(element);
    EXPECT_EQ(Attribute(element, "maximized"), "<none>");
    window->SetFlag(cf::kNativeWindow, false);
}

TEST_F(YControlWindowStateTest, NamedSubControlsAndCheckableItemsTravel)
{
    auto* panel = new YControl(window, YString("Panel"));
    panel->SetFlag(cf::kEnableSaveState, true);
    panel->SetFlag(cf::kCollapsable, true);
    panel->SetCollapsed(true);
    // The name IDNotDefined counts as no name, so this child writes no element although its flags
    // match those of the panel.
    auto* unnamed = new YControl(window, YString("IDNotDefined"));
    unnamed->SetFlag(cf::kEnableSaveState, true);
    unnamed->SetFlag(cf::kCollapsable, true);
    auto* unsaved = new YControl(window, YString("Unsaved"));
    unsaved->SetFlag(cf::kCollapsable, true);
    unsaved->SetFlag(cf::kEnableSaveState, false); // on by default
    auto* quiet = new YControl(window, YString("Quiet")); // saves nothing: its element is dropped
    quiet->SetFlag(cf::kEnableSaveState, true);
    window->AddItem(new YControlItem(window, YString("Option"), YSharedCaption(), YControlItem::kFlagCheckable));
    window->AddItem(new YControlItem(window, YString("Plain"), YSharedCaption(), 0));
    window->GetItems()[0]->SetChecked(true);

    YXMLNode element("ControlState");
    ASSERT_TRUE(window->SaveWindowState(element));
    EXPECT_EQ(Attribute(element, "Option"), "1");
    EXPECT_EQ(Attribute(element, "Plain"), "<none>");
    EXPECT_EQ(element.GetSubItemCount(), 1);
    // The child is called Panel and is found as panel: lookup ignores case, which is also why
    // PANEL and option match below.
    YXMLNode* saved = element.FindSubItem("panel");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(Attribute(*saved, "collapsed"), "1");

    // A second window of the same layout reads it back; a named child without an element gets
    // the default-state call, unnamed and unsaved children are left alone.
    YControl* other = new YControl(&root, YString("Other"));
    other->SetFlag(cf::kSaveSubControlState, true);
    auto* otherPanel = new CountingControl(other, YString("PANEL"));
    otherPanel->SetFlag(cf::kEnableSaveState, true);
    otherPanel->SetFlag(cf::kCollapsable, true);
    auto* missing = new CountingControl(other, YString("Missing"));
    missing->SetFlag(cf::kEnableSaveState, true);
    auto* otherUnnamed = new CountingControl(other, YString("IDNotDefined"));
    otherUnnamed->SetFlag(cf::kEnableSaveState, true);
    other->AddItem(new YControlItem(other, YString("option"), YSharedCaption(), YControlItem::kFlagCheckable));
    other->LoadWindowState(element);
    EXPECT_TRUE(otherPanel->IsCollapsed());
    EXPECT_EQ(otherPanel->defaultLoads, 0);
    EXPECT_EQ(missing->defaultLoads, 1);
    EXPECT_EQ(otherUnnamed->defaultLoads, 0);
    EXPECT_TRUE(other->GetItems()[0]->IsChecked());
    delete other;
}

TEST_F(YControlWindowStateTest, PresetsCarryTheStateWithoutMovingTheWindow)
{
    window->SetFlag(cf::kSaveWindowPos, true);
    window->SetFlag(cf::kSaveWindowSize, true);
    // Switched off so that the child's element in the preset can only come from SavePreset, which
    // leaves the flag off afterwards.
    window->SetFlag(cf::kSaveSubControlState, false);
    window->SetFlag(cf::kCollapsable, true);
    auto* panel = new YControl(window, YString("Panel"));
    panel->SetFlag(cf::kEnableSaveState, true);
    panel->SetFlag(cf::kCollapsable, true);
    panel->SetCollapsed(true);

    YXMLNode preset("preset");
    window->SavePreset(preset, 0, nullptr, true, YString());
    YXMLNode* state = preset.FindSubItem("state");
    ASSERT_NE(state, nullptr);
    EXPECT_NE(state->FindSubItem("Panel"), nullptr); // sub-controls forced on for the preset
    EXPECT_FALSE(window->HasFlag(cf::kSaveSubControlState));

    window->position = YPoint{5, 6};
    window->size = YSize{70, 80};
    // The stored values are made to differ from the window's, so a load that applied them would
    // show. The panel is expanded for a like reason: the load has to collapse it again.
    state->SetAttribute("WindowPos", YVariant("300,300"));
    state->SetAttribute("WindowSize", YVariant("10,10"));
    state->SetAttribute("collapsed", YVariant("1"));
    panel->SetCollapsed(false);
    window->LoadPreset(preset);
    EXPECT_EQ(window->position, (YPoint{5, 6}));
    EXPECT_EQ(window->size, (YSize{70, 80}));
    EXPECT_FALSE(window->IsCollapsed()); // the window keeps its collapsed state
    EXPECT_TRUE(panel->IsCollapsed());
    EXPECT_TRUE(window->HasFlag(cf::kSaveWindowPos));
    EXPECT_FALSE(window->HasFlag(cf::kSaveSubControlState));

    // A preset without a state gets an empty one.
    YXMLNode bare("preset");
    window->LoadPreset(bare);
    EXPECT_NE(bare.FindSubItem("state"), nullptr);
}

TEST_F(YControlWindowStateTest, ChildElementsFollowWhatTheChildWroteAndAreNotDuplicated)
{
    // Not collapsible, no saved children: its checkable item alone keeps its element.
    auto* options = new YControl(window, YString("Options"));
    options->SetFlag(cf::kEnableSaveState, true);
    options->SetFlag(cf::kSaveSubControlState, true);
    options->AddItem(new YControlItem(options, YString("Loud"), YSharedCaption(), YControlItem::kFlagCheckable));
    auto* empty = new YControl(window, YString("Empty"));
    empty->SetFlag(cf::kEnableSaveState, true);
    empty->SetFlag(cf::kSaveSubControlState, true);

    YXMLNode element("ControlState");
    element.AddSubItem("empty"); // left from an earlier save: the child writing nothing drops it
    // Saving twice into one element shows that a child's element from the first pass is reused or
    // replaced, not added a second time.
    ASSERT_TRUE(window->SaveWindowState(element));
    ASSERT_TRUE(window->SaveWindowState(element));
    EXPECT_EQ(element.GetSubItemCount(), 1);
    ASSERT_NE(element.FindSubItem("Options"), nullptr);
    EXPECT_EQ(Attribute(*element.FindSubItem("Options"), "Loud"), "0");
    EXPECT_FALSE(empty->SaveWindowState(element));

    // An absent attribute leaves the item; a present one sets it.
    options->GetItems()[0]->SetChecked(true);
    YXMLNode none("Options");
    options->LoadWindowState(none);
    EXPECT_TRUE(options->GetItems()[0]->IsChecked());
    // The lower-case name and the int8_t value are accepted for the item Loud: neither matching
    // case nor a text value is required.
    none.SetAttribute("loud", YVariant(int8_t(0)));
    options->LoadWindowState(none);
    EXPECT_FALSE(options->GetItems()[0]->IsChecked());
}

TEST_F(YControlWindowStateTest, ASavedSizeBelowTheMinimumGrowsToIt)
{
    window->SetFlag(cf::kSaveWindowPos, true);
    window->SetFlag(cf::kSaveWindowSize, true);
    window->SetFlag(cf::kSizesCurrent, true);
    window->minimalSize = YSize{120, 80};
    // Width and height are raised separately: with a minimum of 120 by 80, "10,200" gives 120 by
    // 200.
    const std::pair<const char*, YSize> cases[] = {
        {"10,200", {120, 200}},
        {"-00,20", {120, 80}}, // a width of minus zero, from a damaged file
        {"-50,-50", {120, 80}},
    };
    for (const auto& [saved, expected] : cases)
    {
        SCOPED_TRACE(saved);
        // Reset for each row; otherwise the third, which expects the same size as the second,
        // could pass on what that row left.
        window->size = YSize{200, 150};
        LoadAttributes({{"WindowPos", "10,20"}, {"WindowSize", saved}});
        EXPECT_EQ(window->size, expected);
        EXPECT_EQ(window->position, (YPoint{10, 20}));
    }
}

TEST_F(YControlWindowStateTest, ARefusedPresetNameStoresNoState)
{
    // Acts as a user who turns the dialog down. The former function is kept and put back at the
    // end, since the replacement would otherwise reach into later tests.
    const YPresetNameDialog previous = SetPresetNameDialog([](YString&, YString&, void*) { return false; });
    YXMLNode preset("preset");
    EXPECT_FALSE(window->SavePreset(preset, 0, nullptr, false, YString()));
    EXPECT_EQ(preset.FindSubItem("state"), nullptr);
    SetPresetNameDialog(previous);
}

TEST_F(YControlWindowStateTest, StateFileIsWrittenReadAndSurvivesCorruption)
{
    // Stored before the file is written, so the destructor removes it even when a check fails. The
    // line below clears what an interrupted run may have left, which would spoil the first-run
    // check.
    window_path = window->GetWindowStateFilePath();
    std::filesystem::remove(std::filesystem::path(window_path.ToU16String()));
    EXPECT_EQ(window->LoadStateFile(), 1); // first run: no file

    window->SetFlag(cf::kSaveWindowPos, true);
    window->position = YPoint{123, 45};
    EXPECT_EQ(window->SaveWindowStateFile(), 0);
    EXPECT_TRUE(YFile::Exists(window_path));
    window->position = YPoint{};
    EXPECT_EQ(window->LoadStateFile(), 0);
    EXPECT_EQ(window->position, (YPoint{123, 45}));

    // The text breaks off inside an attribute value. The temporary stream is closed at the end of
    // this statement, so the text has reached the file before it is loaded. The load answers 1, as
    // for a missing file, and the position stays 9,9 instead of turning into 1,2.
    std::ofstream(std::filesystem::path(window_path.ToU16String()), std::ios::binary | std::ios::trunc)
        << "<ControlState WindowPos=\"1,2";
    window->position = YPoint{9, 9};
    EXPECT_EQ(window->LoadStateFile(), 1);
    EXPECT_EQ(window->position, (YPoint{9, 9}));
}

} // namespace control_window_state_test
} // namespace corvale
