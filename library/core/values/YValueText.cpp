/*
 * Turns times, gains, frequencies, stereo positions and phases into display texts and reads
 * several of those texts back into numbers. Several formatters choose the number of decimals from
 * the magnitude of the value before rounding it, then append a unit or fill a YFormatter template.
 * The functions that name the note of a frequency share GetPitch, which places it on the semitone
 * scale, and the kNoteNames table. The parsers build on ParseNumberText and pass its NaN on, so
 * that a caller can tell unreadable text from 0. The shared data is constant, so no call depends
 * on an earlier one.
 */
#include "core/values/YValueText.h"

#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "core/numbers/YRounding.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace corvale
{

namespace
{

// Indexed by semitone above C, so an index must already be reduced to 0 to 11; a negative
// remainder would read outside the table.
constexpr const char* kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// 1 / 440 Hz (the reference A, MIDI note 69), 12 / ln 2 and 20 / ln 10.
constexpr double kReciprocalOfA4 = 0.0022727272727272726;
constexpr double kSemitonesPerNaturalLog = 17.31234049066756;
constexpr double kDecibelsPerNaturalLog = 8.685889638065037;

// Values closer to zero than this count as zero in every display.
constexpr double kZeroThreshold = 1e-10;

// The pitch of a frequency in semitones on the MIDI scale, plus the offset. Frequencies of 0 and
// below give -infinity or NaN.
double GetPitch(double hertz, double offset) noexcept
{
    // Equals 12 * log2(hertz / 440) + offset: with offset 69, 440 Hz gives 69 and 880 Hz gives 81.
    return std::log(hertz * kReciprocalOfA4) * kSemitonesPerNaturalLog + offset;
}

YString FormatValueWithTemplate(const char* formatTemplate, double value)
{
    YFormatter formatter(formatTemplate);
    formatter.AddDouble(value);
    return formatter.GetResult();
}

// The decibel number of a gain of at least 1e-10: two decimals below 10 dB in magnitude, else one.
YString FormatDecibelNumber(double gain)
{
    // A gain of 0.5 gives about -6.0206 and reads "-6.02"; a gain of 0.1 gives -20 and reads
    // "-20.0".
    const double decibels = std::log(gain) * kDecibelsPerNaturalLog;
    return YString::FromDouble(decibels, std::fabs(decibels) < 10.0 ? 2 : 1);
}

// The duration must not be negative, because the digits are built by adding parts of the remainder
// to '0'. FormatDuration passes the magnitude and writes the sign itself.
YString FormatNonNegativeDuration(int64_t milliseconds, bool millisecondsMode)
{
    const int64_t remainder = milliseconds % 1000;
    // Whole seconds skip this branch even in milliseconds mode, so 2000 reads "2 s" in both modes.
    if (millisecondsMode && remainder != 0)
    {
        YString text = YString::FromInteger(milliseconds);
        text.Append("ms");
        return text;
    }
    YString text = YString::FromInteger(milliseconds / 1000);
    if (remainder == 0)
    {
        text.Append(" s");
        return text;
    }
    text.Append(u',');
    text.Append(static_cast<char16_t>(u'0' + remainder / 100));
    // Tests all the digits still to come, not just the tens, so that an inner zero is kept while
    // trailing zeros are dropped: 1005 gives "1,005", 1050 gives "1,05" and 1500 gives "1,5".
    if (remainder % 100 != 0)
        text.Append(static_cast<char16_t>(u'0' + remainder / 10 % 10));
    if (remainder % 10 != 0)
        text.Append(static_cast<char16_t>(u'0' + remainder % 10));
    return text;
}

} // namespace

YString FormatMilliseconds(double seconds)
{
    const double magnitude = std::fabs(seconds);
    if (magnitude < kZeroThreshold)
        return YString::Literal("0 ms");
    const double milliseconds = seconds * 1000.0;
    YString text;
    // The limits are in seconds while the printed number is in milliseconds: 0.005 s falls below
    // 0.01 and reads "5.0 ms".
    if (magnitude < 0.0001)
        text = YString::FromDouble(milliseconds, 3);
    else if (magnitude < 0.001)
        text = YString::FromDouble(milliseconds, 2);
    else if (magnitude < 0.01)
        text = YString::FromDouble(milliseconds, 1);
    else
        text = YString::FromInteger(RoundToInt32(milliseconds));
    text.Append(" ms");
    return text;
}

YString FormatDuration(int32_t milliseconds, bool millisecondsMode)
{
    if (milliseconds == 0)
        return YString::Literal("0 s");
    if (milliseconds > 0)
        return FormatNonNegativeDuration(milliseconds, millisecondsMode);
    // Negative durations read as the positive one with a minus sign, so that the digits of the
    // remainder stay digits ("-1,5" rather than a sign inside the fraction).
    YString text(YString::Literal("-"));
    // Widened before the negation, since the magnitude of the smallest int32_t does not fit in 32
    // bits.
    text.Append(FormatNonNegativeDuration(-static_cast<int64_t>(milliseconds), millisecondsMode));
    return text;
}

YString FormatPercent(double fraction)
{
    // The precision follows the unrounded fraction, so 0.009999 still takes two decimals and reads
    // "1.00%".
    return FormatValueWithTemplate(std::fabs(fraction) >= 0.01 ? "{0.1}%" : "{0.2}%", fraction * 100.0);
}

YString FormatPercentSigned(double fraction)
{
    return FormatValueWithTemplate(std::fabs(fraction) >= 0.01 ? "{0+.1}%" : "{0+.2}%", fraction * 100.0);
}

YString FormatDecibels(double gain)
{
    // Written so that NaN also reads as silence.
    if (!(gain >= kZeroThreshold))
        return YString::Literal("silence");
    YString text = FormatDecibelNumber(gain);
    text.Append(" dB");
    return text;
}

YString FormatDecibelsValue(double gain)
{
    // The negated comparison also sends NaN and negative gains to "-inf", keeping them away from
    // the logarithm.
    if (!(gain >= kZeroThreshold))
        return YString::Literal("-inf");
    return FormatDecibelNumber(gain);
}

YString FormatFrequency(double hertz)
{
    const double magnitude = std::fabs(hertz);
    if (magnitude < 9.9999e-6)
        return YString::Literal("0 Hz");
    YString text;
    // The limits here and below sit a hair under the powers of ten, so that a value short of one
    // only by rounding error gets the format of that power: 999.99999999995 reads "1000 Hz", not
    // "1000.0 Hz".
    if (magnitude >= 9999.9999999999)
    {
        text = YString::FromDouble(hertz * 0.001, 1);
        text.Append(" kHz");
        return text;
    }
    if (magnitude >= 999.9999999999)
        text = YString::FromInteger(RoundToInt32(hertz));
    else if (magnitude < 0.9999999999)
        text = YString::FromDouble(hertz, 4);
    else if (magnitude < 9.9999999999)
        text = YString::FromDouble(hertz, 3);
    else if (magnitude < 99.9999999999)
        text = YString::FromDouble(hertz, 2);
    else
        text = YString::FromDouble(hertz, 1);
    text.Append(" Hz");
    return text;
}

double ParseNumberText(const YString& text)
{
    double value = 0.0;
    return text.ReadNumber(value) ? value : std::numeric_limits<double>::quiet_NaN();
}

double ParsePanoramaText(const YString& text)
{
    if (CompareNoCase(text.GetRef(), YTextRef("center")) == 0)
        return 0.0;
    const double percent = ParseNumberText(text);
    // "left" may stand anywhere in the text and flips the sign: "50% left" reads 50, becomes -50
    // and returns -0.5. NaN stays NaN through both steps.
    return (text.FindNoCase(YString::Literal("left")) >= 0 ? -percent : percent) * 0.01;
}

double ParseDecibelsText(const YString& text)
{
    if (CompareNoCase(text.GetRef(), YTextRef("silence")) == 0)
        return -std::numeric_limits<double>::infinity();
    return ParseNumberText(text);
}

double ParseFrequencyText(const YString& text)
{
    const double value = ParseNumberText(text);
    if (text.FindNoCase(YString::Literal("kHz")) >= 0)
        return value * 1000.0;
    return value;
}

YString GetValueUnit(const YString& text)
{
    // Only the space character separates words. A unit joined to its number comes back together
    // with it ("25.0%" whole), and a text that is empty or all spaces gives an empty result.
    int32_t end = text.GetLength();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    int32_t start = end;
    while (start > 0 && text[start - 1] != u' ')
        --start;
    return text.Mid(start, end - start);
}

YString FormatMIDINoteName(int32_t note)
{
    // Floored division, so that notes below 0 continue the scale downwards ("B-2" for -1).
    const int64_t value = note;
    int64_t octave = value / 12;
    int64_t semitone = value % 12;
    if (semitone < 0)
    {
        // Division truncates toward zero, so -1 gives octave 0 and semitone -1; the correction
        // makes that 11 and -1, which prints as "B-2".
        semitone += 12;
        --octave;
    }
    YString text(YString::Literal(kNoteNames[semitone]));
    text.Append(YString::FromInteger(octave - 1));
    return text;
}

YString FormatNoteName(double hertz)
{
    const double pitch = GetPitch(hertz, 69.0);
    // Below note -1200 (which rounds from -1200.5) there is no note; NaN has none either.
    if (!(pitch >= -1200.5))
        return YString();
    // Adding 1200, a hundred whole octaves, keeps the remainder from going negative without
    // changing the note name. The 101 below takes off those hundred octaves and the one by which
    // note 0 lies in octave -1: 69 becomes 1269, remainder 9 is "A" and 105 - 101 is 4.
    const int64_t shifted = static_cast<int64_t>(RoundToInt32(pitch)) + 1200;
    YString text(YString::Literal(kNoteNames[shifted % 12]));
    text.Append(YString::FromInteger(shifted / 12 - 101));
    return text;
}

YString FormatCents(double hertz)
{
    // The offset is 69 plus the same 1200 semitones; being whole, it leaves the distance to the
    // nearest note unchanged. 445 Hz lies about 0.196 above 1269 and reads "+20 cents".
    const double pitch = GetPitch(hertz, 1269.0);
    if (!(pitch >= -0.5))
        return YString();
    const int32_t nearest = RoundToInt32(pitch);
    YFormatter formatter("{0+} cents");
    formatter.AddInteger(RoundToInt32((pitch - nearest) * 100.0));
    return formatter.GetResult();
}

YString FormatNoteWithCents(double hertz)
{
    const double pitch = GetPitch(hertz, 1269.0);
    if (!(pitch >= -0.5))
        return YString();
    const int32_t nearest = RoundToInt32(pitch);
    YFormatter formatter("{0}{1} ({2+} cents)");
    // The pitch already includes the 1200 shift, so nearest serves directly for the name and, less
    // 101, for the octave.
    formatter.AddString(YString::Literal(kNoteNames[nearest % 12]));
    formatter.AddInteger(static_cast<int64_t>(nearest) / 12 - 101);
    formatter.AddInteger(RoundToInt32((pitch - nearest) * 100.0));
    return formatter.GetResult();
}

YString FormatPanorama(double position)
{
    if (std::fabs(position) < kZeroThreshold)
        return YString::Literal("center");
    YString text;
    if (position >= 0.0)
    {
        text = YString::FromInteger(RoundToInt32(position * 100.0));
        text.Append("% right");
    }
    else
    {
        // The negative factor makes the number positive, since the word carries the side: -0.3
        // reads "30% left".
        text = YString::FromInteger(RoundToInt32(position * -100.0));
        text.Append("% left");
    }
    return text;
}

YString FormatPhase(double fraction)
{
    static constexpr char16_t kDegreeSign[] = u"\u00B0";
    if (std::fabs(fraction) >= kZeroThreshold)
    {
        // The phase is not wrapped to one cycle: 0.25 gives 90 degrees and 1.25 gives 450.
        YFormatter formatter("{0}{1} ({2.1}%)");
        formatter.AddInteger(RoundToInt32(360.0 * fraction));
        formatter.AddString(YString(kDegreeSign));
        formatter.AddDouble(fraction * 100.0);
        return formatter.GetResult();
    }
    YFormatter formatter("0{0} (0%)");
    formatter.AddString(YString(kDegreeSign));
    return formatter.GetResult();
}

int32_t HexDigitValueOrNone(char16_t unit) noexcept
{
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0';
    if (unit >= u'A' && unit <= u'F')
        return unit - u'A' + 10;
    if (unit >= u'a' && unit <= u'f')
        return unit - u'a' + 10;
    return -1;
}

int32_t HexDigitValue(char16_t unit)
{
    const int32_t value = HexDigitValueOrNone(unit);
    if (value < 0)
        throw YException(YString::Literal("Invalid character to be converted to a number."), kErrorGeneral);
    return value;
}

} // namespace corvale
