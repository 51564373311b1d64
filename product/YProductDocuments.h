#pragma once

#include <cstdint>

namespace corvale
{

class YXMLNode;

// The documents compiled into the product as zlib-compressed YBX (generated at build time from
// the readable XML beside this file). Read-only data; any thread.
struct YEmbeddedDocument
{
    const uint8_t* bytes = nullptr;
    int64_t size = 0;
};

YEmbeddedDocument GetProductDescriptor() noexcept;
// The built-in processor configuration: the modular host's settings with the product's chain,
// multiparameters and links.
YEmbeddedDocument GetProcessorConfiguration() noexcept;

// Replaces the tree by the embedded document, read through a memory stream that borrows the
// bytes. Raises the reader's YException should the bytes be damaged (the root stays as it was).
void LoadEmbeddedDocument(const YEmbeddedDocument& document, YXMLNode& root);

} // namespace corvale
