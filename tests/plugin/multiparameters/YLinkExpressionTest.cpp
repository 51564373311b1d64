/*
 * Tests the formula of a parameter link, from its text to the mapped result. Compile scans the
 * text for references to parameters and multiparameters, makes a variable of each after x, and
 * builds the tree that Evaluate runs with the references' current values. Without a valid tree
 * Evaluate returns x unchanged, so a link with a broken formula still passes its source on.
 * YParameterLink compiles a text when it has changed, and its MapRange places a source value in
 * the target's range.
 */
#include "plugin/ControllerTestSupport.h"
#include "core/YException.h"
#include "core/threads/YScopedLock.h"
#include "plugin/multiparameters/YLinkExpression.h"
#include "plugin/multiparameters/YParameterLink.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace
{

using test::Text;

TEST(YLinkExpressionTest, ReferencesBecomeVariablesAfterX)
{
    YLinkExpression expression;
    expression.Compile(YString("MP1+p2"));
    ASSERT_TRUE(expression.IsValid());
    const auto& references = expression.GetReferences();
    ASSERT_EQ(references.size(), 2u);
    // Kind 1 stands for an "mp" reference and 0 for a "p" one. Index is the written number minus
    // one, and start and length give the place in the text: "MP1" is 0 and 3.
    EXPECT_EQ(references[0].kind, 1);
    EXPECT_EQ(references[0].index, 0);
    EXPECT_EQ(references[0].start, 0);
    EXPECT_EQ(references[0].length, 3);
    EXPECT_EQ(references[1].kind, 0);
    EXPECT_EQ(references[1].index, 1);
    const YStringArray& names = expression.GetVariables().GetNames();
    // Reference i is variable i + 1, because x takes place 0. The names are in small letters
    // whatever the text has.
    ASSERT_EQ(names.Count(), 3);
    EXPECT_EQ(Text(names[0]), "x");
    EXPECT_EQ(Text(names[1]), "mp1");
    EXPECT_EQ(Text(names[2]), "p2");

    // The caller supplies the references' values before evaluating: 0.25 + 0.5 = 0.75. The x of
    // 0.1 plays no part, as the formula doesn't name it.
    expression.GetReferences()[0].value = 0.25;
    expression.GetReferences()[1].value = 0.5;
    EXPECT_DOUBLE_EQ(expression.Evaluate(0.1), 0.75);
    EXPECT_EQ(Text(expression.GetCompiledText()), "MP1+p2");
    // Texts that differ just in letter case count as the same, so no compile is needed.
    EXPECT_FALSE(expression.NeedsCompile(YString("mp1+P2")));
    EXPECT_TRUE(expression.NeedsCompile(YString("mp1+p3")));
}

TEST(YLinkExpressionTest, ScanFindsEveryPOnceAndReadsNumbers)
{
    struct Case
    {
        const char* text;
        size_t references;
        // The number read minus one: a bare "p" reads 0 and gives -1, "p-3" gives -4, and "p12345"
        // reads 1234 and gives 1233.
        int32_t firstIndex;
    };
    const Case cases[] = {
        {"exp(x)", 1, -1},        // the p of exp names the variable p, which reads 0
        {"p1*p1+p1", 1, 0},       // repeated references are recorded once
        {"p-3+x", 1, -4},         // a sign is part of the number
        {"p12345", 1, 1233},      // at most 4 characters after the p
        {"x*x", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        YLinkExpression expression;
        expression.Compile(YString(c.text));
        // Compiling does not check that a reference exists: an index of -1 or 1233 is still valid
        // here, so whoever supplies the values must check the range.
        EXPECT_TRUE(expression.IsValid());
        ASSERT_EQ(expression.GetReferences().size(), c.references);
        if (c.references > 0)
        {
            EXPECT_EQ(expression.GetReferences()[0].index, c.firstIndex);
        }
    }
}

TEST(YLinkExpressionTest, BareXMeansNoExpression)
{
    for (const char* text : {"x", "X", "  X \t"})
    {
        SCOPED_TRACE(text);
        YLinkExpression expression;
        // A real formula comes first, so the bare x has to remove an existing tree and its
        // variables, not merely leave a new object empty.
        expression.Compile(YString("x*x"));
        expression.Compile(YString(text));
        EXPECT_FALSE(expression.IsValid());
        EXPECT_EQ(expression.GetVariables().Count(), 0);
        EXPECT_DOUBLE_EQ(expression.Evaluate(0.3), 0.3);
        // The text is kept as given, with its blanks and letter case.
        EXPECT_EQ(Text(expression.GetCompiledText()), text);
    }
}

TEST(YLinkExpressionTest, AFailedRecompileLeavesNoTree)
{
    YLinkExpression expression;
    expression.Compile(YString("x*x"));
    EXPECT_DOUBLE_EQ(expression.Evaluate(0.5), 0.25);
    EXPECT_THROW(expression.Compile(YString("p1+(")), YException);
    // The old tree would read the new table of variables: it is gone.
    EXPECT_FALSE(expression.IsValid());
    // x comes back as it is; the old formula would have given 0.25.
    EXPECT_DOUBLE_EQ(expression.Evaluate(0.5), 0.5);
    // A failed text is not recorded as compiled, so the same text is tried again at the next
    // request.
    EXPECT_TRUE(expression.NeedsCompile(YString("p1+(")));
    expression.Compile(YString("2*x"));
    EXPECT_DOUBLE_EQ(expression.Evaluate(0.5), 1.0);
}

TEST(YLinkExpressionTest, NonFiniteResultsGiveZero)
{
    YLinkExpression expression;
    expression.Compile(YString("asin(x+2)"));
    // asin(2.5) lies outside the function's domain and is not a number; 0.0 is returned in its
    // place.
    EXPECT_DOUBLE_EQ(expression.Evaluate(0.5), 0.0);
}

TEST(YLinkExpressionTest, LinkCompilesOnlyAChangedTextAndKeepsNoObjectAfterAFailedFirstCompile)
{
    YParameterLink link(nullptr);
    link.expressionText = YString("max(x,");
    // The argument tells whether the caller already holds expressionLock; false leaves the locking
    // to the call.
    EXPECT_THROW(link.CompileExpression(false), YException);
    EXPECT_EQ(link.expression, nullptr);

    link.expressionText = YString("x*x");
    link.CompileExpression(false);
    ASSERT_NE(link.expression, nullptr);
    // Kept to compare addresses later: an unchanged address, together with the old spelling of the
    // text, shows that nothing was compiled.
    YLinkExpression* compiled = link.expression.get();
    EXPECT_DOUBLE_EQ(compiled->Evaluate(0.5), 0.25);
    // The same text in other letters is not compiled again.
    link.expressionText = YString("X*X");
    link.CompileExpression(false);
    EXPECT_EQ(link.expression.get(), compiled);
    EXPECT_EQ(Text(compiled->GetCompiledText()), "x*x");

    link.expressionText = YString("x*(");
    EXPECT_THROW(link.CompileExpression(false), YException);
    // Unlike after a failed first compile, the object stays, but without a tree, so it returns x.
    ASSERT_NE(link.expression, nullptr);
    EXPECT_FALSE(link.expression->IsValid());
    EXPECT_DOUBLE_EQ(link.expression->Evaluate(0.5), 0.5);

    // Called with the lock held, it takes nothing more.
    link.expressionText = YString("1-x");
    {
        YScopedLock hold(link.expressionLock);
        link.CompileExpression(true);
    }
    EXPECT_DOUBLE_EQ(link.expression->Evaluate(0.25), 0.75);
}

TEST(YParameterLinkTest, RangeModesMapTheSourceIntoTheTargetsScale)
{
    // The fields are in another order than the arguments of MapRange, which takes w, the source
    // value, first.
    struct Case
    {
        int32_t mode;
        double value, range, maxValue;
        bool invert;
        double w, expected;
    };
    // Modes 0 and 1 spread the range around Value, 2 goes up from it, 3 goes down, and 4 runs from
    // Value to MaxValue. Mode 2 with Value 0.2, range 0.5 and w 0.5 gives 0.2 + 0.25 = 0.45; mode
    // 3 with Value 0.8 gives 0.8 - 0.25 = 0.55.
    const Case cases[] = {
        {4, 0.0, 1.0, 1.0, false, 0.37, 0.37}, // a new link passes the source through
        {0, 0.5, 1.0, 1.0, false, 0.3, 0.3},
        {0, 0.8, 1.0, 1.0, false, 1.0, 1.0},  // half-width narrowed to 0.2 at the edge
        {0, 0.8, 1.0, 1.0, false, 0.0, 0.6},
        {1, 0.9, 0.4, 1.0, false, 1.0, 1.0},  // the centre moves to 0.8
        {1, 0.9, 0.4, 1.0, false, 0.0, 0.6},
        {2, 0.7, 0.5, 1.0, false, 1.0, 1.0},
        {2, 0.2, 0.5, 1.0, false, 0.5, 0.45},
        {3, 0.3, 0.5, 1.0, false, 1.0, 0.0},
        {3, 0.8, 0.5, 1.0, false, 0.5, 0.55},
        {4, 0.2, 1.0, 0.6, true, 0.0, 0.6},   // inverted: w = 0 gives MaxValue
        {4, 0.2, 1.0, 0.6, true, 1.0, 0.2},
        {7, 0.4, 1.0, 1.0, false, 0.9, 0.4},  // an unknown mode gives Value
        {4, 0.0, 1.0, 2.0, false, 1.0, 1.0},  // limited to 0..1
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " value " << c.value << " w " << c.w);
        // Sums such as 0.2 + 0.25 are not exact in binary, hence the small tolerance.
        EXPECT_NEAR(YParameterLink::MapRange(c.w, c.mode, c.value, c.range, c.maxValue, c.invert), c.expected, 1e-12);
    }
}

} // namespace
} // namespace corvale
