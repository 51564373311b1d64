#pragma once

#include "dsp/signals/YSignalBlockArrays.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

// A ring of float values with a write position: the meters' histories of display values, one per
// time step. One thread writes (the audio thread's feeder); another may read the cells and the
// position at the same time, so every cell and the position are accessed as relaxed atomics and
// the cells never move under a reader: the storage is either reserved on the set-up path, or
// staged by the reading thread (StageCapacity) and taken over by the writer (TakeStaged), whose
// old cells stay alive until the reading thread's next StageCapacity or the ring's end.
class YRingBuffer
{
public:
    YRingBuffer() = default;
    ~YRingBuffer();
    YRingBuffer(const YRingBuffer&) = delete;
    YRingBuffer& operator=(const YRingBuffer&) = delete;

    // Changes the length; nothing when it is unchanged. Plain: the values stay where they are, the
    // ring is cut or extended with fill at the end, and a position beyond the new end returns to
    // 0. Otherwise the values are first put oldest first (position 0) and kept so that the newest
    // stay at the end: growing puts fill values in front, shrinking drops the oldest values.
    // Storage grows to the next power of two (the exact length below 3); within the capacity
    // nothing allocates.
    void SetLength(int32_t length, bool plain, float fill);
    // Makes room for capacity values, so that later lengths up to it never allocate. Set-up path
    // (no writer running).
    void Reserve(int32_t capacity);
    // On the reading thread while the writer may run: makes cells for capacity values for the
    // writer to take over (nothing when the ring or the staged cells already hold that many), and
    // frees the cells the writer gave back.
    void StageCapacity(int32_t capacity);
    // On the writer's thread: whether the ring has room for count values, taking over the staged
    // cells (with the values there are) when it has not. Allocates and frees nothing.
    bool TakeStaged(int32_t count) noexcept;
    // Length 0, position 0; the storage stays for the next length.
    void Clear() noexcept;
    // Every value becomes value; position 0.
    void Fill(float value) noexcept;
    // Stores value at the position and advances it, wrapping at the length (nothing at length 0).
    void Push(float value) noexcept;
    // Rotates the values left by count places (through the array itself, one cell at a time).
    void RotateLeft(int32_t count) noexcept;
    // Copies the length's values in storage order.
    void CopyTo(float* destination) const noexcept;

    int32_t GetLength() const noexcept { return length.load(std::memory_order_acquire); }
    int32_t GetCapacity() const noexcept { return capacity.load(std::memory_order_acquire); }
    int32_t GetPosition() const noexcept { return position.load(std::memory_order_relaxed); }
    void SetPosition(int32_t newPosition) noexcept { position.store(newPosition, std::memory_order_relaxed); }
    float Get(int32_t index) const noexcept;
    void Set(int32_t index, float value) noexcept;

private:
    void Reverse(int32_t count) noexcept;
    // The writer's storage becomes block's (whose values it takes first); block keeps the old.
    void Adopt(YFloatArray& block) noexcept;

    // The writer's storage; readers reach its values only through cells.
    YFloatArray storage;
    std::atomic<float*> cells{nullptr};
    std::atomic<int32_t> capacity{0};
    std::atomic<int32_t> length{0};
    std::atomic<int32_t> position{0};
    // Made by the reading thread for the writer, and the writer's old storage given back.
    std::atomic<YFloatArray*> staged{nullptr};
    std::atomic<YFloatArray*> retired{nullptr};
};

// Appends count copies of value to a float array (capacity the next power of two, the exact
// count below 3; 32-byte aligned storage).
void AppendValue(YFloatArray& values, int32_t count, const float& value);

} // namespace corvale
