/*
 * Compiles a formula text into a tree of nodes and evaluates that tree against a list of
 * variables. The parser collects operands and pending table rows on two stacks; a bracket or
 * function argument is parsed by a recursive call with stacks of its own, and Reduce turns a row
 * and its operands into a node. Variable names are resolved to positions while compiling, so
 * Evaluate needs a list laid out like the one compiled against. Syntax errors are thrown as
 * YException, whereas a final result that is not finite comes out as 0.
 */
#include "core/values/YExpression.h"

#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "core/numbers/YRandomGenerator.h"
#include "core/containers/YSmallVector.h"

#include <charconv>
#include <cmath>
#include <new>
#include <string>

namespace corvale
{

// --- Variables ---------------------------------------------------------------------------------

namespace
{

// Memory from the aligned operator new may only go back through the aligned operator delete, so
// both calls must use this same value.
constexpr std::align_val_t kBlockAlignment{32};

// Each block is as large as everything before it, so adding one doubles the capacity: 16 inline
// cells, then 32, 64 and 128 in all.
int32_t BlockCells(int32_t block) noexcept { return YExpressionVariables::kInlineCells << block; }

} // namespace

YExpressionVariables::~YExpressionVariables() { FreeBlocksBeyond(0); }

int32_t YExpressionVariables::Capacity() const noexcept
{
    // Stopping at the first empty slot is enough: Grow fills the slots from the front and
    // FreeBlocksBeyond frees them from the back, so the blocks in use have no gap.
    int32_t capacity = kInlineCells;
    for (int32_t block = 0; block < kMaxBlocks && blocks[block] != nullptr; ++block)
        capacity += BlockCells(block);
    return capacity;
}

void YExpressionVariables::Grow(int32_t capacity)
{
    // A capacity of 33 needs block 0 (33 > 16) and block 1 (33 > 32) but not block 2 (33 <= 64).
    // Growing adds blocks and never moves existing cells, which Add relies on when it stores a
    // pointer into a cell.
    for (int32_t block = 0; block < kMaxBlocks && capacity > BlockCells(block); ++block)
    {
        if (blocks[block] != nullptr)
            continue;
        const int32_t cells = BlockCells(block);
        void* memory = ::operator new(sizeof(YExpressionCell) * static_cast<size_t>(cells), kBlockAlignment);
        YExpressionCell* cellsOfBlock = static_cast<YExpressionCell*>(memory);
        for (int32_t i = 0; i < cells; ++i)
            new (cellsOfBlock + i) YExpressionCell();
        // Stored before the next block is allocated: if that allocation throws, the destructor
        // still finds and frees this one.
        blocks[block] = cellsOfBlock;
    }
}

void YExpressionVariables::FreeBlocksBeyond(int32_t keep) noexcept
{
    for (int32_t block = 0; block < kMaxBlocks; ++block)
    {
        // Block k starts at cell 16 << k; it is kept while a kept cell lies in it.
        if (blocks[block] != nullptr && keep <= BlockCells(block))
        {
            ::operator delete(static_cast<void*>(blocks[block]), kBlockAlignment);
            blocks[block] = nullptr;
        }
    }
}

YExpressionCell& YExpressionVariables::Append(const YString& name)
{
    // The limit keeps count + 1 and the block sizes compared with it inside 32 bits.
    if (count >= (int32_t(1) << 30))
        throw YException(YString::Literal("Too many expression variables."));
    // Space comes first, then the name, then the count. If one of the first two steps throws, the
    // count still describes only complete variables.
    Grow(count + 1);
    names.Add(name);
    YExpressionCell& cell = CellAt(count++);
    // The cell may still hold what an earlier variable left there, since Clear and a shrinking
    // Resize only lower the count.
    cell = YExpressionCell();
    return cell;
}

YExpressionCell& YExpressionVariables::Add(const YString& name, double value)
{
    YExpressionCell& cell = Append(name);
    cell.value = value;
    // An owned value is its own target, so the cell must stay at its address for as long as the
    // variable exists.
    cell.target = &cell.value;
    cell.outside = 0;
    return cell;
}

const double* YExpressionVariables::AddReference(const YString& name, const double* address)
{
    YExpressionCell& cell = Append(name);
    // Only the address is kept. The caller owns the double and must keep it alive while the list
    // refers to it.
    cell.target = address;
    cell.outside = 1;
    return address;
}

void YExpressionVariables::Resize(int32_t n)
{
    if (n < 0)
        n = 0;
    if (n > count)
    {
        Grow(n);
        names.SetCapacity(YStringArray::CapacityFor(n));
        // The added variables have empty names, which Find never matches; they can be reached by
        // index only.
        while (count < n)
            Add(YString(), 0.0);
        return;
    }
    names.SetCount(n);
    count = n;
    // With up to 16 variables no block is needed. For 20 the count rounds up to 32, which keeps
    // block 0 (starting at cell 16) and frees block 1 (starting at cell 32) and those after it.
    FreeBlocksBeyond(n <= kInlineCells ? 0 : static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(n))));
}

void YExpressionVariables::Reserve(int32_t capacity)
{
    if (capacity > Capacity())
    {
        Grow(capacity);
        return;
    }
    // A request that already fits trims instead: Reserve(0) gives back the spare blocks, but cells
    // below the count are never freed.
    FreeBlocksBeyond(capacity > count ? capacity : count);
}

void YExpressionVariables::Clear() noexcept
{
    names.Clear();
    // The blocks stay allocated for the next variables; Resize(0) is the call that also releases
    // them.
    count = 0;
}

int32_t YExpressionVariables::Find(const YTextRef& name) const noexcept
{
    // Duplicates are not refused when added, so the lowest index wins. The comparison ignores
    // case, and the length test keeps a prefix from matching a longer name.
    for (int32_t i = 0; i < names.Count(); ++i)
    {
        const YString& candidate = names[i];
        if (candidate.GetLength() == name.length && name.length > 0 &&
            candidate.CompareNoCase(0, name, 0, name.length) == 0)
            return i;
    }
    return -1;
}

// --- Nodes -------------------------------------------------------------------------------------

YExpressionNode::~YExpressionNode() = default;

namespace
{

// The one threshold for truth, equality, small divisors and the arguments of logarithms. Changing
// it shifts all of them together.
constexpr double kTolerance = 1e-10;

class ConstantNode final : public YExpressionNode
{
public:
    explicit ConstantNode(double value) : value(value) {}
    double Evaluate(const YExpressionVariables&) const noexcept override { return value; }

private:
    double value;
};

// Holds a position, not an address or a name, so the tree reads current values but depends on the
// variables keeping their order after compilation.
class VariableNode final : public YExpressionNode
{
public:
    explicit VariableNode(int32_t index) : index(index) {}
    double Evaluate(const YExpressionVariables& variables) const noexcept override { return variables.Read(index); }

private:
    int32_t index;
};

using Routine = double (*)(const double* arguments) noexcept;

// A call of one table row; the routine is part of the node's type, so evaluating a call costs
// one indirect call for the node itself. Arguments are evaluated from the last to the first.
template <Routine kRoutine>
class Call1Node final : public YExpressionNode
{
public:
    // Takes the child out of the caller's array, leaving a null pointer there; the node owns it
    // from then on.
    explicit Call1Node(std::unique_ptr<YExpressionNode>* children) : child(std::move(children[0])) {}
    double Evaluate(const YExpressionVariables& variables) const noexcept override
    {
        const double arguments[1] = {child->Evaluate(variables)};
        return kRoutine(arguments);
    }

private:
    std::unique_ptr<YExpressionNode> child;
};

template <Routine kRoutine>
class Call2Node final : public YExpressionNode
{
public:
    explicit Call2Node(std::unique_ptr<YExpressionNode>* children)
        : first(std::move(children[0])), second(std::move(children[1]))
    {
    }
    double Evaluate(const YExpressionVariables& variables) const noexcept override
    {
        double arguments[2];
        // The order is visible through rand, which draws from a shared sequence: in
        // "rand(1)-rand(1)" the right-hand call gets the first draw. Swapping these lines would
        // change such results.
        arguments[1] = second->Evaluate(variables);
        arguments[0] = first->Evaluate(variables);
        return kRoutine(arguments);
    }

private:
    std::unique_ptr<YExpressionNode> first;
    std::unique_ptr<YExpressionNode> second;
};

template <Routine kRoutine>
class Call3Node final : public YExpressionNode
{
public:
    explicit Call3Node(std::unique_ptr<YExpressionNode>* children)
        : first(std::move(children[0])), second(std::move(children[1])), third(std::move(children[2]))
    {
    }
    double Evaluate(const YExpressionVariables& variables) const noexcept override
    {
        double arguments[3];
        arguments[2] = third->Evaluate(variables);
        arguments[1] = second->Evaluate(variables);
        arguments[0] = first->Evaluate(variables);
        return kRoutine(arguments);
    }

private:
    std::unique_ptr<YExpressionNode> first;
    std::unique_ptr<YExpressionNode> second;
    std::unique_ptr<YExpressionNode> third;
};

using NodeMaker = YExpressionNode* (*)(std::unique_ptr<YExpressionNode>* children);

template <Routine kRoutine, int32_t kArguments>
YExpressionNode* MakeCall(std::unique_ptr<YExpressionNode>* children)
{
    // Picks the node class when the table is compiled. Any count other than 1 or 2 ends in the
    // three-child node, so the children array must have at least three entries for such a row.
    if constexpr (kArguments == 1)
        return new Call1Node<kRoutine>(children);
    else if constexpr (kArguments == 2)
        return new Call2Node<kRoutine>(children);
    else
        return new Call3Node<kRoutine>(children);
}

// --- Routines of the table ---------------------------------------------------------------------

double Max(double a, double b) noexcept { return a > b ? a : b; }
// Every comparison with NaN is false, so a NaN in the first place gives way to the second
// argument. Limits written with the value first therefore also replace NaN.
double Min(double a, double b) noexcept { return a < b ? a : b; }
double Truth(bool condition) noexcept { return condition ? 1.0 : 0.0; }
bool IsTrue(double a) noexcept { return std::fabs(a) >= kTolerance; }

double UnitPosition(double x, double lo, double hi) noexcept
{
    // An empty range would divide by zero, so it acts as a step at lo instead.
    if (hi == lo)
        return x >= lo ? 1.0 : 0.0;
    // A reversed range works too: x = 8 between lo = 10 and hi = 0 gives -2 / -10 = 0.2.
    const double t = (x - lo) / (hi - lo);
    return Max(Min(t, 1.0), 0.0);
}

double Negate(const double* v) noexcept { return -v[0]; }
double Not(const double* v) noexcept { return Truth(std::fabs(v[0]) < kTolerance); }
double Plus(const double* v) noexcept { return v[0] + v[1]; }
double Minus(const double* v) noexcept { return v[0] - v[1]; }
double Times(const double* v) noexcept { return v[0] * v[1]; }
double Divide(const double* v) noexcept
{
    double d = v[1];
    // A divisor close to zero is moved out to 1e-10 with its sign kept, so "1/0" gives 1e10 and
    // not infinity. Zero itself counts as positive.
    if (std::fabs(d) < kTolerance)
        d = d < 0.0 ? -kTolerance : kTolerance;
    return v[0] / d;
}
double Power(const double* v) noexcept { return std::pow(v[0], v[1]); }
// A divisor below 1e-10, negative ones included, counts as 1e-10. The result takes the sign of the
// dividend: -7 and 3 give -1.
double Remainder(const double* v) noexcept { return std::fmod(v[0], Max(v[1], kTolerance)); }
double MaxOf(const double* v) noexcept { return Max(v[0], v[1]); }
double MinOf(const double* v) noexcept { return Min(v[0], v[1]); }
// The arguments are value, low, high. The low end is applied last and wins when the ends are
// crossed: (5, 10, 0) gives 10.
double Limit(const double* v) noexcept { return Max(Min(v[0], v[2]), v[1]); }
double To01(const double* v) noexcept { return UnitPosition(v[0], v[1], v[2]); }
// (0.25, 10, 20) gives 10 + 10 * 0.25 = 12.5; positions outside 0 to 1 are held to the ends. The
// low end must not lie above the high one.
double From01(const double* v) noexcept { return Max(Min(v[1] + (v[2] - v[1]) * v[0], v[2]), v[1]); }
// Stretches the 0 to 1 position to -1 to 1, so the middle of the range gives 0: (15, 10, 20) is 2
// * 0.5 - 1.
double ToM11(const double* v) noexcept { return 2.0 * UnitPosition(v[0], v[1], v[2]) - 1.0; }
double FromM11(const double* v) noexcept
{
    return Max(Min(v[1] + (v[2] - v[1]) * (0.5 * v[0] + 0.5), v[2]), v[1]);
}
// Negative input counts as 0, which avoids a NaN.
double Sqrt(const double* v) noexcept { return std::sqrt(Max(0.0, v[0])); }
double Sqr(const double* v) noexcept { return v[0] * v[0]; }
double Abs(const double* v) noexcept { return std::fabs(v[0]); }
double Exp(const double* v) noexcept { return std::exp(v[0]); }
double Sin(const double* v) noexcept { return std::sin(v[0]); }
double Cos(const double* v) noexcept { return std::cos(v[0]); }
double Tan(const double* v) noexcept { return std::tan(v[0]); }
double Sinh(const double* v) noexcept { return std::sinh(v[0]); }
double Cosh(const double* v) noexcept { return std::cosh(v[0]); }
double Tanh(const double* v) noexcept { return std::tanh(v[0]); }
// Unlike the "/" operator this has no guard: inv(0) is infinite, and only the final check in
// YExpression::Evaluate turns it into 0 if it gets that far.
double Inv(const double* v) noexcept { return 1.0 / v[0]; }
double Asin(const double* v) noexcept { return std::asin(v[0]); }
double Acos(const double* v) noexcept { return std::acos(v[0]); }
double Atan(const double* v) noexcept { return std::atan(v[0]); }
// Zero and negative input is raised to 1e-10, so the result bottoms out near -23.03.
double Ln(const double* v) noexcept { return std::log(Max(v[0], kTolerance)); }
double Log10(const double* v) noexcept { return std::log10(Max(v[0], kTolerance)); }
// The second argument is the base: (8, 2) gives 3. A base of 1 divides by zero, and the result is
// then not finite.
double Log(const double* v) noexcept { return std::log(Max(v[0], kTolerance)) / std::log(Max(v[1], kTolerance)); }
// Compares with exact zero, not the tolerance: 1e-12 gives 1 here although it counts as false in a
// condition.
double Sgn(const double* v) noexcept { return v[0] == 0.0 ? 0.0 : (v[0] < 0.0 ? -1.0 : 1.0); }
double Floor(const double* v) noexcept { return std::floor(v[0]); }
double Ceil(const double* v) noexcept { return std::ceil(v[0]); }
// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
double Round(const double* v) noexcept { return std::floor(v[0] + 0.5); }
double Rand(const double* v) noexcept
{
    // The shared 48-bit sequence's upper 32 bits on a 0..1 scale that never reaches 1.
    const uint32_t bits = YRandomGenerator::DrawUInt32();
    // The factor would take the largest draw to 1, so that single value is mapped to 0. Each
    // evaluation advances the shared sequence, so the same tree gives a new value every time.
    const double r = bits == 0xFFFFFFFFu ? 0.0 : bits * 2.3283064370807974e-10;
    return v[0] * r;
}
// A frequency from 20 Hz to 20 kHz on a logarithmic 0..1 scale, and back.
double F01(const double* v) noexcept
{
    // 20 gives 0, 200 gives one third and 20,000 gives 1; frequencies outside that span are held
    // to the ends.
    return Max(Min(std::log(Max(v[0], kTolerance)) * 0.14476482730108395 - 0.4336766652213271, 1.0), 0.0);
}
double FFrom01(const double* v) noexcept
{
    // The exponent is limited before exp is taken, so no input can overflow. Position 0.5 gives
    // about 632 Hz, the geometric middle of 20 and 20,000.
    return std::exp(Max(Min(v[0] * 6.907755278982137 + 2.995732273553991, 9.903487552536127), 2.995732273553991));
}
// A gain of 0.5 gives about -6.02 dB. Zero and negative gains are raised to 1e-10, which makes
// -200 dB the floor.
double ToDb(const double* v) noexcept { return std::log(Max(v[0], kTolerance)) * 8.685889638065037; }
double FromDb(const double* v) noexcept { return std::exp(v[0] * 0.11512925464970228); }
double Equal(const double* v) noexcept { return Truth(std::fabs(v[0] - v[1]) < kTolerance); }
double NotEqual(const double* v) noexcept { return Truth(std::fabs(v[0] - v[1]) >= kTolerance); }
// The tolerance is taken off here and added in LessOrEqual, so the comparisons agree with Equal:
// values 1e-11 apart are neither less nor greater, yet pass both "<=" and ">=".
double Less(const double* v) noexcept { return Truth(v[0] < v[1] - kTolerance); }
double LessOrEqual(const double* v) noexcept { return Truth(v[0] <= v[1] + kTolerance); }
double Greater(const double* v) noexcept { return Truth(v[1] < v[0] - kTolerance); }
double GreaterOrEqual(const double* v) noexcept { return Truth(v[1] <= v[0] + kTolerance); }
// Both operands were evaluated before the routine is called, so the C++ short cut inside it skips
// no part of the tree.
double And(const double* v) noexcept { return Truth(IsTrue(v[0]) && IsTrue(v[1])); }
double Or(const double* v) noexcept { return Truth(IsTrue(v[0]) || IsTrue(v[1])); }
double Xor(const double* v) noexcept { return Truth(IsTrue(v[0]) != IsTrue(v[1])); }
// Likewise both branches have been evaluated by now; a rand in the branch not taken still advances
// the sequence.
double Choose(const double* v) noexcept { return IsTrue(v[0]) ? v[1] : v[2]; }

// One row of the operator and function table: smaller priorities bind tighter; call form 1 is
// written name(arguments), 0 an operator. Lookup takes the first row whose name matches.
struct Row
{
    int32_t arguments;
    int32_t priority;
    int32_t callForm;
    const char* name;
    NodeMaker make;
};

// The argument count goes into the row and into the node template alike, so the number of operands
// the parser takes cannot differ from the number the node reads.
#define CORVALE_EXPRESSION_ROW(arguments, priority, form, name, routine)                                     \
    Row { arguments, priority, form, name, &MakeCall<&routine, arguments> }

// The two prefix rows must stay first, since FindRow recognises them by index. Equal priorities
// group from the left: "2^3^2" is 64, and because "&&", "||" and "^^" share one priority,
// "1||0&&0" is (1||0)&&0 = 0. The "?" row takes no operands and has no maker; it only separates
// the condition from the first branch, and ":" later collects all three operands.
const Row kRows[] = {
    CORVALE_EXPRESSION_ROW(1, 0, 0, "-", Negate),
    CORVALE_EXPRESSION_ROW(1, 0, 0, "!", Not),
    CORVALE_EXPRESSION_ROW(2, 40, 0, "+", Plus),
    CORVALE_EXPRESSION_ROW(2, 40, 0, "-", Minus),
    CORVALE_EXPRESSION_ROW(2, 30, 0, "*", Times),
    CORVALE_EXPRESSION_ROW(2, 30, 0, "/", Divide),
    CORVALE_EXPRESSION_ROW(2, 20, 0, "^", Power),
    CORVALE_EXPRESSION_ROW(2, 20, 0, "%", Remainder),
    CORVALE_EXPRESSION_ROW(2, 10, 1, "max", MaxOf),
    CORVALE_EXPRESSION_ROW(2, 10, 1, "min", MinOf),
    CORVALE_EXPRESSION_ROW(3, 10, 1, "limit", Limit),
    CORVALE_EXPRESSION_ROW(3, 10, 1, "to01", To01),
    CORVALE_EXPRESSION_ROW(3, 10, 1, "from01", From01),
    CORVALE_EXPRESSION_ROW(3, 10, 1, "tom11", ToM11),
    CORVALE_EXPRESSION_ROW(3, 10, 1, "fromm11", FromM11),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "sqrt", Sqrt),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "sqr", Sqr),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "abs", Abs),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "exp", Exp),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "sin", Sin),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "cos", Cos),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "tan", Tan),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "sinh", Sinh),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "cosh", Cosh),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "tanh", Tanh),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "inv", Inv),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "asin", Asin),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "acos", Acos),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "atan", Atan),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "ln", Ln),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "log10", Log10),
    CORVALE_EXPRESSION_ROW(2, 10, 1, "log", Log),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "sgn", Sgn),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "floor", Floor),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "ceil", Ceil),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "round", Round),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "rand", Rand),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "f01", F01),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "ffrom01", FFrom01),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "todb", ToDb),
    CORVALE_EXPRESSION_ROW(1, 10, 1, "fromdb", FromDb),
    CORVALE_EXPRESSION_ROW(2, 50, 0, "==", Equal),
    CORVALE_EXPRESSION_ROW(2, 50, 0, "!=", NotEqual),
    CORVALE_EXPRESSION_ROW(2, 50, 0, "<", Less),
    CORVALE_EXPRESSION_ROW(2, 50, 0, "<=", LessOrEqual),
    CORVALE_EXPRESSION_ROW(2, 50, 0, ">", Greater),
    CORVALE_EXPRESSION_ROW(2, 50, 0, ">=", GreaterOrEqual),
    CORVALE_EXPRESSION_ROW(2, 60, 0, "&&", And),
    CORVALE_EXPRESSION_ROW(2, 60, 0, "||", Or),
    CORVALE_EXPRESSION_ROW(2, 60, 0, "^^", Xor),
    Row{0, 100, 0, "?", nullptr},
    CORVALE_EXPRESSION_ROW(3, 100, 0, ":", Choose),
};

#undef CORVALE_EXPRESSION_ROW

static_assert(sizeof(kRows) / sizeof(kRows[0]) == 52, "the operator and function table has 52 rows");

struct Constant
{
    const char* name;
    double value;
};

// The parser looks here before it tries functions and variables, so a variable called "e" or "pi"
// cannot be reached from an expression.
const Constant kConstants[] = {
    {"pi", 3.141592653589793},
    {"e", 2.718281828459045},
    {"ln2", 0.6931471805599453},
    {"sqrt2", 1.4142135623730951},
};

bool IsDigit(char16_t unit) noexcept { return unit >= u'0' && unit <= u'9'; }
bool IsLetter(char16_t unit) noexcept { return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z'); }

// The run of count units from start of a text, as a reference into it.
YTextRef Run(const YString& text, int32_t start, int32_t count) noexcept
{
    // A text holds either wide units or bytes, so the offset has to be applied to the pointer of
    // the matching type. The result points into the text and is valid only while that text is
    // unchanged.
    const YTextRef whole = text.GetRef();
    const void* data = whole.wide ? static_cast<const void*>(whole.GetUnits() + start)
                                  : static_cast<const void*>(whole.GetBytes() + start);
    return YTextRef{data, count, whole.wide};
}

bool SameName(const YString& text, int32_t start, int32_t length, const char* name) noexcept
{
    // Comparing the lengths first keeps "log" from matching "log10". Case does not matter, so "PI"
    // is found as well.
    const YTextRef reference = YTextRef::FromBytes(name);
    return reference.length == length && text.CompareNoCase(start, reference, 0, length) == 0;
}

// The value of a number's text (digits, ".", an optional exponent with its sign) as the C
// runtime's decimal conversion reads it: up to the first character that cannot continue it, with
// an overflow giving infinity and an underflow 0.
double ConvertNumber(const std::string& digits)
{
    double value = 0.0;
    const char* begin = digits.data();
    const char* end = begin + digits.size();
    // Reads the first character without a test, so the text must not be empty; ReadNumber passes
    // at least one character.
    const bool negative = *begin == '-';
    const std::from_chars_result result = std::from_chars(begin, end, value);
    // Text after the number is no error: "1.2.3" yields 1.2. On a range error from_chars leaves
    // value untouched and does not tell which end was passed, hence the scan below.
    if (result.ec != std::errc::result_out_of_range)
        return value;
    // Out of range: the decimal exponent of the leading digit tells overflow from underflow.
    const char* at = negative ? begin + 1 : begin;
    // Becomes the power of ten of the first nonzero digit: "123" gives 2 and "0.001" gives -3.
    // With an exponent, "0.001e+400" ends at 397, which is an overflow.
    int64_t scale = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    for (; at < end && *at != 'e' && *at != 'E'; ++at)
    {
        if (*at == '.')
        {
            if (seenPoint)
                break;
            seenPoint = true;
        }
        else if (!seenDigit && *at == '0')
        {
            if (seenPoint)
                --scale;
        }
        else if (!seenDigit)
        {
            seenDigit = true;
            if (seenPoint)
                --scale;
        }
        else if (!seenPoint)
        {
            ++scale;
        }
    }
    if (at < end && (*at == 'e' || *at == 'E'))
    {
        int64_t exponent = 0;
        const bool down = at[1] == '-';
        // Steps over the "e" and the sign that ReadNumber guarantees. The bound on the exponent
        // stops the sum from overflowing on a very long run of digits.
        for (at += 2; at < end && exponent < 100000; ++at)
            exponent = exponent * 10 + (*at - '0');
        scale += down ? -exponent : exponent;
    }
    const double magnitude = scale > 0 ? HUGE_VAL : 0.0;
    return negative ? -magnitude : magnitude;
}

// An operand on the parser's stack with the depth of its tree.
struct Operand
{
    // Owns its subtree, so an exception in the middle of parsing releases everything on the
    // stacks.
    std::unique_ptr<YExpressionNode> node;
    int32_t depth = 1;
};

// Lives for one Compile call and keeps references to the text and the variables, so both must
// outlive it.
class Parser
{
public:
    Parser(const YString& text, const YExpressionVariables& variables) : text(text), variables(variables) {}

    Operand Parse(int32_t& position, int32_t level);
    // Where the top level stopped at a ")" that no "(" opened (its index), else -1.
    int32_t GetUnmatchedCloser() const noexcept { return unmatchedCloser; }

private:
    // The state of one nesting level. A bracket gets its own frame, so an operator inside it
    // cannot take operands from outside.
    struct Frame
    {
        YSmallVector<Operand, 8> operands;
        YSmallVector<int32_t, 8> pending; // rows of calls waiting for their operands
        bool operandExpected = false;
    };

    [[noreturn]] void Fail(const char* format) const
    {
        YFormatter formatter(format);
        formatter.AddString(text);
        throw YException(YString(), formatter, 0);
    }

    void Reduce(Frame& frame, int32_t bound, bool keepPrefix) const;
    Operand Finish(Frame& frame) const;
    void Push(Frame& frame, Operand&& operand) const
    {
        // Chains such as "1+1+1" deepen the tree without any bracket, so the level check in Parse
        // does not catch them. This limit also bounds the recursion that evaluates and destroys
        // the tree.
        if (operand.depth > YExpression::kMaxDepth)
            FailTooDeep();
        frame.operands.Add(std::move(operand));
        frame.operandExpected = false;
    }
    [[noreturn]] void FailTooDeep() const
    {
        YFormatter formatter("Expression '{0}' is nested deeper than {1} levels.");
        formatter.AddString(text);
        formatter.AddInteger(YExpression::kMaxDepth);
        throw YException(YString(), formatter, 0);
    }
    // The first row named like the run of text, with the prefix rows only where an operand is
    // due; -1 when none.
    int32_t FindRow(const Frame& frame, int32_t start, int32_t length) const noexcept;
    void ReadNumber(Frame& frame, int32_t& position) const;

    const YString& text;
    const YExpressionVariables& variables;
    int32_t unmatchedCloser = -1;
};

int32_t Parser::FindRow(const Frame& frame, int32_t start, int32_t length) const noexcept
{
    // At the start of a level or after an operator "-" is a sign; after an operand the prefix rows
    // are skipped and the search reaches the subtraction row.
    const bool prefixAllowed = frame.operands.IsEmpty() || frame.operandExpected;
    for (int32_t row = 0; row < static_cast<int32_t>(sizeof(kRows) / sizeof(kRows[0])); ++row)
    {
        // The literal 2 is the number of prefix rows at the head of the table.
        if (row < 2 && !prefixAllowed)
            continue;
        if (SameName(text, start, length, kRows[row].name))
            return row;
    }
    return -1;
}

// Builds nodes from the top of the pending stack for as long as the rows there bind at least as
// tightly as bound. With keepPrefix, a prefix row that finds no operand yet is left waiting.
void Parser::Reduce(Frame& frame, int32_t bound, bool keepPrefix) const
{
    while (!frame.pending.IsEmpty())
    {
        const Row& row = kRows[frame.pending[frame.pending.Count() - 1]];
        // In "1+2*3" the "*" arrives with bound 30 and leaves "+" (40) pending. In "8-3-2" the
        // priorities are equal, so the first "-" is built first and the result is 3.
        if (row.priority > bound)
            return;
        if (frame.operands.Count() < row.arguments)
        {
            // Happens in "--x": when the second "-" arrives, the first one still has nothing to
            // negate.
            if (keepPrefix && row.arguments < 2)
                return;
            YFormatter formatter("Not enough arguments for '{0}' in '{1}'.");
            formatter.AddString(YString(row.name));
            formatter.AddString(text);
            throw YException(YString(), formatter, 0);
        }
        // The operands lie in text order on top of the stack, so the leftmost argument is the
        // deepest one.
        const int32_t first = frame.operands.Count() - row.arguments;
        std::unique_ptr<YExpressionNode> children[3];
        int32_t depth = 0;
        for (int32_t i = 0; i < row.arguments; ++i)
        {
            Operand& operand = frame.operands[first + i];
            depth = operand.depth > depth ? operand.depth : depth;
            children[i] = std::move(operand.node);
        }
        // The used operands and the row leave before the result is pushed. The reference row stays
        // valid because it refers to the table, not to the pending stack.
        frame.operands.SetCount(first);
        frame.pending.SetCount(frame.pending.Count() - 1);
        Operand call;
        call.node.reset(row.make(children));
        // A leaf has depth 1, so "1+2" has depth 2 and "1+2+3" has depth 3.
        call.depth = depth + 1;
        Push(frame, std::move(call));
    }
}

Operand Parser::Finish(Frame& frame) const
{
    // The highest bound builds every remaining row. Prefix rows are no longer spared, so a lone
    // "-" is reported as lacking an argument.
    Reduce(frame, 0x7FFFFFFF, false);
    if (frame.operands.IsEmpty())
        Fail("Expression '{0}' is empty.");
    // Operands left side by side have no operator between them, as in "2x".
    if (frame.operands.Count() > 1)
        Fail("Expression '{0}' could not be completely parsed.");
    return std::move(frame.operands[0]);
}

void Parser::ReadNumber(Frame& frame, int32_t& position) const
{
    const int32_t length = text.GetLength();
    std::string digits;
    if (text[position] == u'-')
        digits += static_cast<char>(text[position++]);
    // Accepts any number of points; ConvertNumber stops at the second one.
    while (position < length && (IsDigit(text[position]) || text[position] == u'.'))
        digits += static_cast<char>(text[position++]);
    if (position < length && (text[position] == u'e' || text[position] == u'E'))
    {
        // The exponent must carry a sign: "1e+5" is read, "1e5" is refused. ConvertNumber depends
        // on this when it skips two characters.
        if (position + 1 >= length || (text[position + 1] != u'+' && text[position + 1] != u'-'))
            throw YException(YString::Literal("Invalid floating point number."));
        digits += 'e';
        digits += static_cast<char>(text[position + 1]);
        position += 2;
        while (position < length && IsDigit(text[position]))
            digits += static_cast<char>(text[position++]);
    }
    Operand constant;
    constant.node = std::make_unique<ConstantNode>(ConvertNumber(digits));
    Push(frame, std::move(constant));
}

// Reads one level up to its closing ")" or ",", or to the end of the text, and leaves position
// behind the closer, so the caller goes on with the next argument or operator.
Operand Parser::Parse(int32_t& position, int32_t level)
{
    // Bounds the parser's own recursion: a run of "(" adds levels without creating a node, so the
    // check in Push would not see it.
    if (level > YExpression::kMaxDepth)
        FailTooDeep();
    const int32_t length = text.GetLength();
    Frame frame;
    while (position < length)
    {
        const char16_t unit = text[position];
        if (unit == u'(')
        {
            ++position;
            Push(frame, Parse(position, level + 1));
            continue;
        }
        if (unit == u')' || unit == u',')
        {
            // Only recorded here. Compile reports it after Finish and the check for leftover text,
            // so "x)y" fails with the message about ending early.
            if (level == 1 && unit == u')')
                unmatchedCloser = position;
            ++position;
            break;
        }
        // A minus belongs to the number only after an operator: "5*-3" reads -3, while in "5-3" it
        // is the subtraction. A number has to begin with a digit, so ".5" is not one.
        if (IsDigit(unit) ||
            (unit == u'-' && frame.operandExpected && position + 1 < length && IsDigit(text[position + 1])))
        {
            ReadNumber(frame, position);
            continue;
        }

        // A name (letters, then letters and digits) or an operator token (up to a letter, a
        // digit, "!", "(", "-" or ",").
        const int32_t start = position++;
        const bool isName = IsLetter(unit);
        // Operators stop at the characters that can open an operand, which splits "*-x" into "*"
        // and "-" and "&&!b" into "&&" and "!". The first unit is already consumed, so "!=" stays
        // whole.
        while (position < length)
        {
            const char16_t next = text[position];
            if (isName ? !(IsLetter(next) || IsDigit(next))
                       : (IsLetter(next) || IsDigit(next) || next == u'!' || next == u'(' || next == u'-' ||
                          next == u','))
                break;
            ++position;
        }
        const int32_t count = position - start;

        if (isName)
        {
            bool isConstant = false;
            for (const Constant& constant : kConstants)
            {
                if (SameName(text, start, count, constant.name))
                {
                    Operand operand;
                    operand.node = std::make_unique<ConstantNode>(constant.value);
                    Push(frame, std::move(operand));
                    isConstant = true;
                    break;
                }
            }
            if (isConstant)
                continue;
        }

        const int32_t rowIndex = FindRow(frame, start, count);
        if (rowIndex >= 0)
        {
            const Row& row = kRows[rowIndex];
            // Builds what binds at least as tightly on the left before the new row is added; the
            // other way round the new row would be taken for one that is ready to be built.
            Reduce(frame, row.priority, true);
            // Keeps "?" off the stack, whose null maker Reduce would otherwise call. Since "?"
            // still reduces to its left, "a?b:c?d:e" means "(a?b:c)?d:e".
            if (row.arguments > 0)
                frame.pending.Add(rowIndex);
            if (row.callForm == 1)
            {
                // A function name always needs its bracket, so a variable with the name of a
                // function cannot be used.
                if (position >= length || text[position] != u'(')
                    Fail("Invalid function in '{0}'.");
                ++position;
                // Each call consumes the "," or ")" behind its argument: for "max(a,b)" the first
                // reads "a," and the second "b)". The row stays pending until a later Reduce
                // builds it.
                for (int32_t argument = 0; argument < row.arguments; ++argument)
                    Push(frame, Parse(position, level + 1));
            }
            else
            {
                // Must follow Reduce, because every Push inside it clears the flag.
                frame.operandExpected = true;
            }
            continue;
        }

        Operand operand;
        // Constants and table rows have been tried by now. A token that is no variable either
        // becomes the constant 0 without an error; a variable added later under that name takes
        // effect only after compiling again.
        const int32_t index = variables.Find(Run(text, start, count));
        if (index >= 0)
            operand.node = std::make_unique<VariableNode>(index);
        else
            operand.node = std::make_unique<ConstantNode>(0.0);
        Push(frame, std::move(operand));
    }
    return Finish(frame);
}

} // namespace

std::unique_ptr<YExpressionNode> YExpression::Compile(const YString& text, const YExpressionVariables& variables)
{
    YString compact = text;
    // Blanks vanish before scanning and therefore separate nothing: "1 2" is read as 12. Error
    // messages show this compacted text.
    compact.RemoveWhitespace();
    Parser parser(compact, variables);
    int32_t position = 0;
    Operand root = parser.Parse(position, 1);
    if (position < compact.GetLength())
    {
        YFormatter formatter("Expression '{0}' terminated before ending.");
        formatter.AddString(compact);
        throw YException(YString(), formatter, 0);
    }
    // "x)" ends at a bracket that nothing opened: a typing error, not the expression "x".
    if (parser.GetUnmatchedCloser() >= 0)
    {
        YFormatter formatter("Expression '{0}' has an unbalanced ')' at position {1}.");
        formatter.AddString(compact);
        // Counted from 1 in the text without blanks: "x )" reports position 2.
        formatter.AddInteger(parser.GetUnmatchedCloser() + 1);
        throw YException(YString(), formatter, 0);
    }
    return std::move(root.node);
}

double YExpression::Evaluate(const YExpressionNode& root, const YExpressionVariables& variables) noexcept
{
    // Only the final result is checked. Infinity or NaN inside the tree passes on to the enclosing
    // nodes, so "min(inv(0),5)" gives 5 while "inv(0)" alone gives 0.
    const double value = root.Evaluate(variables);
    return std::isfinite(value) ? value : 0.0;
}

} // namespace corvale
