#include "core/YException.h"
#include "core/values/YValueText.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace corvale
{
namespace value_text_test
{
namespace
{

struct Case
{
    const char* name;
    std::function<YString()> format;
    const char16_t* expected;
};

TEST(YValueTextTest, FormattersGiveTheDisplayedTexts)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"ms 0.0125 rounds half to even", [] { return FormatMilliseconds(0.0125); }, u"12 ms"},
        {"ms 0.0135", [] { return FormatMilliseconds(0.0135); }, u"14 ms"},
        {"ms 0.005", [] { return FormatMilliseconds(0.005); }, u"5.0 ms"},
        {"ms 0.0005", [] { return FormatMilliseconds(0.0005); }, u"0.50 ms"},
        {"ms 0.00005", [] { return FormatMilliseconds(0.00005); }, u"0.050 ms"},
        {"ms 1e-11", [] { return FormatMilliseconds(1e-11); }, u"0 ms"},
        {"ms -0.02", [] { return FormatMilliseconds(-0.02); }, u"-20 ms"},
        {"duration 0", [] { return FormatDuration(0, false); }, u"0 s"},
        {"duration 0 ms mode", [] { return FormatDuration(0, true); }, u"0 s"},
        {"duration 3000 ms mode", [] { return FormatDuration(3000, true); }, u"3 s"},
        {"duration 2000", [] { return FormatDuration(2000, false); }, u"2 s"},
        {"duration 250 ms mode", [] { return FormatDuration(250, true); }, u"250ms"},
        {"duration 1500 ms mode", [] { return FormatDuration(1500, true); }, u"1500ms"},
        {"duration 250", [] { return FormatDuration(250, false); }, u"0,25"},
        {"duration 1500", [] { return FormatDuration(1500, false); }, u"1,5"},
        {"duration 1050", [] { return FormatDuration(1050, false); }, u"1,05"},
        {"duration 1005", [] { return FormatDuration(1005, false); }, u"1,005"},
        {"duration -1500", [] { return FormatDuration(-1500, false); }, u"-1,5"},
        {"duration -250", [] { return FormatDuration(-250, false); }, u"-0,25"},
        {"duration -2000", [] { return FormatDuration(-2000, false); }, u"-2 s"},
        {"percent 0.5", [] { return FormatPercent(0.5); }, u"50.0%"},
        {"percent 0.005", [] { return FormatPercent(0.005); }, u"0.50%"},
        {"percent 0", [] { return FormatPercent(0.0); }, u"0.00%"},
        {"percent 0.01", [] { return FormatPercent(0.01); }, u"1.0%"},
        {"percent signed 0.5", [] { return FormatPercentSigned(0.5); }, u"+50.0%"},
        {"percent signed -0.5", [] { return FormatPercentSigned(-0.5); }, u"-50.0%"},
        {"percent signed 0.005", [] { return FormatPercentSigned(0.005); }, u"+0.50%"},
        {"percent signed 0", [] { return FormatPercentSigned(0.0); }, u"0.00%"},
        {"dB 1", [] { return FormatDecibels(1.0); }, u"0.00 dB"},
        {"dB 0.5", [] { return FormatDecibels(0.5); }, u"-6.02 dB"},
        {"dB 0.1", [] { return FormatDecibels(0.1); }, u"-20.0 dB"},
        {"dB 2", [] { return FormatDecibels(2.0); }, u"6.02 dB"},
        {"dB just below 10", [] { return FormatDecibels(3.16227766); }, u"10.00 dB"},
        {"dB 4", [] { return FormatDecibels(4.0); }, u"12.0 dB"},
        {"dB 1e-11", [] { return FormatDecibels(1e-11); }, u"silence"},
        {"dB 0", [] { return FormatDecibels(0.0); }, u"silence"},
        {"dB negative", [] { return FormatDecibels(-1.0); }, u"silence"},
        {"dB NaN", [nan] { return FormatDecibels(nan); }, u"silence"},
        {"dB value 0.5", [] { return FormatDecibelsValue(0.5); }, u"-6.02"},
        {"dB value 0", [] { return FormatDecibelsValue(0.0); }, u"-inf"},
        {"Hz 440", [] { return FormatFrequency(440.0); }, u"440.0 Hz"},
        {"Hz 50", [] { return FormatFrequency(50.0); }, u"50.00 Hz"},
        {"Hz 2500", [] { return FormatFrequency(2500.0); }, u"2500 Hz"},
        {"Hz 12000", [] { return FormatFrequency(12000.0); }, u"12.0 kHz"},
        {"Hz just below 10 kHz", [] { return FormatFrequency(9999.99999999995); }, u"10.0 kHz"},
        {"Hz 5", [] { return FormatFrequency(5.0); }, u"5.000 Hz"},
        {"Hz 0.5", [] { return FormatFrequency(0.5); }, u"0.5000 Hz"},
        {"Hz -440", [] { return FormatFrequency(-440.0); }, u"-440.0 Hz"},
        {"Hz tiny", [] { return FormatFrequency(1e-6); }, u"0 Hz"},
        {"MIDI 0", [] { return FormatMIDINoteName(0); }, u"C-1"},
        {"MIDI 60", [] { return FormatMIDINoteName(60); }, u"C4"},
        {"MIDI 69", [] { return FormatMIDINoteName(69); }, u"A4"},
        {"MIDI 127", [] { return FormatMIDINoteName(127); }, u"G9"},
        {"MIDI 61", [] { return FormatMIDINoteName(61); }, u"C#4"},
        {"MIDI -1 continues downwards", [] { return FormatMIDINoteName(-1); }, u"B-2"},
        {"note 440", [] { return FormatNoteName(440.0); }, u"A4"},
        {"note 261.63", [] { return FormatNoteName(261.63); }, u"C4"},
        {"note 0", [] { return FormatNoteName(0.0); }, u""},
        {"note negative", [] { return FormatNoteName(-5.0); }, u""},
        {"note NaN", [nan] { return FormatNoteName(nan); }, u""},
        {"cents 440", [] { return FormatCents(440.0); }, u"0 cents"},
        {"cents 430", [] { return FormatCents(430.0); }, u"-40 cents"},
        {"cents 446", [] { return FormatCents(446.0); }, u"+23 cents"},
        {"cents 0", [] { return FormatCents(0.0); }, u""},
        {"note with cents 446", [] { return FormatNoteWithCents(446.0); }, u"A4 (+23 cents)"},
        {"note with cents 440", [] { return FormatNoteWithCents(440.0); }, u"A4 (0 cents)"},
        {"note with cents 0", [] { return FormatNoteWithCents(0.0); }, u""},
        {"pan 1e-11", [] { return FormatPanorama(1e-11); }, u"center"},
        {"pan 0.004", [] { return FormatPanorama(0.004); }, u"0% right"},
        {"pan 1", [] { return FormatPanorama(1.0); }, u"100% right"},
        {"pan -0.3", [] { return FormatPanorama(-0.3); }, u"30% left"},
        {"phase 0.25", [] { return FormatPhase(0.25); }, u"90\u00B0 (25.0%)"},
        {"phase -0.5", [] { return FormatPhase(-0.5); }, u"-180\u00B0 (-50.0%)"},
        {"phase 0", [] { return FormatPhase(0.0); }, u"0\u00B0 (0%)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.format().ToU16String(), std::u16string(c.expected));
    }
}

TEST(YValueTextTest, ExtremeInputsGiveTextsWithoutFailing)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inputs[] = {infinity, -infinity, nan, 1e300, -1e300};
    for (const double x : inputs)
    {
        SCOPED_TRACE(x);
        EXPECT_NO_THROW(FormatMilliseconds(x));
        EXPECT_NO_THROW(FormatPercent(x));
        EXPECT_NO_THROW(FormatFrequency(x));
        EXPECT_NO_THROW(FormatNoteName(x));
        EXPECT_NO_THROW(FormatCents(x));
        EXPECT_NO_THROW(FormatNoteWithCents(x));
        EXPECT_NO_THROW(FormatPanorama(x));
        EXPECT_NO_THROW(FormatPhase(x));
    }
    EXPECT_NO_THROW(FormatDuration(std::numeric_limits<int32_t>::min(), false));
    EXPECT_NO_THROW(FormatMIDINoteName(std::numeric_limits<int32_t>::min()));
}

TEST(YValueTextTest, FrequencyTextsReadBack)
{
    struct ParseCase
    {
        const char16_t* text;
        double hertz;
    };
    const ParseCase cases[] = {
        {u"1,5 kHz", 1500.0}, {u"200", 200.0}, {u"2.5KHZ", 2500.0}, {u"440.0 Hz", 440.0},
    };
    for (const ParseCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        EXPECT_DOUBLE_EQ(ParseFrequencyText(YString(c.text)), c.hertz);
    }
    // A text without a number reads as none, not as 0 Hz.
    for (const char16_t* text : {u"abc", u"", u"kHz", u"1e999 Hz"})
        EXPECT_TRUE(std::isnan(ParseFrequencyText(YString(text))));
    // A displayed frequency reads back as its value.
    EXPECT_DOUBLE_EQ(ParseFrequencyText(FormatFrequency(12000.0)), 12000.0);
}

// The panorama texts read back as the position they show.
TEST(YValueTextTest, PanoramaTextsReadBack)
{
    for (const double position : {0.0, -0.5, 0.25, -1.0, 1.0})
        EXPECT_DOUBLE_EQ(ParsePanoramaText(FormatPanorama(position)), position) << position;
    EXPECT_DOUBLE_EQ(ParsePanoramaText(YString("-50")), -0.5);
    EXPECT_DOUBLE_EQ(ParsePanoramaText(YString("CENTER")), 0.0);
    EXPECT_TRUE(std::isnan(ParsePanoramaText(YString("left"))));
}

TEST(YValueTextTest, HexDigitValueReadsBothCasesAndRejectsOthers)
{
    const char16_t digits[] = u"0123456789abcdefABCDEF";
    const int32_t values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(HexDigitValue(digits[i]), values[i]) << static_cast<char>(digits[i]);

    for (const char16_t bad : {u'g', u'G', u' ', u'/', u':', u'@', u'\u0661'})
    {
        try
        {
            HexDigitValue(bad);
            ADD_FAILURE() << "no exception for " << static_cast<int>(bad);
        }
        catch (const YException& error)
        {
            EXPECT_EQ(error.GetMessage(), "Invalid character to be converted to a number.");
            EXPECT_EQ(error.GetCode(), 0);
        }
    }
}

} // namespace
} // namespace value_text_test
} // namespace corvale
