#include "module/YSharedResources.h"

#include "core/memory/YBlockPool.h"
#include "core/YErrorReporting.h"
#include "core/threads/YGlobalCriticalSection.h"
#include "core/threads/YScopedLock.h"
#include "core/memory/YScratchBufferPool.h"
#include "io/streams/YCharsetCodec.h"
#include "io/streams/YCodec.h"
#include "io/xml/YXMLAttribute.h"
#include "module/YControlTypeRegistry.h"

namespace corvale
{
namespace
{

// The registration slots. Constant-initialised, so a product's static initialiser may fill them
// whatever the order of initialisation between files.
std::atomic<const void*> embeddedLibraryBytes{nullptr};
std::atomic<int64_t> embeddedLibrarySize{0};
std::atomic<const void*> secondBlockBytes{nullptr};
std::atomic<int64_t> secondBlockSize{0};
std::atomic<const YSharedTextEntry*> stringTable{nullptr};

constexpr YString kReferenceOpening = YString::Literal("{{{");
constexpr YString kReferenceClosing = YString::Literal("}}}");
constexpr int32_t kReferenceMarkLength = 3;

} // namespace

YSharedResources::YSharedResources()
{
    // The process-wide objects that this one uses until its destruction are built first, so that
    // they are destroyed after it at unload.
    YCharsetCodec::Get(0);
    YCodec::EmptyNameIndex();
    GetGlobalCriticalSection();
    YScratchBufferPool::Instance();
    GetRecordPool<YBuffer, kBufferRecordChunkBytes>();
    GetRecordPool<YXMLAttribute, kXMLAttributeChunkBytes>();
    GetRecordPool<YXMLNode, kXMLNodeChunkBytes>();
}

YSharedResources::~YSharedResources()
{
    GuardedCall("YSharedResources::~YSharedResources", [this] { Release(); });
    YCodec::EmptyCaches();
    texts.Clear();
    resourceLibrary.Clear();
}

YSharedResources& YSharedResources::Get()
{
    static YSharedResources resources;
    return resources;
}

void YSharedResources::RegisterEmbeddedLibrary(const void* bytes, int64_t byteCount) noexcept
{
    embeddedLibraryBytes.store(byteCount > 0 ? bytes : nullptr);
    embeddedLibrarySize.store(byteCount > 0 && bytes != nullptr ? byteCount : 0);
}

void YSharedResources::RegisterSecondDataBlock(const void* bytes, int64_t byteCount) noexcept
{
    secondBlockBytes.store(byteCount > 0 ? bytes : nullptr);
    secondBlockSize.store(byteCount > 0 && bytes != nullptr ? byteCount : 0);
}

void YSharedResources::RegisterStringTable(const YSharedTextEntry* table) noexcept
{
    stringTable.store(table);
}

void YSharedResources::Load()
{
    if (IsLoaded())
        return;

    const int64_t librarySize = embeddedLibrarySize.load();
    if (librarySize > 0)
    {
        // The entries view the registered block in place; it lives for the process.
        YMemoryStream source;
        source.AttachBuffer(embeddedLibraryBytes.load(), librarySize);
        resourceLibrary.LoadFromMemory(source);
    }

    const int64_t secondSize = secondBlockSize.load();
    if (secondSize > 0)
        secondDataStream.AttachBuffer(secondBlockBytes.load(), secondSize);

    // A load that failed halfway before must not leave doubled entries behind.
    texts.Clear();
    if (const YSharedTextEntry* entry = stringTable.load())
    {
        for (; entry->name != nullptr; ++entry)
            texts.Insert(YString::Literal(entry->name), YString::Literal(entry->text != nullptr ? entry->text : ""));
    }

    secondScheduler.SetWorkerPriority(kSecondSchedulerPriority);

    loaded.store(true, std::memory_order_release);
    SetGlobalCriticalSectionActive(true);
}

namespace
{

// Plain atomics, so that nothing is registered to run at exit or at the library's unload (a
// loader that loads and unloads the library would collect one exit record per unload).
constinit std::atomic<YSharedResources::YReleaseHook> releaseHooks[YSharedResources::kMaxReleaseHooks]{};

} // namespace

void YSharedResources::AddReleaseHook(YReleaseHook hook) noexcept
{
    for (std::atomic<YReleaseHook>& slot : releaseHooks)
    {
        YReleaseHook expected = nullptr;
        if (slot.compare_exchange_strong(expected, hook) || expected == hook)
            return;
    }
}

void YSharedResources::Release()
{
    for (std::atomic<YReleaseHook>& slot : releaseHooks)
    {
        if (const YReleaseHook hook = slot.load())
            hook();
    }
    SetGlobalCriticalSectionActive(false);
    loaded.store(false, std::memory_order_release);

    mainScheduler.StopThreads();
    secondScheduler.StopThreads();
    {
        YScopedLock hold(registryLock);
        controlTypeRegistry.reset();
    }
    // The font faces and the drawer's texture lists are emptied here, under their locks, once
    // the font service and the drawer keep them in this object.
    resourceLibrary.Clear();
    secondDataStream.Clear();
    YCodec::EmptyNameIndex();
    texts.Clear();
}

void YSharedResources::LoadResourceLibraryFromFile(const YString& path)
{
    resourceLibrary.LoadFromFile(path);
}

YControlTypeRegistry& YSharedResources::EnsureControlTypeRegistry()
{
    YScopedLock hold(registryLock);
    if (controlTypeRegistry == nullptr)
        controlTypeRegistry = std::make_unique<YControlTypeRegistry>();
    return *controlTypeRegistry;
}

YString YSharedResources::GetText(const YTextRef& name) const
{
    YString result;
    YString chain[kMaxTextExpansionDepth];
    ExpandText(name, result, chain, 0);
    return result;
}

void YSharedResources::ExpandText(const YTextRef& name, YString& result, YString* chain, int32_t depth) const
{
    result.Clear();
    // A text that names itself, directly or through others, would expand without end.
    if (depth >= kMaxTextExpansionDepth)
        return;
    for (int32_t i = 0; i < depth; ++i)
    {
        if (CompareNoCase(chain[i].GetRef(), name) == 0)
            return;
    }
    const YString* text = texts.Find(name);
    if (text == nullptr)
        return;
    result = *text;
    chain[depth] = YString(name);

    int32_t position = 0;
    for (;;)
    {
        const int32_t opening = result.FindNoCase(kReferenceOpening, position);
        if (opening < 0)
            break;
        const int32_t closing = result.FindNoCase(kReferenceClosing, opening + kReferenceMarkLength);
        if (closing < 0)
            break;
        const YString inner = result.Mid(opening + kReferenceMarkLength, closing - opening - kReferenceMarkLength);
        YString expansion;
        ExpandText(inner.GetRef(), expansion, chain, depth + 1);
        result.Replace(opening, closing + kReferenceMarkLength - opening, expansion.GetRef());
        // The inserted text is expanded already; scanning goes on after it, so that braces it
        // happens to hold never form a reference that would be expanded over and over.
        position = opening + expansion.GetLength();
    }
    chain[depth].Clear();
}

} // namespace corvale
