#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

namespace corvale::test
{

// Host queries that read the plug-in under a tried lock answer empty while another thread of the
// plug-in (its message thread) holds that lock; a host asks again at its next redraw. Runs the
// query until it answers true, up to about two seconds; answers whether it did.
template <typename Query>
bool AskedAgain(Query&& query)
{
    for (int32_t attempt = 0; attempt < 2000; ++attempt)
    {
        if (query())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace corvale::test
