/*
 * Turns a multiparameter's value into display text through a compiled template, and a typed text
 * back into a value through an inverse expression. Format has Build split a changed template into
 * literal text and expression trees, then evaluates the trees and inserts their results into a
 * copy of the literal text. Parse reads a number from the text and passes it through the inverse
 * tree when there is one. Trees and source texts stay cached between calls, and each direction
 * fills its own variables before it evaluates.
 */
#include "plugin/multiparameters/YValueExpression.h"

#include "core/YException.h"
#include "core/values/YValueText.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/multiparameters/YMultiParameter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace corvale
{
namespace
{

// Indexed by kind, so the order must match the cases of FormatKind. Kind 0, the plain number, has
// no name to match.
constexpr std::array<const char*, YValueExpression::kKindCount> kKindNames = {
    "", "percents", "volume", "panorama", "time", "phase", "frequency", "note", "cents", "noteandcents"};

// The position of the unit in the text from start on, or -1.
int32_t FindUnit(const YString& text, char16_t unit, int32_t start)
{
    for (int32_t i = std::max(start, 0); i < text.GetLength(); ++i)
    {
        if (text.GetAt(i) == unit)
            return i;
    }
    return -1;
}

// A format of digits and "-" only (not empty).
bool IsDecimalsFormat(const YString& format)
{
    if (format.IsEmpty())
        return false;
    for (int32_t i = 0; i < format.GetLength(); ++i)
    {
        const char16_t c = format.GetAt(i);
        // A minus sign passes too, so "-3" is read as a number and the clamp in Build turns it
        // into 0 decimals.
        if (!((c >= u'0' && c <= u'9') || c == u'-'))
            return false;
    }
    return true;
}

double SampleRateOf(const YMultiParameter& multiParameter)
{
    const YAudioPlugin* plugin = multiParameter.GetPlugin();
    // Without a plug-in, SR is 0 in the expressions.
    return plugin != nullptr ? plugin->GetProcessingSampleRate() : 0.0;
}

} // namespace

YValueExpression::YValueExpression()
{
    // x goes in before SR in both sets, because Format and Parse reach the cells by index: 0 for
    // x, 1 for SR.
    variables.Add(YString::Literal("x"), 0.0);
    variables.Add(YString::Literal("SR"), 0.0);
    inverseVariables.Add(YString::Literal("x"), 0.0);
    inverseVariables.Add(YString::Literal("SR"), 0.0);
}

YValueExpression::~YValueExpression() { DeleteParts(); }

void YValueExpression::ClearParts(bool forgetOnly, bool freeStorage)
{
    // The trees must be released before the clear, which destroys the parts and would delete the
    // trees with them.
    if (forgetOnly)
    {
        // The caller took the trees over.
        for (YValueExpressionPart& part : parts)
            static_cast<void>(part.tree.release());
    }
    parts.clear();
    if (freeStorage)
        parts.shrink_to_fit();
}

// Cuts each braced expression out of the text and notes where it stood. "Size {x*100;0} m" leaves
// "Size  m" and one part at position 5 with expression "x*100" and 0 decimals. Parts are appended,
// so the caller empties the list first, and also after an exception, which can leave earlier parts
// behind.
void YValueExpression::Build(const YString& text)
{
    YString rest = text;
    int32_t at = 0;
    while (true)
    {
        const int32_t open = FindUnit(rest, u'{', at);
        if (open < 0)
            break;
        // The search starts at the opening brace, so a "}" standing before it stays literal text.
        const int32_t close = FindUnit(rest, u'}', open);
        if (close < 0)
            throw YException(YString::Literal("Missing '}'"));
        YString inner = rest.Mid(open + 1, close - open - 1);
        rest.Delete(open, close - open + 1);
        // The text behind the cut has moved up to this index, so the next search starts here.
        // Positions therefore count in the text without braces.
        at = open;

        YValueExpressionPart part;
        part.position = open;
        const int32_t semicolon = FindUnit(inner, u';', 0);
        if (semicolon >= 0)
        {
            const YString format = inner.Mid(semicolon + 1, inner.GetLength() - semicolon - 1);
            inner = inner.Left(semicolon);
            // "{x;}" asks for 0 decimals, whereas "{x}" has no format at all and keeps the part's
            // default of 2.
            if (format.IsEmpty())
            {
                part.decimals = 0;
            }
            else if (IsDecimalsFormat(format))
            {
                // Held to the range before it is narrowed to 32 bits: "12" gives 10 decimals.
                part.decimals = int32_t(std::clamp<int64_t>(int64_t(format.ToDouble()), 0, 10));
            }
            else
            {
                // A name that matches none leaves kind 0, so the value is written as a plain
                // number with 2 decimals.
                for (int32_t kind = 1; kind < kKindCount; ++kind)
                {
                    if (CompareNoCase(format.GetRef(), YTextRef::FromBytes(kKindNames[size_t(kind)])) == 0)
                        part.kind = kind;
                }
            }
        }
        part.tree = YExpression::Compile(inner, variables);
        parts.push_back(std::move(part));
    }
    // Format inserts from the end of the text backwards, so that an insertion does not shift the
    // positions still to come. In "{x} {SR}" the positions are 0 and 1: filling 1 first leaves 0
    // valid. Neighbours such as "{x}{SR}" share position 0 and still come out in order, since the
    // later one goes in first.
    std::reverse(parts.begin(), parts.end());
    literalText = rest;
}

YString YValueExpression::FormatKind(double w, int32_t kind, int32_t decimals)
{
    switch (kind)
    {
    case 1:
        return FormatPercent(w);
    case 2:
        return FormatDecibels(w);
    case 3:
        return FormatPanorama(w);
    case 4:
        return FormatMilliseconds(w);
    case 5:
        return FormatPhase(w);
    case 6:
        return FormatFrequency(w);
    case 7:
        // The three note kinds raise the value to at least 1, so zero and negative results do not
        // reach the note formatting. The decimals count for the plain number only.
        return FormatNoteName(std::max(w, 1.0));
    case 8:
        return FormatCents(std::max(w, 1.0));
    case 9:
        return FormatNoteWithCents(std::max(w, 1.0));
    default:
        return YString::FromDouble(w, decimals);
    }
}

YString YValueExpression::Format(const YMultiParameter& multiParameter, double x)
{
    const YString& text = multiParameter.vmExpression;
    if (CompareNoCase(text.GetRef(), cachedTemplate.GetRef()) != 0)
    {
        // The template is kept even when it fails, so that the same fault is not compiled again.
        cachedTemplate = text;
        // Build appends, so the parts of the previous template have to go first.
        DeleteParts();
        try
        {
            Build(text);
        }
        catch (const YException& exception)
        {
            // Parts compiled before the fault would otherwise be inserted into the error message.
            DeleteParts();
            literalText = exception.GetMessage();
        }
    }
    // Covers a template without braces as well as a failed one, whose literal text is the error
    // message.
    if (parts.empty())
        return literalText;
    variables.GetCell(0).value = x;
    variables.GetCell(1).value = SampleRateOf(multiParameter);
    YString result = literalText;
    for (const YValueExpressionPart& part : parts)
    {
        const double w = YExpression::Evaluate(*part.tree, variables);
        result.Insert(std::min(part.position, result.GetLength()), FormatKind(w, part.kind, part.decimals).GetRef());
    }
    return result;
}

double YValueExpression::Parse(const YMultiParameter& multiParameter, const YString& text)
{
    const YString& inverse = multiParameter.vmExpressionToValue;
    if (CompareNoCase(inverse.GetRef(), cachedInverseText.GetRef()) != 0)
    {
        // Remembered before compiling, so that a faulty inverse is tried once and not at each
        // call.
        cachedInverseText = inverse;
        inverseTree.reset();
        try
        {
            inverseTree = YExpression::Compile(inverse, inverseVariables);
        }
        catch (const YException&)
        {
            inverseTree.reset();
        }
    }
    // A text without a number is no value: NaN, which the callers refuse.
    const double typed = ParseNumberText(text);
    // A failed inverse leaves no tree, so the typed number goes back as it is: "50" gives 50.
    if (inverseTree == nullptr || std::isnan(typed))
        return typed;
    inverseVariables.GetCell(0).value = typed;
    inverseVariables.GetCell(1).value = SampleRateOf(multiParameter);
    // With the inverse "x/100", a typed 50 gives 0.5 and a typed 150 is held to 1.
    return std::clamp(YExpression::Evaluate(*inverseTree, inverseVariables), 0.0, 1.0);
}

} // namespace corvale
