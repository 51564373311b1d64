/*
 * Checks the texts and lists a multiparameter derives from its settings: its name for hosts, its
 * help text, whether it counts as continuous, and the labels of its banks or steps. The tests set
 * the public fields directly and read the result straight away, so the names and help must be
 * worked out from the current fields rather than from an earlier answer. Lists are the exception:
 * BuildValueList fills an array and a slot supplied by the caller and leaves them alone once they
 * hold items, so a changed setting needs a fresh pair.
 */
#include "plugin/BlockTestSupport.h"
#include "plugin/multiparameters/YMultiParameter.h"
#include "plugin/properties/YValueListProperty.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvale
{
namespace multi_parameter_names_test
{
namespace
{

using test::BlockPlugin;

// The count goes in before Initialize, after which the multiparameters can be fetched by index.
std::unique_ptr<BlockPlugin> MakePlugin(int32_t multiParameters)
{
    auto plugin = std::make_unique<BlockPlugin>(1);
    plugin->options.multiParameterCount = multiParameters;
    plugin->Initialize();
    return plugin;
}

TEST(YMultiParameterNamesTest, CustomNamesWithAndWithoutAGroup)
{
    struct Case
    {
        const char* name;
        const char* group;
        const char16_t* longForm;
        const char16_t* shortForm;
    };
    // The long form puts the group first, the short form puts it last in brackets. A leading star
    // blanks the short form but stays visible in the long one. Without a name both forms are
    // empty, even if there is a group, and a "#" part of the group is passed through unchanged.
    const Case cases[] = {
        {"Drive", "Amp", u"Amp -> Drive", u"Drive (Amp)"},
        {"Drive", "", u"Drive", u"Drive"},
        {"*Drive", "Amp", u"Amp -> *Drive", u""},
        {"", "Amp", u"", u""},
        {"Drive", "Amp#Tabs", u"Amp#Tabs -> Drive", u"Drive (Amp#Tabs)"},
    };
    auto plugin = MakePlugin(1);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        multi.name = YString(c.name);
        multi.group = YString(c.group);
        EXPECT_EQ(multi.GetCustomName(true), YString(c.longForm));
        EXPECT_EQ(multi.GetCustomName(false), YString(c.shortForm));
        // A starred name still counts as a custom host name; just an empty one does not.
        EXPECT_EQ(multi.value.HasCustomHostName(), c.name[0] != 0);
        EXPECT_EQ(multi.value.GetCustomHostName(true), YString(c.longForm));
    }
}

TEST(YMultiParameterNamesTest, HelpTextsFromTheInformation)
{
    struct Case
    {
        const char* info;
        int32_t editorMode;
        const char16_t* description;
    };
    // Line breaks become "<p>" in text without tags, whereas text that already has tags keeps its
    // breaks. A lone "<" is not a tag. In the order modes the text before the first tag is the
    // item list, so the help starts at that tag, and without one it is empty.
    const Case cases[] = {
        {"Line one\nline two", kEditorModeNormal, u"Line one<p>line two"},
        {"Has <b>bold</b>\ntext", kEditorModeNormal, u"Has <b>bold</b>\ntext"},
        {"Only < one side", kEditorModeNormal, u"Only < one side"},
        {"x<b>y</b>", kEditorModeOrder, u"<b>y</b>"},
        {"no tags", kEditorModeOrderBig, u""},
        {"", kEditorModeNormal, u""},
    };
    auto plugin = MakePlugin(1);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.info);
        multi.info = YString(c.info);
        multi.guiEditorMode = c.editorMode;
        EXPECT_EQ(multi.GetDescription(), YString(c.description));
        EXPECT_EQ(multi.value.GetDescription(), YString(c.description));
    }
}

TEST(YMultiParameterNamesTest, SwitchesTriggersAndBankListsAreNotContinuous)
{
    struct Case
    {
        int32_t mode;
        int32_t editorMode;
        bool continuous;
    };
    // The editor mode matters in Banks mode but not in Normal, where check boxes stay continuous.
    // The entry one past kEditorModeSelectorBig pins the upper edge of the list-like editors.
    const Case cases[] = {
        {YMultiParameter::kNormal, kEditorModeCheckBoxes, true},
        {YMultiParameter::kSwitch, kEditorModeNormal, false},
        {YMultiParameter::kTrigger, kEditorModeNormal, false},
        {YMultiParameter::kBanks, kEditorModeNormal, true},
        {YMultiParameter::kBanks, kEditorModeCheckBoxes, false},
        {YMultiParameter::kBanks, kEditorModeSelectorBig, false},
        {YMultiParameter::kBanks, kEditorModeSelectorBig + 1, true},
        {YMultiParameter::kMeter, kEditorModeNormal, true},
    };
    auto plugin = MakePlugin(1);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    for (const Case& c : cases)
    {
        // Packs both numbers into one label, with the mode in the hundreds.
        SCOPED_TRACE(c.mode * 100 + c.editorMode);
        multi.mode = c.mode;
        multi.guiEditorMode = c.editorMode;
        EXPECT_EQ(multi.IsContinuous(), c.continuous);
    }
}

TEST(YMultiParameterNamesTest, BankListsHoldTheLabelsAndSelectTheBank)
{
    auto plugin = MakePlugin(1);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    multi.mode = YMultiParameter::kBanks;
    multi.bankCount = 3;
    // The label arrays must be sized for the three banks before they are indexed below.
    multi.ResizeBankNames();
    multi.bankNames[0] = YString("Low");
    multi.bankNames[1] = YString("Mid");
    multi.bankNameChecks[1] = YString("~<b>Middle</b>");
    multi.value.WriteBothValues(0.5);

    YStringArray items;
    std::unique_ptr<YValueListProperty> slot;
    // The slot owns the new list and the returned pointer is the same object, so it is valid only
    // as long as the slot keeps it.
    YValueListProperty* list = multi.BuildValueList(items, slot);
    ASSERT_EQ(list, slot.get());
    ASSERT_EQ(items.Count(), 3);
    EXPECT_EQ(items[0], YString("Low"));
    EXPECT_EQ(items[1], YString("~<b>Middle</b>")) << "the second label wins; its mark stays for the editor";
    // A bank without a label still takes up an item, which keeps item positions equal to bank
    // numbers.
    EXPECT_TRUE(items[2].IsEmpty());
    // Three banks span two intervals, so 0.5 x 2 = 1 selects the middle one.
    EXPECT_EQ(list->Get(), 1);
    EXPECT_EQ(list->defaultIndex, 1);
    // A list that holds items is not built again.
    EXPECT_EQ(multi.BuildValueList(items, slot), list);

    // Cyclic: rint(3 x 0.5) = 2; the value 1 wraps to the first bank.
    struct Case
    {
        bool cyclic;
        double value;
        int32_t selected;
    };
    const Case cases[] = {{false, 0.5, 1}, {true, 0.5, 2}, {true, 1.0, 0}, {false, 1.0, 2}, {false, 0.2, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        multi.cyclicMode = c.cyclic;
        multi.value.WriteBothValues(c.value);
        // A new array and slot for each case, because the filled pair would be returned as it is,
        // with the old selection.
        YStringArray fresh;
        std::unique_ptr<YValueListProperty> freshSlot;
        EXPECT_EQ(multi.BuildValueList(fresh, freshSlot)->Get(), c.selected);
    }

    // In this mode the labels give way to the bank numbers counted from 1, so even the unlabelled
    // third bank gets a text.
    multi.valueMode = kValueModeByBankNumber;
    YStringArray numbers;
    std::unique_ptr<YValueListProperty> numberSlot;
    multi.BuildValueList(numbers, numberSlot);
    ASSERT_EQ(numbers.Count(), 3);
    EXPECT_EQ(numbers[2], YString("3"));
}

TEST(YMultiParameterNamesTest, OtherModesListTheValueTextsOfTheSteps)
{
    auto plugin = MakePlugin(1);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    YStringArray items;
    std::unique_ptr<YValueListProperty> slot;
    // No step count has been set, and the list still needs both ends of the range, so it holds the
    // texts for 0 and 1.
    YValueListProperty* list = multi.BuildValueList(items, slot);
    ASSERT_EQ(items.Count(), 2) << "a step count of 1 still gives two items";
    EXPECT_EQ(items[0], multi.GetValueText(0.0));
    EXPECT_EQ(items[1], multi.GetValueText(1.0));
    EXPECT_EQ(list->Get(), 0) << "0.5 rounds half to even";
    EXPECT_EQ(list->defaultIndex, 0);

    multi.mode = YMultiParameter::kSwitch;
    multi.stepCount.property.Write(5);
    multi.ResetRuntimeState();
    // With five steps the value 0.7 x 4 = 2.8 rounds to item 3, while item 1 stands for 1 / 4 =
    // 0.25. The default index is computed separately from the default value and stays at 2.
    multi.value.WriteBothValues(0.7);
    YStringArray steps;
    std::unique_ptr<YValueListProperty> stepSlot;
    list = multi.BuildValueList(steps, stepSlot);
    ASSERT_EQ(steps.Count(), 5);
    EXPECT_EQ(steps[1], multi.GetValueText(0.25));
    EXPECT_EQ(list->Get(), 3);
    EXPECT_EQ(list->defaultIndex, 2);
    // The list takes a typed label and rejects one it does not hold.
    EXPECT_TRUE(list->SetText(steps[4]));
    EXPECT_EQ(list->Get(), 4);
    // A refused text must leave the earlier selection of 4 in place.
    EXPECT_FALSE(list->SetText(YString("no such step")));
    EXPECT_EQ(list->Get(), 4);
}

} // namespace
} // namespace multi_parameter_names_test
} // namespace corvale
