// Writes fuzzed bytes as the style file "Neon.ystyle" in the styles folder and has a textured
// style apply settings naming it and load. Nothing but YException leaves the two (and with the
// built-in style registered, nothing at all); afterwards the style answers every query of every
// index range, and a style that did not take the file serves the built-in definition.

#include "core/YException.h"
#include "gui/controls/YControl.h"
#include "gui/styles/YTexturedStyle.h"
#include "io/streams/YMemoryStream.h"
#include "io/files/YPath.h"
#include "io/files/YResourceLibrary.h"
#include "module/YFreeTypeLibrary.h"
#include "module/YSharedResources.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>

using namespace corvale;

namespace
{

using fuzz::Check;

struct Scene
{
    Scene()
    {
        fuzz::UseOwnDataRoot("corvale-style-file-fuzz");
        YFreeTypeLibrary::Start();
        InstallBuiltInStyle();
        folder = CombinePath(YString(::getenv("CORVALE_DATA_ROOT")), YString("styles"));
        style.SetStylesFolder(folder);
        root.SetFlag(control_flags::kWindowContainer, true);
        window = new YControl(&root, YString("Window"));
        window->windowLook = &style;
        window->controlType = 2;
        window->captionType = 2;
        window->size = YSize{50, 40};
    }

    YString folder;
    YTexturedStyle style;
    YControl root;
    YControl* window = nullptr;
};

Scene& TheScene()
{
    static Scene* scene = new Scene();
    return *scene;
}

// Seed: the built-in style as a style file.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    TheScene();
    YResourceEntry& entry = YSharedResources::Get().GetResourceLibrary().GetResource(YString("ystyle"));
    writer.Add(entry.GetStoredBytes(), size_t(entry.GetStoredSize()));
}

void QueryEverything(YTexturedStyle& style, YControl* control)
{
    for (int32_t i = -1; i <= YStyle::kFontCount; ++i)
        Check(style.GetFont(i, control) != nullptr);
    for (int32_t i = -1; i <= YStyle::kMetricCount; ++i)
        style.GetMetric(i);
    for (int32_t i = -1; i <= YStyle::kIconCount; ++i)
        Check(style.GetStdIcon(i) != nullptr);
    for (int32_t i = -1; i <= YStyle::kBitmapCount; ++i)
        Check(style.GetStdBitmap(i) != nullptr);
    for (int32_t i = -1; i <= YStyle::kCursorCount; ++i)
        Check(style.GetCursor(i) != nullptr);
    for (int32_t t = -1; t <= YStyle::kControlTypeCount; ++t)
    {
        style.GetControlKindFlag(t);
        for (int32_t c = -1; c <= 4; ++c)
            style.GetCaptionSize(t, c, c % 2 == 0);
        YSize borders;
        style.GetElementBorders(borders, t, t & 1);
    }
    uint32_t color = 0;
    for (int32_t i = -1; i <= YStyle::kColorCount; ++i)
        for (int32_t state = 0; state < 16; ++state)
        {
            style.GetColor(color, i, control, uint8_t(state));
            style.ApplyStateToColor(color, 0x80FF8040u, control, uint8_t(state));
        }
    style.GetWindowTint();
    style.GetValueColor(color, control);
    style.GetBarMeterColor(color, control);
    YSize size;
    style.GetWindowSize(size, control, YSize{30, 20}, 1);
    YRect client, area;
    style.GetClientRects(control, client, area);
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    Scene& scene = TheScene();
    fuzz::WriteFile(CombinePath(scene.folder, YString("Neon.ystyle")), data, size);
    try
    {
        YXMLNode settings(YTextRef("StyleConfiguration"));
        settings.SetAttribute(YHashedName("Style"), YVariant(YString("Neon")));
        scene.style.ApplySettings(settings);
        scene.style.Load(nullptr);
    }
    catch (const YException&)
    {
    }
    catch (...)
    {
        std::abort();
    }
    QueryEverything(scene.style, scene.window);
    if (!scene.style.IsLoadedFromFile())
        Check(scene.style.GetMainColor(0) == 0xFF1E2228u);
    return 0;
}
