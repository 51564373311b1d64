#include "core/threads/YCriticalSection.h"
#include "core/values/YValueText.h"
#include "plugin/parameters/YNumberProperty.h"
#include "plugin/parameters/YParameter.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace delegating_number_property_test
{
namespace
{

std::u16string U(const YString& text) { return text.ToU16String(); }

// A linked parameter whose texts ask the linked property again, as a parameter link's target
// that shows its source does.
class EchoParameter final : public YParameter
{
public:
    YString NormalizedToText(double normalized) const override
    {
        YString text("[");
        text.Append(property->FormatNormalized(normalized).GetRef());
        text.Append("]");
        return text;
    }
    double TextToNormalized(const YString& text) const override { return property->ParseNormalized(text) + 0.25; }

    const YDelegatingNumberProperty* property = nullptr;
};

class Link final : public YLinkedPercentSource
{
public:
    YParameter* GetLinkedParameter() override { return parameter; }
    YLockable* GetLock() override { return &lock; }

    YParameter* parameter = nullptr;
    YCriticalSection lock;
};

TEST(YDelegatingNumberPropertyTest, TextsComeFromTheLinkedParameterWithoutRecursing)
{
    YDelegatingNumberProperty property;
    property.SetRange(0.0, 1.0);
    property.Write(0.5);
    EXPECT_EQ(U(property.GetText()), U(FormatPercent(0.5)));
    EXPECT_DOUBLE_EQ(property.ParseNormalized("25"), 0.25);

    EchoParameter echo;
    echo.property = &property;
    Link link;
    link.parameter = &echo;
    property.SetSource(&link);
    // The nested request made while the text is built answers an empty text.
    EXPECT_EQ(U(property.FormatNormalized(0.5)), u"[]");
    EXPECT_DOUBLE_EQ(property.ParseNormalized("25"), 0.25);
    EXPECT_TRUE(property.SetText("anything"));
    EXPECT_DOUBLE_EQ(property.Get(), 0.25);
    // The flag is cleared again after every text.
    EXPECT_EQ(U(property.FormatNormalized(0.75)), u"[]");
}

} // namespace
} // namespace delegating_number_property_test
} // namespace corvale
