#include "dsp/meters/YMeterElement.h"

#include "dsp/meters/YMeterItem.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvale
{
namespace meter_element_test
{

// A data object with a setting of its own ("Floor") and a switch for its menu entries.
struct SettingsSource : YMeterProcessor
{
    bool HasSourceSettings(const YStoreContext&) const override { return hasSettings; }
    void StoreSourceSettings(YStoreContext& context) override
    {
        StoreSparseInt(context, "Floor", floor, -40);
    }
    bool OffersMenuEntries() const noexcept override { return offersEntries; }

    bool hasSettings = true;
    bool offersEntries = true;
    int32_t floor = -40;
};

struct RecordedEntries : YMeterMenuEntries
{
    void Add(const YMeterMenuEntry& entry) override { entries.push_back(entry); }
    std::vector<YMeterMenuEntry> entries;
};

TEST(YMeterElementTest, TheDataSourcesSettingsGoUnderSourceAndDisplayMaximumOnlyWhenChanged)
{
    SettingsSource data;
    YMeterSource view(YString("Input"));
    view.dataSource = &data;

    // At the defaults: an empty "Source" child and no "DisplayMaximum".
    YXMLNode plain("InputM");
    YStoreContext storePlain(YStoreContext::kStoring, &plain);
    view.Store(storePlain);
    EXPECT_EQ(FindStoredValue(&plain, "DisplayMaximum"), nullptr);
    YXMLNode* source = plain.FindSubItem(YString::Literal("Source").GetRef());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(FindStoredValue(source, "Floor"), nullptr);

    data.floor = -60;
    view.displayMaximum = true;
    YXMLNode changed("InputM");
    YStoreContext storeChanged(YStoreContext::kStoring, &changed);
    view.Store(storeChanged);
    ASSERT_NE(FindStoredValue(&changed, "DisplayMaximum"), nullptr);
    EXPECT_TRUE(FindStoredValue(&changed, "DisplayMaximum")->GetBool());
    source = changed.FindSubItem(YString::Literal("Source").GetRef());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(FindStoredValue(source, "Floor")->GetInt(), -60);

    // Loading takes both back; a node without them restores the defaults.
    data.floor = 0;
    view.displayMaximum = false;
    YStoreContext loadChanged(0, &changed);
    view.Store(loadChanged);
    EXPECT_EQ(data.floor, -60);
    EXPECT_TRUE(view.displayMaximum);
    YStoreContext loadPlain(0, &plain);
    view.Store(loadPlain);
    EXPECT_EQ(data.floor, -40);
    EXPECT_FALSE(view.displayMaximum);

    // A data source without settings of its own gets no "Source" element; nor does a view
    // without a data source.
    data.hasSettings = false;
    YXMLNode none("InputM");
    YStoreContext storeNone(YStoreContext::kStoring, &none);
    view.Store(storeNone);
    EXPECT_EQ(none.FindSubItem(YString::Literal("Source").GetRef()), nullptr);
    view.dataSource = nullptr;
    data.hasSettings = true;
    view.Store(storeNone);
    EXPECT_EQ(none.FindSubItem(YString::Literal("Source").GetRef()), nullptr);
}

TEST(YMeterElementTest, TheMaximumValueEntryFollowsTheFlagAndTheDataSource)
{
    SettingsSource data;
    YMeterSource view(YString("Input"));
    view.dataSource = &data;
    for (const bool on : {false, true})
    {
        SCOPED_TRACE(on);
        view.displayMaximum = on;
        RecordedEntries menu;
        view.AddMenuItems(menu);
        ASSERT_EQ(menu.entries.size(), 1u);
        EXPECT_EQ(menu.entries[0].text, YString("Maximum value"));
        EXPECT_EQ(menu.entries[0].description,
                  YString("Displays maximum value instead of current temporary maximum"));
        EXPECT_STREQ(menu.entries[0].icon, on ? "checkboxon" : "checkboxoff");
        EXPECT_EQ(menu.entries[0].value, 1000);
    }
    // A data source that offers no entries, or none at all: no entry, so no menu opens.
    data.offersEntries = false;
    RecordedEntries refused;
    view.AddMenuItems(refused);
    EXPECT_TRUE(refused.entries.empty());
    view.dataSource = nullptr;
    view.AddMenuItems(refused);
    EXPECT_TRUE(refused.entries.empty());
}

} // namespace meter_element_test
} // namespace corvale
