#pragma once

#include "YDejaVuFontTest.h"
#include "YFakeNativeWindowSystem.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/controls/YWindowPainter.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/styles/YStyle.h"
#include "gui/windows/YWindows.h"
#include "gui/composition/YWindowsModule.h"
#include "io/files/YFile.h"
#include "io/files/YPath.h"
#include "module/YDataFolders.h"
#include "module/YSharedResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace corvale::test
{

// Puts the Roboto faces the built-in style asks for (the scripts install fonts-roboto-unhinted)
// beside DejaVu Sans into the data folder's "Fonts", so that the style's texts draw in the face
// the product shows.
inline void InstallStyleTestFonts()
{
    const YString fonts = YDataFolders::Process()->GetDataPath_Global(YString("Fonts"));
    YFile::CreatePath(fonts);
    for (const char* file : {"Roboto-Regular.ttf", "Roboto-Bold.ttf", "Roboto-Italic.ttf"})
    {
        const YString copy = CombinePath(fonts, YString(file));
        if (!YFile::Exists(copy))
            YFile::CopyFile(YString("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/") + YString(file), copy);
    }
    InstallDejaVuTestFonts();
}

// The contrast ratio of two opaque colours by their relative luminances (WCAG 2):
// (lighter + 0.05) / (darker + 0.05), 1 to 21.
inline double ContrastRatio(uint32_t a, uint32_t b)
{
    const auto luminance = [](uint32_t color) {
        const auto channel = [](uint32_t byte) {
            const double c = double(byte & 0xFFu) / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(color >> 16) + 0.7152 * channel(color >> 8) + 0.0722 * channel(color);
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The product's built-in style in the shared resource library and its standard pictures
// registered, as the product's start-up provides them (InstallBuiltInStyle), while the scope
// lives. A library that was empty is emptied again and the pictures go back as they were: a GUI
// module started by a later test would otherwise take the built-in style instead of the one its
// settings make. A library that held the product's resources (the product's tests) holds the same
// built-in resources afterwards.
class BuiltInStyleScope
{
public:
    BuiltInStyleScope() : previousTables(GetStdImageTables()), libraryWasEmpty(LoadedLibraryIsEmpty())
    {
        InstallBuiltInStyle();
    }
    ~BuiltInStyleScope()
    {
        if (libraryWasEmpty)
            YSharedResources::Get().GetResourceLibrary().Clear();
        RegisterStdImageTables(previousTables);
    }
    BuiltInStyleScope(const BuiltInStyleScope&) = delete;
    BuiltInStyleScope& operator=(const BuiltInStyleScope&) = delete;

private:
    // The shared resources are loaded first, as the next framework start would load them: a library
    // not loaded yet is empty, but the load that comes later fills it with the registered one
    // (the product's), which the scope's end must not empty.
    static bool LoadedLibraryIsEmpty()
    {
        YSharedResources::Get().Load();
        return YSharedResources::Get().GetResourceLibrary().GetResourceCount() == 0;
    }

    const YStdImageTables* previousTables;
    bool libraryWasEmpty;
};

// The GUI module with the product's built-in style ("Neon") on a scripted window service at a
// display scale, and a top-level window of 400 x 300 it serves. Builds one at a time: the module
// owns the process's windows hub while it lives.
class BuiltInStyleRig
{
public:
    explicit BuiltInStyleRig(double displayScale = 1.0)
    {
        InstallStyleTestFonts();
        fake = new YFakeNativeWindowSystem();
        fake->displayScale = displayScale;
        module.StartGUI(nullptr, nullptr, fake);
        window = new YControl(module.GetRootControl(), YString("window"));
        window->SetFlag(control_flags::kSkipResizeQuery, true);
        window->SetFlag(control_flags::kAutoSaveState, false);
        window->SetFlag(control_flags::kMoveToScreenCenter, false);
        window->size = YSize{400, 300};
    }
    ~BuiltInStyleRig()
    {
        fake->modalScript = nullptr;
        delete window;
    }
    BuiltInStyleRig(const BuiltInStyleRig&) = delete;
    BuiltInStyleRig& operator=(const BuiltInStyleRig&) = delete;

    // The style that serves the rig's windows (the variant for the display scale).
    YStyle& Style() { return dynamic_cast<YStyle&>(*window->GetLook()); }
    // Gives the window its native window (the fake's, full repaints) and lays it out.
    void OpenWindow()
    {
        window->SetFlag(control_flags::kNativeWindow, true);
        if (window->windowPainter == nullptr)
            window->windowPainter = new YWindowPainter();
        window->SetFlag(control_flags::kFullRepaint, true);
        window->SetFlag(control_flags::kHasSystemFocus, true);
        YWindows::Get()->AddWindow(window);
        window->LayoutWindow();
    }

    // Before the module: the style goes with the module, the library after it.
    BuiltInStyleScope builtInStyle;
    YWindowsModule module;
    YFakeNativeWindowSystem* fake = nullptr;
    YControl* window = nullptr;
};

// The software drawer that notes every text it draws (text runs and the glyph and icon masks of
// formatted captions): where its pixels changed, the one that stands out most from what was there
// before, and the contrast ratio between the two.
class TextContrastDrawer : public YDrawerToYBitmap
{
public:
    struct Text
    {
        std::string what;
        YRect rect;
        uint32_t ink = 0;
        uint32_t behind = 0;
        double ratio = 0.0;
    };

    explicit TextContrastDrawer(YBitmap* target) : YDrawerToYBitmap(target), bitmap(target) {}

    int32_t AlignedTextOut(YFont& font, const YRect& rect, const YString& text, int32_t flags, const uint32_t& color,
                           int32_t blendMode) override
    {
        if (depth > 0)
            return YDrawerToYBitmap::AlignedTextOut(font, rect, text, flags, color, blendMode);
        const std::vector<uint32_t> before = Snapshot();
        ++depth;
        const int32_t drawn = YDrawerToYBitmap::AlignedTextOut(font, rect, text, flags, color, blendMode);
        --depth;
        Note(before, rect, Plain(text));
        return drawn;
    }
    void AlphaMask(YRect& destination, YAlphaMask& mask, YPoint source, const uint32_t& color,
                   int32_t blendMode) override
    {
        if (depth > 0)
        {
            YDrawerToYBitmap::AlphaMask(destination, mask, source, color, blendMode);
            return;
        }
        const std::vector<uint32_t> before = Snapshot();
        const YRect rect = destination;
        ++depth;
        YDrawerToYBitmap::AlphaMask(destination, mask, source, color, blendMode);
        --depth;
        Note(before, rect, "(mask)");
    }
    void AlphaMask(const YRect& destination, YAlphaMask& mask, YPoint source, const uint32_t& color,
                   int32_t blendMode) override
    {
        YRect copy = destination;
        AlphaMask(copy, mask, source, color, blendMode);
    }

    std::vector<Text> texts;

private:
    static std::string Plain(const YString& text)
    {
        std::string plain;
        for (int32_t i = 0; i < text.GetLength(); ++i)
            plain.push_back(text[i] < 128 ? char(text[i]) : '?');
        return plain;
    }
    std::vector<uint32_t> Snapshot() const
    {
        return std::vector<uint32_t>(bitmap->GetPixels(),
                                     bitmap->GetPixels() + size_t(bitmap->GetWidth()) * size_t(bitmap->GetHeight()));
    }
    // Masks of a text run land anywhere in the bitmap: the whole of it is compared.
    void Note(const std::vector<uint32_t>& before, const YRect& rect, const std::string& what)
    {
        Text text{what, rect};
        const uint32_t* after = bitmap->GetPixels();
        for (size_t i = 0; i < before.size(); ++i)
        {
            if (after[i] == before[i])
                continue;
            const double ratio = ContrastRatio(after[i], before[i]);
            if (ratio > text.ratio)
                text = Text{what, rect, after[i], before[i], ratio};
        }
        if (text.ratio > 0.0)
            texts.push_back(text);
    }

    YBitmap* bitmap;
    int32_t depth = 0;
};

// The window drawn as it shows (PaintControlTree) into a bitmap of its size through the drawer
// that notes its texts.
inline std::vector<TextContrastDrawer::Text> DrawAndMeasureTexts(YControl& window, YBitmap* shown = nullptr)
{
    const YSize size = window.GetEffectiveSize();
    YBitmap bitmap(std::max(size.width, 1), std::max(size.height, 1));
    bitmap.Fill(0xFFFF00FFu);
    TextContrastDrawer drawer(&bitmap);
    PaintControlTree(window, drawer, YPoint{});
    if (shown != nullptr)
        shown->CopyFrom(bitmap);
    return drawer.texts;
}

} // namespace corvale::test
