#include "gui/YTestDisplay.h"
#include "gui/opengl/YDrawerOpenGL.h"

#include "gui/YTestStyle.h"
#include "gui/YBitmap.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/graphs/YGraph.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/opengl/YGPUSettings.h"
#include "platform/x11/XDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace corvale
{
namespace graph_editor_display_test
{

namespace p = platform;

constexpr uint32_t kMark = 0xFFFF00FFu;

// An item that asks for a control of its own and paints a 3 x 3 mark at its value (0.5, 0.5).
class YMarkGraph : public YGraph
{
public:
    YMarkGraph() { flags |= graph_flags::kOwnControl; }
    void Paint(YGraphEditor& owner, YDrawer& drawer) override
    {
        const YPoint at = Centre(owner);
        drawer.FillRectangle(YRect{at.x - 1, at.y - 1, at.x + 1, at.y + 1}, kMark, 12);
    }
    static YPoint Centre(const YGraphEditor& owner)
    {
        return YPoint{int32_t(std::lround(owner.PixelX(0.5))), int32_t(std::lround(owner.PixelY(0.5)))};
    }
};

bool NearPixel(uint32_t a, uint32_t b)
{
    for (int32_t shift = 0; shift < 24; shift += 8)
        if (std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

// An editor of 120 x 80 with axis lines and both grids (margins of 5) painted by the software drawer
// with OpenGL drawing off, and by the OpenGL drawer into a window of the test display with it on.
TEST(YGraphEditorDisplayTest, BothDrawersPaintTheEditorAndSoftwareDrawingGivesTheItemItsOwnControl)
{
    std::string reason;
    ASSERT_TRUE(test::KeepTestDisplay(reason) && p::AcquireDisplay(&reason))
        << "this test needs an X display; run it under ./test.sh, which starts its own Xvfb (" << reason << ")";
    test::YTestStyle style;
    YControl root;
    auto* editor = new YGraphEditor(&root, YString("Graph"));
    editor->flags = graph_editor_flags::kAxisLines | graph_editor_flags::kXGrid | graph_editor_flags::kYGrid;
    editor->labelColor = 0xFFFFFF00u;
    editor->gridColor = 0xFF00FF00u;
    editor->clientRect = YRect{0, 0, 119, 79};
    editor->UpdatePlotArea();
    YMarkGraph item;

    // Software: the item control paints the item, the editor does not.
    ResetGPUSettings();
    GetGPUSettings().enableOpenGL = 0;
    editor->AddGraph(&item, false);
    ASSERT_NE(item.itemControl, nullptr);
    const YPoint centre = YMarkGraph::Centre(*editor);
    YBitmap software(120, 80);
    software.Fill(0xFF000000u);
    {
        YControlDrawerToYBitmap drawer(editor, &style, 1, &software);
        editor->Paint(drawer);
    }
    const auto at = [](const YBitmap& bitmap, YPoint point) {
        return bitmap.GetPixels()[point.y * bitmap.GetWidth() + point.x];
    };
    EXPECT_NE(at(software, centre), kMark);
    const YRect area = editor->itemArea;
    YBitmap own(area.right - area.left + 1, area.bottom - area.top + 1);
    own.Fill(0xFF000000u);
    {
        YControlDrawerToYBitmap drawer(item.itemControl, &style, 1, &own);
        item.itemControl->Paint(drawer);
    }
    EXPECT_EQ(at(own, YPoint{centre.x - area.left, centre.y - area.top}), kMark);
    editor->RemoveGraph(&item);

    // OpenGL: no item control; the editor paints the item among the grid lines it drew in software.
    GetGPUSettings().enableOpenGL = 2;
    editor->AddGraph(&item, false);
    EXPECT_EQ(item.itemControl, nullptr);
    p::WindowCreation creation;
    creation.width = 120;
    creation.height = 80;
    creation.openGLVisual = true;
    creation.mapped = true;
    const p::NativeWindow window = p::CreateNativeWindow(creation);
    ASSERT_NE(window, 0u);
    p::SyncDisplay();
    YBitmap shot;
    {
        YDrawerOpenGL drawer;
        ASSERT_TRUE(drawer.Attach(window));
        drawer.StartOpenGL(nullptr);
        drawer.paintContext = true;
        drawer.style = &style;
        drawer.control = editor;
        drawer.state = 1;
        drawer.BeginFrame(120, 80);
        drawer.FillRectangle(YRect{0, 0, 119, 79}, 0xFF000000u, 12);
        editor->Paint(drawer);
        EXPECT_EQ(drawer.GetScreenShot(shot), 1);
        drawer.EndFrame();
    }
    p::DestroyNativeWindow(window);
    YDrawerOpenGL::ReleaseGlobalGLResources();
    ResetGPUSettings();
    ASSERT_EQ(shot.GetWidth(), 120);
    ASSERT_EQ(shot.GetHeight(), 80);
    EXPECT_EQ(at(shot, centre), kMark);
    int32_t differing = 0;
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 120; ++x)
        {
            if (std::abs(x - centre.x) <= 1 && std::abs(y - centre.y) <= 1)
                continue;
            if (!NearPixel(at(shot, YPoint{x, y}), at(software, YPoint{x, y})))
                ++differing;
        }
    EXPECT_EQ(differing, 0);
    // The grid was really drawn: the axis lines and a major line.
    EXPECT_TRUE(NearPixel(at(shot, YPoint{5, 40}), 0xFFFFFF00u));
    p::ReleaseDisplay();
}

} // namespace graph_editor_display_test
} // namespace corvale
