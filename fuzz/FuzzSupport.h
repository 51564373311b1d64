#pragma once

// Shared set-up of the fuzz targets.
#include "core/YBuffer.h"
#include "io/YXMLNode.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace corvale::fuzz
{

// The block pools hand their chunks back to the heap when their last block returns; one element
// with an attribute and a buffer value kept for the whole run spares every input that cost.
inline const YXMLNode& PoolKeeper()
{
    static YXMLNode* keeper = []
    {
        YXMLNode* element = YXMLNode::Create("keeper");
        element->SetAttribute("kept", YVariant(int32_t(1)));
        const uint8_t byte = 0;
        element->SetValueData(&byte, 1, false);
        return element;
    }();
    return *keeper;
}

// Collects the seed inputs a target makes with the framework's own writers. With the environment
// variable CORVALE_FUZZ_SEEDS naming a folder, each seed is written there as "seed-N" unless that
// file exists; without it nothing is written. tools/fuzz.sh points it at the target's corpus.
class SeedWriter
{
public:
    void Add(const void* data, size_t size)
    {
        const char* folder = std::getenv("CORVALE_FUZZ_SEEDS");
        if (folder == nullptr || *folder == 0)
            return;
        const std::string path = std::string(folder) + "/seed-" + std::to_string(count++);
        if (std::FILE* existing = std::fopen(path.c_str(), "rb"))
        {
            std::fclose(existing);
            return;
        }
        if (std::FILE* file = std::fopen(path.c_str(), "wb"))
        {
            if (size > 0)
                std::fwrite(data, 1, size, file);
            std::fclose(file);
        }
    }
    void Add(std::string_view text) { Add(text.data(), text.size()); }
    void Add(const YBuffer& buffer) { Add(buffer.data, static_cast<size_t>(buffer.size)); }

private:
    int count = 0;
};

} // namespace corvale::fuzz

// Defines the fuzzer's start-up hook to write the seeds that function(SeedWriter&) produces.
#define CORVALE_FUZZ_SEEDS(function)                                                                         \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                                                       \
    {                                                                                                        \
        corvale::fuzz::SeedWriter writer;                                                                    \
        try                                                                                                  \
        {                                                                                                    \
            function(writer);                                                                                \
        }                                                                                                    \
        catch (...)                                                                                          \
        {                                                                                                    \
            std::abort();                                                                                    \
        }                                                                                                    \
        return 0;                                                                                            \
    }
