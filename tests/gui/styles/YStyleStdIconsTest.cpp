// The built-in style's standard pictures that the editor's settings menu and the file window's
// places show, as the style serves them at 1x (13 pixels) and 2x (26 pixels).

#include "gui/YBuiltInStyleTestSupport.h"
#include "gui/YDejaVuFontTest.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/styles/YTexturedStyle.h"
#include "io/xml/YXMLNode.h"
#include "module/YFreeTypeLibrary.h"
#include "module/YSharedResources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace style_std_icons_test
{

using namespace corvale;

// The settings menu's pictures (sizes, the current size's mark, the clipboard, the screenshot,
// the web, help, mail, the presets folder, the switches, the sleep status) and the places'.
const char* const kMenuAndPlaceIcons[] = {
    "zoomout",  "zoomdefault", "zoomin", "ok",          "clipboardcopy", "clipboardpaste", "save",
    "www",      "help",        "mail",   "directory",   "checkboxon",    "checkboxoff",    "signal",
    "directoryup", "user",     "layout", "report",      "download",      "drive",          "heartfull"};

// Pictures of one family, alike on purpose (a magnifier with a plus, a minus or a square; a box
// empty or ticked).
const std::set<std::set<std::string>> kFamilies = {{"zoomout", "zoomdefault", "zoomin"}, {"checkboxon", "checkboxoff"}};

class YStyleStdIconsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        YFreeTypeLibrary::Start();
        test::InstallDejaVuTestFonts();
        folder = std::filesystem::temp_directory_path() / ("corvale-style-icons-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder);
        YFreeTypeLibrary::Release();
    }

    // The coverage of each picture at the style's scale.
    std::vector<std::vector<uint8_t>> Pictures(double resize, int32_t& side)
    {
        YTexturedStyle style;
        style.SetStylesFolder(YString(folder.u16string()));
        YXMLNode settings(YTextRef("StyleConfiguration"));
        settings.SetAttribute(YHashedName("Resize"), YVariant(resize));
        style.ApplySettings(settings);
        style.Load(nullptr);
        std::vector<std::vector<uint8_t>> pictures;
        for (const char* name : kMenuAndPlaceIcons)
        {
            YAlphaMask* mask = style.GetStdIcon(YStandardNames::FindIcon(YString(name)));
            side = mask->GetWidth();
            pictures.emplace_back(mask->GetCoverage(), mask->GetCoverage() + size_t(side) * size_t(mask->GetHeight()));
        }
        return pictures;
    }

    std::filesystem::path folder;
    test::BuiltInStyleScope builtInStyle;
};

// Each picture tells its entry apart: any two outside one family differ in at least 15% of the
// pixels either covers (the placeholders drew "WWW", "Documentation", "Save screenshot" and
// "Copy settings", and many more, as the same ring or diamond); within a family they differ too.
// And each is sharp: most of its covered pixels are whole, not blurred edges.
TEST_F(YStyleStdIconsTest, TheMenusAndPlacesPicturesAreDistinctAndSharpAt1xAnd2x)
{
    for (const double resize : {1.0, 2.0})
    {
        SCOPED_TRACE(resize);
        int32_t side = 0;
        const std::vector<std::vector<uint8_t>> pictures = Pictures(resize, side);
        ASSERT_EQ(side, resize == 1.0 ? 13 : 26);
        const size_t count = std::size(kMenuAndPlaceIcons);
        for (size_t a = 0; a < count; ++a)
        {
            const std::string first = kMenuAndPlaceIcons[a];
            int32_t covered = 0;
            int32_t partial = 0;
            for (const uint8_t value : pictures[a])
            {
                covered += value >= 16 ? 1 : 0;
                partial += value >= 48 && value <= 207 ? 1 : 0;
            }
            EXPECT_GT(covered, side * 2) << first << " shows next to nothing";
            EXPECT_LE(partial, covered * (resize == 1.0 ? 65 : 45) / 100) << first << " is blurred";
            for (size_t b = a + 1; b < count; ++b)
            {
                const std::string second = kMenuAndPlaceIcons[b];
                int32_t differing = 0;
                int32_t either = 0;
                for (size_t i = 0; i < pictures[a].size(); ++i)
                {
                    differing += std::abs(int32_t(pictures[a][i]) - int32_t(pictures[b][i])) > 128 ? 1 : 0;
                    either += std::max(pictures[a][i], pictures[b][i]) > 128 ? 1 : 0;
                }
                bool family = false;
                for (const std::set<std::string>& members : kFamilies)
                    family = family || (members.count(first) != 0 && members.count(second) != 0);
                if (family)
                    EXPECT_GT(differing, 0) << first << " and " << second;
                else
                    EXPECT_GE(differing * 100, either * 15) << first << " and " << second << " look alike";
            }
        }
    }
}

} // namespace style_std_icons_test
