#include "io/store/YStoreKeys.h"

#include "core/maps/YHashedName.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace corvale
{
namespace
{

// Every sparse store writes an attribute that owns its key: keys built for the call (and freed
// right after) stay readable in the document.
TEST(YStoreKeysTest, WrittenAttributesOwnKeysBuiltForTheCall)
{
    YXMLNode root(u"Settings");
    YStoreContext context(YStoreContext::kStoring, &root);
    double number = 2.5;
    int32_t integer = 7;
    YString text("text");
    bool flag = true;
    const auto stored = [&](const char* kind, const auto& store) {
        // Long enough to live on the heap, and gone before the document is read.
        auto key = std::make_unique<std::string>(std::string("ABuiltKeyOfTheKind") + kind);
        store(key->c_str());
        key->assign(key->size(), '#');
        key.reset();
    };
    stored("Double", [&](const char* key) { StoreSparseDouble(context, key, number, 0.0); });
    stored("Int", [&](const char* key) { StoreSparseInt(context, key, integer, 0); });
    stored("Text", [&](const char* key) { StoreSparseText(context, key, text, YString()); });
    stored("Flag", [&](const char* key) { StoreSparseFlag(context, key, flag, false); });

    ASSERT_EQ(root.GetAttributeCount(), 4);
    EXPECT_EQ(root.FindAttribute(YHashedName("ABuiltKeyOfTheKindDouble"))->GetValue().GetDouble(), 2.5);
    EXPECT_EQ(root.FindAttribute(YHashedName("ABuiltKeyOfTheKindInt"))->GetValue().GetInt(), 7);
    EXPECT_NE(root.FindAttribute(YHashedName("ABuiltKeyOfTheKindText")), nullptr);
    EXPECT_NE(root.FindAttribute(YHashedName("ABuiltKeyOfTheKindFlag")), nullptr);
}

} // namespace
} // namespace corvale
