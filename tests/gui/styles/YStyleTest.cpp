#include "gui/YBuiltInStyleTestSupport.h"
#include "gui/YDejaVuFontTest.h"
#include "gui/YFakeNativeWindowSystem.h"
#include "gui/YTestStyle.h"
#include "io/YResourceLibraryTestHelpers.h"
#include "core/YException.h"
#include "core/strings/YStringArray.h"
#include "gui/controls/YControl.h"
#include "gui/fonts/YFont.h"
#include "gui/look/YLookIds.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/styles/YStyleSettingsPresets.h"
#include "gui/styles/YTexturedStyle.h"
#include "dsp/colors/YColor.h"
#include "gui/windows/YWindows.h"
#include "gui/composition/YWindowsModule.h"
#include "io/files/YFile.h"
#include "io/streams/YMemoryStream.h"
#include "io/files/YPath.h"
#include "io/files/YResourceLibrary.h"
#include "io/xml/YXMLNode.h"
#include "module/YDataFolders.h"
#include "module/YFreeTypeLibrary.h"
#include "module/YSharedResources.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace style_test
{

using namespace corvale;
namespace cf = control_flags;

// The fonts every definition needs; no faces, so the fallback chain picks a system font.
constexpr const char* kFonts = "<fonts><normal height='11'/><bold/><italic/><small/><large1/><large2/><large3/></fonts>";

std::string Definition(const std::string& attributes, const std::string& children = "")
{
    return "<style " + attributes + ">" + kFonts + children + "</style>";
}

// A loaded textured style over a definition given as XML text (single quotes stand for double).
std::unique_ptr<YTexturedStyle> StyleFrom(std::string xml)
{
    std::replace(xml.begin(), xml.end(), '\'', '"');
    auto library = std::make_unique<YResourceLibrary>();
    YMemoryStream text;
    text.AttachBuffer(static_cast<const void*>(xml.data()), int64_t(xml.size()));
    YXMLNode::LoadFromStream(*library, text);
    auto style = std::make_unique<YTexturedStyle>();
    style->SetResources(std::move(library));
    try
    {
        style->Load(nullptr);
    }
    catch (const YException& error)
    {
        const std::u16string message = error.GetMessage().ToU16String();
        ADD_FAILURE() << std::string(message.begin(), message.end());
        throw;
    }
    return style;
}

// Every test finds the product's resource library (with the built-in style) and the drawn
// standard pictures registered, as the product registers them.
class YStyleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        YFreeTypeLibrary::Start();
        // The built-in style names DejaVu faces: the tests' own data folder holds copies of them.
        test::InstallDejaVuTestFonts();
        folder = std::filesystem::temp_directory_path() / ("corvale-styles-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder);
        YFreeTypeLibrary::Release();
    }
    YString Folder() const { return YString(folder.u16string()); }
    void WriteFile(const std::string& name, const std::string& bytes)
    {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    test::BuiltInStyleScope builtInStyle;
    std::filesystem::path folder;
};

// A control of a type and caption type in a top-level window served by the style.
struct ControlFixture
{
    explicit ControlFixture(YStyle& style)
    {
        root.SetFlag(cf::kWindowContainer, true);
        window = new YControl(&root, YString("Window"));
        window->windowLook = &style;
    }
    ~ControlFixture() { delete window; }
    YControl root;
    YControl* window;
};

TEST_F(YStyleTest, MetricsScaleIconsAndResizeFollowTheDefinition)
{
    struct Case
    {
        const char* attributes;
        double scale;
        int32_t metric0, metric1, metric4, metric19, metric27, iconSize, iconTable;
    };
    const Case cases[] = {
        {"Resize='2'", 2.0, 8, 2, 3, 32, 128, 26, 26},
        {"Resize='0.05' AutoColorInvertLimit='0'", 1.0, 4, 2, 1, 16, 128, 13, 13},
        {"Resize='1.4' AutoColorInvertLimit='7'", 1.4, 6, 2, 2, 22, 7, 18, 26},
        {"Resize='1.3'", 1.3, 5, 2, 2, 21, 128, 17, 13},
        {"Resize='abc'", 1.0, 4, 2, 1, 16, 128, 13, 13},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        auto style = StyleFrom(Definition(c.attributes));
        EXPECT_DOUBLE_EQ(style->GetScaleFactor(), c.scale);
        EXPECT_EQ(style->GetMetric(0), c.metric0);
        EXPECT_EQ(style->GetMetric(1), c.metric1);
        EXPECT_EQ(style->GetMetric(4), c.metric4);
        EXPECT_EQ(style->GetMetric(19), c.metric19);
        EXPECT_EQ(style->GetMetric(27), c.metric27);
        EXPECT_EQ(style->GetStdIconSize(), (YSize{c.iconSize, c.iconSize}));
        EXPECT_EQ(style->GetIconTableSize(), c.iconTable);
        // Out of range answers entry 0 and reads nothing outside.
        EXPECT_EQ(style->GetMetric(50), style->GetMetric(0));
        EXPECT_EQ(style->GetMetric(-1), style->GetMetric(0));
    }
    auto half = StyleFrom(Definition("Resize='1.5'"));
    EXPECT_EQ(half->ScaleValue(3), 4); // 4.5 rounds to even
    EXPECT_EQ(half->ScaleValue(5), 8);
    auto near = StyleFrom(Definition("Resize='1.005'"));
    EXPECT_EQ(near->ScaleValue(3), 3);
}

TEST_F(YStyleTest, BeforeTheFirstLoadTheQueriesAnswerNeutrally)
{
    YTexturedStyle style;
    EXPECT_EQ(style.GetMetric(7), 0);
    EXPECT_EQ(style.GetScaleFactor(), 1.0);
    EXPECT_EQ(style.GetStdIconSize(), (YSize{13, 13}));
    EXPECT_EQ(style.GetControlKindFlag(8), 0);
    EXPECT_EQ(style.GetStateAlpha(0), 1.0f);
    EXPECT_EQ(style.GetColorScheme(), -1);
    uint32_t color = 0;
    EXPECT_EQ(style.GetColor(color, 3, nullptr, 0), 0xFFFFFFFFu);
    EXPECT_THROW(style.GetResources(), YException);
    try
    {
        YXMLNode settings(YTextRef("StyleConfiguration"));
        style.StoreSettings(settings);
        ADD_FAILURE() << "no resources";
    }
    catch (const YException& error)
    {
        EXPECT_EQ(error.GetMessage().FindNoCase(YString("Style resources have not been loaded."), 0), 0);
    }
    try
    {
        YStyle* clone = static_cast<YStyle&>(style).YStyle::Clone();
        delete clone;
        ADD_FAILURE() << "the base has no clone";
    }
    catch (const YException& error)
    {
        EXPECT_EQ(error.GetCode(), 1);
    }
}

TEST_F(YStyleTest, MainColoursInvertAndBuildTheColourTable)
{
    struct Case
    {
        const char* attributes;
        uint32_t main0, main4, entry0, entry5, red;
    };
    const Case cases[] = {
        // Defaults: grey, colour 4 from colour 3 with alpha 0; text and shapes white and black.
        {"", 0xFF7F7F7Fu, 0x007F7F7Fu, 0xFFFFFFFFu, 0xFF000000u, 0xFFFF0000u},
        {"InvertColors='1' MainColor0='C86432' MainColor4='00000080'", 0xFF371B0Du, 0x80FFFFFFu, 0xFFFFFFFFu,
         0xFF000000u, 0xFFFF0000u},
        {"InvertColors='1' MainColor0='FFFFFF'", 0xFF000000u, 0x00808080u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFF0000u},
        // Dark text colour: the table takes it at full brightness, its alternate the colour itself.
        {"NoColor2ForTextAndShapes='0' MainColor2='402010'", 0xFF7F7F7Fu, 0x007F7F7Fu, 0xFFFF7F3Fu, 0xFF402010u,
         0xFFFF0000u},
        // Light text colour: L = 192 for the derived colours.
        {"NoColor2ForTextAndShapes='0' MainColor2='C0C0C0'", 0xFF7F7F7Fu, 0x007F7F7Fu, 0xFFC0C0C0u, 0xFF000000u,
         0xFFC00000u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        auto style = StyleFrom(Definition(c.attributes, "<colors red='FF0000'/>"));
        EXPECT_EQ(style->GetMainColor(0), c.main0);
        EXPECT_EQ(style->GetMainColor(4), c.main4);
        EXPECT_EQ(style->GetTableColor(0), c.entry0);
        EXPECT_EQ(style->GetTableColor(1), c.entry0);
        EXPECT_EQ(style->GetTableColor(5), c.entry5);
        EXPECT_EQ(style->GetTableColor(2), c.red);
        EXPECT_EQ(style->GetTableColor(7), 0xFF800000u);
    }
    auto inverted = StyleFrom(Definition("InvertColors='1' MainColor1='000000'"));
    EXPECT_EQ(inverted->GetMainColor(1), 0xFFFFFFFFu);
    EXPECT_EQ(inverted->GetConfiguredMainColor(1), 0xFF000000u);
}

TEST_F(YStyleTest, StateAlphasAndStateColoursFollowTheState)
{
    auto style = StyleFrom(Definition("", "<colors disabledalpha='0.5' clickedalpha='3'/>"));
    ControlFixture fixture(*style);
    uint32_t color = 0;
    EXPECT_EQ(style->GetColor(color, 0, fixture.window, 0) >> 24, 127u);
    EXPECT_EQ(style->GetColor(color, 0, fixture.window, 1) >> 24, 255u);
    EXPECT_EQ(style->GetColor(color, 0, fixture.window, 9) >> 24, 255u); // a product above 1 stays 255
    EXPECT_EQ(style->GetColor(color, 0, nullptr, 0) >> 24, 255u);        // no control: no state

    // The shape entry is white: dark colours are lifted to full brightness, others stay.
    struct Case
    {
        uint32_t in, out;
    };
    const Case cases[] = {{0xFF646464u, 0xFFFFFFFFu}, {0xFF747474u, 0xFF747474u}, {0xFF737373u, 0xFFFFFFFFu},
                          {0xFF640000u, 0xFFFF7F7Fu}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(style->ApplyStateToColor(color, c.in, fixture.window, 1), c.out) << std::hex << c.in;
    }

    struct Overlay
    {
        const char* color;
        uint32_t alpha;
    };
    for (const Overlay& o : {Overlay{"000000FF", 128}, Overlay{"00000001", 1}, Overlay{"00000000", 0}})
    {
        auto tinted = StyleFrom(Definition(std::string("MainColor4='") + o.color + "'"));
        EXPECT_EQ(tinted->GetWindowTint() >> 24, o.alpha) << o.color;
    }
}

TEST_F(YStyleTest, SettingsApplyStoreAndMatch)
{
    auto style = StyleFrom(Definition(""));
    YXMLNode settings(YTextRef("StyleConfiguration"));
    settings.SetAttribute(YHashedName("MainColor1"), YVariant(YString("102030")));
    settings.SetAttribute(YHashedName("InvertColors"), YVariant(int32_t(1)));
    settings.SetAttribute(YHashedName("EnableUpperCase"), YVariant(int32_t(1)));
    settings.SetAttribute(YHashedName("Resize"), YVariant(1.5));
    settings.SetAttribute(YHashedName("ColorScheme"), YVariant(YString("-2")));
    style->YStyle::ApplySettings(settings);
    style->Load(nullptr);
    EXPECT_EQ(style->GetColorScheme(), -2);
    EXPECT_DOUBLE_EQ(style->GetScaleFactor(), 1.5);
    EXPECT_EQ(style->GetConfiguredMainColor(1), 0xFF102030u);
    EXPECT_TRUE(style->GetInvertColors());
    EXPECT_TRUE(style->MatchesSettings(settings));

    YXMLNode stored(YTextRef("StyleConfiguration"));
    style->StoreSettings(stored);
    EXPECT_TRUE(stored.GetAttributeString(YHashedName("MainColor1"), YString()) == YString("102030FF"));
    EXPECT_FALSE(stored.HasAttribute(YHashedName("ColorScheme")));
    EXPECT_TRUE(stored.GetAttributeString(YHashedName("Style"), YString()) == YString("Neon"));
    EXPECT_TRUE(style->MatchesSettings(stored));

    // No main colours named and equal options: a match; another size or colour: none.
    YXMLNode plain(YTextRef("StyleConfiguration"));
    plain.SetAttribute(YHashedName("Resize"), YVariant(1.5));
    plain.SetAttribute(YHashedName("InvertColors"), YVariant(int32_t(1)));
    plain.SetAttribute(YHashedName("EnableUpperCase"), YVariant(int32_t(1)));
    EXPECT_TRUE(style->MatchesSettings(plain));
    plain.SetAttribute(YHashedName("MainColor0"), YVariant(YString("FFFFFF")));
    EXPECT_FALSE(style->MatchesSettings(plain));
    plain.SetAttribute(YHashedName("Resize"), YVariant(1.0));
    EXPECT_FALSE(style->MatchesSettings(plain));

    // A colour scheme that cannot be found: the colours of the settings go, nothing else.
    YXMLNode scheme(YTextRef("StyleConfiguration"));
    scheme.SetAttribute(YHashedName("SetDefaultColors"), YVariant(int32_t(1)));
    scheme.SetAttribute(YHashedName("ColorScheme"), YVariant(int32_t(3)));
    scheme.SetAttribute(YHashedName("InvertColors"), YVariant(int32_t(1)));
    scheme.SetAttribute(YHashedName("MainColor2"), YVariant(YString("FF0000")));
    scheme.SetAttribute(YHashedName("Resize"), YVariant(1.25));
    style->ApplyColorScheme(scheme);
    EXPECT_FALSE(scheme.HasAttribute(YHashedName("InvertColors")));
    EXPECT_FALSE(scheme.HasAttribute(YHashedName("MainColor2")));
    EXPECT_TRUE(scheme.HasAttribute(YHashedName("Resize")));
    EXPECT_TRUE(scheme.HasAttribute(YHashedName("ColorScheme")));
}

// The schemes a test installs: two for the style "Neon" (the type is the name's letters and
// digits), the second without its settings.
void SchemeList(const YString& presetType, YXMLNode& list)
{
    if (!(presetType == YString("StyleSettings_Neon")))
        return;
    YXMLNode* first = list.AddSubItem(YTextRef("preset"));
    YXMLNode* content = first->AddSubItem(YTextRef("settings"));
    content->SetAttribute(YHashedName("MainColor0"), YVariant(YString("00FF00")));
    content->SetAttribute(YHashedName("Resize"), YVariant(1.25));
    list.AddSubItem(YTextRef("preset"));
}

TEST_F(YStyleTest, ColourSchemesComeFromTheStylesPresetList)
{
    const YStyleSettingsPresets::ListSource previous = YStyleSettingsPresets::SetListSource(&SchemeList);
    YTexturedStyle style;
    style.SetStylesFolder(Folder());
    struct Case
    {
        const char* styleName;
        int32_t scheme;
        bool merged;
    };
    for (const Case& c : {Case{"Ne-on!", 0, true}, Case{"Neon", 1, false}, Case{"Neon", 2, false},
                          Case{"Other", 0, false}})
    {
        SCOPED_TRACE(c.scheme);
        YXMLNode settings(YTextRef("StyleConfiguration"));
        settings.SetAttribute(YHashedName("Style"), YVariant(YString(c.styleName)));
        settings.SetAttribute(YHashedName("SetDefaultColors"), YVariant(int32_t(1)));
        settings.SetAttribute(YHashedName("ColorScheme"), YVariant(c.scheme));
        settings.SetAttribute(YHashedName("MainColor0"), YVariant(YString("FF0000")));
        style.ApplyColorScheme(settings);
        EXPECT_EQ(settings.HasAttribute(YHashedName("MainColor0")), c.merged);
        if (c.merged)
        {
            EXPECT_EQ(ColorFromHex(settings.GetFoundAttribute().GetString()), 0xFF00FF00u);
            EXPECT_TRUE(settings.HasAttribute(YHashedName("Resize")));
        }
    }
    // Applied and loaded, the scheme's colours take effect.
    YXMLNode settings(YTextRef("StyleConfiguration"));
    settings.SetAttribute(YHashedName("SetDefaultColors"), YVariant(int32_t(1)));
    settings.SetAttribute(YHashedName("ColorScheme"), YVariant(YString("0")));
    style.ApplySettings(settings);
    style.Load(nullptr);
    EXPECT_EQ(style.GetMainColor(0), 0xFF00FF00u);
    EXPECT_DOUBLE_EQ(style.GetResize(), 1.0); // the root's "Resize" was set before the merge
    EXPECT_EQ(style.GetColorScheme(), 0);
    YStyleSettingsPresets::SetListSource(previous);
}

TEST_F(YStyleTest, ThePresetIndexListsTheColourSchemesInItsOrder)
{
    test::DataRootSandbox sandbox("style_schemes");
    test::InstallDejaVuTestFonts();
    const YStyleSettingsPresets::ListSource previous =
        YStyleSettingsPresets::SetListSource(&YStyleSettingsPresets::ReadIndexList);
    // No index file: no schemes, and the settings keep their colours out of the way.
    YStyleSettingsPresets presets;
    YString name("Neon");
    presets.SetStyle(name);
    presets.LoadXML();
    EXPECT_EQ(presets.GetPresetCount(), 0);
    // An index of two schemes, the second of them in a folder.
    presets.YPresetManager::LoadXML();
    YXMLNode& index = presets.GetIndex();
    YXMLNode* light = index.AddSubItem(YTextRef("preset"));
    light->SetAttribute(YHashedName("Name"), YVariant(YString("Light")));
    light->AddSubItem(YTextRef("settings"))->SetAttribute(YHashedName("MainColor0"), YVariant(YString("E0E0E0FF")));
    YXMLNode* folder = index.AddSubItem(YTextRef("Directory"));
    folder->SetAttribute(YHashedName("Name"), YVariant(YString("More")));
    YXMLNode* night = folder->AddSubItem(YTextRef("preset"));
    night->SetAttribute(YHashedName("Name"), YVariant(YString("Night")));
    night->AddSubItem(YTextRef("settings"))->SetAttribute(YHashedName("MainColor0"), YVariant(YString("101010FF")));
    try
    {
        presets.SaveIndex();
    }
    catch (const YException& error)
    {
        const std::u16string message = error.GetMessage().ToU16String();
        FAIL() << std::string(message.begin(), message.end());
    }

    YTexturedStyle style;
    style.SetStylesFolder(Folder());
    for (const auto& [scheme, color] : {std::pair{0, 0xFFE0E0E0u}, std::pair{1, 0xFF101010u}})
    {
        SCOPED_TRACE(scheme);
        YXMLNode settings(YTextRef("StyleConfiguration"));
        settings.SetAttribute(YHashedName("SetDefaultColors"), YVariant(int32_t(1)));
        settings.SetAttribute(YHashedName("ColorScheme"), YVariant(scheme));
        try
        {
            style.ApplySettings(settings);
            style.Load(nullptr);
        }
        catch (const YException& error)
        {
            const std::u16string message = error.GetMessage().ToU16String();
            FAIL() << std::string(message.begin(), message.end());
        }
        EXPECT_EQ(style.GetMainColor(0), color);
    }
    YStyleSettingsPresets::SetListSource(previous);
}

TEST_F(YStyleTest, FrameGeometryFollowsBordersAndCaptions)
{
    auto style = StyleFrom(Definition("WindowBorderSizeX='5' WindowBorderSizeY='5'",
                                      "<control borderx='2' bordery='-3'/>"
                                      "<panel borderx='1' bordery='2' bordery2='4'><normal height='20' extraheight='4'/></panel>"));
    ControlFixture fixture(*style);
    auto* control = new YControl(fixture.window, YString("control"));
    YSize size;
    EXPECT_EQ(style->GetOverhang(size, control), (YSize{0, 6}));
    EXPECT_EQ(style->GetFrameExtent(size, control), (YSize{0, -6}));
    EXPECT_EQ(style->AddBorders(control, true, 20), 14);
    EXPECT_EQ(style->RemoveBorders(control, false, 20), 16);
    control->controlType = 25;
    EXPECT_EQ(style->GetOverhang(size, control), (YSize{}));
    EXPECT_EQ(style->GetMinimumControlSize(size, control), (YSize{}));

    auto* panel = new YControl(fixture.window, YString("panel"));
    panel->controlType = 3;
    panel->captionType = 2;
    EXPECT_EQ(style->GetCaptionSize(3, 2, false), 24);
    EXPECT_EQ(style->GetCaptionSize(3, 2, true), 20);
    EXPECT_EQ(style->GetCaptionSize(8, 2, false), 0);
    EXPECT_TRUE(style->IsInCaption(panel, YPoint{5, 23}));
    EXPECT_FALSE(style->IsInCaption(panel, YPoint{5, 24}));
    EXPECT_EQ(style->GetWindowSize(size, panel, YSize{100, 50}, 1), (YSize{102, 78}));
    EXPECT_EQ(style->GetFrameExtent(size, panel), (YSize{0, 24}));

    // Collapsed: the larger width and the collapsed height; the caption sets the top.
    panel->size = YSize{200, 300};
    panel->collapsedSize = YSize{150, 20};
    panel->SetCollapsed(true);
    YRect client, area;
    style->GetClientRects(panel, client, area);
    EXPECT_EQ(client.left, 1);
    EXPECT_EQ(client.right, 198);
    EXPECT_EQ(client.top, 24);
    EXPECT_EQ(client.bottom, 17);
    EXPECT_EQ(area.bottom, 15);

    // The window border flag takes the window border metrics.
    panel->SetFlag(cf::kWindowBorder, true);
    EXPECT_EQ(style->AddBorders(panel, false, 10), 20);
    EXPECT_EQ(style->GetWindowSize(size, panel, YSize{10, 10}, 1), (YSize{20, 35}));
}

TEST_F(YStyleTest, FontsFallBackAndCarryTheirSpacingAndUpperCase)
{
    auto style = StyleFrom("<style EnableUpperCase='1'><fonts>"
                           "<normal height='11' bold='1' spacebetweenchars='0.5'/>"
                           "<bold spacebetweenchars='0.0078125'><face name='No Such Face'/><face name='DejaVu Sans' bold='1' height='13'/></bold>"
                           "<italic/><small/><large1/><large2/><large3 height='10' width='6'><face name='DejaVu Sans'/></large3>"
                           "</fonts></style>");
    YFont* normal = style->GetFont(0);
    ASSERT_NE(normal->GetFace(), nullptr);
    EXPECT_EQ(normal->letterSpacing, 32);
    EXPECT_TRUE(normal->upperCase);
    YFont* bold = style->GetFont(1);
    ASSERT_NE(bold->GetFace(), nullptr);
    EXPECT_EQ(bold->letterSpacing, 0);
    EXPECT_DOUBLE_EQ(bold->GetFace()->GetSize(), 13.0);
    // large4 is large3 at three times its size.
    YFont* large4 = style->GetFont(7);
    ASSERT_NE(large4->GetFace(), nullptr);
    EXPECT_DOUBLE_EQ(large4->GetFace()->GetSize(), 30.0);

    ControlFixture fixture(*style);
    fixture.window->SetFlag(cf::kUpperCase, false);
    EXPECT_FALSE(style->GetFont(1, fixture.window)->upperCase);
    EXPECT_TRUE(style->GetFont(1, nullptr)->upperCase);

    auto library = std::make_unique<YResourceLibrary>();
    library->SetName(YTextRef("style"));
    library->AddSubItem(YTextRef("fonts"))->AddSubItem(YTextRef("normal"));
    YTexturedStyle incomplete;
    incomplete.SetResources(std::move(library));
    try
    {
        incomplete.Load(nullptr);
        ADD_FAILURE() << "bold is required";
    }
    catch (const YException& error)
    {
        EXPECT_EQ(error.GetMessage().FindNoCase(YString("Could not find required subitem (bold)."), 0), 0);
    }
}

TEST_F(YStyleTest, TheBuiltInStyleLoadsAtEveryScaleWithItsPictures)
{
    for (double resize : {1.0, 1.5, 2.0})
    {
        SCOPED_TRACE(resize);
        YTexturedStyle style;
        style.SetStylesFolder(Folder());
        YXMLNode settings(YTextRef("StyleConfiguration"));
        settings.SetAttribute(YHashedName("Resize"), YVariant(resize));
        style.ApplySettings(settings);
        style.Load(nullptr);
        EXPECT_FALSE(style.IsLoadedFromFile());
        EXPECT_TRUE(style.GetStyleName() == YString("Neon"));
        for (int32_t i = 0; i < YStyle::kFontCount; ++i)
            EXPECT_NE(style.GetFont(i)->GetFace(), nullptr) << i;
        EXPECT_EQ(style.GetStdBitmap(4)->GetWidth(), resize < 1.5 ? 1 : style.ScaleValue(1));
        const int32_t iconSize = style.ScaleSize(13);
        YAlphaMask* icon = style.GetStdIcon(12);
        ASSERT_EQ(icon->GetWidth(), iconSize);
        EXPECT_EQ(icon->GetHeight(), iconSize);
        EXPECT_EQ(style.GetStdIcon(12), icon);
        // The plus sign covers the centre and leaves the corners.
        EXPECT_GT(icon->GetCoverage()[(iconSize / 2) * iconSize + iconSize / 2], 200);
        EXPECT_EQ(icon->GetCoverage()[0], 0);
        EXPECT_EQ(style.GetStdIcon(138)->GetWidth(), iconSize);
        YStyleCursor* cursor = style.GetCursor(9);
        ASSERT_NE(cursor->image, nullptr);
        EXPECT_EQ(cursor->image->GetWidth(), 64);
        EXPECT_EQ(cursor->image->GetDisplayDivisor(), 2);
        EXPECT_EQ(cursor->hotSpotX, 35);
        EXPECT_EQ(cursor->hotSpotY, 33);
        EXPECT_EQ(cursor->maskAlphaThreshold, 50);
        ASSERT_NE(cursor->FindProperty(YStyleCursor::kIndexKey), nullptr);
        EXPECT_EQ(cursor->FindProperty(YStyleCursor::kIndexKey)->value, 9);
        EXPECT_EQ(style.GetCursor(15)->image->GetWidth(), 64);
        // Loading again decodes the icons anew.
        style.Load(nullptr);
        EXPECT_EQ(style.GetStdIcon(12)->GetWidth(), iconSize);
    }
}

TEST_F(YStyleTest, StyleFilesAreListedLoadedAndADamagedOneLeavesTheBuiltInStyle)
{
    const std::vector<uint8_t> blue = test::BuildResourceLibrary({});
    // A style file whose definition is the index root.
    YXMLNode index;
    YMemoryStream text;
    std::string xml = Definition("MainColor0='0000FF'");
    std::replace(xml.begin(), xml.end(), '\'', '"');
    text.AttachBuffer(static_cast<const void*>(xml.data()), int64_t(xml.size()));
    YXMLNode::LoadFromStream(index, text);
    const std::vector<uint8_t> file = test::BuildLibraryBytes(index, "");
    WriteFile("b.ystyle", std::string(file.begin(), file.end()));
    WriteFile("A.ystyle", std::string(file.begin(), file.end()));
    WriteFile("c.txt", "text");
    WriteFile("Broken.ystyle", "not a library");
    WriteFile("Empty.ystyle", std::string(blue.begin(), blue.end()));

    YTexturedStyle style;
    style.SetStylesFolder(Folder());
    YStringArray names;
    style.ListStyles(names);
    ASSERT_EQ(names.Count(), 4);
    EXPECT_TRUE(names[0] == YString("A"));
    EXPECT_TRUE(names[1] == YString("b"));
    EXPECT_TRUE(names[2] == YString("Broken"));

    struct Case
    {
        const char* name;
        bool fromFile;
        uint32_t background;
    };
    const Case cases[] = {{"b", true, 0xFF0000FFu},
                          {"Broken", false, 0xFF1E2228u},
                          // A library without a style definition (no fonts): the built-in one.
                          {"Empty", false, 0xFF1E2228u},
                          {"Missing", false, 0xFF1E2228u}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YXMLNode settings(YTextRef("StyleConfiguration"));
        settings.SetAttribute(YHashedName("Style"), YVariant(YString(c.name)));
        style.ApplySettings(settings);
        style.Load(nullptr);
        EXPECT_EQ(style.IsLoadedFromFile(), c.fromFile);
        EXPECT_EQ(style.GetMainColor(0), c.background);
    }

    // Resources that are no library: none; the next load takes the built-in style.
    YTexturedStyle fresh;
    YMemoryStream garbage;
    const char junk[] = "junkjunkjunkjunk";
    garbage.AttachBuffer(static_cast<const void*>(junk), int64_t(sizeof(junk)));
    EXPECT_THROW(fresh.LoadResources(garbage), YException);
    EXPECT_FALSE(fresh.HasResources());
    fresh.Load(nullptr);
    EXPECT_EQ(fresh.GetMainColor(0), 0xFF1E2228u);

    // Without a built-in style and without files: the "no styles" error.
    YSharedResources::Get().GetResourceLibrary().Clear();
    YTexturedStyle none;
    none.SetStylesFolder(Folder());
    YXMLNode settings(YTextRef("StyleConfiguration"));
    try
    {
        none.ApplySettings(settings);
        ADD_FAILURE() << "no style can load";
    }
    catch (const YException& error)
    {
        EXPECT_EQ(error.GetMessage().FindNoCase(YString("No styles are available."), 0), 0);
    }
}

TEST_F(YStyleTest, AWindowWithACaptionPaintsBackgroundFrameAndCaption)
{
    auto style = StyleFrom(Definition("MainColor0='102030' MainColor1='C0C0C0' NoColor2ForTextAndShapes='0' MainColor2='FF0000'",
                                      "<window borderx='3' bordery='3'><normal height='16' extraheight='2'/></window>"
                                      "<static/>"));
    ControlFixture fixture(*style);
    YControl* window = fixture.window;
    window->controlType = 2;
    window->SetCaption(YString("Title"), 2);
    window->size = YSize{60, 40};
    YBitmap target(60, 40);
    target.Fill(0xFF000000u);
    YDrawerToYBitmap drawer(&target);
    EXPECT_TRUE(style->PaintControl(window, drawer));
    const uint32_t* pixels = target.GetPixels();
    const auto at = [&](int32_t x, int32_t y) { return pixels[y * 60 + x]; };
    EXPECT_EQ(at(30, 30), 0xFF102030u); // background in main colour 0
    EXPECT_EQ(at(1, 30), 0xFFC0C0C0u);  // left border in main colour 1
    EXPECT_EQ(at(30, 38), 0xFFC0C0C0u); // bottom border
    EXPECT_EQ(at(58, 1), 0xFFC0C0C0u);  // caption band past the text
    // The caption text in the text colour: some pixel of the band is red-dominant.
    bool text = false;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 30; ++x)
        {
            const uint32_t p = at(x, y);
            if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 150)
                text = true;
        }
    EXPECT_TRUE(text);

    // A type without background draws nothing.
    auto* empty = new YControl(window, YString("empty"));
    empty->controlType = 1;
    empty->size = YSize{10, 10};
    YBitmap small(10, 10);
    small.Fill(0xFF000000u);
    YDrawerToYBitmap smallDrawer(&small);
    EXPECT_TRUE(style->PaintControl(empty, smallDrawer));
    EXPECT_EQ(small.GetPixels()[55], 0xFF000000u);
}

TEST_F(YStyleTest, TreeExpandersAndLinesFollowTheTreeElement)
{
    auto style = StyleFrom(Definition("MainColor0='102030' MainColor1='C0C0C0'",
                                      "<treecontrol parentcrossoffset='3' invertlinecolor='1'/>"));
    ControlFixture fixture(*style);
    YControl* window = fixture.window;
    uint32_t shape = 0;
    style->GetColor(shape, 1, window, 0);
    YBitmap target(20, 20);
    YDrawerToYBitmap drawer(&target);
    const uint32_t* pixels = target.GetPixels();
    const auto at = [&](int32_t x, int32_t y) { return pixels[y * 20 + x]; };

    // A 9-pixel box centred on (4, 4): radius 4, the cross inset by 3 from the circle.
    for (const bool open : {false, true})
    {
        SCOPED_TRACE(open);
        target.Fill(0xFF000000u);
        style->PaintTreeExpander(window, drawer, YRect{0, 0, 8, 8}, 4, 4, open);
        EXPECT_EQ(at(3, 4), shape);
        EXPECT_EQ(at(5, 4), shape);
        EXPECT_EQ(at(2, 4), 0xFF102030u); // inside the circle, outside the cross
        EXPECT_EQ(at(4, 3), open ? 0xFF102030u : shape);
        EXPECT_EQ(at(4, 5), open ? 0xFF102030u : shape);
    }
    // Inverted lines: black on a bright background, white on a dark one.
    target.Fill(0xFF808080u);
    window->SetFlag(cf::kBackgroundBright, true);
    style->PaintTreeLine(window, drawer, 10, 2, 10, 12);
    window->SetFlag(cf::kBackgroundBright, false);
    style->PaintTreeLine(window, drawer, 12, 5, 18, 5);
    EXPECT_EQ(at(10, 2), 0xFF000000u);
    EXPECT_EQ(at(10, 12), 0xFF000000u);
    EXPECT_EQ(at(10, 13), 0xFF808080u);
    EXPECT_EQ(at(18, 5), 0xFFFFFFFFu);
    // Without the mark the lines take the shape colour.
    auto plain = StyleFrom(Definition("MainColor0='102030' MainColor1='C0C0C0'"));
    plain->PaintTreeLine(window, drawer, 0, 15, 5, 15);
    EXPECT_EQ(at(3, 15), shape);
}

TEST_F(YStyleTest, EffectiveStyleAndAlternateColoursFollowTheElements)
{
    auto style = StyleFrom(Definition("", "<button invertwhenclicked='1'/><edit brightbackground='1'/>"));
    ControlFixture fixture(*style);
    EXPECT_EQ(style->GetStyleForWindow(fixture.window), style.get());
    auto* button = new YControl(fixture.window, YString("button"));
    button->controlType = 8;
    EXPECT_FALSE(style->UsesAlternateColors(button, 1));
    EXPECT_TRUE(style->UsesAlternateColors(button, 9));
    auto* edit = new YControl(fixture.window, YString("edit"));
    edit->controlType = 17;
    style->PreparePaint(edit);
    // The flag without its paint copy: alternate colours until the paint copies it.
    EXPECT_TRUE(style->UsesAlternateColors(edit, 1));
    YServiceInfo info;
    style->GetServiceInfo(info);
    EXPECT_TRUE(info.name == YString("YTexturedStyle"));
    std::unique_ptr<YStyle> clone(style->Clone());
    EXPECT_NE(dynamic_cast<YTexturedStyle*>(clone.get()), nullptr);
}

// The module's style is the textured style over the product's built-in library; a window on a
// display of another scale is served by a variant loaded for it.
// A window service whose display scale a test changes.
struct ScaledWindowSystem : test::YFakeNativeWindowSystem
{
    using YNativeWindowSystem::SetDefaultScale;
};

TEST_F(YStyleTest, TheModuleStartsWithTheBuiltInStyleAndAVariantServesAnotherScale)
{
    YWindowsModule module;
    auto* system = new ScaledWindowSystem();
    system->displayScale = 1.0;
    module.StartGUI(nullptr, nullptr, system);
    auto* style = dynamic_cast<YTexturedStyle*>(module.GetStyle());
    ASSERT_NE(style, nullptr);
    EXPECT_TRUE(style->GetStyleName() == YString("Neon"));
    EXPECT_EQ(style->GetMainColor(0), 0xFF1E2228u);
    EXPECT_EQ(style->GetStyleForWindow(nullptr), style);

    system->SetDefaultScale(2.0);
    YStyle* variant = style->GetStyleForWindow(nullptr);
    ASSERT_NE(variant, style);
    EXPECT_DOUBLE_EQ(variant->GetScaleFactor(), 2.0);
    EXPECT_EQ(variant->GetMetric(0), 8);
    EXPECT_EQ(style->GetStyleForWindow(nullptr), variant);
    EXPECT_EQ(style->GetScaleFactor(), 1.0);
    system->SetDefaultScale(1.0);
    EXPECT_EQ(style->GetStyleForWindow(nullptr), style);
}

TEST_F(YStyleTest, TheMenuBarPainterHighlightsOnlyTheCurrentItemAndDimsAnItemWithoutAMenu)
{
    const auto Red = [](uint32_t pixel) { return int32_t((pixel >> 16) & 0xFF); };
    auto style = StyleFrom(Definition("MainColor3='FF0000' NoColor2ForTextAndShapes='0'",
                                      "<colors disabledalpha='0.4'/>"));
    ControlFixture fixture(*style);
    YControl* bar = new YControl(fixture.window, YString("bar"));
    bar->controlType = 24;
    const auto paint = [&](uint8_t selected, uint8_t enabled) {
        YBitmap target(40, 20);
        target.Fill(0xFF000000u);
        YDrawerToYBitmap drawer(&target);
        style->PaintMenuBarItem(bar, drawer, YRect{10, 0, 29, 19}, selected, enabled);
        return std::vector<uint32_t>(target.GetPixels(), target.GetPixels() + 40 * 20);
    };
    const std::vector<uint32_t> plain = paint(0, 0xFF);
    EXPECT_TRUE(std::all_of(plain.begin(), plain.end(), [](uint32_t p) { return p == 0xFF000000u; }));

    const std::vector<uint32_t> current = paint(1, 0xFF);
    EXPECT_EQ(current[5 * 40 + 5], 0xFF000000u);   // outside the span
    EXPECT_GT(Red(current[0 * 40 + 10]), 200);     // the frame
    EXPECT_GT(Red(current[10 * 40 + 20]), 0);      // the fill, a third of the frame's alpha
    EXPECT_LT(Red(current[10 * 40 + 20]), Red(current[0 * 40 + 10]) / 2);
    const std::vector<uint32_t> dimmed = paint(1, 0);
    EXPECT_LT(Red(dimmed[0 * 40 + 10]), Red(current[0 * 40 + 10]));
}

// A style that answers the painters and geometry in the controls' terms.
struct ControlFormStyle : test::YTestStyle
{
    int32_t GetScrollBarArrowSize(YControl*) override { return 7; }
    YRect& GetTrackerRect(YRect& rect, YControl*) override { return rect = YRect{30, 0, 39, 9}; }
    void PaintMenuBarItem(YControl* control, YDrawer&, const YRect& rect, uint8_t selected, uint8_t enabled) override
    {
        menuItems.push_back({control, rect, selected, enabled});
    }
    void PaintFocusMark(YControl* control, YDrawer&, const YRect& rect) override { focusMarks.push_back({control, rect}); }
    void PaintItemSelection(YControl* control, YDrawer&, const YRect&, uint8_t, bool) override
    {
        control->SetFlag(cf::kBackgroundBrightPaint, !control->HasFlag(cf::kBackgroundBright));
    }
    struct MenuItem
    {
        YControl* control;
        YRect rect;
        uint8_t selected;
        uint8_t enabled;
    };
    std::vector<MenuItem> menuItems;
    std::vector<std::pair<YControl*, YRect>> focusMarks;
};

// The base style's look answers from the painters and geometry in the controls' terms, so that a
// style answering those is asked through the look too.
TEST_F(YStyleTest, TheBaseLookAnswersFromTheControlFormsAStyleOverrides)
{
    ControlFormStyle style;
    // Controls ask the look.
    YLook& look = style;
    YControl control;
    control.clientRect = YRect{0, 0, 39, 9};
    YBitmap bitmap(8, 8);
    YDrawerToYBitmap drawer(&bitmap);

    YScrollBarParts bar{&control, YSize{12, 100}};
    look.LayoutScrollBar(bar);
    EXPECT_EQ(bar.arrow, 7);
    EXPECT_EQ(bar.thickness, 0);
    EXPECT_EQ(bar.minimumThumb, 8);

    YTrackerParts tracker{&control, control.clientRect};
    look.LayoutTracker(tracker);
    EXPECT_EQ(tracker.valueText, (YRect{30, 0, 39, 9}));
    EXPECT_EQ(tracker.trackStart, 0);
    EXPECT_EQ(tracker.trackEnd, 39);

    look.PaintMenuRow(drawer, YMenuRow{&control, YRect{1, 2, 3, 4}, true, false});
    look.PaintMenuRow(drawer, YMenuRow{&control, YRect{1, 2, 3, 4}, false, true});
    ASSERT_EQ(style.menuItems.size(), 2u);
    EXPECT_EQ(style.menuItems[0].control, &control);
    EXPECT_EQ(style.menuItems[0].rect, (YRect{1, 2, 3, 4}));
    EXPECT_EQ(style.menuItems[0].selected, 1);
    EXPECT_EQ(style.menuItems[0].enabled, 0);
    EXPECT_EQ(style.menuItems[1].selected, 0);
    EXPECT_EQ(style.menuItems[1].enabled, 0xFF);

    look.PaintFocusMark(drawer, YFocusMark{&control, YRect{5, 6, 7, 8}});
    ASSERT_EQ(style.focusMarks.size(), 1u);
    EXPECT_EQ(style.focusMarks[0].first, &control);
    EXPECT_EQ(style.focusMarks[0].second, (YRect{5, 6, 7, 8}));

    // The row answers the text colours the control form left in the control.
    YListRow row{&control, YRect{0, 0, 7, 7}, paint_state::kEnabled, 0x08};
    look.PaintListRow(drawer, row);
    EXPECT_TRUE(row.textInAlternateColors);
}

} // namespace style_test
