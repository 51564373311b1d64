#pragma once

#include "core/strings/YString.h"

namespace corvale
{

// The reference of the expression language (YExpression) shown in the help of every place that
// takes a formula: the shared dictionary's text "F_Expressions" when the product has one, else
// the framework's own reference. Formatted-text mark-up; any thread once the shared resources
// are loaded.
class YExpressionHelp
{
public:
    static YString GetText();
    // The framework's own reference: operators, constants and the functions with their arguments.
    static const char* const kBuiltInReference;
};

} // namespace corvale
