#pragma once
// The host's side of the editor benchmarks: a mapped top-level window that plays the host's editor
// frame, and reads of its pixels to see when the editor has painted into it. GUI thread only.

#include "platform/x11/SystemImage.h"
#include "platform/x11/XDisplay.h"

#include <chrono>
#include <cstdint>
#include <thread>

namespace corvale::bench
{

// The host's mapped top-level window, the editor's parent; window 0 without a display.
class HostParentWindow
{
public:
    HostParentWindow()
    {
        // The X server refuses connections for a moment while it resets after its last client.
        for (int attempt = 0; !platform::AcquireDisplay(); ++attempt)
        {
            if (attempt == 50)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        acquired = true;
        platform::WindowCreation creation;
        creation.width = 1200;
        creation.height = 800;
        creation.mapped = true;
        window = platform::CreateNativeWindow(creation);
        platform::SyncDisplay();
    }
    ~HostParentWindow()
    {
        if (window != 0)
            platform::DestroyNativeWindow(window);
        if (acquired)
            platform::ReleaseDisplay();
    }
    HostParentWindow(const HostParentWindow&) = delete;
    HostParentWindow& operator=(const HostParentWindow&) = delete;

    // Five points spread over the editor's rectangle of the window (whose content includes its
    // children's), as 0xAARRGGBB; 0 where they cannot be read.
    struct Samples
    {
        uint32_t pixels[5] = {};
    };
    Samples Sample(int32_t width, int32_t height) const
    {
        const int32_t points[5][2] = {{width / 2, height / 2},
                                      {width / 4, height / 4},
                                      {3 * width / 4, height / 4},
                                      {width / 4, 3 * height / 4},
                                      {3 * width / 4, 3 * height / 4}};
        Samples samples;
        for (int i = 0; i < 5; ++i)
            platform::ReadNativeWindowPixels(window, points[i][0], points[i][1], 1, 1, &samples.pixels[i]);
        return samples;
    }
    // Whether most of the points show something else than before the editor opened.
    bool ShowsEditor(int32_t width, int32_t height, const Samples& before) const
    {
        const Samples now = Sample(width, height);
        int changed = 0;
        for (int i = 0; i < 5; ++i)
            changed += now.pixels[i] != before.pixels[i] ? 1 : 0;
        return changed >= 3;
    }

    platform::NativeWindow window = 0;

private:
    bool acquired = false;
};

} // namespace corvale::bench
