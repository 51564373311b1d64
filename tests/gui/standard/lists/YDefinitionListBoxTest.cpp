/*
 * Loads list boxes from definition text into an open window and checks the entries, selection and
 * state bits they end up with. Each test passes only the listbox element to Load(), which wraps it
 * in a window element and hands back the box just added, so several boxes can share one window.
 * The fixture puts a fake font into the style before the window opens and owns that font, since
 * the style holds only a plain pointer.
 */
#include "gui/standard/lists/YDefinitionListBox.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YDefinitionTestSupport.h"
#include "gui/YFakeFontFace.h"
#include "gui/controls/YListItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace corvale
{
namespace definition_list_box_test
{

class YDefinitionListBoxTest : public test::YControlBehaviourFixture
{
protected:
    YDefinitionListBoxTest()
    {
        font = test::MakeFakeFont();
        style.font = font.get();
        OpenWindow();
    }
    // The new box is taken as the window's last child, so earlier boxes from the same test stay in
    // place. A wrong type is reported without stopping the test, and null is returned.
    YDefinitionListBox* Load(const std::string& text)
    {
        YXMLNode definition;
        test::ParseDefinitionText(definition, "<window>" + text + "</window>");
        window->LoadDefinition(definition);
        auto* list = dynamic_cast<YDefinitionListBox*>(window->GetChild(window->GetChildCount() - 1));
        EXPECT_NE(list, nullptr);
        return list;
    }
    std::unique_ptr<YFont> font;
};

TEST_F(YDefinitionListBoxTest, EntriesComeFromItemsAndSelectedPicksAnIndexWithinThem)
{
    // The element named other is no item and adds no entry, so the count stays at three.
    YDefinitionListBox* three = Load("<listbox selected=\"2\"><item text=\"A\"/><item text=\"B\"/><item text=\"C\"/>"
                                     "<other text=\"X\"/></listbox>");
    ASSERT_EQ(three->GetCount(), 3);
    EXPECT_EQ(three->GetItem(2)->GetCaption().GetText(), "C");
    EXPECT_EQ(three->GetSelection(), 2);
    EXPECT_NE(three->boxFlags & YListBox::kOwnsModel, 0);
    // With three entries the valid indices are 0 to 2, so 3 is the first one past the end; such
    // values fall back to the first entry.
    for (const char* outside : {"5", "-1", "3"})
    {
        YDefinitionListBox* list = Load(std::string("<listbox selected=\"") + outside +
                                        "\"><item text=\"A\"/><item text=\"B\"/><item text=\"C\"/></listbox>");
        EXPECT_EQ(list->GetSelection(), 0) << outside;
    }
}

TEST_F(YDefinitionListBoxTest, EntryAttributesSetOnlyWhatTheyName)
{
    YDefinitionListBox* list = Load("<listbox checkboxes=\"1\" multiselect=\"1\"><item text=\"plain\"/>"
                                    "<item text=\"bare\" hascheckbox=\"0\" check=\"2\"/>"
                                    "<item text=\"off\" enabled=\"0\" selected=\"1\" check=\"7\"/></listbox>");
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_TRUE(list->ShowsCheckBoxes());
    namespace st = list_item_state;
    EXPECT_EQ(list->GetItemState(0) & (st::kHasCheckBox | st::kEnabled | st::kCheckMask), st::kHasCheckBox | st::kEnabled);
    EXPECT_EQ(list->GetItemState(1) & st::kHasCheckBox, 0);
    // The check value is kept even though this entry shows no box.
    EXPECT_EQ(list->GetItemState(1) & st::kCheckMask, 2);
    EXPECT_EQ(list->GetItemState(2) & st::kEnabled, 0);
    EXPECT_NE(list->GetItemState(2) & st::kMarked, 0);
    EXPECT_EQ(list->GetItemState(2) & st::kCheckMask, 3);
}

} // namespace definition_list_box_test
} // namespace corvale
