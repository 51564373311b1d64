#pragma once

#include "core/values/YExpression.h"
#include "core/strings/YString.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

class YMultiParameter;

// One expression of a value template: its tree, where its text goes in the literal text, and how
// its value is written (decimals 0 to 10, or a format kind).
struct YValueExpressionPart
{
    std::unique_ptr<YExpressionNode> tree;
    int32_t position = 0;
    int32_t decimals = 2;
    int32_t kind = 0;
};

// The "Expression" value display of a multiparameter: a template ("VMExpression") of literal
// text with expressions in braces, each with an optional format after ";" ("Size {x*100;0} m"
// shows 0.5 as "Size 50 m"), and an inverse expression ("VMExpressionToValue") that turns a typed
// number back into a value. Both are compiled again only when their text changes (compared
// without case or accents); a template that does not compile shows the error message until it
// changes. The variables are "x" (the value) and "SR" (the internal sample rate). One per
// multiparameter, made with it; formatting and parsing each run on one thread at a time (the
// multiparameter's text and parse marks), with variables of their own.
class YValueExpression
{
public:
    // The format names of the kinds after the plain number (kind 0).
    static constexpr int32_t kKindCount = 10;

    YValueExpression();
    ~YValueExpression();
    YValueExpression(const YValueExpression&) = delete;
    YValueExpression& operator=(const YValueExpression&) = delete;

    // The text of the value x under the multiparameter's template.
    YString Format(const YMultiParameter& multiParameter, double x);
    // The value of a typed text: the inverse expression of the number, held to 0..1; without a
    // compiled inverse, the number itself (not held).
    double Parse(const YMultiParameter& multiParameter, const YString& text);

    // Deletes the parts unless forgetOnly (then they are only let go); with freeStorage the
    // array's storage goes too.
    void ClearParts(bool forgetOnly, bool freeStorage);
    void DeleteParts() { ClearParts(false, true); }

    int32_t GetPartCount() const noexcept { return int32_t(parts.size()); }
    const YString& GetLiteralText() const noexcept { return literalText; }

private:
    // Splits the template into literal text and parts; throws YException on a missing "}" or an
    // expression that does not compile.
    void Build(const YString& text);
    static YString FormatKind(double w, int32_t kind, int32_t decimals);

    YString cachedTemplate;
    YString literalText;
    // In reverse order of position.
    std::vector<YValueExpressionPart> parts;
    YString cachedInverseText;
    std::unique_ptr<YExpressionNode> inverseTree;
    YExpressionVariables variables;
    YExpressionVariables inverseVariables;
};

} // namespace corvale
