#pragma once

#include "core/strings/YString.h"
#include "io/xml/YXMLParser.h"

#include <cstdint>

namespace corvale
{

class YStream;
class YXMLNode;

// The parser handler that turns events into an element tree under the document rules: one root
// element, text belongs to the element that encloses it (pieces joined by one space), closing
// tags must match (ignoring case and accents), and reading ends when the root closes. Used by
// ParseXML for one parse, on the caller's thread.
class YXMLTreeBuilder final : public YXMLParserHandler
{
public:
    // Fills root (not owned), which should be empty.
    explicit YXMLTreeBuilder(YXMLNode& rootElement) noexcept : root(&rootElement) {}

    bool OnElement(const YString& name, YXMLAttributeList& attributes, bool closing) override;
    bool OnText(const YString& text) override;

    // Whether the root element has started, and whether it has closed again.
    bool HasRoot() const noexcept { return rootStarted; }
    bool IsComplete() const noexcept { return rootStarted && current == nullptr; }

private:
    YXMLNode* root;
    YXMLNode* current = nullptr; // the innermost open element
    int32_t depth = 0;           // of current; the root is at 0
    bool rootStarted = false;
};

// Replaces the contents of root by the element tree of the plain XML text at the stream's
// position (UTF-8 unless the declaration names another encoding). Raises YException:
// "Error parsing a XML file." for input without any mark-up, "The XML does not contain any
// elements." for mark-up without an element, "Text outside of any element. '{0}'" for text before
// the root, and "Invalid file contents. <detail>" (code 256) for malformed, truncated, too deeply
// nested or oversized input. On failure root is left as it was. With wholeText, anything but white
// space after the root element's end raises "Invalid file contents. Data follows the document's
// end." (code 256); otherwise reading stops at that end.
void ParseXML(YXMLNode& root, YStream& stream, bool wholeText = false);

// ParseXML of zlib-compressed XML text, or, when that fails, of plain XML text from the same
// position (the stream is sought back once). The second attempt's failure reaches the caller;
// root is then left as it was.
void LoadXMLCompressed(YXMLNode& root, YStream& stream);

} // namespace corvale
