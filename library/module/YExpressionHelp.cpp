/*
 * Supplies the help text for the expression language as one marked-up string, preferring the text
 * that the shared resources hold and falling back to a reference compiled in here.
 */
#include "module/YExpressionHelp.h"

#include "module/YSharedResources.h"

namespace corvale
{

// The adjacent literals join into a single string with nothing put between them, so a piece that
// ends in mid-sentence must carry its own trailing space. Tags are part of the text, so operator
// characters that would read as markup are written as entities: a &lt;= b stands for a <= b. The
// pointer is set from a literal, a constant initialization, so it is valid even while other static
// objects are being constructed.
const char* const YExpressionHelp::kBuiltInReference =
    "<b>Expressions</b><p>"
    "An expression computes one number from numbers, constants, variables, operators and functions. "
    "Names may be written in upper or lower case; spaces are ignored. A result that is not a finite "
    "number (for example <value>inv(0)</value>) counts as 0.<p>"
    "<b>Constants</b>: <value>pi</value>, <value>e</value>, <value>ln2</value>, <value>sqrt2</value>. "
    "Numbers may carry a fraction and an exponent, as in <value>0.5</value> or <value>1e-3</value>.<p>"
    "<b>Operators</b>, from the tightest binding to the loosest: <value>-a</value> (negation) and "
    "<value>!a</value> (not); <value>a ^ b</value> (power) and <value>a % b</value> (remainder); "
    "<value>a * b</value> and <value>a / b</value>; <value>a + b</value> and <value>a - b</value>; the "
    "comparisons <value>a == b</value>, <value>a != b</value>, <value>a &lt; b</value>, "
    "<value>a &lt;= b</value>, <value>a &gt; b</value>, <value>a &gt;= b</value>; the logical "
    "<value>a &amp;&amp; b</value> (and), <value>a || b</value> (or) and <value>a ^^ b</value> (exclusive "
    "or); and the choice <value>c ? a : b</value> (a when c is true, else b). Parentheses group. A "
    "comparison or logical operator gives 1 for true and 0 for false; any value other than 0 counts as "
    "true.<p>"
    "<b>Functions</b>:<br>"
    "<value>max(a, b)</value>, <value>min(a, b)</value>: the larger, the smaller value.<br>"
    "<value>limit(x, lo, hi)</value>: x kept between lo and hi.<br>"
    "<value>to01(x, lo, hi)</value>, <value>tom11(x, lo, hi)</value>: the position of x in the range lo..hi "
    "as 0..1, as -1..1.<br>"
    "<value>from01(p, lo, hi)</value>, <value>fromm11(p, lo, hi)</value>: the value at position p (0..1, "
    "-1..1) of the range lo..hi.<br>"
    "<value>sqrt(x)</value>, <value>sqr(x)</value>, <value>abs(x)</value>, <value>sgn(x)</value>, "
    "<value>inv(x)</value> (1 / x).<br>"
    "<value>exp(x)</value>, <value>ln(x)</value>, <value>log10(x)</value>, <value>log(x, base)</value>.<br>"
    "<value>sin(x)</value>, <value>cos(x)</value>, <value>tan(x)</value>, <value>asin(x)</value>, "
    "<value>acos(x)</value>, <value>atan(x)</value>, <value>sinh(x)</value>, <value>cosh(x)</value>, "
    "<value>tanh(x)</value> (angles in radians).<br>"
    "<value>floor(x)</value>, <value>ceil(x)</value>, <value>round(x)</value>.<br>"
    "<value>rand(x)</value>: a random value from 0 up to x.<br>"
    "<value>todb(x)</value>, <value>fromdb(x)</value>: a gain factor in decibels and back.<br>"
    "<value>f01(x)</value>, <value>ffrom01(x)</value>: a frequency of 20 Hz to 20 kHz as a logarithmic "
    "position 0..1 and back.<p>";

YString YExpressionHelp::GetText()
{
    // The lookup runs again on every call and nothing is cached here, so a call works with
    // whatever the resources return at that moment.
    YString text = YSharedResources::Get().GetText(YTextRef("F_Expressions"));
    // Only an empty result selects the fallback; a text of even one space is returned as it is.
    // The two sources are not merged, so a resource text has to be complete by itself.
    return text.IsEmpty() ? YString(kBuiltInReference) : text;
}

} // namespace corvale
