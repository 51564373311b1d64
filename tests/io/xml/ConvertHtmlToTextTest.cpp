#include "io/xml/ConvertHtmlToText.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace
{

TEST(ConvertHtmlToTextTest, MarkUpBecomesPlainText)
{
    struct Case
    {
        const char* in;
        const char16_t* out;
    };
    const Case cases[] = {
        {"a<BR>b<i>c</i>&amp;amp;d", u"a\nbc&amp;d"},
        {"x&nbsp;y", u"x y"},
        {"x&NBSP;y", u"x y"},
        {"one<br />two<Br/>three<br>four", u"one\ntwo\nthree\nfour"},
        // A "<" without a later ">" stays; a stray ">" goes.
        {"a < b", u"a < b"},
        {"a > b", u"a  b"},
        {"<b>bold</b> &lt;tag&gt;", u"bold <tag>"},
        // Tags are removed from the left, so the rest of an unclosed one is kept.
        {"1<2<3>4", u"14"},
        {"", u""},
        {"plain", u"plain"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        YString text(c.in);
        ConvertHtmlToText(text);
        EXPECT_EQ(text, YString(c.out));
    }
}

} // namespace
} // namespace corvale
