#include "product/YProductDocuments.h"

#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "module/YSharedResources.h"

#include <atomic>
#include <memory>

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

namespace
{

void ReadEmbeddedDocument(const YEmbeddedDocument& document, YXMLNode& root)
{
    YMemoryStream stream;
    stream.AttachBuffer(static_cast<const void*>(document.bytes), document.size);
    YXMLNode::LoadFromStream(root, stream);
}

// The product's two documents as read once for the process: every instance reads them as it is
// created, and a copy of the tree costs a fraction of inflating and reading the bytes again. A
// tree is made by the first reader and never changed after it is published: the copies only read
// it (their texts share its blocks through atomic counts). Freed when the shared resources are
// released, after the last instance; a later first instance reads the bytes again.
std::atomic<YXMLNode*> parsedDescriptor{nullptr};
std::atomic<YXMLNode*> parsedConfiguration{nullptr};

void ReleaseParsedDocuments() noexcept
{
    delete parsedDescriptor.exchange(nullptr, std::memory_order_acq_rel);
    delete parsedConfiguration.exchange(nullptr, std::memory_order_acq_rel);
}

const YXMLNode& ParsedOnce(std::atomic<YXMLNode*>& slot, const YEmbeddedDocument& document)
{
    if (const YXMLNode* parsed = slot.load(std::memory_order_acquire))
        return *parsed;
    auto tree = std::make_unique<YXMLNode>();
    ReadEmbeddedDocument(document, *tree);
    YSharedResources::AddReleaseHook(&ReleaseParsedDocuments);
    // Two first readers at once: the one that publishes first wins, the other's tree goes.
    YXMLNode* expected = nullptr;
    if (slot.compare_exchange_strong(expected, tree.get(), std::memory_order_acq_rel))
        return *tree.release();
    return *expected;
}

} // namespace

void LoadEmbeddedDocument(const YEmbeddedDocument& document, YXMLNode& root)
{
    std::atomic<YXMLNode*>* slot = nullptr;
    if (document.bytes == embedded::kProductDescriptor && document.size == embedded::kProductDescriptorSize)
        slot = &parsedDescriptor;
    else if (document.bytes == embedded::kProcessorConfiguration &&
             document.size == embedded::kProcessorConfigurationSize)
        slot = &parsedConfiguration;
    if (slot == nullptr)
    {
        ReadEmbeddedDocument(document, root);
        return;
    }
    root.CopyFrom(ParsedOnce(*slot, document));
}

} // namespace corvale
