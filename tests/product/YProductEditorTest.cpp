#include "ProductTestSupport.h"

#include "gui/YDejaVuFontTest.h"
#include "gui/plugin/YEditorControlLink.h"
#include "gui/plugin/YSkinEditor.h"
#include "io/xml/YXMLNode.h"
#include "plugin/multiparameters/YMultiParameter.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvale
{
namespace product_editor_test
{

// The product's editor on the test run's data root, whose fonts folder gets DejaVu Sans (the
// style's texts need a face).
class YProductEditorTest : public testing::Test
{
protected:
    void SetUp() override { test::InstallDejaVuTestFonts(); }
};

TEST_F(YProductEditorTest, TheEditorIsTheDescriptorsSkinOverTheProductImages)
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

TEST_F(YProductEditorTest, EveryControlOfTheDescriptorIsAnElementBoundToItsTarget)
{
    // The rebuild stores the layout index in the global configuration.
    test::DataRootSandbox sandbox("product_editor");
    test::InstallDejaVuTestFonts();
    test::ProductRig rig;
    YProductPlugin& product = *rig.product;
    ASSERT_TRUE(product.CreateEditor());
    auto* editor = dynamic_cast<YSkinEditor*>(product.GetEditorWindow());
    ASSERT_NE(editor, nullptr);
    const YXMLNode& descriptor = product.GetDefinition().root;
    std::vector<const YXMLNode*> controls;
    YXMLSubItemIterator each(descriptor, YTextRef("control"));
    while (each.Next())
        controls.push_back(each.GetCurrent());
    ASSERT_EQ(editor->GetElementRecords().size(), controls.size());
    std::vector<int32_t> elementsOf(size_t(product.GetMultiParameterCount()), 0);
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const YString target = controls[i]->GetAttributeString(YHashedName("target"), YString());
        SCOPED_TRACE(test::Plain(target));
        YControl* element = editor->GetElementRecords()[i].control;
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->GetParent(), editor);
        const int32_t number = ParseLeadingDecimal(target);
        if (number >= 1)
        {
            // A multiparameter element is one of its multiparameter's editor controls.
            ASSERT_LE(number, product.GetMultiParameterCount());
            const YMultiParameter& multiParameter = *product.GetMultiParameter(number - 1);
            YParameterControl* link = &YEditorControlLink::For(*element);
            bool listed = false;
            for (int32_t k = 0; k < multiParameter.editorControls.Count(); ++k)
                listed = listed || multiParameter.editorControls[k] == link;
            EXPECT_TRUE(listed);
            ++elementsOf[size_t(number - 1)];
        }
        else if (target == "bypass")
        {
            EXPECT_EQ(YPluginWindow::GetBoundParameter(element), &product.bypass);
        }
    }
    // A rebuild makes the same elements again and leaves no multiparameter with the old ones.
    const size_t count = editor->GetElementRecords().size();
    editor->Rebuild();
    EXPECT_EQ(editor->GetElementRecords().size(), count);
    for (int32_t k = 0; k < product.GetMultiParameterCount(); ++k)
        EXPECT_EQ(product.GetMultiParameter(k)->editorControls.Count(), elementsOf[size_t(k)]) << k;
    product.DestroyPluginWindow();
}

} // namespace product_editor_test
} // namespace corvale
