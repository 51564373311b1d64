#pragma once

#include "core/threads/YCriticalSection.h"
#include "core/strings/YString.h"
#include "core/maps/YStringMap.h"
#include "io/streams/YMemoryStream.h"
#include "io/files/YResourceLibrary.h"
#include "module/YTaskScheduler.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace corvale
{

class YControlTypeRegistry;

// One {name, text} pair of a product's string table; a table ends with a pair whose name is null.
struct YSharedTextEntry
{
    const char* name;
    const char* text;
};

// What every module and plug-in instance of the process shares: the locks of the process-wide
// structures, the two task schedulers, the resource library, the named texts and the caches that
// other subsystems keep here. One object exists from library load to unload; its heavy content is
// loaded with the first module (Load, under the module-map lock) and released after the last one
// (Release, under the same lock), and loaded again for a new first module. The members other
// subsystems use are guarded by their own locks; the texts are filled by the load and only read
// afterwards, from any thread.
class YSharedResources
{
public:
    // How deep GetText follows references inside referenced texts.
    static constexpr int32_t kMaxTextExpansionDepth = 16;

    YSharedResources();
    // Releases the content, then empties the codecs' caches, the texts and the resource library.
    ~YSharedResources();
    YSharedResources(const YSharedResources&) = delete;
    YSharedResources& operator=(const YSharedResources&) = delete;

    // The object of the process, built when the library is loaded.
    static YSharedResources& Get();

    // --- Registration slots, filled by the product's static initialisers before any module ---
    // The embedded resource library: a block in the library's stream form that lives for the
    // process. A size of 0 or less unregisters it.
    static void RegisterEmbeddedLibrary(const void* bytes, int64_t byteCount) noexcept;
    // A second data block, read through GetSecondDataStream; a size of 0 or less unregisters it.
    static void RegisterSecondDataBlock(const void* bytes, int64_t byteCount) noexcept;
    // The named texts, a constant table ending with a null name; null unregisters it.
    static void RegisterStringTable(const YSharedTextEntry* table) noexcept;

    // What a subsystem keeps for the whole process and frees when the resources are released
    // (spare storage): Release runs every hook first. A hook is added once however often it is
    // named; at most kMaxReleaseHooks of them. Set-up path.
    using YReleaseHook = void (*)();
    static constexpr int32_t kMaxReleaseHooks = 16;
    static void AddReleaseHook(YReleaseHook hook) noexcept;

    // --- Life cycle (under the module-map lock) -----------------------------------------------
    // Loads the registered content once while not loaded: the embedded resource library (laid
    // over its block without a copy), the second data block, the string table and the second
    // scheduler's worker priority; then switches the global critical section on. A short library
    // header raises "Could not read the required data from stream." (code 256) and a bad library
    // "Invalid file contents. ..." (code 256); the resources then stay unloaded.
    void Load();
    // Switches the global critical section off, stops the schedulers' workers and empties the
    // loaded content and the caches: the GUI type registry, the font faces, the drawer's lists,
    // the resource library, the second data block, the codec-name index and the texts. Callers
    // catch what stopping the workers may throw.
    void Release();
    bool IsLoaded() const noexcept { return loaded.load(std::memory_order_acquire); }

    // The named text with its "{{{name}}}" references replaced by the texts they name, expanded
    // in turn; an empty text for a name that is not there. Never fails: a reference to a missing
    // name, a reference that leads back to a text being expanded, and references nested deeper
    // than kMaxTextExpansionDepth give empty texts; an opening "{{{" without a closing "}}}" ends
    // the expansion with the rest unchanged.
    YString GetText(const YTextRef& name) const;

    // The GUI type registry, created on first use; deleted by Release.
    YControlTypeRegistry& EnsureControlTypeRegistry();

    // --- Members for the subsystems that keep their shared state here ------------------------
    YCriticalSection& GetModuleMapLock() noexcept { return moduleMapLock; }
    YTaskScheduler& GetMainScheduler() noexcept { return mainScheduler; }
    YTaskScheduler& GetSecondScheduler() noexcept { return secondScheduler; }
    YCriticalSection& GetFontFaceLock() noexcept { return fontFaceLock; }
    YCriticalSection& GetGUITimerLock() noexcept { return guiTimerLock; }
    YCriticalSection& GetWindowsLock() noexcept { return windowsLock; }
    YCriticalSection& GetTextureListLock() noexcept { return textureListLock; }
    YResourceLibrary& GetResourceLibrary() noexcept { return resourceLibrary; }
    YMemoryStream& GetSecondDataStream() noexcept { return secondDataStream; }

    // Loads the resource library from a file (the "yrf" file beside the plug-in).
    void LoadResourceLibraryFromFile(const YString& path);

    // Worker priority of the second scheduler (highest).
    static constexpr int32_t kSecondSchedulerPriority = 5;

private:
    void ExpandText(const YTextRef& name, YString& result, YString* chain, int32_t depth) const;

    YCriticalSection moduleMapLock;
    YTaskScheduler mainScheduler;
    YTaskScheduler secondScheduler;
    YCriticalSection fontFaceLock;
    YCriticalSection guiTimerLock;
    YCriticalSection windowsLock;
    YCriticalSection registryLock;
    std::unique_ptr<YControlTypeRegistry> controlTypeRegistry;
    YCriticalSection textureListLock;
    YResourceLibrary resourceLibrary;
    YMemoryStream secondDataStream;
    YStringMap texts;
    std::atomic<bool> loaded{false};
};

} // namespace corvale
