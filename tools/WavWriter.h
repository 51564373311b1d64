#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace corvale::tools
{

// Writes channels of equal length as a 32-bit float WAV file (format 3, interleaved, little-endian
// whatever the machine), with the "fact" chunk that float files carry. Answers false when the
// file cannot be written or the channels differ in length.
inline bool WriteFloatWav(const std::string& path, int32_t sampleRate, const std::vector<std::vector<float>>& channels)
{
    if (channels.empty() || sampleRate <= 0)
        return false;
    const size_t frames = channels[0].size();
    for (const std::vector<float>& channel : channels)
    {
        if (channel.size() != frames)
            return false;
    }
    const uint32_t channelCount = uint32_t(channels.size());
    const uint64_t dataBytes64 = uint64_t(frames) * channelCount * 4u;
    if (dataBytes64 > 0xFFFFFF00u)
        return false;
    const uint32_t dataBytes = uint32_t(dataBytes64);

    std::vector<uint8_t> bytes;
    bytes.reserve(58 + dataBytes);
    const auto text = [&](const char* four) { bytes.insert(bytes.end(), four, four + 4); };
    const auto u16 = [&](uint32_t value) {
        bytes.push_back(uint8_t(value));
        bytes.push_back(uint8_t(value >> 8));
    };
    const auto u32 = [&](uint32_t value) {
        for (int32_t shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(value >> shift));
    };
    text("RIFF");
    u32(4 + (8 + 18) + (8 + 4) + (8 + dataBytes));
    text("WAVE");
    text("fmt ");
    u32(18);
    u16(3); // IEEE float
    u16(channelCount);
    u32(uint32_t(sampleRate));
    u32(uint32_t(sampleRate) * channelCount * 4u);
    u16(channelCount * 4u);
    u16(32);
    u16(0); // no extension
    text("fact");
    u32(4);
    u32(uint32_t(frames));
    text("data");
    u32(dataBytes);
    for (size_t frame = 0; frame < frames; ++frame)
    {
        for (const std::vector<float>& channel : channels)
        {
            uint32_t word;
            std::memcpy(&word, &channel[frame], 4);
            u32(word);
        }
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

} // namespace corvale::tools
