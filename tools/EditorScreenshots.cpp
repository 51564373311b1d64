// Writes screenshots of the product's default editor, drawn by the software drawer and by
// OpenGL, at window scales 1 and 2, as PNG files into the folder given, and prints the time of
// one full repaint for each (the mean of a few after a first one). Needs an X display with
// OpenGL (run.sh starts a private Xvfb with Mesa's software rasterizer).
//   EditorScreenshots FOLDER

#include "SkinEditorBenchSupport.h"

#include "core/YString.h"
#include "platform/MessageBox.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

using namespace corvale;

namespace
{

constexpr int kRepeats = 5;

double RepaintMilliseconds(const std::function<void()>& repaint)
{
    repaint();
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kRepeats; ++k)
        repaint();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kRepeats;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // Warnings go to the error stream: nobody is there to close a box.
    platform::SetMessageBoxSink([](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });
    bench::ProductEditorRig rig;
    if (rig.editor == nullptr)
    {
        std::fprintf(stderr, "The editor could not be opened (no X display?).\n");
        return 1;
    }
    int failures = 0;
    for (const int32_t scale : {1, 2})
    {
        rig.SetWindowScale(scale);
        const YSize size = rig.editor->size;

        YBitmap software(size.width, size.height);
        const double softwareTime = RepaintMilliseconds([&] { bench::RepaintBySoftware(*rig.editor, software); });
        const std::string softwarePath = folder + "/editor-software-" + std::to_string(scale) + "x.png";
        software.SavePNG(YString(softwarePath.c_str()));
        std::printf("Editor repaint, software drawer, %dx (%d x %d): %8.2f ms  %s\n", scale, size.width, size.height,
                    softwareTime, softwarePath.c_str());

        bench::EditorGLWindow window(size.width, size.height);
        YBitmap gl;
        if (!window.drawer)
        {
            std::printf("Editor repaint, OpenGL, %dx: no OpenGL on this display\n", scale);
            ++failures;
            continue;
        }
        const double glTime = RepaintMilliseconds([&] { window.Repaint(*rig.editor); });
        const std::string glPath = folder + "/editor-opengl-" + std::to_string(scale) + "x.png";
        if (window.drawer->GetScreenShot(gl) == 1)
            gl.SavePNG(YString(glPath.c_str()));
        else
            ++failures;
        std::printf("Editor repaint, OpenGL,          %dx (%d x %d): %8.2f ms  %s\n", scale, size.width, size.height,
                    glTime, glPath.c_str());
    }
    return failures == 0 ? 0 : 1;
}
