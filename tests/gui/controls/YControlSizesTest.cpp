#include "gui/controls/YControl.h"

#include "gui/YTestStyle.h"
#include "core/YException.h"
#include "gui/controls/YLayout.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace control_sizes_test
{

namespace cf = control_flags;

// A control with content of a given size.
class SizedControl : public YControl
{
public:
    SizedControl(YControl* parent, int32_t width, int32_t height) : YControl(parent, YString("sized")), own{width, height}
    {
    }
    void ComputeOwnSize(int32_t& width, int32_t& height) override
    {
        width = own.width;
        height = own.height;
    }
    YSize own;
};

// A plastic control whose height for a width keeps an area of 10000 pixels, and whose width for
// a height does the same.
class PlasticControl : public YControl
{
public:
    explicit PlasticControl(YControl* parent) : YControl(parent, YString("plastic")) { SetFlag(cf::kPlastic, true); }
    int32_t ComputePlasticControlSize(int32_t, int32_t extent) override { return 10000 / std::max(1, extent); }
};

// A layout that asks for a fixed used and rest extent, with gaps.
class FixedLayout : public YLayout
{
public:
    FixedLayout(YControl* owner, YLayoutMeasure wanted) : YLayout(owner), wanted(wanted) {}
    void MeasurePreferred(YControl*, YLayoutMeasure& measure) override
    {
        measure.usedX += wanted.usedX;
        measure.usedY += wanted.usedY;
        measure.restX = std::max(measure.restX, wanted.restX);
        measure.restY = std::max(measure.restY, wanted.restY);
        measure.gapLeft = wanted.gapLeft;
        measure.gapRight = wanted.gapRight;
        measure.gapTop = wanted.gapTop;
        measure.gapBottom = wanted.gapBottom;
    }
    YLayoutMeasure wanted;
};

// A top-level window served by a test style, not laid out.
class YControlSizesTest : public testing::Test
{
protected:
    YControlSizesTest()
    {
        root.SetFlag(cf::kWindowContainer, true);
        window = new YControl(&root, YString("Window"));
        window->windowLook = &style;
    }
    ~YControlSizesTest() override { delete window; }

    test::YTestStyle style;
    YControl root;
    YControl* window;
};

TEST_F(YControlSizesTest, EmptyControlHasNoMinimalSizeAndKeepsItsSize)
{
    auto* control = new YControl(window, YString("empty"));
    control->size = YSize{30, 20};
    control->ComputeSizes();
    EXPECT_EQ(control->minimalSize, (YSize{0, 0}));
    EXPECT_EQ(control->size, (YSize{30, 20})); // B3 0x40 keeps at least the current size
    EXPECT_GE(style.prepared, 1);

    // The style's minimum and borders come on top of the content.
    style.minimum = YSize{5, 6};
    style.borderX = 2;
    style.borderY = 3;
    control->size = YSize{};
    control->ComputeSizes();
    EXPECT_EQ(control->minimalSize, (YSize{9, 12}));
    EXPECT_EQ(control->size, (YSize{9, 12}));

    // A top-level window with B9 0x20 gets its minimal size in the directions it cannot be
    // resized in (here both, without layouts); with B3 0x08 it skips that question. Its free
    // child (9 x 12) is covered, and the borders come on top.
    window->size = YSize{30, 20};
    window->ComputeSizes();
    EXPECT_EQ(window->size, (YSize{13, 18}));
    window->size = YSize{30, 20};
    window->SetFlag(cf::kSkipResizeQuery, true);
    window->ComputeSizes();
    EXPECT_EQ(window->size, (YSize{30, 20}));
}

TEST_F(YControlSizesTest, MaximalAndFixedMinimalSizes)
{
    auto* content = new SizedControl(window, 300, 50);
    content->SetFlag(cf::kSizePassSetsSize, false);
    struct Case
    {
        int32_t maximalWidth;
        double scale;
        int32_t expectedWidth;
    };
    const Case cases[] = {{0x7fffffff, 2.0, 300}, {100, 2.0, 200}, {100, 1.0, 100}, {400, 1.0, 300}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.maximalWidth);
        style.scale = c.scale;
        content->maximalSize.width = c.maximalWidth;
        content->ComputeSizes();
        EXPECT_EQ(content->minimalSize.width, c.expectedWidth);
        EXPECT_EQ(content->minimalSize.height, 50);
        EXPECT_EQ(content->size, (YSize{0, 0})); // without B3 0x40 the size stays
    }

    // A fixed minimal size survives every pass, and the pass then sizes from it.
    content->maximalSize.width = 0x7fffffff;
    content->minimalSize = YSize{7, 8};
    content->SetFlag(cf::kFixedMinimalSize, true);
    content->SetFlag(cf::kSizePassSetsSize, true);
    content->ComputeSizes();
    content->ComputeSizes();
    EXPECT_EQ(content->minimalSize, (YSize{7, 8}));
    EXPECT_EQ(content->size, (YSize{7, 8}));
}

TEST_F(YControlSizesTest, ClientControlContributesMinimalCollapsedOrPlasticSize)
{
    auto* client = new SizedControl(window, 40, 30);
    YControl::SetClientControl(window, client);
    client->layoutBorder = YPoint{2, 1};
    window->ComputeSizes();
    EXPECT_EQ(window->minimalSize, (YSize{44, 32})); // plus twice the effective border

    // The style's layout border wins when it is larger.
    style.layoutBorder = YSize{5, 0};
    window->ComputeSizes();
    EXPECT_EQ(client->effectiveLayoutBorder, (YPoint{5, 1}));
    EXPECT_EQ(window->minimalSize, (YSize{50, 32}));
    style.layoutBorder = YSize{};

    // Collapsed: the collapsed size (the style's frame extent), not the minimal size.
    style.frameExtent = YSize{12, 9};
    client->SetCollapsed(true);
    window->ComputeSizes();
    EXPECT_EQ(client->collapsedSize, (YSize{12, 9}));
    EXPECT_EQ(window->minimalSize, (YSize{16, 11})); // (12, 9) plus twice the border (2, 1)
    client->SetCollapsed(false);

    // A hidden client control adds nothing.
    client->SetVisible(false);
    window->ComputeSizes();
    EXPECT_EQ(window->minimalSize, (YSize{0, 0}));
}

TEST_F(YControlSizesTest, PlasticClientTakesThePairThatGrowsLeast)
{
    auto* plastic = new PlasticControl(window);
    YControl::SetClientControl(window, plastic);
    plastic->minimalSize = YSize{50, 0};
    plastic->SetFlag(cf::kAutoMinimalWidth, false);
    plastic->SetFlag(cf::kAutoMinimalHeight, false);
    // From height h0 = max(0, 0) = 0: width 10000 / 1 (guarded) = 10000; from width 50: height
    // 200. (50, 200) grows least.
    window->ComputeSizes();
    EXPECT_EQ(window->minimalSize, (YSize{50, 200}));

    // With borders of 2 the conversions go through the client's style: width 50 leaves 46 inside,
    // which needs height 10000 / 46 = 217, plus the borders 221; the window adds its own borders.
    style.borderX = 2;
    style.borderY = 2;
    window->ComputeSizes();
    EXPECT_EQ(window->minimalSize, (YSize{54, 225}));

    // A plastic client that does not override the plastic size makes the pass throw.
    YControl::SetClientControl(window, nullptr);
    auto* unsupported = new YControl(window, YString("unsupported"));
    unsupported->SetFlag(cf::kPlastic, true);
    YControl::SetClientControl(window, unsupported);
    EXPECT_THROW(window->ComputeSizes(), YException);
}

TEST_F(YControlSizesTest, FreeChildrenAndLayoutGaps)
{
    window->SetFlag(cf::kMinimalCoversFreeChildren, true);
    auto* free = new YControl(window, YString("free"));
    free->position = YPoint{10, 5};
    free->size = YSize{50, 20};
    free->SetFlag(cf::kSizePassSetsSize, false);
    auto* hidden = new YControl(window, YString("hidden"));
    hidden->position = YPoint{100, 100};
    hidden->size = YSize{10, 10};
    hidden->SetVisible(false);
    auto* overlay = new YControl(window, YString("overlay"));
    overlay->position = YPoint{200, 0};
    overlay->size = YSize{10, 10};
    overlay->SetFlag(cf::kOverlay, true);
    window->ComputeSizes();
    EXPECT_EQ(window->minimalSize, (YSize{60, 25}));

    // A layout's gaps are taken off only when nothing but the bands fills the control.
    YControl plain(window, YString("plain"));
    new FixedLayout(&plain, YLayoutMeasure{30, 20, 0, 0, 3, 2, 4, 1});
    plain.ComputeSizes();
    EXPECT_EQ(plain.minimalSize, (YSize{23, 17}));
    auto* content = new SizedControl(&plain, 5, 5);
    (void)content;
    plain.SetFlag(cf::kMinimalCoversFreeChildren, true);
    plain.ComputeSizes();
    EXPECT_EQ(plain.minimalSize, (YSize{30 + 5, 20 + 5}));

    // The last visible child that imposes its minimal size floors the parent.
    YControl floorParent(window, YString("floor"));
    auto* imposing = new SizedControl(&floorParent, 70, 9);
    imposing->SetFlag(cf::kImposesMinimalSize, true);
    floorParent.ComputeSizes();
    EXPECT_EQ(floorParent.minimalSize, (YSize{70, 9}));
}

TEST_F(YControlSizesTest, SetLookWithTheLookInForceDoesNothing)
{
    auto* child = new YControl(window, YString("child"));
    window->SetFlag(cf::kPlaced, true);
    child->SetFlag(cf::kPlaced, true);
    window->SetLook(&style);
    EXPECT_TRUE(window->HasFlag(cf::kPlaced));
    EXPECT_EQ(style.released, 0);

    // Another look resets the placement of the tree, telling the old one, and sizes again.
    test::YTestStyle other;
    other.minimum = YSize{11, 11};
    window->SetLook(&other);
    EXPECT_FALSE(window->HasFlag(cf::kPlaced));
    EXPECT_FALSE(child->HasFlag(cf::kPlaced));
    EXPECT_EQ(style.released, 2);
    EXPECT_EQ(window->GetWindowLook(), &other);
    EXPECT_EQ(window->minimalSize, (YSize{11, 11}));

    // A child takes another window's look through TakeOwnerLook.
    YControl second(&root, YString("Second"));
    second.TakeOwnerLook(window);
    EXPECT_EQ(second.GetWindowLook(), &other);
    window->windowLook = &style;
}

TEST_F(YControlSizesTest, RescaleWindowAndResets)
{
    window->size = YSize{201, 100};
    window->RescaleWindow(1.0, 1.5);
    EXPECT_EQ(window->size, (YSize{301, 150}));

    // A collapsed window rescales its effective size.
    window->collapsedSize = YSize{300, 10};
    window->SetCollapsed(true);
    window->RescaleWindow(1.0, 2.0);
    EXPECT_EQ(window->size, (YSize{602, 20}));
    window->SetCollapsed(false);

    // The size cache: only controls placed by a layout whose pass sets the size go back to 0.
    auto* inLayout = new YControl(window, YString("a"));
    auto* free = new YControl(window, YString("b"));
    inLayout->SetFlag(cf::kInLayout, true);
    inLayout->size = YSize{5, 5};
    free->size = YSize{6, 6};
    window->ResetSizeCache();
    EXPECT_EQ(inLayout->size, (YSize{0, 0}));
    EXPECT_EQ(free->size, (YSize{6, 6}));
}

TEST_F(YControlSizesTest, ResetLayoutTreeDeletesChildrenFromAnIndex)
{
    auto* first = new YControl(window, YString("first"));
    auto* kept = new YControl(window, YString("kept"));
    auto* third = new YControl(window, YString("third"));
    kept->SetFlag(cf::kKeptOnRebuild, true);
    new YLayout(window);
    YControl::SetClientControl(window, first);
    window->focusedControl = third;

    EXPECT_EQ(window->ResetLayoutTree(1) & 1, 1); // the focused control went
    ASSERT_EQ(window->GetChildCount(), 2);
    EXPECT_EQ(window->GetChild(0), first);
    EXPECT_EQ(window->GetChild(1), kept);
    EXPECT_EQ(window->GetLayouts().Count(), 0);
    EXPECT_EQ(window->GetClientControl(), nullptr);
    EXPECT_FALSE(first->HasFlag(cf::kInLayout));
    EXPECT_EQ(window->focusedControl, nullptr);

    EXPECT_EQ(window->ResetLayoutTree(0), 0);
    EXPECT_EQ(window->GetChildCount(), 0); // from index 0 the kept ones go as well
}

} // namespace control_sizes_test
} // namespace corvale
