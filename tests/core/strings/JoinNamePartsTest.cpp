#include "core/strings/JoinNameParts.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace
{

TEST(JoinNamePartsTest, JoinsWithOneSeparator)
{
    struct Case
    {
        const char* first;
        const char* second;
        const char16_t* joined;
    };
    const Case cases[] = {
        {"Reverb", "Size", u"Reverb - Size"},
        {"Band 1 - ", "Gain", u"Band 1 - Gain"},
        {"Band 1 -", "Gain", u"Band 1 - - Gain"},
        {"", "Gain", u"Gain"},
        {"Band 1", "", u"Band 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(JoinNameParts(c.first, c.second).ToU16String(), c.joined);
    }
}

} // namespace
} // namespace corvale
