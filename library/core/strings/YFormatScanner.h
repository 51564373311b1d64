#pragma once

#include "core/strings/YFormatter.h"
#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

// Reads values back out of a text written with a format template ("{0:04}-{1:02}-{2:02}" over
// "2024-01-29" gives the fields "2024", "01" and "29"), for the date and time texts and other
// fixed text forms. A scanner is a short-lived value owned by the one thread that builds it.
//
// Scanning is forgiving: it stops quietly at the first mismatch between template and input and
// keeps the fields found up to there. Each Get call reads the next field in index order; a field
// that was not found leaves the caller's variable unchanged, so callers set defaults first.
class YFormatScanner
{
public:
    static constexpr int kMaxFields = 32;

    // The placeholder flags, as the format engine reads them.
    enum : uint8_t
    {
        kFlagHexadecimal = YFormatter::kFlagHexadecimal,
        kFlagForcedSign = YFormatter::kFlagForcedSign,
    };

    // Scans the input at once. Throws YException "Formatting string ends in an argument
    // specification." when the template ends inside a placeholder, wherever the scan stopped.
    YFormatScanner(const YString& formatTemplate, const YString& input);
    YFormatScanner(const char* formatTemplate, const YString& input);

    // Integer reads take an optional "-" and decimal digits (hexadecimal digits for a field
    // marked "x"), wrapping in the target's width. GetInteger, GetInt16 and GetInt8 store 0 for a
    // field without a sign or digit at its start and end the reading there; GetInt64 stores 0 and
    // moves on.
    YFormatScanner& GetInt64(int64_t& value);
    YFormatScanner& GetInteger(int32_t& value);
    YFormatScanner& GetInt16(int16_t& value);
    YFormatScanner& GetInt8(int8_t& value);
    // The number at the field's start ("," accepted as the decimal point), 0 without one.
    YFormatScanner& GetDouble(double& value);
    YFormatScanner& GetFloat(float& value);

    // The text found for a placeholder index (empty when none was found or out of range).
    const YString& GetField(int32_t index) const;
    uint8_t GetFieldFlags(int32_t index) const;
    // Placeholders met before the scan stopped; the reads stop there.
    int32_t GetCount() const { return count; }
    // Highest placeholder index met plus one.
    int32_t GetMaxIndex() const { return maxIndex; }

private:
    struct Field
    {
        YString text;
        uint8_t flags = 0;
    };

    void Scan(const YString& formatTemplate);
    // The field that the next read takes, or nullptr when the reading is over.
    const Field* GetNextField() const;
    // GetInteger, GetInt16 and GetInt8: a field without a sign or digit ends the reading.
    template <typename T> YFormatScanner& GetStrictInteger(T& value);

    Field fields[kMaxFields];
    YString input;
    int32_t count = 0;
    int32_t maxIndex = 0;
    int32_t next = 0;
};

// Two numbers written "x,y" or, when the comma form does not give two fields, "x;y" (the pair
// texts of window state, editor sizes and definitions). A number not found leaves its variable
// unchanged.
void ScanNumberPair(const YString& text, double& first, double& second);

} // namespace corvale
