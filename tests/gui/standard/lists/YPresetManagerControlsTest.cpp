/*
 * Drives the preset bar, the clipboard and random buttons and the presets menu against a
 * YPresetManager inside a fixture window. The fixture writes an index of three presets into a
 * sandbox, and Activate then gives the manager a target that records what it loads. Clicks enter
 * through the window's OnCaptionItemClick, and their effects are read back from the recorder, the
 * item captions and the count of browser openings. A menu is answered by a script in
 * fake->modalScript, which has to be in place before the click or call that runs the menu. The
 * menu runner and the browser opener are global hooks, so the fixture swaps them on construction
 * and puts the previous ones back on destruction.
 */
#include "gui/standard/lists/YPresetManagerControls.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "gui/YPopupMenuScriptSupport.h"
#include "gui/controls/YButton.h"
#include "dsp/envelopes/YEnvelopePoint.h"
#include "dsp/envelopes/YEnvelope.h"
#include "gui/YBitmap.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/graphs/envelopes/YEnvelopeGraph.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "gui/standard/containers/YPresetBarButton.h"
#include "io/xml/YXMLNode.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

namespace corvale
{
namespace preset_manager_controls_test
{

// A target that records the names of the presets it loads.
class LoadRecorder : public YPresetTarget
{
public:
    bool LoadPreset(YXMLNode& preset) override
    {
        // A preset without a name attribute is recorded as an empty string, so the length of the
        // list still counts the loads.
        loaded.push_back(preset.GetAttributeString("name", YString()));
        return true;
    }
    std::vector<YString> loaded;
};

// The standard icon of an item's caption, or -1.
int64_t IconOf(const YControlItem& item)
{
    const YCaption* caption = item.caption.Get();
    // imageIndex counts as an icon only for the standard icon type; a caption with another kind of
    // image gives -1 as well.
    return caption != nullptr && caption->imageType == YCaption::kImageStdIcon ? caption->imageIndex : -1;
}

// Adds nothing to its base: the tests need only a window object that the manager can own and drop.
class BrowserStandIn : public YPresetBrowserWindow
{
};

// The browser opener of the tests: counts its calls and gives the manager a browser window.
int32_t g_browserOpened = 0;
void CountingOpener(YPresetManager& manager, YControl*, bool)
{
    ++g_browserOpened;
    // Ownership moves to the manager, so GetBrowserWindow is no longer null and the next plain
    // click on the presets button finds a browser to close.
    manager.SetBrowserWindow(std::make_unique<BrowserStandIn>());
}

class YPresetManagerControlsTest : public test::YControlBehaviourFixture
{
protected:
    YPresetManagerControlsTest()
    {
        // The style takes a bare pointer while the fixture keeps ownership, which is why the
        // destructor clears style.font before the font member is freed.
        font = test::MakeFakeFont(8, 2, 5, 3);
        style.font = font.get();
        // Has to run before the hooks are swapped: starting the GUI installs RunPresetsMenu, and
        // previousRunner is later expected to hold exactly that.
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        OpenWindow();
        previousRunner = SetPresetsMenuRunner(&RunPresetsMenu);
        previousOpener = SetPresetBrowserOpener(&CountingOpener);
        // The counter is a global that outlives a single test, so it starts again from zero here.
        g_browserOpened = 0;
        // The root element is the name "BarTest" given to SetTarget followed by "presets" without
        // a dot, while the file name has the dot.
        YXMLNode index("BarTestpresets");
        for (const char* name : {"Alpha", "Beta", "Gamma"})
            index.AddSubItem(YTextRef("preset"))->SetAttribute("name", YVariant(YString(name)));
        // Written in the constructor, so the index is on disk before a test body can call
        // SetTarget.
        YXMLNode::SaveToFile(index, IndexFile(), false);
    }
    ~YPresetManagerControlsTest() override
    {
        // The script captures this fixture, so it is dropped before the fixture goes away.
        fake->modalScript = nullptr;
        SetPresetsMenuRunner(previousRunner);
        SetPresetBrowserOpener(previousOpener);
        // Members are destroyed after this body, so the window closes while the manager and the
        // font still exist.
        CloseWindow();
        style.font = nullptr;
    }
    static YString IndexFile() { return test::DataRootSandbox::UserFile("BarTest.presets"); }
    // Kept out of the constructor so that a test can also build a bar for a manager that has no
    // target yet.
    void Activate() { manager.SetTarget(&target, YString("BarTest"), nullptr, YString()); }
    // A click on the item as the owner's caption-bar button gives it.
    void Click(YControlItem* item)
    {
        // The button lives only for the length of this call; it gives the click a control to come
        // from.
        YButton button(window, YString("ItemButton"), YSharedCaption());
        window->OnCaptionItemClick(item, &button);
    }
    YControlItem* Item(const char* name)
    {
        // The first match wins: in a full bar "Random" is the name of two items, and this returns
        // the one that stands earlier. An unknown name gives null.
        for (YControlItem* item : window->GetItems())
            if (item->name == name)
                return item;
        return nullptr;
    }
    // The modal script of the presets menu: records its rows (a preset row's caption, a command's
    // name) and picks the one named so (none: closes the menu).
    void PickInMenu(const char* text)
    {
        // Only the pointer is captured, so the text must still exist when the menu runs; the
        // string literals passed by the tests do.
        fake->modalScript = [this, text](YControl* running) {
            auto* menu = dynamic_cast<YPopupMenu*>(running);
            // A failed assertion returns from this script alone, not from the test that opened the
            // menu.
            ASSERT_NE(menu, nullptr);
            // Cleared on each run, so menuRows describes the latest menu only.
            menuRows.clear();
            // -1 means that no row has matched, and it is also the value that closes the menu
            // without a choice.
            intptr_t value = -1;
            for (int32_t i = 0; i < menu->GetMenuItems().GetCount(); ++i)
            {
                YListItem* item = menu->GetListItem(i);
                menuRows.push_back(RowName(item));
                // Once value is 0 or more, later rows with the same text are ignored. With "Beta"
                // the second preset row sets it, and the loop goes on only to record the remaining
                // rows.
                if (text != nullptr && value < 0 && menuRows.back() == text)
                    value = item->GetValue();
            }
            test::ChooseMenuValue(running, value);
        };
    }
    static YString RowName(YListItem* item)
    {
        // Commands are recognised by value rather than by caption, so the tests do not depend on
        // the wording of the menu's commands.
        switch (item->GetValue())
        {
        case YPresetManager::kMenuAdd: return YString("Add");
        case YPresetManager::kMenuPresets: return YString("Presets");
        case YPresetManager::kMenuEdit: return YString("Edit");
        default: return item->caption.GetText();
        }
    }

    // Declared first, so it is built before and destroyed after the members that follow.
    test::DataRootSandbox sandbox{"presetmanagercontrols"};
    std::unique_ptr<YFont> font;
    // Stands before the manager, which is given its address: members are destroyed in reverse
    // order, so the manager goes first.
    LoadRecorder target;
    YPresetManager manager;
    std::vector<YString> menuRows;
    YPresetsMenuRunner previousRunner = nullptr;
    YPresetBrowserOpener previousOpener = nullptr;
};

TEST_F(YPresetManagerControlsTest, TheBarsItemsStandInTheirOrderWithIconsHelpAndGroupEnds)
{
    Activate();
    // Judged by the results in these tests, the four flags ask for the "Presets" caption, the menu
    // mode, the Randomize button and the two arrows.
    YPresetBarButton* button = CreatePresetBar(manager, window, true, false, true, true);
    CreateClipboardButtons(manager, window);
    YPresetBarItem* random = CreateRandomButton(manager, window, true);

    struct Row
    {
        const char* name;
        int order;
        const char* icon;
        bool groupEnd;
        const char* helpStart;
    };
    // Copy and Paste share order 165, so the order number alone does not separate them, and the
    // table fixes Copy as the first. Group ends fall on the last item of the bar, of the clipboard
    // pair and of the single random button. A null icon skips the icon check for the item that
    // shows text.
    const Row rows[] = {
        {"Presets", 156, "presets", false, "<name><img icon=presets /> Presets</name> button displays"},
        {"Previous", 157, "lefttriangle", false, "<name><img icon=lefttriangle> Left arrow</name>"},
        {"Next", 158, "righttriangle", false, "<name><img icon=righttriangle> Right arrow</name>"},
        {"Random", 159, "randomize", true, "<name><img icon=randomize> Randomize</name> button loads"},
        {"Copy", 165, "clipboardcopy", false, "<name><img icon=clipboardcopy> Copy</name>"},
        {"Paste", 165, "clipboardpaste", true, "<name><img icon=clipboardpaste> Paste</name>"},
        {"Random", 166, nullptr, true, "<name><img icon=randomize> Random</name> button generates"},
    };
    const auto& items = window->GetItems();
    // An assertion that stops the test, because the loop below indexes seven items.
    ASSERT_EQ(items.Count(), 7);
    EXPECT_EQ(items[0], button);
    EXPECT_EQ(items[6], random);
    for (int32_t i = 0; i < 7; ++i)
    {
        const Row& row = rows[i];
        YControlItem* item = items[i];
        EXPECT_EQ(item->name, row.name) << i;
        EXPECT_EQ(item->order, row.order) << i;
        EXPECT_FALSE(item->IsCheckable()) << i;
        EXPECT_EQ((item->flags & YPresetBarItem::kFlagGroupEnd) != 0, row.groupEnd) << i;
        EXPECT_NE(item->flags & YPresetBarItem::kFlagActive, 0) << i;
        const YString start(row.helpStart);
        // Compares only as many characters as the expected start has, so the rest of the help text
        // may change.
        EXPECT_EQ(item->help.Left(start.GetLength()), start) << i;
        const YCaption* caption = item->caption.Get();
        ASSERT_NE(caption, nullptr);
        if (row.icon != nullptr)
        {
            EXPECT_EQ(IconOf(*item), YStandardNames::FindIcon(YString(row.icon))) << i;
        }
    }
    // Every item of the bar is the manager's; the random-settings button says "Random".
    EXPECT_EQ(button->GetBarItems().size(), 7u);
    EXPECT_EQ(random->caption.GetText(), "Random");
    // Adds one more item to the window, so it has to follow the checks that count seven.
    EXPECT_EQ(IconOf(*CreateRandomButton(manager, window, false)),
              YStandardNames::FindIcon(YString("randomize")));
}

TEST_F(YPresetManagerControlsTest, ANamedBarShowsPresetsUntilAPresetLoadsAndAnIconBarOnlyTheIcon)
{
    Activate();
    YPresetBarButton* named = CreatePresetBar(manager, window, true, false, false, true);
    EXPECT_EQ(named->caption.GetText(), "Presets");
    EXPECT_EQ(named->stretchWeight, 100);
    EXPECT_EQ(named->maximumWidth, 320);
    // No other item asked for: the presets button ends the group.
    Click(Item("Next"));
    EXPECT_EQ(target.loaded, std::vector<YString>{YString("Alpha")});
    EXPECT_EQ(named->caption.GetText(), "Alpha");
    EXPECT_EQ(named->longCaption.GetText(), "Alpha");
    // Stepping back from Alpha, the first of three, wraps round to Gamma, the last.
    Click(Item("Previous"));
    EXPECT_EQ(named->caption.GetText(), "Gamma");

    // A second manager with its own target, so stepping it leaves the named bar and its recorder
    // alone.
    YPresetManager other;
    LoadRecorder otherTarget;
    other.SetTarget(&otherTarget, YString("BarTest"), nullptr, YString());
    YPresetBarButton* icon = CreatePresetBar(other, window, false, false, false, false);
    EXPECT_NE(icon->flags & YPresetBarItem::kFlagGroupEnd, 0);
    EXPECT_TRUE(icon->caption.GetText().IsEmpty());
    EXPECT_EQ(IconOf(*icon), YStandardNames::FindIcon(YString("presets")));
    ASSERT_TRUE(other.StepPreset(1));
    // The step succeeded, yet the caption stays empty: the icon bar does not take over the
    // preset's name as the named bar does.
    EXPECT_TRUE(icon->caption.GetText().IsEmpty());
}

TEST_F(YPresetManagerControlsTest, ThePresetsButtonTogglesTheBrowserAndLoadsARandomPresetWithCtrl)
{
    Activate();
    YPresetBarButton* button = CreatePresetBar(manager, window, true, false, false, false);
    Click(button);
    EXPECT_EQ(g_browserOpened, 1);
    EXPECT_NE(manager.GetBrowserWindow(), nullptr);
    Click(button);
    EXPECT_EQ(g_browserOpened, 1);
    EXPECT_EQ(manager.GetBrowserWindow(), nullptr);

    // The flag is set around this one click and cleared again, so it affects no later input.
    fake->inputFlags = 0x10;
    Click(button);
    fake->inputFlags = 0;
    EXPECT_EQ(g_browserOpened, 1);
    ASSERT_EQ(target.loaded.size(), 1u);
    // The choice is random, so the caption is compared with whatever name the target recorded
    // instead of a fixed one.
    EXPECT_EQ(button->caption.GetText(), target.loaded[0]);
}

TEST_F(YPresetManagerControlsTest, AnInactiveBarHasNoActiveMarkUntilATargetAndACaptionUpdate)
{
    YPresetBarButton* button = CreatePresetBar(manager, window, true, false, true, true);
    CreateClipboardButtons(manager, window);
    for (YControlItem* item : window->GetItems())
        EXPECT_EQ(item->flags & YPresetBarItem::kFlagActive, 0);
    // Clicks of an inactive manager do nothing.
    Click(Item("Next"));
    Click(button);
    EXPECT_TRUE(target.loaded.empty());
    EXPECT_EQ(g_browserOpened, 0);

    Activate();
    // The mark is checked after both calls, SetTarget and this update; the test does not say that
    // the target alone sets it.
    manager.UpdatePresetCaption();
    for (YControlItem* item : window->GetItems())
        EXPECT_NE(item->flags & YPresetBarItem::kFlagActive, 0);
}

TEST_F(YPresetManagerControlsTest, ABarThatIsGoneOrReplacedIsNotUpdated)
{
    Activate();
    // A separate child of the window owns this bar, so the bar can be destroyed while the window
    // stays open.
    auto* editor = new YControl(window, YString("Editor"));
    YPresetBarButton* first = CreatePresetBar(manager, editor, true, false, true, true);
    EXPECT_EQ(YPresetBarButton::Find(&manager), first);
    delete editor;
    EXPECT_EQ(YPresetBarButton::Find(&manager), nullptr);
    // With no bar left to update, the manager still steps from no preset to Alpha, and the
    // captions below build on that.
    EXPECT_TRUE(manager.StepPreset(1));

    // A newer bar replaces the older one, which keeps its caption.
    YPresetBarButton* older = CreatePresetBar(manager, window, true, false, false, false);
    YPresetBarButton* newer = CreatePresetBar(manager, window, true, false, false, false);
    EXPECT_EQ(YPresetBarButton::Find(&manager), newer);
    EXPECT_TRUE(older->GetBarItems().empty());
    // Steps from Alpha to Beta. The newer bar follows, while the older one still shows Alpha, the
    // current preset when it was created.
    ASSERT_TRUE(manager.StepPreset(1));
    EXPECT_EQ(newer->caption.GetText(), "Beta");
    EXPECT_EQ(older->caption.GetText(), "Alpha");
}

TEST_F(YPresetManagerControlsTest, TheMenuModeButtonShowsThePresetsMenuWithoutEdit)
{
    Activate();
    YPresetBarButton* button = CreatePresetBar(manager, window, true, true, false, false);
    PickInMenu("Beta");
    Click(button);
    const std::vector<YString> rows{YString("Alpha"), YString("Beta"), YString("Gamma"), YString("Add"),
                                    YString("Presets")};
    EXPECT_EQ(menuRows, rows);
    EXPECT_EQ(target.loaded, std::vector<YString>{YString("Beta")});
    // A preset from the menu is applied without becoming the current one.
    EXPECT_EQ(button->caption.GetText(), "Presets");
    EXPECT_EQ(g_browserOpened, 0);

    PickInMenu("Presets");
    Click(button);
    EXPECT_EQ(g_browserOpened, 1);

    PickInMenu(nullptr);
    Click(button);
    // Closing the menu without a choice leaves both totals where the earlier clicks put them: one
    // load, one opening.
    EXPECT_EQ(target.loaded.size(), 1u);
    EXPECT_EQ(g_browserOpened, 1);
}

TEST_F(YPresetManagerControlsTest, EnvelopePresetRowsShowTheirPicturesBesideTheirNames)
{
    // Two presets of a rising and a falling line; the graph itself shows neither.
    YEnvelopeGraph graph;
    YXMLNode index("BarTestpresets");
    // The number is the height at x = 1, and the start is 1 minus it: "Up" runs from (0, 0) to (1,
    // 1), "Down" from (0, 1) to (1, 0).
    const std::pair<const char*, double> shapes[] = {{"Up", 1.0}, {"Down", 0.0}};
    for (const auto& [name, end] : shapes)
    {
        // Empties the envelope first, so the second preset does not also hold the points of the
        // first.
        graph.Envelope->GetPoints().Clear();
        for (const double x : {0.0, 1.0})
        {
            auto* point = new YEnvelopePoint;
            point->x = x;
            point->y = x == 0.0 ? 1.0 - end : end;
            graph.Envelope->AddPoint(point);
        }
        YXMLNode* preset = index.AddSubItem(YTextRef("preset"));
        ASSERT_TRUE(graph.SavePreset(*preset, 0, nullptr, true, YString()));
        // Set after SavePreset, so nothing that saving writes into the element can replace the
        // name.
        preset->SetAttribute("name", YVariant(YString(name)));
    }
    graph.Envelope->GetPoints().Clear();
    // Overwrites the three presets from the constructor, and does so before the manager gets its
    // target.
    YXMLNode::SaveToFile(index, IndexFile(), false);
    manager.SetTarget(&graph, YString("BarTest"), nullptr, YString());

    struct Row
    {
        YString text;
        int32_t width = 0;
        int32_t height = 0;
        // The curve's row in the picture's first and last inner column.
        int32_t leftRow = -1;
        int32_t rightRow = -1;
    };
    std::vector<Row> rows;
    fake->modalScript = [&](YControl* running) {
        auto* menu = dynamic_cast<YPopupMenu*>(running);
        ASSERT_NE(menu, nullptr);
        for (int32_t i = 0; i < menu->GetMenuItems().GetCount(); ++i)
        {
            const YCaption* caption = menu->GetListItem(i)->caption.Get();
            ASSERT_NE(caption, nullptr);
            Row row{caption->text};
            // A row without a picture keeps width 0 and height 0, which the checks on the command
            // rows rely on.
            if (const auto* picture = static_cast<const YBitmap*>(caption->imagePointer))
            {
                row.width = picture->GetWidth();
                row.height = picture->GetHeight();
                // Finds the curve as the most opaque pixel of a column. The outermost rows are
                // left out, the topmost row wins a tie, and a fully transparent column gives -1.
                const auto curveRow = [picture](int32_t x) {
                    int32_t best = -1;
                    uint32_t bestAlpha = 0;
                    for (int32_t y = 1; y + 1 < picture->GetHeight(); ++y)
                    {
                        // Pixels lie row by row, with alpha in the top byte of each 32-bit value.
                        const uint32_t alpha = picture->GetPixels()[y * picture->GetWidth() + x] >> 24;
                        if (alpha > bestAlpha)
                        {
                            bestAlpha = alpha;
                            best = y;
                        }
                    }
                    return best;
                };
                // Both columns lie two pixels in from their edge: 2 and 45 in a picture 48 wide.
                row.leftRow = curveRow(2);
                row.rightRow = curveRow(picture->GetWidth() - 3);
            }
            rows.push_back(row);
        }
        test::ChooseMenuValue(running, -1);
    };
    EXPECT_EQ(manager.ShowPresetsMenu(window, false), 0);
    // Two presets plus Add and Presets; Edit was not asked for.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].text, "Up");
    EXPECT_EQ(rows[1].text, "Down");
    for (int32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[size_t(i)].width, 48);
        EXPECT_EQ(rows[size_t(i)].height, 48);
    }
    // Rows count downwards from the top, so a low value of the curve has a high row number, here
    // above 40 of 48.
    EXPECT_GT(rows[0].leftRow, 40) << "rising: starts at the bottom";
    EXPECT_LT(rows[0].rightRow, 8);
    EXPECT_LT(rows[1].leftRow, 8) << "falling: starts at the top";
    EXPECT_GT(rows[1].rightRow, 40);
    // The commands keep their icons.
    EXPECT_EQ(rows[2].width, 0);
    EXPECT_EQ(rows[3].width, 0);
    // The graph is local to this test and dies before the fixture's manager, so the manager has to
    // let go of it here.
    manager.SetTarget(nullptr, YString(), nullptr, YString());
}

TEST_F(YPresetManagerControlsTest, ThePresetsMenuOffersEditOnRequestAndAnswersItsValues)
{
    // The GUI's start installed it.
    EXPECT_EQ(previousRunner, &RunPresetsMenu);
    YStringArray captions;
    captions.Add(YString("One"));
    PickInMenu("Edit");
    EXPECT_EQ(RunPresetsMenu(window, captions, true), YPresetManager::kMenuEdit);
    // One caption and the three commands, Edit among them.
    EXPECT_EQ(menuRows.size(), 4u);
    PickInMenu("One");
    // A preset row answers with its position in the captions, 0 for the only one.
    EXPECT_EQ(RunPresetsMenu(window, captions, true), 0);
    PickInMenu(nullptr);
    EXPECT_EQ(RunPresetsMenu(window, captions, false), -1);
    // No control or no window: no menu.
    EXPECT_EQ(RunPresetsMenu(nullptr, captions, false), -1);
    YControl loose;
    EXPECT_EQ(RunPresetsMenu(&loose, captions, false), -1);
}

TEST_F(YPresetManagerControlsTest, AFailingMenuActionIsSwallowedByTheButton)
{
    // An index that exists but does not read: adding a preset raises when it saves.
    {
        // Truncates the valid index written by the constructor. The inner block closes the stream,
        // so the text is on disk before the manager is activated.
        std::ofstream broken(test::DataRootSandbox::Native(IndexFile()), std::ios::binary | std::ios::trunc);
        broken << "not an index";
    }
    Activate();
    // Answers the name question without a dialog, so the Add command gets as far as saving.
    const YPresetNameDialog previousNamer =
        SetPresetNameDialog([](YString& name, YString&, void*) { name = YString("Mine"); return true; });
    YPresetBarButton* button = CreatePresetBar(manager, window, true, true, false, false);
    PickInMenu("Add");
    // An exception that left the click would end the test here, before the name dialog is put
    // back.
    Click(button);
    // Restored by hand, since the fixture's destructor puts back only the menu runner and the
    // browser opener.
    SetPresetNameDialog(previousNamer);
    EXPECT_TRUE(manager.IsIndexUnreadable());
    // Shows that the menu did run, and that its last row is Presets, with no Edit after it.
    EXPECT_EQ(menuRows.back(), "Presets");
}

} // namespace preset_manager_controls_test
} // namespace corvale
