#include "audiofiles/YAudioFileInput.h"
#include "audiofiles/YRIFFChunkList.h"
#include "io/files/YPath.h"
#include "audiofiles/YSampleBuffer.h"

#include "core/numbers/YByteOrder.h"
#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "dsp/kernels/YVectorKernels.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvale
{

namespace
{

// The state of one RIFF/WAVE read.
struct YWAVReader
{
    int32_t isFloat = 0;
    YStream* stream = nullptr; // positioned at the first sample byte once "data" was found
    int32_t channelCount = 0;
    int32_t bitsPerSample = 0;
    int32_t dataSize = 0;
    int32_t remaining = 0;
    int32_t sampleRate = 0;
    bool hasFormat = false;
    YBuffer conversionBuffer;

    void ReadHeader(YStream& source);
    void ReadSamples(YSampleBuffer& buffer);
};

int32_t WAVReadInt32(YStream& stream, const char* shortMessage)
{
    uint8_t bytes[4];
    if (audiofile::ReadFully(stream, bytes, 4) < 4)
        audiofile::RaiseInvalidContents(shortMessage);
    return ReadLittleEndian<int32_t>(bytes);
}

void YWAVReader::ReadHeader(YStream& source)
{
    conversionBuffer.Clear();
    stream = nullptr;
    audiofile::CheckRIFFHeader(source);
    if (source.IsEnd())
        return;
    for (;;)
    {
        uint8_t id[4];
        if (audiofile::ReadFully(source, id, 4) < 4)
            audiofile::RaiseInvalidContents("No chunk identifier found.");
        if (std::memcmp(id, "fmt ", 4) == 0)
        {
            uint8_t body[20];
            if (audiofile::ReadFully(source, body, 20) < 20)
                audiofile::RaiseInvalidContents("No format chunk found.");
            const int64_t size = ReadLittleEndian<int32_t>(body);
            const uint16_t tag = ReadLittleEndian<uint16_t>(body + 4);
            if (tag == 1 || tag == 0xFFFE)
                isFloat = 0;
            else if (tag == 3)
                isFloat = 1;
            else
                audiofile::RaiseInvalidContents("Invalid WAVe file format tag contents.");
            channelCount = ReadLittleEndian<int16_t>(body + 6);
            sampleRate = ReadLittleEndian<int32_t>(body + 8);
            bitsPerSample = ReadLittleEndian<int16_t>(body + 18);
            // No frame can be formed of fewer than one channel or one byte per sample.
            if (channelCount < 1 || bitsPerSample < 8)
                audiofile::RaiseInvalidContents("Invalid WAVe file format tag contents.");
            hasFormat = true;
            // A format body shorter than the 16 bytes read never moves the scan backwards.
            const int64_t skip = ((size + 1) & ~int64_t{1}) - 16;
            if (skip > 0)
                source.Seek(skip, YStream::kSeekFromCurrent);
        }
        else if (std::memcmp(id, "data", 4) == 0)
        {
            dataSize = WAVReadInt32(source, "No data chunk length found.");
            if (dataSize < 0)
                audiofile::RaiseInvalidContents("Invalid data chunk length.");
            if (!hasFormat)
                audiofile::RaiseInvalidContents("No format chunk found.");
            // An empty "data" chunk is a valid file without samples, read like one without a
            // "data" chunk.
            if (dataSize == 0)
                return;
            remaining = dataSize;
            stream = &source;
            return;
        }
        else
        {
            const int64_t size = WAVReadInt32(source, "No unknown chunk length found.");
            if (size < -2)
                audiofile::RaiseInvalidContents("Invalid unknown chunk length.");
            const int64_t skip = (size + 1) & ~int64_t{1};
            if (skip > 0)
                source.Seek(skip, YStream::kSeekFromCurrent);
        }
        if (source.IsEnd())
            return;
    }
}

void YWAVReader::ReadSamples(YSampleBuffer& buffer)
{
    if (remaining == 0)
    {
        buffer.Clear();
        return;
    }
    const int64_t frameSize = int64_t{channelCount} * (bitsPerSample / 8);
    const int32_t length = buffer.GetLength();
    const int64_t bytes = std::min<int64_t>(frameSize * length, remaining);
    if (length > 0 && bitsPerSample == 32 && isFloat == 1 && channelCount == 1)
    {
        if (audiofile::ReadFully(*stream, buffer.GetChannel(0), bytes) < bytes)
            audiofile::RaiseInvalidContents("Could not load WAV samples.");
    }
    else if (length > 0 && bitsPerSample == 32 && isFloat == 1 && channelCount == 2 &&
             buffer.GetStoredChannelCount() == 2)
    {
        constexpr int32_t kFramesPerBlock = 512;
        float block[2 * kFramesPerBlock];
        for (int32_t done = 0; done < length;)
        {
            const int32_t frames = std::min(kFramesPerBlock, length - done);
            const int64_t blockBytes = int64_t{8} * frames;
            if (audiofile::ReadFully(*stream, block, blockBytes) < blockBytes)
                audiofile::RaiseInvalidContents("Could not load WAV samples.");
            YVectorKernels::DeinterleavePairs(buffer.GetChannel(0) + done, buffer.GetChannel(1) + done, block,
                                              2 * frames);
            done += frames;
        }
    }
    else
    {
        conversionBuffer.Resize(bytes);
        if (audiofile::ReadFully(*stream, conversionBuffer.GetData(), bytes) < bytes)
            audiofile::RaiseInvalidContents("Could not load WAV samples.");
        ConvertSampleFormat(buffer, conversionBuffer.GetData(), bytes, bitsPerSample, buffer.GetChannelCount(),
                            isFloat == 1);
    }
    remaining -= static_cast<int32_t>(bytes);
}

bool IsConvertibleDepth(int32_t bits)
{
    return bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 64;
}

bool ExtensionIs(const YString& extension, const char* text)
{
    return CompareNoCase(extension, YTextRef::FromBytes(text)) == 0;
}

} // namespace

void YSampleBuffer::ReadWAV(YStream& stream)
{
    Clear();
    YWAVReader reader;
    reader.ReadHeader(stream);
    if (reader.hasFormat)
        bitsPerSample = reader.bitsPerSample;
    if (reader.stream == nullptr)
        return;
    if (!IsConvertibleDepth(reader.bitsPerSample))
        throw YException("Invalid source bitrate.");
    const int64_t frameSize = int64_t{reader.channelCount} * (reader.bitsPerSample / 8);
    const int64_t frames = reader.dataSize / frameSize;
    const int64_t needed = frames * frameSize;
    const int64_t available = GetAvailableBytes(stream);
    if (available >= 0 && needed > available)
        audiofile::RaiseInvalidContents("Could not load WAV samples.");
    if (available < 0)
    {
        // A stream that cannot tell its size: the samples are taken as they arrive and the
        // channels made for what came.
        if (!audiofile::ReadGrowing(stream, needed, reader.conversionBuffer))
            audiofile::RaiseInvalidContents("Could not load WAV samples.");
        PrepareFormat(reader.channelCount, reader.sampleRate, static_cast<int32_t>(frames));
        ConvertSampleFormat(*this, reader.conversionBuffer.GetData(), needed, reader.bitsPerSample,
                            reader.channelCount, reader.isFloat == 1);
        return;
    }
    PrepareFormat(reader.channelCount, reader.sampleRate, static_cast<int32_t>(frames));
    reader.ReadSamples(*this);
}

void YSampleBuffer::SetCustomChunks(std::unique_ptr<YRIFFChunkList> chunks) noexcept
{
    customChunks = std::move(chunks);
}

void YSampleBuffer::LoadWAV(const YString& path)
{
    YFileStream file(path, YFileStream::kRead);
    ReadWAV(file);
    file.Seek(0, YStream::kSeekFromStart);
    customChunks = std::make_unique<YRIFFChunkList>();
    YRIFFChunkList& chunks = *customChunks;
    GuardedCall("Load custom chunks", [&] { chunks.Read(file); });
}

void YSampleBuffer::LoadAIFF(const YString& path)
{
    YFileStream file(path, YFileStream::kRead);
    ReadAIFF(file);
}

void YSampleBuffer::LoadYAF(const YString& path)
{
    YFileStream file(path, YFileStream::kRead);
    ReadYAF(file);
}

void YSampleBuffer::LoadMP3(const YString& path)
{
    YFileStream file(path, YFileStream::kRead);
    ReadMP3(file);
}

void YSampleBuffer::LoadFLAC(const YString& path, int64_t maxSamples)
{
    YFileStream file(path, YFileStream::kRead);
    ReadFLAC(file, maxSamples);
}

void YSampleBuffer::LoadFile(const YString& path)
{
    constexpr int64_t kNoSampleLimit = 2147483647;
    const YString extension = GetLoaderFileExtension(path);
    // A known extension takes its reader alone; its failures propagate and an empty result
    // is accepted.
    if (ExtensionIs(extension, "wav"))
        LoadWAV(path);
    else if (extension.GetLength() >= 3 && CompareNoCase(extension.Left(3), YTextRef::FromBytes("aif")) == 0)
        LoadAIFF(path);
    else if (ExtensionIs(extension, "yaf"))
        LoadYAF(path);
    else if (ExtensionIs(extension, "flac"))
        LoadFLAC(path, kNoSampleLimit);
    else if (ExtensionIs(extension, "mp3"))
        LoadMP3(path);
    else
    {
        const auto attempt = [&](auto&& load) {
            try
            {
                load();
                return true;
            }
            catch (const YException&)
            {
                return false;
            }
        };
        const bool loaded = attempt([&] { LoadWAV(path); }) || attempt([&] { LoadAIFF(path); }) ||
                            attempt([&] { LoadYAF(path); }) || attempt([&] { LoadFLAC(path, kNoSampleLimit); }) ||
                            ((ExtensionIs(extension, "mpg") || ExtensionIs(extension, "mpeg")) &&
                             attempt([&] { LoadMP3(path); }));
        if (!loaded)
            throw YException(YFormatter("Unknown audio format {0}.").AddString(path).GetResult());
        if (length <= 0)
            throw YException("Empty audio file.");
    }
}

} // namespace corvale
