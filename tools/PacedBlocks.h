#pragma once

#include "ThreadCpuClock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>

#include <time.h>

namespace corvale::tools
{

// What one paced block took: its own work by the thread's CPU clock (time the thread did not run
// left out, the clock's own reading taken off) and by the wall clock, in seconds, and whether it
// started after its deadline (the block before ran over).
struct PacedBlock
{
    double ownSeconds = 0.0;
    double wallSeconds = 0.0;
    bool late = false;
};

// Blocks paced to real time as a host's audio thread runs them: block i starts at its deadline,
// the start plus i periods, the thread sleeping until then on the monotonic clock (to the absolute
// deadline, so that no error piles up); a block whose deadline has passed runs at once, as after
// a host's drop-out. The plug-in's own threads run while the measuring thread sleeps, as beside a
// host. What a host does right before a block (its parameter changes) goes between Wait and Run,
// outside the timed work. One thread.
class PacedBlocks
{
public:
    PacedBlocks(int32_t blockSamples, double sampleRate)
        : periodNanoseconds(double(blockSamples) * 1e9 / sampleRate), clockCost(ThreadCpuClockCost())
    {
        Start();
    }

    // Deadlines from now on: the next block's is now.
    void Start()
    {
        startNanoseconds = NowNanoseconds();
        index = 0;
        waitedFor = -1;
    }
    // Sleeps until the next block's deadline (once per block); answers whether it had passed
    // already.
    bool Wait()
    {
        if (waitedFor == index)
            return late;
        waitedFor = index;
        const int64_t deadline = Deadline(index);
        late = NowNanoseconds() >= deadline;
        if (late)
            return true;
        timespec until{};
        until.tv_sec = time_t(deadline / 1000000000);
        until.tv_nsec = long(deadline % 1000000000);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR)
        {
        }
        return false;
    }
    // Runs work at the next deadline (sleeping to it unless Wait did), timed; the deadline moves
    // on a period.
    template <typename Work>
    PacedBlock Run(Work&& work)
    {
        PacedBlock block;
        block.late = Wait();
        // The CPU clock is a system call: read outside the wall clock's interval.
        const double cpuStart = ThreadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        work();
        block.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        block.ownSeconds = std::max(ThreadCpuSeconds() - cpuStart - clockCost, 0.0);
        ++index;
        return block;
    }
    // Lets the next deadline pass without a block (a host that leaves the plug-in out).
    void Skip()
    {
        Wait();
        ++index;
    }

    double PeriodSeconds() const { return 1e-9 * periodNanoseconds; }
    // Blocks run or skipped since Start.
    int64_t Index() const { return index; }

private:
    static int64_t NowNanoseconds()
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
    int64_t Deadline(int64_t block) const
    {
        return startNanoseconds + int64_t(std::llround(double(block) * periodNanoseconds));
    }

    double periodNanoseconds = 0.0;
    double clockCost = 0.0;
    int64_t startNanoseconds = 0;
    int64_t index = 0;
    // The block Wait slept for, and whether its deadline had passed.
    int64_t waitedFor = -1;
    bool late = false;
};

} // namespace corvale::tools
