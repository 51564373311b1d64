#include "io/xml/YXMLNodeCompare.h"

#include "core/memory/YBlockPool.h"
#include "core/YException.h"
#include "core/numbers/YRandomGenerator.h"
#include "io/streams/YMemoryStream.h"
#include "io/YStreamTestHelpers.h"
#include "io/xml/YXMLNode.h"
#include "io/xml/YXMLWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace corvale;
using corvale::test::ExpectYException;

namespace
{

using corvale::test::Narrow;

// A one-line picture of a tree: name, "=value", "[attribute=value,...]", "{child,...}".
std::string Describe(const YXMLNode& element)
{
    std::string text = Narrow(element.GetName());
    if (element.HasValue())
        text += "=" + Narrow(element.GetValue().GetString());
    if (element.GetAttributeCount() > 0)
    {
        text += "[";
        for (const YXMLAttribute* attribute = element.GetFirstAttribute(); attribute != nullptr;
             attribute = attribute->GetNext())
        {
            text += Narrow(YString(attribute->GetName().GetName())) + "=" + Narrow(attribute->GetValue().GetString());
            if (attribute->GetNext() != nullptr)
                text += ",";
        }
        text += "]";
    }
    if (element.GetSubItemCount() > 0)
    {
        text += "{";
        for (const YXMLNode* child = element.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        {
            text += Describe(*child);
            if (child->GetNext() != nullptr)
                text += ",";
        }
        text += "}";
    }
    return text;
}

YXMLNode* Add(YXMLNode& parent, const char* name, const YVariant& value = YVariant())
{
    YXMLNode* child = parent.AddSubItem(name);
    child->SetValue(value);
    return child;
}

// A small preset: attributes on the root and on children, values of several types, nesting.
void BuildPreset(YXMLNode& root)
{
    root.SetName("Preset");
    root.SetAttribute("name", YVariant("Large Hall"));
    root.SetAttribute("version", YVariant(int32_t(3)));
    YXMLNode* parameters = Add(root, "Parameters");
    YXMLNode* decay = Add(*parameters, "Parameter", YVariant(2.5));
    decay->SetAttribute("id", YVariant("decay"));
    YXMLNode* mix = Add(*parameters, "Parameter", YVariant(0.35));
    mix->SetAttribute("id", YVariant("mix"));
    Add(root, "Info", YVariant("Bright and wide"));
}

int64_t OutstandingElements()
{
    return GetRecordPool<YXMLNode, kXMLNodeChunkBytes>().GetOutstandingCount();
}

int64_t OutstandingAttributes()
{
    return GetRecordPool<YXMLAttribute, kXMLAttributeChunkBytes>().GetOutstandingCount();
}

// Every test checks that the elements and attributes it made all went back to their pools.
class YXMLNodeCompareTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        elementsBefore = OutstandingElements();
        attributesBefore = OutstandingAttributes();
        stateBefore = YRandomGenerator::GetState();
    }
    void TearDown() override
    {
        EXPECT_EQ(OutstandingElements(), elementsBefore);
        EXPECT_EQ(OutstandingAttributes(), attributesBefore);
        YRandomGenerator::SetState(stateBefore);
    }

    int64_t elementsBefore = 0;
    int64_t attributesBefore = 0;
    uint64_t stateBefore = 0;
};

// --- Comparison ----------------------------------------------------------------------------------

TEST_F(YXMLNodeCompareTest, CompareTellsEqualAndDifferentTrees)
{
    struct Case
    {
        const char* what;
        std::function<void(YXMLNode&)> change;
        bool equal;
    };
    const Case cases[] = {
        {"unchanged", [](YXMLNode&) {}, true},
        {"attributes in another order",
         [](YXMLNode& root) {
             root.RemoveAttribute("name");
             root.SetAttribute("name", YVariant("Large Hall"));
         },
         true},
        {"names in another letter case and with accents", [](YXMLNode& root) { root.SetName(u"pr\u00C9set"); }, true},
        {"a number against its text",
         [](YXMLNode& root) { root.SetAttribute("version", YVariant("3")); },
         true},
        {"numbers within 1e-10",
         [](YXMLNode& root) { root.GetFirstSubItem()->GetFirstSubItem()->SetValue(YVariant(2.5 + 1e-12)); },
         true},
        {"one attribute value deep down",
         [](YXMLNode& root) { root.GetFirstSubItem()->GetLastSubItem()->SetAttribute("id", YVariant("wet")); },
         false},
        {"one value deep down",
         [](YXMLNode& root) { root.GetFirstSubItem()->GetFirstSubItem()->SetValue(YVariant(2.6)); },
         false},
        {"children in another order",
         [](YXMLNode& root) { root.AppendSubItem(root.GetFirstSubItem()); },
         false},
        {"an extra child", [](YXMLNode& root) { root.AddSubItem("Extra"); }, false},
        {"an extra attribute", [](YXMLNode& root) { root.SetAttribute("extra", YVariant(1)); }, false},
        {"another name", [](YXMLNode& root) { root.SetName("Program"); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        YXMLNode original;
        BuildPreset(original);
        YXMLNode changed;
        BuildPreset(changed);
        c.change(changed);
        EXPECT_EQ(CompareXMLNodes(original, changed) == 0, c.equal);
        EXPECT_EQ(CompareXMLNodes(changed, original) == 0, c.equal);
    }
}

TEST_F(YXMLNodeCompareTest, CompareAnswersOneForCountsAndMissingAttributesElseTheFirstDifference)
{
    YXMLNode first("e");
    first.SetAttribute("a", YVariant(1));
    YXMLNode second("e");
    second.SetAttribute("b", YVariant(1));
    EXPECT_EQ(CompareXMLNodes(first, second), 1);
    EXPECT_EQ(CompareXMLNodes(second, first), 1);

    second.RemoveAttribute("b");
    EXPECT_EQ(CompareXMLNodes(first, second), 1);
    EXPECT_EQ(CompareXMLNodes(second, first), 1);

    YXMLNode hall("Hall");
    YXMLNode room("Room");
    EXPECT_LT(CompareXMLNodes(hall, room), 0);
    EXPECT_GT(CompareXMLNodes(room, hall), 0);
}

TEST_F(YXMLNodeCompareTest, TreeEqualsItsCopyReadBackFromXMLText)
{
    YXMLNode original;
    BuildPreset(original);
    YMemoryStream memory;
    WriteXML(original, memory, false);
    memory.Seek(0, 0);
    YXMLNode loaded;
    YXMLNode::LoadFromStream(loaded, memory);
    EXPECT_EQ(CompareXMLNodes(original, loaded), 0);
    EXPECT_EQ(CompareXMLNodes(loaded, original), 0);
}

TEST_F(YXMLNodeCompareTest, CompareHandlesVeryDeepTrees)
{
    constexpr int kDepth = 200000;
    YXMLNode first("root");
    YXMLNode second("root");
    YXMLNode* left = &first;
    YXMLNode* right = &second;
    for (int i = 0; i < kDepth; ++i)
    {
        left = left->AddSubItem("level");
        right = right->AddSubItem("level");
    }
    EXPECT_EQ(CompareXMLNodes(first, second), 0);
    right->SetValue(YVariant(1));
    EXPECT_NE(CompareXMLNodes(first, second), 0);
}

// --- Random mixing -------------------------------------------------------------------------------

bool Bit16(uint64_t state)
{
    return ((state >> 16) & 1) != 0;
}

uint32_t Choice(uint64_t state)
{
    return static_cast<uint32_t>(state >> 16) & 7;
}

// The first generator state after which the next draws satisfy the wish; the draws handed to the
// wish are the states the generator will answer, in order.
uint64_t FindState(int drawCount, const std::function<bool(const std::vector<uint64_t>&)>& wish)
{
    for (uint64_t seed = 1; seed < (uint64_t(1) << 22); ++seed)
    {
        std::vector<uint64_t> draws;
        uint64_t state = seed;
        for (int i = 0; i < drawCount; ++i)
            draws.push_back(state = YRandomGenerator::Step(state));
        if (wish(draws))
            return seed;
    }
    ADD_FAILURE() << "no generator state gives the wanted draws";
    return 0;
}

// The state after that many draws from seed.
uint64_t StateAfter(uint64_t seed, int drawCount)
{
    for (int i = 0; i < drawCount; ++i)
        seed = YRandomGenerator::Step(seed);
    return seed;
}

TEST_F(YXMLNodeCompareTest, MixRandomFollowsTheDrawsForOneMatchedChild)
{
    struct Case
    {
        const char* what;
        bool recurse;
        int drawCount;
        std::function<bool(const std::vector<uint64_t>&)> wish;
        const char* target;
    };
    const Case cases[] = {
        {"choice 0 keeps the child", false, 2,
         [](const auto& d) { return !Bit16(d[0]) && Choice(d[1]) == 0; }, "root=x{a=t{t1}}"},
        {"choice 1 copies the other child", false, 2,
         [](const auto& d) { return !Bit16(d[0]) && Choice(d[1]) == 1; }, "root=x{A=o{o1=p[k=1]{deep}}}"},
        {"the root value is copied on bit 16", false, 2,
         [](const auto& d) { return Bit16(d[0]) && Choice(d[1]) == 0; }, "root=y{a=t{t1}}"},
        {"choice 2 without a same-named sibling and no recursion keeps it", false, 2,
         [](const auto& d) { return !Bit16(d[0]) && Choice(d[1]) == 2; }, "root=x{a=t{t1}}"},
        {"choice 6 without recursion keeps it", false, 2,
         [](const auto& d) { return !Bit16(d[0]) && Choice(d[1]) == 6; }, "root=x{a=t{t1}}"},
        // Inside: the value is copied, t1 has no match, o1 is added without its own children.
        {"choice 5 with recursion mixes the pair", true, 4,
         [](const auto& d) { return !Bit16(d[0]) && Choice(d[1]) == 5 && Bit16(d[2]) && Bit16(d[3]); },
         "root=x{a=o{t1,o1=p[k=1]}}"},
        {"choice 3 with recursion, nothing drawn inside", true, 4,
         [](const auto& d) { return !Bit16(d[0]) && Choice(d[1]) == 3 && !Bit16(d[2]) && !Bit16(d[3]); },
         "root=x{a=t{t1}}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        YXMLNode target("root");
        target.SetValue(YVariant("x"));
        Add(*Add(target, "a", YVariant("t")), "t1");
        YXMLNode other("root");
        other.SetValue(YVariant("y"));
        YXMLNode* o1 = Add(*Add(other, "A", YVariant("o")), "o1", YVariant("p"));
        o1->SetAttribute("k", YVariant(1));
        o1->AddSubItem("deep");

        const uint64_t seed = FindState(c.drawCount, c.wish);
        YRandomGenerator::SetState(seed);
        MixRandom(target, other, c.recurse);
        EXPECT_EQ(Describe(target), c.target);
        EXPECT_EQ(Describe(other), "root=y"); // the matched child is used up
        EXPECT_EQ(YRandomGenerator::GetState(), StateAfter(seed, c.drawCount));
    }
}

TEST_F(YXMLNodeCompareTest, MixRandomChoiceTwoWithSameNamedSiblingDeletesOrAppends)
{
    struct Case
    {
        bool deleteIt;
        const char* target;
    };
    const Case cases[] = {
        {true, "root{a=2,b}"},
        {false, "root{a=1,a=2,b,A=o{o1}}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        YXMLNode target("root");
        Add(target, "a", YVariant("1"));
        Add(target, "a", YVariant("2"));
        Add(target, "b");
        YXMLNode other("root");
        Add(*Add(other, "A", YVariant("o")), "o1");

        const uint64_t seed = FindState(3, [&](const auto& d) {
            return !Bit16(d[0]) && Choice(d[1]) == 2 && Bit16(d[2]) == c.deleteIt;
        });
        YRandomGenerator::SetState(seed);
        MixRandom(target, other, true);
        EXPECT_EQ(Describe(target), c.target);
        EXPECT_EQ(Describe(other), "root");
        // Later children named "a" find nothing left in other, so nothing more is drawn.
        EXPECT_EQ(YRandomGenerator::GetState(), StateAfter(seed, 3));
    }
}

TEST_F(YXMLNodeCompareTest, MixRandomAddsUnmatchedChildrenWithoutTheirChildrenAndSetsAttributes)
{
    YXMLNode target("root");
    target.SetAttribute("keep", YVariant(1));
    Add(target, "b");
    YXMLNode other("root");
    YXMLNode* only = Add(other, "only", YVariant("v"));
    only->SetAttribute("k", YVariant(1));
    Add(*only, "deep");
    Add(other, "skipped");
    other.SetAttribute("x", YVariant(1));
    other.SetAttribute("y", YVariant(2));
    other.SetAttribute("keep", YVariant(9));

    auto divisible = [](uint64_t state) { return static_cast<uint32_t>(state >> 16) % 3 == 0; };
    const uint64_t seed = FindState(6, [&](const auto& d) {
        return !Bit16(d[0]) && Bit16(d[1]) && !Bit16(d[2]) && divisible(d[3]) && !divisible(d[4]) && divisible(d[5]);
    });
    YRandomGenerator::SetState(seed);
    MixRandom(target, other, true);
    EXPECT_EQ(Describe(target), "root[keep=9,x=1]{b,only=v[k=1]}");
    // Children that matched nothing stay in other.
    EXPECT_EQ(Describe(other), "root[x=1,y=2,keep=9]{only=v[k=1]{deep},skipped}");
    EXPECT_EQ(YRandomGenerator::GetState(), StateAfter(seed, 6));
}

// A random tree of a few levels; the top-level children carry unique names.
void BuildRandomTree(YXMLNode& root, std::mt19937& random, const char* prefix)
{
    static const char* const kNames[] = {"p", "q", "r", "s"};
    std::function<void(YXMLNode&, int)> fill = [&](YXMLNode& element, int depth) {
        const int children = depth < 3 ? static_cast<int>(random() % 4) : 0;
        for (int i = 0; i < children; ++i)
        {
            YXMLNode* child = Add(element, kNames[random() % 4], YVariant(int32_t(random() % 5)));
            if (random() % 2)
                child->SetAttribute(kNames[random() % 4], YVariant(int32_t(random() % 3)));
            fill(*child, depth + 1);
        }
    };
    for (int i = 0; i < 8; ++i)
    {
        const std::string name = std::string(prefix) + std::to_string(random() % 16);
        if (root.FindSubItem(name.c_str()) != nullptr)
            continue;
        fill(*Add(root, name.c_str(), YVariant(int32_t(i))), 1);
    }
    root.SetAttribute("z", YVariant(int32_t(random() % 3)));
}

TEST_F(YXMLNodeCompareTest, MixRandomRepeatsForTheSameStateAndUsesUpMatchedChildren)
{
    for (uint32_t round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        YXMLNode targets[2];
        YXMLNode others[2];
        for (int copy = 0; copy < 2; ++copy)
        {
            std::mt19937 random(round);
            BuildRandomTree(targets[copy], random, "n");
            BuildRandomTree(others[copy], random, "n");
        }
        std::set<std::string> targetNames;
        for (const YXMLNode* child = targets[0].GetFirstSubItem(); child != nullptr; child = child->GetNext())
            targetNames.insert(Narrow(child->GetName()));

        const uint64_t seed = 0x123456789ULL * (round + 1);
        for (int copy = 0; copy < 2; ++copy)
        {
            YRandomGenerator::SetState(seed);
            MixRandom(targets[copy], others[copy], round % 2 == 0);
        }
        EXPECT_EQ(CompareXMLNodes(targets[0], targets[1]), 0);
        EXPECT_EQ(Describe(targets[0]), Describe(targets[1]));
        EXPECT_EQ(Describe(others[0]), Describe(others[1]));
        for (const YXMLNode* child = others[0].GetFirstSubItem(); child != nullptr; child = child->GetNext())
            EXPECT_EQ(targetNames.count(Narrow(child->GetName())), 0u) << Narrow(child->GetName());
    }
}

TEST_F(YXMLNodeCompareTest, MixRandomRefusesOverlappingTrees)
{
    YXMLNode root;
    BuildPreset(root);
    const std::string before = Describe(root);
    const char* message = "An element tree cannot be mixed with itself or a part of itself.";
    ExpectYException([&] { MixRandom(root, root, true); }, message, kErrorInvalidArgument);
    ExpectYException([&] { MixRandom(root, *root.GetFirstSubItem(), true); }, message, kErrorInvalidArgument);
    ExpectYException([&] { MixRandom(*root.GetFirstSubItem()->GetFirstSubItem(), root, false); }, message,
                     kErrorInvalidArgument);
    EXPECT_EQ(Describe(root), before);
}

// --- Sorting -------------------------------------------------------------------------------------

TEST_F(YXMLNodeCompareTest, SortIsStableAscendingAndMovesOnlyLinks)
{
    YXMLNode root("list");
    const char16_t* const keys[] = {u"b", u"A", nullptr, u"\u00E9", u"a", u"E", u""};
    std::vector<YXMLNode*> made;
    for (int i = 0; i < 7; ++i)
    {
        YXMLNode* child = Add(root, ("n" + std::to_string(i)).c_str());
        if (keys[i] != nullptr)
            child->SetAttribute("name", YVariant(keys[i]));
        made.push_back(child);
    }
    SortSubItems(root, "name");

    // Missing and empty keys first, then A and a in their old order, b, and é and E (equal
    // without accents and case) in their old order.
    const std::vector<int> expected = {2, 6, 1, 4, 0, 3, 5};
    std::vector<YXMLNode*> forward;
    for (YXMLNode* child = root.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        EXPECT_EQ(child->GetParent(), &root);
        forward.push_back(child);
    }
    std::vector<YXMLNode*> backward;
    for (YXMLNode* child = root.GetLastSubItem(); child != nullptr; child = child->GetPrevious())
        backward.insert(backward.begin(), child);
    ASSERT_EQ(forward.size(), expected.size());
    EXPECT_EQ(backward, forward);
    EXPECT_EQ(root.GetSubItemCount(), 7);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(forward[i], made[static_cast<size_t>(expected[i])]) << i;
}

TEST_F(YXMLNodeCompareTest, SortByAttributeOrdersTheExampleKeys)
{
    YXMLNode root("list");
    for (const char* key : {"b", "A", "a"})
        Add(root, "item")->SetAttribute("key", YVariant(key));
    SortByAttribute(root.GetSubItems(), "key");
    EXPECT_EQ(Describe(root), "list{item[key=A],item[key=a],item[key=b]}");

    YXMLNode single("list");
    Add(single, "item")->SetAttribute("key", YVariant("z"));
    SortSubItems(single, "key");
    EXPECT_EQ(Describe(single), "list{item[key=z]}");
    YXMLNode empty("list");
    SortSubItems(empty, "key");
    EXPECT_EQ(empty.GetSubItemCount(), 0);
}

} // namespace
