/*
 * Exercises the life of a control: construction and defaults, its place in a parent's child array,
 * attached data, tab order, moving between parents, loading from a definition, and destruction.
 * Ownership runs through all of it: a parent deletes the children it still holds, while a child
 * destroyed earlier removes itself from the array. Controls created under a window container
 * become separate windows, so the tests delete those themselves. The tab ring exists only after it
 * has been built, and moving a control away drops it again.
 */
#include "gui/controls/YControl.h"

#include "core/YException.h"
#include "gui/controls/YLayout.h"
#include "io/xml/YXMLNode.h"
#include "module/YControlTypeRegistry.h"
#include "module/YSharedResources.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace corvale
{
namespace control_test
{

namespace cf = control_flags;

// Counts deletions in an integer owned by the test, which must outlive the object because the
// destructor writes to it.
struct CountingObject : YAttachedObject
{
    explicit CountingObject(int& counter) : deleted(counter) {}
    ~CountingObject() override { ++deleted; }
    int& deleted;
};

// A module's root: the container whose children become top-level windows.
struct Root
{
    // The flag has to be set before the first control is created under this root, since it decides
    // whether that control becomes a window or a child.
    Root() { root.SetFlag(cf::kWindowContainer, true); }
    YControl root;
};

// Follows the next links from start until they come back to it or end at null. The limit of 20
// stops a chain that loops without passing through start again.
std::vector<YControl*> TabRing(YControl* start)
{
    std::vector<YControl*> ring{start};
    for (YControl* c = start->GetTabNext(); c != nullptr && c != start && ring.size() < 20; c = c->GetTabNext())
        ring.push_back(c);
    return ring;
}

TEST(YControlTest, ConstructionMakesWindowsUnderTheRootAndChildrenElsewhere)
{
    Root r;
    r.root.colorize = 0x123456;
    auto* window = new YControl(&r.root, YString("Main"));
    EXPECT_TRUE(window->IsTopLevelWindow());
    // The root passes its colour on but does not list the window as a child, so destroying the
    // root would not delete it.
    EXPECT_EQ(window->GetParent(), nullptr);
    EXPECT_EQ(r.root.GetChildCount(), 0);
    EXPECT_EQ(window->colorize, 0x123456u);

    auto* child = new YControl(window, YString("Child"));
    EXPECT_EQ(child->GetParent(), window);
    EXPECT_EQ(child->GetWindow(), window);
    ASSERT_EQ(window->GetChildCount(), 1);
    EXPECT_EQ(window->GetChild(0), child);
    EXPECT_FALSE(child->IsTopLevelWindow());

    // The defaults of a fresh control.
    YControl plain;
    EXPECT_EQ(plain.GetName(), "IDNotDefined");
    const uint8_t defaults[13] = {0x0E, 0x12, 0xC0, 0xC0, 0x01, 0x23, 0x6A, 0x01, 0x03, 0xF8, 0x51, 0x0F, 0x00};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(plain.GetFlagByte(i), defaults[i]) << "B" << i;
    EXPECT_EQ(plain.maximalSize, (YSize{0x7fffffff, 0x7fffffff}));
    EXPECT_EQ(plain.layoutRatio, (YPoint{100, 100}));
    EXPECT_EQ(plain.controlType, 4);
    EXPECT_EQ(plain.GetResizeBorderWidth(), 24);
    EXPECT_FALSE(plain.IsCollapsed());
    // A key of -1 marks an empty slot.
    EXPECT_EQ(plain.GetAttached().GetSlotKey(0), -1);

    // The documentation-export switch adds B10 0x08; InitDefaults keeps B11 0x40 and 0x80.
    SetDocumentationExportMode(1);
    YControl exported;
    // The switch is read during construction, so it can go back to 0 at once: the exported control
    // keeps 0x51 | 0x08 = 0x59, and later controls are unaffected.
    SetDocumentationExportMode(0);
    EXPECT_EQ(exported.GetFlagByte(10), 0x59);
    exported.SetFlagByte(11, 0xC0);
    exported.InitDefaults();
    // The two upper bits survive on top of the default: 0xC0 | 0x0F = 0xCF. Byte 10 falls back to
    // 0x51 because the export switch is off by now.
    EXPECT_EQ(exported.GetFlagByte(11), 0xCF);
    EXPECT_EQ(exported.GetFlagByte(10), 0x51);

    // The style's window-border mark and the caption bar's collapse button are bits of their own.
    YControl marked;
    marked.SetFlag(cf::kWindowBorder, true);
    EXPECT_FALSE(marked.HasFlag(cf::kCollapseButton));
    marked.SetFlag(cf::kWindowBorder, false);
    marked.SetFlag(cf::kCollapseButton, true);
    EXPECT_FALSE(marked.HasFlag(cf::kWindowBorder));

    delete window; // deletes the child first; the child leaves the array itself
}

TEST(YControlTest, ChildrenArrayGrowsToPowersOfTwo)
{
    YControl parent;
    std::vector<std::unique_ptr<YControl>> kids;
    // Capacity doubles only when the array is full: the fifth child raises it from 4 to 8 and the
    // ninth from 8 to 16.
    const int32_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int32_t capacity : expected)
    {
        kids.push_back(std::make_unique<YControl>(&parent, YString("k")));
        EXPECT_EQ(parent.GetChildren().Capacity(), capacity) << kids.size();
    }
    // Erasing the pointer deletes the third control, which takes itself out of the parent's array.
    // Eight children remain, but the capacity stays at 16.
    kids.erase(kids.begin() + 2); // removal keeps the order of the others
    EXPECT_EQ(parent.GetChild(2), kids[2].get());
    EXPECT_EQ(parent.GetChildren().Capacity(), 16);
    // The vector owns the children, so they must be gone before the parent is destroyed, or the
    // parent would delete them a second time.
    kids.clear();
}

TEST(YControlTest, AttachedDataUsesHomeSlotsAndRefusesASeventeenthKey)
{
    // Declared outside the block so that it can still be read after the control and the refused
    // object have been destroyed.
    int deleted = 0;
    {
        YControl control;
        YControl::AttachmentTable& table = control.GetAttached();
        EXPECT_EQ(YControl::AttachmentTable::HomeSlot(0), 0);
        EXPECT_EQ(YControl::AttachmentTable::HomeSlot(YControl::kNativeWindowKey), 7);

        control.AttachObject(YControl::kNativeWindowKey, new CountingObject(deleted));
        EXPECT_EQ(table.Find(YControl::kNativeWindowKey), 7);
        control.AttachValue(7, 70); // home slot 7 is taken: the entry goes to 8
        EXPECT_EQ(table.Find(7), 8);
        EXPECT_EQ(table.GetValue(7), 70);
        control.AttachValue(7, 71); // the same key is replaced in place
        EXPECT_EQ(table.Find(7), 8);
        EXPECT_EQ(table.GetValue(7), 71);

        // Keys 15 and 31 both start at slot 15; the second wraps around to slot 0.
        control.AttachValue(15, 1);
        control.AttachValue(31, 2);
        EXPECT_EQ(table.Find(31), 0);

        // Four entries are present already, so twelve more, keys 100 to 111, fill the sixteen
        // slots.
        for (int32_t key = 100; !table.IsFull(); ++key)
            control.AttachValue(key, key);
        // A snapshot of the full table, used below to show that a refused key moves or replaces
        // nothing.
        int32_t keys[16];
        for (int32_t i = 0; i < 16; ++i)
            keys[i] = table.GetSlotKey(i);

        // Lives on the stack, so the table must not take ownership when it refuses the key:
        // deleting this object would be an error.
        CountingObject refused(deleted);
        EXPECT_THROW(control.AttachObject(5000, &refused), YException);
        EXPECT_THROW(control.AttachValue(5001, 1), YException);
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_EQ(table.GetSlotKey(i), keys[i]) << i;
        EXPECT_FALSE(table.Contains(5000));
        control.AttachValue(31, 3); // a present key still takes its new value
        EXPECT_EQ(table.GetValue(31), 3);
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 2); // the owned record went with the control; the refused one was the caller's
}

TEST(YControlTest, TabRingIsADepthFirstPreOrderBackToTheWindow)
{
    Root r;
    auto* window = new YControl(&r.root, YString("W"));
    auto* a = new YControl(window, YString("A"));
    auto* a1 = new YControl(a, YString("A1"));
    auto* b = new YControl(window, YString("B"));
    b->SetVisible(false); // hidden controls stay in the ring
    window->BuildTabOrder();
    EXPECT_EQ(TabRing(window), (std::vector<YControl*>{window, a, a1, b}));
    // The ring also closes backwards: the last control in pre-order, b, comes before the window.
    EXPECT_EQ(window->GetTabPrevious(), b);
    EXPECT_EQ(a1->GetTabPrevious(), a);

    // A lone control rings to itself.
    YControl lone;
    lone.BuildTabOrder();
    EXPECT_EQ(lone.GetTabNext(), &lone);
    EXPECT_EQ(lone.GetTabPrevious(), &lone);
    delete window;
}

TEST(YControlTest, SetParentMovesTheSubtreeAndResetsLinks)
{
    Root r;
    auto* first = new YControl(&r.root, YString("First"));
    auto* second = new YControl(&r.root, YString("Second"));
    auto* a = new YControl(first, YString("A"));
    auto* moved = new YControl(first, YString("Moved"));
    auto* c = new YControl(first, YString("C"));
    auto* inner = new YControl(moved, YString("Inner"));
    // Focus lies on a descendant of the control about to move, so clearing it requires looking at
    // the whole subtree and not just at the moved control.
    first->focusedControl = inner;
    first->hoveredChild = moved;
    first->BuildTabOrder();

    moved->SetParent(first); // the same parent: nothing changes
    EXPECT_EQ(first->focusedControl, inner);
    EXPECT_EQ(first->GetChildCount(), 3);

    inner->SetFlag(cf::kAcceptsFiles, true);
    moved->SetFlag(cf::kPlaced, true);
    moved->SetParent(second);
    EXPECT_EQ(first->GetChildCount(), 2);
    EXPECT_EQ(first->GetChild(0), a);
    EXPECT_EQ(first->GetChild(1), c);
    EXPECT_EQ(second->GetChild(0), moved);
    EXPECT_EQ(moved->GetWindow(), second);
    EXPECT_EQ(inner->GetWindow(), second);
    EXPECT_FALSE(moved->HasFlag(cf::kPlaced));
    EXPECT_EQ(first->focusedControl, nullptr);
    EXPECT_EQ(first->hoveredChild, nullptr);
    // The old window's ring is dropped because it ran through the moved controls; BuildTabOrder
    // has to run again before it can be used.
    EXPECT_EQ(first->GetTabNext(), nullptr);
    // The flag was set on inner, below the moved control, yet it is the new window that carries it
    // after the move.
    EXPECT_TRUE(second->HasFlag(cf::kAcceptsFiles));
    EXPECT_FALSE(first->HasFlag(cf::kAcceptsFiles));

    // With no parent the control is in nobody's child array, so it needs its own delete below.
    moved->SetParent(nullptr); // becomes a top-level window of its own
    EXPECT_TRUE(moved->IsTopLevelWindow());
    EXPECT_EQ(inner->GetWindow(), moved);
    EXPECT_EQ(second->GetChildCount(), 0);
    delete moved;
    delete first;
    delete second;
}

TEST(YControlTest, LeavingTheOwnerLayoutOnReparenting)
{
    // Both parents are declared before the controls on the stack, which are therefore destroyed
    // first and leave the arrays before a parent could delete them.
    YControl parent;
    YControl other;
    auto* layout = new YLayout(&parent);
    YControl child(&parent, YString("c"));
    layout->Add(&child);
    EXPECT_TRUE(child.HasFlag(cf::kInLayout));
    EXPECT_EQ(child.GetOwnerLayout(), layout);
    child.SetParent(&other);
    EXPECT_EQ(layout->GetControls().Count(), 0);
    EXPECT_EQ(child.GetOwnerLayout(), nullptr);
    EXPECT_FALSE(child.HasFlag(cf::kInLayout));

    YControl client(&other, YString("client"));
    YControl::SetClientControl(&other, &client);
    // Being the client control counts as being in a layout, even though no YLayout is involved.
    EXPECT_TRUE(client.HasFlag(cf::kInLayout));
    client.SetParent(&parent);
    EXPECT_EQ(other.GetClientControl(), nullptr);
    EXPECT_FALSE(client.HasFlag(cf::kInLayout));
}

TEST(YControlTest, NamePathCountingAndSorting)
{
    Root r;
    auto* window = new YControl(&r.root, YString("Main"));
    auto* panel = new YControl(window, YString("IDNotDefined"));
    auto* knob = new YControl(panel, YString("Knob"));
    // The panel adds no part to the path because it still has the default name. The limit applies
    // to each name separately: 3 gives "Mai" and "Kno", while 10 leaves both whole.
    EXPECT_EQ(YControl::GetNamePath(knob, 3), "Mai_Kno");
    EXPECT_EQ(YControl::GetNamePath(knob, 10), "Main_Knob");
    EXPECT_EQ(window->CountDescendants(), 2);

    auto* b = new YControl(window, YString("b"));
    auto* a = new YControl(window, YString("A"));
    window->SortChildren();
    EXPECT_EQ(window->GetChild(0), a);
    EXPECT_EQ(window->GetChild(1), b);
    EXPECT_EQ(window->GetChild(2), panel);
    EXPECT_EQ(window->CountDescendants(), 4);
    delete window;
}

TEST(YControlTest, DestructionRunsTheDestroyEventAndDeletesTheSubtree)
{
    struct Listener : YEventSubscriber
    {
        std::vector<YControl*> destroyed;
    } listener;
    YControl parent;
    auto* child = new YControl(&parent, YString("child"));
    auto* grandChild = new YControl(child, YString("grand"));
    int deleted = 0;
    grandChild->AttachObject(1, new CountingObject(deleted));
    // The subscription is on child alone, so the list holds one entry although the grandchild is
    // destroyed as well.
    child->onDestroy.Subscribe(&listener, [l = &listener](const YControlNotifyPayload& payload) {
        l->destroyed.push_back(payload.control);
    });
    parent.focusedControl = grandChild;
    delete child;
    EXPECT_EQ(listener.destroyed, std::vector<YControl*>{child});
    EXPECT_EQ(parent.GetChildCount(), 0);
    // The object was attached to the grandchild, so this shows that deleting child reached the
    // level below it.
    EXPECT_EQ(deleted, 1);
}

// A control type registered for these tests only: builds a YControl named after the element's
// "id" and lets it read its own element.
struct TestPanelFactory : YControlTypeFactory
{
    TestPanelFactory() : YControlTypeFactory(YString("ControlTestPanel")) {}
    // Passing the parent to the constructor places the control in the tree. LoadDefinition then
    // creates the nested elements, which brings the registry back here for each nested element of
    // this type.
    YControl* Create(YControl* parent, const YXMLNode& element, int32_t) override
    {
        auto* control = new YControl(parent, element.GetAttributeString("id", YString()));
        control->LoadDefinition(element);
        return control;
    }
};

TEST(YControlTest, DefinitionChildrenComeFromTheTypeRegistry)
{
    // The registry is shared by the whole process, so the type is registered only if an earlier
    // run of this test has not done so.
    YControlTypeRegistry& registry = YSharedResources::Get().EnsureControlTypeRegistry();
    if (registry.FindElementType("ControlTestPanel") == nullptr)
        registry.RegisterElementType(new TestPanelFactory);

    YXMLNode definition("window");
    YXMLNode* first = definition.AddSubItem("controltestpanel");
    first->SetAttribute("id", YVariant("First"));
    first->AddSubItem("CONTROLTESTPANEL")->SetAttribute("id", YVariant("Nested"));
    definition.AddSubItem("nosuchcontrol")->SetAttribute("id", YVariant("Skipped"));
    definition.AddSubItem("ControlTestPanel")->SetAttribute("id", YVariant("Second"));

    YControl parent;
    parent.LoadDefinition(definition);
    // Type names match in any case, so three spellings reach the same factory. The unknown element
    // is passed over without an error, which leaves two direct children out of three elements.
    ASSERT_EQ(parent.GetChildCount(), 2);
    EXPECT_EQ(parent.GetChild(0)->GetName(), "First");
    EXPECT_EQ(parent.GetChild(1)->GetName(), "Second");
    ASSERT_EQ(parent.GetChild(0)->GetChildCount(), 1);
    EXPECT_EQ(parent.GetChild(0)->GetChild(0)->GetName(), "Nested");
}

} // namespace control_test
} // namespace corvale
