/*
 * Scans a RIFF/WAVE stream once from front to back, copying its side chunks into memory and
 * seeking past format and sample data. CheckRIFFHeader consumes the header first, then the loop
 * takes identifier, size and body in turn. Sampler and instrument bodies go both into a record and
 * into fixed-size fields. The stream finally moves back to the sample data, where a loader can go
 * on.
 */
#include "audiofiles/YRIFFChunkList.h"

#include "audiofiles/YAudioFileInput.h"
#include "core/numbers/YByteOrder.h"
#include "io/streams/YStream.h"

#include <algorithm>
#include <cstring>

namespace corvale
{

namespace
{

// Chunks this large end the scan: sampler and instrument data are small, and a list of kept
// chunks must not hold a copy of a whole file.
constexpr int64_t kChunkListLargestKept = 0x100000;

} // namespace

void YRIFFChunkList::Read(YStream& stream)
{
    chunks.clear();
    audiofile::CheckRIFFHeader(stream);
    if (stream.IsEnd())
        return;
    int64_t dataPosition = -1;
    while (!stream.IsEnd())
    {
        uint8_t id[4];
        if (audiofile::ReadFully(stream, id, 4) < 4)
            audiofile::RaiseInvalidContents("No chunk identifier found.");
        const bool isData = std::memcmp(id, "data", 4) == 0;
        if (isData)
            dataPosition = stream.GetPosition();
        uint8_t sizeBytes[4];
        if (audiofile::ReadFully(stream, sizeBytes, 4) < 4)
            audiofile::RaiseInvalidContents("No unknown chunk length found.");
        // Held in 64 bits so that adding 1 below cannot overflow at 2147483647; a size with its
        // top bit set reads as negative and is refused.
        const int64_t size = ReadLittleEndian<int32_t>(sizeBytes);
        if (size < 0)
            audiofile::RaiseInvalidContents("The file format seems to be broken.");
        // A size of 5 becomes 6, while 6 stays 6.
        const int64_t rounded = (size + 1) & ~int64_t{1};
        if (isData)
        {
            stream.Seek(size, YStream::kSeekFromCurrent);
            continue;
        }
        if (std::memcmp(id, "fmt ", 4) == 0)
        {
            stream.Seek(rounded, YStream::kSeekFromCurrent);
            continue;
        }
        // A chunk that the rest of the stream cannot hold is cut: nothing of it is kept.
        const int64_t available = GetAvailableBytes(stream);
        // A negative available count switches the length test off. The unrounded size is compared,
        // so a last chunk of odd size is kept even if its pad byte is absent.
        if (rounded >= kChunkListLargestKept + 1 || (available >= 0 && size > available))
            break;
        auto record = std::make_unique<YBuffer>(rounded + 8);
        uint8_t* bytes = record->GetData();
        // Body bytes that never arrive stay zero in the record.
        std::memset(bytes, 0, static_cast<size_t>(rounded + 8));
        std::memcpy(bytes, id, 4);
        WriteLittleEndian<int32_t>(bytes + 4, static_cast<int32_t>(rounded));
        const int64_t got = audiofile::ReadFully(stream, bytes + 8, rounded);
        const uint8_t* body = bytes + 8;
        if (std::memcmp(id, "smpl", 4) == 0)
        {
            std::memcpy(sampler, body, static_cast<size_t>(std::min<int64_t>(size, 36)));
            hasSampler = true;
            if (ReadLittleEndian<uint32_t>(sampler + 28) != 0 && size > 36)
            {
                // The first loop follows the 36 fixed bytes: a size of 60 or more copies all 24
                // bytes, a size of 50 only 14.
                std::memcpy(loop, body + 36, static_cast<size_t>(std::min<int64_t>(size, 60) - 36));
                hasLoop = true;
            }
        }
        else if (std::memcmp(id, "inst", 4) == 0)
        {
            std::memcpy(instrument, body, static_cast<size_t>(std::min<int64_t>(size, 7)));
            hasInstrument = true;
        }
        chunks.push_back(std::move(record));
        if (got < rounded)
            break;
    }
    // Breaking out of the loop also leads here, so a scan cut short still returns to the sample
    // data.
    if (dataPosition >= 0)
        stream.Seek(dataPosition, YStream::kSeekFromStart);
}

} // namespace corvale
