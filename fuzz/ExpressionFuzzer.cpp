// Property: any text either compiles to an expression tree or raises YException; a compiled tree
// evaluates without a crash for ordinary and extreme variable values, its guarded value is always
// finite, and compiling the same text again gives a tree of the same value.

#include "core/YException.h"
#include "core/values/YExpression.h"
#include "core/numbers/YRandomGenerator.h"

#include "FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

using namespace corvale;

namespace
{

void Seeds(fuzz::SeedWriter& seeds)
{
    seeds.Add(fuzz::JoinTexts({"x*x"}));
    seeds.Add(fuzz::JoinTexts({"limit(x*2-p1, 0, 1) > 0.5 ? fromdb(-6*mp1) : f01(x*20000)"}));
    seeds.Add(fuzz::JoinTexts({"-2^-x%3 + log(8,2) - to01(x,0.1,0.9)*sqrt2 || !x ^^ rand(1)"}));
    seeds.Add(fuzz::JoinTexts({"((1+2)*sin(pi/2)) == 3 && x <= 1e+5"}));
}

double GuardedValue(const YExpressionNode& root, const YExpressionVariables& variables)
{
    YRandomGenerator::SetState(1);
    return YExpression::Evaluate(root, variables);
}

} // namespace

CORVALE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const YString text = fuzz::SplitTexts(data, size, 1)[0];
    YExpressionVariables variables;
    YExpressionCell& x = variables.Add(YString("x"), 0.25);
    double p1 = 0.75;
    double mp1 = 0.5;
    variables.AddReference(YString("p1"), &p1);
    variables.AddReference(YString("mp1"), &mp1);

    std::unique_ptr<YExpressionNode> root;
    try
    {
        root = YExpression::Compile(text, variables);
    }
    catch (const YException&)
    {
        return 0;
    }
    if (!root)
        std::abort();

    const double inputs[] = {0.25, 0.0, 1.0, -1e300, 1e300, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()};
    for (const double input : inputs)
    {
        x.value = input;
        p1 = input;
        root->Evaluate(variables);
        if (!std::isfinite(GuardedValue(*root, variables)))
            std::abort();
    }

    x.value = 0.25;
    p1 = 0.75;
    const double first = GuardedValue(*root, variables);
    const std::unique_ptr<YExpressionNode> again = YExpression::Compile(text, variables);
    const double second = GuardedValue(*again, variables);
    if (!(first == second))
        std::abort();
    return 0;
}
