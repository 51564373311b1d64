#include "io/xml/YXMLNode.h"

#include "core/memory/YBlockPool.h"
#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/YStreamTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace xml_node_test
{

using namespace corvale;
using corvale::test::ExpectYException;

namespace
{

using corvale::test::Narrow;

std::vector<std::string> ChildNames(const YXMLNode& element)
{
    std::vector<std::string> names;
    for (const YXMLNode* child = element.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        names.push_back(Narrow(child->GetName()));
    return names;
}

std::vector<std::string> AttributeNames(const YXMLNode& element)
{
    std::vector<std::string> names;
    for (const YXMLAttribute* attribute = element.GetFirstAttribute(); attribute != nullptr;
         attribute = attribute->GetNext())
        names.push_back(Narrow(YString(attribute->GetName().GetName())));
    return names;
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
class YXMLNodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        elementsBefore = OutstandingElements();
        attributesBefore = OutstandingAttributes();
    }
    void TearDown() override
    {
        root.Reset();
        EXPECT_EQ(OutstandingElements(), elementsBefore);
        EXPECT_EQ(OutstandingAttributes(), attributesBefore);
    }

    YXMLNode root{"root"};
    int64_t elementsBefore = 0;
    int64_t attributesBefore = 0;
};

TEST_F(YXMLNodeTest, AttributeCacheIsEmptiedByAMiss)
{
    root.SetAttribute("gain", YVariant(int32_t(3)));
    ASSERT_TRUE(root.HasAttribute("Gain"));
    EXPECT_EQ(root.GetFoundAttribute().GetInt(), 3);
    EXPECT_FALSE(root.HasAttribute("mix"));
    ExpectYException([&] { root.GetFoundAttribute(); },
                     "There is no attribute in the cache. Previous call to HasAttribute probably did not succeed.", 0);

    // Removing the cached attribute empties the cache as well.
    ASSERT_TRUE(root.HasAttribute("gain"));
    EXPECT_TRUE(root.RemoveAttribute("GAIN"));
    EXPECT_FALSE(root.RemoveAttribute("gain"));
    ExpectYException([&] { root.GetFoundAttribute(); },
                     "There is no attribute in the cache. Previous call to HasAttribute probably did not succeed.", 0);
}

TEST_F(YXMLNodeTest, SetAttributeOnAnExistingNameKeepsItsPlace)
{
    root.SetAttribute("Gain", YVariant(int32_t(1)));
    root.SetAttribute("Mix", YVariant(int32_t(2)));
    YVariant& stored = root.SetAttribute("GAIN", YVariant("loud"));
    EXPECT_EQ(Narrow(stored.GetString()), "loud");
    EXPECT_EQ(root.GetAttributeCount(), 2);
    EXPECT_EQ(AttributeNames(root), (std::vector<std::string>{"Gain", "Mix"}));
    EXPECT_EQ(Narrow(root.GetAttributeString("gain", YString("none"))), "loud");
    EXPECT_EQ(Narrow(root.GetAttributeString("width", YString("none"))), "none");
}

TEST_F(YXMLNodeTest, RequiredLookupsNameWhatIsMissing)
{
    root.AddSubItem("present")->SetAttribute("a", YVariant(int32_t(1)));
    EXPECT_EQ(root.GetRequiredSubItem("PRESENT")->GetRequiredAttribute("A").GetInt(), 1);
    ExpectYException([&] { root.GetRequiredAttribute("level"); }, "Could not find required attribute (level).", 0);
    ExpectYException([&] { root.GetRequiredSubItem("band"); }, "Could not find required subitem (band).", 0);
    EXPECT_FALSE(root.HasSubItem("band"));
    ExpectYException([&] { root.GetFoundSubItem(); },
                     "There is no subitem in the cache. Previous call to HasSubItem probably did not succeed.", 0);
}

TEST_F(YXMLNodeTest, GetOrAddSubItemAddsOnlyOnce)
{
    YXMLNode* first = root.GetOrAddSubItem("band");
    YXMLNode* second = root.GetOrAddSubItem("Band");
    EXPECT_EQ(first, second);
    EXPECT_EQ(root.GetSubItemCount(), 1);
    EXPECT_EQ(first->GetParent(), &root);
    EXPECT_FALSE(first->HasValue());
    EXPECT_EQ(first->GetValue().GetType(), YVariantType::String);
}

TEST_F(YXMLNodeTest, ElementNamesIgnoreCaseAndAccents)
{
    root.AddSubItem(u"Réverb");
    EXPECT_NE(root.FindSubItem("REVERB"), nullptr);
    EXPECT_NE(root.FindSubItem(u"rèverb"), nullptr);
    EXPECT_EQ(root.FindSubItem("reverbs"), nullptr);
}

TEST_F(YXMLNodeTest, MergeSetsAttributesAndAppendsChildren)
{
    root.SetAttribute("a", YVariant(int32_t(2)));
    root.SetAttribute("b", YVariant(int32_t(3)));
    root.AddSubItem("old");
    YXMLNode other("other");
    other.SetAttribute("a", YVariant(int32_t(1)));
    other.AddSubItem("new")->AddSubItem("inner");
    other.SetValue(YVariant("ignored"));

    root.Merge(other);
    EXPECT_EQ(AttributeNames(root), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(root.GetRequiredAttribute("a").GetInt(), 1);
    EXPECT_EQ(root.GetRequiredAttribute("b").GetInt(), 3);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"old", "new"}));
    EXPECT_EQ(Narrow(root.GetName()), "root");
    EXPECT_FALSE(root.HasValue());
    // The children are copies: the source keeps its own.
    EXPECT_NE(root.FindSubItem("new"), other.FindSubItem("new"));
    EXPECT_EQ(root.FindSubItem("new")->GetSubItemCount(), 1);

    // Merging an element into itself doubles its children and terminates.
    root.Merge(root);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"old", "new", "old", "new"}));
}

TEST_F(YXMLNodeTest, CopyFromMakesAnIndependentDeepCopy)
{
    YXMLNode source("preset");
    source.SetValue(YVariant(2.5));
    source.SetAttribute("name", YVariant("Hall"));
    YXMLNode* band = source.AddSubItem("band");
    band->SetAttribute("freq", YVariant(int32_t(440)));
    band->AddSubItem("point")->SetValue(YVariant(int32_t(7)));

    root.SetAttribute("stale", YVariant(int32_t(1)));
    root.AddSubItem("stale");
    root.DocumentFlags = YXMLNode::kDocumentFlag1;
    root.CopyFrom(source);

    EXPECT_EQ(Narrow(root.GetName()), "preset");
    EXPECT_EQ(root.GetValue().GetDouble(), 2.5);
    EXPECT_EQ(AttributeNames(root), (std::vector<std::string>{"name"}));
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"band"}));
    EXPECT_EQ(root.DocumentFlags, 0);
    YXMLNode* copiedBand = root.GetRequiredSubItem("band");
    EXPECT_EQ(copiedBand->GetParent(), &root);
    EXPECT_EQ(copiedBand->GetRequiredSubItem("point")->GetParent(), copiedBand);
    EXPECT_EQ(copiedBand->GetRequiredSubItem("point")->GetValue().GetInt(), 7);
    band->SetAttribute("freq", YVariant(int32_t(1000)));
    EXPECT_EQ(copiedBand->GetRequiredAttribute("freq").GetInt(), 440);

    // Copying from an own descendant takes its contents before the old ones go.
    root.CopyFrom(*copiedBand);
    EXPECT_EQ(Narrow(root.GetName()), "band");
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"point"}));
    EXPECT_EQ(root.GetRequiredAttribute("freq").GetInt(), 440);
}

TEST_F(YXMLNodeTest, ResetKeepsTheNameAndClearKeepsValueAndAttributes)
{
    root.SetValue(YVariant(int32_t(5)));
    root.SetAttribute("a", YVariant(int32_t(1)));
    root.AddSubItem("child");
    root.DocumentFlags = YXMLNode::kDocumentFlag1 | YXMLNode::kDocumentFlag2;

    root.Clear();
    EXPECT_EQ(root.GetSubItemCount(), 0);
    EXPECT_EQ(root.GetAttributeCount(), 1);
    EXPECT_TRUE(root.HasValue());

    root.AddSubItem("child");
    root.Reset();
    EXPECT_EQ(Narrow(root.GetName()), "root");
    EXPECT_EQ(root.GetSubItemCount(), 0);
    EXPECT_EQ(root.GetAttributeCount(), 0);
    EXPECT_FALSE(root.HasValue());
    EXPECT_EQ(root.DocumentFlags, 0);
}

TEST_F(YXMLNodeTest, HasSubItemRecursiveFindsTheFirstInDocumentOrder)
{
    YXMLNode* a = root.AddSubItem("a");
    YXMLNode* deep = a->AddSubItem("x1")->AddSubItem("target");
    YXMLNode* later = root.AddSubItem("target");

    ASSERT_TRUE(root.HasSubItemRecursive("TARGET"));
    EXPECT_EQ(root.GetFoundSubItem(), deep);
    EXPECT_EQ(a->GetFoundSubItem(), deep);
    EXPECT_FALSE(root.HasSubItemRecursive("missing"));
    ExpectYException([&] { root.GetFoundSubItem(); },
                     "There is no subitem in the cache. Previous call to HasSubItem probably did not succeed.", 0);

    // Deleting the element that ancestors cached empties their caches.
    ASSERT_TRUE(root.HasSubItemRecursive("target"));
    deep->GetParent()->Delete();
    EXPECT_THROW(root.GetFoundSubItem(), YException);
    EXPECT_THROW(a->GetFoundSubItem(), YException);
    ASSERT_TRUE(root.HasSubItemRecursive("target"));
    EXPECT_EQ(root.GetFoundSubItem(), later);

    // So does emptying an element between the two.
    YXMLNode* inner = a->AddSubItem("x2")->AddSubItem("target");
    ASSERT_TRUE(root.HasSubItemRecursive("target"));
    EXPECT_EQ(root.GetFoundSubItem(), inner);
    a->FreeSubItems();
    EXPECT_THROW(root.GetFoundSubItem(), YException);
}

TEST_F(YXMLNodeTest, RemoveSubItemsDeletesEveryMatchAndTheCachedOne)
{
    root.AddSubItem("band")->AddSubItem("point");
    root.AddSubItem("keep");
    root.AddSubItem("BAND");
    ASSERT_TRUE(root.HasSubItem("band"));
    root.RemoveSubItems("band");
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"keep"}));
    EXPECT_THROW(root.GetFoundSubItem(), YException);

    YXMLNode* keep = root.FindSubItem("keep");
    root.RemoveSubItem(keep, true);
    EXPECT_EQ(root.GetSubItemCount(), 0);
    EXPECT_EQ(keep->GetParent(), nullptr);
    keep->Delete();
}

TEST_F(YXMLNodeTest, LookupsByAttributeAndValue)
{
    for (int32_t i = 0; i < 3; ++i)
    {
        YXMLNode* band = root.AddSubItem("band");
        band->SetAttribute("index", YVariant(i));
        band->SetValue(YVariant(YString::FromInteger(i * 10)));
    }
    YXMLNode* second = root.FindSubItemByAttribute("band", "index", YVariant(int64_t(1)));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetValue().GetInt(), 10);
    EXPECT_EQ(root.FindSubItemByAttribute("band", "index", YVariant(int32_t(9))), nullptr);
    EXPECT_EQ(root.FindSubItemByValue("band", YString("20")), second->GetNext());
    EXPECT_EQ(root.FindSubItemByValue("band", YString("5")), nullptr);

    EXPECT_EQ(root.GetOrAddSubItemWithAttribute("band", "index", YVariant(int32_t(2))), second->GetNext());
    YXMLNode* added = root.GetOrAddSubItemWithAttribute("band", "index", YVariant(int32_t(7)));
    EXPECT_EQ(root.GetSubItemCount(), 4);
    EXPECT_EQ(added->GetRequiredAttribute("index").GetInt(), 7);
}

TEST_F(YXMLNodeTest, GetValueDataModes)
{
    const uint8_t value[4] = {1, 2, 3, 4};
    root.SetValueData(value, 4, false);

    uint8_t block[8];
    std::memset(block, 0xEE, sizeof(block));
    ExpectYException([&] { root.GetValueData(block, 8, true, 0); }, "Value doesn't have correct format.", 0);

    std::memset(block, 0xEE, sizeof(block));
    EXPECT_EQ(root.GetValueData(block, 8, true, 1), 4);
    EXPECT_EQ(std::vector<uint8_t>(block, block + 8), (std::vector<uint8_t>{1, 2, 3, 4, 0xEE, 0xEE, 0xEE, 0xEE}));

    std::memset(block, 0xEE, sizeof(block));
    EXPECT_EQ(root.GetValueData(block, 8, true, 2), 4);
    EXPECT_EQ(std::vector<uint8_t>(block, block + 8), (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0, 0}));

    EXPECT_EQ(root.GetValueData(block, 4, true, 0), 4);

    // A number has no bytes: mode 0 reports it, the others zero the block.
    root.SetValue(YVariant(int32_t(5)));
    ExpectYException([&] { root.GetValueData(block, 8, true, 0); }, "Not a buffer variant.", 0);
    std::memset(block, 0xEE, sizeof(block));
    EXPECT_EQ(root.GetValueData(block, 8, true, 1), 0);
    EXPECT_EQ(std::vector<uint8_t>(block, block + 8), std::vector<uint8_t>(8, 0));

    // No value at all: nothing in mode 0, zeros in modes 1 and 2.
    root.SetValue(YVariant());
    std::memset(block, 0xEE, sizeof(block));
    EXPECT_EQ(root.GetValueData(block, 8, true, 0), 0);
    EXPECT_EQ(block[0], 0xEE);
    EXPECT_EQ(root.GetValueData(block, 8, true, 2), 0);
    EXPECT_EQ(std::vector<uint8_t>(block, block + 8), std::vector<uint8_t>(8, 0));
}

TEST_F(YXMLNodeTest, CompressedValueDataComesBackInflated)
{
    std::vector<uint8_t> bytes(5000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i % 7);
    root.SetValueData(bytes.data(), static_cast<int64_t>(bytes.size()), true);
    EXPECT_TRUE(root.GetValue().IsStoredCompressed());

    std::vector<uint8_t> out(bytes.size());
    EXPECT_EQ(root.GetValueData(out.data(), static_cast<int64_t>(out.size()), true, 0), 5000);
    EXPECT_EQ(out, bytes);

    YMemoryStream stream;
    root.CopyValueToStream(stream, true);
    EXPECT_EQ(stream.GetPosition(), 0);
    ASSERT_EQ(stream.GetSize(), 5000);
    EXPECT_EQ(std::memcmp(stream.GetData(), bytes.data(), bytes.size()), 0);

    YMemoryStream nothing;
    root.SetValue(YVariant());
    root.CopyValueToStream(nothing, true);
    EXPECT_EQ(nothing.GetSize(), 0);
}

TEST_F(YXMLNodeTest, IteratorsVisitInDocumentOrder)
{
    YXMLNode* a = root.AddSubItem("A");
    a->AddSubItem("A1");
    root.AddSubItem("B")->SetAttribute("x", YVariant(int32_t(1)));
    root.AddSubItem("a");

    std::vector<std::string> visited;
    YXMLTreeIterator tree(root);
    while (tree.Next())
        visited.push_back(Narrow(tree.GetCurrent()->GetName()));
    EXPECT_EQ(visited, (std::vector<std::string>{"root", "A", "A1", "B", "a"}));
    EXPECT_FALSE(tree.Next());
    EXPECT_EQ(tree.GetCurrent(), nullptr);

    std::vector<YXMLNode*> matches;
    YXMLSubItemIterator children(root, "a");
    while (children.Next())
        matches.push_back(children.GetCurrent());
    EXPECT_EQ(matches, (std::vector<YXMLNode*>{a, root.GetLastSubItem()}));
    EXPECT_FALSE(children.Next());
}

TEST_F(YXMLNodeTest, CountSubItemsRecursiveCountsInsideMatches)
{
    YXMLNode* p = root.AddSubItem("p");
    p->AddSubItem("P")->AddSubItem("p");
    root.AddSubItem("q")->AddSubItem("p");
    EXPECT_EQ(root.CountSubItemsRecursive("p"), 4);
    EXPECT_EQ(p->CountSubItemsRecursive("p"), 2);
    EXPECT_EQ(root.CountSubItemsRecursive("root"), 0);
}

TEST_F(YXMLNodeTest, VeryDeepTreesCopyAndFreeWithoutRecursion)
{
    // Far deeper than any call stack would allow for one frame per level.
    constexpr int32_t kDepth = 200000;
    YXMLNode* element = &root;
    for (int32_t i = 0; i < kDepth; ++i)
        element = element->AddSubItem("level");
    element->SetValue(YVariant("bottom"));

    YXMLNode copy;
    copy.CopyFrom(root);
    EXPECT_EQ(copy.CountSubItemsRecursive("level"), kDepth);
    ASSERT_TRUE(copy.HasSubItemRecursive("missing") == false);
    copy.Reset();
    root.FreeSubItems();
    EXPECT_EQ(root.GetSubItemCount(), 0);
}

TEST_F(YXMLNodeTest, SwapContentsExchangesEverythingButTheLinks)
{
    YXMLNode* child = root.AddSubItem("child");
    child->SetAttribute("a", YVariant(int32_t(1)));
    child->AddSubItem("grandchild");
    YXMLNode other("other");
    other.AddSubItem("x");
    other.SetValue(YVariant(int32_t(9)));

    child->SwapContents(other);
    EXPECT_EQ(Narrow(child->GetName()), "other");
    EXPECT_EQ(child->GetParent(), &root);
    EXPECT_EQ(child->GetValue().GetInt(), 9);
    EXPECT_EQ(child->GetAttributeCount(), 0);
    EXPECT_EQ(child->GetFirstSubItem()->GetParent(), child);
    EXPECT_EQ(Narrow(other.GetName()), "child");
    EXPECT_EQ(other.GetFirstSubItem()->GetParent(), &other);
    EXPECT_EQ(other.GetAttributeCount(), 1);
}

struct CountedAttachment : YXMLAttachment
{
    explicit CountedAttachment(int& counter) : deletions(counter) {}
    ~CountedAttachment() override { ++deletions; }
    int& deletions;
};

TEST_F(YXMLNodeTest, OwnedAttachmentsAreDeletedWithTheirHolder)
{
    int deletions = 0;
    CountedAttachment kept(deletions);
    {
        YXMLNode holder("holder");
        holder.SetAttachment(new CountedAttachment(deletions), true);
        holder.AddSubItem("child")->SetAttachment(new CountedAttachment(deletions), true);
        holder.GetSubItems().SetAttached(new CountedAttachment(deletions), true);
        holder.AddSubItem("borrowing")->SetAttachment(&kept, false);
    }
    EXPECT_EQ(deletions, 3);
}

} // namespace

} // namespace xml_node_test
