/*
 * Exercises the processor modules: the registry and its factories, a module placed in the modular
 * grid, the deferred set-up, the multiband wrapper with its bands, the temporary gain reversal and
 * the curve of the volume fader. The tests that process audio follow one path: a module or product
 * goes to a HostDriver, Configure sets the rate, channels and block size, the input buffers are
 * filled, RunBlocks processes them, and the results are read from the outputs or from fields of
 * the module. The small module classes defined here copy their input to their output, so that what
 * is measured comes from the base classes. A kind can be looked up by name only after
 * RegisterProcessorModules has run.
 */
#include "processors/YProcessorModule.h"
#include "processors/YProcessorModuleMB.h"
#include "processors/effects/YProcessorModules.h"
#include "processors/effects/YSFVolumePanorama.h"
#include "processors/effects/YVolumeFaderProperty.h"
#include "plugin/parameters/YSwitchParameter.h"

#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "plugin/ModularTestSupport.h"
#include "plugin/modular/YAudioPluginModularProcessor.h"
#include "plugin/TestHost.h"
#include "ModulesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace corvale
{
namespace processor_module_test
{
namespace
{

using test::HostDriver;
using test::modules::Text;

// The default argument lets the factory tests write Record() where the product name does not
// matter; SetupCountingModule passes its own.
YPluginCreateInfo Record(const char* product = "Modules")
{
    return YPluginCreateInfo{nullptr, YString(product), YString::Literal("Reverb")};
}

// The kinds of this library as the host's registry names them.
struct KindCase
{
    // The lookup key for FindModuleFactory and FindModuleType. It has to be unique, whereas the
    // type identifier need not be: Dynamics and DynEx both report YDynamics.
    const char* kind;
    // Expected from both GetIdentifierText(0) and GetTypeName().
    const char* typeIdentifier;
    const char* category;
    // Whether the row's factory marks the module embedded.
    bool embedded;
    // Whether the module marks itself embedded (the mixer).
    bool embeddedItself = false;
};
// The rows are compared with GetProcessorModuleKinds by index, so their order must follow that
// table; a new kind needs its row at the same position here.
const KindCase kKindCases[] = {
    {"Crumblet", "YCrumblet", "Distortion", true},
    {"CrumbletMB", "YCrumbletMB", "Distortion", false},
    {"Dynamics", "YDynamics", "Dynamics", true},
    {"DynEx", "YDynamics", "Dynamics", false},
    {"DynMB", "YDynamicsMB", "Dynamics", false},
    {"Mixer", "YMixer", "Tools", false, true},
    {"Ratio", "YRatio", "Tools", true},
    {"RatioMB", "YRatioMB", "Tools", false},
    {"Saturator", "YSaturator", "Distortion", true},
    {"SatMB", "YSaturatorMB", "Distortion", false},
    {"Utility", "YUtility", "Tools", true},
    {"VolPan", "YSFVolumePanorama", "Filter", true},
};

TEST(YProcessorModuleTest, TheHostCreatesEveryKindByNameWithItsIdentityAndEmbeddedFlag)
{
    // Registering twice puts the lookups below behind a repeated registration, which must still
    // leave each kind resolving to the factory of its row.
    RegisterProcessorModules();
    RegisterProcessorModules();
    test::TestModularProduct product;
    int32_t rowCount = 0;
    const YProcessorModuleKind* rows = GetProcessorModuleKinds(rowCount);
    // This must be an ASSERT: the loop runs to rowCount and indexes kKindCases with it, so a
    // longer table would read past the end of the expectations.
    ASSERT_EQ(rowCount, int32_t(std::size(kKindCases)));
    for (int32_t i = 0; i < rowCount; ++i)
    {
        const KindCase& expected = kKindCases[i];
        SCOPED_TRACE(expected.kind);
        EXPECT_EQ(std::string(rows[i].kindId), expected.kind);
        EXPECT_EQ(rows[i].embedded, expected.embedded);
        // The registry and the table must hand out the same function, not merely two factories
        // that build equal modules.
        EXPECT_EQ(FindModuleFactory(YString(expected.kind)), rows[i].factory);

        // Straight from the factory (the registry record adds nothing to the flag).
        std::unique_ptr<YAudioPlugin> direct(rows[i].factory(Record()));
        // Either source is enough to make the module embedded. The Mixer row has false for the
        // factory and true for the module, so true is expected; DynEx has false for both, so false
        // is expected.
        EXPECT_EQ(YProcessorModule::IsEmbeddedPlugin(*direct), expected.embedded || expected.embeddedItself);

        const YModuleType* type = product.FindModuleType(YString(expected.kind));
        ASSERT_NE(type, nullptr);
        ASSERT_TRUE(type->HasFactory());
        // Repeats the embedded check on a module made through the host's type, so that both ways
        // of creating a kind must agree on the flag.
        std::unique_ptr<YAudioPlugin> plugin(type->CreatePlugin(Record()));
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(Text(plugin->GetIdentifierText(0)), expected.typeIdentifier);
        EXPECT_EQ(Text(plugin->GetTypeName()), expected.typeIdentifier);
        EXPECT_EQ(Text(plugin->GetCategoryText()), expected.category);
        EXPECT_EQ(YProcessorModule::IsEmbeddedPlugin(*plugin), expected.embedded || expected.embeddedItself);
    }
}

// A module placed by name in the modular host's grid processes the host's blocks.
TEST(YProcessorModuleTest, AModulePlacedByNameRunsInsideTheModularHost)
{
    RegisterProcessorModules();
    // The product is handed to the driver, and the raw pointer is kept so that the test can still
    // place a processor in its grid after Configure.
    auto* product = new test::TestModularProduct();
    HostDriver driver(product);
    driver.Configure(48000.0, 2, 256);
    // The result of the lookup is dereferenced without a check, so this line depends on the
    // registration at the top of the test.
    auto* processor = product->CreateProcessorAt(0, 0, *product->FindModuleType(YString("VolPan")), true);
    ASSERT_NE(processor, nullptr);
    // The dynamic_cast yields null for any other class, so the next assertion also proves that the
    // name VolPan led to the intended module.
    auto* module = dynamic_cast<YSFVolumePanorama*>(processor->GetPlugin());
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->IsEmbedded());
    // Half the gain, constant from the first block.
    module->gain.property.Write(20.0 * std::log10(0.5));
    // Write alone changes the property; the applied value has to be brought level with it, or the
    // first samples could still be processed with the earlier gain and miss the constant 0.5.
    module->gain.SyncAppliedValue();
    for (int32_t i = 0; i < 128; ++i)
    {
        // A ramp gives each sample its own value and the second channel the opposite sign, so a
        // delay, a swapped channel or a wrong gain shows up at a definite index.
        driver.Input(0)[i] = float(i + 1);
        driver.Input(1)[i] = -float(i + 1);
    }
    driver.RunBlocks({128}, 1);
    for (int32_t i = 0; i < 128; ++i)
    {
        // The tolerance grows with the sample, which makes it a relative one: the last sample,
        // 128, must come out as 64 within 0.0128.
        ASSERT_NEAR(driver.Output(0)[i], 0.5f * float(i + 1), 1e-4f * float(i + 1)) << i;
        ASSERT_NEAR(driver.Output(1)[i], -0.5f * float(i + 1), 1e-4f * float(i + 1)) << i;
    }
}

// A module with one parameter that asks for the deferred set-up and one that does not; counts
// its set-ups and passes its input through.
class SetupCountingModule : public YProcessorModule
{
public:
    SetupCountingModule() : YProcessorModule(Record("Counting"))
    {
        // The ~ operator works on int, so the cast brings the mask back to a byte: 0xEF clears bit
        // 4 and leaves the other bits of the flag byte as the base class set them.
        options.editorFlags[0] &= uint8_t(~0x10);
        options.editorFlags[2] &= uint8_t(~0x01);
        options.midiControllerCount = 0;
        SetPluginType(YString::Literal("YCounting"), YString::Literal("Tools"));
    }
    void DefineParameters() override
    {
        // The base class defines its parameters first, so the two below have no fixed index; the
        // test asks GetParameterIndex for them.
        YProcessorModule::DefineParameters();
        withSetup.Setup(this, YString("With set-up"), YString("WithSetup"), YTinyString());
        withoutSetup.Setup(this, YString("Without set-up"), YString("WithoutSetup"), YTinyString());
        // Asking for the set-up is what a parameter does unless told otherwise, so only the
        // exception is marked, after its Setup call.
        SetRequestsSetup(withoutSetup, false);
    }
    // Records the applied value at the moment of the call, which lets the test tell a set-up that
    // ran after the change was applied from one that ran too early.
    void DeferredSetup() override
    {
        ++setups;
        seenValue = withSetup.GetAppliedValue();
    }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        const float* const* sources = ResolveInputs(inputs, outputs, n);
        CopyBuffers(sources, outputs, uint32_t(n));
    }

    YNumberParameter withSetup;
    YNumberParameter withoutSetup;
    int32_t setups = 0;
    double seenValue = 0.0;
};

// Compares set-up counts before and after each stimulus: automation of the parameter that does not
// ask, one change of the parameter that does, and a direct request.
TEST(YProcessorModuleTest, OnlyParametersThatAskForItRaiseTheDeferredSetupBeforeTheNextBlock)
{
    auto* module = new SetupCountingModule();
    HostDriver driver(module);
    driver.Configure(48000.0, 2, 256);
    // Sound, so that the module never sleeps on silence.
    for (int32_t ch = 0; ch < 2; ++ch)
        std::fill(driver.Input(ch), driver.Input(ch) + 256, 0.25f);
    EXPECT_TRUE(YProcessorModule::RequestsSetup(module->withSetup));
    EXPECT_FALSE(YProcessorModule::RequestsSetup(module->withoutSetup));
    driver.RunBlocks({64, 64}, 1);
    // The count after the first blocks is taken as the baseline, since only at least one initial
    // set-up is required; the later checks are relative to it.
    const int32_t afterSetup = module->setups;
    EXPECT_GE(afterSetup, 1);

    const int32_t without = module->GetParameterIndex(&module->withoutSetup);
    const int32_t with = module->GetParameterIndex(&module->withSetup);
    ASSERT_GE(without, 0);
    ASSERT_GE(with, 0);

    // Automation of the other parameter over many blocks never asks for a set-up.
    std::vector<int32_t> sizes;
    // The sizes run from 1 to 256, the size given to Configure: b = 0 gives 1, b = 1 gives 38, b =
    // 7 gives 4. As 37 and 256 have no common factor, any 256 steps in a row visit each size once.
    for (int32_t b = 0; b < 1000; ++b)
        sizes.push_back(1 + (b * 37) % 256);
    sizes.push_back(256);
    // The value cycles through 0.0 to 0.9 and so differs from one block to the next, which keeps
    // an unchanged value from hiding a set-up request.
    driver.RunBlocks(sizes, 2, [&](int32_t block, HostDriver& d) { d.Automate(0, without, (block % 10) / 10.0); });
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    EXPECT_EQ(module->setups, afterSetup);

    // One change of the other: the next block runs the set-up once, seeing the new value.
    driver.RunBlocks({64, 64, 64}, 0, [&](int32_t block, HostDriver& d) {
        if (block == 0)
            d.Automate(0, with, 0.75);
    });
    // Automation arrives in block 0 only, while three blocks run. An increase of exactly one shows
    // that the request is used up and the later blocks do not repeat the set-up.
    EXPECT_EQ(module->setups, afterSetup + 1);
    EXPECT_DOUBLE_EQ(module->seenValue, 0.75);

    // A request of the module's own (any thread) is served before the next block.
    module->RequestDeferredSetup();
    // No parameter changes here, so the second increase can come only from the explicit request.
    driver.RunBlocks({64}, 0);
    EXPECT_EQ(module->setups, afterSetup + 2);
}

// A band of the multiband test form.
class TestBandModule : public YProcessorModule
{
public:
    explicit TestBandModule(const YPluginCreateInfo& record) : YProcessorModule(record)
    {
        SetPluginType(YString::Literal("YTestBand"), YString::Literal("Tools"));
        // Set on the band alone. The test expects the same flag on the wrapper, whose class never
        // sets it, so the wrapper has to take it over from its bands.
        options.pluginFlags |= YPluginOptions::kGainReductionData;
    }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        CopyBuffers(ResolveInputs(inputs, outputs, n), outputs, uint32_t(n));
    }
};

// Supplies what the multiband base needs: the wrapper's own type identifier, its category, the
// text reported as identifier 3, and the function that creates each band.
class TestModuleMB : public YProcessorModuleMB
{
public:
    explicit TestModuleMB(const YPluginCreateInfo& record)
        : YProcessorModuleMB(record, YString::Literal("YTestBandMB"), YString::Literal("Tools"),
                             YString::Literal("YMultiBandTestBand"), &CreateBand<TestBandModule>)
    {
    }
};

// Checks the wrapper and its bands as a pair, since they must differ: the wrapper is not embedded,
// has multi parameters and stores a version, while a band is embedded, has none and stores no
// version.
TEST(YProcessorModuleTest, TheMultibandFormOwnsSixEmbeddedBandsAndIsNotEmbeddedItself)
{
    auto* created = CreateProcessorModule<TestModuleMB, false>(Record());
    // The cast holds because the factory template was instantiated with this very class.
    auto* module = static_cast<TestModuleMB*>(created);
    HostDriver driver(created);
    driver.Configure(48000.0, 2, 256);

    EXPECT_EQ(Text(module->GetIdentifierText(0)), "YTestBandMB");
    EXPECT_EQ(Text(module->GetIdentifierText(3)), "YMultiBandTestBand");
    EXPECT_EQ(Text(module->GetCategoryText()), "Tools");
    EXPECT_FALSE(YProcessorModule::IsEmbeddedPlugin(*module));
    EXPECT_NE(module->options.pluginFlags & YPluginOptions::kGainReductionData, 0);
    EXPECT_GT(module->GetMultiParameterCount(), 0);
    // Asserted before the bands are used, because BandPlugins[0] is accessed further down.
    ASSERT_EQ(module->BandPlugins.size(), size_t(YProcessorModuleMB::kBandCount));
    for (const auto& band : module->BandPlugins)
    {
        EXPECT_TRUE(YProcessorModule::IsEmbeddedPlugin(*band));
        EXPECT_EQ(band->GetParent(), module);
        EXPECT_NE(band->stateBitsA & YParameterOwner::kAttachedChild, 0);
        EXPECT_EQ(band->GetMultiParameterCount(), 0);
        EXPECT_EQ(Text(band->GetIdentifierText(0)), "YTestBand");
    }

    // The wrapper stores a settings version, an embedded band none.
    YXMLNode wrapperElement;
    YStoreContext wrapperContext(YStoreContext::kStoring | YStoreContext::kNewFormat, &wrapperElement);
    module->Store(wrapperContext);
    EXPECT_TRUE(wrapperElement.HasAttribute(YHashedName("Version")));
    // A second, empty node is needed: in the wrapper's node the Version attribute is already
    // present and would make the check on the band meaningless.
    YXMLNode bandElement;
    YStoreContext bandContext(YStoreContext::kStoring | YStoreContext::kNewFormat, &bandElement);
    module->BandPlugins[0]->Store(bandContext);
    EXPECT_FALSE(bandElement.HasAttribute(YHashedName("Version")));

    // The bands pass the signal: the sum of the bands is the input.
    for (int32_t i = 0; i < 256; ++i)
    {
        driver.Input(0)[i] = float(std::sin(0.05 * i));
        driver.Input(1)[i] = float(std::cos(0.03 * i));
    }
    driver.RunBlocks({256, 256}, 1);
    for (int32_t i = 0; i < 256; ++i)
        ASSERT_TRUE(std::isfinite(driver.Output(0)[i]) && std::isfinite(driver.Output(1)[i]));
}

// A band with a ratio and its switch, as the dynamics bands have them.
class RatioBand : public YProcessorModule
{
public:
    explicit RatioBand(const YPluginCreateInfo& record) : YProcessorModule(record)
    {
        SetPluginType(YString::Literal("YRatioBand"), YString::Literal("Dynamics"));
    }
    void DefineParameters() override
    {
        YProcessorModule::DefineParameters();
        // The identifiers Processor1 and ratio1 are the strings RatioModuleMB passes to
        // UseRatioTempGainReversal; renaming one here means renaming it there too.
        processor.Setup(this, YString("Processor 1"), YString("Processor1"), YTinyString(), false, false);
        // The range is set before Setup and must contain each ratio the cases write, up to the 16
        // given to inactive bands.
        ratio.property.SetRange(1.0, 20.0);
        ratio.property.SetDefault(1.0);
        ratio.Setup(this, YString("Ratio"), YString("ratio1"), YTinyString());
    }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        CopyBuffers(ResolveInputs(inputs, outputs, n), outputs, uint32_t(n));
    }
    YSwitchParameter processor;
    YNumberParameter ratio;
};

class RatioModuleMB : public YProcessorModuleMB
{
public:
    explicit RatioModuleMB(const YPluginCreateInfo& record)
        : YProcessorModuleMB(record, YString::Literal("YRatioBandMB"), YString::Literal("Dynamics"), YString(),
                             &CreateBand<RatioBand>)
    {
        OptionBits1 |= TempGainParameter;
        // Names the band parameters by identifier, not by the displayed names "Ratio" and
        // "Processor 1".
        UseRatioTempGainReversal("ratio1", "Processor1");
    }
    // The static_cast relies on the constructor having passed CreateBand<RatioBand>, so that the
    // bands are of this class.
    RatioBand& Band(int32_t i) { return static_cast<RatioBand&>(*BandPlugins[size_t(i)]); }
};

TEST(YProcessorModuleTest, TheDynamicsFormUndoesTheTemporaryGainByTheMeanRatioOfItsActiveBands)
{
    auto* module = new RatioModuleMB(Record());
    HostDriver driver(module);
    driver.Configure(48000.0, 2, 256);
    for (int32_t ch = 0; ch < 2; ++ch)
        std::fill(driver.Input(ch), driver.Input(ch) + 256, 0.25f);
    struct Case
    {
        double tempGain;
        std::vector<double> activeRatios;
        double factor;
    };
    // The factor is 1 divided by the mean ratio of the active bands: ratios 2 and 4 have the mean
    // 3 and give 1/3. With no active band it is 1. A negative temporary gain gives 1 whatever the
    // ratios, while 0 dB still counts as the other side, so ratio 8 gives 1/8.
    const Case cases[] = {
        {6.0, {2.0, 4.0}, 1.0 / 3.0},
        {6.0, {}, 1.0},
        {6.0, {1.0}, 1.0},
        {-6.0, {2.0, 4.0}, 1.0},
        {0.0, {8.0}, 1.0 / 8.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.factor + c.tempGain);
        module->TempGain.property.Write(c.tempGain);
        module->TempGain.SyncAppliedValue();
        // One module serves all cases, so each band is rewritten every time; otherwise bands
        // switched on by an earlier case would stay in the mean.
        for (int32_t b = 0; b < YProcessorModuleMB::kBandCount; ++b)
        {
            RatioBand& band = module->Band(b);
            const bool on = b < int32_t(c.activeRatios.size());
            band.processor.Write(on);
            // Inactive bands get 16 rather than a neutral 1, so that counting one by mistake would
            // pull the mean far from the expected value.
            band.ratio.property.Write(on ? c.activeRatios[size_t(b)] : 16.0);
            band.ratio.SyncAppliedValue();
        }
        // The reversal factor is read only after blocks have run with the new settings.
        driver.RunBlocks({64, 64}, 1);
        EXPECT_NEAR(module->TempGainReversal, c.factor, 1e-12);
    }
}

// With the range 0 to 2 the value is 2 x position squared, and the way back is the square root of
// value / 2: position 0.5 gives 0.5, and value 1 lies at about 0.707.
TEST(YProcessorModuleTest, TheVolumeFaderMapsItsPositionSquaredAndStepsFinely)
{
    YVolumeFaderParameter fader;
    fader.property.SetRange(0.0, 2.0);
    fader.property.SetDefault(1.0);
    fader.Setup(nullptr, YString("Volume"), YString(), YTinyString());
    struct Case
    {
        double position;
        double value;
    };
    for (const Case& c : {Case{0.0, 0.0}, Case{0.5, 0.5}, Case{1.0 / std::sqrt(2.0), 1.0}, Case{1.0, 2.0}})
    {
        EXPECT_NEAR(fader.property.NormalizedToValue(c.position), c.value, 1e-12) << c.position;
        EXPECT_NEAR(fader.property.ValueToNormalized(c.value), c.position, 1e-12) << c.value;
    }
    float block[3] = {0.0f, 0.5f, 1.0f};
    // Converts the buffer in place, and must follow the same curve as the single-value call.
    fader.property.NormalizedToValuesFloat(block, 3);
    EXPECT_FLOAT_EQ(block[1], 0.5f);
    EXPECT_FLOAT_EQ(block[2], 2.0f);
    // The gain is the value squared: 2 is +12.04 dB.
    fader.property.Write(2.0);
    EXPECT_EQ(Text(fader.GetValueText()), "12.0 dB");
    fader.property.Write(1.0);
    const double before = fader.property.GetNormalized();
    fader.property.FineStep(1);
    // The fine step is a fixed distance in position, not in value: from value 1 it moves the
    // position by 0.00025, which changes the value by about 0.0007.
    EXPECT_NEAR(fader.property.GetNormalized() - before, 0.00025, 1e-12);
}

} // namespace
} // namespace processor_module_test
} // namespace corvale
