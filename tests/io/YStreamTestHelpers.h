#pragma once

#include "core/YException.h"
#include "io/streams/YStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <initializer_list>
#include <utility>
#include <vector>

namespace corvale::test
{

// The low byte of every unit, for comparing ASCII texts in assertions.
inline std::string Narrow(const YString& text)
{
    std::string result;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        result.push_back(static_cast<char>(text.GetAt(i)));
    return result;
}

// Runs the body and checks that it raises a YException with the message and code.
template <typename Body>
void ExpectYException(Body&& body, const char* message, int32_t code)
{
    try
    {
        body();
        ADD_FAILURE() << "no exception, expected: " << message;
    }
    catch (const YException& error)
    {
        EXPECT_EQ(error.GetMessage(), message);
        EXPECT_EQ(error.GetCode(), code);
        EXPECT_TRUE(error.GetContext().IsEmpty());
    }
}

// A stream kind with only Read, Write and GetPosition of its own, so the base behaviours of
// everything else run: reads come from a byte source, writes are recorded call by call.
class ByteSourceStream : public YStream
{
public:
    ByteSourceStream() = default;
    explicit ByteSourceStream(std::vector<uint8_t> bytes) : source(std::move(bytes)) {}
    explicit ByteSourceStream(const std::string& bytes) : source(bytes.begin(), bytes.end()) {}

    int64_t Read(void* buffer, int64_t count) override
    {
        ++readCalls;
        const int64_t left = static_cast<int64_t>(source.size()) - position;
        const int64_t n = std::max<int64_t>(0, std::min(count, left));
        if (n > 0)
            std::memcpy(buffer, source.data() + position, static_cast<size_t>(n));
        position += n;
        return n;
    }
    void Write(const void* bytes, int64_t count) override
    {
        writeSizes.push_back(count);
        const auto* begin = static_cast<const uint8_t*>(bytes);
        written.insert(written.end(), begin, begin + count);
    }
    int64_t GetPosition() override { return position; }

    std::vector<uint8_t> source;
    int64_t position = 0;
    int readCalls = 0;
    std::vector<int64_t> writeSizes;
    std::vector<uint8_t> written;
};

inline std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> bytes;
    for (const int value : values)
        bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

} // namespace corvale::test
