#include "support/YRealtimeChecker.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <errno.h>

// Allocations are seen in one place for every test executable. Under AddressSanitizer or
// ThreadSanitizer the sanitizer's allocator stays in charge (so its new/delete mismatch and leak
// checks keep working) and calls the hook below for every allocation, whatever function made it;
// ThreadSanitizer's aligned allocations skip the hook and are wrapped here instead.
// In a build without those sanitizers, the C allocation functions are replaced by ones that note
// the call and forward to the C library's own allocator; operator new reaches them through malloc.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVALE_SANITIZER_ALLOCATOR 1
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));
extern "C" void __sanitizer_symbolize_pc(void* pc, const char* format, char* buffer, std::size_t bufferSize);
#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer's aligned allocations skip the hook; they are wrapped below instead.
extern "C" void* __interceptor_aligned_alloc(std::size_t alignment, std::size_t size);
extern "C" void* __interceptor_memalign(std::size_t alignment, std::size_t size);
extern "C" int __interceptor_posix_memalign(void** block, std::size_t alignment, std::size_t size);
#endif
#else
#define CORVALE_SANITIZER_ALLOCATOR 0
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* block, std::size_t size);
extern "C" void* __libc_memalign(std::size_t alignment, std::size_t size);
#endif

namespace corvale::test
{

namespace
{

thread_local YRealtimeChecker* currentChecker = nullptr;
thread_local int32_t pauseDepth = 0;
// Set while an offence is being recorded, so that the stack capture's own allocations are not.
thread_local bool recording = false;

} // namespace

// The hooks reach the checker's private recorder through this.
struct YRealtimeCheckerAccess
{
    static void Note(const char* what, std::size_t bytes) noexcept
    {
        YRealtimeChecker* checker = currentChecker;
        if (checker == nullptr || pauseDepth > 0 || recording)
            return;
        recording = true;
        checker->Record(what, bytes);
        recording = false;
    }
};

namespace
{

void NoteAllocation(std::size_t bytes) noexcept
{
    YRealtimeCheckerAccess::Note(nullptr, bytes);
}

void NoteBlockingCall(const char* what) noexcept
{
    YRealtimeCheckerAccess::Note(what, 0);
}

#if CORVALE_SANITIZER_ALLOCATOR
void MallocHook(const volatile void*, std::size_t size)
{
    NoteAllocation(size);
}

void FreeHook(const volatile void*)
{
}
#endif

// Installs the hooks before any test runs. The first stack capture loads the unwinder, which
// allocates; doing it here keeps that out of the first recorded offence.
struct YHookInstaller
{
    YHookInstaller()
    {
#if CORVALE_SANITIZER_ALLOCATOR
        __sanitizer_install_malloc_and_free_hooks(&MallocHook, &FreeHook);
#endif
        SetRealtimeBlockingHandler(&NoteBlockingCall);
        void* frames[4];
        backtrace(frames, 4);
    }
};
const YHookInstaller hookInstaller;

// Frames of the allocator, the sanitizer runtime and this checker, which sit on top of every
// recorded stack.
bool IsCheckingFrame(const std::string& frame)
{
    static const char* const markers[] = {"corvale::test::", "RealtimeNoteBlockingCall",
                                          "__sanitizer", "__asan", "__tsan", "__interceptor", "libasan", "libtsan",
                                          "operator new", "malloc", "calloc", "realloc", "memalign", "aligned_alloc",
                                          "backtrace", "MallocHook", "NoteAllocation", "NoteBlockingCall"};
    for (const char* marker : markers)
    {
        if (frame.find(marker) != std::string::npos)
            return true;
    }
    return false;
}

std::string SymbolizeFrame(void* frame)
{
    // Return addresses point after the call; one byte back is inside it.
    void* pc = static_cast<char*>(frame) - 1;
#if CORVALE_SANITIZER_ALLOCATOR
    char text[1024] = {};
    __sanitizer_symbolize_pc(pc, "%F %L", text, sizeof(text));
    return text;
#else
    std::string result;
    if (char** symbols = backtrace_symbols(&pc, 1))
    {
        result = symbols[0];
        std::free(symbols);
    }
    // "module(mangled+offset) [address]": demangle the name when there is one.
    const std::size_t open = result.find('(');
    const std::size_t plus = result.find('+', open);
    if (open != std::string::npos && plus != std::string::npos && plus > open + 1)
    {
        const std::string mangled = result.substr(open + 1, plus - open - 1);
        int status = 0;
        if (char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status))
        {
            result = std::string("in ") + name + " " + result;
            std::free(name);
        }
    }
    return result;
#endif
}

} // namespace

YRealtimeChecker::YRealtimeChecker() noexcept : outer(currentChecker)
{
    currentChecker = this;
}

YRealtimeChecker::~YRealtimeChecker()
{
    currentChecker = outer;
}

void YRealtimeChecker::Record(const char* what, std::size_t bytes) noexcept
{
    if (what != nullptr)
        ++blockingCalls;
    else
        ++allocations;
    if (what == nullptr && bytes > largestAllocationBytes)
        largestAllocationBytes = bytes;
    if (allocations + blockingCalls != 1)
        return;
    first.what = what;
    first.bytes = bytes;
    first.frameCount = backtrace(first.frames, kMaxFrames);
}

std::string YRealtimeChecker::Describe() const
{
    YPause pause;
    std::string text = std::to_string(allocations) + " heap allocation(s) and " + std::to_string(blockingCalls) +
                       " blocking call(s) on the audio thread.";
    if (IsClean())
        return text;
    text += "\nFirst: ";
    text += first.what != nullptr ? std::string("blocking call ") + first.what
                                  : "allocation of " + std::to_string(first.bytes) + " bytes";
    text += ", called from:";
    // The checking frames sit on top of the stack, some of them possibly without a name: the
    // stack shown starts after the last named one among the top frames.
    constexpr int32_t kTopFrames = 10;
    constexpr int32_t kShownFrames = 12;
    std::string frames[kMaxFrames];
    int32_t start = 0;
    for (int32_t i = 0; i < first.frameCount; ++i)
    {
        frames[i] = SymbolizeFrame(first.frames[i]);
        if (i < kTopFrames && IsCheckingFrame(frames[i]))
            start = i + 1;
    }
    for (int32_t i = start; i < first.frameCount && i - start < kShownFrames; ++i)
        text += "\n    #" + std::to_string(i - start) + " " + frames[i];
    return text;
}

YRealtimeChecker::YPause::YPause() noexcept
{
    ++pauseDepth;
}

YRealtimeChecker::YPause::~YPause()
{
    --pauseDepth;
}

std::vector<int32_t> RealtimeBlockSizes(int32_t maximum, int32_t calls)
{
    maximum = std::max(maximum, 1);
    std::vector<int32_t> sizes;
    sizes.reserve(static_cast<size_t>(std::max(calls, 2)));
    sizes.push_back(1);
    sizes.push_back(maximum);
    // A fixed linear congruential sequence, so that a failure repeats.
    uint32_t state = 0x2545F491u;
    while (static_cast<int32_t>(sizes.size()) < calls)
    {
        state = state * 1664525u + 1013904223u;
        const uint32_t draw = state >> 8;
        int32_t size = 1;
        switch (sizes.size() % 4)
        {
        case 0: // anywhere in the range
            size = 1 + static_cast<int32_t>(draw % static_cast<uint32_t>(maximum));
            break;
        case 1: // odd
            size = (1 + static_cast<int32_t>(draw % static_cast<uint32_t>(maximum))) | 1;
            break;
        case 2: // small
            size = 1 + static_cast<int32_t>(draw % static_cast<uint32_t>(std::min(maximum, 16)));
            break;
        default: // near the maximum
            size = maximum - static_cast<int32_t>(draw % static_cast<uint32_t>(std::min(maximum, 8)));
            break;
        }
        sizes.push_back(std::clamp(size, 1, maximum));
    }
    return sizes;
}

::testing::AssertionResult RealtimeClean(const char* expression, const YRealtimeChecker& checker)
{
    YRealtimeChecker::YPause pause;
    if (checker.IsClean())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << expression << ": " << checker.Describe();
}

} // namespace corvale::test

#if defined(__SANITIZE_THREAD__)

extern "C"
{

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    corvale::test::NoteAllocation(size);
    return __interceptor_aligned_alloc(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    corvale::test::NoteAllocation(size);
    return __interceptor_memalign(alignment, size);
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size)
{
    corvale::test::NoteAllocation(size);
    return __interceptor_posix_memalign(block, alignment, size);
}

} // extern "C"

#endif

#if !CORVALE_SANITIZER_ALLOCATOR

// The C allocation functions, noting each call and forwarding to the C library's allocator; free
// and the others stay the C library's, which owns every block either way.
extern "C"
{

void* malloc(std::size_t size)
{
    corvale::test::NoteAllocation(size);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
    corvale::test::NoteAllocation(count * size);
    return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size)
{
    corvale::test::NoteAllocation(size);
    return __libc_realloc(block, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    corvale::test::NoteAllocation(size);
    return __libc_memalign(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    corvale::test::NoteAllocation(size);
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size)
{
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    corvale::test::NoteAllocation(size);
    void* result = __libc_memalign(alignment, size);
    if (result == nullptr)
        return ENOMEM;
    *block = result;
    return 0;
}

} // extern "C"

#endif
