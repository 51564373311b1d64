#pragma once

#include "core/containers/YArray.h"
#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

// The limits a late generator's build keeps to, so that no algorithm text can take seconds to
// build, gigabytes of memory or more processing time per sample than a host can give. The figures
// sit well above what the product's own algorithms need at the highest complexity (64), 192 kHz,
// the longest decay and the lines reserved for the largest size: at most 641 parsed nodes,
// 146 MiB of storage and 2,564 work units per sample over two channels, against limits of 1,024
// nodes, 256 MiB and 32,768 units. A network of 64 lines (16,000 units) still fits; one of 128 or
// 256 lines, whose matrix alone costs n^2 per sample, does not.
struct YAlgorithmBudget
{
    // Nodes the parser may create (repeats counted).
    static constexpr int32_t kMaxNodes = 1024;
    // Values the lists of one channel may hold (delays, A and B values together).
    static constexpr int32_t kMaxListValues = 65536;
    // Bytes of storage the nodes of one build may reserve over all channels (delay lines, work
    // blocks, line buffers); a delay line counts the storage it holds, a power of two. Builds keep
    // to GetStorageLimitBytes, which is this unless lowered.
    static constexpr int64_t kMaxStorageBytes = int64_t(256) << 20;
    // Work units per sample over all channels: a unit is about one multiply-add of a vector pass;
    // a node costs kNodeWork, and a feedback network its matrix (n^2) scaled for its chunk length.
    static constexpr double kMaxWorkPerSample = 32768.0;
    static constexpr double kNodeWork = 2.0;
    // The fixed cost of one vector call, in samples of work: a network whose chunks are short
    // pays it n^2 times per chunk.
    static constexpr double kVectorCallSamples = 16.0;

    // The YException code of a text refused for its size, so that the owner can tell it from a
    // malformed one (code 0).
    static constexpr int32_t kTooComplexCode = 2;

    // The storage limit of every build from its next charge on, on every thread: kMaxStorageBytes
    // unless SetStorageLimitBytes lowered it. The product never lowers it; a fuzz target does, so
    // that a build at the budget, whose lines its instrumented code fills sample by sample, stays
    // short. Any thread.
    static int64_t GetStorageLimitBytes() noexcept;
    // Sets that limit, held to 0 .. kMaxStorageBytes.
    static void SetStorageLimitBytes(int64_t bytes) noexcept;

    // The work per sample of a feedback network of n lines processed in chunks of chunk samples.
    static double MatrixWork(int32_t n, int32_t chunk) noexcept;
    // Throws the "too complex" YException with what is over its limit.
    [[noreturn]] static void Refuse(const char* what);
};

// One feedback network's matrix in a tree: the channel, where its lines' delays start in that
// channel's delay list and how many lines it has. Its work follows from the delays alone (the
// chunks are as short as the shortest of its lines), so that the work of other settings can be
// told from their drawn delays without applying them.
struct YAlgorithmMatrixTerm
{
    int32_t channel = 0;
    int32_t firstDelay = 0;
    int32_t lines = 0;
};

// Charges a build for storage and work while it assigns values, on the building thread. While a
// scope lives on a thread, the nodes' set-up calls of that thread charge it before they allocate
// (ChargeAlgorithmStorage, ChargeAlgorithmWork), and a charge over a limit throws the "too
// complex" YException, so that the storage is never taken. Without a scope nothing is charged.
class YAlgorithmBudgetScope
{
public:
    YAlgorithmBudgetScope() noexcept;
    ~YAlgorithmBudgetScope();
    YAlgorithmBudgetScope(const YAlgorithmBudgetScope&) = delete;
    YAlgorithmBudgetScope& operator=(const YAlgorithmBudgetScope&) = delete;

    int64_t GetStorageBytes() const noexcept { return storageBytes; }
    double GetWork() const noexcept { return work; }

private:
    friend void ChargeAlgorithmStorage(int64_t bytes);
    friend void ChargeAlgorithmWork(double unitsPerSample);
    friend void RestartAlgorithmWork() noexcept;
    friend void ChargeAlgorithmMatrix(int32_t channel, int32_t firstDelay, int32_t lines, int32_t chunk);
    friend void RecordAlgorithmMatrices(YArray<YAlgorithmMatrixTerm>* terms) noexcept;

    YAlgorithmBudgetScope* outer = nullptr;
    int64_t storageBytes = 0;
    double work = 0.0;
    YArray<YAlgorithmMatrixTerm>* terms = nullptr;
};

// Set-up path of the nodes: charge the open scope of the calling thread, if any. May throw the
// "too complex" YException.
void ChargeAlgorithmStorage(int64_t bytes);
void ChargeAlgorithmWork(double unitsPerSample);
// Starts the work tally of the open scope again (storage stays charged): a tree whose values are
// assigned a second time costs the work of the last pass only. The recorded matrices start again
// too.
void RestartAlgorithmWork() noexcept;
// A feedback network's charge: MatrixWork(lines, chunk), and its term in the list the open scope
// records into (RecordAlgorithmMatrices), if any.
void ChargeAlgorithmMatrix(int32_t channel, int32_t firstDelay, int32_t lines, int32_t chunk);
// Makes the open scope record the matrices charged from here on into terms (emptied first); null
// stops the recording. Nothing without a scope.
void RecordAlgorithmMatrices(YArray<YAlgorithmMatrixTerm>* terms) noexcept;

} // namespace corvale
