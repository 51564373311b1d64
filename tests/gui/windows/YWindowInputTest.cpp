#include "gui/windows/YWindowInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace window_input_test
{

using namespace corvale;

std::vector<std::u16string> Paths(std::string_view list)
{
    std::vector<std::u16string> result;
    for (const YString& path : DecodeDroppedUriList(list))
        result.push_back(path.ToU16String());
    return result;
}

TEST(YWindowInputTest, ModifiersComeFromTheXStateWithMod1AsAlt)
{
    struct Case
    {
        uint32_t state;
        uint8_t expected;
    };
    const Case cases[] = {
        {0x0000, 0x00}, {0x0001, 0x40}, {0x0004, 0x10}, {0x0008, 0x20}, {0x0100, 0x01}, {0x0200, 0x02},
        {0x0400, 0x04}, {0x0002, 0x00}, // Lock is no modifier of the controls
        {0x0010, 0x00},                 // nor Mod2 (Num Lock)
        {0x070D, 0x77},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModifiersOfState(c.state), c.expected) << std::hex << c.state;
}

TEST(YWindowInputTest, ASecondPressWithin500MillisecondsAndFourPixelsIsADoubleClick)
{
    struct Case
    {
        int32_t button;
        int32_t x, y;
        uint32_t milliseconds;
        bool expected;
    };
    // Each case follows a first press of button 1 at (100, 100) and time 1000.
    const Case cases[] = {
        {1, 100, 100, 1500, true},  {1, 104, 96, 1200, true},  {1, 105, 100, 1200, false},
        {1, 100, 95, 1200, false},  {1, 100, 100, 1501, false}, {3, 100, 100, 1100, false},
    };
    for (const Case& c : cases)
    {
        YDoubleClickDetector detector;
        EXPECT_FALSE(detector.Press(1, 100, 100, 1000));
        EXPECT_EQ(detector.Press(c.button, c.x, c.y, c.milliseconds), c.expected)
            << c.button << " " << c.x << "," << c.y << " at " << c.milliseconds;
    }

    // A third press starts a new pair; the millisecond clock may wrap between two presses.
    YDoubleClickDetector detector;
    EXPECT_FALSE(detector.Press(1, 0, 0, 0xFFFFFF00u));
    EXPECT_TRUE(detector.Press(1, 0, 0, 0x10u));
    EXPECT_FALSE(detector.Press(1, 0, 0, 0x20u));
    EXPECT_TRUE(detector.Press(1, 0, 0, 0x30u));
}

TEST(YWindowInputTest, APressAfterADragAnotherButtonOrAWheelNotchIsNoDoubleClick)
{
    // p press, r release, m move, w wheel notch, k the program warps the pointer.
    struct Step
    {
        char kind;
        int32_t button, x, y;
        uint32_t milliseconds;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        bool expected; // whether the last press completes a double click
    };
    const Case cases[] = {
        {"a click, then a press", {{'p', 1, 100, 100, 1000}, {'r', 1, 100, 100, 1080}, {'p', 1, 100, 100, 1200}}, true},
        {"a click that shook 4 pixels",
         {{'p', 1, 100, 100, 1000}, {'m', 0, 104, 96, 1020}, {'m', 0, 97, 103, 1040}, {'r', 1, 102, 98, 1080},
          {'p', 1, 100, 100, 1200}},
         true},
        {"a drag of 5 pixels",
         {{'p', 1, 100, 100, 1000}, {'m', 0, 100, 95, 1020}, {'r', 1, 100, 95, 1080}, {'p', 1, 100, 100, 1200}},
         false},
        {"a drag of 30 pixels and back before the release",
         {{'p', 1, 100, 100, 1000}, {'m', 0, 130, 100, 1020}, {'m', 0, 100, 100, 1040}, {'r', 1, 100, 100, 1080},
          {'p', 1, 100, 100, 1200}},
         false},
        {"a release 30 pixels away, no move seen",
         {{'p', 1, 100, 100, 1000}, {'r', 1, 100, 70, 1080}, {'p', 1, 100, 100, 1200}},
         false},
        // A knob brings the pointer back to its press point after each move: its drag is the sum.
        {"a drag of three 2-pixel moves, each warped back",
         {{'p', 1, 100, 100, 1000}, {'m', 0, 100, 98, 1010}, {'k', 0, 100, 100, 1011}, {'m', 0, 100, 98, 1020},
          {'k', 0, 100, 100, 1021}, {'m', 0, 100, 98, 1030}, {'k', 0, 100, 100, 1031}, {'r', 1, 100, 100, 1080},
          {'p', 1, 100, 100, 1200}},
         false},
        // Only the moves with the button down make a drag.
        {"a click, the pointer away and back",
         {{'p', 1, 100, 100, 1000}, {'r', 1, 100, 100, 1080}, {'m', 0, 100, 160, 1100}, {'m', 0, 100, 100, 1150},
          {'p', 1, 100, 100, 1200}},
         true},
        {"a wheel notch between",
         {{'p', 1, 100, 100, 1000}, {'r', 1, 100, 100, 1080}, {'w', 0, 100, 100, 1100}, {'p', 1, 100, 100, 1200}},
         false},
        {"a right click between",
         {{'p', 1, 100, 100, 1000}, {'r', 1, 100, 100, 1080}, {'p', 3, 100, 100, 1100}, {'r', 3, 100, 100, 1120},
          {'p', 1, 100, 100, 1200}},
         false},
        {"another button's release between",
         {{'p', 1, 100, 100, 1000}, {'r', 1, 100, 100, 1080}, {'r', 3, 100, 100, 1100}, {'p', 1, 100, 100, 1200}},
         false},
        // The press of a drag is a first press: a click after it pairs with the next press.
        {"a drag, then a click and a press",
         {{'p', 1, 100, 100, 1000}, {'m', 0, 100, 60, 1020}, {'r', 1, 100, 60, 1080}, {'p', 1, 100, 100, 1150},
          {'r', 1, 100, 100, 1180}, {'p', 1, 100, 100, 1250}},
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YDoubleClickDetector detector;
        bool pressDoubled = false;
        for (const Step& step : c.steps)
        {
            switch (step.kind)
            {
            case 'p': pressDoubled = detector.Press(step.button, step.x, step.y, step.milliseconds); break;
            case 'r': detector.Release(step.button, step.x, step.y); break;
            case 'm': detector.Move(step.x, step.y); break;
            case 'w': detector.Reset(); break;
            case 'k': detector.Warped(step.x, step.y); break;
            }
        }
        EXPECT_EQ(pressDoubled, c.expected);
    }
}

TEST(YWindowInputTest, UriListsGiveTheDecodedAbsolutePathsOfLocalFiles)
{
    struct Case
    {
        const char* list;
        std::vector<std::u16string> expected;
    };
    const Case cases[] = {
        {"file:///tmp/a.wav\r\nfile:///tmp/b%20c.wav\r\n", {u"/tmp/a.wav", u"/tmp/b c.wav"}},
        {"file://localhost/home/x.fxp\n# a comment\nfile:/srv/y\n", {u"/home/x.fxp", u"/srv/y"}},
        {"FILE://LOCALHOST/a", {u"/a"}},
        // Non-ASCII names are UTF-8 in percent escapes.
        {"file:///tmp/%C3%A9t%c3%a9.wav", {u"/tmp/\u00e9t\u00e9.wav"}},
        // Paths stay as given: backslashes and doubled separators are kept.
        {"file:///net//share\\\\dir\\file", {u"/net//share\\\\dir\\file"}},
        // Other schemes, remote hosts, relative paths and a decoded zero byte are left out.
        {"http://example.com/a\r\nfile://otherhost/b\r\nfile:relative\r\nfile:///tmp/%00x\r\nfile://localhostx/c",
         {}},
        // A broken escape stays as it is.
        {"file:///tmp/100%\r\nfile:///tmp/%zz", {u"/tmp/100%", u"/tmp/%zz"}},
        {"", {}},
        {"\r\n\r\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Paths(c.list), c.expected) << c.list;
}

} // namespace window_input_test
