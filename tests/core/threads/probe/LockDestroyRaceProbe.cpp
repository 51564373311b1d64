// Destroys a lock while another thread's last use of it is not ordered before the destroy: the
// fault that ThreadSanitizer must report under the suppressions of "./test.sh tsan". Built only
// with ThreadSanitizer; each CTest entry runs one case and passes when the report of the race
// names the case's destroy.
//
//   LockDestroyRaceProbe condition|critical-section
//
// condition: a condition variable, of the kind the platform's threads wait on, destroyed after
// another thread's notify. critical-section: a YCriticalSection freed after another thread's
// unlock. The other thread's step is seen through a relaxed flag, which orders nothing.

#include "core/threads/YCriticalSection.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <thread>

namespace
{

std::atomic<int> stage{0};

void WaitForStage(int wanted)
{
    while (stage.load(std::memory_order_relaxed) != wanted)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Runs use on a thread of its own, then destroy on this one once use has returned; the thread
// lives on until after the destroy.
template <typename Use, typename Destroy>
void DestroyAfterUse(Use use, Destroy destroy)
{
    std::thread user([&] {
        use();
        stage.store(1, std::memory_order_relaxed);
        WaitForStage(2);
    });
    WaitForStage(1);
    destroy();
    stage.store(2, std::memory_order_relaxed);
    user.join();
}

[[gnu::noinline]] void DestroyConditionAfterItsLastNotify()
{
    auto* condition = new std::condition_variable;
    DestroyAfterUse([condition] { condition->notify_all(); }, [condition] { delete condition; });
}

// Freed through its own type: the framework's locks are not deleted through their interface.
struct ProbeSection final : corvale::YCriticalSection
{
};

[[gnu::noinline]] void FreeCriticalSectionAfterItsLastUnlock()
{
    auto* section = new ProbeSection;
    DestroyAfterUse(
        [section] {
            section->Lock(true, true, false);
            section->Unlock(true);
        },
        [section] { delete section; });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "condition") == 0)
        DestroyConditionAfterItsLastNotify();
    else if (argc == 2 && std::strcmp(argv[1], "critical-section") == 0)
        FreeCriticalSectionAfterItsLastUnlock();
    else
    {
        std::fprintf(stderr, "usage: LockDestroyRaceProbe condition|critical-section\n");
        return 2;
    }
    std::puts("destroyed without a report");
    return 0;
}
