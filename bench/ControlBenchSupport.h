/*
 * Answers style queries with constants or with the caller's own values, and adds no state to
 * YStyle, so results do not depend on the control asked about or on earlier calls. Methods that
 * return a reference hand back the argument they were given, so no storage is kept here. Settings
 * and resources are accepted and dropped.
 */
#pragma once

// A style for the control benchmarks: no frames, no images, no fonts, no scaling; every answer
// as cheap as a style can give it. Benchmarks override what their work needs.

#include "gui/drawing/YDrawer.h"
#include "gui/fonts/YFont.h"
#include "gui/styles/YStyle.h"
#include "io/files/YResourceLibrary.h"
#include "FontBenchSupport.h"

#include <memory>

namespace corvale::bench
{

class YBenchStyle : public YStyle
{
public:
    YStyle* GetStyleForWindow(YControl*) override { return this; }
    YAlphaMask* GetStdIcon(int32_t, YControl*, uint8_t) override { return nullptr; }
    YBitmap* GetStdBitmap(int32_t, YControl*, uint8_t) override { return nullptr; }
    YFont* GetFont(int32_t, YControl*, uint8_t) override { return nullptr; }
    // Leaves color as it came in, so the caller must have set it; ApplyStateToColor below
    // overwrites it with source instead.
    uint32_t& GetColor(uint32_t& color, int32_t, YControl*, uint8_t) override { return color; }
    uint32_t GetWindowTint() override { return 0; }
    uint32_t& ApplyStateToColor(uint32_t& color, uint32_t source, YControl*, uint8_t) override { return color = source; }
    int32_t GetMetric(int32_t) override { return 0; }
    uint8_t GetControlKindFlag(int32_t) override { return 0; }
    // Agrees with ScaleSize and GetScaleFactor on a factor of 1; a subclass with another scale has
    // to override all three together, as YGraphBenchStyle does.
    int32_t ScaleValue(int32_t pixels) override { return pixels; }
    int32_t ScaleSize(int32_t pixels) override { return pixels; }
    double GetScaleFactor() override { return 1.0; }
    int32_t AddBorders(YControl*, bool, int32_t size) override { return size; }
    int32_t RemoveBorders(YControl*, bool, int32_t size) override { return size; }
    YSize& GetOverhang(YSize& size, YControl*) override { return size = YSize{}; }
    YSize& GetMinimumControlSize(YSize& size, YControl*) override { return size = YSize{}; }
    YSize& GetFrameExtent(YSize& size, YControl*) override { return size = YSize{0, 12}; }
    // The 12 from GetFrameExtent is not added here: a 300 by 200 client gives a 300 by 200 window.
    YSize& GetWindowSize(YSize& size, YControl*, YSize client, int32_t) override { return size = client; }
    void PrepareControl(YControl*) override {}
    void ReleaseControl(YControl*) override {}
    bool PaintControl(YControl*, YDrawer&) override { return true; }
    // The library is taken by value, so it is destroyed once the call is over.
    void SetResources(std::unique_ptr<YResourceLibrary>) override {}
    void ApplySettings(YXMLNode&) override {}
    void StoreSettings(YXMLNode&) override {}
    bool MatchesSettings(YXMLNode&) override { return false; }
    YStyle* Clone() override { return new YBenchStyle(); }
    void Load(YModule*) override {}
};

} // namespace corvale::bench
