/*
 * Feeds texts to ParseAlgorithm and checks the resulting tree, or the message and offset of the
 * exception. Parse is the short form for texts whose error offset does not matter, while Is and
 * AsSerial look at the node types and children that come back. The tests move from grammar and
 * repeats to argument texts, error reports, size limits and the remaining keywords. Where the
 * effect of an argument matters, a TreeFixture is built instead and its latency is read.
 */
#include "reverb/ReverbTestSupport.h"

#include "core/YException.h"
#include "reverb/feedback/YCombNode.h"
#include "reverb/feedback/YDelayNode.h"
#include "reverb/feedback/YFDNNode.h"
#include "reverb/tone/YFilterNode.h"
#include "reverb/modulation/YModulationNode.h"
#include "reverb/feedback/YNestedCombNode.h"
#include "reverb/nodes/YSerialNode.h"
#include "reverb/nodes/YStereoNode.h"
#include "reverb/modulation/YVibratoNode.h"

#include <string>

using namespace corvale;
using corvale::test::TreeFixture;

namespace
{

// The count is what a '#' in the text stands for, so "#comb" with 7 makes seven combs. It has no
// effect on texts without '#'.
std::unique_ptr<YAlgorithmNode> Parse(const char* text, int32_t count = 4)
{
    return ParseAlgorithm(YString(text), count);
}

template <typename Node>
bool Is(YAlgorithmNode* node)
{
    // The typeid comparison demands the exact class, because a dynamic_cast alone also accepts
    // derived ones: a YParallelNode passes as a YSerialNode. The null test must come first, since
    // typeid on a dereferenced null pointer throws.
    return dynamic_cast<Node*>(node) != nullptr && typeid(*node) == typeid(Node);
}

YSerialNode* AsSerial(YAlgorithmNode* node)
{
    return dynamic_cast<YSerialNode*>(node);
}

} // namespace

TEST(YAlgorithmParser, EmptyTextsGiveNoTree)
{
    EXPECT_EQ(Parse(""), nullptr);
    EXPECT_EQ(Parse(" \t\r\n "), nullptr);
}

TEST(YAlgorithmParser, BuildsTreesFromItemsGroupsAndRepeats)
{
    // A lone item is itself the root, with no serial group around it. Case does not matter, and
    // spaces are dropped even inside a name.
    EXPECT_TRUE(Is<YCombNode>(Parse("comb").get()));
    for (const char* text : {"COMB", "Comb", "c", " c o m b "})
        EXPECT_TRUE(Is<YCombNode>(Parse(text).get())) << text;

    // Five spellings of the same tree. The separator may be missing after a closing parenthesis,
    // empty items are skipped, and brackets around the whole text add no extra level.
    for (const char* text : {"comb;delay", "comb;\n delay", "comb(0.5)delay(3)", "[comb;delay]", ";;comb;;delay;"})
    {
        SCOPED_TRACE(text);
        auto root = Parse(text);
        YSerialNode* serial = AsSerial(root.get());
        ASSERT_TRUE(serial && Is<YSerialNode>(serial));
        ASSERT_EQ(serial->GetChildCount(), 2);
        EXPECT_TRUE(Is<YCombNode>(serial->GetChild(0)));
        EXPECT_TRUE(Is<YDelayNode>(serial->GetChild(1)));
    }

    auto four = Parse("4comb");
    ASSERT_EQ(AsSerial(four.get())->GetChildCount(), 4);
    auto counted = Parse("#comb", 7);
    ASSERT_EQ(AsSerial(counted.get())->GetChildCount(), 7);

    // Every repetition gets its own copy of the child list.
    auto groups = Parse("p[2[comb;delay]]");
    YSerialNode* parallel = AsSerial(groups.get());
    ASSERT_TRUE(Is<YParallelNode>(parallel));
    ASSERT_EQ(parallel->GetChildCount(), 2);
    YSerialNode* first = AsSerial(parallel->GetChild(0));
    YSerialNode* second = AsSerial(parallel->GetChild(1));
    ASSERT_TRUE(first && second);
    // Two separate nodes are required, since each parent owns its children and a shared list could
    // not belong to both groups.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetChildCount(), 2);
    EXPECT_EQ(second->GetChildCount(), 2);
    EXPECT_NE(first->GetChild(0), second->GetChild(0));

    // A ']' ends the top level; an empty child list is a node without children; a count of 0
    // consumes the node and its arguments, and a following list is an unnamed group.
    auto cut = Parse("comb]delay");
    // The root is a serial node here although one child remains, and the delay after the bracket
    // is dropped without an error.
    ASSERT_EQ(AsSerial(cut.get())->GetChildCount(), 1);
    EXPECT_TRUE(Is<YCombNNode>(Parse("combn[]").get()));
    auto zero = Parse("s[0comb(0.5)[delay]]");
    YSerialNode* holder = AsSerial(zero.get());
    // The comb is gone, and the list that followed it survives as a serial group holding the
    // delay.
    ASSERT_EQ(holder->GetChildCount(), 1);
    ASSERT_TRUE(Is<YSerialNode>(holder->GetChild(0)));
    EXPECT_TRUE(Is<YDelayNode>(AsSerial(holder->GetChild(0))->GetChild(0)));
}

TEST(YAlgorithmParser, ArgumentTextsReachTheNode)
{
    // Nested parentheses stay in the argument; an unclosed one takes the rest of the text.
    TreeFixture fixed("delay(1(0)0)");
    EXPECT_EQ(fixed.root->GetLatency(0), 48); // "1(0)0" reads as 1 ms
    // The argument text is "10;x]]", so the brackets are swallowed and s is never closed, yet no
    // error is raised. The delay reads 10 ms, which is 480 samples at 48 kHz.
    TreeFixture open("s[delay(10;x]]");
    EXPECT_EQ(open.root->GetLatency(0), 480);
}

TEST(YAlgorithmParser, ReportsMalformedTextsWithTheirOffset)
{
    struct Case
    {
        const char* text;
        const char* message;
        int32_t offset;
    };
    // Offsets count from zero in the text as written, spaces included: in "s[ Vibrat ]" the name
    // starts at 3. An unexpected end reports the text length, so "s[2 " gives 4. A refused child
    // is reported at the child's position, not its parent's.
    const Case cases[] = {
        {";2comb", "Incorrect algorithm - multiply without parent processor.", 1},
        {"s[101comb]", "Count above 100 cannot be accepted.", 2},
        {"3", "Unexpected end of the algorithm.", 1},
        {"s[2 ", "Unexpected end of the algorithm.", 4},
        {"comb)", "Incorrect algorithm definition at ')'.", 4},
        {"comb;  ?x", "Incorrect algorithm definition at '?x'.", 7},
        {"comb2", "Unknown processor 'comb2'.", 0},
        {"s[ Vibrat ]", "Unknown processor 'Vibrat'.", 3},
        {"delay[comb]", "Could not add 'comb', parent doesn't accept subprocessors.", 6},
        {"reverb[l]", "Could not add 'l', parent doesn't accept subprocessors.", 7},
        {"s[fdn4d[comb]]", "Could not add 'comb', parent doesn't accept subprocessors.", 8},
        {"fdn 8", "Unknown processor 'fdn8'.", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A start value that no case expects, so an offset left unset is noticed.
        int32_t offset = 99;
        try
        {
            ParseAlgorithm(YString(c.text), 4, &offset);
            // Without this line a text that parses without an exception would pass the test
            // unnoticed.
            ADD_FAILURE() << "no error";
        }
        catch (const YException& e)
        {
            EXPECT_EQ(e.GetMessage(), c.message);
            EXPECT_EQ(e.GetCode(), 0);
            EXPECT_TRUE(e.GetContext().IsEmpty());
            EXPECT_EQ(offset, c.offset);
        }
    }
    // 100 is still accepted, which together with the 101 above fixes the limit from both sides.
    EXPECT_NO_THROW(Parse("s[100comb]"));
}

TEST(YAlgorithmParser, LimitsNestingAndNodeCount)
{
    // nested(2) gives "[[comb]]".
    auto nested = [](int32_t depth) {
        return std::string(static_cast<size_t>(depth), '[') + "comb" + std::string(static_cast<size_t>(depth), ']');
    };
    EXPECT_NO_THROW(Parse(nested(kMaxAlgorithmNesting).c_str()));
    int32_t offset = -1;
    try
    {
        ParseAlgorithm(YString(nested(kMaxAlgorithmNesting + 1).c_str()), 4, &offset);
        ADD_FAILURE() << "no error";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(e.GetMessage(), "Nesting deeper than 32 levels cannot be accepted.");
        // With 32 levels allowed, the accepted brackets sit at offsets 0 to 31, so the first one
        // too many is at 32, the value of the constant itself.
        EXPECT_EQ(offset, kMaxAlgorithmNesting);
    }

    // 4096 nodes are accepted (64 groups of 63 combs plus the groups), one more is not.
    EXPECT_NO_THROW(Parse("64[63comb]"));
    try
    {
        Parse("64[63comb];d");
        ADD_FAILURE() << "no error";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(e.GetMessage(), "More than 4096 processors cannot be accepted.");
    }
    // Repeats multiply quickly; the limit stops the parse long before a million nodes exist.
    EXPECT_THROW(Parse("100[100[100[comb]]]"), YException);
}

TEST(YAlgorithmParser, NetworkFilterModulationAndStereoKeywords)
{
    // The null pointer carries a type for decltype and is not dereferenced. As the cast also
    // accepts derived classes, this check is looser than Is.
    const auto is = [](const char* text, auto* type) {
        SCOPED_TRACE(text);
        const auto node = Parse(text);
        EXPECT_NE(dynamic_cast<decltype(type)>(node.get()), nullptr);
    };
    is("fdn(8)", static_cast<YFDNNode*>(nullptr));
    is("XFDN", static_cast<YXFDNNode*>(nullptr));
    is("f", static_cast<YFilterNode*>(nullptr));
    is("filter(100)", static_cast<YFilterNode*>(nullptr));
    is("fl", static_cast<YFilterLNode*>(nullptr));
    is("filterh", static_cast<YFilterHNode*>(nullptr));
    is("fa", static_cast<YFilterANode*>(nullptr));
    is("fam", static_cast<YFilterAModNode*>(nullptr));
    is("filteramod", static_cast<YFilterAModNode*>(nullptr));
    is("v", static_cast<YVibratoNode*>(nullptr));
    is("vibrato(2;1)", static_cast<YVibratoNode*>(nullptr));
    is("swap", static_cast<YSwapNode*>(nullptr));
    is("mono", static_cast<YMonoNode*>(nullptr));
    is("lrtoms", static_cast<YLRToMSNode*>(nullptr));
    is("mstolr", static_cast<YMSToLRNode*>(nullptr));
    is("widening(1)", static_cast<YWideningNode*>(nullptr));
    is("tremolo", static_cast<YTremoloNode*>(nullptr));
    is("autopan", static_cast<YAutopanNode*>(nullptr));
    is("mul[noise]", static_cast<YMulNode*>(nullptr));
    is("noise", static_cast<YNoiseNode*>(nullptr));
    // The networks take their inserts; the leaves refuse children.
    EXPECT_NO_THROW(Parse("fdn(4)[f(2000);f(3000)]"));
    for (const char* text : {"f[d]", "v[d]", "swap[d]", "tremolo[d]", "noise[d]"})
        EXPECT_THROW(Parse(text), YException) << text;
}
