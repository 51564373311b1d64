/*
 * Turns a link's expression text into a tree and runs that tree for an input. Compile normalises
 * the text, collects the references that start with "p" or "mp", binds them and "x" as variables
 * by address, and then builds the tree. Evaluate writes x and walks the tree, so the reference
 * values must have been refreshed beforehand.
 */
#include "plugin/multiparameters/YLinkExpression.h"

#include <string>

namespace corvale
{

namespace
{

// Reads an optional "-" and decimal digits from the start of up to 4 characters at position;
// answers how many characters were used (0: no number).
int32_t ReadReferenceNumber(const std::u16string& text, size_t position, int32_t& number)
{
    // Four characters count, the sign included: "12345" gives 1234 with 4 used, "-12" gives -12
    // with 3 used.
    const size_t end = std::min(text.size(), position + 4);
    size_t at = position;
    bool negative = false;
    if (at < end && text[at] == u'-')
    {
        negative = true;
        ++at;
    }
    const size_t digitsStart = at;
    int32_t value = 0;
    while (at < end && text[at] >= u'0' && text[at] <= u'9')
        value = value * 10 + int32_t(text[at++] - u'0');
    // A lone "-" is no number, and number keeps what the caller had in it.
    if (at == digitsStart)
        return 0;
    number = negative ? -value : value;
    return int32_t(at - position);
}

} // namespace

bool YLinkExpression::NeedsCompile(const YString& text) const noexcept
{
    return CompareNoCase(text.GetRef(), compiledText.GetRef()) != 0;
}

void YLinkExpression::Compile(const YString& text)
{
    std::u16string work = text.ToU16String();
    size_t first = 0;
    while (first < work.size() && work[first] <= 32)
        ++first;
    size_t last = work.size();
    while (last > first && work[last - 1] <= 32)
        --last;
    work = work.substr(first, last - first);
    for (char16_t& unit : work)
        if (unit >= u'A' && unit <= u'Z')
            unit = char16_t(unit - u'A' + u'a');

    // From here on the old tree no longer fits the variables.
    root.reset();
    invalid = true;
    variables.Clear();
    references.clear();
    if (work == u"x")
    {
        compiledText = text;
        return;
    }

    for (size_t position = work.find(u'p'); position != std::u16string::npos; position = work.find(u'p', position))
    {
        int32_t number = 0;
        const int32_t used = ReadReferenceNumber(work, position + 1, number);
        YReference reference;
        // In "mp2" the "p" is at 1 and follows an "m": kind 1, start 0, length 3, index 1. A plain
        // "p2" has kind 0 and length 2.
        reference.kind = position > 0 && work[position - 1] == u'm' ? 1 : 0;
        reference.index = used > 0 ? number - 1 : -1;
        reference.start = int32_t(position) - reference.kind;
        reference.length = used + reference.kind + 1;
        bool known = false;
        for (const YReference& other : references)
            known = known || (other.index == reference.index && other.kind == reference.kind);
        // A repeated reference shares the first one's record, so its name is bound once.
        if (!known)
            references.push_back(reference);
        position += 1 + size_t(used);
    }

    const YString lowered(std::u16string_view(work.data(), work.size()));
    // The variables keep addresses of values inside the references vector. They are taken only now
    // that the vector has its final size, since another push_back could move the records.
    variables.Reserve(int32_t(references.size()) + 1);
    variables.AddReference(YString("x"), &x);
    for (const YReference& reference : references)
        variables.AddReference(lowered.Mid(reference.start, reference.length), &reference.value);

    root = YExpression::Compile(lowered, variables);
    invalid = false;
    compiledText = text;
}

double YLinkExpression::Evaluate(double input) noexcept
{
    // Without a usable tree the input passes through unchanged.
    if (!IsValid())
        return input;
    x = input;
    return YExpression::Evaluate(*root, variables);
}

} // namespace corvale
