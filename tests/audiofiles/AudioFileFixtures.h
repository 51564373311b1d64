/*
 * Builds small audio files byte by byte, in memory or on disk, so that a test can choose exactly
 * which field is wrong. The writers of FixtureBytes append and return the same object, so calls
 * chain; files are built from the chunk bodies outwards, because a size field needs its finished
 * body. A reader then gets the bytes through AttachFixture or as a real path from FixtureFolder,
 * and ThrownMessage turns its refusal into text to compare.
 */
#pragma once

#include "core/YException.h"
#include "core/strings/YString.h"
#include "io/streams/YMemoryStream.h"
#include "platform/TextConversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace corvale::test
{

// Bytes of a fixture file, built field by field.
struct FixtureBytes
{
    std::vector<uint8_t> bytes;

    FixtureBytes& Text(const char* text)
    {
        bytes.insert(bytes.end(), text, text + std::strlen(text));
        return *this;
    }
    FixtureBytes& Raw(const void* data, size_t count)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + count);
        return *this;
    }
    // Lowest byte first. Bytes above size are dropped, so negative numbers work too: LE(-4, 4)
    // widens to 64 bits and writes FC FF FF FF.
    FixtureBytes& LE(uint64_t value, int32_t size)
    {
        for (int32_t i = 0; i < size; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    FixtureBytes& BE(uint64_t value, int32_t size)
    {
        for (int32_t i = size - 1; i >= 0; --i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    FixtureBytes& Zeros(size_t count)
    {
        bytes.insert(bytes.end(), count, 0);
        return *this;
    }
    FixtureBytes& Append(const FixtureBytes& other) { return Raw(other.bytes.data(), other.bytes.size()); }
    size_t Size() const { return bytes.size(); }
};

// A RIFF/WAVE file: the header, then the given chunks as they are.
inline FixtureBytes WAVFile(const FixtureBytes& chunks)
{
    FixtureBytes file;
    // The RIFF size leaves out "RIFF" and itself but counts "WAVE", hence the 4.
    file.Text("RIFF").LE(chunks.Size() + 4, 4).Text("WAVE").Append(chunks);
    return file;
}

inline FixtureBytes WAVFormatChunk(int32_t tag, int32_t channels, int32_t rate, int32_t bits, int32_t extra = 0)
{
    FixtureBytes chunk;
    chunk.Text("fmt ").LE(16 + extra, 4).LE(tag, 2).LE(channels, 2).LE(rate, 4);
    // bits / 8 rounds down: 12 bits give 1 byte per sample, 4 bits give 0.
    chunk.LE(rate * channels * (bits / 8), 4).LE(channels * (bits / 8), 2).LE(bits, 2).Zeros(extra);
    return chunk;
}

inline FixtureBytes Chunk(const char* id, const FixtureBytes& body)
{
    FixtureBytes chunk;
    chunk.Text(id).LE(body.Size(), 4).Append(body);
    // An odd body gets a pad byte that the size field does not count.
    if (body.Size() % 2 == 1)
        chunk.Zeros(1);
    return chunk;
}

inline void AttachFixture(YMemoryStream& stream, const FixtureBytes& file)
{
    stream.AttachBuffer(static_cast<const void*>(file.bytes.data()), static_cast<int64_t>(file.Size()));
}

// The message of the YException the call throws ("" when it throws none).
inline std::string ThrownMessage(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const YException& e)
    {
        return platform::Utf16ToUtf8(e.GetMessage().ToU16String());
    }
    return "";
}

// A folder of fixture files under the system's temporary folder, removed afterwards.
class FixtureFolder
{
public:
    FixtureFolder()
    {
        path = std::filesystem::temp_directory_path() /
               ("corvale-audiofiles-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        std::filesystem::create_directories(path);
    }
    ~FixtureFolder()
    {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    YString Write(const std::string& name, const FixtureBytes& file) const
    {
        const std::filesystem::path full = path / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned. A file of the same name is replaced.
        std::ofstream(full, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.Size()));
        return YString(full.string().c_str());
    }

private:
    std::filesystem::path path;
};

} // namespace corvale::test
