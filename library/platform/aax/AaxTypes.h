#pragma once

// The plain records and constants of the AAX plug-in interface as the AAX adapter uses them:
// result codes, four-character codes, stem formats, MIDI packets and the host's chunk record.
// These are our own stand-ins, written for in-process use (no host for this platform loads an AAX
// plug-in); they make no claim of binary compatibility with any host.

#include <cstddef>
#include <cstdint>

namespace corvale::platform::aax
{

using Result = int32_t;

constexpr Result kSuccess = 0;
constexpr Result kErrorInvalidParameterId = -20001;
constexpr Result kErrorNullObject = -20004;
constexpr Result kErrorInvalidChunkIndex = -20006;
constexpr Result kErrorInvalidChunkId = -20007;
constexpr Result kErrorIncorrectChunkSize = -20008;
constexpr Result kErrorUnimplemented = -20009;

// A four-character code as a 32-bit number, first letter in the high byte.
constexpr uint32_t FourCharCode(const char (&code)[5]) noexcept
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8)
           | uint32_t(uint8_t(code[3]));
}

// Stem formats: the low 16 bits are the channel count.
constexpr uint32_t kStemFormatNone = 0xFF9C0000u;
constexpr int32_t StemChannelCount(uint32_t format) noexcept { return int32_t(format & 0xFFFFu); }

// Notifications a host sends to an instance.
constexpr uint32_t kNotificationEnteringOffline = FourCharCode("AXof");
constexpr uint32_t kNotificationExitingOffline = FourCharCode("AXox");
constexpr uint32_t kNotificationTrackName = FourCharCode("AXtn");
constexpr uint32_t kNotificationSessionPath = FourCharCode("AXsp");

// The identifier of the control chunk that holds the parameter values.
constexpr uint32_t kControlChunkId = FourCharCode("elck");

// One MIDI message in either direction: sample offset in the block, length, up to four bytes,
// and whether the host should deliver it at once.
struct MidiPacket
{
    uint32_t timestamp;
    uint32_t length;
    uint8_t data[4];
    bool immediate;
};
static_assert(sizeof(MidiPacket) == 16);
static_assert(offsetof(MidiPacket, timestamp) == 0);
static_assert(offsetof(MidiPacket, length) == 4);
static_assert(offsetof(MidiPacket, data) == 8);
static_assert(offsetof(MidiPacket, immediate) == 12);

// The packets a MIDI node received for the current block.
struct MidiStream
{
    uint32_t packetCount;
    MidiPacket* packets;
};

// The host's chunk record: this header, directly followed by `size` data bytes in the same block.
struct PlugInChunkHeader
{
    int32_t size;
    int32_t version;
    uint32_t manufacturerId;
    uint32_t productId;
    uint32_t plugInId;
    uint32_t chunkId;
    char name[32];
};
static_assert(sizeof(PlugInChunkHeader) == 56);

// The data bytes that follow a chunk record's header.
inline uint8_t* ChunkData(PlugInChunkHeader* chunk) noexcept { return reinterpret_cast<uint8_t*>(chunk + 1); }
inline const uint8_t* ChunkData(const PlugInChunkHeader* chunk) noexcept
{
    return reinterpret_cast<const uint8_t*>(chunk + 1);
}

} // namespace corvale::platform::aax
