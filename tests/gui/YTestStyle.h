#pragma once

#include "gui/controls/YControl.h"
#include "gui/drawing/YDrawer.h"
#include "gui/fonts/YFont.h"
#include "gui/styles/YStyle.h"
#include "io/files/YResourceLibrary.h"

#include <cmath>

namespace corvale::test
{

// A small style for the GUI tests: fixed borders, caption height, minimum and layout border,
// one scale factor, a colour per index and a flat fill per control type. Every answer comes from
// a public field, so a test sets what it needs and reads back what the control base asked.
class YTestStyle : public YStyle
{
public:
    double scale = 1.0;
    // Border around a control's content, per side.
    int32_t borderX = 0;
    int32_t borderY = 0;
    // The collapsed size (frame and caption) and the layout border the style asks.
    YSize frameExtent{0, 10};
    YSize layoutBorder;
    // The smallest content size.
    YSize minimum;
    // Colour index i answers colours[i % 4].
    uint32_t colors[4] = {0xFF000000u, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u};
    // PaintControl fills the control with this colour and answers paintContents.
    uint32_t fillColor = 0xFF336699u;
    bool paintContents = true;
    YFont* font = nullptr;
    int32_t prepared = 0;
    int32_t released = 0;
    int32_t painted = 0;

    YStyle* GetStyleForWindow(YControl*) override { return this; }
    YAlphaMask* GetStdIcon(int32_t, YControl*, uint8_t) override { return nullptr; }
    YBitmap* GetStdBitmap(int32_t, YControl*, uint8_t) override { return nullptr; }
    YFont* GetFont(int32_t, YControl*, uint8_t) override { return font; }
    uint32_t& GetColor(uint32_t& color, int32_t index, YControl*, uint8_t) override
    {
        return color = colors[uint32_t(index) % 4u];
    }
    uint32_t GetWindowTint() override { return 0x80000000u; }
    uint32_t& ApplyStateToColor(uint32_t& color, uint32_t source, YControl*, uint8_t) override
    {
        return color = source;
    }
    int32_t GetMetric(int32_t index) override { return index; }
    uint8_t GetControlKindFlag(int32_t) override { return 0; }
    int32_t ScaleValue(int32_t pixels) override { return Scale(pixels); }
    int32_t ScaleSize(int32_t pixels) override { return Scale(pixels); }
    double GetScaleFactor() override { return scale; }

    int32_t AddBorders(YControl*, bool vertical, int32_t value) override
    {
        return value + 2 * (vertical ? borderY : borderX);
    }
    int32_t RemoveBorders(YControl*, bool vertical, int32_t value) override
    {
        return value - 2 * (vertical ? borderY : borderX);
    }
    YSize& GetOverhang(YSize& out, YControl*) override { return out = minimum; }
    YSize& GetMinimumControlSize(YSize& out, YControl*) override { return out = layoutBorder; }
    YSize& GetFrameExtent(YSize& out, YControl*) override { return out = frameExtent; }
    YSize& GetWindowSize(YSize& out, YControl*, YSize client, int32_t) override
    {
        return out = YSize{client.width + 2 * borderX, client.height + 2 * borderY};
    }
    void PrepareControl(YControl*) override { ++prepared; }
    void ReleaseControl(YControl*) override { ++released; }
    // A window's ground is the fill its background paint lays.
    uint32_t GetWindowGroundColor(YControl*) override { return fillColor | 0xFF000000u; }
    bool PaintControl(YControl* control, YDrawer& drawer) override
    {
        ++painted;
        const YSize size = control->GetEffectiveSize();
        drawer.FillRectangle(YRect{0, 0, size.width - 1, size.height - 1}, fillColor, 1);
        return paintContents;
    }

    // Sharing and settings: nothing to keep; tests of the module's styles derive and override.
    void SetResources(std::unique_ptr<YResourceLibrary>) override {}
    void ApplySettings(YXMLNode&) override {}
    void StoreSettings(YXMLNode&) override {}
    bool MatchesSettings(YXMLNode&) override { return false; }
    YStyle* Clone() override { return new YTestStyle(); }
    void Load(YModule*) override {}

private:
    int32_t Scale(int32_t pixels) const
    {
        if (std::fabs(scale - 1.0) <= 0.01)
            return pixels;
        return static_cast<int32_t>(std::lround(pixels * scale));
    }
};

} // namespace corvale::test
