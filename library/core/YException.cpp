/*
 * Fills the exception's own text members, so handlers can read them after the thrower's strings or
 * formatter are gone.
 */
#include "core/YException.h"

#include "core/strings/YFormatter.h"

namespace corvale
{

YException::YException(const YString& context, const YString& message, int32_t code)
    : context(context), message(message), code(code)
{
}

YException::YException(const YString& context, const YFormatter& formatter, int32_t code)
    : context(context), message(formatter.result), code(code)
{
}

YException::YException(const YString& message, int32_t code) : message(message), code(code)
{
}

// Defined out of line, this sole virtual function gives the vtable one home.
YException::~YException() = default;

} // namespace corvale
