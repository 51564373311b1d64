/*
 * Checks a single parameter link: how it maps a source value between 0 and 1 onto its target's
 * range, and how its settings, expression, shape and bank values are written to and read from XML.
 * Map applies shape, expression and range in a fixed order and gives up at once while another
 * thread holds the expression lock. Store and StoreWithBanks work both ways, with the context
 * flags choosing the direction. The last tests put links into multiparameters, whose mode decides
 * whether bank values are kept and whose dependents are registered from the links' expressions and
 * targets.
 */
#include "plugin/ControllerTestSupport.h"
#include "plugin/BlockTestSupport.h"
#include "plugin/PluginTestSupport.h"
#include "support/YRealtimeChecker.h"

#include "core/maps/YHashedName.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"
#include "io/xml/YXMLNode.h"
#include "core/threads/YCriticalSection.h"
#include "plugin/multiparameters/YMultiParameter.h"
#include "plugin/multiparameters/YParameterLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace corvale
{
namespace parameter_link_test
{
namespace
{

using test::TestPlugin;

// A plug-in with three parameters ("Size", "Tone", "Mix") and nothing else in its table.
std::unique_ptr<TestPlugin> MakePlugin()
{
    auto plugin = std::make_unique<TestPlugin>(std::vector<test::ParameterSpec>{{"Size", true}, {"Tone", true}, {"Mix", true}});
    // With the built-ins left out and no multiparameters, the table holds only the three names, at
    // indexes 0, 1 and 2. Both settings have to be made before Initialize.
    plugin->OmitBuiltIns();
    plugin->options.multiParameterCount = 0;
    plugin->Initialize();
    return plugin;
}

// The link's mapping with its expression; fails the test when the expression lock was busy.
double MapOf(YParameterLink& link, double w, const YParameterLink* first = nullptr)
{
    // Map leaves its output alone when it gives up, so a busy lock returns this -1.0. It lies
    // outside the range of a mapped value and cannot pass for a result.
    double out = -1.0;
    EXPECT_TRUE(link.Map(w, first, true, out));
    return out;
}

// The meaning of value depends on the mode: it is the centre in modes 0 and 1, the starting point
// in modes 2 and 3, and the end reached at w = 0 in mode 4, where maxValue is the other end. Range
// plays no part in mode 4.
void SetSettings(YParameterLink& link, int32_t mode, double value, double range, double maxValue)
{
    link.rangeMode = mode;
    link.SetValue(value);
    link.range.property.Write(range);
    link.maxValue.property.Write(maxValue);
}

TEST(YParameterLinkTest, ANewLinkPassesItsSourceThroughUnchanged)
{
    // A link needs no plug-in for mapping, so the tests of the mapping alone pass null.
    YParameterLink link(nullptr);
    EXPECT_EQ(link.rangeMode, 4);
    EXPECT_DOUBLE_EQ(link.GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(link.GetMaxValue(), 1.0);
    EXPECT_DOUBLE_EQ(link.GetRange(), 1.0);
    EXPECT_EQ(test::Text(YString(link.value.Name)), "Value");
    EXPECT_EQ(test::Text(YString(link.maxValue.Name)), "MaxValue");
    EXPECT_EQ(test::Text(YString(link.range.ShortName)), "Range");
    // No bank values have been made for this link; reading one gives 0.5 all the same.
    for (int32_t i = 0; i < YParameterLink::kBankValueCount; ++i)
        ASSERT_DOUBLE_EQ(link.GetBankValue(i), 0.5);
    EXPECT_TRUE(link.interpolate);
    // Mode 4 runs from value 0.0 to maxValue 1.0, so the defaults together give back w itself.
    for (const double w : {0.0, 0.125, 0.5, 0.9, 1.0})
        EXPECT_DOUBLE_EQ(MapOf(link, w), w);
}

TEST(YParameterLinkTest, MappingStagesInOrder)
{
    struct Case
    {
        const char* what;
        int32_t mode;
        double value, range, maxValue;
        bool invert;
        const char* expression; // null: none
        bool post;
        bool shapeDown; // shape from 1 at the left to 0 at the right
        double w, expected;
    };
    // Traced by hand: mode 0 at 0.8 has only 0.2 of room above, so both sides shrink to 0.2 and w
    // = 0 gives 0.6. Mode 1 at 0.9 with range 0.4 keeps its width and moves the centre to 0.8
    // instead, which also gives 0.6. For "2*x", 0.75 becomes 1.5, is limited to 1.0 and then
    // mapped to 0.5; without the limit it would be 0.75. After the range, "x*x" turns 0.6 into
    // 0.36.
    const Case cases[] = {
        {"mode 0, centred", 0, 0.5, 1.0, 1.0, false, nullptr, false, false, 0.3, 0.3},
        {"mode 0 narrowed at the top", 0, 0.8, 1.0, 1.0, false, nullptr, false, false, 0.0, 0.6},
        {"mode 1 centre pushed inside", 1, 0.9, 0.4, 1.0, false, nullptr, false, false, 0.0, 0.6},
        {"mode 2 upwards", 2, 0.7, 0.5, 1.0, false, nullptr, false, false, 1.0, 1.0},
        {"mode 3 downwards", 3, 0.3, 0.5, 1.0, false, nullptr, false, false, 1.0, 0.0},
        {"inverted mode 4 at 0", 4, 0.2, 1.0, 0.6, true, nullptr, false, false, 0.0, 0.6},
        {"inverted mode 4 at 1", 4, 0.2, 1.0, 0.6, true, nullptr, false, false, 1.0, 0.2},
        {"x*x before the range", 4, 0.0, 1.0, 1.0, false, "x*x", false, false, 0.5, 0.25},
        {"2*x is limited before the range", 4, 0.0, 1.0, 0.5, false, "2*x", false, false, 0.75, 0.5},
        {"x*x after the range", 4, 0.2, 1.0, 0.6, false, "x*x", true, false, 1.0, 0.36},
        {"after the range, limited", 4, 0.2, 1.0, 0.6, false, "x+2", true, false, 0.0, 1.0},
        {"a result that is no number gives 0", 4, 0.0, 1.0, 1.0, false, "asin(x+2)", false, false, 0.5, 0.0},
        {"shape first", 4, 0.0, 1.0, 1.0, false, nullptr, false, true, 0.25, 0.75},
        {"shape, then the expression", 4, 0.0, 1.0, 1.0, false, "x*x", false, true, 0.25, 0.5625},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        YParameterLink link(nullptr);
        SetSettings(link, c.mode, c.value, c.range, c.maxValue);
        link.invert = c.invert;
        if (c.expression != nullptr)
        {
            link.expressionText = YString(c.expression);
            link.expressionEnabled = true;
            link.expressionPostProcess = c.post;
            // Setting the text by hand needs this call before the expression can take part in the
            // mapping. A link read from XML compiles its own.
            link.CompileExpression(false);
        }
        if (c.shapeDown)
        {
            // The shape falls in a straight line from 1 to 0, so it turns w into 1 - w: 0.25
            // becomes 0.75, and "x*x" after it gives 0.5625.
            link.GetShape().Reset(1.0, 0.0);
            link.shapeEnabled = true;
            // Called after each edit of the shape in these tests, so that the mapping works with
            // the edited curve.
            link.UpdateShape();
        }
        EXPECT_NEAR(MapOf(link, c.w), c.expected, 1e-12);
        // The value display maps without the expression.
        double plain = -1.0;
        // With false as the third argument the expression is skipped, but the shape still applies.
        // In the last case this gives 0.75 where the full mapping gives 0.5625.
        ASSERT_TRUE(link.Map(c.w, nullptr, false, plain));
        const double shaped = c.shapeDown ? 1.0 - c.w : c.w;
        EXPECT_NEAR(plain, YParameterLink::MapRange(shaped, c.mode, c.value, c.range, c.maxValue, c.invert), 1e-12);
    }
}

TEST(YParameterLinkTest, UseFirstRangeTakesModeAndSettingsFromTheFirstLinkButNotItsInversion)
{
    YParameterLink first(nullptr);
    SetSettings(first, 2, 0.7, 0.5, 1.0);
    first.invert = true;
    YParameterLink second(nullptr);
    // The link's own range ends at 0.1, far from the first link's 0.7 to 1.0, so a result shows at
    // once whose settings were used.
    SetSettings(second, 4, 0.0, 1.0, 0.1);

    EXPECT_NEAR(MapOf(second, 1.0, &first), 0.1, 1e-12);
    // From here on, the mode, value and range come from the first link while the inversion stays
    // that of the second. Taking over the inversion as well would swap the two results below.
    second.useFirstRange = true;
    // Mode 2 from 0.7, not inverted: w = 1 gives 1.0, w = 0 gives 0.7.
    EXPECT_NEAR(MapOf(second, 1.0, &first), 1.0, 1e-12);
    EXPECT_NEAR(MapOf(second, 0.0, &first), 0.7, 1e-12);
    // On the first link itself the switch changes nothing.
    first.useFirstRange = true;
    // The first link keeps its own inversion, so w = 1 gives the lower end, 0.7.
    EXPECT_NEAR(MapOf(first, 1.0, &first), 0.7, 1e-12);
}

TEST(YParameterLinkTest, ABusyExpressionLockLeavesTheMappingUndoneWithoutWaiting)
{
    YParameterLink link(nullptr);
    link.expressionText = YString("x*x");
    link.expressionEnabled = true;
    link.CompileExpression(false);

    // Stage 1 tells the test that the lock is held, and stage 2 tells the holder to let go. Map
    // must not be called before stage 1, or it could still get the lock.
    std::atomic<int32_t> stage{0};
    std::thread holder([&] {
        // The lock is taken on a second thread and kept until the test has made its calls, so that
        // Map meets a lock held by someone else.
        link.expressionLock.Lock(true, true, false);
        stage = 1;
        while (stage.load() != 2)
            std::this_thread::yield();
        link.expressionLock.Unlock(true);
    });
    while (stage.load() != 1)
        std::this_thread::yield();
    double out = -1.0;
    {
        // The inner braces end this checker before the holder is released, so it covers just the
        // calls made under the busy lock.
        test::YRealtimeChecker checker;
        // Stage 2 is set only after this loop, so a Map that waited for the lock would hang the
        // test. The checks up to the join are EXPECT and not ASSERT: an early return would destroy
        // a thread that is still joinable, which ends the program.
        for (int32_t i = 0; i < 1000; ++i)
            EXPECT_FALSE(link.Map(0.5, nullptr, true, out));
        EXPECT_REALTIME_CLEAN(checker);
    }
    // A call that gives up must leave the output untouched, so after 1000 attempts it still holds
    // its starting value.
    EXPECT_DOUBLE_EQ(out, -1.0);
    // Without the expression nothing needs the lock.
    EXPECT_TRUE(link.Map(0.5, nullptr, false, out));
    EXPECT_DOUBLE_EQ(out, 0.5);
    stage = 2;
    holder.join();

    // With the lock free again, shape and expression are both switched on, so the second checker
    // covers the longest way through the mapping.
    link.GetShape().Reset(1.0, 0.0);
    link.shapeEnabled = true;
    link.UpdateShape();
    test::YRealtimeChecker checker;
    // i % 101 runs from 0 to 100, so w sweeps from 0.0 to 1.0 in steps of 0.01, both ends
    // included, almost ten times.
    for (int32_t i = 0; i < 1000; ++i)
        ASSERT_TRUE(link.Map(double(i % 101) / 100.0, nullptr, true, out));
    EXPECT_REALTIME_CLEAN(checker);
}

TEST(YParameterLinkTest, SettingsShowTheTargetsTextsOnceBound)
{
    auto plugin = MakePlugin();
    YParameterLink link(plugin.get());
    link.targetName = YString("Tone");
    // Resolving does more than find the index: it also makes the target the text source of value
    // and maxValue, so both show their number the way the target would.
    ASSERT_TRUE(link.ResolveTarget());
    YParameter* target = link.GetTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(link.value.GetTextSource(), target);
    EXPECT_EQ(link.maxValue.GetTextSource(), target);
    // maxValue is still at its default of 1.0, so its text must equal the target's text for 1.0.
    EXPECT_EQ(test::Text(link.maxValue.GetValueText()), test::Text(target->NormalizedToText(1.0)));

    YCriticalSection listLock;
    // One call hands the lock to the link and to both settings whose text comes from the target.
    link.Bind(plugin.get(), &listLock);
    EXPECT_EQ(link.value.GetTextLock(), &listLock);
    EXPECT_EQ(link.maxValue.GetTextLock(), &listLock);
    EXPECT_EQ(link.listLock, &listLock);

    // Setting the target announces a change only when there was one.
    link.SetTargetValue(1.0);
    EXPECT_DOUBLE_EQ(target->GetNormalizedValue(), 1.0);
    // Without a target, setting a value does nothing: the parameter it pointed to before keeps its
    // 1.0.
    link.targetIndex = -1;
    link.SetTargetValue(0.0);
    EXPECT_DOUBLE_EQ(target->GetNormalizedValue(), 1.0);
}

// Writes the link without bank values into a new element that the caller owns.
std::unique_ptr<YXMLNode> StoreLink(YParameterLink& link)
{
    auto element = std::make_unique<YXMLNode>("Parameter");
    YStoreContext context(YStoreContext::kStoring, element.get());
    link.Store(context);
    return element;
}

// The names come in the order in which they were written, so comparing the list also pins down the
// order of the keys and catches any extra attribute.
std::vector<std::string> AttributeNames(const YXMLNode& element)
{
    std::vector<std::string> names;
    for (const YXMLAttribute* a = element.GetAttributes().GetFirst(); a != nullptr; a = a->GetNext())
        names.push_back(test::Text(YString(a->GetName().GetName())));
    return names;
}

TEST(YParameterLinkTest, ADefaultLinkStoresOnlyItsNameAndRangeMode)
{
    auto plugin = MakePlugin();
    YParameterLink link(plugin.get());
    link.targetName = YString("Mix");
    auto element = StoreLink(link);
    // "Value" and "FullRange" appear because the stored defaults differ from those of a new link.
    // A missing "Value" means 0.5 and a missing "FullRange" means mode 0, while a new link has 0.0
    // and mode 4. Leaving them out would change the link on the next load.
    EXPECT_EQ(AttributeNames(*element), (std::vector<std::string>{"ParameterName", "Value", "FullRange"}));
    EXPECT_DOUBLE_EQ(element->FindAttribute(YHashedName("Value"))->GetValue().GetDouble(), 0.0);
    EXPECT_EQ(element->FindAttribute(YHashedName("FullRange"))->GetValue().GetInt(), 4);
    EXPECT_EQ(element->GetSubItemCount(), 0);

    // A stored link without "FullRange" is mode 0; a missing Value is 0.5.
    YXMLNode older("Parameter");
    older.SetAttribute(YHashedName("ParameterName"), YVariant("Mix"));
    // This link starts in mode 4 with a value of 0.0, so the mode 0 and 0.5 below show that
    // loading writes the stored defaults over what was there.
    YParameterLink loaded(plugin.get());
    YStoreContext context(0, &older);
    loaded.Store(context);
    EXPECT_EQ(loaded.rangeMode, 0);
    EXPECT_DOUBLE_EQ(loaded.GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(loaded.GetMaxValue(), 1.0);
    EXPECT_DOUBLE_EQ(loaded.GetRange(), 1.0);
    EXPECT_EQ(loaded.GetTargetIndex(), plugin->FindParameter("Mix"));
}

TEST(YParameterLinkTest, EverySettingRoundTripsInKeyOrder)
{
    auto plugin = MakePlugin();
    YParameterLink link(plugin.get());
    link.targetName = YString("Tone");
    // This and the settings below are all moved off their stored defaults, since a setting at its
    // default writes no attribute and would be missing from the list of names.
    link.assigned = false;
    link.caption = YString("Brightness");
    SetSettings(link, 1, 0.25, 0.4, 0.75);
    link.invert = true;
    link.useFirstRange = true;
    link.expressionEnabled = true;
    link.expressionPostProcess = true;
    link.expressionText = YString("x*x + mp1");
    link.shapeEnabled = true;
    link.GetShape().Reset(1.0, 0.0);
    link.UpdateShape();

    auto element = StoreLink(link);
    EXPECT_EQ(AttributeNames(*element),
              (std::vector<std::string>{"ParameterEnabled", "ParameterName", "Name", "Value", "MaxValue", "Range",
                                        "FullRange", "Invert", "UseFirstRange", "ParameterExpressionEnabled",
                                        "ParameterExpressionPostProcess", "ParameterExpression", "ShapeEnabled"}));
    // The curve itself is a child element; only its switch is an attribute.
    ASSERT_NE(element->FindSubItem("Shape"), nullptr);

    YParameterLink loaded(plugin.get());
    YStoreContext context(0, element.get());
    loaded.Store(context);
    EXPECT_FALSE(loaded.assigned);
    EXPECT_EQ(loaded.GetTargetIndex(), plugin->FindParameter("Tone"));
    EXPECT_EQ(test::Text(loaded.caption), "Brightness");
    EXPECT_DOUBLE_EQ(loaded.GetValue(), 0.25);
    EXPECT_DOUBLE_EQ(loaded.GetRange(), 0.4);
    EXPECT_DOUBLE_EQ(loaded.GetMaxValue(), 0.75);
    EXPECT_EQ(loaded.rangeMode, 1);
    EXPECT_TRUE(loaded.invert);
    EXPECT_TRUE(loaded.useFirstRange);
    EXPECT_TRUE(loaded.expressionPostProcess);
    ASSERT_TRUE(loaded.HasActiveExpression());
    // "x*x + mp1" has one reference, mp1; x is the link's own input and is not counted. The
    // plug-in here has no multiparameters, and the reference is kept even so.
    EXPECT_EQ(loaded.expression->GetReferences().size(), 1u);
    ASSERT_TRUE(loaded.shapeEnabled);
    // The falling line turns 0.25 into 0.75, so the curve was loaded and made ready without a
    // separate call to UpdateShape.
    EXPECT_NEAR(loaded.ApplyShape(0.25), 0.75, 1e-12);

    // A stored "ShapeEnabled" without a "Shape" child is not read.
    element->RemoveSubItem(element->FindSubItem("Shape"));
    YParameterLink withoutShape(plugin.get());
    YStoreContext again(0, element.get());
    withoutShape.Store(again);
    EXPECT_FALSE(withoutShape.shapeEnabled);
}

TEST(YParameterLinkTest, ExpressionTextsAndTheirFailures)
{
    auto plugin = MakePlugin();
    struct Case
    {
        const char* text;
        bool stored;
    };
    // The bare X (any case) is the default and not stored; with spaces it is kept as written.
    for (const Case& c : {Case{"X", false}, Case{"x", false}, Case{" X ", true}, Case{"x*2", true}})
    {
        SCOPED_TRACE(c.text);
        YParameterLink link(plugin.get());
        link.targetName = YString("Mix");
        link.expressionText = YString(c.text);
        auto element = StoreLink(link);
        EXPECT_EQ(element->HasAttribute(YHashedName("ParameterExpression")), c.stored);
    }

    // A stored expression that does not compile keeps its text; the link maps without it.
    YXMLNode element("Parameter");
    element.SetAttribute(YHashedName("ParameterName"), YVariant("Mix"));
    element.SetAttribute(YHashedName("ParameterExpressionEnabled"), YVariant(int8_t(1)));
    element.SetAttribute(YHashedName("ParameterExpression"), YVariant("max(x,"));
    element.SetAttribute(YHashedName("FullRange"), YVariant(int32_t(4)));
    element.SetAttribute(YHashedName("Value"), YVariant(0.0));
    YParameterLink link(plugin.get());
    YStoreContext context(0, &element);
    // The text "max(x," cannot be compiled, and loading has to get past that: the link keeps its
    // switch and its text but has no active expression.
    EXPECT_NO_THROW(link.Store(context));
    EXPECT_TRUE(link.expressionEnabled);
    EXPECT_EQ(test::Text(link.expressionText), "max(x,");
    EXPECT_FALSE(link.HasActiveExpression());
    // Mode 4 from 0.0 to 1.0 returns w, so 0.3 shows that the failed expression neither changes
    // the result nor makes Map give up.
    EXPECT_DOUBLE_EQ(MapOf(link, 0.3), 0.3);
    // Storing again writes the text as it was read, so a load followed by a save does not lose an
    // expression that failed to compile.
    auto again = StoreLink(link);
    EXPECT_EQ(test::Text(again->GetAttributeString(YHashedName("ParameterExpression"), YString())), "max(x,");
}

// A null extRes leaves the attribute out, which is a different case from "0". The length counts
// bytes, not values, so a block can end in the middle of a value; with 0 no block is set at all.
std::unique_ptr<YXMLNode> BankElement(const char* extRes, const void* bytes, int64_t length)
{
    auto element = std::make_unique<YXMLNode>("Parameter");
    element->SetAttribute(YHashedName("ParameterName"), YVariant("Mix"));
    if (extRes != nullptr)
        element->SetAttribute(YHashedName("ExtRes"), YVariant(int8_t(std::atoi(extRes))));
    if (length > 0)
        element->SetValueData(bytes, length, false);
    return element;
}

TEST(YParameterLinkTest, BankValuesRoundTripOnlyInBankModes)
{
    auto plugin = MakePlugin();
    YParameterLink link(plugin.get());
    link.targetName = YString("Mix");
    // Each bank gets its own value, so a shifted or shortened block shows up: bank 4 holds 0.02
    // and bank 5 holds 0.025.
    for (int32_t i = 0; i < YParameterLink::kBankValueCount; ++i)
        link.EditBankValues()[i] = double(i) / 200.0;
    link.interpolate = false;

    auto element = std::make_unique<YXMLNode>("Parameter");
    YStoreContext storing(YStoreContext::kStoring, element.get());
    // The 5 is the number of banks to write, so the block takes five doubles, or 40 bytes.
    link.StoreWithBanks(storing, true, 5);
    EXPECT_EQ(element->FindAttribute(YHashedName("Interpolate"))->GetValue().GetInt(), 0);
    EXPECT_EQ(element->FindAttribute(YHashedName("ExtRes"))->GetValue().GetInt(), 1);
    double block[5] = {};
    EXPECT_EQ(element->GetValueData(block, sizeof(block), false, 0), int64_t(sizeof(block)));
    EXPECT_DOUBLE_EQ(block[4], 4.0 / 200.0);

    YParameterLink loaded(plugin.get());
    YStoreContext loading(0, element.get());
    loaded.StoreWithBanks(loading, true, 5);
    EXPECT_FALSE(loaded.interpolate);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(loaded.GetBankValue(i), double(i) / 200.0);
    // Bank 5 held 0.025 in the stored link but was beyond the count of 5, so it comes back as the
    // default.
    EXPECT_DOUBLE_EQ(loaded.GetBankValue(5), 0.5);

    // Outside the bank modes nothing is stored or read, and the banks return to 0.5.
    auto plain = std::make_unique<YXMLNode>("Parameter");
    YStoreContext plainStoring(YStoreContext::kStoring, plain.get());
    // Storing has a side effect on the link here: bank 3 goes from 0.015 to 0.5 and interpolate
    // returns to true.
    link.StoreWithBanks(plainStoring, false, 5);
    EXPECT_FALSE(plain->HasAttribute(YHashedName("ExtRes")));
    EXPECT_FALSE(plain->HasValue());
    EXPECT_DOUBLE_EQ(link.GetBankValue(3), 0.5);
    EXPECT_TRUE(link.interpolate);
    // Reads the element that does hold a block and "Interpolate". With the bank modes off both are
    // ignored and the link's loaded values are reset.
    YStoreContext plainLoading(0, element.get());
    loaded.StoreWithBanks(plainLoading, false, 5);
    EXPECT_DOUBLE_EQ(loaded.GetBankValue(2), 0.5);
    EXPECT_TRUE(loaded.interpolate);
}

// Links outside the bank modes hold no bank values: one that never had any stores the same block
// of 0.5s in a bank mode as one that made them, and a load outside the bank modes makes none.
TEST(YParameterLinkTest, ALinkWithoutBankValuesStoresAndLoadsAsOneOfDefaults)
{
    auto plugin = MakePlugin();
    YParameterLink fresh(plugin.get());
    YParameterLink made(plugin.get());
    EXPECT_FALSE(fresh.HasBankValues());
    // The highest index asked for here must also answer 0.5 when no values have been made.
    EXPECT_DOUBLE_EQ(fresh.GetBankValue(YParameterLink::kMaxBankCount), 0.5);
    // EditBankValues makes the values when there are none, already filled with 0.5, so a caller
    // may change a single bank and leave the rest.
    const double* madeValues = made.EditBankValues();
    EXPECT_TRUE(std::all_of(madeValues, madeValues + YParameterLink::kBankValueCount, [](double v) { return v == 0.5; }));
    for (const int32_t count : {1, 7, YParameterLink::kMaxBankCount})
    {
        SCOPED_TRACE(count);
        auto fromFresh = std::make_unique<YXMLNode>("Parameter");
        auto fromMade = std::make_unique<YXMLNode>("Parameter");
        YStoreContext storingFresh(YStoreContext::kStoring, fromFresh.get());
        YStoreContext storingMade(YStoreContext::kStoring, fromMade.get());
        fresh.StoreWithBanks(storingFresh, true, count);
        made.StoreWithBanks(storingMade, true, count);
        // Both buffers start at -1.0, so an entry that the block does not fill cannot pass for a
        // stored 0.5.
        std::vector<double> a(size_t(count), -1.0);
        std::vector<double> b(size_t(count), -1.0);
        const auto bytes = int64_t(count) * int64_t(sizeof(double));
        ASSERT_EQ(fromFresh->GetValueData(a.data(), bytes, false, 0), bytes);
        ASSERT_EQ(fromMade->GetValueData(b.data(), bytes, false, 0), bytes);
        EXPECT_EQ(a, b);
        EXPECT_EQ(a, std::vector<double>(size_t(count), 0.5));
    }
    EXPECT_FALSE(fresh.HasBankValues()) << "storing makes no bank values";
    auto plain = std::make_unique<YXMLNode>("Parameter");
    YStoreContext plainLoading(0, plain.get());
    fresh.StoreWithBanks(plainLoading, false, 5);
    EXPECT_FALSE(fresh.HasBankValues()) << "a load outside the bank modes makes none";
}

TEST(YParameterLinkTest, StoredBankBlocksLoadWithinTheirCountAndRange)
{
    auto plugin = MakePlugin();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 200 values are more than the 128 that may be read, and the regular ones are distinct and no
    // larger than 0.2, well away from the default of 0.5.
    std::vector<double> doubles(200);
    for (size_t i = 0; i < doubles.size(); ++i)
        doubles[i] = 0.001 * double(i + 1);
    // These three test the treatment of single values: 7.5 loads as 1.0, -3.0 as 0.0 and the NaN
    // as 0.5. The float 2.0 below is limited to 1.0 in the same way.
    doubles[1] = 7.5;
    doubles[2] = -3.0;
    doubles[3] = nan;
    const float floats[4] = {0.25f, 0.75f, 2.0f, 0.125f};

    struct Case
    {
        const char* what;
        const char* extRes;
        bool useFloats;
        int64_t bytes;
        int32_t bankCount;
        int32_t expectedRead; // values read from the block (the rest stay 0.5)
    };
    // Only whole values count: 3 * 8 + 5 = 29 bytes give three doubles, and 2 * 4 + 3 = 11 bytes
    // give two floats. Only an "ExtRes" of 1 marks doubles here; without it, or with 0, the block
    // holds floats.
    const Case cases[] = {
        {"doubles, whole block", "1", false, 4 * 8, 4, 4},
        {"a short block gives its whole values", "1", false, 3 * 8 + 5, 4, 3},
        {"no block", "1", false, 0, 4, 0},
        {"a bank count of 0 reads one value", "1", false, 4 * 8, 0, 1},
        {"a negative bank count reads one value", "1", false, 4 * 8, -7, 1},
        {"a bank count above 128 reads 128", "1", false, 200 * 8, 100000, 128},
        {"floats without ExtRes", nullptr, true, 4 * 4, 4, 4},
        {"floats with ExtRes 0", "0", true, 4 * 4, 4, 4},
        {"a short float block", nullptr, true, 2 * 4 + 3, 4, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const void* bytes = c.useFloats ? static_cast<const void*>(floats) : static_cast<const void*>(doubles.data());
        auto element = BankElement(c.extRes, bytes, c.bytes);
        YParameterLink link(plugin.get());
        // Every bank starts at 0.9, so the 0.5 expected past the block proves that loading resets
        // the banks it does not read.
        std::fill_n(link.EditBankValues(), YParameterLink::kBankValueCount, 0.9);
        YStoreContext context(0, element.get());
        link.StoreWithBanks(context, true, c.bankCount);
        // BankElement writes no "Interpolate", and a missing one loads as true.
        EXPECT_TRUE(link.interpolate);
        for (int32_t i = 0; i < YParameterLink::kBankValueCount; ++i)
        {
            // Repeats the rule for one value: 0.5 past the end of the block or for a NaN,
            // otherwise the number limited to 0.0 to 1.0.
            double expected = 0.5;
            if (i < c.expectedRead)
            {
                const double read = c.useFloats ? double(floats[i]) : doubles[size_t(i)];
                expected = std::isnan(read) ? 0.5 : std::clamp(read, 0.0, 1.0);
            }
            ASSERT_DOUBLE_EQ(link.GetBankValue(i), expected) << "bank " << i;
        }
    }
    EXPECT_EQ(YParameterLink::ClampBankCount(0), 1);
    EXPECT_EQ(YParameterLink::ClampBankCount(4), 4);
    EXPECT_EQ(YParameterLink::ClampBankCount(129), 128);
}

TEST(YParameterLinkTest, StoringClampsTheBankCountToo)
{
    auto plugin = MakePlugin();
    YParameterLink link(plugin.get());
    link.targetName = YString("Mix");
    auto element = std::make_unique<YXMLNode>("Parameter");
    YStoreContext storing(YStoreContext::kStoring, element.get());
    link.StoreWithBanks(storing, true, 5000);
    // The buffer has room for one value more than the limit, so the 1024 bytes returned are the
    // size of the stored block and not that of the buffer.
    double block[129] = {};
    EXPECT_EQ(element->GetValueData(block, sizeof(block), false, 1), int64_t(128 * sizeof(double)));
}

// --- Links of multiparameters ---------------------------------------------------------------------

// A plug-in with continuous parameters "P0"... and multiparameters, initialised.
std::unique_ptr<test::BlockPlugin> MakeMultiPlugin(int32_t parameters, int32_t multiParameters)
{
    auto plugin = std::make_unique<test::BlockPlugin>(parameters);
    plugin->options.multiParameterCount = multiParameters;
    plugin->Initialize();
    return plugin;
}

// The target is given as a parameter, and its index and name are taken from the table. Binding
// comes after adding, so it covers the new link too. The array holds a pointer, so the returned
// reference stays good when further links are added.
YParameterLink& AddMultiLink(YMultiParameter& multi, const YParameter& target, const char* expression = nullptr)
{
    auto* link = new YParameterLink(multi.GetPlugin());
    link->targetIndex = multi.GetPlugin()->GetParameterIndex(&target);
    link->targetName = multi.GetPlugin()->GetParameterName(link->GetTargetIndex());
    if (expression != nullptr)
    {
        link->expressionText = YString(expression);
        link->expressionEnabled = true;
        link->CompileExpression(false);
    }
    multi.GetLinks().Add(link);
    multi.BindLinks();
    return *link;
}

TEST(YParameterLinkTest, AMultiparametersLinksCarryBankValuesOnlyInBankModes)
{
    auto plugin = MakeMultiPlugin(2, 1);
    YMultiParameter& multi = *plugin->GetMultiParameter(0);
    AddMultiLink(multi, *plugin->parameters[0]).EditBankValues()[2] = 0.125;
    AddMultiLink(multi, *plugin->parameters[1]).EditBankValues()[2] = 0.875;
    // With three banks, index 2 is the last one stored. Index 3 lies outside the block and must
    // read 0.5 in every mode.
    multi.bankCount = 3;
    for (const int32_t mode : {int32_t(YMultiParameter::kNormal), int32_t(YMultiParameter::kTrigger),
                               int32_t(YMultiParameter::kBanks), int32_t(YMultiParameter::kMeter)})
    {
        SCOPED_TRACE(mode);
        multi.mode = mode;
        // This relies on the order of the mode constants: kMeter comes after kBanks and counts as
        // a bank mode as well.
        const bool banks = mode >= YMultiParameter::kBanks;
        YXMLNode element("MultiParameter0");
        YStoreContext storing(YStoreContext::kStoring, &element);
        StoreParameterLinks(storing, multi.GetLinks(), "Parameter", false, plugin.get(), multi);
        ASSERT_EQ(element.GetSubItemCount(), 2);
        EXPECT_EQ(element.GetFirstSubItem()->HasAttribute(YHashedName("ExtRes")), banks);

        YParameterLinkArray loaded;
        // A link is already in the array before loading, so a count of 2 shows that it was
        // replaced; keeping it would give 3.
        loaded.Add(new YParameterLink(plugin.get()));
        YStoreContext loading(0, &element);
        StoreParameterLinks(loading, loaded, "Parameter", true, plugin.get(), multi);
        ASSERT_EQ(loaded.Count(), 2);
        EXPECT_EQ(loaded[1]->GetTargetIndex(), plugin->GetParameterIndex(plugin->parameters[1].get()));
        EXPECT_DOUBLE_EQ(loaded[0]->GetBankValue(2), banks ? 0.125 : 0.5);
        EXPECT_DOUBLE_EQ(loaded[1]->GetBankValue(2), banks ? 0.875 : 0.5);
        EXPECT_DOUBLE_EQ(loaded[1]->GetBankValue(3), 0.5);
        // The array is emptied by hand at the end of each pass, which deletes the links that the
        // load created.
        loaded.DeleteAll();
        // Storing outside the bank modes sets the banks back to 0.5.
        if (!banks)
        {
            // Put back for the next mode; otherwise the passes with banks would store 0.5 where
            // 0.125 and 0.875 are expected.
            multi.GetLinks()[0]->EditBankValues()[2] = 0.125;
            multi.GetLinks()[1]->EditBankValues()[2] = 0.875;
        }
    }
}

TEST(YParameterLinkTest, ExpressionsRegisterWhatTheirMultiparameterDependsOn)
{
    auto plugin = MakeMultiPlugin(1, 4);
    YMultiParameter& owner = *plugin->GetMultiParameter(3);
    // Reads multiparameters 1 and 2 (numbered from 1) and one that does not exist.
    YParameterLink& reading = AddMultiLink(owner, *plugin->parameters[0], "mp1 + mp2*x + mp9 + p1");
    // The argument is the owner's own index, 3. The names count from 1, so mp1 and mp2 register it
    // with the multiparameters at indexes 0 and 1. mp9 is beyond the four that exist and is passed
    // over, and p1 registers with none of them.
    reading.UpdateDependencies(3);
    EXPECT_EQ(plugin->GetMultiParameter(0)->GetDependentCount(), 1);
    EXPECT_EQ(plugin->GetMultiParameter(1)->GetDependentCount(), 1);
    EXPECT_EQ(plugin->GetMultiParameter(2)->GetDependentCount(), 0);
    // A link whose target is another multiparameter's Value makes the owner its dependent too.
    YParameterLink& driving = AddMultiLink(owner, plugin->GetMultiParameter(2)->value, "x");
    driving.UpdateDependencies(3);
    EXPECT_EQ(plugin->GetMultiParameter(2)->GetDependentCount(), 0) << "the bare x is no expression";
    driving.expressionText = YString("1-x");
    driving.CompileExpression(false);
    driving.UpdateDependencies(3);
    EXPECT_EQ(plugin->GetMultiParameter(2)->GetDependentCount(), 1);
    // A repeated call for the same link must not add the owner a second time, so the count stays
    // 1.
    reading.UpdateDependencies(3);
    EXPECT_EQ(plugin->GetMultiParameter(0)->GetDependentCount(), 1) << "listed once";

    // A load of the plug-in's settings registers them again from the loaded links.
    for (int32_t i = 0; i < 4; ++i)
        plugin->GetMultiParameter(i)->ClearDependents();
    YXMLNode root("State");
    YStoreContext save(YStoreContext::kStoring, &root);
    ASSERT_TRUE(StoreLock(*plugin, save));
    YStoreContext load(0, &root);
    ASSERT_TRUE(StoreLock(*plugin, load));
    EXPECT_EQ(plugin->GetMultiParameter(0)->GetDependentCount(), 1);
    EXPECT_EQ(plugin->GetMultiParameter(1)->GetDependentCount(), 1);
    EXPECT_EQ(plugin->GetMultiParameter(2)->GetDependentCount(), 1);
    // No link reads or drives the owner itself, so its own list stays empty.
    EXPECT_EQ(plugin->GetMultiParameter(3)->GetDependentCount(), 0);
}

} // namespace
} // namespace parameter_link_test
} // namespace corvale
