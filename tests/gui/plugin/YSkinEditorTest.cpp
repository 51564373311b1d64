#include "gui/plugin/YSkinEditor.h"

#include "gui/YSkinEditorTestSupport.h"
#include "gui/YDejaVuFontTest.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "io/xml/YXMLNode.h"
#include "plugin/multiparameters/YMultiParameter.h"
#include "plugin/configuration/YPluginDefinition.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace corvale
{
namespace skin_editor_test
{

namespace cf = control_flags;

// The skin editor over descriptors of its own, with six multiparameters.
class YSkinEditorTest : public test::YSkinEditorFixture
{
protected:
    YSkinEditorTest() : YSkinEditorFixture("skin_editor", 6) {}

    void StoreLayoutIndex(int32_t index)
    {
        YXMLNode configuration;
        YAudioPlugin::ReadGlobalConfiguration(plugin, configuration, false);
        configuration.SetAttribute(YHashedName("GUI"), YVariant(index));
        YAudioPlugin::WriteGlobalConfiguration(plugin, configuration);
    }
    int32_t StoredLayoutIndex()
    {
        YXMLNode configuration;
        YAudioPlugin::ReadGlobalConfiguration(plugin, configuration, false);
        return ReadSkinInt(configuration, "GUI", -100);
    }
    // Lays the window out at its present size.
    void Layout()
    {
        editor->LayoutWindow();
    }
};

TEST_F(YSkinEditorTest, BuildsTheLayoutThatTheStoredIndexChoosesAmongTheAlternatives)
{
    images.Add("zero", test::PlainPicture(30, 10, 0xFF000000u));
    images.Add("one", test::PlainPicture(40, 10, 0xFF000000u));
    images.Add("two", test::PlainPicture(50, 10, 0xFF000000u));
    images.Add("plugin", test::PlainPicture(60, 10, 0xFF000000u));
    const std::string three = "<plugin GUICount='3'><GUI0 Background='zero'/><gui1 Background='one'/>"
                              "<GUI2 Background='two'/></plugin>";
    // 4 modulo 3 is layout 1, and the index kept is 1; child names compare without case.
    StoreLayoutIndex(4);
    EXPECT_EQ(Build(three).GetDesignSize().width, 40);
    EXPECT_EQ(definition.currentLayoutIndex, 1);
    // Without layout children the root is the layout, whatever the index.
    StoreLayoutIndex(2);
    EXPECT_EQ(Build("<plugin GUICount='3' Background='one'/>").GetDesignSize().width, 40);
    // The product's form: no layouts, no background name.
    EXPECT_EQ(Build("<plugin/>").GetDesignSize().width, 60);
    // A count of 0 or a negative index still picks a layout.
    StoreLayoutIndex(-1);
    EXPECT_EQ(Build(three).GetDesignSize().width, 50);
    StoreLayoutIndex(5);
    EXPECT_EQ(Build("<plugin GUICount='0'><GUI0 Background='zero'/></plugin>").GetDesignSize().width, 30);
}

TEST_F(YSkinEditorTest, RebuildStoresTheNextLayoutAndCyclesThroughThem)
{
    images.Add("zero", test::PlainPicture(30, 10, 0xFF000000u));
    images.Add("one", test::PlainPicture(40, 10, 0xFF000000u));
    images.Add("two", test::PlainPicture(50, 10, 0xFF000000u));
    // One layout: "GUI" becomes 1 and layout 0 is built again.
    Build("<plugin Background='zero'/>");
    editor->Rebuild();
    EXPECT_EQ(StoredLayoutIndex(), 1);
    EXPECT_EQ(editor->GetDesignSize().width, 30);

    StoreLayoutIndex(0);
    const std::string three = "<plugin GUICount='3'><GUI0 Background='zero'/><GUI1 Background='one'/>"
                              "<GUI2 Background='two'/></plugin>";
    Build(three);
    std::vector<int32_t> widths;
    for (int32_t i = 0; i < 4; ++i)
    {
        editor->Rebuild();
        widths.push_back(editor->GetDesignSize().width);
    }
    EXPECT_EQ(widths, (std::vector<int32_t>{40, 50, 30, 40}));
    // A new window opens with the layout last stored.
    EXPECT_EQ(StoredLayoutIndex(), 1);
    EXPECT_EQ(Build(three).GetDesignSize().width, 40);
}

TEST_F(YSkinEditorTest, RebuildIsTheQueuedRebuildEventsSubscriber)
{
    images.Add("plugin", test::PlainPicture(30, 10, 0xFF000000u));
    Build("<plugin/>");
    YEventQueue queue;
    ASSERT_TRUE(editor->rebuildEvent.ExecuteLater(&queue, YSkinEditor::YRebuildPayload{nullptr, editor}));
    EXPECT_EQ(StoredLayoutIndex(), -100) << "nothing stored before the queue runs";
    queue.ExecutePending();
    EXPECT_EQ(StoredLayoutIndex(), 1);
}

TEST_F(YSkinEditorTest, RefusesASkinWithoutBackgroundAndAControlWithoutTarget)
{
    EXPECT_EQ(BuildFailure("<plugin Background='missing'/>"), "Main image is not available.");
    images.Add("plugin", test::PlainPicture(30, 10, 0xFF000000u));
    EXPECT_EQ(BuildFailure("<plugin><control type='switch' pos='10,20'/></plugin>"),
              "Control at position 10,20 has no target.");
    EXPECT_EQ(BuildFailure("<plugin><control pos='7;-3'/></plugin>"), "Control at position 7,-3 has no target.");
    // A text needs no target.
    EXPECT_EQ(BuildFailure("<plugin><control type='Text' pos='10,20' size='40,10'/></plugin>"), "no failure");
    // A failed build clears the guard: the next one runs.
    EXPECT_EQ(definition.skinBuildInProgress.load(), 0);
}

TEST_F(YSkinEditorTest, ASecondBuildDuringABuildDoesNothing)
{
    images.Add("plugin", test::PlainPicture(30, 10, 0xFF000000u));
    Open("<plugin/>");
    definition.skinBuildInProgress.store(1);
    editor->Build(nullptr);
    EXPECT_EQ(editor->GetDesignSize().width, 0);
    EXPECT_EQ(definition.skinBuildInProgress.load(), 1);
    definition.skinBuildInProgress.store(0);
    editor->Build(nullptr);
    EXPECT_EQ(editor->GetDesignSize().width, 30);
}

TEST_F(YSkinEditorTest, TheResizingBorderFollowsTheElementScale)
{
    images.Add("plugin", test::PlainPicture(2000, 1000, 0xFF000000u));
    Build("<plugin ResizingBorderSize='6'/>");
    // Before the first layout the element scale is the skin scale.
    EXPECT_EQ(editor->GetResizeBorderWidth(), 3);
    editor->SetDefaultSize(YSize{1000, 500});
    Layout();
    EXPECT_DOUBLE_EQ(editor->GetElementScale(), 0.5);
    EXPECT_EQ(editor->GetResizeBorderWidth(), 3);
    editor->SetSize(YSize{1500, 750});
    Layout();
    EXPECT_EQ(editor->GetResizeBorderWidth(), 4); // 4.5 rounds to even
}

TEST_F(YSkinEditorTest, ConstrainSizeKeepsTheBackgroundsAspect)
{
    struct Case
    {
        YSize background;
        YSize proposed;
        YSize expected;
    };
    const Case cases[] = {{{200, 100}, {1200, 900}, {1200, 600}},
                          {{100, 200}, {1200, 900}, {450, 900}},
                          {{190, 107}, {1000, 1000}, {1000, 563}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.background.width);
        images.map.Clear();
        images.Add("plugin", test::PlainPicture(c.background.width, c.background.height, 0xFF000000u));
        Build("<plugin/>");
        EXPECT_EQ(editor->ConstrainSize(c.proposed), c.expected);
        EXPECT_EQ(editor->AdjustDragSize(c.proposed), c.expected);
    }
}

// The largest size of the background's aspect inside a room (the sizes ConstrainSize gives: the
// longer side, the other rounded to the nearest pixel) is its own answer: 800 x 453 of a
// 2048 x 1160 skin stays 800 x 453 (it was cut to 799 x 453, then 799 x 452, on and on). Each
// answer lies inside the room, and the next longer size of the aspect does not; where the exact
// proportion fits (20 x 10 in 40 x 10), the answer has it.
TEST_F(YSkinEditorTest, TheFitOfASizeOfTheBackgroundsAspectIsTheSizeItself)
{
    struct Case
    {
        YSize background;
        YSize room;
        YSize fitted;
    };
    const Case cases[] = {
        {{2048, 1160}, {800, 453}, {800, 453}},     {{2048, 1160}, {800, 600}, {800, 453}},
        {{2048, 1160}, {799, 453}, {799, 453}},     {{2048, 1160}, {799, 452}, {798, 452}},
        {{2048, 1160}, {600, 300}, {530, 300}},     {{2048, 1160}, {2000, 1200}, {2000, 1133}},
        {{2048, 1160}, {900, 700}, {900, 510}},     {{2048, 1160}, {1, 1}, {1, 1}},
        {{2048, 1160}, {3, 1}, {2, 1}},             {{2048, 1160}, {1, 700}, {1, 1}},
        {{2048, 1160}, {100000, 100000}, {100000, 56641}},
        {{200, 100}, {1200, 900}, {1200, 600}},     {{200, 100}, {1201, 601}, {1201, 601}},
        {{20, 10}, {40, 10}, {20, 10}},             {{100, 200}, {1200, 900}, {450, 900}},
        {{100, 200}, {451, 901}, {451, 901}},       {{190, 107}, {1000, 1000}, {1000, 563}},
        {{190, 107}, {333, 187}, {332, 187}},       {{300, 300}, {40, 70}, {40, 40}},
        {{1000, 3}, {999, 2}, {833, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.background.width << " x " << c.background.height << " in "
                                        << c.room.width << " x " << c.room.height);
        images.map.Clear();
        images.Add("plugin", test::PlainPicture(c.background.width, c.background.height, 0xFF000000u));
        Build("<plugin/>");
        const YSize fitted = editor->FitInside(c.room);
        EXPECT_EQ(fitted, c.fitted);
        EXPECT_EQ(editor->FitInside(fitted), fitted);
        EXPECT_EQ(editor->ConstrainSize(fitted), fitted);
        EXPECT_LE(fitted.width, c.room.width);
        EXPECT_LE(fitted.height, c.room.height);
        const bool wide = c.background.width >= c.background.height;
        const YSize longer =
            editor->ConstrainSize(wide ? YSize{fitted.width + 1, 1} : YSize{1, fitted.height + 1});
        EXPECT_TRUE(longer.width > c.room.width || longer.height > c.room.height);
    }
}

// A new window opens at the skin's size (100%) or the stored one; its least size is half the
// skin's size (50%), whatever size was stored.
TEST_F(YSkinEditorTest, ANewResizableWindowStartsAtTheStoredSizeOrTheSkinSize)
{
    images.Add("plugin", test::PlainPicture(400, 200, 0xFF000000u));
    plugin.storedEditorWidth = 0;
    Build("<plugin/>");
    EXPECT_EQ(editor->size, (YSize{200, 100}));
    EXPECT_EQ(editor->minimalSize, (YSize{100, 50}));
    EXPECT_TRUE(editor->HasFlag(cf::kResizableX));
    EXPECT_TRUE(editor->HasFlag(cf::kResizableY));

    // The stored size takes the background's aspect and stays the chosen one: the window shows
    // it at the style's scale, fitted to the screen (1920 x 1040 less the 50 rows kept for the
    // host's frame), and laying it out keeps the stored size.
    plugin.storedEditorWidth = 5000;
    plugin.storedEditorHeight = 300;
    style.scale = 2.0;
    Build("<plugin/>");
    EXPECT_EQ(plugin.storedEditorWidth, 5000);
    EXPECT_EQ(plugin.storedEditorHeight, 2500);
    EXPECT_EQ(editor->size, (YSize{1920, 960}));
    EXPECT_EQ(editor->minimalSize, (YSize{100, 50}));
    Layout();
    EXPECT_EQ(plugin.storedEditorWidth, 5000);
    EXPECT_EQ(plugin.storedEditorHeight, 2500);

    // A rebuild keeps the window's size.
    editor->Rebuild();
    EXPECT_EQ(editor->size, (YSize{1920, 960}));

    // A stored 50% opens at 50%; a stored size below the least size opens at the least size.
    style.scale = 1.0;
    plugin.storedEditorWidth = 100;
    plugin.storedEditorHeight = 50;
    Build("<plugin/>");
    EXPECT_EQ(editor->size, (YSize{100, 50}));
    EXPECT_EQ(editor->minimalSize, (YSize{100, 50}));
    plugin.storedEditorWidth = 60;
    plugin.storedEditorHeight = 30;
    Build("<plugin/>");
    EXPECT_EQ(editor->size, (YSize{100, 50}));
}

TEST_F(YSkinEditorTest, LayoutStoresTheEditorSizeOverTheStyleScale)
{
    images.Add("plugin", test::PlainPicture(2000, 1000, 0xFF000000u));
    style.scale = 2.0;
    Build("<plugin/>");
    editor->SetDefaultSize(YSize{1500, 1301});
    Layout();
    EXPECT_DOUBLE_EQ(editor->GetElementScale(), 0.75);
    EXPECT_EQ(plugin.storedEditorWidth, 750);
    EXPECT_EQ(plugin.storedEditorHeight, 650); // 650.5 rounds to even
    // The 1500 x 750 skin centred in the 1301 rows.
    EXPECT_EQ(editor->GetSkinRect(), (YRect{0, 275, 1499, 1024}));
}

TEST_F(YSkinEditorTest, ANonResizableWindowTakesTheSkinSize)
{
    images.Add("plugin", test::PlainPicture(2000, 1000, 0xFF000000u));
    definition.resizableEditor = false;
    Build("<plugin/>");
    EXPECT_EQ(editor->size, (YSize{})) << "a fixed window gets its size at layout";
    editor->SetDefaultSize(YSize{300, 300});
    Layout();
    EXPECT_EQ(editor->size, (YSize{1000, 500}));
    EXPECT_EQ(editor->GetSkinRect(), (YRect{0, 0, 999, 499}));
    EXPECT_DOUBLE_EQ(editor->GetElementScale(), 0.5);
}

// Paints the editor's background into a bitmap of the window's size.
YBitmap PaintBackground(YSkinEditor& editor)
{
    YBitmap bitmap;
    bitmap.SetSize(editor.size.width, editor.size.height);
    bitmap.Fill(0x12345678u);
    YDrawerToYBitmap drawer(&bitmap);
    editor.PaintBackground(drawer);
    return bitmap;
}

uint32_t PixelAt(YBitmap& bitmap, int32_t x, int32_t y) { return bitmap.GetPixels()[y * bitmap.GetWidth() + x]; }

// A window of another aspect than the skin's (a host's size) shows the whole skin centred; the
// margins beside it continue the skin's edges, so that no seam shows: every margin pixel has the
// colour of the skin's pixel nearest it, except below the skin when it has an opaque bottom colour,
// which fills what lies below. Before, every margin was one flat colour (the bottom colour, or the
// background's lowest left pixel).
TEST_F(YSkinEditorTest, AWindowOfAnotherAspectShowsTheWholeSkinCentredAndItsMarginsContinueItsEdges)
{
    // 20 x 10: five red rows over five green ones; the first and last columns of other colours,
    // in each half.
    YBitmap picture = test::BandedPicture(20, 5, {0xFFFF0000u, 0xFF00FF00u});
    for (int32_t y = 0; y < 10; ++y)
    {
        picture.GetPixels()[y * 20] = y < 5 ? 0xFF800000u : 0xFF008000u;
        picture.GetPixels()[y * 20 + 19] = y < 5 ? 0xFF000080u : 0xFF808080u;
    }
    images.Add("plugin", std::move(picture));
    struct Case
    {
        const char* color;
        YSize window;
        YRect skin;
    };
    const Case cases[] = {
        {"", {20, 16}, {0, 3, 19, 12}},
        {"0000FF00", {20, 16}, {0, 3, 19, 12}},
        {"0000FF", {20, 16}, {0, 3, 19, 12}},
        {"", {40, 10}, {10, 0, 29, 9}},
        {"0000FF", {41, 10}, {10, 0, 29, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.color) + " " + std::to_string(c.window.width));
        Build(*c.color == 0 ? "<plugin/>" : "<plugin BottomColor='" + std::string(c.color) + "'/>");
        editor->SetDefaultSize(c.window);
        Layout();
        ASSERT_EQ(editor->GetSkinRect(), c.skin);
        YBitmap bitmap = PaintBackground(*editor);
        EXPECT_EQ(PixelAt(bitmap, c.skin.left + 3, c.skin.top), 0xFFFF0000u);
        EXPECT_EQ(PixelAt(bitmap, c.skin.left + 3, c.skin.top + 4), 0xFFFF0000u);
        EXPECT_EQ(PixelAt(bitmap, c.skin.left + 3, c.skin.top + 5), 0xFF00FF00u);
        EXPECT_EQ(PixelAt(bitmap, c.skin.right, c.skin.bottom), 0xFF808080u);
        const bool bottomColored = std::string(c.color) == "0000FF";
        int32_t unlike = 0;
        for (int32_t y = 0; y < c.window.height; ++y)
            for (int32_t x = 0; x < c.window.width; ++x)
            {
                if (x >= c.skin.left && x <= c.skin.right && y >= c.skin.top && y <= c.skin.bottom)
                    continue;
                const int32_t nearestX = std::clamp(x, c.skin.left, c.skin.right);
                const int32_t nearestY = std::clamp(y, c.skin.top, c.skin.bottom);
                const uint32_t expected =
                    bottomColored && y > c.skin.bottom ? 0xFF0000FFu : PixelAt(bitmap, nearestX, nearestY);
                unlike += PixelAt(bitmap, x, y) != expected ? 1 : 0;
            }
        EXPECT_EQ(unlike, 0);
    }
}

// The native window shows the skin's ground until the editor paints: its opaque bottom colour,
// else the lowest left pixel of a background variant already decoded.
TEST_F(YSkinEditorTest, TheGroundColourIsTheBottomColourOrTheBackgroundsLowestLeftPixel)
{
    images.Add("plugin", test::BandedPicture(20, 5, {0xFFFF0000u, 0xFF00FF00u}));
    Build("<plugin/>");
    editor->SetDefaultSize(YSize{20, 10});
    Layout();
    PaintBackground(*editor);
    EXPECT_EQ(editor->GetGroundColor(), 0xFF00FF00u);
    Build("<plugin BottomColor='0000FF'/>");
    EXPECT_EQ(editor->GetGroundColor(), 0xFF0000FFu);
}

TEST_F(YSkinEditorTest, BottomStretchStretchesTheLastRowsOfTheChosenVariant)
{
    // The largest variant (40 high) and its half (20 high, the one a 20-wide window draws):
    // BottomStretch 20 stretches the half's last 10 rows.
    images.Add("plugin", test::BandedPicture(40, 20, {0xFFFF0000u, 0xFF0000FFu}));
    images.Add("plugin2", test::BandedPicture(20, 10, {0xFFFF0000u, 0xFF00FF00u}));
    Build("<plugin BottomStretch='20'/>");
    ASSERT_EQ(editor->GetDesignSize(), (YSize{40, 40}));
    editor->SetDefaultSize(YSize{20, 30});
    Layout();
    YBitmap bitmap = PaintBackground(*editor);
    // The first 10 rows come from the image, the other 20 of the window from its last 10 rows.
    EXPECT_EQ(PixelAt(bitmap, 5, 9), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(bitmap, 5, 10), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(bitmap, 5, 29), 0xFF00FF00u);
}

TEST_F(YSkinEditorTest, WithoutBackgroundTheWindowIsBlack)
{
    images.Add("plugin", test::PlainPicture(20, 10, 0xFFFF0000u));
    Open("<plugin/>");
    editor->SetDefaultSize(YSize{8, 6});
    Layout();
    YBitmap bitmap = PaintBackground(*editor);
    EXPECT_EQ(PixelAt(bitmap, 0, 0), 0xFF000000u);
    EXPECT_EQ(PixelAt(bitmap, 7, 5), 0xFF000000u);
}

TEST_F(YSkinEditorTest, TheScreenshotIsTheWindowPaintedBySoftware)
{
    images.Add("plugin", test::BandedPicture(20, 5, {0xFFFF0000u, 0xFF00FF00u}));
    Build("<plugin BottomColor='0000FF'/>");
    editor->SetDefaultSize(YSize{40, 24});
    Layout();
    YBitmap bitmap;
    TakeEditorScreenshot(*editor, bitmap);
    ASSERT_EQ(bitmap.GetWidth(), 40);
    ASSERT_EQ(bitmap.GetHeight(), 24);
    // The skin twice its size in rows 2 to 21, its top edge continued above it and the bottom
    // colour below it (the stretched picture within the scaler's rounding).
    const auto near = [](uint32_t pixel, uint32_t colour) {
        for (const int shift : {0, 8, 16})
            if (std::abs(int32_t((pixel >> shift) & 0xFFu) - int32_t((colour >> shift) & 0xFFu)) > 3)
                return false;
        return true;
    };
    EXPECT_TRUE(near(PixelAt(bitmap, 20, 0), 0xFF0000u)) << std::hex << PixelAt(bitmap, 20, 0);
    EXPECT_TRUE(near(PixelAt(bitmap, 20, 4), 0xFF0000u)) << std::hex << PixelAt(bitmap, 20, 4);
    EXPECT_TRUE(near(PixelAt(bitmap, 20, 18), 0x00FF00u)) << std::hex << PixelAt(bitmap, 20, 18);
    EXPECT_EQ(PixelAt(bitmap, 20, 23), 0xFF0000FFu);
}

TEST_F(YSkinEditorTest, ThePresetsBoxDrawsItsTextAtItsPlace)
{
    YFreeTypeLibrary::Start();
    test::InstallDejaVuTestFonts();
    images.Add("plugin", test::PlainPicture(400, 200, 0xFF000000u));
    definition.resizableEditor = false;
    definition.GetCurrentPresetName(YString()) = YString("WW");
    Build("<plugin><control target='presets' pos='200,100' size='160,60' font='DejaVu Sans' color='FFFFFF'"
          " fontheight='40'/></plugin>");
    Layout();
    YBitmap bitmap;
    TakeEditorScreenshot(*editor, bitmap);
    // The box lies at (100, 50) to (179, 79) of the 200 x 100 window; its text is drawn there and
    // nowhere else (it once came out at the window's top-left corner).
    ASSERT_EQ(bitmap.GetWidth(), 200);
    int32_t inside = 0;
    int32_t outside = 0;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
        {
            if ((PixelAt(bitmap, x, y) & 0x00FFFFFFu) == 0)
                continue;
            const bool inBox = x >= 100 && x <= 179 && y >= 50 && y <= 79;
            ++(inBox ? inside : outside);
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    YFreeTypeLibrary::Release();
}

TEST_F(YSkinEditorTest, ElementsArePlacedAtTheirPositionsInDesignPixels)
{
    images.Add("plugin", test::PlainPicture(2000, 1000, 0xFF000000u));
    images.Add("btn", test::PlainPicture(100, 100, 0xFF00FF00u));
    definition.resizableEditor = false;
    Build("<plugin>"
          "<control target='foo' pos='10;20' image='btn' count='2'/>"
          "<control target='foo' pos='10' image='btn' count='2'/>"
          "<control target='foo' image='btn' count='2'/>"
          "<control target='foo' pos='200,100' image='btn' count='2'/>"
          "<control target='foo' pos='7,8' size='30;40' image='btn' count='2'/>"
          "</plugin>");
    const std::vector<YSkinElementRecord>& records = editor->GetElementRecords();
    ASSERT_EQ(records.size(), 5u);
    // The switch's own size is the image's width by one frame of two; "size" replaces it.
    EXPECT_EQ(records[0].rect, (YRect{10, 20, 109, 69}));
    EXPECT_EQ(records[1].rect, (YRect{10, 0, 109, 49}));
    EXPECT_EQ(records[2].rect, (YRect{0, 0, 99, 49}));
    EXPECT_EQ(records[3].rect, (YRect{200, 100, 299, 149}));
    EXPECT_EQ(records[4].rect, (YRect{7, 8, 36, 47}));
    for (const YSkinElementRecord& record : records)
        EXPECT_EQ(record.control->GetParent(), editor);

    // A fixed 2000 x 1000 skin at skin scale 0.5: the window is 1000 x 500 and every element
    // takes half its design place, its drawing scale too.
    Layout();
    EXPECT_EQ(editor->size, (YSize{1000, 500}));
    YControl* placed = records[3].control;
    EXPECT_EQ(placed->position, (YPoint{100, 50}));
    EXPECT_EQ(placed->size, (YSize{50, 25}));
    EXPECT_DOUBLE_EQ(records[3].scale[0], 0.5);
    EXPECT_DOUBLE_EQ(records[3].scale[1], 0.5);

    // A resizable window shows the whole skin at the largest scale at which it fits, centred in
    // what is left: 1500 wide takes k = 0.75 only when it is 750 high or more.
    definition.resizableEditor = true;
    struct Case
    {
        int32_t height;
        YPoint position;
        YSize size;
        double scale;
    };
    const Case cases[] = {
        {750, {150, 75}, {75, 38}, 0.75}, // 37.5 rounds to even
        {2000, {150, 700}, {75, 38}, 0.75},
        {100, {670, 10}, {10, 5}, 0.1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.height);
        editor->SetDefaultSize(YSize{1500, c.height});
        Layout();
        ASSERT_EQ(editor->size, (YSize{1500, c.height}));
        EXPECT_EQ(placed->position, c.position);
        EXPECT_EQ(placed->size, c.size);
        EXPECT_DOUBLE_EQ(records[3].scale[0], c.scale);
    }
}

TEST_F(YSkinEditorTest, SortIndexDrawsItsElementsLastAndStaticOnesLetTheMouseThrough)
{
    images.Add("plugin", test::PlainPicture(200, 100, 0xFF000000u));
    images.Add("btn", test::PlainPicture(10, 20, 0xFF00FF00u));
    Build("<plugin>"
          "<control target='first' sortindex='1' static='1' image='btn' count='2'/>"
          "<control target='second' image='btn' count='2'/>"
          "<control target='third' sortindex='0' image='btn' count='2'/>"
          "</plugin>");
    std::vector<std::string> order;
    for (YControl* child : editor->GetChildren())
        order.push_back(Text(child->GetName()));
    EXPECT_EQ(order, (std::vector<std::string>{"second", "third", "first"}));
    EXPECT_TRUE(editor->GetChild(2)->HasFlag(cf::kMouseTransparent));
    EXPECT_FALSE(editor->GetChild(0)->HasFlag(cf::kMouseTransparent));
}

TEST_F(YSkinEditorTest, PanelSwitchesLinkTheirNeighboursUpToAnotherNamedGroup)
{
    struct Setting
    {
        const char* name;
        const char* group;
        int32_t mode;
    };
    // Unnamed ones are passed without comparing; group names compare without case; a later
    // switch overwrites what an earlier one linked.
    const Setting settings[] = {{"A", "G1", 0}, {"T", "x#G2", 17}, {"", "Zed", 0},
                                {"C", "g2", 0}, {"U", "G2", 17},   {"", "", 0}};
    for (int32_t i = 0; i < 6; ++i)
    {
        YMultiParameter* multiParameter = plugin.GetMultiParameter(i);
        multiParameter->name = YString(settings[i].name);
        multiParameter->group = YString(settings[i].group);
        multiParameter->guiEditorMode = settings[i].mode;
    }
    EXPECT_EQ(YSkinEditor::ComputePanelSwitchLinks(plugin), (std::vector<int32_t>{-1, 4, 4, 4, 1, 4}));
    images.Add("plugin", test::PlainPicture(20, 10, 0xFF000000u));
    Build("<plugin/>");
    EXPECT_EQ(plugin.GetMultiParameter(0)->enablingMultiParameter, nullptr);
    EXPECT_EQ(plugin.GetMultiParameter(2)->enablingMultiParameter, plugin.GetMultiParameter(4));
    EXPECT_EQ(plugin.GetMultiParameter(4)->enablingMultiParameter, plugin.GetMultiParameter(1));
}

TEST_F(YSkinEditorTest, ARebuildReplacesTheContent)
{
    images.Add("plugin", test::PlainPicture(200, 100, 0xFF000000u));
    images.Add("btn", test::PlainPicture(10, 20, 0xFF00FF00u));
    Build("<plugin><control target='foo' pos='1,2' image='btn' count='2'/>"
          "<control target='bar' pos='3,4' image='btn' count='2'/></plugin>");
    editor->Rebuild();
    ASSERT_EQ(editor->GetChildCount(), 2);
    ASSERT_EQ(editor->GetElementRecords().size(), 2u);
    EXPECT_EQ(editor->GetElementRecords()[0].control, editor->GetChild(0));
    EXPECT_EQ(editor->GetElementRecords()[1].rect.left, 3);
}

TEST_F(YSkinEditorTest, BoundElementsTakeTheMultiParametersHelpAndHideWhileBypassed)
{
    images.Add("plugin", test::PlainPicture(200, 100, 0xFF000000u));
    images.Add("knob", test::PlainPicture(20, 40, 0xFF00FF00u));
    plugin.GetMultiParameter(0)->info = YString("Turns the room.");
    plugin.GetMultiParameter(1)->info = YString("Not shown.");
    Build("<plugin>"
          "<control target='1' image='knob'/>"
          "<control target='2' image='knob' ShowHelp='0'/>"
          "<control target='3' image='knob' hideonbypass='1'/>"
          "</plugin>");
    const std::vector<YSkinElementRecord>& records = editor->GetElementRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(Text(records[0].control->help), Text(plugin.GetMultiParameter(0)->GetHelpText()));
    EXPECT_FALSE(records[0].control->help.IsEmpty());
    EXPECT_TRUE(records[0].control->HasFlag(cf::kDocumentationExport));
    EXPECT_TRUE(records[1].control->help.IsEmpty());
    EXPECT_FALSE(records[1].control->HasFlag(cf::kDocumentationExport));
    EXPECT_FALSE(plugin.GetMultiParameter(0)->hideOnBypass);
    EXPECT_TRUE(plugin.GetMultiParameter(2)->hideOnBypass);

    // The bypass change reaches the hidden one on the GUI tick.
    plugin.SetBypass(true);
    GetGlobalEventQueue().ExecutePending();
    EXPECT_FALSE(records[2].control->IsVisible());
    EXPECT_TRUE(records[0].control->IsVisible());
    plugin.SetBypass(false);
    GetGlobalEventQueue().ExecutePending();
    EXPECT_TRUE(records[2].control->IsVisible());
}

TEST_F(YSkinEditorTest, ASectionSwitchEnablesTheElementsOfItsPanelWhenItsValueChanges)
{
    images.Add("plugin", test::PlainPicture(200, 100, 0xFF000000u));
    images.Add("knob", test::PlainPicture(20, 40, 0xFF00FF00u));
    YMultiParameter& section = *plugin.GetMultiParameter(0);
    section.name = YString("Section");
    section.group = YString("G");
    section.guiEditorMode = 17;
    plugin.GetMultiParameter(1)->name = YString("Inside");
    plugin.GetMultiParameter(1)->group = YString("G");
    Build("<plugin><control target='1' type='switch' image='knob' count='2'/>"
          "<control target='2' image='knob'/></plugin>");
    YControl* inside = editor->GetElementRecords()[1].control;
    const auto switchTo = [&](double value) {
        section.value.SetNormalizedValue(value);
        section.value.PostChangedLater();
        GetGlobalEventQueue().ExecutePending();
    };
    switchTo(1.0);
    EXPECT_TRUE(inside->IsEnabled());
    switchTo(0.0);
    EXPECT_FALSE(inside->IsEnabled());
}

} // namespace skin_editor_test
} // namespace corvale
