/*
 * Checks the lookup from icon names to indices and what a caption makes of its result. One lookup
 * reports a miss as -1, the other turns it into icon 0, and captions show the effect of the
 * second.
 */
#include "core/maps/YNameIndex.h"
#include "gui/controls/YCaption.h"
#include "gui/drawing/YStandardNames.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace standard_names_test
{

TEST(YStandardNamesTest, EveryIconNameFindsItsIndexOverAnEightCharacterPrefix)
{
    const YNameIndexBase& index = YStandardNames::GetIconNameIndex();
    // Stops the test on a wrong count, because the loop below asks for the name of every index up
    // to 137.
    ASSERT_EQ(index.GetCount(), 138);
    for (int32_t i = 0; i < 138; ++i)
        EXPECT_EQ(YStandardNames::FindIconOrNone(YString(YStandardNames::GetIconName(i))), i)
            << YStandardNames::GetIconName(i);
    EXPECT_EQ(index.GetPrefixLength(), 8);
    EXPECT_STREQ(YStandardNames::GetIconName(137), "stepsequencer");
}

TEST(YStandardNamesTest, LookupsIgnoreCaseAndAccentsAndRejectEverythingElse)
{
    struct Case
    {
        const char16_t* name;
        int32_t found;
    };
    const Case cases[] = {
        {u"checkboxon", 93},
        {u"CheckBoxOn", 93},
        {u"CHECKBOXON", 93},
        {u"ch\u00C9ckb\u00F6xon", 93},
        {u"rotate-LEFT", 18},
        {u"downthick", -1},
        {u"", -1},
        // The same eight-character prefix as "checkboxon", but longer.
        {u"checkboxonly", -1},
        {u"checkbox", -1},
        // The style draws a last icon that no text can name.
        {u"controlitem", -1},
    };
    for (const Case& c : cases)
    {
        const YString name(c.name);
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(YStandardNames::FindIconOrNone(name), c.found);
        // A result of 0 is ambiguous here, as it is also the index of a real icon. Code that must
        // tell a miss apart needs FindIconOrNone.
        EXPECT_EQ(YStandardNames::FindIcon(name), c.found < 0 ? 0 : c.found);
    }
    EXPECT_EQ(YNameIndexBase::GetHomeSlot(YString().GetRef(), 8, 138), 1);
}

TEST(YStandardNamesTest, ACaptionWithAnUnknownIconShowsIconZeroAndOneWithoutShowsNone)
{
    YXMLNode unknown("caption");
    unknown.SetAttribute("icon", YVariant(YString("downthick")));
    YCaption withUnknown;
    // A leftover index other than 0 proves that Load itself writes the 0 for an unknown name.
    withUnknown.imageIndex = 55;
    withUnknown.Load(unknown);
    EXPECT_EQ(withUnknown.imageType, YCaption::kImageStdIcon);
    EXPECT_EQ(withUnknown.imageIndex, 0);
    EXPECT_TRUE((withUnknown.flags & YCaption::kImage) != 0);

    YXMLNode none("caption");
    none.SetAttribute("text", YVariant(YString("x")));
    YCaption withoutIcon;
    withoutIcon.Load(none);
    // Without an icon attribute the image flag stays clear, which sets this case apart from an
    // unknown name.
    EXPECT_TRUE((withoutIcon.flags & YCaption::kImage) == 0);
}

} // namespace standard_names_test
} // namespace corvale
