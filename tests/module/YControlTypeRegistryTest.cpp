#include "module/YControlTypeRegistry.h"

#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <string>

namespace corvale
{
namespace control_type_registry_test
{

struct NamedFactory : YControlTypeFactory
{
    explicit NamedFactory(const char* name) : YControlTypeFactory(YString(name)) {}
};

TEST(YControlTypeRegistryTest, TypeNameHashPicksTheBuckets)
{
    // The one-at-a-time steps with A to Z folded, times 9, exclusive-or with >> 11.
    struct Case
    {
        const char* name;
        uint32_t elementBucket;
        uint32_t valueBucket;
    };
    const Case cases[] = {{"button", 29, 5}, {"BUTTON", 29, 5}, {"panel", 5, 5}, {"knob", 18, 2},
                          {"left", 0, 0},    {"grid", 17, 1},   {"a", 2, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint32_t hash = YControlTypeRegistry::TypeNameHash(c.name);
        EXPECT_EQ(hash % 32, c.elementBucket);
        EXPECT_EQ(hash % 8, c.valueBucket);
    }
}

TEST(YControlTypeRegistryTest, FindsEveryNameOfACrowdedBucketWithoutRegardToCase)
{
    // Names that all fall into element bucket 5, registered out of order; every bucket size from
    // 1 to 12 is searched for each of its names and for names it does not hold.
    const char* const crowd[] = {"t340", "t23", "t292", "t115", "t184", "t128", "t265", "t152",
                                 "t308", "t183", "t228", "t270"};
    YControlTypeRegistry registry;
    for (int count = 0; count < 12; ++count)
    {
        registry.RegisterElementType(new NamedFactory(crowd[count]));
        for (int i = 0; i <= count; ++i)
        {
            std::string upper = crowd[i];
            upper[0] = 'T';
            SCOPED_TRACE(upper);
            YControlTypeFactory* found = registry.FindElementType(upper.c_str());
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->GetTypeName(), crowd[i]);
        }
        EXPECT_EQ(registry.FindElementType("panel"), nullptr); // same bucket, not registered
        EXPECT_EQ(registry.FindElementType("t1"), nullptr);
    }
}

TEST(YControlTypeRegistryTest, FindLooksUpTheElementNameAndKeepsValueTypesApart)
{
    YControlTypeRegistry registry;
    auto* button = new NamedFactory("Button");
    auto* number = new NamedFactory("number");
    registry.RegisterElementType(button);
    registry.RegisterValueType(number);

    YXMLNode lower("button");
    YXMLNode mixed("bUtToN");
    YXMLNode unknown("buttons");
    EXPECT_EQ(registry.Find(lower), button);
    EXPECT_EQ(registry.Find(mixed), button);
    EXPECT_EQ(registry.Find(unknown), nullptr);
    EXPECT_EQ(registry.FindValueType("NUMBER"), number);
    EXPECT_EQ(registry.FindElementType("number"), nullptr);
    EXPECT_EQ(registry.FindValueType("button"), nullptr);
}

} // namespace control_type_registry_test
} // namespace corvale
