#pragma once

#include "io/xml/YXMLNode.h"
#include "core/containers/YArray.h"
#include "core/strings/YString.h"

#include <cstdint>
#include <memory>

namespace corvale
{

// What every store-and-load routine receives: the direction and the element it works on. One
// routine serves both directions; a routine that descends into a child element hands on a child
// context on that element. The root of a settings document carries the preset marks in its
// DocumentFlags, found through the parent links. A context belongs to one thread at a time.
class YStoreContext
{
public:
    enum : uint8_t
    {
        // Set: the routine writes the tree from the object; clear: it sets the object from the tree.
        kStoring = 1,
        // Parameter keys of the "#" form (set by the owner's store-form mark when loading).
        kNewFormat = 2,
        // The two bits a child context inherits.
        kInheritedFlags = kStoring | kNewFormat,
    };

    // Root DocumentFlags bits read by store routines.
    enum : uint8_t
    {
        // The document is a preset or an undo snapshot, not the host's full state.
        kPresetMark = YXMLNode::kDocumentFlag1,
        // The preset mark also holds inside sub-plug-ins.
        kNestedPresetMark = YXMLNode::kDocumentFlag2,
        // The document is read only for a preview picture: other objects' routines may skip it.
        kPreviewMark = YXMLNode::kDocumentFlag3,
    };

    YStoreContext(uint8_t contextFlags, YXMLNode* element) noexcept : flags(contextFlags), node(element) {}
    // A storing context that owns an empty document whose root element has the given name; the
    // context's node is that root.
    explicit YStoreContext(const YTextRef& rootName);
    YStoreContext(const YStoreContext& other) noexcept : flags(other.flags), node(other.node) {}
    YStoreContext& operator=(const YStoreContext& other) noexcept;

    bool IsStoring() const noexcept { return (flags & kStoring) != 0; }
    bool IsLoading() const noexcept { return (flags & kStoring) == 0; }
    bool IsNewFormat() const noexcept { return (flags & kNewFormat) != 0; }
    void SetNewFormat(bool on) noexcept;

    // A context on a child element carrying both inherited bits.
    YStoreContext ChildContext(YXMLNode* child) const noexcept { return {uint8_t(flags & kInheritedFlags), child}; }
    // The context handed to the children of single multiparameters and modulators: only the
    // storing bit when storing, both bits when loading.
    YStoreContext ModulatorChildContext(YXMLNode* child) const noexcept
    {
        return {uint8_t(IsStoring() ? kStoring : (flags & kInheritedFlags)), child};
    }

    // The document's root, reached through the parent links (null without a node).
    YXMLNode* GetRoot() const noexcept;
    // The root's preset mark and nested-preset mark.
    bool IsPresetDocument() const noexcept;
    bool IsNestedPresetDocument() const noexcept;
    bool IsPreviewDocument() const noexcept;

    // The document a context made with a root name owns (null otherwise).
    YXMLNode* GetOwnedDocument() const noexcept { return ownedDocument.get(); }

    uint8_t flags = 0;
    YXMLNode* node = nullptr;

private:
    std::unique_ptr<YXMLNode> ownedDocument;
};

// Collects, for the length of a state load on the loading thread, the resources the loaded state
// names but that are not there (a sample file that was moved, say): the loaders note them, and the
// plug-in reports the list once the outermost load has ended. Scopes nest; an inner scope over the
// same list changes nothing. Outside a scope a note is dropped.
class YMissingResourceScope
{
public:
    explicit YMissingResourceScope(YArray<YString>& list) noexcept;
    ~YMissingResourceScope();
    YMissingResourceScope(const YMissingResourceScope&) = delete;
    YMissingResourceScope& operator=(const YMissingResourceScope&) = delete;

    // Adds the text to the current scope's list, once.
    static void Note(const YString& text);

private:
    YArray<YString>* previous;
};

} // namespace corvale
