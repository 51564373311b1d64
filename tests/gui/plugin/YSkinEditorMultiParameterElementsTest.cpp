/*
 * Tests how the skin editor turns control elements of a skin text into controls tied to a
 * plug-in's multiparameters. A test sets up the multiparameters first and then calls Build, which
 * parses the text into the shared descriptor and makes a new editor from it; the test then fetches
 * the elements by their place in the editor's records and casts them to the expected class. From
 * there it compares pointers and links, sends mouse events by hand, or deletes and rebuilds to see
 * what stays behind. The plug-in and its host driver live as long as the fixture, so values and
 * modes set before a build carry over into later builds of the same test. One test works without
 * the fixture, on two bare knobs.
 */
#include "gui/plugin/YSkinEditor.h"

#include "gui/YFakeNativeWindowSystem.h"
#include "gui/YSkinTestSupport.h"
#include "gui/YTestStyle.h"
#include "core/YException.h"
#include "gui/meters/YIndicatorControl.h"
#include "gui/plugin/YEditorControlLink.h"
#include "gui/skin/YSkinImage.h"
#include "gui/skin/YSkinImageButton.h"
#include "gui/skin/YSkinKnob.h"
#include "gui/skin/YSkinMenuBox.h"
#include "gui/skin/YSkinOrderControl.h"
#include "gui/skin/YSkinShape.h"
#include "gui/skin/YSkinSlider.h"
#include "gui/skin/YSkinSwitch.h"
#include "gui/skin/YSkinText.h"
#include "gui/skin/YSkinValueSetElement.h"
#include "gui/skin/YSkinXYPad.h"
#include "gui/windows/YControlEvent.h"
#include "gui/windows/YWindows.h"
#include "gui/composition/YWindowsModule.h"
#include "plugin/PluginTestSupport.h"
#include "plugin/TestHost.h"
#include "plugin/configuration/YPluginDefinition.h"
#include "plugin/multiparameters/YMultiParameter.h"
#include "plugin/parameters/YNumberProperty.h"
#include "plugin/properties/YValueListProperty.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace corvale
{
namespace skin_editor_multi_parameter_elements_test
{

namespace cf = control_flags;
using Ev = YControlEvent;

// Narrows each UTF-16 unit to one char, so that messages compare with plain literals. This suits
// ASCII text; a unit above 255 would lose its upper bits.
std::string Text(const YString& text)
{
    const std::u16string units = text.ToU16String();
    return std::string(units.begin(), units.end());
}

// A plug-in with 25 multiparameters behind a recording host, a GUI module over the scripted
// window service and a skin editor over a descriptor of small pictures: "bg" (the background),
// "k" (a two-frame knob strip), "h" and "track" (a slider), "handle" (an XY pad) and "pic".
class SkinMultiParameterTest : public testing::Test
{
protected:
    // Skins number multiparameters from 1, so 25 is the last number that binds and 26 the first
    // that fails. The expected messages below contain this count as text and must change with it.
    static constexpr int32_t kMultiParameters = 25;

    // The host initialises the plug-in when it takes it.
    static test::TestPlugin* MakePlugin()
    {
        // The count has to be in the options before the driver gets the pointer, because
        // initialising is what reads it.
        auto* made = new test::TestPlugin();
        made->options.multiParameterCount = kMultiParameters;
        return made;
    }

    // Members are initialised in the order of their declaration, not of this list: plugin is
    // declared before driver, so the driver gets a finished pointer.
    SkinMultiParameterTest() : sandbox("skin_multiparameters"), plugin(MakePlugin()), driver(plugin)
    {
        // The scripted window service is installed before the root is given its module and before
        // an editor exists, so the windows made later find it.
        fake = new test::YFakeNativeWindowSystem();
        YWindows::Get()->EnsureNativeWindowSystem(fake);
        root.SetFlag(cf::kWindowContainer, true);
        root.SetModule(&module);
        driver.Configure(48000.0, 2, 256);
        images.Add("bg", test::PlainPicture(400, 300, 0xFF000000u));
        images.Add("k", test::BandedPicture(20, 20, {0xFF0000FFu, 0xFF00FF00u}));
        images.Add("h", test::PlainPicture(20, 10, 0xFFFF0000u));
        images.Add("track", test::PlainPicture(20, 100, 0xFF202020u));
        images.Add("handle", test::PlainPicture(11, 11, 0xFF00FF00u));
        images.Add("pic", test::PlainPicture(16, 8, 0xFF808080u));
    }
    // The editor refers to the definition, the images' source, the style and the root. Deleting it
    // in the body ends it while those members are still alive, since they are destroyed after the
    // body. A test that deletes the editor itself must set the pointer to null.
    ~SkinMultiParameterTest() override { delete editor; }

    // Takes the number as a skin writes it and subtracts 1 for the plug-in's index: Multi(25)
    // reads index 24. The result is dereferenced without a check, so the number must lie between 1
    // and 25.
    YMultiParameter& Multi(int32_t number) { return *plugin->GetMultiParameter(number - 1); }

    // A new editor built from the controls (the one before is deleted).
    YSkinEditor& Build(const std::string& controls)
    {
        // The old editor goes before the definition it points to is emptied. The pointer is set to
        // null at once, so if parsing or the constructor throws, the destructor does not delete
        // the same editor twice.
        delete editor;
        editor = nullptr;
        definition.root.Clear();
        test::ParseSkin(definition.root, "<plugin Background='bg'>" + controls + "</plugin>");
        // The pointer is stored before Build runs. If Build throws, the unfinished editor is still
        // held by the fixture and is deleted by the next call or by the destructor.
        editor = new YSkinEditor(&root, YString("SkinTest"), plugin, &definition);
        editor->windowLook = &style;
        editor->SetFlag(cf::kSkipResizeQuery, true);
        editor->SetFlag(cf::kAutoSaveState, false);
        editor->SetFlag(cf::kMoveToScreenCenter, false);
        // The pictures must be available before Build, which makes the elements out of them.
        editor->SetImageSource(images.Source());
        editor->Build(nullptr);
        return *editor;
    }
    // Builds the controls and gives back the message of the YException that stopped it, or an
    // empty text when the build succeeds. Other exception types pass through and fail the test.
    // After a failure the editor may be incomplete, so call Build again before looking at
    // elements.
    std::string BuildFailure(const std::string& controls)
    {
        try
        {
            Build(controls);
        }
        catch (const YException& error)
        {
            return Text(error.GetMessage());
        }
        return "";
    }
    // The element of the record at that place, as its class.
    template <typename Element>
    Element* At(size_t index)
    {
        // The index counts records, not control elements of the skin: an element that makes
        // nothing has no record, and those after it move up. Null means either that the index is
        // too high or that the control has another class.
        const auto& records = editor->GetElementRecords();
        return index < records.size() ? dynamic_cast<Element*>(records[index].control) : nullptr;
    }

    // Declared first and so destroyed last: the private data root outlasts the plug-in's driver,
    // the definition and the other members.
    test::DataRootSandbox sandbox;
    YWindowsModule module;
    test::YFakeNativeWindowSystem* fake = nullptr;
    test::YTestStyle style;
    YControl root;
    test::TestPlugin* plugin;
    test::HostDriver driver;
    YPluginDefinition definition;
    test::YSkinTestImages images;
    YSkinEditor* editor = nullptr;
};

// Every row is built on its own. The messages give the index counted from 0 beside the text from
// the skin, which is why '26' is reported as multiparameter 25, '0' as -1 and '-3' as -4.
TEST_F(SkinMultiParameterTest, TargetsMustNameAMultiParameterAndEveryKindSaysWhichWasWrong)
{
    // Four items make both order rows meaningful. With '1;2,3' there are three numbers for four
    // items, so the count is refused; '1;2;3;26' has the right count and fails on the range of its
    // last number instead.
    Multi(1).info = YString("A;B;C;D");
    struct Case
    {
        const char* controls;
        const char* failure;
    };
    // An empty failure means that the control must build. The text with target 99 is such a row: a
    // text may name a number out of range, while a knob, slider or switch may not.
    const Case cases[] = {
        {"<control target='25' image='k'/>", ""},
        {"<control target='26' image='k'/>", "Control attached to multiparameter 25 by specifying '26' (mp count is 25)."},
        {"<control target='0' type='slider' image='h'/>",
         "Control attached to multiparameter -1 by specifying '0' (mp count is 25)."},
        {"<control target='-3' type='switch' image='k'/>",
         "Control attached to multiparameter -4 by specifying '-3' (mp count is 25)."},
        {"<control target='99' type='text' text='x' size='20,10'/>", ""},
        {"<control target='1' type='xypad' target2='30' image='handle' size='40,40'/>",
         "XY pad attached to multiparameter 29 by specifying '30' (mp count is 25)."},
        {"<control target='1' type='meter'/>", "Could not find required attribute (size)."},
        {"<control target='3,0' type='lock' image='k'/>", "Invalid lock multiparameter number 0."},
        {"<control target='1' type='order' size='80,20' enableparams='1;2,3'/>",
         "Order has incorrect number of enableparams."},
        {"<control target='1' type='order' size='80,20' enableparams='1;2;3;26'/>",
         "Control attached to multiparameter 25 (mp count is 25)."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildFailure(c.controls), c.failure) << c.controls;
    // Number 3 is valid and stands before the wrong 0 in that row, so it is the one that a
    // half-done lock would have tied.
    EXPECT_EQ(Multi(3).presetLock, nullptr) << "a failing lock ties nothing";

    // Target 25 binds the last multiparameter; the text with target 99 has none; an unknown type
    // makes nothing.
    Build("<control target='25' image='k'/><control target='99' type='text' text='x' size='20,10'/>"
          "<control target='2' type='dial'/>");
    ASSERT_EQ(editor->GetElementRecords().size(), 2u);
    EXPECT_EQ(At<YSkinKnob>(0)->GetValue(), &Multi(25).value.property);
    EXPECT_NE(At<YSkinText>(1), nullptr);
}

// A caption element names the control it captions, a multiparameter or an editor function: it
// takes that control's help and is found under the pointer, so that F1 and the right click's Help
// over the caption explain the control (the window was found there, without help of its own).
// Without a help to take, with "ShowHelp" 0 or "static", it stays transparent to the mouse; a
// named target makes a caption, not the function's button.
TEST_F(SkinMultiParameterTest, ACaptionTakesTheHelpOfWhatItNamesAndIsFoundUnderThePointer)
{
    // Number 2 is left without Info on purpose: the fourth caption names it and so finds no help
    // to take.
    Multi(1).info = YString("<name>Size</name> sets the size.");
    Build("<control target='1' type='text' pos='0,0' size='40,10'/>"
          "<control target='bypass' type='text' pos='0,20' size='40,10'/>"
          "<control target='1' type='text' pos='0,40' size='40,10' ShowHelp='0'/>"
          "<control target='2' type='text' pos='0,60' size='40,10'/>"
          "<control target='bypass' type='text' pos='0,80' size='40,10' static='1'/>"
          "<control target='a' type='text' text='A' pos='0,100' size='40,10'/>");
    // The hit tests below use the positions from the skin's pos attributes, so the layout has to
    // run first.
    editor->LayoutWindow();
    struct Case
    {
        const char* help;
        bool found;
    };
    // The rows stand in the order of the captions in the skin. The two flags are independent: the
    // static caption in the fifth row still takes the help of the bypass but is not found under
    // the pointer.
    const Case cases[] = {{"<name>Size</name> sets the size.", true},
                          {"<name>Bypass</name> lets the input through unprocessed while it is lit.", true},
                          {"", false},
                          {"", false},
                          {"<name>Bypass</name> lets the input through unprocessed while it is lit.", false},
                          {"<name>A and B</name>", true}};
    ASSERT_EQ(editor->GetElementRecords().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(i);
        auto* caption = At<YSkinText>(int32_t(i));
        ASSERT_NE(caption, nullptr) << "a caption's named target made another element";
        // Compares as many characters as the expected text has, so a row may give just the
        // beginning of a longer help.
        EXPECT_EQ(Text(caption->help).substr(0, std::string(cases[i].help).size()), cases[i].help);
        // The captions are 10 high and start 20 apart, so a middle point lies in one caption
        // alone: the second one, at 0,20 with size 40 x 10, is tested at (20, 25).
        const YPoint middle{caption->position.x + caption->size.width / 2,
                            caption->position.y + caption->size.height / 2};
        // For a row with found false, the search may return another control or none; what counts
        // is that it does not return the caption.
        EXPECT_EQ(editor->FindDeepestChildAt(middle, false) == caption, cases[i].found);
    }
}

TEST_F(SkinMultiParameterTest, EachKindMakesItsClassOverTheMultiParameter)
{
    // The two items become the order control's two entries, counted below.
    Multi(5).info = YString("X;Y");
    // The mode is set before the build because it decides how the switch is made: in trigger mode
    // it is momentary and not attached to the value.
    Multi(8).mode = YMultiParameter::kTrigger;
    // Built through BuildFailure so that an exception shows its message here and stops the test
    // before the records are read. The position in this list is the index passed to At below;
    // targets 6 and 7 occur more than once, as several elements may share a multiparameter.
    ASSERT_EQ(BuildFailure("<control target='1' image='k'/>"
          "<control target='2' type='switch' image='k' count='2'/>"
          "<control target='3' type='menu' size='60,20'/>"
          "<control target='4' type='slider' image='h' imagebg='track'/>"
          "<control target='5' type='order' size='60,20'/>"
          "<control target='6' type='image' image='pic'/>"
          "<control target='6' type='needle' size='16,8' center='8,8' min='0,0' max='16,0'/>"
          "<control target='7' type='meter' size='50,6' color1='FF0000' color2='00FF00'/>"
          "<control target='7' type='units' image='pic' size='16,8'/>"
          "<control target='7' type='set' value='0.5' size='10,10'/>"
          "<control target='8' type='switch' image='k' count='2'/>"), "");
    ASSERT_EQ(editor->GetElementRecords().size(), 11u);
    EXPECT_EQ(At<YSkinKnob>(0)->GetValue(), &Multi(1).value.property);
    EXPECT_EQ(At<YSkinKnob>(0)->parameter, &Multi(1).value);
    EXPECT_EQ(YPluginWindow::GetBoundParameter(At<YSkinSwitch>(1)), &Multi(2).value);
    EXPECT_EQ(At<YSkinMenuBox>(2)->GetValue(), Multi(3).GetMenuValue()) << "the multiparameter's list, kept by it";
    EXPECT_NE(Multi(3).selector, nullptr);
    EXPECT_EQ(At<YSkinSlider>(3)->GetValue(), &Multi(4).value.property);
    ASSERT_NE(At<YSkinOrderControl>(4), nullptr);
    EXPECT_EQ(At<YSkinOrderControl>(4)->GetItemCount(), 2) << "items from the multiparameter's Info";
    EXPECT_EQ(YPluginWindow::GetBoundParameter(At<YSkinImage>(5)), &Multi(6).value);
    EXPECT_NE(At<YSkinShape>(6), nullptr);
    auto* meter = At<YIndicatorControl>(7);
    ASSERT_NE(meter, nullptr);
    ASSERT_EQ(meter->indicators.Count(), 1);
    EXPECT_EQ(meter->size, (YSize{50, 6}));
    EXPECT_EQ(Multi(7).upMeters.Count(), 1);
    // The two colours of the skin are checked in two places, color1 on the meter's indicator and
    // color2 on the multiparameter. Six hex digits give an opaque colour: 'FF0000' becomes
    // 0xFFFF0000.
    EXPECT_EQ(meter->indicators[0]->ownColors[0], 0xFFFF0000u);
    EXPECT_EQ(Multi(7).upMeterColors[1], 0xFF00FF00u);
    EXPECT_EQ(At<YSkinImageButton>(8)->valueSource, &Multi(7).value);
    EXPECT_EQ(At<YSkinValueSetElement>(9)->parameter, &Multi(7).value);
    EXPECT_TRUE(At<YSkinValueSetElement>(9)->valueText.IsEmpty() == false) << "its skin reads the value";

    // A trigger's switch is not attached: its press toggles the multiparameter.
    auto* trigger = At<YSkinSwitch>(10);
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->momentary);
    EXPECT_EQ(YPluginWindow::GetBoundParameter(trigger), nullptr);
    // The tag holds the index counted from 0, so target 8 gives 7; -1 is the fallback for a
    // missing tag.
    EXPECT_EQ(trigger->GetAttached().GetValue(kElementTagKey, -1), 7);
    YControlEvent press;
    press.target = trigger;
    press.kind = Ev::kLeftDown;
    // The switch's own origin serves as a point inside it. The event goes straight to HandleEvent,
    // so no native window has to find the element first.
    press.position = trigger->windowOrigin;
    trigger->HandleEvent(press);
    EXPECT_DOUBLE_EQ(Multi(8).value.GetSetValue(), 1.0);
}

TEST_F(SkinMultiParameterTest, ALockTiesItsMultiParametersToTheFirstOnesFlag)
{
    Build("<control target='3,5,7' type='lock' image='k'/>");
    // Runs over all 25, which also shows that the lock leaves the 22 multiparameters outside its
    // list untied.
    for (int32_t number = 1; number <= kMultiParameters; ++number)
    {
        const bool locked = number == 3 || number == 5 || number == 7;
        // All three are compared with the address of number 3's flag, the first in the list.
        // Numbers 5 and 7 hold no copy that could fall out of step; they read the same flag.
        EXPECT_EQ(Multi(number).presetLock, locked ? &Multi(3).lockState : nullptr) << number;
    }
    auto* button = At<YSkinSwitch>(0);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetStateCount(), 2);
    // The skin text above gives no count. After the build the element in the descriptor
    // nevertheless reads 2, matching the two states of the switch.
    EXPECT_EQ(ReadSkinText(*definition.root.GetFirstSubItem(), "count"), YString("2"));
    // The switch edits the lock flag itself.
    button->GetValue()->SetNormalized(1.0);
    // Because 5 and 7 point at this flag, one change through the switch locks the whole group.
    EXPECT_EQ(Multi(3).lockState, 1);
    EXPECT_EQ(YPluginWindow::GetBoundParameter(button), nullptr);
}

TEST_F(SkinMultiParameterTest, EnableParametersNameOneMultiParameterPerOrderItem)
{
    Multi(1).info = YString("A;B;C;D");
    // Comma and semicolon both separate numbers here, so '1,2;3,4' is a list of four, one for each
    // item of the Info.
    Build("<control target='1' type='order' size='80,20' enableparams='1,2;3,4'/>");
    auto* order = At<YSkinOrderControl>(0);
    ASSERT_NE(order, nullptr);
    ASSERT_EQ(order->itemEnableParameters.size(), 4u);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(order->itemEnableParameters[size_t(k)], &Multi(k + 1).value) << k;
    EXPECT_TRUE(order->linkedParameters.empty());
    // Items count from 0 and multiparameters from 1: item 1 is "B" and hangs on multiparameter 2,
    // so writing 0 there disables it.
    Multi(2).value.WriteBothValues(0.0);
    EXPECT_FALSE(order->IsItemEnabled(1));
}

TEST_F(SkinMultiParameterTest, AFourBankXYPadCaptionsItsPointsWithTheBankNamesOrLetters)
{
    struct Case
    {
        int32_t banks;
        std::vector<std::string> captions;
    };
    // A bank without a name gets the letter of its place: index 2 becomes C, and with six banks
    // indexes 4 and 5 become E and F.
    const Case cases[] = {{4, {"Low", "Mid", "C", "High"}}, {6, {"Low", "Mid", "C", "High", "E", "F"}}};
    for (const Case& c : cases)
    {
        YMultiParameter& x = Multi(1);
        x.mode = YMultiParameter::kBanks;
        x.bankCount = c.banks;
        x.xyPad4Banks = true;
        // The names are resized after the bank count is set and before they are written, since
        // index 3 must exist by then. Index 2 is skipped below to leave one bank unnamed.
        x.ResizeBankNames();
        x.bankNames[0] = YString("Low");
        x.bankNames[1] = YString("Mid");
        x.bankNames[3] = YString("High");
        Build("<control target='1' type='xypad' target2='2' image='handle' size='40,40'/>");
        auto* pad = At<YSkinXYPad>(0);
        ASSERT_NE(pad, nullptr);
        ASSERT_EQ(pad->GetBankCount(), c.banks);
        for (int32_t i = 0; i < c.banks; ++i)
            EXPECT_EQ(Text(pad->GetBankCaption(i).GetText()), c.captions[size_t(i)]) << c.banks << " " << i;
        EXPECT_EQ(pad->exponent, &x.bankValuePower);
        // The two axes point at each other, so either multiparameter can reach the value of the
        // other one.
        EXPECT_EQ(x.xyPartner, &Multi(2).value);
        EXPECT_EQ(Multi(2).xyPartner, &x.value);
    }
    // Not in Banks mode the pad keeps its plain corners.
    Multi(1).mode = YMultiParameter::kNormal;
    // The bank count and names from the last round are still set, so the empty caption at index 2,
    // which was "C" before, follows from the mode alone.
    Build("<control target='1' type='xypad' target2='2' image='handle' size='40,40'/>");
    EXPECT_TRUE(At<YSkinXYPad>(0)->GetBankCaption(2).GetText().IsEmpty());
}

TEST_F(SkinMultiParameterTest, AFollowingKnobFollowsAKnobOrAPadRightBeforeItAndNothingElse)
{
    Multi(1).info = YString("Help of one.");
    Multi(2).info = YString("Help of two.");
    // Holds three pairs of a control and a knob that asks to follow it: after a slider, after a
    // knob and after a pad. The second knob of every pair has target 2, so its help would be that
    // multiparameter's Info if it did not follow.
    Build("<control target='1' type='slider' image='h' imagebg='track'/>"
          "<control target='2' image='k' followprevctrl='1'/>"
          "<control target='1' image='k'/>"
          "<control target='2' image='k' followprevctrl='1'/>"
          "<control target='1' type='xypad' target2='3' image='handle' size='40,40'/>"
          "<control target='2' image='k' followprevctrl='1'/>");
    auto* afterSlider = At<YSkinKnob>(1);
    auto* leader = At<YSkinKnob>(2);
    auto* following = At<YSkinKnob>(3);
    auto* pad = At<YSkinXYPad>(4);
    auto* afterPad = At<YSkinKnob>(5);
    ASSERT_TRUE(afterSlider && leader && following && pad && afterPad);
    // After a slider the knob is built as an ordinary one and keeps its help.
    EXPECT_EQ(afterSlider->followed, nullptr);
    EXPECT_FALSE(afterSlider->help.IsEmpty()) << "the attribute is ignored after a slider";
    EXPECT_EQ(following->followed, leader);
    EXPECT_EQ(leader->follower, following);
    EXPECT_TRUE(following->help.IsEmpty()) << "a following knob has no help of its own";
    EXPECT_EQ(afterPad->followed, pad);
    EXPECT_EQ(pad->follower, afterPad);
    // Deleting either side unlinks the other.
    delete leader;
    // Once the leader is deleted and once the follower, so both directions are covered. A pointer
    // left in the survivor would refer to freed memory at its next repaint or drag.
    EXPECT_EQ(following->followed, nullptr);
    delete afterPad;
    EXPECT_EQ(pad->follower, nullptr);
}

TEST_F(SkinMultiParameterTest, AnElementInTheEditorControlsFollowsVisibleEnabledAndTheBypass)
{
    Build("<control target='1' image='k'/><control target='1' type='slider' image='h' imagebg='track'/>");
    YMultiParameter& multi = Multi(1);
    auto* knob = At<YSkinKnob>(0);
    auto* slider = At<YSkinSlider>(1);
    ASSERT_TRUE(knob && slider);
    // Clears the multiparameter's lists first, so that the count of 2 below comes from the two
    // additions that follow.
    multi.DestroyControls();
    AddEditorControl(multi, *knob);
    AddEditorControl(multi, *slider);
    ASSERT_EQ(multi.editorControls.Count(), 2);
    // Asking for the knob's link again returns the object already in the list rather than a second
    // one.
    EXPECT_EQ(multi.editorControls[0], &YEditorControlLink::For(*knob)) << "one link per control";

    // Setting the value is followed by UpdateControls at every step, as that call carries the
    // state over to the elements in the list.
    multi.visible.SetNormalizedValue(0.0);
    multi.UpdateControls();
    EXPECT_FALSE(knob->IsVisible() || slider->IsVisible());
    multi.visible.SetNormalizedValue(1.0);
    // Visible is switched back on first, which shows that a disabled element stays on screen.
    multi.enabled.SetNormalizedValue(0.0);
    multi.UpdateControls();
    EXPECT_TRUE(knob->IsVisible() && slider->IsVisible());
    EXPECT_FALSE(knob->IsEnabled());
    multi.enabled.SetNormalizedValue(1.0);
    // Hiding on bypass is separate from the enabled state: while the bypass is on, the knob
    // disappears but still counts as enabled, and it comes back once the bypass is off.
    multi.hideOnBypass = true;
    plugin->SetBypass(true);
    multi.UpdateControls();
    EXPECT_FALSE(knob->IsVisible());
    EXPECT_TRUE(knob->IsEnabled());
    plugin->SetBypass(false);
    multi.UpdateControls();
    EXPECT_TRUE(knob->IsVisible());
}

TEST_F(SkinMultiParameterTest, AChoiceInAMenuBoxMovesItsMultiParameterAndTheBoxFollowsTheValue)
{
    YMultiParameter& multi = Multi(3);
    // The step count is written and the runtime state reset before the build, so the menu's list
    // has one option per step. Five steps lie at 0, 0.25, 0.5, 0.75 and 1.
    multi.stepCount.property.Write(5);
    multi.ResetRuntimeState();
    Build("<control target='3' type='menu' size='60,20'/>");
    auto* box = At<YSkinMenuBox>(0);
    ASSERT_NE(box, nullptr);
    YValueListProperty* list = multi.GetMenuValue();
    ASSERT_EQ(list->GetOptionCount(), 5);
    list->Write(2);
    // The choice is played in two parts: the list takes index 2, then the box's change event is
    // raised by hand. The event moves the multiparameter, to 2 / 4 = 0.5.
    box->onChange.ExecuteImmediately(YControlNotifyPayload{nullptr, box, 0});
    EXPECT_DOUBLE_EQ(multi.value.GetSetValue(), 0.5);
    multi.value.WriteBothValues(1.0);
    // The opposite direction needs this update: the value 1.0 is the last of five steps, so the
    // list goes to index 4.
    multi.UpdateControls();
    EXPECT_EQ(list->Get(), 4);
}

// A knob that counts its repaint requests.
class CountingKnob : public YSkinKnob
{
public:
    using YSkinKnob::YSkinKnob;
    // Counts the request before passing it on, so the number covers calls from outside as well as
    // those that come through a followed knob.
    void Invalidate() override
    {
        ++repaints;
        YSkinKnob::Invalidate();
    }
    int32_t repaints = 0;
};

TEST(SkinFollowerRepaintTest, ChangingAFollowedKnobRepaintsItAndItsFollowerOnceEach)
{
    YControl window;
    YNumberProperty value;
    auto* leader = new CountingKnob(&window, YString("Leader"), &value, false);
    auto* following = new CountingKnob(&window, YString("Follower"), &value, false);
    // Both ends are linked by hand here, the state in which a build leaves a knob and its
    // follower.
    following->followed = leader;
    leader->follower = following;
    value.SetNormalized(0.75);
    // Actualise is called on the leader alone, so the follower's repaint has to come through the
    // link. Exactly one each also rules out a second request for the same change.
    leader->Actualise();
    EXPECT_EQ(leader->repaints, 1);
    EXPECT_EQ(following->repaints, 1);
    // The follower's own repaint does not reach the knob it follows.
    following->Invalidate();
    // Repaints go from the leader to the follower and not back; passing them on in both directions
    // would send the two knobs round in a loop.
    EXPECT_EQ(leader->repaints, 1);
    EXPECT_EQ(following->repaints, 2);
}

TEST_F(SkinMultiParameterTest, RebuildingTwiceLeavesNothingOfTheElementsBehind)
{
    Multi(5).info = YString("X;Y");
    // Covers the kinds that leave something in a multiparameter: a following knob, a menu's
    // selector, a meter, a pad's partner links and a lock.
    const std::string controls = "<control target='1' image='k'/>"
                                 "<control target='2' image='k' followprevctrl='1'/>"
                                 "<control target='3' type='menu' size='60,20'/>"
                                 "<control target='4' type='slider' image='h' imagebg='track'/>"
                                 "<control target='5' type='order' size='60,20'/>"
                                 "<control target='7' type='meter' size='50,6'/>"
                                 "<control target='6' type='xypad' target2='9' image='handle' size='40,40'/>"
                                 "<control target='8' type='switch' image='k' count='2'/>"
                                 "<control target='10,11' type='lock' image='k'/>";
    // Subscriptions are counted before any editor exists and compared at the end. This way the
    // test does not assume that a multiparameter starts with none.
    std::vector<int32_t> baseline;
    for (int32_t number = 1; number <= kMultiParameters; ++number)
        baseline.push_back(Multi(number).GetSubscribedEventCount());
    Multi(8).mode = YMultiParameter::kTrigger;
    Build(controls);
    const int32_t children = editor->GetChildCount();
    ASSERT_EQ(editor->GetElementRecords().size(), 9u);
    // Compares with the state after the first build, and does so twice, so that a leftover that
    // grows with every rebuild shows up.
    for (int32_t round = 0; round < 2; ++round)
    {
        editor->Rebuild();
        EXPECT_EQ(editor->GetChildCount(), children) << round;
        EXPECT_EQ(editor->GetElementRecords().size(), 9u);
        EXPECT_EQ(Multi(3).editorObjects.Count(), 1) << "one selector of the new menu box";
        EXPECT_EQ(Multi(7).upMeters.Count(), 1);
    }
    delete editor;
    // Set to null because the fixture's destructor deletes this pointer too.
    editor = nullptr;
    for (int32_t number = 1; number <= kMultiParameters; ++number)
    {
        // After the editor is gone, every multiparameter must be back where it began, including 6
        // and 9, which the pad had linked as partners.
        YMultiParameter& multi = Multi(number);
        EXPECT_EQ(multi.GetSubscribedEventCount(), baseline[size_t(number - 1)]) << number;
        EXPECT_TRUE(multi.editorControls.IsEmpty());
        EXPECT_TRUE(multi.editorObjects.IsEmpty());
        EXPECT_EQ(multi.selector, nullptr);
        EXPECT_EQ(multi.xyPartner, nullptr);
        EXPECT_TRUE(multi.upMeters.IsEmpty());
    }
}

TEST_F(SkinMultiParameterTest, ADragOnKnobOneMovesMultiParameterOneInOneHostGesture)
{
    Build("<control target='1' image='k' pos='10,10'/><control target='2' image='k' pos='40,10'/>");
    auto* knob = At<YSkinKnob>(0);
    ASSERT_NE(knob, nullptr);
    const double before = Multi(1).value.GetSetValue();
    // Drops the edits recorded during the setup, so that the first one in the list belongs to the
    // drag.
    driver.host.edits.clear();

    const YPoint press{knob->windowOrigin.x + 5, knob->windowOrigin.y + 5};
    const auto send = [&](int32_t kind, YPoint at) {
        YControlEvent event;
        event.target = knob;
        event.kind = kind;
        event.position = at;
        knob->HandleEvent(event);
    };
    // The host's blocks run on an audio thread between the GUI's steps, and never wait for them.
    bool clean = true;
    // One round of host and GUI: audio blocks first, then the tick. The driver's flag is combined
    // with the earlier ones, so a failure in an early round is not overwritten by a later good
    // one.
    const auto blocksAndTick = [&] {
        driver.RunBlocks({256, 256}, 0);
        clean = clean && driver.realtimeClean;
        driver.Tick();
    };
    send(Ev::kLeftDown, press);
    blocksAndTick();
    // The points are reckoned from the press: 5, 10, 15 and 20 pixels up. At 0.005 per pixel that
    // is about 0.1 in all, well above the 0.05 asked for below.
    for (int32_t step = 1; step <= 4; ++step)
    {
        send(Ev::kMouseMove, YPoint{press.x, press.y - 5 * step});
        blocksAndTick();
    }
    // Released where the last move ended, so the release adds no travel of its own.
    send(Ev::kLeftUp, YPoint{press.x, press.y - 20});
    blocksAndTick();
    blocksAndTick();
    EXPECT_TRUE(clean) << driver.realtimeReport;

    EXPECT_GT(Multi(1).value.GetSetValue(), before + 0.05);
    // Compares number 2 with the start value of number 1, which works because both begin at the
    // same default.
    EXPECT_DOUBLE_EQ(Multi(2).value.GetSetValue(), before);
    const std::vector<test::RecordingHost::Edit>& edits = driver.host.edits;
    // A full gesture has at least a begin, a change and an end. The check also keeps the access to
    // the last but one edit below within the list.
    ASSERT_GE(edits.size(), 3u);
    EXPECT_EQ(edits.front().kind, 'b');
    EXPECT_EQ(edits.back().kind, 'e');
    int32_t begins = 0, ends = 0, performs = 0;
    for (const auto& edit : edits)
    {
        EXPECT_EQ(edit.index, 0) << "only multiparameter 1's Value";
        begins += edit.kind == 'b';
        ends += edit.kind == 'e';
        performs += edit.kind == 'p';
    }
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_GE(performs, 1);
    // The last edit is the end of the gesture, so the one before it carries the final value.
    EXPECT_NEAR(edits[edits.size() - 2].value, Multi(1).value.GetSetValue(), 1e-9) << "the last value is the knob's";
}

// Moves in small pieces on purpose. One move of 10 pixels is 0.05 of the range; if a switch were
// rounded after each move it would fall back to 0 every time. Reaching 1.0 after twelve moves
// shows that the travel is summed before it is rounded.
TEST_F(SkinMultiParameterTest, KnobsAndPadsOverAStepwiseMultiParameterDragInItsWholeSteps)
{
    struct Case
    {
        int32_t mode;
        double afterFifty; // the value after 50 pixels of travel in small moves
        double afterHundredTwenty;
    };
    // A knob moves 0.005 per pixel, a pad one range per 200 pixels: 50 pixels are a quarter, 120
    // pixels 0.6, which a switch rounds to its upper state.
    const Case cases[] = {{YMultiParameter::kNormal, 0.25, 0.6}, {YMultiParameter::kSwitch, 0.0, 1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // Number 1 is the knob's and number 3 the pad's horizontal value. Their mode is set before
        // the build, as the elements' continuousDrag below depends on it.
        for (int32_t number : {1, 3})
        {
            Multi(number).mode = c.mode;
            Multi(number).value.property.SetNormalized(0.0);
        }
        Multi(4).value.property.SetNormalized(0.0);
        Build("<control target='1' image='k' pos='10,10'/>"
              "<control target='3' type='xypad' target2='4' image='handle' size='60,60' pos='100,10'/>");
        auto* knob = At<YSkinKnob>(0);
        auto* pad = At<YSkinXYPad>(1);
        ASSERT_NE(knob, nullptr);
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(knob->continuousDrag, c.mode == YMultiParameter::kNormal);
        EXPECT_EQ(pad->continuousDrag, c.mode == YMultiParameter::kNormal);

        // Presses and moves but does not release, and returns the last point, so the same drag can
        // go on after the values in the middle have been checked.
        const auto drag = [](YControl* control, YPoint from, YPoint step, int32_t moves) {
            const auto send = [control](int32_t kind, YPoint at) {
                YControlEvent event;
                event.target = control;
                event.kind = kind;
                event.position = at;
                control->HandleEvent(event);
            };
            send(Ev::kLeftDown, from);
            YPoint at = from;
            for (int32_t i = 0; i < moves; ++i)
            {
                // The pointer cannot be warped back here: every move counts from the last one.
                at = YPoint{at.x + step.x, at.y + step.y};
                send(Ev::kMouseMove, at);
            }
            return at;
        };
        const YPoint knobAt{knob->windowOrigin.x + 5, knob->windowOrigin.y + 5};
        // Starts in the middle of the 60 x 60 pad. The drag soon leaves the pad on the right; the
        // moves still count because they are sent to it directly.
        const YPoint padAt{pad->windowOrigin.x + 30, pad->windowOrigin.y + 30};
        // Upwards for the knob, to the right for the pad; the pad's second value stays put.
        YPoint knobEnd = drag(knob, knobAt, YPoint{0, -10}, 5);
        YPoint padEnd = drag(pad, padAt, YPoint{10, 0}, 5);
        EXPECT_NEAR(Multi(1).value.property.GetNormalized(), c.afterFifty, 1e-9);
        EXPECT_NEAR(Multi(3).value.property.GetNormalized(), c.afterFifty, 1e-9);
        // Seven further moves of 10 pixels after the first five make 120 pixels in all: 120 x
        // 0.005 = 0.6, which a switch rounds up to 1.
        for (int32_t i = 0; i < 7; ++i)
        {
            knobEnd = YPoint{knobEnd.x, knobEnd.y - 10};
            padEnd = YPoint{padEnd.x + 10, padEnd.y};
            YControlEvent move;
            move.kind = Ev::kMouseMove;
            move.target = knob;
            move.position = knobEnd;
            knob->HandleEvent(move);
            move.target = pad;
            move.position = padEnd;
            pad->HandleEvent(move);
        }
        EXPECT_NEAR(Multi(1).value.property.GetNormalized(), c.afterHundredTwenty, 1e-9);
        EXPECT_NEAR(Multi(3).value.property.GetNormalized(), c.afterHundredTwenty, 1e-9);
        EXPECT_NEAR(Multi(4).value.property.GetNormalized(), 0.0, 1e-9);
        // Ends both drags before the next round, whose Build deletes these controls.
        for (YControl* control : std::initializer_list<YControl*>{knob, pad})
        {
            YControlEvent release;
            release.kind = Ev::kLeftUp;
            release.target = control;
            release.position = control == knob ? knobEnd : padEnd;
            control->HandleEvent(release);
        }
    }
}

TEST_F(SkinMultiParameterTest, AValueSetElementTakesTheLayoutsScale)
{
    Build("<control target='1' image='k' pos='10,10'/><control target='2' type='set' value='0.5' size='20,10' pos='40,40'/>");
    auto* knob = At<YSkinKnob>(0);
    auto* setter = At<YSkinValueSetElement>(1);
    ASSERT_NE(setter, nullptr);
    // The background is 400 x 300: laid out at half that size every element is scaled by 0.5.
    editor->SetDefaultSize(YSize{200, 150});
    // The new size takes effect on the elements in this layout: 200 / 400 and 150 / 300 both give
    // 0.5.
    editor->LayoutWindow();
    // The knob is the reference: if it were not scaled, the layout itself would be at fault and
    // the checks on the setter would say nothing.
    ASSERT_DOUBLE_EQ(knob->scaleX, 0.5);
    EXPECT_DOUBLE_EQ(setter->scaleX, 0.5);
    EXPECT_DOUBLE_EQ(setter->scaleY, 0.5);
    // The 20 x 10 from the skin at half scale.
    EXPECT_EQ(setter->size, (YSize{10, 5}));
}

} // namespace skin_editor_multi_parameter_elements_test
} // namespace corvale
