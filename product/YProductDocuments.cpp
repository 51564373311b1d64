#include "product/YProductDocuments.h"

#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{

namespace embedded
{
extern const uint8_t kProductDescriptor[];
extern const int64_t kProductDescriptorSize;
extern const uint8_t kProcessorConfiguration[];
extern const int64_t kProcessorConfigurationSize;
} // namespace embedded

YEmbeddedDocument GetProductDescriptor() noexcept
{
    return {embedded::kProductDescriptor, embedded::kProductDescriptorSize};
}

YEmbeddedDocument GetProcessorConfiguration() noexcept
{
    return {embedded::kProcessorConfiguration, embedded::kProcessorConfigurationSize};
}

void LoadEmbeddedDocument(const YEmbeddedDocument& document, YXMLNode& root)
{
    YMemoryStream stream;
    stream.AttachBuffer(static_cast<const void*>(document.bytes), document.size);
    YXMLNode::LoadFromStream(root, stream);
}

} // namespace corvale
