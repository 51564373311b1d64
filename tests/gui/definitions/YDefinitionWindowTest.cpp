/*
 * Loads one definition that uses seven layout kinds into the fixture's window, opens it and
 * compares the place of each named control. The layouts run in definition order, each working in
 * the rectangle the previous one left, so a change in one spacing shifts the controls after it.
 * Load has to come before OpenWindow, and Find and Where are read after it.
 */
#include "gui/YControlBehaviourFixture.h"

#include "gui/definitions/YDefinitionLayouts.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "io/xml/YXMLReader.h"

#include <gtest/gtest.h>

#include <string>

namespace corvale
{
namespace definition_window_test
{

class YDefinitionWindowTest : public test::YControlBehaviourFixture
{
protected:
    void Load(const std::string& text)
    {
        YMemoryStream stream;
        stream.AttachBuffer(static_cast<const void*>(text.data()), static_cast<int64_t>(text.size()));
        ParseXML(definition, stream);
        window->LoadDefinition(definition);
    }
    // Searches depth first and tests a child before its own children, so the first match in
    // definition order wins. The parent itself is not tested; null means no match.
    static YControl* Find(YControl* parent, const char* name)
    {
        for (YControl* child : parent->GetChildren())
        {
            if (child->GetName() == name)
                return child;
            if (YControl* found = Find(child, name))
                return found;
        }
        return nullptr;
    }
    // One string of the form "x,y wxh", so a failed comparison shows the whole geometry at once.
    static std::string Where(const YControl* c)
    {
        return std::to_string(c->position.x) + "," + std::to_string(c->position.y) + " " + std::to_string(c->size.width) +
               "x" + std::to_string(c->size.height);
    }
    // A member, so the parsed tree lives as long as the test and not just until Load returns.
    YXMLNode definition;
};

TEST_F(YDefinitionWindowTest, EveryLayoutKindPlacesItsControls)
{
    Load("<window>"
         "<bottom><control id=\"ok\" minclientsizex=\"60\" minclientsizey=\"20\" layoutratiox=\"0\" layoutratioy=\"0\"/>"
         "<control id=\"cancel\" minclientsizex=\"60\" minclientsizey=\"20\" layoutratiox=\"0\" layoutratioy=\"0\"/></bottom>"
         "<left><control id=\"tool\" minclientsizex=\"30\" minclientsizey=\"30\" layoutratiox=\"0\" layoutratioy=\"0\"/></left>"
         "<occupyborder x1=\"2\" y1=\"2\" x2=\"2\" y2=\"2\"/>"
         "<top><control id=\"title\" minclientsizex=\"50\" minclientsizey=\"16\" layoutratiox=\"0\" layoutratioy=\"0\"/></top>"
         "<grid columns=\"2\"><control id=\"g1\" minclientsizex=\"40\" minclientsizey=\"10\" layoutratiox=\"0\" layoutratioy=\"0\"/>"
         "<control id=\"g2\" minclientsizex=\"40\" minclientsizey=\"10\" layoutratiox=\"0\" layoutratioy=\"0\"/></grid>"
         "<corner><control id=\"bar\" target=\"right\" minclientsizex=\"16\" minclientsizey=\"16\" layoutratiox=\"0\"/></corner>"
         "<overlay><control id=\"page\" minclientsizex=\"10\" minclientsizey=\"10\"/></overlay>"
         "</window>");
    OpenWindow();
    // The test style spaces lines by 4 ("DefLayoutSpace") and grid columns by 5.
    struct Expected
    {
        const char* name;
        const char* where;
    };
    // The numbers fit an area of 400x300. The bottom row takes 20 + 4, leaving 276 rows, so tool
    // sits at (276 - 30) / 2 = 123. The left band takes 30 + 4, and with the border of 2 the rest
    // starts at x 36. The title takes 16 + 4 below y 2, giving 22, and the grid 10 + 4, giving 36.
    // The bar ends 4 + 2 before the right edge: 400 - 6 - 16 = 378.
    const Expected expected[] = {
        {"ok", "0,280 60x20"},     // the bottom row, fixed controls one spacing apart
        {"cancel", "64,280 60x20"},
        {"tool", "0,123 30x30"},   // the left band above the row, centred in it
        {"title", "36,2 50x16"},   // the top band inside the occupied border of 2
        {"g1", "36,22 40x10"},     // the grid below the top band
        {"g2", "81,22 40x10"},
        {"bar", "378,36 16x238"},  // the corner's right strip, 16 plus its spacing wide
        {"page", "36,36 342x238"}, // the overlay takes what is left
    };
    for (const Expected& e : expected)
    {
        const YControl* control = Find(window, e.name);
        // Has to stop the test on null, since Where reads through the pointer.
        ASSERT_NE(control, nullptr) << e.name;
        EXPECT_EQ(Where(control), e.where) << e.name;
    }
}

} // namespace definition_window_test
} // namespace corvale
