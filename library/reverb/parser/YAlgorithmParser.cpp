/*
 * Turns an algorithm text into a tree of nodes by recursive descent. ParseAlgorithm strips the
 * blanks and notes where each kept character came from. AlgorithmParser then reads items made of
 * an optional count, a name, arguments in parentheses and a child list in brackets, all from one
 * shared cursor; Create looks each name up in the keyword table, and ParseLevel calls itself for
 * each child list. An error stores its offset in the parser before it is thrown, and
 * ParseAlgorithm passes that offset on to the caller.
 */
#include "reverb/parser/YAlgorithmParser.h"

#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "reverb/nodes/YAlgorithmBudget.h"
#include "reverb/feedback/YAllpassNode.h"
#include "reverb/feedback/YCircularAllpassNode.h"
#include "reverb/feedback/YCombNode.h"
#include "reverb/convolution/YConvoNoiseNode.h"
#include "reverb/tone/YCrossoverLPNode.h"
#include "reverb/tone/YCrossoverNode.h"
#include "reverb/feedback/YDelayNode.h"
#include "reverb/feedback/YFDN4Node.h"
#include "reverb/feedback/YFDNNode.h"
#include "reverb/tone/YFilterNode.h"
#include "reverb/modulation/YFreqShiftNode.h"
#include "reverb/tone/YLevelNode.h"
#include "reverb/modulation/YModulationNode.h"
#include "reverb/feedback/YNestedCombNode.h"
#include "reverb/modulation/YPitchNode.h"
#include "reverb/parser/YReverbNode.h"
#include "reverb/tone/YSaturationNode.h"
#include "reverb/nodes/YSerialNode.h"
#include "reverb/feedback/YSerialTapFBNode.h"
#include "reverb/convolution/YSpectralNode.h"
#include "reverb/nodes/YStereoNode.h"
#include "reverb/tone/YTransientNode.h"
#include "reverb/modulation/YVibratoNode.h"

namespace corvale
{

namespace
{

using NodeFactory = std::unique_ptr<YAlgorithmNode> (*)();

// Gives every node type a function of the same signature, so that the table can hold plain
// pointers. The type needs a default constructor; its arguments arrive later through SetArguments.
template <typename Node>
std::unique_ptr<YAlgorithmNode> Make()
{
    return std::make_unique<Node>();
}

struct Keyword
{
    const char* name;
    const char* alias; // "" when the keyword has none
    NodeFactory create; // null for node kinds this build does not have yet
};

// Tried in order, alias before name; the first match wins.
const Keyword kKeywords[] = {
    {"serial", "s", &Make<YSerialNode>},
    {"parallel", "p", &Make<YParallelNode>},
    {"parallelw", "pw", &Make<YParallelWNode>},
    {"bypass", "b", &Make<YBypassNode>},
    {"serialtap", "st", &Make<YSerialTapNode>},
    {"serialtapw", "stw", &Make<YSerialTapWNode>},
    {"serialtapfb", "stfb", &Make<YSerialTapFBNode>},
    {"level", "l", &Make<YLevelNode>},
    {"levelc", "lc", &Make<YLevelCNode>},
    {"comb", "c", &Make<YCombNode>},
    {"combb", "cb", &Make<YCombBNode>},
    {"xcomba", "x", &Make<YXCombANode>},
    {"xcombb", "xb", &Make<YXCombBNode>},
    {"combn", "cn", &Make<YCombNNode>},
    {"combnb", "cnb", &Make<YCombNBNode>},
    {"xcombn", "xn", &Make<YXCombNNode>},
    {"xcombnb", "xnb", &Make<YXCombNBNode>},
    {"combni", "cni", &Make<YCombNINode>},
    {"xcombni", "xni", &Make<YXCombNINode>},
    {"allpass", "a", &Make<YAllpassNode>},
    {"allpassn", "an", &Make<YAllpassNNode>},
    {"delay", "d", &Make<YDelayNode>},
    {"crossover", "cross", &Make<YCrossoverNode>},
    {"crossoverlp", "crosslp", &Make<YCrossoverLPNode>},
    {"pitch", "", &Make<YPitchNode>},
    {"freqshift", "", &Make<YFreqShiftNode>},
    {"spectral", "", &Make<YSpectralNode>},
    // Rings and networks of delay lines.
    {"circularcomb", "cc", &Make<YCircularCombNode>},
    {"xcircularcomb", "xc", &Make<YXCircularCombNode>},
    {"circularallpass", "ca", &Make<YCircularAllpassNode>},
    {"fdn4", "", &Make<YFDN4Node>},
    {"fdn4d", "", &Make<YFDN4DNode>},
    {"xfdn4", "", &Make<YXFDN4Node>},
    {"xfdn4d", "", &Make<YXFDN4DNode>},
    {"reverb", "r", &Make<YReverbNode>},
    {"reverbd", "rd", &Make<YReverbDNode>},
    {"reverbp", "rp", &Make<YReverbPNode>},
    {"reverbpd", "rpd", &Make<YReverbPDNode>},

    // Feedback delay networks with random matrices; filter, modulation, channel and stereo nodes;
    // the transient node.
    {"fdn", "", &Make<YFDNNode>},
    {"xfdn", "", &Make<YXFDNNode>},
    {"filter", "f", &Make<YFilterNode>},
    {"filterl", "fl", &Make<YFilterLNode>},
    {"filterh", "fh", &Make<YFilterHNode>},
    {"filtera", "fa", &Make<YFilterANode>},
    {"filteramod", "fam", &Make<YFilterAModNode>},
    {"vibrato", "v", &Make<YVibratoNode>},
    {"swap", "", &Make<YSwapNode>},
    {"mono", "", &Make<YMonoNode>},
    {"lrtoms", "", &Make<YLRToMSNode>},
    {"mstolr", "", &Make<YMSToLRNode>},
    {"widening", "", &Make<YWideningNode>},
    {"tremolo", "", &Make<YTremoloNode>},
    {"autopan", "", &Make<YAutopanNode>},
    {"mul", "", &Make<YMulNode>},
    {"noise", "", &Make<YNoiseNode>},
    {"transient", "", &Make<YTransientNode>},

    // Convolution with generated noise responses.
    {"convonoise", "", &Make<YConvoNoiseNode>},
    // Saturation.
    {"saturation", "sat", &Make<YSaturationNode>},
};

// Compares whole words without regard to case, so "C" finds "c" but "comb" does not find "combn".
// An empty word never matches, which keeps the "" aliases out of the search.
bool MatchesWord(const YString& name, const char* word) noexcept
{
    const YTextRef other(word);
    return other.length > 0 && name.GetLength() == other.length && name.CompareNoCase(0, other, 0, other.length) == 0;
}

bool IsLetter(char16_t unit) noexcept
{
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

bool IsDigit(char16_t unit) noexcept
{
    return unit >= u'0' && unit <= u'9';
}

// Reads one text (already without characters up to code 32) from a cursor. Positions map back
// to the caller's text for error offsets.
class AlgorithmParser
{
public:
    // Keeps references to text and originalIndex, so both must outlive the parser, and
    // originalIndex needs one entry for each character of text.
    AlgorithmParser(const YString& text, const YArray<int32_t>& originalIndex, int32_t originalLength,
                    int32_t repeatCount, int32_t nodeLimit)
        : text(text), originalIndex(originalIndex), originalLength(originalLength), repeatCount(repeatCount),
          nodeLimit(nodeLimit)
    {
    }

    bool AtEnd() const noexcept { return position >= text.GetLength(); }
    // Does no bounds check; callers test AtEnd first.
    char16_t Peek() const noexcept { return text[position]; }

    // With a parent: reads every item of one level into it and answers null. Without: reads one
    // node with its children and answers it, leaving the rest unread.
    std::unique_ptr<YAlgorithmNode> ParseLevel(YAlgorithmNode* parent, int32_t depth);

    // Stays -1 until an error is located; ParseAlgorithm reads it after catching the exception.
    int32_t errorOffset = -1;
    int32_t GetCreatedCount() const noexcept { return created; }

private:
    [[noreturn]] void Fail(int32_t at, const YString& message)
    {
        // "comb  ?" is read as "comb?", where the '?' at 4 maps back to 6 in the caller's text. A
        // position at the end has no entry in the table and gives the original length.
        errorOffset = at < text.GetLength() ? originalIndex[at] : originalLength;
        throw YException(YString(), message, 0);
    }
    [[noreturn]] void Fail(int32_t at, const char* format, const YString& value)
    {
        YFormatter formatter(format);
        formatter.AddString(value);
        Fail(at, formatter.GetResult());
    }

    std::unique_ptr<YAlgorithmNode> Create(const YString& name, int32_t at);

    const YString& text;
    const YArray<int32_t>& originalIndex;
    int32_t originalLength;
    int32_t repeatCount;
    int32_t nodeLimit;
    // Shared by all levels of the recursion: a nested ParseLevel leaves it behind its ']' and the
    // outer level reads on from there.
    int32_t position = 0;
    int32_t created = 0;
};

std::unique_ptr<YAlgorithmNode> AlgorithmParser::Create(const YString& name, int32_t at)
{
    NodeFactory factory = nullptr;
    // An item that starts with '[' has no name and makes a plain serial group.
    if (name.IsEmpty())
        factory = &Make<YSerialNode>;
    else
    {
        for (const Keyword& keyword : kKeywords)
        {
            if (MatchesWord(name, keyword.alias) || MatchesWord(name, keyword.name))
            {
                factory = keyword.create;
                break;
            }
        }
    }
    // Reached for a word that is not in the table and equally for an entry whose create is null.
    if (!factory)
        Fail(at, "Unknown processor '{0}'.", name);
    // A caller's limit below the general maximum is tested first and refused through the budget
    // instead of Fail, so the offset has to be stored here by hand.
    if (created >= nodeLimit && nodeLimit < kMaxAlgorithmNodes)
    {
        errorOffset = at < text.GetLength() ? originalIndex[at] : originalLength;
        YAlgorithmBudget::Refuse("too many processors");
    }
    // Tested before the node is made: with 4096 created, the next one is refused. The root that
    // ParseAlgorithm may add is not part of this count.
    if (created >= kMaxAlgorithmNodes)
        Fail(at, YString("More than 4096 processors cannot be accepted."));
    ++created;
    return factory();
}

std::unique_ptr<YAlgorithmNode> AlgorithmParser::ParseLevel(YAlgorithmNode* parent, int32_t depth)
{
    for (;;)
    {
        // The end of the text closes every open list, so "s[c" reads like "s[c]".
        if (AtEnd())
            return nullptr;
        // Separators are skipped wherever an item may start, so "a;;b" reads like "a;b".
        if (Peek() == u';')
        {
            ++position;
            continue;
        }
        if (Peek() == u']')
        {
            ++position;
            return nullptr;
        }

        const int32_t itemStart = position;
        int64_t count = 1;
        bool counted = false;
        if (IsDigit(Peek()))
        {
            count = 0;
            while (!AtEnd() && IsDigit(Peek()))
            {
                // Saturates: anything this large is refused below.
                count = count < 1000000 ? count * 10 + (Peek() - u'0') : count;
                ++position;
            }
            counted = true;
        }
        else if (Peek() == u'#')
        {
            ++position;
            // '#' takes the caller's count, which then has to pass the same checks as a written
            // one.
            count = repeatCount;
            counted = true;
        }
        if (counted)
        {
            // Without a parent only one node can be answered. ParseAlgorithm supplies a root when
            // the text starts with a count, but ";3c" still ends here because its first character
            // is the separator.
            if (!parent && count >= 2)
                Fail(itemStart, YString("Incorrect algorithm - multiply without parent processor."));
            if (count > 100)
                Fail(itemStart, YString("Count above 100 cannot be accepted."));
            if (AtEnd())
                Fail(position, YString("Unexpected end of the algorithm."));
        }

        const int32_t nameStart = position;
        if (Peek() != u'[' && !IsLetter(Peek()))
            Fail(position, "Incorrect algorithm definition at '{0}'.", text.Mid(position, text.GetLength() - position));
        // Digits belong to the name only after its first letter: "3fdn4" is a count of 3 and the
        // name "fdn4".
        while (!AtEnd() && Peek() != u'[' && (IsLetter(Peek()) || (position > nameStart && IsDigit(Peek()))))
            ++position;
        const YString name = text.Mid(nameStart, position - nameStart);

        YString arguments;
        if (!AtEnd() && Peek() == u'(')
        {
            ++position;
            const int32_t start = position;
            int32_t open = 1;
            // Inner parentheses stay part of the arguments: "(a(b)c)" gives "a(b)c". Only the ')'
            // that brings open back to 0 ends the loop, and without one the rest of the text is
            // taken.
            while (!AtEnd())
            {
                if (Peek() == u'(')
                    ++open;
                else if (Peek() == u')' && --open == 0)
                    break;
                ++position;
            }
            arguments = text.Mid(start, position - start);
            if (!AtEnd())
                ++position; // the closing ')'
        }

        // Each repetition makes a node of its own with the same arguments. Nested counts multiply:
        // "10s[10c]" creates 10 + 10 * 10 = 110 nodes, all counted against the node limits.
        for (int64_t repetition = 0; repetition < count; ++repetition)
        {
            std::unique_ptr<YAlgorithmNode> node = Create(name, nameStart);
            if (!arguments.IsEmpty())
                node->SetArguments(arguments);
            // Fetched before AddChild, which may take the node out of the pointer; the child list
            // below still needs it.
            YAlgorithmNode* added = node.get();
            if (parent && !parent->AddChild(node))
                Fail(nameStart, "Could not add '{0}', parent doesn't accept subprocessors.", name);
            if (!AtEnd() && Peek() == u'[')
            {
                // The top level has depth 0 and each open list adds 1. The limit also bounds how
                // deep ParseLevel calls itself.
                if (depth >= kMaxAlgorithmNesting)
                    Fail(position, YString("Nesting deeper than 32 levels cannot be accepted."));
                const int32_t listStart = position;
                ++position;
                // Every repetition reads the same child list; only the last one moves on past it.
                ParseLevel(added, depth + 1);
                // In "2s[a;b]" the first pass goes back to the '[' so that the second group gets
                // its own a and b.
                if (repetition + 1 < count)
                    position = listStart;
            }
            // Without a parent the node is still owned here, and the caller decides what to do
            // with the unread text.
            if (!parent)
                return node;
        }
    }
}

} // namespace

std::unique_ptr<YAlgorithmNode> ParseAlgorithm(YString text, int32_t count, int32_t* errorOffset,
                                               int32_t* nodeCount, int32_t nodeLimit)
{
    if (errorOffset)
        *errorOffset = -1;
    if (nodeCount)
        *nodeCount = 0;
    const int32_t originalLength = text.GetLength();
    YArray<int32_t> originalIndex;
    YString stripped;
    for (int32_t i = 0; i < originalLength; ++i)
    {
        // Blanks vanish inside words as well, so "all pass" reads as "allpass".
        if (text[i] > 32)
        {
            stripped.Append(text[i]);
            originalIndex.Add(i);
        }
    }
    // A text with nothing but blanks is no error: the answer is null, with an offset of -1 and a
    // count of 0.
    if (stripped.IsEmpty())
        return nullptr;

    AlgorithmParser parser(stripped, originalIndex, originalLength, count, nodeLimit);
    try
    {
        std::unique_ptr<YAlgorithmNode> first;
        // A leading count needs a parent to repeat into, so such a text goes straight to the root
        // below.
        if (!IsDigit(stripped[0]) && stripped[0] != u'#')
        {
            first = parser.ParseLevel(nullptr, 0);
            // A single node that uses up the whole text becomes the tree itself, without a serial
            // group around it. "c" gives 1 node, while "c;" leaves a separator unread and gives 2,
            // the root included.
            if (parser.AtEnd())
            {
                if (nodeCount)
                    *nodeCount = parser.GetCreatedCount();
                return first;
            }
        }
        auto root = std::make_unique<YSerialNode>();
        // first is null when the level ended before any node was read.
        if (first)
            root->AddChild(first);
        parser.ParseLevel(root.get(), 0);
        if (nodeCount)
            *nodeCount = parser.GetCreatedCount() + 1;
        return root;
    }
    catch (const YException&)
    {
        // The offset is still -1 if the exception came from a node, for instance from its
        // SetArguments, and not from the parser. The node count stays 0, as it is set only on
        // success.
        if (errorOffset)
            *errorOffset = parser.errorOffset;
        throw;
    }
}

} // namespace corvale
