#pragma once

#include "core/strings/YBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

class YStream;

// The chunks of a RIFF/WAVE file other than "fmt " and "data", kept with the samples by the WAV
// loader so that sampler and instrument data survive a load: each record holds the four
// identifier bytes, the body size (rounded up to even) as int32 and that many body bytes. The
// first bytes of an "inst" and an "smpl" chunk (and the first loop of the latter) are also kept
// decoded for quick access.
class YRIFFChunkList
{
public:
    // Fills the list from a RIFF/WAVE stream positioned at its start. Chunks of more than 1 MiB
    // and a chunk running past the end of a stream of known size end the scan; what was kept
    // before stays. Throws YException "Invalid file contents. ..." (code 256) on a bad header or
    // chunk header. When a "data" chunk was met the stream is left just after its identifier.
    void Read(YStream& stream);

    int32_t GetCount() const noexcept { return static_cast<int32_t>(chunks.size()); }
    const YBuffer& GetChunk(int32_t index) const noexcept { return *chunks[static_cast<size_t>(index)]; }

    bool hasInstrument = false;
    bool hasSampler = false;
    bool hasLoop = false;
    // unshifted note, fine tune, gain, low note, high note, low velocity, high velocity
    uint8_t instrument[7] = {};
    // nine little-endian uint32: manufacturer, product, sample period, MIDI unity note, MIDI
    // pitch fraction, SMPTE format, SMPTE offset, number of sample loops, sampler data size
    uint8_t sampler[36] = {};
    // the first loop's six uint32: cue point identifier, type, start, end, fraction, play count
    uint8_t loop[24] = {};

private:
    std::vector<std::unique_ptr<YBuffer>> chunks;
};

} // namespace corvale
