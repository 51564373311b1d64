/*
 * Checks how a zoomer holds a window, given by a position and a size, inside a range, and how its
 * scroll bar, buttons, lock and events follow that window. The fixture makes zoomers in its open
 * window and counts their change notifications, so calls that should notify can be told from
 * silent ones. Window values are doubles in units of the range while the bar counts in int32
 * steps, so the conversion between the two is checked as well. Position, size and lock can live in
 * the zoomer or in variables of the caller, and several tests move them between the two.
 */
#include "gui/YControlBehaviourFixture.h"
#include "gui/standard/containers/YScrollBar.h"
#include "gui/standard/containers/YZoomer.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "io/xml/YXMLReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace corvale
{
namespace zoomer_test
{

using test::YControlBehaviourFixture;

// The range's length in bar units, 2^30 - 1. Dividing it by the range's length gives bar units per
// value, 10737418.23 for a range of 100.
constexpr double kUnits = 1073741823.0;

void Parse(YXMLNode& root, const std::string& text)
{
    YMemoryStream stream;
    stream.AttachBuffer(static_cast<const void*>(text.data()), static_cast<int64_t>(text.size()));
    ParseXML(root, stream);
}

// Derives from the subscriber class so that handlers can be registered under this object and
// removed together at the end.
class YZoomerTest : public YControlBehaviourFixture, public YEventSubscriber
{
protected:
    ~YZoomerTest() override
    {
        // Handlers go before the window does: they capture this object, and one of them captures
        // locals of a test body that has already returned when the destructor runs.
        UnsubscribeAll();
        CloseWindow();
    }
    // Note the order of the last two arguments: here the minimum size comes before the buttons,
    // while the constructor takes the buttons first.
    YZoomer* Make(double minimum, double maximum, double minimumSize = 0.0, uint32_t buttons = YZoomer::kAllButtons)
    {
        auto* zoomer = new YZoomer(window, YString("Zoom"), 1, minimum, maximum, buttons, minimumSize);
        // Only calls that ask for a notification should raise this count, so a test can require
        // that it stands still after silent ones.
        zoomer->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { ++changes; });
        return zoomer;
    }
    static void ExpectWindow(const YZoomer& zoomer, double position, double size)
    {
        EXPECT_DOUBLE_EQ(zoomer.GetPosition(), position);
        EXPECT_DOUBLE_EQ(zoomer.GetSize(), size);
    }
    int changes = 0;
};

TEST_F(YZoomerTest, TheWholeRangeDisablesZoomingOutAndZoomingInKeepsTheCentre)
{
    YZoomer* zoomer = Make(0.0, 100.0);
    YScrollBar* bar = zoomer->GetScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsHorizontal());
    // One more than kUnits: the page of the whole range is not simply the rounded length, unlike
    // the page of the smaller window below.
    EXPECT_EQ(bar->GetPage(), 1073741824);
    // With the whole range in view there is nothing to scroll to, nothing further to zoom out to
    // and nothing for the default button to restore.
    EXPECT_FALSE(bar->IsActive());
    EXPECT_FALSE(bar->IsEnabled());
    EXPECT_FALSE(zoomer->GetZoomOutButton()->IsEnabled());
    EXPECT_FALSE(zoomer->GetDefaultButton()->IsEnabled());
    EXPECT_TRUE(zoomer->GetZoomInButton()->IsEnabled());

    // The first argument asks for a notification, the second overrides the lock. Zooming in takes
    // the size to 80 percent, 100 to 80, and moves the position by half the difference, (100 - 80)
    // / 2 = 10, which keeps the centre at 50.
    zoomer->ZoomIn(true, false);
    ExpectWindow(*zoomer, 10.0, 80.0);
    EXPECT_EQ(changes, 1);
    const double scale = kUnits / 100.0;
    // The page is rounded to the nearest unit but the position is cut off: 858993458.4 becomes
    // 858993458 and 107374182.3 becomes 107374182.
    EXPECT_EQ(bar->GetPage(), int32_t(std::floor(80.0 * scale + 0.5)));
    EXPECT_EQ(bar->GetPosition(), int32_t(10.0 * scale));
    EXPECT_TRUE(bar->IsEnabled());
    EXPECT_TRUE(zoomer->GetZoomOutButton()->IsEnabled());

    // The default button shows the whole range again.
    zoomer->GetDefaultButton()->Click();
    ExpectWindow(*zoomer, 0.0, 100.0);
    EXPECT_EQ(changes, 2);
}

TEST_F(YZoomerTest, ZoomingOutAboutTheCentreOrAboutAValue)
{
    YZoomer* zoomer = Make(0.0, 100.0);
    zoomer->SetView(0.0, 100.0, 25.0, 50.0, false);
    // Zooming out multiplies the size by 1.25, so 50 becomes 62.5. Half of the 12.5 gained goes to
    // the left, and the position moves from 25 to 18.75.
    zoomer->ZoomOut(false, false);
    ExpectWindow(*zoomer, 18.75, 62.5);
    zoomer->SetView(0.0, 100.0, 25.0, 50.0, false);
    // The given value keeps its relative place in the window. 25 is the left edge, so the position
    // stays and only the right edge moves. Zooming in at the same value undoes it, since 62.5 *
    // 0.8 = 50.
    zoomer->ZoomOutAt(25.0, false, false);
    ExpectWindow(*zoomer, 25.0, 62.5);
    zoomer->ZoomInAt(25.0, false, false);
    ExpectWindow(*zoomer, 25.0, 50.0);
    EXPECT_EQ(changes, 0);
}

TEST_F(YZoomerTest, TheWindowStaysInsideTheRangeAndAboveTheMinimumSize)
{
    // The minimum is not zero here, which shows that the bar counts from the minimum: position 20
    // is bar position 0.
    YZoomer* zoomer = Make(20.0, 20000.0, 0.0);
    zoomer->SetView(20.0, 20000.0, 20.0, 1000.0, false);
    EXPECT_EQ(zoomer->GetScrollBar()->GetPosition(), 0);

    // The window asked for, and the window the zoomer holds after fitting it into the range.
    struct Case
    {
        double position;
        double size;
        double heldPosition;
        double heldSize;
    };
    // In order: 19500 + 1000 passes the maximum, so the position drops to 19000; a position below
    // the minimum rises to 20; a size beyond the range shrinks to 20000 - 20 = 19980, which leaves
    // 20 as the only position; a negative size becomes 0.
    for (const Case c : {Case{19500.0, 1000.0, 19000.0, 1000.0}, Case{-50.0, 100.0, 20.0, 100.0},
                         Case{100.0, 50000.0, 20.0, 19980.0}, Case{100.0, -3.0, 100.0, 0.0}})
    {
        zoomer->SetView(20.0, 20000.0, c.position, c.size, false);
        ExpectWindow(*zoomer, c.heldPosition, c.heldSize);
    }

    YZoomer* small = Make(0.0, 100.0, 30.0);
    small->SetView(0.0, 100.0, 0.0, 40.0, false);
    // The first step gives 40 * 0.8 = 32, still above the minimum of 30, so the button stays
    // enabled. The second would give 25.6, is held at 30 and disables it.
    small->ZoomIn(false, false);
    EXPECT_DOUBLE_EQ(small->GetSize(), 32.0);
    EXPECT_TRUE(small->GetZoomInButton()->IsEnabled());
    small->ZoomIn(false, false);
    EXPECT_DOUBLE_EQ(small->GetSize(), 30.0);
    EXPECT_FALSE(small->GetZoomInButton()->IsEnabled());
}

TEST_F(YZoomerTest, TheLockStopsTheButtonsAndUnforcedZoomsOnly)
{
    YZoomer* zoomer = Make(0.0, 100.0);
    zoomer->SetView(0.0, 100.0, 25.0, 50.0, false);
    bool shared = true;
    zoomer->BindLock(YBoolReference::Shared(&shared), false);
    EXPECT_TRUE(zoomer->IsLocked());
    EXPECT_TRUE(zoomer->GetLockButton()->IsSwitched());
    // Clicks on the disabled buttons must do nothing. The window is compared only after the
    // unforced calls below, so that one check covers both.
    for (YButton* button : {zoomer->GetZoomInButton(), zoomer->GetZoomOutButton(), zoomer->GetDefaultButton()})
    {
        EXPECT_FALSE(button->IsEnabled());
        button->Click();
    }
    zoomer->ZoomIn(true, false);
    zoomer->ZoomOutAt(10.0, true, false);
    ExpectWindow(*zoomer, 25.0, 50.0);
    // The second argument forces the zoom past the lock: the size goes from 50 to 40 and the
    // position from 25 to 30.
    zoomer->ZoomIn(false, true);
    ExpectWindow(*zoomer, 30.0, 40.0);

    // The lock button toggles the shared bool and the buttons follow.
    zoomer->GetLockButton()->Click();
    EXPECT_FALSE(shared);
    EXPECT_TRUE(zoomer->GetZoomInButton()->IsEnabled());
    // A start value goes into the lock in use; no reference goes back to the own lock (off).
    zoomer->BindLock(YBoolReference::StartValue(true), false);
    EXPECT_TRUE(shared);
    zoomer->BindLock(YBoolReference{}, false);
    EXPECT_FALSE(zoomer->IsLocked());
    EXPECT_TRUE(zoomer->GetZoomInButton()->IsEnabled());
}

TEST_F(YZoomerTest, TheBarMovesTheWindowAndCustomZoomAsksForTheSize)
{
    YZoomer* zoomer = Make(0.0, 100.0);
    zoomer->SetView(0.0, 100.0, 0.0, 50.0, false);
    YScrollBar* bar = zoomer->GetScrollBar();
    // kUnits / 4 is cut off to a whole unit, so the position comes out slightly under 25 and is
    // compared with a tolerance.
    bar->SetPosition(int32_t(kUnits / 4.0), true);
    EXPECT_NEAR(zoomer->GetPosition(), 25.0, 1e-6);
    EXPECT_EQ(changes, 1);
    const int32_t before = bar->GetPosition();
    // Negative steps move towards the end of the range. Two line steps raise two notifications,
    // taking the count from 1 to 3.
    zoomer->Scroll(-2, true);
    EXPECT_EQ(bar->GetPosition(), before + 2 * bar->GetLineStep());
    EXPECT_EQ(changes, 3);
    zoomer->Scroll(1000, false); // back to the start; stops there
    EXPECT_EQ(bar->GetPosition(), 0);
    EXPECT_EQ(changes, 3);

    // The view shares its window with the zoomer; with custom zoom it sets the new size itself.
    double viewPosition = 20.0;
    double viewSize = 50.0;
    zoomer->BindView(YBoundValue<double>::Bind(&viewPosition), YBoundValue<double>::Bind(&viewSize), false);
    ExpectWindow(*zoomer, 20.0, 50.0);
    // In this mode the zoomer only raises the event. The handler writes the new size into the
    // bound variable, and the zoomer reads it back and re-centres. The size of 20, not 50 * 0.8 =
    // 40, shows that the usual factor was not applied.
    zoomer->zoomFlags = YZoomer::kCustomZoom;
    YZoomer* asked = nullptr;
    zoomer->onZoomIn.Subscribe(this, [&](const YZoomerPayload& payload) {
        asked = static_cast<YZoomer*>(payload.zoomer);
        viewSize = 20.0;
    });
    zoomer->ZoomIn(false, false);
    EXPECT_EQ(asked, zoomer);
    ExpectWindow(*zoomer, 35.0, 20.0); // re-centred: 20 + (50 - 20) / 2
    EXPECT_DOUBLE_EQ(viewPosition, 35.0);
    asked = nullptr;
    zoomer->ZoomInAt(0.0, false, false);
    EXPECT_EQ(asked, zoomer);
}

TEST_F(YZoomerTest, PositionAndSizeFromBoundValuesWriteThroughRePointOrGoBackToTheOwnStorage)
{
    YZoomer* zoomer = Make(0.0, 100.0);
    double shared = 10.0;
    // A variable bound elsewhere: the zoomer reads and writes it from now on.
    zoomer->SetPosition(YBoundValue<double>::Bind(&shared), false);
    ExpectWindow(*zoomer, 0.0, 100.0) ; // the whole range holds the window at the start
    zoomer->SetSize(YBoundValue<double>(40.0), false);
    // The size has to shrink first: at a size of 100 the only position that fits is 0, and 30
    // would not be kept.
    zoomer->SetPosition(YBoundValue<double>(30.0), false);
    EXPECT_DOUBLE_EQ(shared, 30.0) << "a given value goes into the storage in use";
    ExpectWindow(*zoomer, 30.0, 40.0);
    // A value outside the range is clamped when it changed anything; notification on request.
    zoomer->SetPosition(YBoundValue<double>(90.0), true);
    ExpectWindow(*zoomer, 60.0, 40.0);
    EXPECT_EQ(changes, 1);
    zoomer->SetPosition(YBoundValue<double>(60.0), true);
    EXPECT_EQ(changes, 1) << "an unchanged value updates nothing";
    // An empty value re-points the zoomer to its own storage, which it left at the start.
    zoomer->SetPosition(YBoundValue<double>(), false);
    ExpectWindow(*zoomer, 0.0, 40.0);
    EXPECT_DOUBLE_EQ(shared, 60.0);
}

TEST_F(YZoomerTest, ButtonsShowTheirIconsInSideLayoutsInTheirOrder)
{
    // The buttons are chosen by flags. The scroll bar is always the first child and the chosen
    // buttons follow it.
    YZoomer* zoomer = Make(0.0, 1.0, 0.0, YZoomer::kZoomInButton | YZoomer::kLockButton);
    ASSERT_EQ(zoomer->GetChildCount(), 3);
    EXPECT_EQ(zoomer->GetChild(0)->GetName(), "ScrollBar");
    EXPECT_EQ(zoomer->GetChild(1)->GetName(), "ZoomIn");
    EXPECT_EQ(zoomer->GetChild(2)->GetName(), "ZoomLock");
    EXPECT_EQ(zoomer->GetClientControl(), zoomer->GetScrollBar());
    EXPECT_EQ(zoomer->GetLayouts().Count(), 2);
    // The getter of a button that was not asked for returns null, so callers have to check it when
    // they choose their buttons.
    EXPECT_EQ(zoomer->GetDefaultButton(), nullptr);
    EXPECT_EQ(zoomer->controlType, 0);
    EXPECT_FALSE(zoomer->HasFlag(control_flags::kTabStop));
    const YCaption* icon = zoomer->GetZoomInButton()->sharedCaption.Get();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->imageType, YCaption::kImageStdIcon);
    EXPECT_EQ(icon->imageIndex, 82);
    EXPECT_EQ(icon->spacingX, 4);
    EXPECT_EQ(zoomer->GetLockButton()->sharedCaption.Get()->imageIndex, 61);
    EXPECT_TRUE(zoomer->GetLockButton()->IsSwitchable());
    EXPECT_EQ(zoomer->GetZoomInButton()->controlType, 1);
    EXPECT_FALSE(zoomer->GetZoomInButton()->HasFlag(control_flags::kTabStop));
}

TEST_F(YZoomerTest, DefinitionsAndWindowStateKeepOnlyFiniteNumbers)
{
    YXMLNode definition;
    // The first zoomer sets its range and window itself but has a minimum size that is no number.
    // The second has only an id and shows what applies without attributes: a vertical bar and the
    // whole range from 0 to 1.
    Parse(definition, "<window><zoomer id=\"h\" vertical=\"0\" mmin=\"-1\" mmax=\"9\" pagesize=\"4\" position=\"2\""
                      " minpagesize=\"nan\"/><zoomer id=\"v\"/></window>");
    window->LoadDefinition(definition);
    ASSERT_EQ(window->GetChildCount(), 2);
    auto* horizontal = dynamic_cast<YZoomer*>(window->GetChild(0));
    auto* vertical = dynamic_cast<YZoomer*>(window->GetChild(1));
    ASSERT_TRUE(horizontal != nullptr && vertical != nullptr);
    EXPECT_TRUE(horizontal->GetScrollBar()->IsHorizontal());
    EXPECT_EQ(horizontal->GetChildCount(), 5);
    EXPECT_DOUBLE_EQ(horizontal->GetMinimum(), -1.0);
    EXPECT_DOUBLE_EQ(horizontal->GetMaximum(), 9.0);
    // The "nan" is not taken over; 0.1 stands in its place.
    EXPECT_DOUBLE_EQ(horizontal->minimumSize, 0.1);
    ExpectWindow(*horizontal, 2.0, 4.0);
    EXPECT_FALSE(vertical->GetScrollBar()->IsHorizontal());
    ExpectWindow(*vertical, 0.0, 1.0);

    YXMLNode state("state");
    // The state of one zoomer is loaded into another with a different range, so the range has to
    // travel with the window.
    ASSERT_TRUE(horizontal->SaveWindowState(state));
    vertical->LoadWindowState(state);
    EXPECT_DOUBLE_EQ(vertical->GetMinimum(), -1.0);
    EXPECT_DOUBLE_EQ(vertical->GetMaximum(), 9.0);
    ExpectWindow(*vertical, 2.0, 4.0);

    // Infinity and not-a-number arrive as text, and the limits are finite but huge. The checks ask
    // only for finite values and a usable bar, not for particular numbers.
    YXMLNode broken("state");
    broken.SetAttribute("pagesize", YVariant(YString("inf")));
    broken.SetAttribute("pos", YVariant(YString("nan")));
    broken.SetAttribute("mmax", YVariant(1e300));
    broken.SetAttribute("mmin", YVariant(-1e300));
    vertical->LoadWindowState(broken);
    EXPECT_TRUE(std::isfinite(vertical->GetPosition()) && std::isfinite(vertical->GetSize()));
    EXPECT_GE(vertical->GetScrollBar()->GetPage(), 1);
    EXPECT_GE(vertical->GetScrollBar()->GetPosition(), 0);
}

TEST_F(YZoomerTest, HelpNamesTheFourButtons)
{
    YZoomer* zoomer = Make(0.0, 1.0);
    YXMLNode help("help");
    zoomer->BuildHelp(help);
    EXPECT_EQ(help.GetAttributeString("controlname", YString()), "Zoomer");
    // The space at the end belongs to the expected text.
    EXPECT_EQ(help.GetAttributeString("control", YString()),
              "Zoomer provides a simple way to zoom and move in an enlargeable view. ");
    std::vector<YString> lines;
    for (const YXMLNode* child = help.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        lines.push_back(child->GetValue().GetString());
    // Stops the test here on a wrong count, because the lines below index into the vector.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "<control><img icon=zoomin> Plus button</control> zooms-in.");
    EXPECT_EQ(lines[3], "<control><img icon=lock> Lock button</control> locks the zoom ratio.");
}

} // namespace zoomer_test
} // namespace corvale
