/*
 * Attaches an OpenGL drawer to a control's window under scripted capabilities and checks two
 * results: whether the control falls into full-repaint mode and what the shared non-power-of-two
 * flag holds afterwards. The fixture installs a copied function table that fakes one query, and
 * AttachFullRepaint sets the inputs before it attaches. Settings and the function table are shared
 * beyond the fixture, so TearDown puts them back for the next case.
 */
#include "gui/YTestDisplay.h"
#include "gui/controls/YControl.h"

#include "gui/controls/YWindowPainter.h"
#include "gui/opengl/YDrawerOpenGL.h"
#include "gui/opengl/YOpenGLTexture.h"
#include "gui/opengl/YGPUSettings.h"
#include "platform/x11/GLFunctions.h"
#include "platform/x11/GLXContext.h"
#include "platform/x11/XDisplay.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

namespace corvale
{
namespace control_opengl_mode_test
{

namespace p = platform;
namespace cf = control_flags;

// The maximum texture size the drawer reads while a scripted table is installed; every other call
// reaches libGL.
int32_t scriptedMaxTextureSize = 0;

void ScriptedGetIntegerv(uint32_t name, int32_t* values)
{
    if (name == p::gl::kMaxTextureSize)
    {
        *values = scriptedMaxTextureSize;
        return;
    }
    // Calls the real table directly; going through the installed one would land in this function
    // again.
    p::RealGLFunctions().GetIntegerv(name, values);
}

// A window whose OpenGL drawer is attached on the X display that ./test.sh starts.
class YControlOpenGLModeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (!test::KeepTestDisplay(reason) || !p::AcquireDisplay(&reason))
            FAIL() << "this test needs an X display; run it under ./test.sh, which starts its own Xvfb (" << reason
                   << ")";
        // Stays false when FAIL leaves SetUp early. GoogleTest still runs TearDown then, and the
        // flag keeps it from releasing a display that was not acquired.
        acquired = true;
        ResetGPUSettings();
        table = p::RealGLFunctions();
        table.GetIntegerv = &ScriptedGetIntegerv;
        // Only a pointer is handed over, so the table is a member that outlives the test body.
        p::SetGLFunctions(&table);
        root.SetFlag(cf::kWindowContainer, true);
        window = new YControl(&root, YString("glWindow"));
    }
    void TearDown() override
    {
        // Goes first because the control was attached to the drawer by reference; after a failed
        // SetUp this deletes null, which does nothing.
        delete window;
        if (!acquired)
            return;
        p::SetGLFunctions(nullptr);
        drawer.reset();
        if (nativeWindow != 0)
            p::DestroyNativeWindow(nativeWindow);
        YDrawerOpenGL::ReleaseGlobalGLResources();
        p::SetGLSetupFailure(p::GLSetupStep::NoFailure);
        GetOpenGLShared().nonPowerOfTwoTextures = true;
        GetOpenGLShared().maxTextureSize = 2147483647;
        ResetGPUSettings();
        p::ReleaseDisplay();
    }
    // Attaches a new drawer to a new window with the scripted values; answers full-repaint mode.
    bool AttachFullRepaint(int32_t maxTextureSize, int32_t enable, bool extensionsFail)
    {
        scriptedMaxTextureSize = maxTextureSize;
        GetGPUSettings().enableOpenGL = enable;
        // Set to true before each attach, so a false afterwards comes from this attach and not
        // from an earlier case.
        GetOpenGLShared().nonPowerOfTwoTextures = true;
        p::SetGLSetupFailure(extensionsFail ? p::GLSetupStep::InitExtensions : p::GLSetupStep::NoFailure);
        p::WindowCreation creation;
        creation.width = 64;
        creation.height = 48;
        creation.openGLVisual = true;
        creation.mapped = true;
        nativeWindow = p::CreateNativeWindow(creation);
        p::SyncDisplay();
        drawer = std::make_unique<YDrawerOpenGL>();
        // Also expected when the extension step is made to fail: the attach succeeds and only the
        // resulting mode differs.
        EXPECT_TRUE(drawer->Attach(nativeWindow));
        window->AttachOpenGLDrawer(*drawer);
        EXPECT_NE(window->windowPainter, nullptr);
        return window->HasFlag(cf::kFullRepaint);
    }

    bool acquired = false;
    p::GLFunctions table{};
    YControl root;
    YControl* window = nullptr;
    p::NativeWindow nativeWindow = 0;
    std::unique_ptr<YDrawerOpenGL> drawer;
};

struct ModeCase
{
    const char* name;
    int32_t maxTextureSize;
    int32_t enable;
    bool extensionsFail;
    bool fullRepaint;
    bool nonPowerOfTwo;
};

class YControlOpenGLModeCases : public YControlOpenGLModeTest, public testing::WithParamInterface<ModeCase>
{
};

TEST_P(YControlOpenGLModeCases, PaintModeFollowsTheCapabilities)
{
    const ModeCase& c = GetParam();
    // Must run before the next check, since the attach is what may change the shared flag.
    EXPECT_EQ(AttachFullRepaint(c.maxTextureSize, c.enable, c.extensionsFail), c.fullRepaint);
    EXPECT_EQ(GetOpenGLShared().nonPowerOfTwoTextures, c.nonPowerOfTwo);
}

INSTANTIATE_TEST_SUITE_P(
    Capabilities, YControlOpenGLModeCases,
    testing::Values(ModeCase{"small textures", 2048, 1, false, true, false},
                    ModeCase{"4096 has no off-screen buffer", 4096, 1, false, true, true},
                    ModeCase{"off-screen buffer", 8192, 1, false, false, true},
                    ModeCase{"setting 2 refuses the buffer", 8192, 2, false, true, true},
                    ModeCase{"no extensions", 2048, 1, true, true, true}),
    [](const testing::TestParamInfo<ModeCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "small textures"
        // becomes "small_textures". Rows must stay distinct after this replacement.
        std::string name;
        for (const char* c = info.param.name; *c != 0; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

} // namespace control_opengl_mode_test
} // namespace corvale
