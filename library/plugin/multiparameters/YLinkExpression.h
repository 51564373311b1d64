#pragma once

#include "core/values/YExpression.h"
#include "core/strings/YString.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

// The compiled expression of one parameter link: its variables ("x", then the references pN and
// mpN found in the text), the reference records whose values the owner refreshes before each
// propagation, and the tree. Compiled on the GUI or loading thread under the link's expression
// lock; evaluated under the same lock, allocating nothing.
class YLinkExpression
{
public:
    // A reference found in the lower-cased text: pN (kind 0, the target of the owner's link N) or
    // mpN (kind 1, multiparameter N). index is N - 1, or -1 for a "p" without a number.
    struct alignas(32) YReference
    {
        int32_t start = 0;
        int32_t length = 0;
        int32_t index = -1;
        int32_t kind = 0;
        double value = 0.0;
    };

    YLinkExpression() = default;
    YLinkExpression(const YLinkExpression&) = delete;
    YLinkExpression& operator=(const YLinkExpression&) = delete;

    // Compiles the text (trimmed of characters up to code 32, A-Z lower-cased). The bare "x"
    // leaves no tree: the link maps without an expression. Every "p" starts a reference (also
    // inside names such as exp), read with up to 4 following characters as an optional "-" and
    // digits. A parse error throws YException; the variables and references are rebuilt by then,
    // so the expression is left without a tree rather than with the old tree over new variables.
    void Compile(const YString& text);
    // Whether the text differs from the one last compiled (without regard to case).
    bool NeedsCompile(const YString& text) const noexcept;

    bool IsValid() const noexcept { return !invalid && root != nullptr; }
    // The tree's value for the input (0 for a non-finite result); the input itself without a
    // tree. Audio thread.
    double Evaluate(double input) noexcept;

    const YExpressionVariables& GetVariables() const noexcept { return variables; }
    std::vector<YReference>& GetReferences() noexcept { return references; }
    const YString& GetCompiledText() const noexcept { return compiledText; }

private:
    YExpressionVariables variables;
    std::vector<YReference> references;
    double x = 0.0;
    YString compiledText;
    std::unique_ptr<YExpressionNode> root;
    bool invalid = true;
};

} // namespace corvale
