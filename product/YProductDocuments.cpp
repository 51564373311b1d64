#include "product/YProductDocuments.h"

#include "io/YMemoryStream.h"
#include "io/YXMLNode.h"

namespace corvale
{

namespace embedded
{
extern const uint8_t kProductDescriptor[];
extern const int64_t kProductDescriptorSize;
} // namespace embedded

YEmbeddedDocument GetProductDescriptor() noexcept
{
    return {embedded::kProductDescriptor, embedded::kProductDescriptorSize};
}

void LoadEmbeddedDocument(const YEmbeddedDocument& document, YXMLNode& root)
{
    YMemoryStream stream;
    stream.AttachBuffer(static_cast<const void*>(document.bytes), document.size);
    YXMLNode::LoadFromStream(root, stream);
}

} // namespace corvale
