// Property: any bytes read as a font file (the first byte chooses bold, italic and a size) either
// raise YException or give a font whose measures, layouts and rendered text have sizes that are
// not negative and agree with each other.

#include "FuzzSupport.h"

#include "gui/bitmaps/YAlphaMask.h"
#include "gui/fonts/YFont.h"
#include "gui/fonts/YTextLayout.h"
#include "io/streams/YFileStream.h"
#include "module/YFreeTypeLibrary.h"

#include <limits>

using namespace corvale;

namespace
{

void WriteSeeds(fuzz::SeedWriter& seeds)
{
    // A small real font when the system has one (fonts-dejavu-core).
    try
    {
        YFileStream file(YString("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"), YFileStream::kRead);
        YMemoryStream bytes;
        const uint8_t options = 0x05;
        bytes.Write(&options, 1);
        CopyStream(file, bytes, std::numeric_limits<int64_t>::max());
        seeds.Add(bytes.GetData(), size_t(bytes.GetSize()));
    }
    catch (const YException&)
    {
    }
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const bool started = [] {
        YFreeTypeLibrary::Start();
        return true;
    }();
    (void)started;
    const uint8_t options = data[0];
    const double fontSize = 6.0 + double((options >> 2) & 0x1F);
    YMemoryStream stream;
    stream.AttachBuffer(data + 1, int64_t(size - 1));
    YFont font;
    try
    {
        font.LoadFromStream(stream, (options & 1) != 0, (options & 2) != 0, fontSize, 0.0);
    }
    catch (const YException&)
    {
        return 0;
    }
    const YString text(u"Hello, w\u00F6rld!\nAV fi \u0100\u20AC\t2");
    const int32_t width = font.GetTextWidth(text);
    int32_t extentWidth = 0;
    int32_t extentHeight = 0;
    font.GetTextExtent(text, extentWidth, extentHeight);
    fuzz::Check(extentWidth >= 0 && extentHeight >= 0);
    (void)width;

    YTextSource source(text, &font);
    int32_t used = 0;
    const int32_t wrapped = YFont::GetWrappedTextSize(source, 40, &used, kTextJustify);
    fuzz::Check(wrapped >= 0 && used >= 0);
    fuzz::Check(YTextLayout::GetWidthForHeight(source, 30, 0) >= 0);

    // Rendering costs time in proportion to the pixels; larger texts (a damaged font can claim
    // enormous metrics) are only measured.
    if (int64_t(extentWidth) * extentHeight > (int64_t(1) << 22))
        return 0;
    YAlphaMask mask;
    try
    {
        font.RenderText(text, mask, (options & 0x80) != 0);
    }
    catch (const YException&)
    {
        return 0;
    }
    fuzz::Check(mask.GetWidth() == extentHeight || mask.IsEmpty());
    return 0;
}
