#pragma once

#include "core/strings/YString.h"

namespace corvale
{

// The text with the characters that mark-up reads replaced by their entities: "&" by "&amp;", "<"
// by "&lt;", ">" by "&gt;" and, with quotes, '"' by "&quot;", so that it shows as written in
// formatted text, XML or HTML. Any thread; never fails except for lack of memory.
YString EscapeMarkup(const YString& text, bool quotes = false);

} // namespace corvale
