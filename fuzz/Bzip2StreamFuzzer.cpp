// Property: any bytes compressed through YBzip2Stream, in any write and read piece sizes, come back
// unchanged, and any bytes decompressed either give data or raise YException. Quality 1 (100 kB
// blocks) keeps each run short; the block size takes no other path through the stream.

#include "io/streams/YBzip2Stream.h"

#include "CompressedStreamFuzz.h"

CORVALE_COMPRESSED_STREAM_FUZZER(corvale::YBzip2Stream, 1)
