#pragma once

#include <cstdint>

namespace corvale
{

class YStream;
class YXMLNode;

// The first line of every XML text the framework writes (followed by a line feed).
inline constexpr const char* kXMLDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// Writes the element and its subtree as UTF-8 XML text (no byte-order mark, line feeds only),
// after the declaration line, on the caller's thread; the tree is only read. The indented layout
// (one element per line, one tab per level, at most 32) is the one for plain files; compact puts
// each direct child of the root on a line of its own and nothing between deeper elements. With
// compress the text goes through a zlib stream at level 9 and is always compact. Raises
// "XML entity cannot have empty name." for an element without a name and "Invalid file contents.
// Elements are nested too deeply." (code 256) for a tree deeper than kMaxXMLNestingDepth; errors
// of the stream and the zlib stream pass through. Bytes written before a failure stay in the
// stream.
void WriteXML(const YXMLNode& root, YStream& stream, bool compress, bool compact = false);

} // namespace corvale
