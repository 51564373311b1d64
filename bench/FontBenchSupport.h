#pragma once

// The font of the benchmarks that measure or draw text: DejaVu Sans read from its file (no font
// list, nothing written), so the numbers do not depend on the fonts a machine has.
#include "core/YException.h"
#include "gui/fonts/YFont.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "io/streams/YFileStream.h"
#include "module/YFreeTypeLibrary.h"

#include <memory>

namespace corvale::bench
{

inline const char* const kDejaVuSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// DejaVu Sans at the pixel size, or null when it is not installed (fonts-dejavu-core).
inline std::unique_ptr<YFont> LoadDejaVuBenchFont(double pixels)
{
    static const bool started = [] {
        YFreeTypeLibrary::Start();
        return true;
    }();
    (void)started;
    try
    {
        YFileStream file(YString(kDejaVuSansPath), YFileStream::kRead);
        auto font = std::make_unique<YFont>();
        font->LoadFromStream(file, false, false, pixels, 0.0);
        return font;
    }
    catch (const YException&)
    {
        return nullptr;
    }
}

// A measuring drawer whose every font is the one given.
class FontBenchDrawer : public YDrawerToYBitmap
{
public:
    explicit FontBenchDrawer(YFont* font) : font(font) {}
    YFont* GetFont(int32_t) override { return font; }

private:
    YFont* font;
};

} // namespace corvale::bench
