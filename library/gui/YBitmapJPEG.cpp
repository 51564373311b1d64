#include "gui/YBitmap.h"

#include "core/YException.h"
#include "core/YFormatter.h"
#include "io/YStream.h"

#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <exception>

// libjpeg is a C library whose error exit must not return. Here it long-jumps back to the one
// function that called setjmp, which holds no objects with destructors; the source manager
// catches the stream's exceptions, keeps them and reports through the library's error exit; the
// decompressor is destroyed by its owner in C++ code before any exception is thrown or rethrown.

namespace corvale
{

namespace
{

constexpr int32_t kSourceBufferBytes = 4096;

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
    JOCTET buffer[kSourceBufferBytes];
};

// Everything one decode needs, owned by the C++ frame of LoadJPEG.
struct JpegDecoder
{
    jpeg_decompress_struct info;
    JpegErrorManager error;
    JpegSourceManager source;
    std::exception_ptr streamError;
    bool tooLarge = false;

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
    if (got <= 0)
    {
        if (!source->anythingRead)
            ERREXIT(info, JERR_INPUT_EMPTY);
        // The stream ended early: end the image here and let the library fill in the rest.
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = static_cast<size_t>(got);
    source->anythingRead = true;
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

// Decodes into the bitmap; false when the library reported an error (or the image is too
// large). Allocation failures of the bitmap leave as C++ exceptions from this frame.
bool DecodeJpeg(JpegDecoder& decoder, YBitmap& bitmap)
{
    if (setjmp(decoder.error.jump))
        return false;

    // The library's own version and structure size, as built.
    jpeg_create_decompress(&decoder.info);
    decoder.info.src = &decoder.source.manager;
    jpeg_read_header(&decoder.info, TRUE);
    if (uint64_t(decoder.info.image_width) * decoder.info.image_height > uint64_t(YBitmap::kMaxImagePixels))
    {
        decoder.tooLarge = true;
        return false;
    }
    // Blue, green, red and an alpha byte of 255: the bitmap's own memory order, so scanlines are
    // decoded straight into the pixels. Grey images come out as grey colour.
    decoder.info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&decoder.info);
    bitmap.SetSize(int32_t(decoder.info.output_width), int32_t(decoder.info.output_height));
    uint32_t* pixels = bitmap.GetPixels();
    const JDIMENSION width = decoder.info.output_width;
    while (decoder.info.output_scanline < decoder.info.output_height)
    {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels + size_t(decoder.info.output_scanline) * width);
        jpeg_read_scanlines(&decoder.info, &row, 1);
    }
    jpeg_finish_decompress(&decoder.info);
    bitmap.SetChanged(true);
    return true;
}

} // namespace

void YBitmap::LoadJPEG(YStream& stream)
{
    JpegDecoder decoder;
    decoder.info.err = jpeg_std_error(&decoder.error.manager);
    decoder.error.manager.error_exit = JpegErrorExit;
    decoder.source.manager.init_source = JpegInitSource;
    decoder.source.manager.fill_input_buffer = JpegFillInput;
    decoder.source.manager.skip_input_data = JpegSkipInput;
    decoder.source.manager.resync_to_restart = jpeg_resync_to_restart;
    decoder.source.manager.term_source = JpegTermSource;
    decoder.source.stream = &stream;
    decoder.source.streamError = &decoder.streamError;

    const bool decoded = DecodeJpeg(decoder, *this);
    decoder.Destroy();
    if (decoded)
        return;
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
