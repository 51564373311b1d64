#pragma once

#include "core/strings/YString.h"
#include "core/strings/YStringArray.h"

#include <bit>
#include <cstdint>
#include <memory>

namespace corvale
{

// One variable of an expression: its own value, the double that evaluation reads (the own
// value, or a double outside the table) and whether that double lies outside.
struct YExpressionCell
{
    double value = 0.0;
    const double* target = nullptr;
    uint8_t outside = 0;
};

// The named variables an expression is compiled and evaluated against; a name's position is the
// variable's index. The first 16 cells live inside the object, further ones in 32-byte aligned
// blocks of 16, 32, 64, ... cells that are never moved, so every cell (and a pointer handed out
// by Add) keeps its address for as long as the cell exists. Filled on one thread before
// evaluation; evaluation only reads it. Not copyable: compiled trees and callers point into it.
class YExpressionVariables
{
public:
    static constexpr int32_t kInlineCells = 16;

    YExpressionVariables() noexcept = default;
    YExpressionVariables(const YExpressionVariables&) = delete;
    YExpressionVariables& operator=(const YExpressionVariables&) = delete;
    ~YExpressionVariables();

    int32_t Count() const noexcept { return count; }
    // Cells available without allocating: 16, or the next power of two once the table outgrew
    // the object.
    int32_t Capacity() const noexcept;
    const YStringArray& GetNames() const noexcept { return names; }

    // Appends a variable holding its own value; the caller writes new values into the cell.
    YExpressionCell& Add(const YString& name, double value);
    // Appends a variable that reads the double at the address (which must outlive the table's
    // use) and answers the address.
    const double* AddReference(const YString& name, const double* address);
    // Sets the number of variables: new ones have empty names and hold 0 (an empty name matches
    // no text); dropped ones lose their cells and the blocks beyond the next power of two.
    void Resize(int32_t n);
    // Makes room for at least capacity cells without touching the variables; a smaller capacity
    // frees the blocks that hold no variable (0 frees every block of an empty table).
    void Reserve(int32_t capacity);
    // Removes every variable; the blocks stay for the next ones.
    void Clear() noexcept;

    // The index of the first variable whose name equals the text without regard to case or
    // accents, or -1.
    int32_t Find(const YTextRef& name) const noexcept;

    YExpressionCell& GetCell(int32_t index) noexcept { return CellAt(index); }
    const YExpressionCell& GetCell(int32_t index) const noexcept { return CellAt(index); }

    // The double a variable node reads; 0 for an index this table does not hold. Audio thread.
    double Read(int32_t index) const noexcept
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(count))
            return 0.0;
        return *CellAt(index).target;
    }

private:
    // Block k holds the 16 << k cells from index 16 << k on.
    static constexpr int32_t kMaxBlocks = 27;

    static int32_t BlockOf(int32_t index) noexcept { return std::bit_width(static_cast<uint32_t>(index)) - 5; }

    YExpressionCell& CellAt(int32_t index) const noexcept
    {
        if (index < kInlineCells)
            return inlineCells[index];
        const int32_t block = BlockOf(index);
        return blocks[block][index - (kInlineCells << block)];
    }
    // Allocates the blocks that cells up to index capacity - 1 need.
    void Grow(int32_t capacity);
    // Frees the blocks above those that the first keep cells use.
    void FreeBlocksBeyond(int32_t keep) noexcept;
    YExpressionCell& Append(const YString& name);

    YStringArray names;
    int32_t count = 0;
    mutable YExpressionCell inlineCells[kInlineCells];
    YExpressionCell* blocks[kMaxBlocks] = {};
};

// A node of a compiled expression tree. Evaluate reads the variables' current values; it
// allocates nothing, takes no lock and never throws, so it may run on the audio thread.
class YExpressionNode
{
public:
    virtual ~YExpressionNode();
    virtual double Evaluate(const YExpressionVariables& variables) const noexcept = 0;
};

// The framework's arithmetic expression language over doubles: numbers, the constants pi, e,
// ln2 and sqrt2, variables, prefix - and !, the binary operators + - * / ^ % == != < <= > >= &&
// || ^^, the conditional c?a:b and 33 functions (max, min, limit, to01, sin, ln, fromdb, ...).
// Names compare without regard to case or accents. Used by parameter links, value displays,
// algorithm definitions and the envelope editor; compile on the GUI or loading thread.
class YExpression
{
public:
    // Deepest tree, and deepest nesting of parentheses and function arguments, that a text may
    // build. Texts come from presets and documents; the bound keeps compiling, evaluating and
    // deleting a tree within a small stack. Each operator of a chain adds a level (1+1+1 is two
    // deep).
    static constexpr int32_t kMaxDepth = 256;

    // Compiles the text against the variables (characters up to code 32 are ignored). Variable
    // nodes keep indices into the table, so evaluations must pass the same table or one with the
    // same order; a name the table lacks compiles to 0. Throws YException (empty context, code 0)
    // with the message of the fault, and "Expression '{0}' is nested deeper than {1} levels."
    // past kMaxDepth.
    static std::unique_ptr<YExpressionNode> Compile(const YString& text, const YExpressionVariables& variables);

    // The root's value, or 0 when it is not finite (inv(0), asin(2), 1e+999 ...), so that no
    // infinity or NaN reaches what the value drives. Audio thread.
    static double Evaluate(const YExpressionNode& root, const YExpressionVariables& variables) noexcept;
};

} // namespace corvale
