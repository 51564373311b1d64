/*
 * Checks scroller containers and the text viewers built on them by driving real controls in a fake
 * window. A test sets the content's minimal size or passes a text, opens the window where a layout
 * is needed, and reads ranges, positions and sizes back from bars and content. Moving a bar shows
 * in the content's position after the next layout pass, so the tests run LayoutWindow between the
 * two. The expected pixel numbers rest on the fake font and the work area set in the fixture's
 * constructor.
 */
#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "gui/controls/YButton.h"
#include "gui/standard/containers/YPanel.h"
#include "gui/standard/containers/YScrollBar.h"
#include "gui/standard/containers/YScrollerContainer.h"
#include "gui/standard/buttons/YStaticText.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace scroller_container_test
{

using test::YControlBehaviourFixture;

// Words of 4 characters: 23 pixels with their blank in the fake font (advance 5, blank 3).
YString ScrollerWords(int32_t count)
{
    // The last word has no blank after it, so n words are 23 * n - 3 pixels wide: 3 words give 66.
    std::string text;
    for (int32_t i = 0; i < count; ++i)
        text += i == 0 ? "word" : " word";
    return YString(text.c_str());
}

// A scroller of 100 x 100 pixels at (10, 10) of the window; the work area is 800 x 600, so half of
// it is 400 x 300.
class YScrollerContainerTest : public YControlBehaviourFixture
{
protected:
    // The style holds a plain pointer to the font that this fixture owns. The work area's corners
    // are inclusive, so 0 to 799 is 800 pixels wide.
    YScrollerContainerTest()
    {
        font = test::MakeFakeFont(8, 2, 5, 3);
        style.font = font.get();
        fake->primaryWorkArea = YRect{0, 0, 799, 599};
    }
    // The window is closed while the style still has its font. The style's pointer is cleared
    // next, because the font member is destroyed right after this body.
    ~YScrollerContainerTest() override
    {
        CloseWindow();
        style.font = nullptr;
    }
    // With kSizePassSetsSize off, the layout keeps the 100 x 100 pixels given here, on which the
    // page and range checks of the tests depend.
    YScrollerContainer* Make(uint8_t mode)
    {
        auto* container = new YScrollerContainer(window, YString("Scroller"), mode, 3);
        container->position = YPoint{10, 10};
        container->size = YSize{100, 100};
        container->SetFlag(control_flags::kSizePassSetsSize, false);
        return container;
    }
    static YControlEvent Wheel(int32_t delta, uint8_t modifiers)
    {
        YControlEvent event;
        event.kind = YControlEvent::kWheel;
        event.wheel = delta;
        event.modifiers = modifiers;
        return event;
    }

    // The captions of the control's buttons.
    static std::vector<YString> Buttons(const YControl& parent)
    {
        // Looks at direct children only, in child order, and skips those that are not buttons. The
        // order of the result is therefore the order in which the buttons were added.
        std::vector<YString> captions;
        for (int32_t i = 0; i < parent.GetChildCount(); ++i)
            if (auto* button = dynamic_cast<YButton*>(parent.GetChild(i)))
                captions.push_back(button->GetCaptionCopy().GetText());
        return captions;
    }

    std::unique_ptr<YFont> font;
};

TEST_F(YScrollerContainerTest, TallContentSetsTheVerticalRangeAndScrollingMovesIt)
{
    YScrollerContainer* container = Make(YScrollerContainer::kScrollVertical);
    container->GetContent()->minimalClientSize = YSize{50, 300};
    OpenWindow();
    EXPECT_FALSE(container->GetHorizontalBar()->IsVisible());
    ASSERT_TRUE(container->GetVerticalBar()->IsVisible());
    // The corners of clientArea are inclusive, hence the + 1 wherever a width or height is taken
    // from it.
    const YRect view = container->clientArea;
    EXPECT_EQ(view.bottom - view.top + 1, 100);
    EXPECT_EQ(container->GetVerticalBar()->GetMinimum(), 0);
    // The maximum is the whole content height, not the part that lies outside the view: 300, with
    // a page of 100.
    EXPECT_EQ(container->GetVerticalBar()->GetMaximum(), 300);
    EXPECT_EQ(container->GetVerticalBar()->GetPage(), 100);
    EXPECT_EQ(container->GetContent()->size.height, 300);
    // Not scrolled horizontally: the content is as wide as the view.
    EXPECT_EQ(container->GetContent()->size.width, view.right - view.left + 1);

    // Scrolling by 50 shifts the content up by 50 relative to the view's top edge. The layout pass
    // comes first because it applies the bar's position to the content.
    container->GetVerticalBar()->SetPosition(50, true);
    window->LayoutWindow();
    EXPECT_EQ(container->GetContent()->position.y, view.top - 50);
}

TEST_F(YScrollerContainerTest, NarrowContentResetsTheBarAndIsStretched)
{
    YScrollerContainer* container = Make(YScrollerContainer::kScrollHorizontal | YScrollerContainer::kScrollVertical);
    container->GetContent()->minimalClientSize = YSize{300, 20};
    OpenWindow();
    EXPECT_EQ(container->GetHorizontalBar()->GetMaximum(), 300);
    container->GetHorizontalBar()->SetPosition(40, true);
    window->LayoutWindow();
    EXPECT_EQ(container->GetContent()->position.x, container->clientArea.left - 40);

    // 30 pixels fit into the view, so the offset of 40 set above must not survive, or the content
    // would stay shifted out of view. Actualise and the layout pass take up the new minimum.
    container->GetContent()->minimalClientSize = YSize{30, 20};
    container->Actualise();
    window->LayoutWindow();
    const YRect view = container->clientArea;
    EXPECT_EQ(container->GetHorizontalBar()->GetPosition(), 0);
    EXPECT_EQ(container->GetContent()->position.x, view.left);
    EXPECT_EQ(container->GetContent()->size.width, view.right - view.left + 1);
    EXPECT_EQ(container->GetContent()->size.height, view.bottom - view.top + 1);
}

TEST_F(YScrollerContainerTest, TheWheelScrollsATextViewAndOtherContainersOnlyWithAModifier)
{
    YScrollerContainer* plain = Make(YScrollerContainer::kScrollVertical);
    plain->GetContent()->minimalClientSize = YSize{50, 1000};
    // Placed at x = 200, clear of the plain container, which ends at x = 109.
    auto* view = new YScrollerContainer(window, YString("View"), YSharedCaption(ScrollerWords(2000), 0), false);
    view->position = YPoint{200, 10};
    view->size = YSize{150, 100};
    view->SetFlag(control_flags::kSizePassSetsSize, false);
    OpenWindow();
    // Without a range larger than the page the wheel would have nothing to scroll, and the checks
    // below would mean nothing.
    ASSERT_GT(view->GetVerticalBar()->GetMaximum(), view->GetVerticalBar()->GetPage());

    // A negative delta turns the wheel towards the user, which raises the bar's position.
    YControlEvent down = Wheel(-120, 0);
    EXPECT_EQ(view->HandleEvent(down), 1);
    EXPECT_GT(view->GetVerticalBar()->GetPosition(), 0);

    down = Wheel(-120, 0);
    plain->HandleEvent(down);
    EXPECT_EQ(plain->GetVerticalBar()->GetPosition(), 0);
    for (const uint8_t key : {YControlEvent::kControlKey, YControlEvent::kAltKey, YControlEvent::kShiftKey})
    {
        // Back to 0 for each key, otherwise the scroll made with the previous key would satisfy
        // the last check.
        plain->GetVerticalBar()->SetPosition(0, false);
        down = Wheel(-120, key);
        EXPECT_EQ(plain->HandleEvent(down), 1);
        EXPECT_GT(plain->GetVerticalBar()->GetPosition(), 0) << int(key);
    }
}

TEST_F(YScrollerContainerTest, ADefinitionHidesABar)
{
    YScrollerContainer* container = Make(YScrollerContainer::kScrollHorizontal | YScrollerContainer::kScrollVertical);
    // Only the horizontal bar is named in the element; the vertical one, whose attribute is
    // absent, stays visible.
    YXMLNode element;
    element.SetAttribute(YHashedName("hscrollbar"), YVariant(int32_t(0)));
    container->LoadDefinition(element);
    EXPECT_FALSE(container->GetHorizontalBar()->IsVisible());
    EXPECT_TRUE(container->GetVerticalBar()->IsVisible());
}

TEST_F(YScrollerContainerTest, ATextViewFitsItsTextIntoHalfTheWorkArea)
{
    struct Case
    {
        int32_t words;
        YSize size;
    };
    // With 17 words a line is 388 pixels wide and with 18 it would be 411, too wide for 400. So
    // 100 words need 6 lines, 6 * 10 + 6 = 66 pixels, while 2000 words need 118 lines or 1186
    // pixels, far above the limit of 300.
    const Case cases[] = {
        // A short text keeps its own width: 3 words are 66 pixels on one line of 10, with the
        // caption's spacing (4 and 6).
        {3, {70, 16}},
        // 100 words wrap to 400 pixels: 17 words a line, 6 lines.
        {100, {400, 66}},
        // Taller than half the screen when wrapped: exactly half the screen, scrolled.
        {2000, {400, 300}},
    };
    for (const Case& c : cases)
    {
        auto* view = new YScrollerContainer(window, YString("View"), YSharedCaption(ScrollerWords(c.words), 0), true);
        EXPECT_EQ(view->minimalClientSize, c.size) << c.words;
        // The text control inside reports the same minimal size as the view, even in the last case
        // where the whole text is taller.
        EXPECT_EQ(view->GetText()->minimalClientSize, c.size) << c.words;
        delete view;
    }
}

TEST_F(YScrollerContainerTest, ALongTextOpensInAViewerOfHalfTheWorkAreaThatScrolls)
{
    module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
    OpenWindow();
    // The empty title makes the viewer fall back to "Information", and false as the fifth argument
    // gives it a single Close button. The second viewer below passes a title and true instead.
    auto viewer = std::make_unique<YInformationViewer>(window, YString("Info"), YSharedCaption(ScrollerWords(2000), 0),
                                                       YString(), false, YSharedCaption(), YSharedCaption());
    EXPECT_EQ(viewer->GetCaptionText(), "Information");
    YScrollerContainer* view = viewer->GetViewer();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetName(), "viewer");
    EXPECT_EQ(view->controlType, 1);
    EXPECT_EQ(view->minimalClientSize, (YSize{400, 300}));
    EXPECT_EQ(Buttons(*viewer), (std::vector<YString>{"Close"}));

    // The layout may stretch the view beyond its minimal size, so the sizes are checked as lower
    // bounds.
    viewer->LayoutWindow();
    EXPECT_GE(view->size.width, 400);
    EXPECT_GE(view->size.height, 300);
    EXPECT_GT(view->GetVerticalBar()->GetMaximum(), view->GetVerticalBar()->GetPage());
    // A wheel turn scrolls the text up.
    const int32_t top = view->GetContent()->position.y;
    YControlEvent down = Wheel(-120, 0);
    EXPECT_EQ(view->HandleEvent(down), 1);
    viewer->LayoutWindow();
    EXPECT_LT(view->GetContent()->position.y, top);

    auto titled = std::make_unique<YInformationViewer>(window, YString("Info"), YSharedCaption("Short", 0),
                                                       YString("Report"), true, YSharedCaption(), YSharedCaption());
    EXPECT_EQ(titled->GetCaptionText(), "Report");
    EXPECT_EQ(Buttons(*titled), (std::vector<YString>{"Ok", "Cancel"}));
}

TEST_F(YScrollerContainerTest, TheModalViewerAnswersWhetherItClosedWithOk)
{
    module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
    OpenWindow();
    YString shownTitle;
    int32_t result = 1;
    // The script receives the shown viewer, notes its title and closes it with the current result.
    // It captures result by reference, so the later assignment of 2 changes the second answer: 1
    // counts as Ok, 2 does not.
    fake->modalScript = [&](YControl* shown) {
        shownTitle = shown->GetCaptionText();
        shown->CloseWindow(result);
    };
    EXPECT_TRUE(ShowInformationViewer(window, YSharedCaption("Missing: a.png", 0), YString(), true));
    EXPECT_EQ(shownTitle, "Information");
    result = 2;
    EXPECT_FALSE(ShowInformationViewer(window, YSharedCaption("Missing: a.png", 0), YString("Report"), true));
    EXPECT_EQ(shownTitle, "Report");
    // The script refers to locals of this test and must not stay installed after they are gone.
    fake->modalScript = nullptr;
}

} // namespace scroller_container_test
} // namespace corvale
