#pragma once

#include <cstdint>

namespace corvale
{

// The pending automation of one parameter: up to 64 points {sample position relative to the
// current processing position, normalised value}, consumed by the block loop's interpolation.
// Records are linked into the plug-in's queue or its free list and reused, so that the audio
// thread never allocates or frees one.
struct YQueuedAutomation
{
    static constexpr int32_t kMaxPoints = 64;

    struct Point
    {
        int32_t position = 0;
        double value = 0.0;
    };

    YQueuedAutomation* previous = nullptr;
    YQueuedAutomation* next = nullptr;
    int32_t index = -1;
    Point points[kMaxPoints];
    int8_t count = 0;
    uint8_t smoothed = 0;
};

// A doubly linked list of queued automation records (the queue, or the free list).
struct YQueuedAutomationList
{
    YQueuedAutomation* head = nullptr;
    YQueuedAutomation* tail = nullptr;
    int32_t count = 0;
};

} // namespace corvale
