// Property: any bytes compressed through YBzip2Stream, in any write and read piece sizes, come back
// unchanged, and any bytes decompressed either give data or raise YException.

#include "io/YBzip2Stream.h"

#include "CompressedStreamFuzz.h"

CORVALE_COMPRESSED_STREAM_FUZZER(corvale::YBzip2Stream)
