#include "ProductTestSupport.h"

#include "gui/plugin/YSkinEditor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvale
{
namespace product_editor_test
{

TEST(YProductEditorTest, TheEditorIsTheDescriptorsSkinOverTheProductImages)
{
    test::ProductRig rig;
    YProductPlugin& product = *rig.product;
    ASSERT_TRUE(product.MayOpenEditor());
    ASSERT_TRUE(product.CreateEditor());
    auto* editor = dynamic_cast<YSkinEditor*>(product.GetEditorWindow());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetName(), product.GetIdentifierText(1));
    // The background "plugin" is the design size; the first window shows it at the skin scale.
    const YSize design = editor->GetDesignSize();
    EXPECT_EQ(design, (YSize{2048, 1160}));
    EXPECT_EQ(editor->size.width, int32_t(std::lround(design.width * editor->GetSkinScaleX())));
    // Laying it out stores the editor size the product keeps with its state.
    editor->LayoutWindow();
    EXPECT_EQ(product.storedEditorWidth, editor->size.width);
    // Every element sits at its design place times the element scale.
    const double k = editor->GetElementScale();
    for (const YSkinElementRecord& record : editor->GetElementRecords())
    {
        SCOPED_TRACE(test::Plain(record.control->GetName()));
        EXPECT_EQ(record.control->position.x, int32_t(std::nearbyint(record.rect.left * k)));
        EXPECT_EQ(record.control->position.y, int32_t(std::nearbyint(record.rect.top * k)));
    }
    product.DestroyPluginWindow();
    EXPECT_EQ(product.GetEditorWindow(), nullptr);
}

} // namespace product_editor_test
} // namespace corvale
