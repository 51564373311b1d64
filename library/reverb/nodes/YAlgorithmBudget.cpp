/*
 * Keeps a running tally of the storage and work that a build asks for and throws once a limit is
 * passed. Opening a scope makes it the calling thread's current one, and the charge functions find
 * it through a thread-local pointer, so nodes need no reference to it. The storage limit is the
 * one value shared between threads.
 */
#include "reverb/nodes/YAlgorithmBudget.h"

#include "core/YException.h"
#include "core/strings/YFormatter.h"

#include <algorithm>
#include <atomic>

namespace corvale
{

namespace
{

// The innermost scope open on this thread. Charges go to it alone and are not passed on to the
// outer one.
thread_local YAlgorithmBudgetScope* tlsAlgorithmBudgetScope = nullptr;
std::atomic<int64_t> storageLimitBytes{YAlgorithmBudget::kMaxStorageBytes};

} // namespace

int64_t YAlgorithmBudget::GetStorageLimitBytes() noexcept
{
    // Relaxed order is enough, as the number guards no other data.
    return storageLimitBytes.load(std::memory_order_relaxed);
}

void YAlgorithmBudget::SetStorageLimitBytes(int64_t bytes) noexcept
{
    storageLimitBytes.store(std::clamp(bytes, int64_t(0), kMaxStorageBytes), std::memory_order_relaxed);
}

double YAlgorithmBudget::MatrixWork(int32_t n, int32_t chunk) noexcept
{
    const double lines = n > 0 ? double(n) : 0.0;
    const double samples = chunk > 0 ? double(chunk) : 1.0;
    // 64 lines in chunks of 16 cost 4096 * (1 + 16 / 16) = 8192 units; in chunks of 64 they cost
    // 5120.
    return lines * lines * (1.0 + kVectorCallSamples / samples);
}

void YAlgorithmBudget::Refuse(const char* what)
{
    YFormatter formatter("Algorithm too complex: {0}.");
    formatter.AddString(YString(YTextRef::FromBytes(what)));
    throw YException(YString(), formatter.GetResult(), kTooComplexCode);
}

YAlgorithmBudgetScope::YAlgorithmBudgetScope() noexcept : outer(tlsAlgorithmBudgetScope)
{
    tlsAlgorithmBudgetScope = this;
}

// Scopes must close in reverse order on the thread that opened them, or the pointer would name a
// dead one.
YAlgorithmBudgetScope::~YAlgorithmBudgetScope() { tlsAlgorithmBudgetScope = outer; }

void ChargeAlgorithmStorage(int64_t bytes)
{
    YAlgorithmBudgetScope* scope = tlsAlgorithmBudgetScope;
    if (scope == nullptr || bytes <= 0)
        return;
    // Comparing with what is left avoids overflowing the sum for a huge request. A refused charge
    // is not added.
    if (bytes > YAlgorithmBudget::GetStorageLimitBytes() - scope->storageBytes)
        YAlgorithmBudget::Refuse("its delay lines need too much memory");
    scope->storageBytes += bytes;
}

void ChargeAlgorithmWork(double unitsPerSample)
{
    YAlgorithmBudgetScope* scope = tlsAlgorithmBudgetScope;
    // The negated test turns NaN away as well as zero and negative amounts.
    if (scope == nullptr || !(unitsPerSample > 0.0))
        return;
    scope->work += unitsPerSample;
    if (!(scope->work <= YAlgorithmBudget::kMaxWorkPerSample))
        YAlgorithmBudget::Refuse("it needs too much processing per sample");
}

void RestartAlgorithmWork() noexcept
{
    if (tlsAlgorithmBudgetScope == nullptr)
        return;
    tlsAlgorithmBudgetScope->work = 0.0;
    if (tlsAlgorithmBudgetScope->terms != nullptr)
        tlsAlgorithmBudgetScope->terms->SetCount(0);
}

void ChargeAlgorithmMatrix(int32_t channel, int32_t firstDelay, int32_t lines, int32_t chunk)
{
    // Charged first: a refused network throws here and leaves no term in the list.
    ChargeAlgorithmWork(YAlgorithmBudget::MatrixWork(lines, chunk));
    YAlgorithmBudgetScope* scope = tlsAlgorithmBudgetScope;
    if (scope != nullptr && scope->terms != nullptr && lines > 0)
        scope->terms->Add(YAlgorithmMatrixTerm{channel, firstDelay, lines});
}

void RecordAlgorithmMatrices(YArray<YAlgorithmMatrixTerm>* terms) noexcept
{
    if (tlsAlgorithmBudgetScope == nullptr)
        return;
    if (terms != nullptr)
        terms->SetCount(0);
    // The scope only borrows the list, which must outlive the recording.
    tlsAlgorithmBudgetScope->terms = terms;
}

} // namespace corvale
