#pragma once

#include "HeapBytes.h"
#include "platform/SharedLibrary.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>


// What the tests of the shipped objects loaded from their files share: the output check of a block
// and the check that loading and unloading leaves nothing behind.
namespace corvale::test
{

// The shipped objects of the build tree; empty in a build without them.
#ifdef CORVALE_VST2_PATH
inline constexpr const char* kVst2ObjectPath = CORVALE_VST2_PATH;
#else
inline constexpr const char* kVst2ObjectPath = "";
#endif
#ifdef CORVALE_VST3_PATH
inline constexpr const char* kVst3ModulePath = CORVALE_VST3_PATH;
#else
inline constexpr const char* kVst3ModulePath = "";
#endif

// Whether the first n samples of each channel are finite and not subnormal.
inline bool SamplesAreClean(const std::vector<float>* channels, int32_t channelCount, int32_t n)
{
    for (int32_t c = 0; c < channelCount; ++c)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const int kind = std::fpclassify(channels[c][size_t(i)]);
            if (kind == FP_NAN || kind == FP_INFINITE || kind == FP_SUBNORMAL)
                return false;
        }
    }
    return true;
}

// The host's audio thread: calls the block (which answers whether its output was clean) about
// every millisecond, after the first under the realtime checker, until stopped, while the test's
// thread plays the host's GUI thread.
class HostAudioThread
{
public:
    explicit HostAudioThread(std::function<bool()> block) : block(std::move(block)), thread([this] { Run(); }) {}
    ~HostAudioThread() { Stop(); }
    HostAudioThread(const HostAudioThread&) = delete;
    HostAudioThread& operator=(const HostAudioThread&) = delete;

    // Waits until the thread has processed count more blocks (ten seconds at most).
    void WaitForBlocks(int64_t count)
    {
        const int64_t target = blocks.load() + count;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (blocks.load() < target && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Stops the thread; answers what was not clean (an allocation or a wait with its call stack,
    // an output that was not clean), empty when nothing.
    std::string Stop()
    {
        stop.store(true);
        if (thread.joinable())
            thread.join();
        return outputClean ? report : "an output block was not clean; " + report;
    }

private:
    void Run()
    {
        // The first block of a new thread is not checked: the C library allocates the thread's
        // block of the object's thread-local variables at their first use.
        outputClean = block();
        blocks.fetch_add(1);
        YRealtimeChecker checker;
        while (!stop.load())
        {
            outputClean = block() && outputClean;
            blocks.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!checker.IsClean())
            report = checker.Describe();
    }

    std::function<bool()> block;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> blocks{0};
    bool outputClean = true;
    std::string report;
    // Last: the thread starts once the members it uses exist.
    std::thread thread;
};

// How many load, use and unload cycles the repeated-load checks run. A cycle loads, creates and
// releases the whole product, which takes about a second under AddressSanitizer and several under
// ThreadSanitizer: there 20 and 10 cycles show the same faults (a thread, a descriptor or a
// per-cycle heap growth above the same rate, LeakSanitizer's report of what a single unload loses,
// the races between the loader, the message thread and the unload), while the other builds run a
// hundred.
#if defined(__SANITIZE_THREAD__)
constexpr int32_t kRepeatedLoads = 10;
#elif defined(__SANITIZE_ADDRESS__)
constexpr int32_t kRepeatedLoads = 20;
#else
constexpr int32_t kRepeatedLoads = 100;
#endif

// What a load may leave on the heap for good: the C library keeps an exit record for each static
// object the module registers (about eighty, 32 bytes each in blocks of 32) and does not reuse the
// records of an unloaded module, so each load grows its list by about 2.6 KiB. Anything the
// plug-in itself keeps is a leak that LeakSanitizer names at the test's exit.
constexpr int64_t kHeapBytesPerLoad = 3072;

// Runs a load, use and unload cycle kRepeatedLoads times after a first one (which may leave what
// the process keeps for good, the runtime's own caches) and expects the threads and open files as
// they were and, where it can be measured, the heap grown by less than kHeapBytesPerLoad a cycle.
template <typename Cycle>
void ExpectRepeatedLoadsLeaveNothingBehind(const Cycle& cycle)
{
    cycle();
    const int32_t threads = platform::CountThreads();
    const int32_t descriptors = platform::CountOpenFileDescriptors();
    const int64_t heap = HeapBytes();
    for (int32_t i = 0; i < kRepeatedLoads && !::testing::Test::HasFatalFailure(); ++i)
        cycle();
    EXPECT_EQ(platform::CountThreads(), threads);
    EXPECT_EQ(platform::CountOpenFileDescriptors(), descriptors);
    if (heap >= 0)
    {
        EXPECT_LT(HeapBytes() - heap, kRepeatedLoads * kHeapBytesPerLoad) << "heap growth over " << kRepeatedLoads << " loads";
    }
}

// Runs the loader probe (a host process that links no framework library and so no FFT library)
// with the arguments; answers what it printed. A probe that fails fails the test.
inline std::string RunLoaderProbe(const std::string& arguments)
{
#ifdef CORVALE_LOADER_PROBE_PATH
    // Leak reports at the probe's exit are not its question.
    const std::string command =
        "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" '" + std::string(CORVALE_LOADER_PROBE_PATH) + "' " + arguments;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        ADD_FAILURE() << "the loader probe did not start";
        return std::string();
    }
    std::string output;
    char chunk[256];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        output.append(chunk, n);
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "loader probe status " << status;
    return output;
#else
    (void)arguments;
    return std::string();
#endif
}

// Runs the loader probe over the object: a first load, use and unload cycle, then cycles more;
// answers the heap growth over those in bytes, -1 where the heap cannot be measured.
inline int64_t ProbeHeapGrowth(const char* kind, const char* path, int32_t cycles)
{
    const std::string output = RunLoaderProbe(std::string(kind) + " '" + path + "' " + std::to_string(cycles));
    long long growth = -1;
    if (!output.empty())
    {
        EXPECT_EQ(std::sscanf(output.c_str(), "%lld", &growth), 1) << output;
    }
    return growth;
}

// Runs the loader probe as a host that uses the system's FFTW itself (as Ardour does, whose
// planner hooks order its planning) over two load, use and unload cycles in the test's data root:
// the first measures FFT plans and saves their wisdom file, the second reads it. Expects that the
// cycles never entered the host's planners and left the host's wisdom as it was: a plug-in that
// shared them would plan under the host's lock and change its planner's tables, and its wisdom
// texts, which the hooks do not order, damage the host's heap when the host plans meanwhile.
inline void ExpectTheHostsFftwUntouched(const char* kind, const char* path)
{
    const std::string output = RunLoaderProbe(std::string(kind) + " '" + path + "' 1 fftw");
    long long growth = 0;
    long long plannerCalls = -1;
    int wisdomChanged = -1;
    ASSERT_EQ(std::sscanf(output.c_str(), "%lld %lld %d", &growth, &plannerCalls, &wisdomChanged), 3) << output;
    EXPECT_EQ(plannerCalls, 0) << "calls into the host's FFTW planners";
    EXPECT_EQ(wisdomChanged, 0) << "the host's FFTW wisdom changed";
}

// The heap of a host process that loads and unloads the object kRepeatedLoads times after a first
// time grows by less than 64 KiB per cycle.
inline void ExpectFlatHeapInAHostOfItsOwn(const char* kind, const char* path)
{
    constexpr int32_t kCycles = kRepeatedLoads;
    const int64_t growth = ProbeHeapGrowth(kind, path, kCycles);
    if (growth >= 0)
    {
        EXPECT_LT(growth, int64_t(kCycles) * 64 * 1024) << "heap growth over " << kCycles << " loads";
    }
}

// The defined global symbols in the dynamic symbol table of an ELF64 object.
inline std::set<std::string> ReadExportedSymbols(const char* path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    std::vector<char> bytes(file ? static_cast<size_t>(file.tellg()) : 0);
    file.seekg(0);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::set<std::string> names;
    if (bytes.size() < sizeof(Elf64_Ehdr))
        return names;
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return names;
    auto section = [&](size_t index) {
        Elf64_Shdr entry{};
        const size_t offset = header.e_shoff + index * header.e_shentsize;
        if (offset + sizeof entry <= bytes.size())
            std::memcpy(&entry, bytes.data() + offset, sizeof entry);
        return entry;
    };
    for (size_t i = 0; i < header.e_shnum; ++i)
    {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM)
            continue;
        const Elf64_Shdr strings = section(symbols.sh_link);
        for (size_t offset = symbols.sh_offset; offset + sizeof(Elf64_Sym) <= symbols.sh_offset + symbols.sh_size;
             offset += sizeof(Elf64_Sym))
        {
            Elf64_Sym symbol;
            std::memcpy(&symbol, bytes.data() + offset, sizeof symbol);
            const int binding = ELF64_ST_BIND(symbol.st_info);
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK) || symbol.st_name == 0)
                continue;
            names.insert(std::string(bytes.data() + strings.sh_offset + symbol.st_name));
        }
    }
    return names;
}

} // namespace corvale::test
