#include "gui/composition/YGuiComposition.h"

#include "gui/YDefinitionTestSupport.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YDefinitionReader.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <string>

namespace corvale
{
namespace
{

// Without a definition reader the control base reads nothing of a definition element; the gui's
// start-up installs the definition language as its reader, which reads the common attributes and
// creates the children.
TEST(YGuiCompositionTest, TheStartUpInstallsTheDefinitionReader)
{
    YXMLNode definition;
    test::ParseDefinitionText(definition, "<window id=\"top\" sizex=\"40\"><control id=\"child\"/></window>");

    YDefinitionReader* const installed = SetDefinitionReader(nullptr);
    ASSERT_NE(installed, nullptr);
    YControl bare;
    const std::u16string unnamed = bare.name.ToU16String();
    bare.LoadDefinition(definition);
    EXPECT_EQ(bare.name.ToU16String(), unnamed);
    EXPECT_NE(bare.size.width, 40);
    EXPECT_EQ(bare.GetChildren().Count(), 0);

    InstallGuiComposition();
    EXPECT_EQ(GetDefinitionReader(), installed);
    YControl read;
    read.LoadDefinition(definition);
    EXPECT_EQ(read.name.ToU16String(), u"top");
    EXPECT_EQ(read.size.width, 40);
    ASSERT_EQ(read.GetChildren().Count(), 1);
    EXPECT_EQ(read.GetChildren()[0]->name.ToU16String(), u"child");
}

} // namespace
} // namespace corvale
