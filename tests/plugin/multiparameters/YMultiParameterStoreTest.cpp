/*
 * Stores multiparameters into XML elements and loads them back, and checks which keys are written,
 * what a missing, unknown or older key reads as, and what a store or load leaves in the object.
 * Each test takes its multiparameter from an initialised BlockPlugin and passes it with an element
 * through StoreInto or LoadFrom. Both run two passes in a fixed order, the settings first and the
 * links second, since the mode read by the first pass decides what the second keeps. Text and
 * AttributeNames look at the element itself, so a mistake made alike in both directions still
 * shows.
 */
#include "plugin/BlockTestSupport.h"
#include "core/maps/YHashedName.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "plugin/multiparameters/YMultiParameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace multi_parameter_store_test
{
namespace
{

using test::BlockPlugin;

// The count and the compact option are set before Initialize, so that they are in place when the
// plug-in sets itself up; the tests fetch their multiparameters straight afterwards. A plug-in
// that needs the other layout has to be made anew, as the option is not changed later here.
std::unique_ptr<BlockPlugin> MakePlugin(int32_t parameters, int32_t multiParameters, bool compact = false)
{
    auto plugin = std::make_unique<BlockPlugin>(parameters);
    plugin->options.multiParameterCount = multiParameters;
    plugin->compactMultiParameters = compact;
    plugin->Initialize();
    return plugin;
}

// Keeps the low byte of each UTF-16 unit, so the result is faithful for ASCII alone: a unit of
// 0x0141 would come out as 'A' (0x41). The keys and words compared through it are plain ASCII.
std::string Narrow(const YString& text)
{
    std::string out;
    for (const char16_t unit : text.ToU16String())
        out += char(unit);
    return out;
}

// Follows the attribute list from first to last and keeps its order, so comparing two results
// checks the order of the keys as well as their presence.
std::vector<std::string> AttributeNames(const YXMLNode& element)
{
    std::vector<std::string> names;
    for (const YXMLAttribute* attribute = element.GetFirstAttribute(); attribute != nullptr;
         attribute = attribute->GetNext())
        names.push_back(Narrow(YString(attribute->GetName().GetName())));
    return names;
}

// The attribute's text, or "<absent>".
std::string Text(const YXMLNode& element, const char* key)
{
    // A missing key gets a marker of its own instead of an empty text, so that a key left out and
    // a key written with an empty text compare as different.
    const YXMLAttribute* attribute = element.FindAttribute(YHashedName(key));
    return attribute != nullptr ? Narrow(YString(attribute->GetValue().GetString())) : "<absent>";
}

// The kStoring flag turns the same two calls that read an element into calls that write it.
// Storing is not read-only for the multiparameter: its texts are trimmed and the settings of other
// modes are reset, which is why it is taken by non-const reference.
void StoreInto(YMultiParameter& multi, YXMLNode& element)
{
    YStoreContext context(YStoreContext::kStoring, &element);
    multi.Store(context);
    multi.StoreParameters(context);
}

// With no flag set the two passes read. Store has to run before StoreParameters, because bank
// values of links are kept in the Banks and Meter modes and dropped in others, so the mode must be
// known when the links are read.
void LoadFrom(YMultiParameter& multi, YXMLNode& element)
{
    YStoreContext context(0, &element);
    multi.Store(context);
    multi.StoreParameters(context);
}

// The target is an index into the plug-in's whole parameter list, which also holds the
// multiparameters' own Values; callers that want a certain parameter look its index up with
// GetParameterIndex. The link is found by name, as a stored link would be, so ResolveTarget must
// follow the name.
YParameterLink& AddLink(YMultiParameter& multi, int32_t target)
{
    auto* link = new YParameterLink(multi.GetPlugin());
    link->targetName = multi.GetPlugin()->GetParameterName(target);
    link->ResolveTarget();
    // The raw pointer goes to the link list and is not deleted here. BindLinks comes after Add so
    // that it covers the new link too, and the returned reference stays usable while further links
    // are added, as the list holds pointers.
    multi.GetLinks().Add(link);
    multi.BindLinks();
    return *link;
}

// --- First pass --------------------------------------------------------------------------------------

TEST(YMultiParameterStoreTest, DefaultSettingsWriteOnlyTheKeysThatAreAlwaysWritten)
{
    auto plugin = MakePlugin(1, 1);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    multi.name = YString("Drive");
    // A missing Speed key loads as 0.2, so a speed of 0.2 is left out of the element. The range
    // switch is likewise left out while it is on. With both set, what remains in the element is
    // the fixed set of keys.
    multi.speed.property.Write(0.2);
    multi.parameterRangesEnabled = true;
    YXMLNode element("MultiParameter0");
    StoreInto(multi, element);
    // The whole list is compared, so an extra key fails as surely as a missing one or one in
    // another place.
    EXPECT_EQ(AttributeNames(element),
              (std::vector<std::string>{"Name", "Mode", "ValueMode", "GUIEditorMode2", "GUISameRow"}));
    EXPECT_EQ(Text(element, "Mode"), "Normal");
    EXPECT_EQ(Text(element, "ValueMode"), "Percents");
    EXPECT_EQ(Text(element, "GUIEditorMode2"), "Normal");
    EXPECT_EQ(Text(element, "GUISameRow"), "0");
    EXPECT_EQ(element.GetSubItemCount(), 0);

    // Reset, the Speed is 0, which differs from its key's default.
    multi.ResetSettings();
    // ResetSettings gives a speed of 0 while a missing key reads as 0.2. The 0 must therefore be
    // written out, or a multiparameter without a glide would come back from a load with one.
    YXMLNode reset("MultiParameter0");
    StoreInto(multi, reset);
    EXPECT_EQ(Text(reset, "Speed"), "0");
}

TEST(YMultiParameterStoreTest, AnEmptyElementLoadsTheDefaultsAndNoLinks)
{
    auto plugin = MakePlugin(2, 1, true);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    // These fields are moved off their defaults first. A load that skipped a missing key instead
    // of applying its default would leave the old value behind and fail below.
    multi.name = YString("Old");
    multi.mode = YMultiParameter::kBanks;
    multi.bankCount = 7;
    multi.guiFineControl = true;
    multi.guiColor = 0xFF112233;
    multi.value.WriteBothValues(0.9);
    AddLink(multi, 1);

    YXMLNode empty("MultiParameter0");
    LoadFrom(multi, empty);
    EXPECT_TRUE(multi.name.IsEmpty());
    EXPECT_EQ(multi.mode, YMultiParameter::kNormal);
    EXPECT_EQ(multi.bankCount, 4);
    // The count was raised to 7 above without resizing the names. The load brings the count and
    // the name list to 4 together, so an index below bankCount is valid in bankNames.
    EXPECT_EQ(multi.bankNames.Count(), 4);
    EXPECT_FALSE(multi.guiFineControl);
    // The fine increment is derived from guiFineControl and not stored on its own: 2.5e-4 with the
    // switch off, a tenth of that with it on. The load has to derive it again after reading the
    // switch.
    EXPECT_EQ(multi.value.property.fineIncrement, 2.5e-4);
    EXPECT_EQ(multi.guiColor, YMultiParameter::kNoColor);
    EXPECT_DOUBLE_EQ(multi.speed.property.Get(), 0.2);
    // The value the host sets, the announced value and the last value must agree after a load. If
    // the last value stayed at the old 0.9, a multiparameter with a speed would start to glide in
    // the next block.
    EXPECT_DOUBLE_EQ(multi.value.property.Get(), 0.5);
    EXPECT_DOUBLE_EQ(multi.value.GetAnnouncedValue(), 0.5);
    EXPECT_DOUBLE_EQ(multi.GetLastValue(), 0.5);
    EXPECT_EQ(multi.guiEditorMode, kEditorModeNormal) << "compact layout: the oldest form reads Normal";
    EXPECT_TRUE(multi.guiSameRow) << "GUISameRow defaults to the compact option";
    EXPECT_FALSE(multi.parameterRangesEnabled) << "no Parameter child: nothing to expose";
    EXPECT_EQ(multi.GetLinkCount(), 0);
}

TEST(YMultiParameterStoreTest, EverySettingRoundTrips)
{
    auto plugin = MakePlugin(3, 2);
    YMultiParameter& source = *plugin->GetMultiParameter(0);
    source.name = YString("Drive");
    // The group needs a name before its '#', because guiSelectedTab is stored for such groups
    // alone; with a plain "Amp" the 3 set further down would not survive.
    source.group = YString("Amp#2");
    source.info = YString("Line one\nline two");
    source.enabled.Write(false);
    source.visible.Write(false);
    // Banks mode is chosen because the bank count, names and powers and the XY-pad switch are
    // dropped in a mode that does not use them. The Expression value mode does the same for the
    // two expression texts.
    source.mode = YMultiParameter::kBanks;
    source.xyPad4Banks = true;
    source.bankValuePower = 2.0;
    source.xyRatioPower = 1.5;
    source.valueMode = kValueModeExpression;
    source.minIsOff = source.maxIsOff = source.originIsOff = true;
    source.vmExpression = YString(" {x*100} % ");
    source.vmExpressionToValue = YString("x/100");
    source.switchTime.property.Write(2.5);
    source.stepCount.property.Write(5);
    source.speed.property.Write(0.75);
    source.value.property.defaultValue = 0.25;
    source.value.property.origin = 0.125;
    source.value.WriteBothValues(0.75);
    // Row 20 of the editor mode table, "XY-pad 3". It is stored as that word and not as the
    // number.
    source.guiEditorMode = 20;
    source.guiSameRow = true;
    source.guiSeparateCollapse = source.guiCollapsed = source.guiResizableY = true;
    source.guiResizable = source.guiShowName = false;
    source.guiAllowSteppedContinuous = source.guiFineControl = source.guiAdvanced = true;
    source.guiRandomizable = source.machineLearningEnable = source.storable = source.storableInPresets = false;
    source.guiFuncDisabled = source.controlsMPs = true;
    source.generateDoc = false;
    source.guiColor = 0xFF102030;
    // The alpha byte is 0x80 and not full, which shows that a half-transparent colour keeps all of
    // its four bytes. An alpha of 0 would read as no colour.
    source.guiGroupColor = 0x80405060;
    source.guiSelectedTab = 3;
    source.guiPanelType = 17;
    source.bankCount = 6;
    // ResizeBankNames must follow the new count and come before the names are set: the lists start
    // with four entries, and index 5 below needs six.
    source.ResizeBankNames();
    source.cyclicMode = true;
    source.bankNames[0] = YString("Low");
    source.bankNames[5] = YString(" High ");
    source.bankNameChecks[2] = YString("~<b>Mid</b>");
    source.parameterRangesEnabled = false;

    YXMLNode element("MultiParameter0");
    StoreInto(source, element);
    // The bank keys follow one another in pairs.
    const std::vector<std::string> names = AttributeNames(element);
    // Gives the position of a key in the stored order, or the number of keys when it is missing,
    // since std::find then returns the end. The check for the unwritten BankNameCheck0 rests on
    // this.
    const auto at = [&](const char* key) { return std::find(names.begin(), names.end(), key) - names.begin(); };
    EXPECT_LT(at("BankName0"), at("BankNameCheck2"));
    EXPECT_LT(at("BankNameCheck2"), at("BankName5"));
    EXPECT_EQ(at("BankNameCheck0"), std::ptrdiff_t(names.size())) << "empty names are not written";

    // The target is a second multiparameter still in its default state, so a setting that the
    // element fails to carry shows up as a default instead of as a value left over from the
    // source.
    YMultiParameter& loaded = *plugin->GetMultiParameter(1);
    LoadFrom(loaded, element);
    EXPECT_EQ(loaded.name, YString("Drive"));
    EXPECT_EQ(loaded.group, YString("Amp#2"));
    EXPECT_EQ(loaded.info, source.info);
    EXPECT_FALSE(loaded.enabled.IsOn());
    EXPECT_FALSE(loaded.visible.IsOn());
    EXPECT_EQ(loaded.mode, YMultiParameter::kBanks);
    EXPECT_TRUE(loaded.xyPad4Banks);
    EXPECT_EQ(loaded.bankValuePower, 2.0);
    EXPECT_EQ(loaded.xyRatioPower, 1.5);
    EXPECT_EQ(loaded.valueMode, kValueModeExpression);
    EXPECT_TRUE(loaded.minIsOff && loaded.maxIsOff && loaded.originIsOff);
    EXPECT_EQ(loaded.vmExpression, YString(" {x*100} % ")) << "expressions are not trimmed";
    EXPECT_EQ(loaded.vmExpressionToValue, YString("x/100"));
    // The numbers used here, such as 2.5, 0.75 and 0.125, are exact in binary and short in
    // decimal, so they can be compared without a tolerance after the trip through the element.
    EXPECT_EQ(loaded.switchTime.property.Get(), 2.5);
    EXPECT_EQ(loaded.stepCount.property.Get(), 5);
    EXPECT_EQ(loaded.speed.property.Get(), 0.75);
    EXPECT_EQ(loaded.value.property.defaultValue, 0.25);
    EXPECT_EQ(loaded.value.property.origin, 0.125);
    EXPECT_EQ(loaded.value.property.Get(), 0.75);
    EXPECT_EQ(loaded.guiEditorMode, 20);
    EXPECT_TRUE(loaded.guiSameRow && loaded.guiSeparateCollapse && loaded.guiCollapsed && loaded.guiResizableY);
    EXPECT_FALSE(loaded.guiResizable || loaded.guiShowName);
    EXPECT_TRUE(loaded.guiAllowSteppedContinuous && loaded.guiFineControl && loaded.guiAdvanced);
    // Not a key of its own: it follows from the loaded guiFineControl, which is on, and so is
    // 2.5e-5 instead of 2.5e-4.
    EXPECT_EQ(loaded.value.property.fineIncrement, 2.5e-5);
    EXPECT_FALSE(loaded.guiRandomizable || loaded.machineLearningEnable || loaded.storable ||
                 loaded.storableInPresets || loaded.generateDoc);
    EXPECT_TRUE(loaded.guiFuncDisabled && loaded.controlsMPs);
    EXPECT_EQ(loaded.guiColor, 0xFF102030u);
    EXPECT_EQ(loaded.guiGroupColor, 0x80405060u);
    EXPECT_EQ(loaded.guiSelectedTab, 3);
    EXPECT_EQ(loaded.guiPanelType, 17);
    EXPECT_EQ(loaded.bankCount, 6);
    EXPECT_TRUE(loaded.cyclicMode);
    ASSERT_EQ(loaded.bankNames.Count(), 6);
    EXPECT_EQ(loaded.bankNames[0], YString("Low"));
    EXPECT_EQ(loaded.bankNames[5], YString(" High ")) << "bank names are not trimmed";
    EXPECT_EQ(loaded.bankNameChecks[2], YString("~<b>Mid</b>"));
    EXPECT_FALSE(loaded.parameterRangesEnabled);

    // Stored again, the loaded one gives the same element.
    YXMLNode again("MultiParameter1");
    // A setting lost or turned into a default by the load would drop its key here. Keys and their
    // order are compared; the values were checked field by field above.
    StoreInto(loaded, again);
    EXPECT_EQ(AttributeNames(again), names);
}

TEST(YMultiParameterStoreTest, TextsAreTrimmedAfterTheStepInBothDirections)
{
    auto plugin = MakePlugin(1, 2);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    multi.name = YString("  Drive \t");
    multi.info = YString(" Help ");
    YXMLNode element("MultiParameter0");
    StoreInto(multi, element);
    // The order is write, then trim: the element gets the text with its blanks, and the field
    // loses them afterwards. The load reads the untrimmed text and trims its own copy, so both
    // objects end with "Drive".
    EXPECT_EQ(Text(element, "Name"), "  Drive \t") << "written as it is";
    EXPECT_EQ(multi.name, YString("Drive")) << "the field loses its blanks once stored";
    EXPECT_EQ(multi.info, YString("Help"));
    YMultiParameter& loaded = *plugin->GetMultiParameter(1);
    LoadFrom(loaded, element);
    EXPECT_EQ(loaded.name, YString("Drive"));
    EXPECT_EQ(loaded.info, YString("Help"));
}

// Reads and writes one stored number of a multiparameter (the mode is a tracked number, not an
// int32_t field).
struct StoredNumber
{
    // Plain function pointers let one table hold fields of different types. A pointer to member
    // would need one common field type, which the tracked mode and the int32_t fields do not have.
    int32_t (*read)(const YMultiParameter&);
    void (*write)(YMultiParameter&, int32_t);
};
// The member is a template argument and so needs no capture, which lets the two lambdas turn into
// the function pointers of StoredNumber. Reading and assigning go through the field's own
// conversions, so a tracked number is written the same way as by any other caller.
template <auto Member>
constexpr StoredNumber kStoredNumber{[](const YMultiParameter& m) -> int32_t { return m.*Member; },
                                     [](YMultiParameter& m, int32_t v) { m.*Member = v; }};

TEST(YMultiParameterStoreTest, StoredWordsReadWithoutRegardToCaseAndUnknownOnesAsTheFirstRow)
{
    struct Case
    {
        const char* key;
        const char* word;
        StoredNumber field;
        int32_t expected;
    };
    // The rows pair a word in another case, which is found, with a near miss or an empty text,
    // which is not. "Bank" and "Percent" are one letter short of a real word and still read as row
    // 0, so a word has to match in full.
    const Case cases[] = {
        {"Mode", "banks", kStoredNumber<&YMultiParameter::mode>, YMultiParameter::kBanks},
        {"Mode", "Bank", kStoredNumber<&YMultiParameter::mode>, YMultiParameter::kNormal},
        {"Mode", "", kStoredNumber<&YMultiParameter::mode>, YMultiParameter::kNormal},
        {"ValueMode", "BY BANK NUMBER", kStoredNumber<&YMultiParameter::valueMode>, kValueModeByBankNumber},
        {"ValueMode", "Percent", kStoredNumber<&YMultiParameter::valueMode>, kValueModePercents},
        {"GUIEditorMode2", "spacer", kStoredNumber<&YMultiParameter::guiEditorMode>, kEditorModeSpacer},
        {"GUIEditorMode2", "Knob", kStoredNumber<&YMultiParameter::guiEditorMode>, kEditorModeNormal},
        {"GUIPanelType", "display 2", kStoredNumber<&YMultiParameter::guiPanelType>, 9},
        {"GUIPanelType", "Panel 9", kStoredNumber<&YMultiParameter::guiPanelType>, 0},
    };
    auto plugin = MakePlugin(1, 1);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " " + c.word);
        YXMLNode element("MultiParameter0");
        element.SetAttribute(YHashedName(c.key), YVariant(YString(c.word)));
        // 5 is the expected result of no row, so a load that left the field untouched would fail
        // instead of passing by chance.
        c.field.write(multi, 5);
        LoadFrom(multi, element);
        EXPECT_EQ(c.field.read(multi), c.expected);
    }
}

TEST(YMultiParameterStoreTest, OlderEditorModeKeys)
{
    struct Case
    {
        const char* editorMode2;
        const char* editorMode;
        const char* size;
        const char* checkBoxes;
        bool compact;
        int32_t expected;
    };
    // A nullptr leaves the key out. GUIEditorMode2 is looked at first, then GUIEditorMode, then
    // the pair GUISize and GUICheckBoxes. A missing GUISize counts as the opposite of the compact
    // option: compact gives Normal, otherwise Big. With both switches on, the check boxes win over
    // the size.
    const Case cases[] = {
        // The newest key wins.
        {"Slider", "XY-pad big", nullptr, nullptr, true, 5},
        {nullptr, "XY-pad big", nullptr, nullptr, true, kEditorModeXYPad3},
        {nullptr, "XY-pad", nullptr, nullptr, true, kEditorModeXYPad3},
        {nullptr, "XYZ", nullptr, nullptr, true, kEditorModeXYPad1},
        {nullptr, "xy-pad big", nullptr, nullptr, true, kEditorModeNormal},
        {nullptr, "Check-boxes", "1", nullptr, true, kEditorModeCheckBoxes},
        // The oldest form: a size switch and a check-box switch.
        {nullptr, nullptr, nullptr, nullptr, true, kEditorModeNormal},
        {nullptr, nullptr, nullptr, nullptr, false, kEditorModeBig},
        {nullptr, nullptr, "0", nullptr, false, kEditorModeNormal},
        {nullptr, nullptr, "1", nullptr, true, kEditorModeBig},
        {nullptr, nullptr, "1", "1", true, kEditorModeCheckBoxes},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.editorMode2 ? c.editorMode2 : "-") + " " + (c.editorMode ? c.editorMode : "-"));
        // Each row needs a plug-in of its own, because the compact option is set before
        // Initialize. A fresh multiparameter also keeps one row's editor mode out of the next.
        auto plugin = MakePlugin(1, 1, c.compact);
        YMultiParameter& multi = *plugin->GetMultiParameter(0);
        YXMLNode element("MultiParameter0");
        if (c.editorMode2 != nullptr)
            element.SetAttribute(YHashedName("GUIEditorMode2"), YVariant(YString(c.editorMode2)));
        if (c.editorMode != nullptr)
            element.SetAttribute(YHashedName("GUIEditorMode"), YVariant(YString(c.editorMode)));
        if (c.size != nullptr)
            element.SetAttribute(YHashedName("GUISize"), YVariant(YString(c.size)));
        if (c.checkBoxes != nullptr)
            element.SetAttribute(YHashedName("GUICheckBoxes"), YVariant(YString(c.checkBoxes)));
        LoadFrom(multi, element);
        EXPECT_EQ(multi.guiEditorMode, c.expected);
        // Only the newest key is ever written.
        YXMLNode stored("MultiParameter0");
        StoreInto(multi, stored);
        // An older key written beside the newest one would be a second statement of the same
        // setting, and the two could disagree after an edit. A loaded older form therefore turns
        // into the newest key at the next store.
        EXPECT_EQ(stored.FindAttribute(YHashedName("GUIEditorMode")), nullptr);
        EXPECT_EQ(stored.FindAttribute(YHashedName("GUISize")), nullptr);
    }
}

TEST(YMultiParameterStoreTest, SettingsOfAnotherModeAreNeitherKeptNorRead)
{
    auto plugin = MakePlugin(1, 2);
    YMultiParameter& banks = *plugin->GetMultiParameter(0);
    banks.mode = YMultiParameter::kBanks;
    banks.xyPad4Banks = true;
    banks.xyRatioPower = 2.0;
    banks.bankValuePower = 4.0;
    banks.bankCount = 5;
    banks.ResizeBankNames();
    banks.bankNames[1] = YString("B");
    YXMLNode element("MultiParameter0");
    StoreInto(banks, element);
    // Makes sure the key is there before the element is read in another mode; without it the
    // checks below would pass on an element that never held the setting.
    ASSERT_NE(Text(element, "XYPad4Banks"), "<absent>");

    // The same element read as a trigger.
    element.SetAttribute(YHashedName("Mode"), YVariant(YString("Trigger")));
    // Only the mode and the randomizer change, and the bank keys stay in the element. The load
    // must pass over them because of the mode and not because they are missing.
    element.SetAttribute(YHashedName("Randomizer"), YVariant(int8_t(1)));
    YMultiParameter& trigger = *plugin->GetMultiParameter(1);
    // Both fields are set off their defaults, so the load has to reset them actively: the switch
    // goes back to off and the count from 9 to 4, not to the 5 that the element still holds.
    trigger.xyPad4Banks = true;
    trigger.bankCount = 9;
    LoadFrom(trigger, element);
    EXPECT_TRUE(trigger.randomizer);
    EXPECT_FALSE(trigger.xyPad4Banks);
    EXPECT_EQ(trigger.xyRatioPower, 3.0);
    EXPECT_EQ(trigger.bankValuePower, 1.0);
    EXPECT_EQ(trigger.bankCount, 4);
    EXPECT_TRUE(trigger.bankNames[1].IsEmpty());

    // A trigger's switches are not written in another mode, and an expression only in its mode.
    trigger.mode = YMultiParameter::kNormal;
    // The mode changes by a direct write, so randomizer is still on from the load and the
    // expression stands in a value mode that does not use it. The store then has to sort out both.
    trigger.vmExpression = YString("{x}");
    YXMLNode normal("MultiParameter1");
    StoreInto(trigger, normal);
    EXPECT_EQ(Text(normal, "Randomizer"), "<absent>");
    EXPECT_EQ(Text(normal, "VMExpression"), "<absent>");
    // The store clears the fields in the object as well as leaving out their keys, so the object
    // in memory matches what a load of its element would give.
    EXPECT_FALSE(trigger.randomizer);
    EXPECT_TRUE(trigger.vmExpression.IsEmpty());
}

TEST(YMultiParameterStoreTest, ALoadedExpressionDisplayShowsItsTemplate)
{
    auto plugin = MakePlugin(1, 2);
    YMultiParameter& source = *plugin->GetMultiParameter(0);
    source.SetValueMode(9);
    source.vmExpression = YString("Size {x*100;0} m");
    source.vmExpressionToValue = YString("x/100");
    YXMLNode element("MultiParameter0");
    StoreInto(source, element);

    // A multiparameter that never showed an expression takes the template from the load alone.
    YMultiParameter& loaded = *plugin->GetMultiParameter(1);
    // The display must start in mode 0, or a template made earlier by SetValueMode could hide that
    // the load failed to make one.
    ASSERT_EQ(loaded.valueMode, 0);
    LoadFrom(loaded, element);
    EXPECT_EQ(loaded.valueMode, 9);
    // With x = 0.5 the braces give x*100 = 50 without decimals, and the text around them is kept.
    // The inverse turns a typed 25 into 25/100 = 0.25.
    EXPECT_EQ(loaded.GetValueText(0.5), YString("Size 50 m"));
    EXPECT_DOUBLE_EQ(loaded.ParseValueText(YString("25")), 0.25);
    YXMLNode again("MultiParameter0");
    StoreInto(loaded, again);
    EXPECT_EQ(Text(again, "VMExpression"), "Size {x*100;0} m");
    EXPECT_EQ(Text(again, "ValueMode"), Text(element, "ValueMode"));
}

TEST(YMultiParameterStoreTest, NumbersLoadInsideTheirRangesAndTheBankCountWithinTheBankValues)
{
    struct Case
    {
        const char* key;
        double stored;
        double expected;
    };
    // Each range is tested just outside both of its ends: 0 to 60 for the switch time, 0 to 10 for
    // the speed, 0 to 1 for the value. The stored number is moved to the nearer end and not
    // replaced by the default.
    const Case cases[] = {
        {"SwitchTime", 99.0, 60.0}, {"SwitchTime", -1.0, 0.0}, {"Speed", 11.0, 10.0},
        {"Speed", -2.0, 0.0},       {"Value", 1.7, 1.0},       {"Value", -0.5, 0.0},
    };
    auto plugin = MakePlugin(1, 1);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        YXMLNode element("MultiParameter0");
        element.SetAttribute(YHashedName(c.key), YVariant(c.stored));
        LoadFrom(multi, element);
        const double loaded = std::string(c.key) == "Value"   ? multi.value.property.Get()
                              : std::string(c.key) == "Speed" ? multi.speed.property.Get()
                                                              : multi.switchTime.property.Get();
        EXPECT_EQ(loaded, c.expected);
    }

    // A stored bank count is held to what the links' bank values serve.
    const std::pair<int32_t, int32_t> counts[] = {{0, 1}, {-7, 1}, {128, 128}, {129, 128}, {2000000000, 128}};
    // The count is held to 1 through 128: 0 and -7 become 1, while 129 and 2000000000 become 128.
    // The lists must grow and shrink with it, as the same multiparameter serves all rows. Without
    // the upper limit a single bad key could ask for two billion names.
    for (const auto& [stored, expected] : counts)
    {
        SCOPED_TRACE(stored);
        YXMLNode element("MultiParameter0");
        element.SetAttribute(YHashedName("Mode"), YVariant(YString("Banks")));
        element.SetAttribute(YHashedName("BankCount"), YVariant(stored));
        // Bank 0 exists even at the lowest count of 1, so its name can be expected back in every
        // row.
        element.SetAttribute(YHashedName("BankName0"), YVariant(YString("First")));
        LoadFrom(multi, element);
        EXPECT_EQ(multi.bankCount, expected);
        EXPECT_EQ(multi.bankNames.Count(), expected);
        EXPECT_EQ(multi.bankNameChecks.Count(), expected);
        EXPECT_EQ(multi.bankNames[0], YString("First"));
    }
}

TEST(YMultiParameterStoreTest, TabColourAndExposedSettingRules)
{
    auto plugin = MakePlugin(2, 1);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    // A tab is stored only for a group with a name before its '#'.
    for (const char* group : {"Amp#Tabs", "#Tabs", "Amp"})
    {
        SCOPED_TRACE(group);
        multi.group = YString(group);
        multi.guiSelectedTab = 2;
        YXMLNode element("MultiParameter0");
        StoreInto(multi, element);
        // Works the rule out for the three groups: "Amp#Tabs" has tabs, "#Tabs" has no name before
        // the '#', and "Amp" has no '#' at all.
        const bool tabs = group[0] != '#' && std::string(group).find('#') != std::string::npos;
        EXPECT_EQ(Text(element, "GUISelectedTab") != "<absent>", tabs);
        // The key is taken out so that the load meets a missing key in each row. With tabs that
        // reads as 0; without tabs the key is not looked at, and the 5 set next stays.
        element.RemoveAttribute(YHashedName("GUISelectedTab"));
        multi.guiSelectedTab = 5;
        LoadFrom(multi, element);
        EXPECT_EQ(multi.guiSelectedTab, tabs ? 0 : 5) << "without tabs a load leaves the field alone";
    }

    // A colour with alpha 0 is no colour.
    multi.guiColor = 0x00123456;
    YXMLNode colour("MultiParameter0");
    StoreInto(multi, colour);
    EXPECT_EQ(Text(colour, "GUIColor"), "<absent>");
    LoadFrom(multi, colour);
    EXPECT_EQ(multi.guiColor, YMultiParameter::kNoColor);

    // The exposed settings switch: written only when off; missing, it is on where there are links.
    YXMLNode withLink("MultiParameter0");
    // A Parameter child with nothing but a target name is enough to make a link; its other
    // settings take their defaults.
    withLink.AddSubItem(YString("Parameter"))->SetAttribute(YHashedName("ParameterName"), YVariant(YString("P1")));
    multi.parameterRangesEnabled = false;
    LoadFrom(multi, withLink);
    EXPECT_TRUE(multi.parameterRangesEnabled);
    ASSERT_EQ(multi.GetLinkCount(), 1);
    YXMLNode stored("MultiParameter0");
    StoreInto(multi, stored);
    EXPECT_EQ(Text(stored, "ParameterRangesEnabled"), "<absent>");
    multi.parameterRangesEnabled = false;
    YXMLNode off("MultiParameter0");
    StoreInto(multi, off);
    EXPECT_EQ(Text(off, "ParameterRangesEnabled"), "0");
}

// --- Second pass -------------------------------------------------------------------------------------

TEST(YMultiParameterStoreTest, LinksRoundTripWithTheirBankValuesInBanksModeOnly)
{
    auto plugin = MakePlugin(3, 2);
    YMultiParameter& source = *plugin->GetMultiParameter(0);
    source.mode = YMultiParameter::kBanks;
    source.bankCount = 3;
    source.ResizeBankNames();
    YParameterLink& first = AddLink(source, plugin->GetParameterIndex(plugin->parameters.at(1).get()));
    // Three banks get values of their own and the fourth stays untouched, so the check on bank 3
    // below can tell a stored value from the 0.5 that a bank starts with.
    first.EditBankValues()[0] = 0.1;
    first.EditBankValues()[1] = 0.2;
    first.EditBankValues()[2] = 0.3;
    first.interpolate = false;
    AddLink(source, plugin->GetParameterIndex(plugin->parameters.at(2).get())).rangeMode = 2;

    YXMLNode element("MultiParameter0");
    StoreInto(source, element);
    EXPECT_EQ(element.GetSubItemCount(), 2);
    YMultiParameter& loaded = *plugin->GetMultiParameter(1);
    LoadFrom(loaded, element);
    ASSERT_EQ(loaded.GetLinkCount(), 2);
    const YParameterLink& link = *loaded.GetLinks()[0];
    // The stored link names its target, and the index is worked out again on loading. Both
    // multiparameters belong to the same plug-in, so the two indices must agree.
    EXPECT_EQ(link.targetIndex.load(), first.targetIndex.load());
    EXPECT_EQ(link.GetBankValue(0), 0.1);
    EXPECT_EQ(link.GetBankValue(2), 0.3);
    EXPECT_EQ(link.GetBankValue(3), 0.5);
    EXPECT_FALSE(link.interpolate);
    EXPECT_EQ(loaded.GetLinks()[1]->rangeMode, 2);
    EXPECT_EQ(loaded.GetLinks()[0]->listLock, &loaded.GetLinkLock()) << "loaded links are bound";

    // Outside the Banks and Meter modes no bank values are kept.
    element.SetAttribute(YHashedName("Mode"), YVariant(YString("Normal")));
    // The second load replaces the links instead of adding to them: the count is 2 and not 4. They
    // are fetched anew below, because the reference taken above belongs to the first load.
    LoadFrom(loaded, element);
    ASSERT_EQ(loaded.GetLinkCount(), 2);
    EXPECT_EQ(loaded.GetLinks()[0]->GetBankValue(0), 0.5);
    // The off state of interpolate is dropped together with the bank values, so a link read in
    // Normal mode comes back with it on.
    EXPECT_TRUE(loaded.GetLinks()[0]->interpolate);
}

TEST(YMultiParameterStoreTest, TheSecondPassResetsTheRunTimeStateWithoutPropagating)
{
    auto plugin = MakePlugin(2, 1);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    YParameterLink& link = AddLink(multi, plugin->GetParameterIndex(plugin->parameters.at(1).get()));
    (void)link;
    // The target is set apart from the multiparameter on purpose. Had the load propagated its 0.8,
    // the parameter would no longer read 0.1 at the end.
    plugin->parameters.at(1).get()->SetNormalizedValue(0.1);
    YXMLNode element("MultiParameter0");
    multi.value.WriteBothValues(0.8);
    StoreInto(multi, element);
    // WriteBothValues changes the set and the announced value without touching the links. The 0.2
    // makes the current state differ from the stored 0.8, so the load has something to bring back.
    multi.value.WriteBothValues(0.2);
    LoadFrom(multi, element);
    EXPECT_DOUBLE_EQ(multi.value.GetAnnouncedValue(), 0.8);
    EXPECT_DOUBLE_EQ(multi.GetLastValue(), 0.8);
    // 0.8 lies above the middle, so the transition rests at its upper end. Left anywhere else, it
    // would have to run in the next block although nothing was switched.
    EXPECT_DOUBLE_EQ(multi.GetTransitionPosition(), 1.0);
    EXPECT_NEAR(plugin->parameters.at(1).get()->GetNormalizedValue(), 0.1, 1e-12) << "loading sets no target";
}

} // namespace
} // namespace multi_parameter_store_test
} // namespace corvale
