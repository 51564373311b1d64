// The main of a fuzz target in the test build, which links no libFuzzer: it runs every input the
// target starts from under tools/fuzz.sh once through LLVMFuzzerTestOneInput, in name order, and
// ends. Those are the seeds the target writes with the framework's own writers (its
// LLVMFuzzerInitialize, into a folder of the data root removed afterwards) and the files of the
// folders named on the command line (its checked-in corpus). A property that fails aborts the run
// as it would under libFuzzer; each input is named before it runs, so the log says which one it
// was. Each run works in a data root of its own, removed again at the end: a fresh folder below
// the one CTest hands its entry (CORVALE_DATA_ROOT), or below the temporary folder for a run
// started another way, so that no target reads or writes the user's own folders or another run's.

#include "OwnFolder.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Defined by the targets that set something up or write seeds before their first input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace
{

namespace fs = std::filesystem;

// The regular files of the folder, sorted by name (none when it is missing).
std::vector<fs::path> FilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        if (it->is_regular_file(error))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Runs the file's bytes through the target in a buffer of exactly their size (never null), so
// that a read past the end is caught as it is under libFuzzer.
bool Replay(const fs::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
    {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    std::printf("%s (%zu bytes)\n", file.c_str(), bytes.size());
    std::fflush(stdout);
    const std::unique_ptr<uint8_t[]> input(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), input.get());
    LLVMFuzzerTestOneInput(input.get(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The run's own data root and the seeds' folder are removed at the end of main and once more
    // when the process's static objects are gone (their destructors may still write settings or
    // FFT wisdom after main returns).
    // The run's root is a fresh folder below the entry's (two runs of one entry at once, from two
    // suite runs in one build folder, would otherwise remove each other's seeds).
    const char* given = std::getenv("CORVALE_DATA_ROOT");
    fs::path ownRoot;
    if (given != nullptr && *given != '\0')
    {
        std::error_code ignored;
        fs::create_directories(given, ignored);
        ownRoot = corvale::tools::MakeFolderRemovedAtExit(fs::path(given) / "run-XXXXXX");
    }
    else
    {
        ownRoot = corvale::tools::MakeFolderRemovedAtExit(fs::temp_directory_path() /
                                                          ("corvale_fuzz_" + std::to_string(::getpid())));
    }
    const fs::path root = ownRoot;
    ::setenv("CORVALE_DATA_ROOT", root.c_str(), 1);
    // The seeds go to a folder of their own, fresh for each run: the target writes a seed only
    // where no file of its name is.
    const fs::path seeds = corvale::tools::MakeFolderRemovedAtExit(root / "fuzz-seeds");
    ::setenv("CORVALE_FUZZ_SEEDS", seeds.c_str(), 1);
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<fs::path> inputs = FilesIn(seeds);
    for (int i = 1; i < argc; ++i)
    {
        if (!fs::is_directory(argv[i]))
        {
            std::fprintf(stderr, "no corpus folder %s\n", argv[i]);
            return 1;
        }
        const std::vector<fs::path> corpus = FilesIn(argv[i]);
        inputs.insert(inputs.end(), corpus.begin(), corpus.end());
    }
    bool read = true;
    for (const fs::path& input : inputs)
        read = Replay(input) && read;
    std::printf("%zu inputs\n", inputs.size());
    std::error_code ignored;
    fs::remove_all(seeds, ignored);
    fs::remove_all(ownRoot, ignored);
    return read ? 0 : 1;
}
