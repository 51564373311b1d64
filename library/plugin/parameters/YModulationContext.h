#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvale
{

// One smooth random curve of the analog drift: four control points (0 to 1) and the phase
// between the second and the third.
struct YDriftState
{
    float points[4] = {};
    double phase = 0.0;
};

// What a modulation context keeps of one source: its block for the current block (rendered
// marks the length rendered, 0 = not yet) and the source's state in this context, when it has
// one.
struct YModulationSourceRecord
{
    float* buffer = nullptr;
    int32_t capacity = 0;
    int32_t length = 0;
    uint16_t rendered = 0;
    bool hasState = false;
    void* state = nullptr;
};

// The processing context of per-parameter modulation (one per voice, or the plug-in's one for
// processing without voices): per source its rendered block and state, which sources are
// active, the random generator of the analog drift, the pool of drift curves and the working
// buffers of the block path. Reserve runs at set-up; on the audio thread nothing allocates: a
// block longer than the reserved length is modulated sample by sample, and a parameter beyond
// the drift pool gets no drift curve. One context belongs to one thread at a time.
class YModulationContext
{
public:
    YModulationContext() = default;
    ~YModulationContext();
    YModulationContext(const YModulationContext&) = delete;
    YModulationContext& operator=(const YModulationContext&) = delete;

    // Room for the given number of sources (all active), blocks of up to maxBlock samples and
    // driftStates drift curves; what was there before is released.
    void Reserve(int32_t sourceCount, int32_t maxBlock, int32_t driftStates);
    // The start of a block: no source rendered yet, the drift cursor back at the first curve.
    void BeginBlock() noexcept;

    // The source's record, or null outside the reserved sources.
    YModulationSourceRecord* GetRecord(int32_t source) noexcept
    {
        return source >= 0 && source < int32_t(records.size()) ? &records[size_t(source)] : nullptr;
    }
    bool IsSourceActive(int32_t source) const noexcept
    {
        return source >= 0 && source < int32_t(active.size()) && active[size_t(source)] != 0;
    }
    void SetSourceActive(int32_t source, bool on) noexcept
    {
        if (source >= 0 && source < int32_t(active.size()))
            active[size_t(source)] = on ? 1 : 0;
    }
    int32_t GetSourceCount() const noexcept { return int32_t(records.size()); }

    // The next drift curve of this block, drawn fresh the first time; null past the pool.
    YDriftState* NextDriftState() noexcept;
    int32_t GetDriftStateCount() const noexcept { return driftCount; }

    // One step of the 48-bit generator (state x 0x5DEECE66D + 11): its upper 32 bits as a
    // fraction of 4294967295 (0 for the largest).
    double NextUniform() noexcept;
    void SetRandomState(uint64_t state) noexcept { randomState = state & kRandomMask; }

    // The longest block the working buffers and source blocks hold.
    int32_t GetBlockCapacity() const noexcept { return blockCapacity; }
    // The working buffers of the block path (signal, row and shaping), each of the capacity.
    float* GetWorkBuffer(int32_t index) noexcept { return work[index]; }

private:
    static constexpr uint64_t kRandomMask = (uint64_t(1) << 48) - 1;

    void Release() noexcept;

    std::vector<YModulationSourceRecord> records;
    std::vector<uint8_t> active;
    uint64_t randomState = 0x1234ABCD330EULL;
    std::vector<YDriftState> driftPool;
    // Curves drawn so far (the pool's first driftCount) and the next one to hand out.
    int32_t driftCount = 0;
    int32_t driftCursor = 0;
    int32_t blockCapacity = 0;
    float* work[3] = {};
};

} // namespace corvale
