#pragma once

#include <cstdint>
#include <memory>

namespace corvale
{

// A plug-in whose first set-up makes large storage (lines, trees, tables) can build that storage
// ahead, off the block locks, while the blocks go on: its holder (the modular host, for a
// processor switched on that still waits for its set-up) asks for it before it takes the locks,
// then hands it back under them right before the set-up, which takes what still fits its inputs
// in place of making its own and makes the rest as before. The inputs are copied under the locks
// (a short hold); only the allocation and the filling of storage nobody else sees runs outside.
class YSetupStorageSource
{
public:
    // What one build makes, with copies of every input it reads: building it reads nothing else,
    // so it runs on any thread once planned. Owned by the holder until handed back.
    class Storage
    {
    public:
        virtual ~Storage() = default;
        // Makes the storage from the copies. Off the block locks; raises nothing.
        virtual void Build() noexcept = 0;
    };

    virtual ~YSetupStorageSource() = default;

    // Under the block locks (held by the caller): copies the inputs of the next set-up for the
    // processing rate and channel count the holder's view gives, builds nothing. Null when the
    // plug-in has nothing to build ahead (it was set up before, or nothing it makes is large).
    virtual std::unique_ptr<Storage> PlanSetupStorage(double processingRate, int32_t channels) = 0;
    // Under the block locks, right before the set-up: the storage built ahead, which that set-up
    // takes where it still fits the inputs (what it does not take is dropped with its end).
    virtual void AdoptSetupStorage(std::unique_ptr<Storage> storage) noexcept = 0;
};

} // namespace corvale
