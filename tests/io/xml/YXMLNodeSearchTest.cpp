#include "io/xml/YXMLNode.h"
#include "io/YStreamTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvale;

namespace
{

using corvale::test::Narrow;

// A keyword filter stand-in: accepts texts holding the keyword (every text when it is empty)
// and records the texts it was asked about.
struct KeywordFilter
{
    std::string keyword;
    mutable std::vector<std::string> seen;

    bool Matches(const YString& text) const
    {
        seen.push_back(Narrow(text));
        return Narrow(text).find(keyword) != std::string::npos;
    }
};

YXMLNode* AddPreset(YXMLNode* parent, const char* name, const char* info)
{
    YXMLNode* preset = parent->AddSubItem("preset");
    if (name != nullptr)
        preset->SetAttribute("name", YVariant(name));
    if (info != nullptr)
        preset->SetAttribute("info", YVariant(info));
    return preset;
}

TEST(YXMLNodeSearchTest, CountMatchingSubItemsSearchesEveryDepth)
{
    YXMLNode index("index");
    AddPreset(&index, "Bass Hall", "warm");
    YXMLNode* folder = index.AddSubItem("folder");
    YXMLNode* nested = AddPreset(folder, "Room", "bass heavy");
    AddPreset(nested, "Inner bass", nullptr);
    AddPreset(folder->AddSubItem("Folder"), "Plate", "bright");
    AddPreset(&index, nullptr, nullptr);

    const KeywordFilter everything{"", {}};
    EXPECT_EQ(index.CountMatchingSubItems("PRESET", "name", "info", everything), 5);
    EXPECT_EQ(everything.seen,
              (std::vector<std::string>{"Bass Hall warm", "Room bass heavy", "Inner bass ", "Plate bright", " "}));

    const KeywordFilter bass{"bass", {}};
    EXPECT_EQ(index.CountMatchingSubItems("preset", "name", "info", bass), 2);
    EXPECT_EQ(folder->CountMatchingSubItems("preset", "name", "info", bass), 2);
    EXPECT_EQ(nested->CountMatchingSubItems("preset", "name", "info", everything), 1);
    EXPECT_EQ(index.CountMatchingSubItems("folder", "name", "info", everything), 2);
}

TEST(YXMLNodeSearchTest, PrefixIterationAcceptsLongerNames)
{
    YXMLNode library("library");
    for (const char* name : {"resource", "res", "Resources", "other", "RESOURCE"})
        library.AddSubItem(name);

    std::vector<std::string> visited;
    YXMLSubItemIterator iterator(library, "resource");
    while (iterator.NextWithPrefix())
        visited.push_back(Narrow(iterator.GetCurrent()->GetName()));
    EXPECT_EQ(visited, (std::vector<std::string>{"resource", "Resources", "RESOURCE"}));
    EXPECT_FALSE(iterator.NextWithPrefix());

    YXMLNode empty("empty");
    YXMLSubItemIterator none(empty, "resource");
    EXPECT_FALSE(none.NextWithPrefix());
}

} // namespace
