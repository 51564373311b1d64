#pragma once

#include "core/strings/YBuffer.h"

#include <cstdint>

namespace corvale
{

class YStream;

// Shared input steps of the audio-file readers.
namespace audiofile
{

// Raises YException "Invalid file contents. " + detail (code 256).
[[noreturn]] void RaiseInvalidContents(const char* detail);
// Reads until count bytes arrived or the stream ended; returns the count read.
int64_t ReadFully(YStream& stream, void* buffer, int64_t count);
// Reads the 12-byte RIFF/WAVE header and checks it: "No WAVe header found.", "The stream is not a
// RIFF standard file.", "Note a WAVe file.".
void CheckRIFFHeader(YStream& stream);
// Reads count bytes into bytes, which grows with the data that arrives (in pieces of 1 MiB), so
// that a stream that cannot tell its size costs no more memory than it delivers. False when the
// stream ended first (bytes then holds what arrived).
bool ReadGrowing(YStream& stream, int64_t count, YBuffer& bytes);

} // namespace audiofile
} // namespace corvale
