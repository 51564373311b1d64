/*
 * Ties a store or load pass to one element of a document and answers questions about the whole
 * document by climbing to its root, where the mark bits sit. Separately, a per-thread pointer
 * holds the list that receives missing resources, so code deep in a load can add to it without
 * being handed the list.
 */
#include "io/store/YStoreContext.h"

namespace corvale
{

YStoreContext::YStoreContext(const YTextRef& rootName)
    : flags(kStoring), ownedDocument(std::make_unique<YXMLNode>(rootName))
{
    node = ownedDocument.get();
}

// A copy never shares the owned document: it works on the same element as a plain context.
YStoreContext& YStoreContext::operator=(const YStoreContext& other) noexcept
{
    // The owned document is left alone: a context that has one keeps it alive even when its node
    // now points elsewhere.
    flags = other.flags;
    node = other.node;
    return *this;
}

void YStoreContext::SetNewFormat(bool on) noexcept
{
    flags = on ? uint8_t(flags | kNewFormat) : uint8_t(flags & ~kNewFormat);
}

YXMLNode* YStoreContext::GetRoot() const noexcept
{
    YXMLNode* element = node;
    while (element != nullptr && element->GetParent() != nullptr)
        element = element->GetParent();
    return element;
}

bool YStoreContext::IsPresetDocument() const noexcept
{
    const YXMLNode* root = GetRoot();
    return root != nullptr && (root->DocumentFlags & kPresetMark) != 0;
}

bool YStoreContext::IsNestedPresetDocument() const noexcept
{
    const YXMLNode* root = GetRoot();
    return root != nullptr && (root->DocumentFlags & kNestedPresetMark) != 0;
}

bool YStoreContext::IsPreviewDocument() const noexcept
{
    const YXMLNode* root = GetRoot();
    return root != nullptr && (root->DocumentFlags & kPreviewMark) != 0;
}

namespace
{
thread_local YArray<YString>* missingResources = nullptr;
}

YMissingResourceScope::YMissingResourceScope(YArray<YString>& list) noexcept : previous(missingResources)
{
    missingResources = &list;
}

// Puts the outer scope's list back, so scopes must end in the reverse order of their start, on the
// same thread.
YMissingResourceScope::~YMissingResourceScope() { missingResources = previous; }

void YMissingResourceScope::Note(const YString& text)
{
    if (missingResources == nullptr || text.IsEmpty())
        return;
    // A linear search that keeps the order of first notes.
    for (const YString& noted : *missingResources)
        if (noted == text)
            return;
    missingResources->Add(text);
}

} // namespace corvale
