// Property: any bytes deflated through YZlibStream, in any write and read piece sizes, come back
// unchanged, and any bytes decompressed either give data or raise YException.

#include "io/streams/YZlibStream.h"

#include "CompressedStreamFuzz.h"

CORVALE_COMPRESSED_STREAM_FUZZER(corvale::YZlibStream, corvale::YZlibStream::kBestQuality)
