#pragma once
// The host's side of the editor benchmarks: a VST 2.4 host's callback and the loading of a VST2
// object's entry, a mapped top-level window that plays the host's editor frame, and reads of its
// pixels to see when the editor has painted into it. GUI thread only.

#include "platform/SharedLibrary.h"
#include "platform/vst2/Vst2Interface.h"
#include "platform/x11/SystemImage.h"
#include "platform/x11/XDisplay.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace corvale::bench
{

// The shipped VST2 object the build made (empty without one), and the peers' VST2 objects
// (Debian's dragonfly-reverb-vst).
#ifdef CORVALE_VST2_PATH
inline constexpr const char* kProductVst2Path = CORVALE_VST2_PATH;
#else
inline constexpr const char* kProductVst2Path = "";
#endif
inline constexpr const char* kDragonflyHallPath = "/usr/lib/lxvst/DragonflyHallReverb-vst.so";
inline constexpr const char* kDragonflyPlatePath = "/usr/lib/lxvst/DragonflyPlateReverb-vst.so";

// The callback of the benchmarks' host: it says it is a VST 2.4 host and answers nothing else.
inline intptr_t Vst2HostCallback(platform::vst2::Effect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == platform::vst2::kHostVersion ? 2400 : 0;
}

// Opens the VST2 object at the path and finds its entry ("VSTPluginMain", else "main"). library
// gets the opened object (null when it did not open), for platform::UnloadSharedLibrary; the entry
// is null when the object did not open or has neither, with the system's reason in error when
// given.
inline platform::vst2::EntryProc LoadVst2Entry(const char* path, platform::SharedLibrary*& library,
                                               std::string* error = nullptr)
{
    library = platform::LoadSharedLibrary(path, error);
    platform::vst2::EntryProc entry = nullptr;
    for (const char* name : {"VSTPluginMain", "main"})
        if (library != nullptr && entry == nullptr)
            entry = reinterpret_cast<platform::vst2::EntryProc>(platform::FindSharedLibrarySymbol(library, name));
    return entry;
}

// The editor's size in pixels from effEditGetRect (0 x 0 without an answer).
struct EditorSize
{
    int32_t width = 0;
    int32_t height = 0;
};

// Starts the effect as a host does before it shows the editor: opened, at 48 kHz and blocks of
// 256, resumed; answers the editor's size.
inline EditorSize StartEffectForEditor(platform::vst2::Effect* effect)
{
    namespace vst2 = platform::vst2;
    effect->dispatcher(effect, vst2::kEffOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, vst2::kEffSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher(effect, vst2::kEffSetBlockSize, 0, 256, nullptr, 0.0f);
    effect->dispatcher(effect, vst2::kEffMainsChanged, 0, 1, nullptr, 0.0f);
    vst2::EditorRect* rect = nullptr;
    effect->dispatcher(effect, vst2::kEffEditGetRect, 0, 0, &rect, 0.0f);
    if (rect == nullptr)
        return {};
    return {rect->right - rect->left, rect->bottom - rect->top};
}

// The host's mapped top-level window, the editor's parent; window 0 without a display. Its
// background is a colour no editor paints, which the server shows again where a closed editor's
// window was: the next editor's first pixels then differ from what the window showed before.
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
        creation.hasBackground = true;
        creation.backgroundRgb = 0xFF00FF;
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
    // Whether most of the points of a sample show something else than before the editor opened.
    static bool ShowsEditor(const Samples& now, const Samples& before)
    {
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
