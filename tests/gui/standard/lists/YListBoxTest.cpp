#include "gui/standard/lists/YListBox.h"

#include "gui/YBuiltInStyleTestSupport.h"
#include "gui/YControlBehaviourFixture.h"
#include "core/containers/YAttachedObject.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/standard/containers/YScrollBar.h"
#include "gui/standard/lists/YTextListItem.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace corvale
{
namespace list_box_test
{

namespace cf = control_flags;
using Items = YItemPointerList<YTextListItem>;

constexpr int32_t kEnter = virtual_keys::kEnter;
constexpr int32_t kEscape = virtual_keys::kEscape;
constexpr int32_t kPageDown = virtual_keys::kPageDown;
constexpr int32_t kEnd = virtual_keys::kEnd;
constexpr int32_t kHome = virtual_keys::kHome;
constexpr int32_t kLeft = virtual_keys::kLeft;
constexpr int32_t kUp = virtual_keys::kUp;
constexpr int32_t kRight = virtual_keys::kRight;
constexpr int32_t kDown = virtual_keys::kDown;

// Logs the rows it paints; item i paints its background in colour 0xFF000000 + i.
class PaintedList : public YListBox
{
public:
    using YListBox::YListBox;
    void PaintItem(YDrawer& drawer, const YRect& rect, int32_t index) override
    {
        painted.push_back(index);
        YListBox::PaintItem(drawer, rect, index);
    }
    std::vector<int32_t> painted;
};

class ColouredItem : public YTextListItem
{
public:
    ColouredItem(const YString& text, uint32_t colour) : YTextListItem(text), colour(colour) {}
    bool GetBackground(YControl*, uint8_t, const YRect&, uint32_t& fill, uint32_t& frame) override
    {
        fill = colour;
        frame = 0;
        return true;
    }
    uint32_t colour;
};

// What the list's events delivered.
struct EventLog : YEventSubscriber
{
    std::vector<int64_t> selections;
    std::vector<int64_t> activations;
    std::vector<YItemInterface*> checks;
    std::vector<std::pair<int32_t, int32_t>> moving;
    std::vector<std::pair<int32_t, int32_t>> moved;
};

// A 200 x 100 list box at (10, 10) of the test window, rows of 20 pixels.
class YListBoxTest : public test::YControlBehaviourFixture
{
protected:
    YListBoxTest()
    {
        list = new PaintedList(window, YString("list"));
        list->position = YPoint{10, 10};
        list->size = YSize{200, 100};
        list->SetFlag(cf::kSizePassSetsSize, false);
        list->fixedItemHeight = 20;
        list->listFlags = YListControl::kPhysicalItemHeight;
        list->onSelect.Subscribe(&events, [this](const YControlNotifyPayload& p) { events.selections.push_back(p.value); });
        list->onActivate.Subscribe(&events, [this](const YControlNotifyPayload& p) { events.activations.push_back(p.value); });
        list->onCheckChanged.Subscribe(&events, [this](const YListCheckPayload& p) { events.checks.push_back(p.item); });
        list->onItemMoving.Subscribe(&events, [this](const YListMovePayload& p) { events.moving.emplace_back(p.origin, p.target); });
        list->onItemsMoved.Subscribe(&events, [this](const YListMovePayload& p) { events.moved.emplace_back(p.origin, p.target); });
    }
    ~YListBoxTest() override { CloseWindow(); }

    // Items "i0" .. "i{n-1}" (named: their captions), then the window's layout.
    Items* Fill(int32_t count)
    {
        auto* items = new Items(true);
        for (int32_t i = 0; i < count; ++i)
            items->Add(new YTextListItem(YString(("i" + std::to_string(i)).c_str())));
        list->SetModel(items, true);
        OpenWindow();
        return items;
    }
    YTextListItem* Item(int32_t index) const { return static_cast<Items*>(list->GetModel())->GetEntry(index); }
    std::vector<int32_t> Marked() const
    {
        std::vector<int32_t> marked;
        for (int32_t i = 0; i < list->GetCount(); ++i)
            if (Item(i)->selected)
                marked.push_back(i);
        return marked;
    }
    // A mouse or key event at a point of the list (control coordinates).
    void At(int32_t kind, int32_t x, int32_t y, uint8_t modifiers = 0)
    {
        Send(kind, YPoint{10 + x, 10 + y}, 0, modifiers);
    }
    // Presses on row r of a one-column list.
    void Click(int32_t row, uint8_t modifiers = 0)
    {
        At(YControlEvent::kLeftDown, 100, row * 20 + 10 - list->scrollBar->GetPosition(), modifiers);
        At(YControlEvent::kLeftUp, 100, row * 20 + 10 - list->scrollBar->GetPosition(), modifiers);
    }
    int32_t Key(int32_t key, uint8_t modifiers = 0)
    {
        YControlEvent down = Event(list, YControlEvent::kKeyDown, {}, key, modifiers);
        const int32_t handled = list->HandleEvent(down);
        YControlEvent up = Event(list, YControlEvent::kKeyUp, {}, key, modifiers);
        list->HandleEvent(up);
        return handled;
    }

    PaintedList* list = nullptr;
    EventLog events;
};

TEST_F(YListBoxTest, AnEmptyListShowsADisabledBarAndIgnoresInput)
{
    Fill(0);
    EXPECT_FALSE(list->scrollBar->IsEnabled());
    EXPECT_EQ(list->GetSelection(), 0);
    Click(0);
    Key(kDown);
    Key(kEnter);
    Tick();
    EXPECT_TRUE(events.selections.empty());
    EXPECT_TRUE(events.activations.empty());
    YBitmap bitmap;
    bitmap.SetSize(200, 100);
    YDrawerToYBitmap drawer(&bitmap);
    list->Paint(drawer);
    EXPECT_TRUE(list->painted.empty());

    // Without any model the bar is disabled too.
    list->SetModel(nullptr, false);
    list->Actualise();
    EXPECT_FALSE(list->scrollBar->IsEnabled());
}

TEST_F(YListBoxTest, ABoundSelectionFollowsTheCallersInt)
{
    Fill(10);
    int32_t chosen = 4;
    list->SetSelection(YBoundValue<int32_t>::Bind(&chosen), true);
    EXPECT_EQ(list->GetSelection(), 4);
    list->SetSelection(YBoundValue<int32_t>(7), true);
    EXPECT_EQ(chosen, 7);
    chosen = 2;
    EXPECT_EQ(list->GetSelection(), 2);
    // The same value again, and an index outside the items, change nothing.
    list->SetSelection(YBoundValue<int32_t>(2), true);
    list->SetSelection(YBoundValue<int32_t>(10), true);
    list->SetSelection(YBoundValue<int32_t>(-1), true);
    // An empty value goes back to the own int, which still holds the first value.
    list->SetSelection(YBoundValue<int32_t>(), false);
    EXPECT_EQ(list->GetSelection(), 0);
    EXPECT_EQ(chosen, 2);
    EXPECT_TRUE(events.selections.empty()); // posted, not yet delivered
    Tick();
    EXPECT_EQ(events.selections, (std::vector<int64_t>{4, 7}));
    // A click selects through the same path.
    Click(3);
    Tick();
    EXPECT_EQ(events.selections.back(), 3);
    EXPECT_EQ(list->GetAnchor(), 3);
}

TEST_F(YListBoxTest, DisabledItemsAreSkippedWithTheSkipFlag)
{
    Items* items = Fill(5);
    list->boxFlags |= YListBox::kSkipDisabled;
    items->GetEntry(2)->enabled = false;
    items->GetEntry(3)->enabled = false;
    list->SelectItem(2, false);
    list->Actualise();
    EXPECT_EQ(list->GetSelection(), 4);
    Click(3);
    Tick();
    EXPECT_EQ(list->GetSelection(), 4);
    EXPECT_TRUE(events.selections.empty());
    Click(1);
    Tick();
    EXPECT_EQ(events.selections, std::vector<int64_t>{1});
    // Without the flag a disabled item is selected like any other.
    list->boxFlags &= uint8_t(~YListBox::kSkipDisabled);
    Click(2);
    EXPECT_EQ(list->GetSelection(), 2);
}

TEST_F(YListBoxTest, ColumnsShareTheRowsAndTheKeysMoveAcrossThem)
{
    list->columnCount = 3;
    Fill(10);
    EXPECT_EQ(list->GetColumnWidth(), 66);
    // Four rows of 20 pixels.
    EXPECT_EQ(list->scrollBar->GetMaximum(), 79);
    EXPECT_EQ(list->GetItemRect(4), (YRect{66, 20, 131, 39}));
    EXPECT_EQ(list->ItemAtPoint(YPoint{140, 25}), 5);
    EXPECT_EQ(list->ItemAtPoint(YPoint{199, 95}), 9); // below the last item: bounded to it
    struct Step
    {
        int32_t key;
        int32_t expected;
    };
    list->SelectItem(4, false);
    for (const Step& step : {Step{kLeft, 3}, Step{kRight, 4}, Step{kDown, 7}, Step{kDown, 9}, Step{kUp, 6},
                             Step{kUp, 3}, Step{kUp, 0}, Step{kEnd, 9}, Step{kHome, 0}, Step{kPageDown, 9}})
    {
        EXPECT_EQ(Key(step.key), 1);
        EXPECT_EQ(list->GetSelection(), step.expected) << step.key;
    }
    // With one column Left and Right are consumed without effect.
    list->columnCount = 1;
    list->Actualise();
    list->SelectItem(5, false);
    EXPECT_EQ(Key(kLeft), 1);
    EXPECT_EQ(list->GetSelection(), 5);
    // A page of 100 pixels holds 5 rows.
    Key(kPageDown);
    EXPECT_EQ(list->GetSelection(), 9);
    EXPECT_EQ(list->scrollBar->GetPosition(), 100);
}

TEST_F(YListBoxTest, MultipleSelectionWithShiftCtrlAndPlainClicks)
{
    list->boxFlags |= YListBox::kMultiSelect;
    Fill(8);
    // The first layout marks the current item.
    EXPECT_EQ(Marked(), std::vector<int32_t>{0});
    Click(2);
    EXPECT_EQ(Marked(), std::vector<int32_t>{2});
    Click(4, YControlEvent::kShiftKey);
    EXPECT_EQ(Marked(), (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(list->GetSelection(), 4);
    // The anchor stayed at the first click.
    Click(0, YControlEvent::kShiftKey);
    EXPECT_EQ(Marked(), (std::vector<int32_t>{0, 1, 2}));
    Click(4, YControlEvent::kControlKey);
    EXPECT_EQ(Marked(), (std::vector<int32_t>{0, 1, 2, 4}));
    Click(1, YControlEvent::kControlKey);
    EXPECT_EQ(Marked(), (std::vector<int32_t>{0, 2, 4}));
    EXPECT_EQ(list->GetAnchor(), 1);
    Tick();
    EXPECT_EQ(events.selections.size(), 5u);

    // Clicking the current, marked item when every item is marked leaves none marked; a second
    // click marks it again.
    list->MarkAllItems(true, false);
    ASSERT_TRUE(list->AreAllItemsMarked());
    Click(1);
    EXPECT_TRUE(Marked().empty());
    Click(1);
    EXPECT_EQ(Marked(), std::vector<int32_t>{1});
    // Keys: Enter inverts the current mark, Ctrl+A marks all, Escape clears without an event.
    Key(kEnter);
    EXPECT_TRUE(Marked().empty());
    Key(virtual_keys::kA, YControlEvent::kControlKey);
    EXPECT_TRUE(list->AreAllItemsMarked());
    Tick();
    const size_t before = events.selections.size();
    EXPECT_EQ(Key(kEscape), 1);
    Tick();
    EXPECT_TRUE(Marked().empty());
    EXPECT_EQ(events.selections.size(), before);
}

TEST_F(YListBoxTest, DraggingMarkedItemsKeepsTheirOrderAndPacksThem)
{
    list->boxFlags |= YListBox::kMultiSelect | YListBox::kItemMovable;
    list->size = YSize{200, 200};
    Items* items = Fill(8);
    YTextListItem* second = items->GetEntry(2);
    YTextListItem* fifth = items->GetEntry(5);
    list->SelectItem(5, false);
    list->SetItemMarked(2, true, false);
    // Pressing the current, marked item changes no mark; moving to row 2 drags both up by 3.
    At(YControlEvent::kLeftDown, 100, 5 * 20 + 10 - 0);
    ASSERT_EQ(Marked(), (std::vector<int32_t>{2, 5}));
    At(YControlEvent::kMouseMove, 100, 2 * 20 + 10, YControlEvent::kLeftButton);
    EXPECT_EQ(events.moving, (std::vector<std::pair<int32_t, int32_t>>{{5, 2}}));
    EXPECT_EQ(items->GetEntry(0), second);
    EXPECT_EQ(items->GetEntry(2), fifth);
    EXPECT_EQ(Marked(), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(list->GetSelection(), 2);
    // Up by one more: the first one cannot go further, the second packs behind it.
    At(YControlEvent::kMouseMove, 100, 1 * 20 + 10, YControlEvent::kLeftButton);
    EXPECT_EQ(Marked(), (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(events.moved.empty());
    At(YControlEvent::kLeftUp, 100, 5);
    Tick();
    EXPECT_EQ(events.moved, (std::vector<std::pair<int32_t, int32_t>>{{5, 1}}));
}

TEST_F(YListBoxTest, MarkedItemsDraggedDownStopAtTheEnd)
{
    list->boxFlags |= YListBox::kMultiSelect | YListBox::kItemMovable;
    Items* items = Fill(5);
    YTextListItem* a = items->GetEntry(1);
    YTextListItem* b = items->GetEntry(3);
    list->SelectItem(1, false);
    list->SetItemMarked(3, true, false);
    At(YControlEvent::kLeftDown, 100, 1 * 20 + 10);
    At(YControlEvent::kMouseMove, 100, 4 * 20 + 10, YControlEvent::kLeftButton);
    // Item 3 goes to min(6, 4) = 4, item 1 to min(4, 3) = 3.
    EXPECT_EQ(items->GetEntry(3), a);
    EXPECT_EQ(items->GetEntry(4), b);
    EXPECT_EQ(Marked(), (std::vector<int32_t>{3, 4}));
}

TEST_F(YListBoxTest, ASingleSelectionDragMovesTheCurrentItemAndTheCancelEndsIt)
{
    list->boxFlags |= YListBox::kItemMovable;
    Items* items = Fill(6);
    YTextListItem* first = items->GetEntry(1);
    At(YControlEvent::kLeftDown, 100, 30);
    At(YControlEvent::kMouseMove, 100, 70, YControlEvent::kLeftButton);
    At(YControlEvent::kMouseMove, 100, 90, YControlEvent::kLeftButton);
    EXPECT_EQ(items->GetEntry(4), first);
    EXPECT_EQ(events.moving, (std::vector<std::pair<int32_t, int32_t>>{{1, 3}, {1, 4}}));
    // The window-focus event cancels the press and finishes the drag.
    YControlEvent cancel = Event(list, YControlEvent::kWindowFocus);
    list->HandleEvent(cancel);
    EXPECT_FALSE(list->IsPressed());
    EXPECT_EQ(list->GetDragOrigin(), -1);
    Tick();
    EXPECT_EQ(events.moved, (std::vector<std::pair<int32_t, int32_t>>{{1, 4}}));
    // A drag begun by a double click moves nothing.
    At(YControlEvent::kLeftDoubleClick, 100, 10);
    At(YControlEvent::kMouseMove, 100, 50, YControlEvent::kLeftButton);
    EXPECT_EQ(events.moving.size(), 2u);
}

TEST_F(YListBoxTest, ScrollingBringsWholeRowsIntoView)
{
    // Before the first layout there is no row height: the item is remembered.
    auto* items = new Items(true);
    for (int32_t i = 0; i < 30; ++i)
        items->Add(new YTextListItem(YString("x")));
    list->SetModel(items, true);
    list->EnsureItemVisible(12);
    EXPECT_EQ(list->scrollBar->GetPosition(), 0);
    OpenWindow();
    // Row 12 ends on the page's last pixel row: 12 x 20 + 19 - 99.
    EXPECT_EQ(list->scrollBar->GetPosition(), 160);
    EXPECT_EQ(list->GetItemRect(12).bottom, 99);
    list->EnsureItemVisible(13);
    EXPECT_EQ(list->GetItemRect(13).bottom, 99);
    list->EnsureItemVisible(2);
    EXPECT_EQ(list->scrollBar->GetPosition(), 40);
    // The wheel goes to the bar (page 100: line step 6), scrolls by 6 pixels per notch back.
    YControlEvent wheel = Event(list, YControlEvent::kWheel);
    wheel.wheel = 120;
    list->HandleEvent(wheel);
    EXPECT_EQ(list->scrollBar->GetPosition(), 34);
    // With Shift it goes to the base; with hover selection it is consumed.
    wheel.modifiers = YControlEvent::kShiftKey;
    list->HandleEvent(wheel);
    EXPECT_EQ(list->scrollBar->GetPosition(), 34);
}

TEST_F(YListBoxTest, PaintVisitsOnlyTheVisibleRowsAtTheirPlaces)
{
    auto* items = new Items(true);
    for (int32_t i = 0; i < 100; ++i)
        items->Add(new ColouredItem(YString("r"), 0xFF000000u + uint32_t(i)));
    list->SetModel(items, true);
    OpenWindow();
    list->scrollBar->SetPosition(810, false);
    YBitmap bitmap;
    bitmap.SetSize(200, 100);
    bitmap.Fill(0xFFFFFFFFu);
    YDrawerToYBitmap drawer(&bitmap);
    list->Paint(drawer);
    EXPECT_EQ(list->painted, (std::vector<int32_t>{40, 41, 42, 43, 44, 45}));
    const auto pixel = [&bitmap](int32_t x, int32_t y) { return bitmap.GetPixels()[x + y * bitmap.GetWidth()] & 0xFFFFFFu; };
    EXPECT_EQ(pixel(100, 0), 40u);
    EXPECT_EQ(pixel(100, 9), 40u);
    EXPECT_EQ(pixel(100, 10), 41u);
    EXPECT_EQ(pixel(100, 99), 45u);
}

// A list of whole rows in 90 pixels shows four rows of 20: the strip below them stays empty and
// takes no click, the bar's page is the four rows, and the list scrolls by rows (the bar's pixels
// show the nearest row), so that End shows the last row whole at the bottom of the four.
TEST_F(YListBoxTest, AListOfWholeRowsShowsNoRowCut)
{
    auto* items = new Items(true);
    for (int32_t i = 0; i < 30; ++i)
        items->Add(new ColouredItem(YString("r"), 0xFF000000u + uint32_t(i)));
    list->SetModel(items, true);
    list->size = YSize{200, 90};
    list->wholeRows = true;
    OpenWindow();
    ASSERT_EQ(list->clientRect.bottom - list->clientRect.top + 1, 90);
    EXPECT_EQ(list->scrollBar->GetPage(), 80);
    const auto paint = [this]() {
        list->painted.clear();
        YBitmap bitmap;
        bitmap.SetSize(200, 90);
        bitmap.Fill(0xFFFFFFFFu);
        YDrawerToYBitmap drawer(&bitmap);
        list->Paint(drawer);
        return bitmap;
    };
    YBitmap bitmap = paint();
    const auto pixel = [&bitmap](int32_t x, int32_t y) { return bitmap.GetPixels()[x + y * bitmap.GetWidth()] & 0xFFFFFFu; };
    EXPECT_EQ(list->painted, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(pixel(100, 79), 3u);
    EXPECT_EQ(pixel(100, 80), 0xFFFFFFu);
    EXPECT_EQ(pixel(100, 89), 0xFFFFFFu);
    EXPECT_EQ(list->ItemAtPoint(YPoint{100, 85}), -1);
    EXPECT_EQ(list->ItemAtPoint(YPoint{100, 75}), 3);

    for (const auto& [bar, firstRow] : std::vector<std::pair<int32_t, int32_t>>{{27, 1}, {31, 2}, {9, 0}})
    {
        SCOPED_TRACE(bar);
        list->scrollBar->SetPosition(bar, false);
        EXPECT_EQ(list->GetItemRect(firstRow).top, 0);
    }
    Key(kEnd);
    EXPECT_EQ(list->GetSelection(), 29);
    EXPECT_EQ(list->GetItemRect(29).bottom, 79);
    bitmap = paint();
    EXPECT_EQ(list->painted, (std::vector<int32_t>{26, 27, 28, 29}));
    EXPECT_EQ(pixel(100, 0), 26u);
    EXPECT_EQ(pixel(100, 79), 29u);
    EXPECT_EQ(pixel(100, 80), 0xFFFFFFu);
}

TEST_F(YListBoxTest, CheckBoxesToggleByClickAndEnterAndShowTheLinkCursor)
{
    list->listFlags |= YListControl::kItemChecks;
    Items* items = Fill(4);
    items->GetEntry(3)->enabled = false;
    // The test style's box is 9 pixels (metric 9), 4 from the left, centred in the 20-pixel row.
    const YRect box = list->GetCheckBoxRect(list->GetItemRect(1));
    EXPECT_EQ(box, (YRect{4, 26, 12, 34}));
    At(YControlEvent::kLeftDown, 6, 30);
    At(YControlEvent::kLeftUp, 6, 30);
    EXPECT_EQ(items->GetEntry(1)->check, 1);
    EXPECT_EQ(list->GetSelection(), 0); // the box click selects nothing
    list->SelectItem(2, false);
    Key(kEnter);
    EXPECT_EQ(items->GetEntry(2)->check, 1);
    Tick();
    EXPECT_EQ(events.checks, (std::vector<YItemInterface*>{items->GetEntry(1), items->GetEntry(2)}));
    EXPECT_TRUE(events.activations.empty());
    // A disabled item keeps its check.
    At(YControlEvent::kLeftDown, 6, 70);
    EXPECT_EQ(items->GetEntry(3)->check, 0);
    // The boxes are painted in their rectangles (the style frames them in colour 0, black) and a
    // checked box is filled.
    YBitmap bitmap;
    bitmap.SetSize(200, 100);
    bitmap.Fill(0xFFFFFFFFu);
    YDrawerToYBitmap drawer(&bitmap);
    list->Paint(drawer);
    const auto pixel = [&bitmap](int32_t x, int32_t y) { return bitmap.GetPixels()[x + y * bitmap.GetWidth()] & 0xFFFFFFu; };
    EXPECT_EQ(pixel(box.left, box.top), 0u);
    EXPECT_EQ(pixel(box.right, box.bottom), 0u);
    EXPECT_EQ(pixel(box.left + 4, box.top + 4), 0u);
    EXPECT_EQ(pixel(box.left - 1, box.top), 0xFFFFFFu);
    const YRect open = list->GetCheckBoxRect(list->GetItemRect(3));
    EXPECT_EQ(pixel(open.left, open.top), 0u);
    EXPECT_EQ(pixel(open.left + 4, open.top + 4), 0xFFFFFFu);
    void* custom = nullptr;
    EXPECT_EQ(list->GetCursor(YPoint{6, 30}, custom), 4);
    EXPECT_EQ(list->GetCursor(YPoint{6, 70}, custom), 5);
    // The own size: the box room and the minimum rows.
    int32_t width = 0;
    int32_t height = 0;
    list->ComputeOwnSize(width, height);
    EXPECT_EQ(width, 2 * 4 + 9);
    EXPECT_EQ(height, 2 * 20);
}

TEST_F(YListBoxTest, EnterActivatesASingleSelectionList)
{
    Fill(3);
    list->SelectItem(2, false);
    EXPECT_EQ(Key(kEnter), 1);
    Tick();
    EXPECT_EQ(events.activations, std::vector<int64_t>{2});
}

// A list that selects on move, skips disabled items and may have no current item (as a menu): a
// row the pointer made current is let go when the pointer rests on a greyed row, as when it
// leaves the list, so that no row is current and Enter activates nothing; a row a key made
// current stays. Before, a greyed row under the pointer kept the row the pointer had left current.
TEST_F(YListBoxTest, ARowThePointerLeftForAGreyedRowIsLetGo)
{
    Items* items = Fill(4);
    items->GetEntry(2)->enabled = false;
    list->boxFlags |= YListBox::kSkipDisabled | YListBox::kSelectOnMove;
    list->mayHaveNoSelection = true;
    list->ClearSelection();
    const YPoint row1{100, 1 * 20 + 10};
    const auto over = [&](YPoint at) { At(YControlEvent::kMouseMove, at.x, at.y); };
    struct Case
    {
        const char* what;
        YPoint at;
    };
    for (const Case& c : {Case{"a greyed row", YPoint{100, 2 * 20 + 10}}, Case{"beside the list", YPoint{250, 30}}})
    {
        SCOPED_TRACE(c.what);
        over(row1);
        ASSERT_EQ(list->GetSelection(), 1);
        over(c.at);
        EXPECT_EQ(list->GetSelection(), -1);
        events.activations.clear();
        Key(kEnter);
        Tick();
        EXPECT_TRUE(events.activations.empty()) << "Enter activated " << events.activations.front();

        // Back on the row it is current again; a row a key made current stays.
        over(row1);
        EXPECT_EQ(list->GetSelection(), 1);
        Key(kUp);
        ASSERT_EQ(list->GetSelection(), 0);
        over(c.at);
        EXPECT_EQ(list->GetSelection(), 0);
        list->ClearSelection();
    }
}

TEST_F(YListBoxTest, WindowStateByItemNames)
{
    list->boxFlags |= YListBox::kMultiSelect;
    list->listFlags |= YListControl::kItemChecks;
    Items* items = Fill(5);
    list->SelectItem(3, false);
    list->SetItemMarked(1, true, false);
    list->SetItemCheck(4, 2, false);
    YXMLNode state;
    EXPECT_TRUE(list->SaveWindowState(state));
    EXPECT_EQ(state.GetAttributeString("selected", YString()), "i3");

    for (int32_t i = 0; i < 5; ++i)
        items->GetEntry(i)->check = 1;
    list->SelectItem(0, false);
    list->LoadWindowState(state);
    EXPECT_EQ(list->GetSelection(), 3);
    EXPECT_EQ(Marked(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(items->GetEntry(4)->check, 2);
    EXPECT_EQ(items->GetEntry(0)->check, 0);

    // Unknown names, wrong kinds and out-of-range numbers change nothing else.
    YXMLNode odd;
    YXMLNode* entry = odd.AddSubItem("item");
    entry->SetAttribute("id", YVariant(YString("nosuch")));
    entry = odd.AddSubItem("item");
    entry->SetAttribute("id", YVariant(YString("I2")));
    entry->SetAttribute("check", YVariant(int32_t(-7)));
    odd.SetAttribute("selected", YVariant(int32_t(99)));
    list->LoadWindowState(odd);
    EXPECT_EQ(list->GetSelection(), 3);
    EXPECT_EQ(items->GetEntry(2)->check, 1);

    // A stored check keeps 0, 1 and 2; any other number reads as checked.
    const std::pair<int32_t, int32_t> checks[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {6, 1}, {-7, 1}, {-2, 1}};
    for (const auto& [stored, loaded] : checks)
    {
        entry->SetAttribute("check", YVariant(stored));
        list->LoadWindowState(odd);
        EXPECT_EQ(items->GetEntry(2)->check, loaded) << stored;
    }
}

TEST_F(YListBoxTest, UnnamedItemsKeepOnlyTheBaseState)
{
    list->listFlags |= YListControl::kItemChecks;
    auto* items = new YInterfaceItemList(true);
    auto* item = new YListItem(YSharedCaption("plain", 0), 0);
    item->check = 1;
    items->Add(item);
    list->SetModel(items, true);
    OpenWindow();
    // Only the base's state (the scroll bar's) is written.
    YXMLNode state;
    list->SaveWindowState(state);
    EXPECT_EQ(state.FindAttribute("selected"), nullptr);
    EXPECT_EQ(state.FindSubItem("item"), nullptr);
    EXPECT_NE(state.FindSubItem("VScrollBar"), nullptr);
    YXMLNode other;
    other.AddSubItem("item")->SetAttribute("id", YVariant(YString("plain")));
    list->LoadWindowState(other);
    EXPECT_EQ(item->check, 1);
}

TEST_F(YListBoxTest, DefinitionAttributes)
{
    YXMLNode definition;
    definition.SetAttribute("multiselect", YVariant(int32_t(1)));
    definition.SetAttribute("itemmovable", YVariant(int32_t(1)));
    definition.SetAttribute("itemchecks", YVariant(int32_t(1)));
    definition.SetAttribute("itemheight", YVariant(int32_t(30)));
    definition.SetAttribute("minvisiblerows", YVariant(int32_t(4)));
    definition.SetAttribute("columncount", YVariant(int32_t(0)));
    list->LoadDefinition(definition);
    EXPECT_TRUE(list->IsMultiSelect());
    EXPECT_EQ(list->boxFlags & YListBox::kItemMovable, YListBox::kItemMovable);
    EXPECT_TRUE(list->ShowsCheckBoxes());
    EXPECT_EQ(list->fixedItemHeight, 30);
    EXPECT_EQ(list->minVisibleRows, 4);
    // No column count is one column.
    Fill(3);
    EXPECT_EQ(list->GetColumnCount(), 1);
    EXPECT_EQ(list->GetColumnWidth(), 200);
    YXMLNode help;
    list->BuildHelp(help);
    EXPECT_EQ(help.GetAttributeString("controlname", YString()), "Multi-selection listbox");
    int32_t lines = 0;
    for (const YXMLNode* line = help.GetFirstSubItem(); line != nullptr; line = line->GetNext())
        ++lines;
    EXPECT_EQ(lines, 8);
}

struct Counted : YAttachedObject
{
    explicit Counted(int32_t* deaths) : deaths(deaths) {}
    ~Counted() override { ++*deaths; }
    int32_t* deaths;
};

TEST(YTextListItemTest, FreshItemsAndTheirOwnCaptions)
{
    YTextListItem first;
    YTextListItem second;
    uint8_t state = 0;
    first.GetState(state);
    EXPECT_EQ(state, 36);
    first.SetText(YString("Alpha"));
    EXPECT_EQ(second.GetText(), "");
    EXPECT_EQ(first.GetCaption().Get()->alignment, 24);
    // Each item's caption block is its own and blends its text.
    EXPECT_EQ(first.GetCaption().Get()->blendMode, 1);
    EXPECT_NE(first.GetCaption().Get(), second.GetCaption().Get());
    EXPECT_TRUE(first.HasNames());
    EXPECT_EQ(first.GetName(), "Alpha");
    second.SetText(YString("beta"));
    EXPECT_LT(first.CompareItems(second), 0);
    EXPECT_EQ(first.CompareText(YString("ALPHA")), 0);
    first.selected = true;
    first.fourthFlag = true;
    first.SetCheck(2);
    first.GetState(state);
    EXPECT_EQ(state, 2 + 4 + 8 + 16 + 32);

    int32_t deaths = 0;
    {
        YTextListItem item;
        item.attachments[0] = {2, new Counted(&deaths)};
        Counted kept(&deaths);
        item.attachments[1] = {1, &kept};
    }
    EXPECT_EQ(deaths, 2); // the owned one with the item, the other on its own
}

// With the built-in style, a selected row is framed in its accent and its caption reads over the
// row as the other rows' captions read over the list (at least 4.5:1), at 1x and 2x.
TEST(YListBoxLookTest, EveryRowsCaptionReadsOverItsBackgroundSelectedOrNot)
{
    for (const double scale : {1.0, 2.0})
    {
        SCOPED_TRACE(scale);
        test::BuiltInStyleRig rig(scale);
        auto* list = new YListBox(rig.window, YString("list"));
        list->position = YPoint{10, 10};
        list->size = YSize{300, 200};
        list->SetFlag(cf::kSizePassSetsSize, false);
        auto* items = new Items(true);
        for (const char* text : {"Bright plate", "Dark hall", "Small room"})
            items->Add(new YTextListItem(YString(text)));
        list->SetModel(items, true);
        rig.OpenWindow();
        list->SetSelection(YBoundValue<int32_t>(1), false);
        YBitmap shown;
        const std::vector<test::TextContrastDrawer::Text> texts = test::DrawAndMeasureTexts(*rig.window, &shown);
        ASSERT_EQ(texts.size(), 3u);
        for (const auto& text : texts)
        {
            SCOPED_TRACE(text.what);
            EXPECT_GE(text.ratio, 4.5) << std::hex << text.ink << " on " << text.behind;
        }
        // The selected row's frame is the accent.
        const YRect row = list->GetItemRect(1);
        const YPoint at{list->windowOrigin.x + row.right, list->windowOrigin.y + (row.top + row.bottom) / 2};
        EXPECT_EQ(shown.GetPixels()[at.y * shown.GetWidth() + at.x], rig.Style().GetMainColor(3) | 0xFF000000u);
    }
}

} // namespace list_box_test
} // namespace corvale
