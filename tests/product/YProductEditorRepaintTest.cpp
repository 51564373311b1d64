#include "gui/YDejaVuFontTest.h"
#include "gui/YTestDisplay.h"
#include "gui/controls/YControlFlags.h"
#include "gui/plugin/YSkinEditor.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindows.h"
#include "hosts/vst2/YAudioPluginVST2Adapter.h"
#include "hosts/vst2/YVST2Dispatch.h"
#include "platform/vst2/Vst2Interface.h"
#include "platform/x11/XDisplay.h"
#include "platform/x11/XWindowControl.h"
#include "plugin/YAudioPlugin.h"
#include "product/YProductStartup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace corvale
{
namespace product_editor_repaint_test
{

namespace vst2 = platform::vst2;
namespace p = platform;

intptr_t HostCallback(vst2::Effect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == vst2::kHostVersion ? 2400 : 0;
}

// The product's editor opened through its VST2 object in a window of the private X server and
// drawn by the software drawer, as a host without OpenGL shows it.
class YProductEditorRepaintTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (!test::KeepTestDisplay(reason))
            FAIL() << "this test needs an X display; run it under ./test.sh, which starts its own Xvfb (" << reason
                   << ")";
        test::InstallDejaVuTestFonts();
        ResetGPUSettings();
        GetGPUSettings().enableOpenGL = 0;
        RegisterProductKinds();
        // The host's window stays unmapped: the tests that drive the shared X server's pointer
        // with XTest meanwhile never meet it on the screen. The editor paints into its back
        // buffer all the same, which is what the window shows.
        p::WindowCreation creation;
        creation.width = 1200;
        creation.height = 800;
        creation.mapped = false;
        parent = p::CreateNativeWindow(creation);
        ASSERT_NE(parent, 0u);
        effect = CreateVST2Effect(&HostCallback, "Corvale", "Reverb", vst2::FourCharCode('C', 'o', 'R', 'v'));
        ASSERT_NE(effect, nullptr);
        Dispatch(vst2::kEffOpen);
        Dispatch(vst2::kEffSetSampleRate, 0, nullptr, 48000.0f);
        Dispatch(vst2::kEffSetBlockSize, 256);
        Dispatch(vst2::kEffMainsChanged, 1);
        ASSERT_EQ(Dispatch(vst2::kEffEditOpen, 0, reinterpret_cast<void*>(uintptr_t(parent))), 1);
        auto* plugin = dynamic_cast<YAudioPlugin*>(YAudioPluginVST2Adapter::FromEffect(effect)->GetPlugin());
        ASSERT_NE(plugin, nullptr);
        editor = dynamic_cast<YSkinEditor*>(plugin->GetEditorWindow());
        ASSERT_NE(editor, nullptr);
        Idle(30);
    }
    void TearDown() override
    {
        if (effect != nullptr)
        {
            Dispatch(vst2::kEffEditClose);
            Dispatch(vst2::kEffMainsChanged, 0);
            Dispatch(vst2::kEffClose);
        }
        if (parent != 0)
            p::DestroyNativeWindow(parent);
        ResetGPUSettings();
    }

    intptr_t Dispatch(int32_t opcode, intptr_t value = 0, void* pointer = nullptr, float option = 0.0f)
    {
        return effect->dispatcher(effect, opcode, 0, value, pointer, option);
    }
    // The host's idle calls, about every 10 ms.
    void Idle(int calls)
    {
        for (int i = 0; i < calls; ++i)
        {
            p::SyncDisplay();
            Dispatch(vst2::kEffEditIdle);
            p::WaitForGuiWork(10);
        }
    }

    p::NativeWindow parent = 0;
    vst2::Effect* effect = nullptr;
    YSkinEditor* editor = nullptr;
};

TEST_F(YProductEditorRepaintTest, KnobMovesRepaintOnlyWhatChangedAndTheWindowShowsWhatAFullRepaintDraws)
{
    // The back buffer keeps the last frame: the window repaints its dirty rectangles only.
    EXPECT_FALSE(editor->HasFlag(control_flags::kFullRepaint));
    YNativeWindowSystem* system = YControl::GetWindowSystem();
    ASSERT_NE(system, nullptr);
    YBitmap before;
    ASSERT_TRUE(system->TakeScreenshot(editor, before));

    // Several parameters move as a host's automation moves them, some back and forth.
    const int32_t moved[] = {0, 1, 4, effect->numParams - 1};
    for (int step = 0; step < 6; ++step)
    {
        for (int32_t index : moved)
            effect->setParameter(effect, index, float((step * 37 + index * 11) % 100) / 100.0f);
        Idle(4);
    }
    YBitmap partial;
    ASSERT_TRUE(system->TakeScreenshot(editor, partial));

    // The same window repainted whole.
    editor->Invalidate();
    editor->UpdateWindowNow();
    YBitmap full;
    ASSERT_TRUE(system->TakeScreenshot(editor, full));
    ASSERT_EQ(full.GetWidth(), editor->size.width);
    int32_t differing = 0;
    int32_t changed = 0;
    for (int32_t y = 0; y < full.GetHeight(); ++y)
    {
        for (int32_t x = 0; x < full.GetWidth(); ++x)
        {
            const uint32_t shown = partial.GetPixels()[y * partial.GetWidth() + x];
            if (shown != full.GetPixels()[y * full.GetWidth() + x])
            {
                if (differing++ < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") shows " << std::hex << shown << ", a full repaint "
                                  << full.GetPixels()[y * full.GetWidth() + x];
            }
            if (shown != before.GetPixels()[y * before.GetWidth() + x])
                ++changed;
        }
    }
    EXPECT_EQ(differing, 0);
    // The moves did change what the window shows.
    EXPECT_GT(changed, 0);
}

// The editor's own screenshot (the software drawer over the control tree) puts every control where
// the window's paint puts it: the two pictures agree pixel for pixel.
TEST_F(YProductEditorRepaintTest, TheEditorsScreenshotShowsWhatTheWindowShows)
{
    YNativeWindowSystem* system = YControl::GetWindowSystem();
    ASSERT_NE(system, nullptr);
    editor->Invalidate();
    editor->UpdateWindowNow();
    YBitmap shown;
    ASSERT_TRUE(system->TakeScreenshot(editor, shown));
    YBitmap picture;
    TakeEditorScreenshot(*editor, picture);
    ASSERT_EQ(picture.GetWidth(), shown.GetWidth());
    ASSERT_EQ(picture.GetHeight(), shown.GetHeight());
    int32_t differing = 0;
    for (int32_t y = 0; y < shown.GetHeight(); ++y)
        for (int32_t x = 0; x < shown.GetWidth(); ++x)
        {
            const uint32_t window = shown.GetPixels()[y * shown.GetWidth() + x] & 0xFFFFFFu;
            const uint32_t drawn = picture.GetPixels()[y * picture.GetWidth() + x] & 0xFFFFFFu;
            if (window != drawn && differing++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") of the window " << std::hex << window
                              << ", of the screenshot " << drawn;
        }
    EXPECT_EQ(differing, 0);
}

} // namespace product_editor_repaint_test
} // namespace corvale
