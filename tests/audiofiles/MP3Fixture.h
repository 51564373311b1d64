/*
 * Encodes samples to an MP3 in memory with LAME: set up the encoder, feed it in pieces, flush,
 * close, and trim the buffer to the bytes written.
 */
#pragma once

#include <lame/lame.h>

#include <cstdint>
#include <vector>

namespace corvale::test
{

// Encodes float channels (one or two of frames samples) as MPEG-1 layer III at a constant bit
// rate, without the Xing/LAME information frame.
inline std::vector<uint8_t> EncodeMP3(const float* left, const float* right, int32_t frames, int32_t channels,
                                      int32_t rate, int32_t kbps)
{
    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : STEREO);
    lame_set_brate(lame, kbps);
    lame_set_bWriteVbrTag(lame, 0);
    lame_init_params(lame);
    // Widened before the multiplication, so long inputs do not overflow 32 bits. 8192 frames give
    // 10240 + 23584 = 33824 bytes.
    std::vector<uint8_t> out(static_cast<size_t>(frames) * 5 / 4 + 7200 + 16384);
    int32_t used = 0;
    constexpr int32_t kPiece = 8192;
    for (int32_t done = 0; done < frames; done += kPiece)
    {
        // 20000 frames go in as 8192, 8192 and 3616.
        const int32_t n = frames - done < kPiece ? frames - done : kPiece;
        // Mono passes the left channel twice, so right may be null. A negative answer is an error
        // code and must not move used.
        const int32_t got = lame_encode_buffer_ieee_float(lame, left + done, (channels == 2 ? right : left) + done, n,
                                                          out.data() + used, static_cast<int32_t>(out.size()) - used);
        if (got > 0)
            used += got;
    }
    // The encoder holds back samples between calls; without the flush the end of the sound would
    // be lost.
    const int32_t tail = lame_encode_flush(lame, out.data() + used, static_cast<int32_t>(out.size()) - used);
    if (tail > 0)
        used += tail;
    lame_close(lame);
    out.resize(static_cast<size_t>(used));
    return out;
}

} // namespace corvale::test
