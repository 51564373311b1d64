#pragma once

#include "core/strings/YString.h"

namespace corvale
{

// Turns a short HTML-like text (a preset's information, a help line) into plain text in place:
// line breaks ("<br>", "<br/>", "<br />", any letter case) become line feeds, every tag from "<"
// to the next ">" goes, a stray ">" goes, the XML entities are decoded and "&nbsp;" becomes a
// space. A "<" without a later ">" stays. Any thread.
void ConvertHtmlToText(YString& text);

} // namespace corvale
