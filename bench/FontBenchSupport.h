#pragma once

// DejaVu Sans for the benchmarks that measure or draw text, read straight from the system's font
// folder (no font list, nothing written).
#include "core/YException.h"
#include "gui/fonts/YFont.h"
#include "io/YFileStream.h"
#include "module/YFreeTypeLibrary.h"

#include <memory>

namespace corvale::bench
{

inline constexpr const char* kBenchFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The font at the size, or null without the file (fonts-dejavu-core).
inline std::unique_ptr<YFont> LoadBenchFont(double size)
{
    static const bool started = [] {
        YFreeTypeLibrary::Start();
        return true;
    }();
    (void)started;
    try
    {
        YFileStream file(YString(kBenchFontPath), YFileStream::kRead);
        auto font = std::make_unique<YFont>();
        font->LoadFromStream(file, false, false, size, 0.0);
        return font;
    }
    catch (const YException&)
    {
        return nullptr;
    }
}

} // namespace corvale::bench
