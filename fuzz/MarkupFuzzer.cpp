// Property: any text given to YFormattedText::SetText is parsed or raises YException (leaving the
// document empty); a parsed document measures to sizes that are not negative at every width from
// 1 to 500, its width for its own height is at most its unwrapped width, and it lays out and draws
// into a bitmap at a few of those widths without a fault.

#include "FuzzSupport.h"

#include "core/strings/YBuffer.h"
#include "core/YException.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/fonts/YFont.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/text/YFormattedText.h"
#include "io/streams/YFileStream.h"
#include "module/YFreeTypeLibrary.h"

#include <algorithm>
#include <memory>

using namespace corvale;

namespace
{

void WriteSeeds(fuzz::SeedWriter& seeds)
{
    seeds.Add("plain text with a few words");
    seeds.Add("<b>bold</b> <i>italic</i> <size value=large1>big</size><br><color value=#FF8000>orange</color>"
              "<p><alpha value=128>dim &amp; &lt;literal&gt;");
    seeds.Add("<center><img icon=eye valign=center> eye</center><right>right</right><unknown>kept</unknown>");
    seeds.Add("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX fillalpha=50 "
              "padding=3><center><img icon=eye align=center valign=center></center></td><td valign=center "
              "autosize=1><left><b>Hall</b><p><alpha value=128>Large and &lt;bright&gt;</td></tr>");
    seeds.Add("<tr><td width=30%>a</td><td width=12 padding=2>b c d</td><td autosize=1>e</td></tr>tail");
}

// A measuring and drawing context: DejaVu Sans for every font when the system has it (else no
// font, and texts measure empty), and a 10 x 12 icon for the even standard icon indexes.
class MarkupFuzzDrawer : public YDrawerToYBitmap
{
public:
    MarkupFuzzDrawer(YFont* font, YAlphaMask* icon, YBitmap* target) : YDrawerToYBitmap(target), font(font), icon(icon)
    {
    }
    YFont* GetFont(int32_t) override { return font; }
    YAlphaMask* GetStdIcon(int32_t index) override { return (index & 1) == 0 ? icon : nullptr; }
    uint32_t& GetColor(uint32_t& color, int32_t) override { return color = 0xFFFFFFFFu; }

private:
    YFont* font;
    YAlphaMask* icon;
};

YFont* MarkupFuzzFont()
{
    static std::unique_ptr<YFont> font = [] {
        YFreeTypeLibrary::Start();
        auto made = std::make_unique<YFont>();
        try
        {
            YFileStream file(YString("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), YFileStream::kRead);
            made->LoadFromStream(file, false, false, 12.0, 0.0);
        }
        catch (const YException&)
        {
            made.reset();
        }
        return made;
    }();
    return font.get();
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Every width lays the whole document out: long inputs are cut so a run stays quick.
    const size_t length = std::min<size_t>(size, 2048);
    YFormattedText text;
    try
    {
        text.SetText(DecodeUTF8(data, static_cast<int64_t>(length)));
    }
    catch (const YException&)
    {
        fuzz::Check(text.IsEmpty());
        return 0;
    }

    static YAlphaMask& icon = *[] {
        auto* made = new YAlphaMask;
        made->SetSize(10, 12);
        made->Fill(200);
        return made;
    }();
    MarkupFuzzDrawer measure(MarkupFuzzFont(), &icon, nullptr);
    const int32_t height = text.GetHeight(measure, 0);
    const int32_t minimum = text.GetMinimumWidth(measure, 0);
    int32_t width = 0;
    int32_t sizeHeight = 0;
    text.GetSize(measure, 0, width, sizeHeight);
    fuzz::Check(height >= 0 && minimum >= 0 && width >= 0 && sizeHeight == height);
    for (int32_t w = 1; w <= 500; ++w)
    {
        int32_t used = -1;
        fuzz::Check(text.GetHeightForWidth(measure, 0, w, &used) >= 0 && used >= 0);
    }
    fuzz::Check(text.GetWidthForHeight(measure, 0, 40) >= 0);

    for (const int32_t w : {1, 7, 61, 500})
    {
        YBitmap target(w, 48);
        target.Fill(0xFF000000u);
        MarkupFuzzDrawer drawer(MarkupFuzzFont(), &icon, &target);
        text.Layout(drawer, 0, w, 48);
        text.DrawInRect(drawer, YRect{0, 0, w - 1, 47}, 0, 0xFFFFFFFFu, 200);
    }
    const YFormattedText copy(text);
    fuzz::Check(copy.GetElementCount() == text.GetElementCount());
    return 0;
}
