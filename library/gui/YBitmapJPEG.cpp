#include "gui/YBitmap.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "gui/YImageRows.h"
#include "io/streams/YStream.h"

#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <exception>
#include <optional>

// libjpeg is a C library whose error exit must not return. Here it long-jumps back to the one
// function that called setjmp, which holds no objects with destructors; the source manager
// catches the stream's exceptions, keeps them and reports through the library's error exit; the
// decompressor is destroyed by its owner in C++ code before any exception is thrown or rethrown.

namespace corvale
{

namespace
{

constexpr int32_t kSourceBufferBytes = 4096;
// Progressive images keep the coefficients of the whole image in the library's memory. What a
// stream of n bytes may claim is bounded: each block costs at least a bit of data in its first
// scan, and a block's coefficients take 128 bytes, so 1024 bytes of memory per byte of data,
// never less than the floor and never more than the largest bitmap.
constexpr long kJpegMemoryPerDataByte = 1024;
constexpr long kJpegMemoryFloorBytes = 32L * 1024 * 1024;
constexpr long kJpegMemoryCeilingBytes = long(YBitmap::kMaxImagePixels * 4);
// The storage taken before the first scanline, in pixels per byte of data: a whole image of
// ordinary compression takes its storage in one step instead of growing by copies, while a
// header that claims a huge image still costs memory in proportion to its data.
constexpr int64_t kFirstStoragePixelsPerDataByte = 16;
// The pixel bytes a decode may fill for each byte of data read, above a floor that any picture of
// 4 M pixels stays within: 512 pixels a byte, as a Huffman-coded scan spends at least a bit on
// every 8 x 8 block. An arithmetic-coded scan that meets a marker goes on with zeros to the
// image's end, so a small file could otherwise fill a picture of any size the header claims.
constexpr int64_t kJpegPixelBytesPerDataByte = 2048;
constexpr int64_t kJpegPixelFloorBytes = 16L * 1024 * 1024;

struct JpegErrorManager
{
    jpeg_error_mgr manager; // first: the library hands back a pointer to it
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

struct JpegSourceManager
{
    jpeg_source_mgr manager; // first: the library hands back a pointer to it
    YStream* stream;
    std::exception_ptr* streamError;
    bool anythingRead;
    int64_t bytesRead; // handed to the library so far
    JOCTET buffer[kSourceBufferBytes];
};

// Everything one decode needs, owned by the C++ frame of LoadJPEG.
struct JpegDecoder
{
    jpeg_decompress_struct info;
    JpegErrorManager error;
    JpegSourceManager source;
    std::exception_ptr streamError;
    // The pixels decoded so far: here, in the owner's frame, so that the error exit's jump
    // skips no destructor.
    std::optional<YImageRows> rows;
    bool tooLarge = false;
    // Set when the picture's size is not the one the caller expects; nothing was decoded.
    bool otherSize = false;

    JpegDecoder() noexcept
    {
        // A zeroed structure is safe to destroy even when creation never ran or failed.
        std::memset(&info, 0, sizeof(info));
        std::memset(&error, 0, sizeof(error));
        std::memset(&source, 0, sizeof(source));
    }
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;
    ~JpegDecoder() { Destroy(); }

    void Destroy() noexcept
    {
        jpeg_destroy_decompress(&info);
        std::memset(&info, 0, sizeof(info));
    }
};

void JpegErrorExit(j_common_ptr info)
{
    auto* error = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// The library's warnings and traces go to the framework's debug log, never to the console.
void JpegOutputMessage(j_common_ptr info);

// Warnings, except that data ending early is corruption: the library would fill the rest of the
// image with grey and report success.
void JpegEmitMessage(j_common_ptr info, int level)
{
    jpeg_error_mgr* error = info->err;
    if (level < 0)
    {
        if (error->msg_code == JWRN_JPEG_EOF || error->msg_code == JWRN_HIT_MARKER)
            (*error->error_exit)(info);
        ++error->num_warnings;
        (*error->output_message)(info);
    }
    else if (error->trace_level >= level)
    {
        (*error->output_message)(info);
    }
}

void JpegOutputMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    try
    {
        LogDebugMessage(YString(text));
    }
    catch (...)
    {
        // A lost diagnostic is no reason to stop decoding.
    }
}

void JpegInitSource(j_decompress_ptr info)
{
    reinterpret_cast<JpegSourceManager*>(info->src)->anythingRead = false;
}

boolean JpegFillInput(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<JpegSourceManager*>(info->src);
    int64_t got = 0;
    bool failed = false;
    try
    {
        got = source->stream->Read(source->buffer, kSourceBufferBytes);
    }
    catch (...)
    {
        *source->streamError = std::current_exception();
        failed = true;
    }
    // Outside the handler: nothing with a destructor is alive when the error exit jumps away.
    if (failed)
        ERREXIT(info, JERR_FILE_READ);
    // A stream that ends before the image did is a damaged image, not one to fill with grey.
    if (got <= 0)
        ERREXIT(info, source->anythingRead ? JWRN_JPEG_EOF : JERR_INPUT_EMPTY);
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = static_cast<size_t>(got);
    source->anythingRead = true;
    source->bytesRead += got;
    return TRUE;
}

void JpegSkipInput(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* manager = info->src;
    while (count > static_cast<long>(manager->bytes_in_buffer))
    {
        count -= static_cast<long>(manager->bytes_in_buffer);
        JpegFillInput(info);
    }
    manager->next_input_byte += count;
    manager->bytes_in_buffer -= static_cast<size_t>(count);
}

void JpegTermSource(j_decompress_ptr) {}

// Decodes into the bitmap; false when the library reported an error, the image is too large or
// (with an expected width of 0 or more) its size is not the expected one. Allocation failures
// leave as C++ exceptions from this frame. The pixels grow as the scanlines arrive, never beyond
// what the data read so far can fill, and pass to the bitmap only when the whole image has
// decoded.
bool DecodeJpeg(JpegDecoder& decoder, YBitmap& bitmap, int64_t availableBytes, int32_t expectedWidth,
                int32_t expectedHeight)
{
    if (setjmp(decoder.error.jump))
        return false;

    // The library's own version and structure size, as built.
    jpeg_create_decompress(&decoder.info);
    decoder.info.src = &decoder.source.manager;
    long memoryLimit = kJpegMemoryCeilingBytes;
    if (availableBytes >= 0 && availableBytes < kJpegMemoryCeilingBytes / kJpegMemoryPerDataByte)
        memoryLimit = std::max(kJpegMemoryFloorBytes, long(availableBytes) * kJpegMemoryPerDataByte);
    decoder.info.mem->max_memory_to_use = memoryLimit;
    jpeg_read_header(&decoder.info, TRUE);
    if (expectedWidth >= 0 &&
        (int64_t(decoder.info.image_width) != expectedWidth || int64_t(decoder.info.image_height) != expectedHeight))
    {
        decoder.otherSize = true;
        return false;
    }
    if (uint64_t(decoder.info.image_width) * decoder.info.image_height > uint64_t(YBitmap::kMaxImagePixels))
    {
        decoder.tooLarge = true;
        return false;
    }
    // Blue, green, red and an alpha byte of 255: the bitmap's own memory order, so scanlines are
    // decoded straight into the pixels. Grey images come out as grey colour.
    decoder.info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&decoder.info);
    if (decoder.info.output_width == 0 || decoder.info.output_height == 0)
    {
        jpeg_finish_decompress(&decoder.info);
        bitmap.Free();
        return true;
    }
    YImageRows& rows = decoder.rows.emplace(int32_t(decoder.info.output_width), int32_t(decoder.info.output_height), false);
    if (availableBytes > 0)
        rows.Reserve(std::min(rows.GetPixelCount(), availableBytes * kFirstStoragePixelsPerDataByte));
    const int64_t rowBytes = int64_t(decoder.info.output_width) * 4;
    while (decoder.info.output_scanline < decoder.info.output_height)
    {
        const int64_t filled = (int64_t(decoder.info.output_scanline) + 1) * rowBytes;
        if (filled > std::max<int64_t>(kJpegPixelFloorBytes, decoder.source.bytesRead * kJpegPixelBytesPerDataByte))
        {
            // A scan whose data ended at a marker is a damaged image, as it is for Huffman coding;
            // otherwise the picture claims more than its data can hold.
            if (decoder.info.unread_marker != 0)
                WARNMS(&decoder.info, JWRN_HIT_MARKER);
            decoder.tooLarge = true;
            return false;
        }
        JSAMPROW row = rows.Row(int32_t(decoder.info.output_scanline));
        jpeg_read_scanlines(&decoder.info, &row, 1);
    }
    jpeg_finish_decompress(&decoder.info);
    rows.MoveTo(bitmap);
    return true;
}

} // namespace

void YBitmap::LoadJPEG(YStream& stream)
{
    LoadJPEGOfSize(stream, -1, -1);
}

bool YBitmap::LoadJPEGOfSize(YStream& stream, int32_t width, int32_t height)
{
    JpegDecoder decoder;
    decoder.info.err = jpeg_std_error(&decoder.error.manager);
    decoder.error.manager.error_exit = JpegErrorExit;
    decoder.error.manager.output_message = JpegOutputMessage;
    decoder.error.manager.emit_message = JpegEmitMessage;
    decoder.source.manager.init_source = JpegInitSource;
    decoder.source.manager.fill_input_buffer = JpegFillInput;
    decoder.source.manager.skip_input_data = JpegSkipInput;
    decoder.source.manager.resync_to_restart = jpeg_resync_to_restart;
    decoder.source.manager.term_source = JpegTermSource;
    decoder.source.stream = &stream;
    decoder.source.streamError = &decoder.streamError;

    const bool decoded = DecodeJpeg(decoder, *this, GetAvailableBytes(stream), width, height);
    decoder.Destroy();
    if (decoded)
        return true;
    if (decoder.otherSize)
        return false;
    // A failure of the stream itself goes on as it was raised.
    if (decoder.streamError)
        std::rethrow_exception(decoder.streamError);
    YFormatter formatter("Error loading JPEG file - {0}");
    if (decoder.tooLarge)
        formatter.AddString(YString::Literal("Image is too large"));
    else
        formatter.AddString(YString(decoder.error.message));
    throw YException(YString(), formatter, kErrorGeneral);
}

} // namespace corvale
