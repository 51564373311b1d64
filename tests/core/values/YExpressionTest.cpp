#include "core/values/YExpression.h"

#include "core/YException.h"
#include "core/numbers/YRandomGenerator.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace corvale
{
namespace
{

double Value(const char* text, const YExpressionVariables& variables)
{
    return YExpression::Compile(YString(text), variables)->Evaluate(variables);
}

double Value(const char* text)
{
    YExpressionVariables none;
    return Value(text, none);
}

std::string Message(const YException& error)
{
    std::string text;
    const YString& message = error.GetMessage();
    for (int32_t i = 0; i < message.GetLength(); ++i)
        text += static_cast<char>(message[i]);
    return text;
}

// The message Compile throws for the text, or "" when it compiles.
std::string CompileError(const std::string& text)
{
    YExpressionVariables variables;
    variables.Add(YString("x"), 0.0);
    try
    {
        YExpression::Compile(YString(text.c_str()), variables);
    }
    catch (const YException& error)
    {
        EXPECT_EQ(error.GetCode(), 0);
        EXPECT_TRUE(error.GetContext().IsEmpty());
        return Message(error);
    }
    return "";
}

TEST(YExpressionTest, ValuesFollowPrioritiesFunctionsAndTolerances)
{
    struct Case
    {
        const char* text;
        double expected;
        double tolerance;
    };
    const Case cases[] = {
        {"1+2*3", 7, 0},
        {"(1+2)*3", 9, 0},
        {"2^3^2", 64, 0},
        {"8/2/2", 2, 0},
        {"7%3", 1, 0},
        {"1/0", 1e10, 0},
        {"-1/0", -1e10, 0},
        {"1/-0.00000000001", -1e10, 1e-3},
        {"-2^2", 4, 0},
        {"1+-2^2", 5, 0},
        {"2*-3", -6, 0},
        {"2--3", 5, 0},
        {"sin(pi/2)", 1, 1e-15},
        {"log(8,2)", 3, 1e-15},
        {"limit(5,0,1)", 1, 0},
        {"limit(0.5,1,0)", 1, 0},
        {"to01(15,10,20)", 0.5, 0},
        {"to01(3,3,3)", 1, 0},
        {"to01(2,3,3)", 0, 0},
        {"from01(0.25,0,8)", 2, 0},
        {"tom11(0.25,0,1)", -0.5, 0},
        {"fromm11(0,0,10)", 5, 0},
        {"f01(20)", 0, 1e-9},
        {"f01(20000)", 1, 1e-9},
        {"ffrom01(0.5)", 632.455532, 1e-5},
        {"todb(10)", 20, 1e-12},
        {"fromdb(-6)", 0.501187, 1e-6},
        {"sqrt(-4)", 0, 0},
        {"ln(0)", std::log(1e-10), 1e-12},
        {"sgn(-3)+sgn(0)*10+sgn(2)*100", 99, 0},
        {"round(2.5)+round(-2.5)", 1, 0},
        {"0.1+0.2==0.3", 1, 0},
        {"1<1", 0, 0},
        {"1<=1", 1, 0},
        {"2>1", 1, 0},
        {"1>=1.00000000001", 1, 0},
        {"1!=1", 0, 0},
        {"1&&0", 0, 0},
        {"1||0", 1, 0},
        {"1^^1", 0, 0},
        {"1?2:3", 2, 0},
        {"0?2:3", 3, 0},
        {"1?0:1?5:6", 6, 0}, // (1?0:1)?5:6
        {"--3", 3, 0},
        {"!!0.5", 1, 0},
        {"!0", 1, 0},
        {"PI", 3.141592653589793, 0},
        {"Sin(0)+E", 2.718281828459045, 0},
        {"foo", 0, 0},
        {"foo*2+1", 1, 0},
        {"1e+5", 100000, 0},
        {"2.5e-1", 0.25, 0},
        {"1.2.3", 1.2, 0},
        {"(1", 1, 0},
        {"1 + 2", 3, 0},
        {"s i n(0)\t+\n1", 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(Value(c.text), c.expected, c.tolerance);
    }
}

TEST(YExpressionTest, CompileErrorsNameTheFault)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"1e5", "Invalid floating point number."},
        {"2e", "Invalid floating point number."},
        {".5", "Expression '.5' could not be completely parsed."},
        {"max(1)", "Expression 'max(1)' is empty."},
        {"", "Expression '' is empty."},
        {"()", "Expression '()' is empty."},
        {"sin(1,2)", "Expression 'sin(1,2)' could not be completely parsed."},
        {"1 $ 2", "Expression '1$2' could not be completely parsed."},
        {"1)+2", "Expression '1)+2' terminated before ending."},
        {"1,2", "Expression '1,2' terminated before ending."},
        // A ")" that nothing opened is an error with its place (counted from 1 in the text as
        // shown), also where it ends the text; a "(" left open at the end still closes there.
        {"x)", "Expression 'x)' has an unbalanced ')' at position 2."},
        {"(x+1))", "Expression '(x+1))' has an unbalanced ')' at position 6."},
        {"sin(1) )", "Expression 'sin(1))' has an unbalanced ')' at position 7."},
        {"*2", "Not enough arguments for '*' in '*2'."},
        {"1+", "Not enough arguments for '+' in '1+'."},
        {"sin +1", "Invalid function in 'sin+1'."},
        {"x!", "Expression 'x!' could not be completely parsed."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CompileError(c.text), c.message);
    }
}

TEST(YExpressionTest, VariablesAreReadAtEachEvaluationWithoutRegardToCase)
{
    YExpressionVariables variables;
    YExpressionCell& x = variables.Add(YString("x"), 2.0);
    double outside = 10.0;
    EXPECT_EQ(variables.AddReference(YString("mp1"), &outside), &outside);
    const auto root = YExpression::Compile(YString("X*MP1+x"), variables);
    EXPECT_EQ(root->Evaluate(variables), 22.0);
    x.value = 3.0;
    outside = -1.0;
    EXPECT_EQ(root->Evaluate(variables), 0.0);
    EXPECT_EQ(variables.GetCell(1).outside, 1);
    EXPECT_EQ(variables.GetCell(0).outside, 0);
    EXPECT_EQ(variables.Find(YString("Mp1")), 1);
    EXPECT_EQ(variables.Find(YString("p1")), -1);

    // A table with fewer variables than the tree was compiled against reads 0 for the missing.
    YExpressionVariables shorter;
    shorter.Add(YString("x"), 5.0);
    EXPECT_EQ(root->Evaluate(shorter), 5.0);
}

TEST(YExpressionTest, CellsKeepTheirAddressesWhileTheTableGrows)
{
    YExpressionVariables variables;
    std::vector<YExpressionCell*> cells;
    for (int32_t i = 0; i < 100; ++i)
    {
        YString name("v");
        name.Append(YString::FromInteger(i).GetRef());
        cells.push_back(&variables.Add(name, i));
    }
    EXPECT_EQ(variables.Count(), 100);
    EXPECT_EQ(variables.Capacity(), 128);
    for (int32_t i = 0; i < 100; ++i)
    {
        EXPECT_EQ(&variables.GetCell(i), cells[size_t(i)]);
        EXPECT_EQ(cells[size_t(i)]->target, &cells[size_t(i)]->value);
    }
    const auto root = YExpression::Compile(YString("v0+v15+v16+v31+v32+v99"), variables);
    EXPECT_EQ(root->Evaluate(variables), 0 + 15 + 16 + 31 + 32 + 99);
    cells[99]->value = 1000;
    EXPECT_EQ(root->Evaluate(variables), 0 + 15 + 16 + 31 + 32 + 1000);

    variables.Resize(20);
    EXPECT_EQ(variables.Count(), 20);
    EXPECT_EQ(variables.GetNames().Count(), 20);
    EXPECT_EQ(variables.Capacity(), 32);
    EXPECT_EQ(&variables.GetCell(17), cells[17]);
    variables.Resize(3);
    EXPECT_EQ(variables.Capacity(), 16);
    variables.Resize(40);
    EXPECT_EQ(variables.Count(), 40);
    EXPECT_EQ(variables.GetCell(39).value, 0.0);
    EXPECT_EQ(variables.Find(YString("")), -1);

    variables.Clear();
    EXPECT_EQ(variables.Count(), 0);
    variables.Reserve(0);
    EXPECT_EQ(variables.Capacity(), 16);
    variables.Reserve(33);
    EXPECT_EQ(variables.Capacity(), 64);
}

TEST(YExpressionTest, NestingDeeperThanTheLimitIsRefused)
{
    const std::string limitMessage = "is nested deeper than 256 levels.";
    struct Case
    {
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {std::string(255, '(') + "1", true},
        {std::string(256, '(') + "1", false},
        {std::string(255, '-') + "x", true},
        {std::string(256, '-') + "x", false},
        {std::string(10000, '(') + "1", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text.substr(0, 20));
        const std::string message = CompileError(c.text);
        if (c.accepted)
        {
            EXPECT_EQ(message, "");
        }
        else
        {
            EXPECT_NE(message.find(limitMessage), std::string::npos) << message;
        }
    }

    std::string chain = "x";
    for (int32_t i = 0; i < 255; ++i)
        chain += "+x";
    EXPECT_EQ(CompileError(chain), "");
    EXPECT_NE(CompileError(chain + "+x").find(limitMessage), std::string::npos);

    std::string calls;
    for (int32_t i = 0; i < 10000; ++i)
        calls += "sin(";
    calls += "x" + std::string(10000, ')');
    EXPECT_NE(CompileError(calls).find(limitMessage), std::string::npos);
    std::string longChain = "1";
    for (int32_t i = 0; i < 10000; ++i)
        longChain += "*1";
    EXPECT_NE(CompileError(longChain).find(limitMessage), std::string::npos);
}

TEST(YExpressionTest, NonFiniteResultsEvaluateToZero)
{
    const char* texts[] = {"inv(0)", "asin(2)", "1e+999", "-1e+999", "tan(pi/2)*1e+300*1e+300", "log(2,1)",
                           "inv(0)-inv(0)"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        YExpressionVariables variables;
        const auto root = YExpression::Compile(YString(text), variables);
        EXPECT_FALSE(std::isfinite(root->Evaluate(variables)));
        EXPECT_EQ(YExpression::Evaluate(*root, variables), 0.0);
    }
    YExpressionVariables variables;
    YExpressionCell& x = variables.Add(YString("x"), std::numeric_limits<double>::quiet_NaN());
    const auto root = YExpression::Compile(YString("x*2"), variables);
    EXPECT_EQ(YExpression::Evaluate(*root, variables), 0.0);
    x.value = 0.25;
    EXPECT_EQ(YExpression::Evaluate(*root, variables), 0.5);
    EXPECT_EQ(Value("1e-999"), 0.0);
}

TEST(YExpressionTest, RandAndArgumentOrderFollowTheSharedSequence)
{
    const uint64_t seed = 0x123456789ABCull;
    const uint64_t first = YRandomGenerator::Step(seed);
    const uint64_t second = YRandomGenerator::Step(first);
    const double r1 = double(uint32_t(first >> 16)) * 2.3283064370807974e-10;
    const double r2 = double(uint32_t(second >> 16)) * 2.3283064370807974e-10;

    YExpressionVariables variables;
    const auto difference = YExpression::Compile(YString("rand(1)-rand(2)"), variables);
    YRandomGenerator::SetState(seed);
    // The right argument is evaluated first.
    EXPECT_DOUBLE_EQ(difference->Evaluate(variables), r2 - 2 * r1);

    // Both branches of a conditional are evaluated.
    const auto choice = YExpression::Compile(YString("1?rand(1):rand(1)"), variables);
    YRandomGenerator::SetState(seed);
    EXPECT_DOUBLE_EQ(choice->Evaluate(variables), r2);
    EXPECT_EQ(YRandomGenerator::GetState(), second);
}

TEST(YExpressionTest, EvaluationAllocatesNothing)
{
    YExpressionVariables variables;
    YExpressionCell& x = variables.Add(YString("x"), 0.0);
    double p1 = 0.5;
    variables.AddReference(YString("p1"), &p1);
    const auto root =
        YExpression::Compile(YString("limit(x*x + 0.5*sin(x*pi) - p1/3, 0, 1) > 0.2 ? fromdb(-6*x) : f01(x*20000)"),
                             variables);
    double sum = 0;
    test::YRealtimeChecker checker;
    for (int32_t i = 0; i < 1000; ++i)
    {
        x.value = i / 1000.0;
        sum += YExpression::Evaluate(*root, variables);
    }
    EXPECT_REALTIME_CLEAN(checker);
    EXPECT_TRUE(std::isfinite(sum));
}

} // namespace
} // namespace corvale
