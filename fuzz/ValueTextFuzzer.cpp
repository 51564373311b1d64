// Property: every value-text formatter takes any number (NaN, infinities and extremes included)
// and gives a non-empty text or, for the note texts, an empty one; a frequency written by
// FormatFrequency reads back through ParseFrequencyText to within half a unit of its last digit;
// any text reads as a finite number, the one ToDouble reads, or as NaN when it begins with no
// finite number, and as a frequency as the same (a thousand times it where the text says "kHz");
// a hexadecimal digit gives 0 to 15 and anything else the one message.

#include "core/YException.h"
#include "core/values/YValueText.h"

#include "FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace corvale;

namespace
{

// Half a unit of the last digit FormatFrequency shows for a value of this size.
double FrequencyTolerance(double hertz)
{
    const double magnitude = std::fabs(hertz);
    if (magnitude >= 9999.9999999999)
        return 50.0;
    if (magnitude >= 999.9999999999)
        return 0.5;
    if (magnitude < 0.9999999999)
        return 0.00005;
    if (magnitude < 9.9999999999)
        return 0.0005;
    if (magnitude < 99.9999999999)
        return 0.005;
    return 0.05;
}

void ExpectText(const YString& text)
{
    if (text.IsEmpty())
        std::abort();
}

void Seeds(fuzz::SeedWriter& seeds)
{
    for (const double value : {440.0, 12000.0, -6.02, 0.5, 1e-7, 99.99999})
    {
        uint8_t bytes[10] = {};
        std::memcpy(bytes, &value, sizeof value);
        bytes[8] = 69;
        bytes[9] = 'A';
        seeds.Add(bytes, sizeof bytes);
    }
    const std::string text = std::string(9, '\0') + "12,5 kHz";
    seeds.Add(text);
}

} // namespace

CORVALE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 10)
        return 0;
    double value;
    std::memcpy(&value, data, sizeof value);
    int32_t integer;
    std::memcpy(&integer, data + 4, sizeof integer);

    ExpectText(FormatMilliseconds(value));
    ExpectText(FormatDuration(integer, (data[8] & 1) != 0));
    ExpectText(FormatPercent(value));
    ExpectText(FormatPercentSigned(value));
    ExpectText(FormatDecibels(value));
    ExpectText(FormatDecibelsValue(value));
    ExpectText(FormatFrequency(value));
    ExpectText(FormatMIDINoteName(integer));
    ExpectText(FormatPanorama(value));
    ExpectText(FormatPhase(value));
    FormatNoteName(value);
    FormatCents(value);
    FormatNoteWithCents(value);

    if (std::isfinite(value) && std::fabs(value) <= 1e9)
    {
        const double read = ParseFrequencyText(FormatFrequency(value));
        if (!(std::fabs(read - value) <= FrequencyTolerance(value) * 1.000001 + 1e-9 * std::fabs(value)))
            std::abort();
    }

    const YString text = fuzz::MakeText(data + 9, size - 9, (data[8] & 2) != 0);
    const double number = ParseNumberText(text);
    if (!std::isnan(number) && !(std::isfinite(number) && number == text.ToDouble()))
        std::abort();
    const double frequency = ParseFrequencyText(text);
    if (std::isnan(frequency) != std::isnan(number) ||
        (!std::isnan(number) && frequency != number && frequency != number * 1000.0))
        std::abort();
    for (int32_t i = 0; i < text.GetLength(); ++i)
    {
        try
        {
            const int32_t digit = HexDigitValue(text.GetAt(i));
            if (digit < 0 || digit > 15)
                std::abort();
        }
        catch (const YException& error)
        {
            if (!(error.GetMessage() == "Invalid character to be converted to a number."))
                std::abort();
        }
    }
    return 0;
}
