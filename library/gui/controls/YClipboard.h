#pragma once

#include "core/strings/YBuffer.h"
#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

class YXMLNode;

// The system clipboard: plain text and documents (XML text or the "$" text form). Every failure
// raises YException with one of the clipboard's messages ("No data present in clipboard." when
// it holds nothing to paste, "Error accessing system clipboard." when it cannot be reached).
// GUI thread.
inline constexpr int32_t kClipboardText = 1;         // 8-bit text (ISO-8859-1)
inline constexpr int32_t kClipboardUnicodeText = 13; // UTF-16 with a terminating zero character

// Takes the buffer over: an empty buffer leaves the clipboard unchanged.
void SetClipboardText(int32_t format, YBuffer&& buffer);
void GetClipboardBytes(int32_t format, YBuffer& buffer);
void CopyTextToClipboard(const YString& text);
// The Unicode text, else the 8-bit text widened; carriage returns become line feeds (a CR LF
// pair one line feed) and other control characters but tab and line feed go.
YString GetClipboardText();
// The "$" text form with binary set, else the document's XML text.
void CopyDocumentToClipboard(const YXMLNode& document, bool binary);
// Reads the clipboard's text as a document in any form; an empty text empties the document. A
// failure leaves the document as it was.
void PasteDocumentFromClipboard(YXMLNode& document);

} // namespace corvale
