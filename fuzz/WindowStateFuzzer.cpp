// Writes fuzzed bytes as a window's state file and loads it (YControl::LoadStateFile) into a
// window with collapsable named sub-controls, a nested named panel, checkable items and an
// unnamed child, over a scripted work area of 0..1919 x 0..1039. Whatever the file holds, no
// exception leaves LoadStateFile, and the window ends inside the work area.

#include "core/YException.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YControlItem.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindows.h"
#include "gui/windows/YWindowsModule.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

using namespace corvale;

namespace
{

using fuzz::Check;

constexpr YRect kWorkArea{0, 0, 1919, 1039};

// The work area of every point, and maximising that only marks the window.
class FakeWindowSystem : public YNativeWindowSystem
{
public:
    void GetWorkArea(YRect& area, const YPoint*) override { area = kWorkArea; }
    void GetWindowWorkArea(YRect& area, YControl*) override { area = kWorkArea; }
    void Maximize(YControl*) override { maximized = true; }
    bool IsMaximized(YControl*) override { return maximized; }
    void SetWindowRectangle(YControl*, const YRect&) override {}
    bool maximized = false;
};

std::string& OwnDataRoot()
{
    static std::string root;
    return root;
}

void UseOwnDataRoot()
{
    char folder[] = "/tmp/corvale-window-state-fuzz-XXXXXX";
    Check(::mkdtemp(folder) != nullptr);
    OwnDataRoot() = folder;
    ::setenv("CORVALE_DATA_ROOT", folder, 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(OwnDataRoot(), ignored);
    });
}

struct Scene
{
    Scene()
    {
        system = new FakeWindowSystem();
        YWindows::Get()->EnsureNativeWindowSystem(system);
        root.SetFlag(control_flags::kWindowContainer, true);
        root.SetModule(&module);
    }

    // A new window tree; the previous one goes.
    YControl* Build()
    {
        delete window;
        system->maximized = false;
        window = new YControl(&root, YString("FuzzWindow"));
        window->SetFlag(control_flags::kNativeWindow, true);
        window->SetFlag(control_flags::kCollapsable, true);
        window->SetFlag(control_flags::kSkipResizeQuery, true);
        window->position = YPoint{100, 100};
        window->size = YSize{300, 200};
        window->collapsedSize = YSize{300, 20};
        for (const char* name : {"Panel", "Knobs", "IDNotDefined"})
        {
            auto* child = new YControl(window, YString(name));
            child->SetFlag(control_flags::kCollapsable, true);
            auto* nested = new YControl(child, YString("Inner"));
            nested->SetFlag(control_flags::kCollapsable, true);
            child->AddItem(new YControlItem(child, YString("Check"), YSharedCaption(), YControlItem::kFlagCheckable));
        }
        window->AddItem(new YControlItem(window, YString("Option"), YSharedCaption(), YControlItem::kFlagCheckable));
        return window;
    }

    YWindowsModule module;
    FakeWindowSystem* system = nullptr;
    YControl root;
    YControl* window = nullptr;
};

Scene& TheScene()
{
    static Scene* scene = [] {
        UseOwnDataRoot();
        return new Scene();
    }();
    return *scene;
}

void WriteFile(const YString& path, const uint8_t* data, size_t size)
{
    const std::u16string wide = path.ToU16String();
    const std::string narrow(wide.begin(), wide.end());
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(narrow).parent_path(), ignored);
    std::FILE* file = std::fopen(narrow.c_str(), "wb");
    Check(file != nullptr);
    if (size > 0)
        Check(std::fwrite(data, 1, size, file) == size);
    Check(std::fclose(file) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    Scene& scene = TheScene();
    YControl* window = scene.Build();
    WriteFile(window->GetWindowStateFilePath(), data, size);
    try
    {
        const int32_t result = window->LoadStateFile();
        Check(result == 0 || result == 1);
    }
    catch (...)
    {
        std::abort();
    }
    const YSize shown = window->GetEffectiveSize();
    Check(window->position.x >= kWorkArea.left && window->position.y >= kWorkArea.top);
    Check(int64_t(window->position.x) + shown.width - 1 <= kWorkArea.right);
    Check(int64_t(window->position.y) + shown.height - 1 <= kWorkArea.bottom);
    return 0;
}
