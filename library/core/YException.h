#pragma once

#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

class YFormatter;

// Category numbers carried by YException. They are informational: handlers show or log the
// message and never branch on the code.
enum : int32_t
{
    kErrorGeneral = 0,
    kErrorNotImplemented = 1,
    kErrorInvalidArgument = 2,
    kErrorStream = 256,
    kErrorOpen = 257,
    kErrorNotInitialized = 258,
    kErrorNetwork = 512,
    kErrorGraphics = 768,
};

// The one exception type of the framework: a user-readable message, an optional context text
// and a category code. Thrown by value and caught by reference on whichever thread raised it;
// guarded host-facing methods (see YErrorReporting.h) stop it before it reaches a host.
class YException
{
public:
    YException(const YString& context, const YString& message, int32_t code);
    // The message is the formatter's finished text.
    YException(const YString& context, const YFormatter& formatter, int32_t code);
    // Shorthand for the usual throw with an empty context.
    explicit YException(const YString& message, int32_t code = kErrorGeneral);

    YException(const YException&) = default;
    YException(YException&&) noexcept = default;
    YException& operator=(const YException&) = default;
    YException& operator=(YException&&) noexcept = default;
    virtual ~YException();

    const YString& GetContext() const { return context; }
    const YString& GetMessage() const { return message; }
    int32_t GetCode() const { return code; }

    YString context;
    YString message;
    int32_t code = kErrorGeneral;
};

} // namespace corvale
