/*
 * Gives audio-file readers stream reads that cope with partial deliveries, and a uniform
 * YException for bad headers. ReadFully is the base: the RIFF check and the growing read both go
 * through it and take a short count as the end of the stream.
 */
#include "audiofiles/YAudioFileInput.h"

#include "core/YException.h"
#include "io/streams/YStream.h"

#include <algorithm>
#include <cstring>

namespace corvale::audiofile
{

void RaiseInvalidContents(const char* detail)
{
    YString message("Invalid file contents. ");
    message += detail;
    throw YException(message, kErrorStream);
}

int64_t ReadFully(YStream& stream, void* buffer, int64_t count)
{
    int64_t done = 0;
    while (done < count)
    {
        const int64_t got = stream.Read(static_cast<uint8_t*>(buffer) + done, count - done);
        // Zero and negative results both end the loop, so the caller sees a failed read only as a
        // short count.
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

void CheckRIFFHeader(YStream& stream)
{
    uint8_t header[12];
    if (ReadFully(stream, header, 12) < 12)
        RaiseInvalidContents("No WAVe header found.");
    if (std::memcmp(header, "RIFF", 4) != 0)
        RaiseInvalidContents("The stream is not a RIFF standard file.");
    if (std::memcmp(header + 8, "WAVE", 4) != 0)
        RaiseInvalidContents("Note a WAVe file.");
}

bool ReadGrowing(YStream& stream, int64_t count, YBuffer& bytes)
{
    constexpr int64_t kPiece = int64_t{1} << 20;
    bytes.Resize(0);
    int64_t done = 0;
    // For a count of 2.5 MiB the pieces are 1, 1 and 0.5 MiB; a count of zero or less gives true
    // and empty bytes.
    while (done < count)
    {
        const int64_t piece = std::min(kPiece, count - done);
        bytes.Resize(done + piece);
        const int64_t got = ReadFully(stream, bytes.GetData() + done, piece);
        done += got;
        if (got < piece)
        {
            bytes.Resize(done);
            return false;
        }
    }
    return true;
}

} // namespace corvale::audiofile
