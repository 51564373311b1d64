#include "gui/controls/YControl.h"

#include <gtest/gtest.h>

#include <string>

namespace corvale
{
namespace control_sort_test
{

TEST(YControlSortTest, SortIndexesOrderChildrenAscendingAndStably)
{
    YControl parent;
    const struct
    {
        const char* name;
        int8_t index;
    } children[] = {{"a", 1}, {"b", 0}, {"c", 1}, {"d", -1}, {"e", 127}, {"f", -128}};
    for (const auto& each : children)
        (new YControl(&parent, YString(each.name)))->sortIndex = each.index;
    parent.SortChildren(&CompareSortIndex);
    std::u16string order;
    for (YControl* child : parent.GetChildren())
        order += child->GetName().ToU16String();
    // -1 before 0, equal indices keep their order, and the extremes do not wrap.
    EXPECT_EQ(order, u"fdbace");
}

} // namespace control_sort_test
} // namespace corvale
