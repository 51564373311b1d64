// Property: a date-time text either parses or raises "Invalid datetime format."; a parsed time
// stamp whose fields are in range writes as text that parses back to the same date and time,
// and its timestamp gives back the same fields.

#include "core/strings/YBuffer.h"
#include "core/values/YDateTime.h"
#include "core/YException.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace corvale;

namespace
{

int32_t DaysInMonth(int32_t year, int32_t month)
{
    constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && YDateTime::IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool InRange(const YDateTime& stamp)
{
    return stamp.year >= 1 && stamp.month >= 1 && stamp.month <= 12 && stamp.day >= 1 &&
           stamp.day <= DaysInMonth(stamp.year, stamp.month) && stamp.hour >= 0 && stamp.hour <= 23 &&
           stamp.minute >= 0 && stamp.minute <= 59 && stamp.second >= 0 && stamp.second <= 59;
}

void Seeds(fuzz::SeedWriter& seeds)
{
    const YBuffer written = CopyToAnsi(YDateTime(2024, 1, 29, 12, 5, 9).ToString(), false);
    seeds.Add(fuzz::JoinTexts({std::string_view(reinterpret_cast<const char*>(written.GetData()),
                                                static_cast<size_t>(written.GetSize()))}));
    seeds.Add(fuzz::JoinTexts({"  0001-01-01 00:00:00  "}));
    seeds.Add(fuzz::JoinTexts({"32767-12-31 23:59:59.999999"}));
}

} // namespace

CORVALE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const YString text = fuzz::SplitTexts(data, size, 1)[0];
    YDateTime::ParseTime(text);
    YDateTime::ParseDate(text);
    YDateTime stamp;
    try
    {
        stamp = YDateTime::Parse(text);
    }
    catch (const YException& error)
    {
        if (!(error.GetMessage() == "Invalid datetime format."))
            std::abort();
        return 0;
    }
    stamp.GetTimestamp();
    if (!InRange(stamp))
        return 0;

    YDateTime again = YDateTime::Parse(stamp.ToString());
    stamp.microsecond = 0;
    if (!(again == stamp))
        std::abort();

    YDateTime fromSeconds;
    fromSeconds.SetFromSeconds(stamp.GetTimestamp() / YDateTime::kMicrosecondsPerSecond);
    if (!(fromSeconds == stamp))
        std::abort();
    return 0;
}
