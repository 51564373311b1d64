// Property: a template either raises "Formatting string ends in an argument specification." in
// both the formatter and the scanner or works in both, whatever values are added and whatever
// text is scanned; integers formatted into a template of plain placeholders between distinct
// separators scan back to the same integers.

#include "core/YException.h"
#include "core/strings/YFormatScanner.h"
#include "core/strings/YFormatter.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace corvale;

namespace
{

bool IsTemplateError(const YException& error)
{
    return error.GetMessage() == "Formatting string ends in an argument specification.";
}

// Formats the template with a string, an integer, a double and more integers; whether it raised.
bool Format(const YString& formatTemplate, const YString& value)
{
    try
    {
        YFormatter formatter(formatTemplate);
        formatter.AddString(value).AddInteger(-42).AddDouble(3.25).AddUInt64(UINT64_MAX).AddDouble(-1e300);
        for (int64_t i = 0; i < 40; ++i)
            formatter.AddInteger(i);
        formatter.GetResult();
        return false;
    }
    catch (const YException& error)
    {
        if (!IsTemplateError(error))
            std::abort();
        return true;
    }
}

bool Scan(const YString& formatTemplate, const YString& input)
{
    try
    {
        YFormatScanner scanner(formatTemplate, input);
        // A template may repeat an index, so only the highest index is bounded by the table.
        if (scanner.GetCount() < 0 || scanner.GetMaxIndex() > YFormatScanner::kMaxFields)
            std::abort();
        int64_t a = 0;
        int32_t b = 0;
        int16_t c = 0;
        int8_t d = 0;
        double e = 0;
        float f = 0;
        scanner.GetInt64(a).GetInteger(b).GetInt16(c).GetInt8(d).GetDouble(e).GetFloat(f);
        for (int32_t i = -1; i <= YFormatScanner::kMaxFields; ++i)
            scanner.GetField(i);
        return false;
    }
    catch (const YException& error)
    {
        if (!IsTemplateError(error))
            std::abort();
        return true;
    }
}

// "{0}" "{1}" ... between separators taken from the input's bytes, each distinct and free of
// digits, signs, braces and the "," a number may hold; the values come from the input too.
void CheckIntegersScanBack(const uint8_t* data, size_t size)
{
    YString formatTemplate;
    std::vector<int32_t> values;
    for (size_t i = 0; i + 4 < size && values.size() < 8; i += 5)
    {
        const char16_t separator = static_cast<char16_t>(u'a' + values.size());
        formatTemplate.Append(separator);
        formatTemplate.Append(u'{');
        formatTemplate.Append(YString::FromInteger(static_cast<int64_t>(values.size())).GetRef());
        formatTemplate.Append(u'}');
        values.push_back(
            static_cast<int32_t>(data[i + 1] | data[i + 2] << 8 | data[i + 3] << 16 | data[i + 4] << 24));
    }
    formatTemplate.Append(u'z');
    YFormatter formatter(formatTemplate);
    for (const int32_t value : values)
        formatter.AddInteger(value);
    YFormatScanner scanner(formatTemplate, formatter.GetResult());
    for (const int32_t value : values)
    {
        int32_t read = value ^ 1;
        scanner.GetInteger(read);
        if (read != value)
            std::abort();
    }
}

void Seeds(fuzz::SeedWriter& seeds)
{
    seeds.Add(fuzz::JoinTexts({"{0:04}-{1:02}-{2:02}", "2024-01-29", "Hall"}));
    seeds.Add(fuzz::JoinTexts({"{+0.2} dB {1:x} {{x}} {2: 5}", "+3,50 dB ff {x} 12", "v"}));
    seeds.Add(fuzz::JoinTexts({"Could not create plugin {0}.", "Could not create plugin Plate.", ""}));
}

} // namespace

CORVALE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<YString> texts = fuzz::SplitTexts(data, size, 3);
    if (Format(texts[0], texts[2]) != Scan(texts[0], texts[1]))
        std::abort();
    CheckIntegersScanBack(data, size);
    return 0;
}
