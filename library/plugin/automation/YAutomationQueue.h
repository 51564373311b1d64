#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace corvale
{

// The pending automation of one parameter: up to 64 points, point i at the sample position
// positions[i] relative to the current processing position with the normalised value values[i].
// The two halves are kept in arrays of their own, so that the positions take no padding (a record
// is a quarter smaller than with pairs). Records move between a plug-in's queue and its free list
// and are reused, so that the audio thread never allocates or frees one.
struct YQueuedAutomation
{
    static constexpr int32_t kMaxPoints = 64;

    YQueuedAutomation* previous = nullptr;
    YQueuedAutomation* next = nullptr;
    int32_t index = -1;
    int8_t count = 0;
    uint8_t smoothed = 0;
    int32_t positions[kMaxPoints] = {};
    double values[kMaxPoints] = {};

    // Point i becomes {position, value}.
    void SetPoint(int32_t i, int32_t position, double value) noexcept
    {
        positions[i] = position;
        values[i] = value;
    }

    // The polyline's value at position 0, limited to 0..1.
    double ValueAtStart() const { return ValueAt(0); }
    // Its value at a position at or before 0 (the first point's value before the first point).
    double ValueAt(int32_t at) const;
    // Where the block must be cut for this record: point 0 while it is ahead, else point 1.
    int32_t NextCut() const { return positions[0] > 0 ? positions[0] : positions[1]; }
    double LastValue() const { return values[count - 1]; }
};

// Receives the values the interpolation moves a parameter to: the plug-in applies them to the
// parameter of the table index. Audio thread.
class YAutomationTarget
{
public:
    virtual void ApplyAutomationValue(int32_t index, double value) = 0;

protected:
    ~YAutomationTarget() = default;
};

// A plug-in's queued automation: the records with pending points (newest first), the free list of
// spare records, the end-of-block mark and the remaining-span mark, and the interpolation that
// moves every automated parameter along its points between sub-blocks. Points are added under the
// plug-in's parameter lock; the interpolation runs in the block loop, which holds the processing
// and parameter locks. Neither side allocates while spare records are on hand: the owner keeps
// a few in reserve and has more added off the audio thread (AddRoom) when they run low.
class YAutomationQueue
{
public:
    // A position that stands for the end of the current block.
    static constexpr int32_t kEndOfBlock = 0x7FFFFFFF;
    // Changes smaller than this are no change.
    static constexpr double kChangeThreshold = 1e-8;

    YAutomationQueue() = default;
    ~YAutomationQueue();
    YAutomationQueue(const YAutomationQueue&) = delete;
    YAutomationQueue& operator=(const YAutomationQueue&) = delete;

    // Makes sure the queue and the free list together hold at least this many records, so that
    // that many table indexes can have one without an allocation. Set-up thread.
    void Reserve(int32_t records);
    // Frees the spare records (the free list and what AddRoom set aside); queued records stay.
    // For an owner that will not run for a while; Reserve makes spares again. Set-up thread.
    void ReleaseSpares();
    // Sets aside count more records, from any thread and without the parameter lock (a worker
    // tops the spares up while the lock belongs to the audio thread): they wait in a list of
    // their own that the next record taken or Reserve moves to the free list, so that the audio
    // thread finds them there instead of allocating.
    void AddRoom(int32_t count = 1);

    // Adds the point {position, value} to the parameter's record: a new record starts at
    // {0, current} when the value differs from it; an existing one takes the point in position
    // order (a point at the position of a point that is not the last makes a step, at the
    // position of the last one replaces it, before later ones discards them; beyond 64 points
    // the last is overwritten). kEndOfBlock always goes to point 1, leaving two points, and sets
    // the end-of-block mark. The position is already scaled and at least 1. A new record comes
    // from the spares, or without mayAllocate is not made when none is left: then the point is
    // not queued and the answer is false.
    bool AddPoint(int32_t index, int32_t position, double current, double value, bool smoothed,
                  bool mayAllocate = true);

    // The record of the index, or null.
    YQueuedAutomation* Find(int32_t index) const;
    // Moves the index's record to the free list.
    void Drop(int32_t index);
    // Moves every record to the free list; clears the end-of-block and remaining-span marks.
    void Clear();

    // Before a block of n samples: answers the length of the first sub-block (see the plug-in's
    // InterpolationPrepare). jump applies every record's last value and empties the queue.
    // subBlockLimit becomes modulationStep while a smoothed parameter is automated.
    //
    // With a running position (the samples processed since set-up, 0 or more) the sub-blocks lie
    // on a grid anchored to it instead of the block's start, so that the host's block size does
    // not move them: their length is the sub-block limit, cut where a grid line falls. The queued
    // values are taken at the grid lines only (a cut that is no grid line, such as the start of
    // a host block, keeps the value of the line before it), and a host change without a sample
    // position ramps from the block's start to the next line of the grid of the limit the block
    // starts with (the maximum block length unless modulation is busy) rather than to the end of
    // the host's block. busy keeps the grid while the queue is empty (modulators or
    // multiparameters step per sub-block).
    int32_t Prepare(YAutomationTarget& target, int32_t n, int32_t& subBlockLimit, int32_t modulationStep, bool jump,
                    int64_t runningPosition = -1, bool busy = false);
    // After a processed sub-block of length L: moves the points on, finishes passed records and
    // answers the limit of the next sub-block.
    int32_t Process(YAutomationTarget& target, int32_t length, int32_t limit);
    // After the block.
    void Finish(YAutomationTarget& target);
    // A block of one sub-block with the queue empty and no grid kept (not busy): what Prepare
    // leaves before it, and what Process and Finish leave after it when the block queued nothing
    // meanwhile, without their walks.
    void PrepareIdle(int64_t runningPosition) noexcept
    {
        gridStep = 0;
        gridPosition = std::max<int64_t>(runningPosition, 0);
        gridWhileEmpty = false;
        endOfBlockMarked = false;
        remainingSpan = 0;
    }
    void FinishIdle(int32_t length) noexcept
    {
        gridPosition += length;
        remainingSpan = 0;
        gridStep = 0;
    }

    bool IsEmpty() const { return queueHead == nullptr; }
    int32_t GetCount() const { return queueCount; }
    int32_t GetFreeCount() const { return freeCount; }
    // The records a new queue entry can take without an allocation: the free list and what
    // AddRoom set aside. Under the parameter lock.
    int32_t GetSpareCount() const { return freeCount + addedCount.load(std::memory_order_acquire); }
    // Every record the queue owns (queued, free and set aside). Any thread.
    int32_t GetRecordCount() const { return recordCount.load(std::memory_order_acquire); }
    YQueuedAutomation* GetHead() const { return queueHead; }
    bool IsEndOfBlockMarked() const { return endOfBlockMarked; }
    int32_t GetRemainingSpan() const { return remainingSpan; }

private:
    void Unlink(YQueuedAutomation* record);
    void PushFreeFront(YQueuedAutomation* record);
    void PushFreeBack(YQueuedAutomation* record);
    YQueuedAutomation* TakeFree(bool mayAllocate);
    YQueuedAutomation* MakeRecord();
    static void DeleteList(YQueuedAutomation* head);

    YQueuedAutomation* queueHead = nullptr;
    YQueuedAutomation* queueTail = nullptr;
    int32_t queueCount = 0;
    // Records AddRoom set aside, not yet on the free list; linked through next.
    std::atomic<YQueuedAutomation*> addedRoom{nullptr};
    std::atomic<int32_t> addedCount{0};
    std::atomic<int32_t> recordCount{0};
    // Moves the records AddRoom set aside to the free list (under the parameter lock).
    void TakeAddedRoom() noexcept;
    YQueuedAutomation* freeHead = nullptr;
    YQueuedAutomation* freeTail = nullptr;
    int32_t freeCount = 0;
    // The value a record gives the parameter now: at the last grid line, or at position 0.
    double CurrentValue(const YQueuedAutomation& record) const;
    // Samples from the current position to the next grid line (the grid in force).
    int32_t ToNextGridLine() const noexcept;

    bool endOfBlockMarked = false;
    int32_t remainingSpan = 0;
    // The grid of this block: its step (0: none, sub-blocks from the block's start) and the
    // running position of the current processing position.
    int32_t gridStep = 0;
    int64_t gridPosition = 0;
    bool gridWhileEmpty = false;
};

} // namespace corvale
