#pragma once

#include "YControlBehaviourFixture.h"
#include "gui/fonts/YFont.h"
#include "gui/graphs/YGraph.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/windows/YControlEvent.h"
#include "io/files/YFile.h"
#include "io/streams/YFileStream.h"
#include "module/YFreeTypeLibrary.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace corvale::test
{

// DejaVu Sans at 14 pixels from the system's font folder while it lives; loaded is false without
// it (fonts-dejavu-core).
struct YGraphTestFont
{
    YGraphTestFont()
    {
        const YString path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        if (!YFile::Exists(path))
            return;
        YFreeTypeLibrary::Start();
        YFileStream stream(path, YFileStream::kRead);
        font.LoadFromStream(stream, false, false, -14, 0);
        loaded = true;
    }
    ~YGraphTestFont()
    {
        font.Clear();
        if (loaded)
            YFreeTypeLibrary::Release();
    }
    YGraphTestFont(const YGraphTestFont&) = delete;
    YGraphTestFont& operator=(const YGraphTestFont&) = delete;

    YFont font;
    bool loaded = false;
};

// A graph editor without labels or zoomers whose plot is its whole client area of width x height
// pixels, and the software drawer painting into a bitmap of that size with the fixture's test
// style. Paint clears the bitmap to the background before painting one item.
class YGraphItemFixture : public YControlBehaviourFixture
{
protected:
    static constexpr uint32_t kBackground = 0xFF000000u;

    YGraphItemFixture(int32_t plotWidth, int32_t plotHeight)
        : width(plotWidth), height(plotHeight), target(plotWidth, plotHeight), drawer(&target)
    {
        editor = new YGraphEditor(window, YString("graph"));
        editor->flags = 0;
        editor->clientRect = YRect{0, 0, width - 1, height - 1};
        editor->UpdatePlotArea();
        target.Fill(kBackground);
        drawer.paintContext = true;
        drawer.style = &style;
    }

    void PaintItem(YGraph& item)
    {
        target.Fill(kBackground);
        item.Paint(*editor, drawer);
    }
    // Hands the item an event in the editor's coordinates, as the editor does.
    int32_t SendTo(YGraph& item, int32_t kind, YPoint at, uint8_t modifiers = 0, int32_t touch = 0)
    {
        YControlEvent event;
        event.kind = kind;
        event.position = at;
        event.modifiers = modifiers;
        event.touch = touch;
        return item.HandleEvent(*editor, event);
    }
    uint32_t At(int32_t x, int32_t y) const { return target.GetPixels()[y * width + x]; }
    bool IsBlank() const
    {
        for (int32_t i = 0; i < width * height; ++i)
            if (target.GetPixels()[i] != kBackground)
                return false;
        return true;
    }

    int32_t width;
    int32_t height;
    YBitmap target;
    YDrawerToYBitmap drawer;
    YGraphEditor* editor = nullptr;
};

} // namespace corvale::test
