#pragma once

#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "io/xml/YXMLReader.h"

#include <string>

namespace corvale::test
{

// Parses the XML text into the element (a GUI definition or a window state).
inline void ParseDefinitionText(YXMLNode& root, const std::string& text)
{
    YMemoryStream stream;
    stream.AttachBuffer(static_cast<const void*>(text.data()), static_cast<int64_t>(text.size()));
    ParseXML(root, stream);
}

} // namespace corvale::test
