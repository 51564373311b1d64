#include "ProductTestSupport.h"

#include "gui/YBuiltInStyleTestSupport.h"
#include "gui/styles/YStyle.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace product_windows_look_test
{

// The product's windows with the style's fonts in the data folder.
class YProductWindowsLookTest : public testing::Test
{
protected:
    void SetUp() override { test::InstallStyleTestFonts(); }
};

// The windows the editor opens draw in the skin's palette, the one the built-in style defines:
// the product's theme colours say the same as the style's own definition.
TEST_F(YProductWindowsLookTest, TheProductsWindowsWearTheBuiltInStylesPalette)
{
    // The built-in style as the GUI module loads it without the product.
    uint32_t builtIn[4] = {};
    {
        test::BuiltInStyleRig rig;
        for (int32_t i = 0; i < 4; ++i)
            builtIn[i] = rig.Style().GetMainColor(i);
    }
    test::ProductRig rig;
    ASSERT_TRUE(rig.product->CreateEditor());
    auto* editor = dynamic_cast<YControl*>(rig.product->GetEditorWindow());
    ASSERT_NE(editor, nullptr);
    YStyle* style = editor->GetEffectiveStyle();
    ASSERT_NE(style, nullptr);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(style->GetMainColor(i), builtIn[i]) << "main colour " << i;
    // Dark panels, light text, a bright accent.
    EXPECT_LT(test::ContrastRatio(style->GetMainColor(0), 0xFF000000u), 1.5);
    EXPECT_GE(test::ContrastRatio(style->GetTableColor(0), style->GetMainColor(0)), 7.0);
    EXPECT_GE(test::ContrastRatio(style->GetMainColor(3), style->GetMainColor(0)), 4.5);
    rig.product->DestroyPluginWindow();
}

} // namespace product_windows_look_test
} // namespace corvale
