/*
 * Checks the dynamics effect at three depths: the parameters it defines, the processor state a
 * set-up derives from them, and the audio that blocks then yield. The usual path is to build a
 * module, fix its bus count and switches, let the driver configure it, change parameters or drawn
 * shapes, run a set-up, and read the processor or the output. A set-up is run either directly or
 * by a deferred request that the next block picks up. Order matters throughout, since bus count,
 * product name and feature switches have to be in place before the parameters are defined. The
 * later tests add a second thread, the realtime checker and the shared pool of spare arrays.
 */
#include "processors/effects/YDynamics.h"

#include "core/threads/YScopedLock.h"
#include "core/values/YValueText.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"
#include "io/xml/YXMLNode.h"
#include "processors/effects/YProcessorModules.h"
#include "plugin/TestHost.h"
#include "plugin/YPluginConfiguration.h"
#include "support/HoldingTask.h"
#include "processors/ModulesTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace corvale
{
namespace
{

using test::HostDriver;
using test::modules::OutputIsFinite;
using test::modules::Text;
using test::modules::SetValue;

// The caller receives a raw pointer. Tests that only define or store parameters hold it in a
// unique_ptr, while those that process audio hand it to a HostDriver and do not delete it
// themselves.
YDynamics* NewDynamics(const char* product = "Dynamics")
{
    return new YDynamics(YPluginCreateInfo{nullptr, YString(product), YString::Literal("Dynamics")});
}

// The switch is written as one end of the normalized range, and the sync comes second so that it
// works from the value just written.
void SetOn(YOnOffParameter& parameter, bool on)
{
    parameter.SetNormalizedValue(on ? 1.0 : 0.0);
    parameter.SyncAppliedValue();
}

// Compares short names exactly, so case counts: "SideChain" and "sidechain" are different keys. It
// looks through the parameters the module owns, so a test calls it after the definition has run.
bool HasKey(YDynamics& module, const char* key)
{
    for (YParameter* parameter : module.GetOwnedParameters())
        if (Text(YString(parameter->ShortName)) == key)
            return true;
    return false;
}

// Converts decibels to an amplitude factor: 6 dB gives about 1.995 and -6 dB about 0.501.
double Gain(double decibels) { return std::pow(10.0, decibels / 20.0); }

// The panel keys depend on the product name and the secondary keys also need a second bus. The two
// spellings of the multiband name show that the name is matched without regard to case.
TEST(YDynamicsTest, SideChainParametersFollowTheBusesAndTheProductName)
{
    struct Case
    {
        const char* product;
        int32_t buses;
        bool panel;
        bool secondary;
    };
    const Case cases[] = {
        {"Dynamics", 2, true, true},
        {"Dynamics", 1, true, false},
        {"YDynamicsMB", 2, false, false},
        {"ydynamicsmb", 2, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.product << " with " << c.buses << " buses");
        std::unique_ptr<YDynamics> module(NewDynamics(c.product));
        // The bus count has to come first because the definition decides from it whether the
        // secondary input gets parameters.
        module->SetInputBusCount(c.buses);
        module->DefineParameters();
        EXPECT_EQ(HasKey(*module, "SideChain"), c.panel);
        EXPECT_EQ(HasKey(*module, "sidechainhighpass"), c.panel);
        EXPECT_EQ(HasKey(*module, "resonance"), c.panel);
        EXPECT_EQ(HasKey(*module, "sidechaingain"), c.secondary);
        EXPECT_EQ(HasKey(*module, "usesecondarychannel"), c.secondary);
        // These keys have to be there in each case, whatever the name and the bus count.
        for (const char* key : {"gain", "subgain", "ShapeMode", "LookAhead", "gatebottom", "ratio1", "range2"})
            EXPECT_TRUE(HasKey(*module, key)) << key;
    }
}

// The ratio parameter runs through 1. At or above it the text is "value : 1", below it "1 : (2 -
// value)", so 0.0 reads "1 : 2.00". The top value, 20, reads as infinity.
TEST(YDynamicsTest, ParameterTexts)
{
    std::unique_ptr<YDynamics> module(NewDynamics());
    module->DefineParameters();
    struct Case
    {
        YPropertyParameter* parameter;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {&module->ratio[0], 1.0, "1.00 : 1"},      {&module->ratio[0], 4.0, "4.00 : 1"},
        {&module->ratio[1], 0.0, "1 : 2.00"},      {&module->ratio[0], 20.0, "Infinity"},
        {&module->range[0], 96.0, "Off"},          {&module->lookAhead, 0.0, "Off"},
        {&module->rmsLength, 0.0, "Peak"},         {&module->minimalFrequency, 20.0, "Off"},
        {&module->maximalFrequency, 20000.0, "Off"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Texts are made from normalized values, so the plain value is first mapped through the
        // parameter's own property.
        const double normalized = c.parameter->GetProperty()->ValueToNormalized(c.value);
        EXPECT_EQ(Text(c.parameter->NormalizedToText(normalized)), c.text);
    }
    // The way back: "1 : 3" is parsed to a normalized value that stands for 2 - 3 = -1, hence the
    // negative result.
    EXPECT_NEAR(module->ratio[0].property.NormalizedToValue(module->ratio[0].TextToNormalized(YString("1 : 3"))), -1.0,
                1e-9);
}

TEST(YDynamicsTest, RatioParameterMapsToTheStageRatio)
{
    // Values below 1 become 1 / (2 - value): 0.0 gives 1 / 2 and -1.0 gives 1 / 3. The value 20 is
    // not taken as a ratio of 20 but replaced by the infinite one.
    const double cases[][2] = {{20.0, YDynamics::kInfiniteRatio}, {1.0, 1.0}, {4.0, 4.0}, {0.0, 0.5}, {-1.0, 1.0 / 3.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(YDynamics::GetStageRatio(c[0]), c[1]) << c[0];
}

// A module in a configured driver, at 48 kHz with two channels and blocks of up to 256 samples.
// The module pointer has to be declared before the driver, because members are initialised in
// declaration order and the driver's initialiser uses it. The comma expression there sets the bus
// count before the driver receives the module.
struct Rig
{
    explicit Rig(const char* product = "Dynamics", int32_t buses = 2)
        : module(NewDynamics(product)), driver((module->SetInputBusCount(buses), module))
    {
        driver.Configure(48000.0, 2, 256);
    }
    // Runs the set-up at once, without a block, and drops its result. Tests that care whether the
    // settings were taken call ApplySettings themselves.
    void Apply() { module->ApplySettings(48000.0, 48000.0); }
    YDynamics* module;
    HostDriver driver;
};

// The detector hears the full temp gain, and the output takes it back. With 6 dB and a first stage
// at 2 : 1 only 6 / 2 = 3 dB come off the output. With that stage off, with a ratio below 1, or
// with a negative temp gain, the whole amount is reversed.
TEST(YDynamicsTest, TempGainIsTakenBackByTheFirstStageRatio)
{
    struct Case
    {
        double temp;
        bool first;
        double ratio;
        double input;
        double output;
    };
    const Case cases[] = {
        {6.0, true, 2.0, 6.0, -3.0},  {6.0, false, 2.0, 6.0, -6.0}, {6.0, true, 0.0, 6.0, -6.0},
        {-6.0, true, 2.0, -6.0, 6.0}, {-6.0, false, 4.0, -6.0, 6.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.temp << " dB, first stage " << c.first << " at " << c.ratio);
        Rig rig;
        SetValue(rig.module->tempGain, c.temp);
        SetOn(rig.module->stagePanel[0], c.first);
        // Keeps something switched on in the cases without the first stage, so that they do not
        // turn into the set-up with everything off.
        SetOn(rig.module->gatePanel, true);
        SetValue(rig.module->ratio[0], c.ratio);
        rig.Apply();
        EXPECT_NEAR(rig.module->GetProcessor().detectorInputGain, Gain(c.input), 1e-9);
        EXPECT_NEAR(rig.module->GetProcessor().outputGain, Gain(c.output), 1e-9);
    }
}

// A look-ahead of 0.005 s at 48 kHz is 240 samples. Once the last stage is off the latency drops
// to 0 although the look-ahead parameter still holds 0.005.
TEST(YDynamicsTest, EverythingOffBypassesWithoutLatencyAndShowsTheDiagonal)
{
    Rig rig;
    SetValue(rig.module->lookAhead, 0.005);
    rig.Apply();
    EXPECT_FALSE(rig.module->GetProcessor().bypassed);
    EXPECT_EQ(rig.module->GetProcessingLatency(), 240);

    SetOn(rig.module->stagePanel[0], false);
    rig.Apply();
    EXPECT_TRUE(rig.module->GetProcessor().bypassed);
    EXPECT_EQ(rig.module->GetProcessingLatency(), 0);
    YEnvelope& graph = rig.module->GetGraphEnvelope();
    // With nothing active the set-up writes the identity curve, two points from (0, 0) to (1, 1).
    ASSERT_EQ(graph.GetPointCount(), 2);
    EXPECT_DOUBLE_EQ(graph.GetPoint(0)->x, 0.0);
    EXPECT_DOUBLE_EQ(graph.GetPoint(0)->y, 0.0);
    EXPECT_DOUBLE_EQ(graph.GetPoint(1)->x, 1.0);
    EXPECT_DOUBLE_EQ(graph.GetPoint(1)->y, 1.0);
    // Bypassed with unit gains the block passes the input through.
    for (int32_t c = 0; c < 2; ++c)
        std::fill(rig.driver.Input(c), rig.driver.Input(c) + 64, 0.5f);
    rig.driver.RunBlocks({64}, 1);
    EXPECT_NEAR(rig.driver.Output(0)[32], 0.5f, 1e-6f);
}

// The threshold is the square of the x of the first point above silence: the diagonal first rises
// at 0.5, giving 0.25. The silent shape has no such point and ends up with the default 0.3.
TEST(YDynamicsTest, DrawnShapeGivesTheCurveAndThreshold)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<double, double>> points;
        double threshold;
    };
    const Case cases[] = {
        {"silent shape", {{0.0, 0.0}, {0.5, 0.0}, {1.0, 0.0}}, 0.3},
        {"diagonal", {{0.0, 0.0}, {0.5, 0.5}, {1.0, 1.0}}, 0.25},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        YDynamics& m = *rig.module;
        // Stage parameters play no part with the drawn shape.
        SetValue(m.maximize, 1.0);
        // Maximize and invert are switched on only to show that they have no effect here: the
        // output gain stays 1 and the gain scale stays positive.
        SetOn(m.invert, true);
        YEnvelope& graph = m.GetGraphEnvelope();
        graph.GetPoints().DeleteAll();
        for (const auto& [x, y] : c.points)
            graph.AddPoint(new YEnvelopePoint(x, y, 0.0));
        // Editing the points does not count as a change by itself, so the counter is raised once
        // the shape is complete.
        graph.IncreaseChangeCounter();
        m.customShapeEnabled = true;
        rig.Apply();
        EXPECT_FALSE(m.GetProcessor().bypassed);
        EXPECT_DOUBLE_EQ(m.GetProcessor().releaseTime.threshold, c.threshold);
        EXPECT_DOUBLE_EQ(m.GetProcessor().outputGain, 1.0);
        EXPECT_GT(m.GetProcessor().gainScale, 0.0) << "not inverted";
        // With the drawn shape off a set-up writes its own curve into this envelope, so an
        // unchanged point count shows that it left the user's points alone.
        ASSERT_EQ(graph.GetPointCount(), int32_t(c.points.size())) << "the drawn shape stays";
    }
}

// Reckoned with a hard knee, full scale over a threshold of 0.25 (-12.04 dB) at 4 : 1 comes out at
// -12.04 + 12.04 / 4 = -9.03 dB. Bringing that back to 1 needs a gain of about 2.83, and the test
// asks only for more than 2 because the knee is left at its default.
TEST(YDynamicsTest, MaximizeBringsTheFullScaleOutputToOne)
{
    Rig rig;
    YDynamics& m = *rig.module;
    SetValue(m.ratio[0], 4.0);
    SetValue(m.threshold[0], 0.25);
    SetValue(m.maximize, 1.0);
    rig.Apply();
    YEnvelope& graph = m.GetGraphEnvelope();
    ASSERT_GT(graph.GetPointCount(), 2);
    EXPECT_NEAR(graph.GetValue(1.0), 1.0, 1e-6);
    EXPECT_GT(m.GetProcessor().outputGain, 2.0);
}

// A hard compressor at -12 dB: the level of the detector's signal decides the gain.
double OutputLevel(Rig& rig, float main, float side, bool secondary, bool nullSide)
{
    YDynamics& m = *rig.module;
    SetValue(m.threshold[0], 0.25);
    // The top of the ratio range stands for an infinite ratio, so a level over the threshold is
    // held at 0.25.
    SetValue(m.ratio[0], 20.0);
    SetValue(m.kneeSize[0], 0.0);
    SetValue(m.attack, 0.0);
    // With one bus the definition leaves out the secondary-input parameters, so they are touched
    // only when there are two.
    if (m.GetInputBusCount() >= 2)
    {
        SetOn(m.sideChainPanel, secondary);
        SetOn(m.useSecondaryInput, secondary);
    }
    // The blocks below go straight to the module and not through the driver, so the set-up is run
    // by hand first.
    m.DeferredSetup();
    const int32_t n = 256;
    std::vector<float> in0(n, main), in1(n, main), key0(n, side), key1(n, side), out0(n), out1(n);
    // The pointers are the main pair followed by the side-chain pair. All four are passed even
    // with one bus, which lets the one-bus case show that the loud second pair is not heard.
    std::vector<float*> inputs = {in0.data(), in1.data(), nullSide ? nullptr : key0.data(),
                                  nullSide ? nullptr : key1.data()};
    std::vector<float*> outputs = {out0.data(), out1.data()};
    // Forty blocks of 256 are 10240 samples, about 213 ms at 48 kHz, which gives the detector time
    // to settle before the last sample is read.
    for (int32_t block = 0; block < 40; ++block)
        m.ProcessBasicPlugin(inputs.data(), outputs.data(), n);
    return std::fabs(out0[n - 1]);
}

// The main signal stays below the threshold on its own, so a lower output can only come from the
// loud key. When the key pointers are null the detector goes by the main input and the level is
// left as it was.
TEST(YDynamicsTest, DetectorReadsTheSecondaryInputOnlyWhenItExistsAndIsChosen)
{
    struct Case
    {
        const char* name;
        int32_t buses;
        bool secondary;
        bool nullSide;
        bool compressed;
    };
    // A quiet main input (-26 dB, below the threshold) and a loud side-chain (0 dB).
    const Case cases[] = {
        {"two buses, main input", 2, false, false, false},
        {"two buses, secondary input", 2, true, false, true},
        {"two buses, null side-chain", 2, true, true, false},
        {"one bus", 1, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig("Dynamics", c.buses);
        const double level = OutputLevel(rig, 0.05f, 1.0f, c.secondary, c.nullSide);
        ASSERT_TRUE(std::isfinite(level));
        if (c.compressed)
        {
            // A key at 1.0 held to 0.25 means a gain of about 0.25, so 0.05 comes out near 0.0125,
            // well under the limit of 0.025.
            EXPECT_LT(level, 0.05 * 0.5);
        }
        else
        {
            EXPECT_NEAR(level, 0.05, 1e-3);
        }
        // This is about the setting and not the buffers: it stays true in the case with null
        // side-chain pointers.
        EXPECT_EQ(rig.module->UsesSecondaryInput(), c.secondary && c.buses == 2);
        // The side-chain bus counts as active only while it drives the detector.
        EXPECT_EQ(rig.module->GetActiveInputBusCount(), c.secondary && c.buses == 2 ? 2 : 1);
    }
}

// One method both stores and loads, depending on the context's mode. The first part stores a
// freshly defined module, the second loads small hand-made nodes into that same module.
TEST(YDynamicsTest, StateStoresSwitchesShapesAndFallsBack)
{
    std::unique_ptr<YDynamics> module(NewDynamics());
    module->DefineParameters();
    {
        YXMLNode root("Dynamics");
        YStoreContext context(YStoreContext::kStoring, &root);
        module->StoreDynamicsState(context);
        EXPECT_NE(root.FindSubItem(YString("graph")), nullptr);
        EXPECT_NE(root.FindSubItem(YString("Zoom")), nullptr);
        ASSERT_NE(root.FindAttribute(YHashedName("TrueHold")), nullptr);
        EXPECT_EQ(root.FindAttribute(YHashedName("AttackMode")), nullptr);
        // The two modes differ in what an absent attribute means. Without ReleaseMode a load
        // yields the slow shape, so "Fast" has to be written out, whereas an absent AttackMode
        // already loads as fast and can be left out.
        ASSERT_NE(root.FindAttribute(YHashedName("ReleaseMode")), nullptr);
        EXPECT_EQ(Text(root.FindAttribute(YHashedName("ReleaseMode"))->GetValue().GetString()), "Fast");
        YXMLNode* shapes = root.FindSubItem(YString("CustomShapes"));
        ASSERT_NE(shapes, nullptr);
        EXPECT_EQ(shapes->GetSubItemCount(), 0);
        // An expander that is off leaves no attribute behind, and loading a node without the
        // attribute turns it off again.
        EXPECT_EQ(root.FindAttribute(YHashedName("Expander1")), nullptr);
    }
    struct Case
    {
        const char* release;
        int32_t expected;
    };
    // Shape names are matched without regard to case, and an unknown name becomes the fast shape.
    // Only a node without the attribute gives the slow one.
    const Case cases[] = {{nullptr, YDynamics::kShapeSlow}, {"fASTEST", 4}, {"Nonsense", YDynamics::kShapeFast},
                          {"", YDynamics::kShapeFast}, {"Custom (logarithmic)", 7}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.release != nullptr ? c.release : "(missing)");
        YXMLNode root("Dynamics");
        if (c.release != nullptr)
            root.SetAttribute(YHashedName("ReleaseMode"), YVariant(YString(c.release)));
        // The attribute names count from one and the array from zero, so "Expander2" sets
        // expander[1].
        root.SetAttribute(YHashedName("Expander2"), YVariant(int8_t(1)));
        YStoreContext context(0, &root);
        // Set beforehand so that the check below proves the load clears it when the node has no
        // TrueHold attribute, and does not merely leave it alone.
        module->trueHold = true;
        module->StoreDynamicsState(context);
        EXPECT_EQ(module->releaseShape, c.expected);
        EXPECT_EQ(module->attackShape, YDynamics::kShapeFast);
        EXPECT_FALSE(module->trueHold);
        EXPECT_TRUE(module->expander[1]);
        EXPECT_FALSE(module->expander[0]);
        // No points stored: the drawn shape is the diagonal.
        ASSERT_EQ(module->GetGraphEnvelope().GetPointCount(), 2);
        EXPECT_DOUBLE_EQ(module->GetGraphEnvelope().GetPoint(1)->y, 1.0);
    }
}

// A custom attack shape brings its own sub-item in "CustomShapes". The container is written in
// both cases, so its presence says nothing about the shape chosen.
TEST(YDynamicsTest, CustomAttackShapeIsStoredOnlyWhileChosen)
{
    std::unique_ptr<YDynamics> module(NewDynamics());
    module->DefineParameters();
    for (const int32_t shape : {7, YDynamics::kShapeFast})
    {
        module->attackShape = shape;
        YXMLNode root("Dynamics");
        YStoreContext context(YStoreContext::kStoring, &root);
        module->StoreDynamicsState(context);
        YXMLNode* shapes = root.FindSubItem(YString("CustomShapes"));
        ASSERT_NE(shapes, nullptr);
        EXPECT_EQ(shapes->FindSubItem(YString("CustomAttackShape")) != nullptr, shape == 7);
    }
}

// Goes through the registered factories the way a host would, finding the three dynamics kinds by
// id. The final count catches a kind that was not registered as well as one registered twice.
TEST(YDynamicsTest, HostCreatesEachKindByName)
{
    RegisterProcessorModules();
    int32_t count = 0;
    const YProcessorModuleKind* kinds = GetProcessorModuleKinds(count);
    int32_t found = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const std::string id = kinds[i].kindId;
        if (id != "Dynamics" && id != "DynEx" && id != "DynMB")
            continue;
        ++found;
        YAudioPlugin* plugin = kinds[i].factory(YPluginCreateInfo{nullptr, YString(kinds[i].kindId), YString()});
        ASSERT_NE(plugin, nullptr) << id;
        // Only the plain kind is an embedded module; the other two ids have to answer false.
        EXPECT_EQ(YProcessorModule::IsEmbeddedPlugin(*plugin), id == "Dynamics") << id;
        HostDriver driver(plugin);
        driver.Configure(48000.0, 2, 128);
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i2 = 0; i2 < 128; ++i2)
                driver.Input(c)[i2] = float(std::sin(0.01 * i2));
        driver.RunBlocks({128}, 4);
        for (int32_t i2 = 0; i2 < 128; ++i2)
            ASSERT_TRUE(std::isfinite(driver.Output(0)[i2])) << id;
    }
    EXPECT_EQ(found, 3);
}

TEST(YDynamicsTest, AutomatedBlocksRunRealtimeCleanAndFinite)
{
    // Every parameter moved in turn, the drawn shape, expanders and shapes switched between
    // blocks: each move runs the deferred set-up on the audio thread.
    Rig rig;
    YDynamics& m = *rig.module;
    SetOn(m.gatePanel, true);
    SetOn(m.stagePanel[1], true);
    SetOn(m.sideChainPanel, true);
    std::vector<int32_t> indices;
    for (YParameter* parameter : m.GetOwnedParameters())
    {
        const int32_t index = m.GetParameterIndex(parameter);
        if (index >= 0)
            indices.push_back(index);
    }
    // A lower bound, so that the run cannot pass by automating next to nothing.
    ASSERT_GE(indices.size(), size_t(38));
    for (int32_t bus = 0; bus < 2; ++bus)
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < 256; ++i)
                rig.driver.Input(ch, bus)[i] = float(std::sin(0.003 * (i + 1) * (bus + 2) * (ch + 1)));
    std::vector<int32_t> sizes;
    // Since 97 and 256 have no common factor, the sizes go through the whole range from 1 to 256
    // before repeating: 1, 98, 195, 36 and so on.
    for (int32_t b = 0; b < 600; ++b)
        sizes.push_back(1 + (b * 97) % 256);
    bool finite = true;
    rig.driver.RunBlocks(
        sizes, 2,
        [&](int32_t block, HostDriver& d) {
            // Parameter and value come from the block number, so a failure repeats exactly. Block
            // 3 takes slot 21 (modulo the count) and the value (21 % 11) / 10 = 1.0; values run
            // from 0 to 1 in tenths.
            d.Automate(0, indices[size_t(block * 7) % indices.size()], double((block * 7) % 11) / 10.0);
            if (block % 40 == 39)
            {
                m.customShapeEnabled = !m.customShapeEnabled;
                m.expander[block % 2] = !m.expander[block % 2];
                m.attackShape = (m.attackShape + 1) % YDynamics::kShapeCount;
                m.releaseShape = (m.releaseShape + 3) % YDynamics::kShapeCount;
                // The members changed above are plain fields that announce nothing, so the set-up
                // has to be asked for.
                m.RequestDeferredSetup();
            }
        },
        [&](int32_t block, HostDriver& d) {
            finite = finite && OutputIsFinite(d, sizes[size_t(block)]);
        });
    EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
    EXPECT_TRUE(finite);
}

// The set-up reserves the evaluators for what the settings reach: a drawn transfer shape and
// drawn attack and release shapes only when they are on, as a load (which a set-up follows) sets
// them. Drawn longer after the set-up, they are rebuilt by deferred set-ups on the audio thread
// that allocate nothing.
TEST(YDynamicsTest, EvaluatorsAreReservedForTheShapesTheSettingsDraw)
{
    // Spreads the points evenly over 0 to 1 and bends them as a power of x, with 20 points a step
    // of 1 / 19. At least two points are needed, since the step divides by points - 1.
    const auto draw = [](YEnvelope& envelope, int32_t points, double bend) {
        envelope.GetPoints().DeleteAll();
        for (int32_t i = 0; i < points; ++i)
        {
            const double x = double(i) / double(points - 1);
            envelope.AddPoint(new YEnvelopePoint(x, std::pow(x, bend), 0.0));
        }
        envelope.IncreaseChangeCounter();
    };
    YDynamics* module = NewDynamics("Dynamics");
    module->SetInputBusCount(2);
    HostDriver driver(module);
    YDynamics& m = *module;
    SetOn(m.stagePanel[0], true);
    // Loaded before the set-up: a drawn transfer shape and drawn attack and release shapes, which
    // later edits make longer.
    m.customShapeEnabled = true;
    m.attackShape = YDynamics::kShapeCustom;
    m.releaseShape = YDynamics::kShapeCustom + 1;
    draw(m.GetGraphEnvelope(), 20, 1.5);
    draw(m.GetProcessor().attackShape, 20, 2.0);
    draw(m.GetProcessor().releaseShape, 20, 0.5);
    // The set-up has to come after the shapes are chosen and drawn, because it reserves the
    // evaluators from the settings it finds.
    driver.Configure(48000.0, 2, 256);
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int32_t i = 0; i < 256; ++i)
            driver.Input(ch)[i] = float(0.5 * std::sin(0.01 * i));
    driver.RunBlocks(
        std::vector<int32_t>(12, 256), 0,
        [&](int32_t block, HostDriver&) {
            // Of the twelve blocks only 1, 5 and 9 are preceded by an edit. The blocks between
            // them run on with the shape as it stands.
            if (block % 4 != 1)
                return;
            // Drawing creates new points and so allocates, which the checker would report. The
            // pause ends with this callback, so the set-up that the block then runs is still
            // checked.
            corvale::test::YRealtimeChecker::YPause edit;
            draw(m.GetGraphEnvelope(), 150, 1.0 + 0.1 * block);
            draw(m.GetProcessor().attackShape, 150, 2.0 + 0.1 * block);
            draw(m.GetProcessor().releaseShape, 150, 0.5 + 0.01 * block);
            m.RequestDeferredSetup();
        });
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    EXPECT_TRUE(m.IsGraphEditable());
}

// A set-up that finds the parameter lock taken gives up at once, returns false and changes
// nothing. It must not wait here: the other thread lets go only after the attempt has returned, so
// waiting would hang the test.
TEST(YDynamicsTest, ABusyShapeLockKeepsTheSettingsUntilTheNextAttempt)
{
    Rig rig;
    rig.Apply();
    const double before = rig.module->GetProcessor().outputGain;
    SetValue(rig.module->outputGain, -6.0);
    YLockable& lock = rig.module->GetParameterLock();
    // A hand-shake between the threads: 1 means the editor holds the lock, 2 means it may release
    // it.
    std::atomic<int> stage{0};
    std::thread editor([&] {
        lock.Lock(true, true, false);
        stage = 1;
        while (stage.load() != 2)
            std::this_thread::yield();
        lock.Unlock(true);
    });
    while (stage.load() != 1)
        std::this_thread::yield();
    EXPECT_FALSE(rig.module->ApplySettings(48000.0, 48000.0));
    EXPECT_DOUBLE_EQ(rig.module->GetProcessor().outputGain, before);
    stage = 2;
    // Joining first makes sure the lock has been released before the second attempt.
    editor.join();
    EXPECT_TRUE(rig.module->ApplySettings(48000.0, 48000.0));
    EXPECT_NEAR(rig.module->GetProcessor().outputGain, Gain(-6.0), 1e-9);
}

// In the compact and multiband products the parameters of the second stage carry the flag bit
// 0x01, while those of the first stage do not. The lower-case spelling shows again that product
// names are matched without case.
TEST(YDynamicsTest, ParameterNumbersAndTheCompactProductsFlag)
{
    struct Case
    {
        const char* product;
        bool secondStageFlag;
    };
    const Case cases[] = {{"Dynamics", false}, {"YPrismgateMini", true}, {"yprismgatemini", true}, {"YDynamicsMB", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.product);
        std::unique_ptr<YDynamics> module(NewDynamics(c.product));
        module->DefineParameters();
        EXPECT_GE(module->invert.AddNumber, 110600u);
        for (YParameter* parameter : std::initializer_list<YParameter*>{&module->stagePanel[1], &module->threshold[1],
                                                                       &module->ratio[1], &module->range[1]})
            EXPECT_EQ((parameter->ExtraFlags & 0x01) != 0, c.secondStageFlag) << Text(YString(parameter->ShortName));
        EXPECT_EQ(module->stagePanel[0].ExtraFlags & 0x01, 0);
        EXPECT_EQ(module->ratio[0].ExtraFlags & 0x01, 0);
        // The side-chain gain is defined only along with a second bus, so its number is checked
        // only if the parameter is there.
        if (HasKey(*module, "sidechaingain"))
        {
            EXPECT_GE(module->sideChainGain.AddNumber, 110000u);
        }
    }
}

// The readout takes graph coordinates, which are square roots of levels. An x of 0.5 means a level
// of 0.25, about -12 dB, and a y of 1.0 stays at 0 dB.
TEST(YDynamicsTest, GraphReadoutShowsBothLevelsInDecibels)
{
    std::unique_ptr<YDynamics> module(NewDynamics());
    module->DefineParameters();
    ASSERT_NE(module->GetGraphReadout(), nullptr);
    const std::string text = Text(module->GetGraphReadout()(0.5, 1.0));
    EXPECT_EQ(text, "In : " + Text(FormatDecibels(0.25)) + "\nOut : " + Text(FormatDecibels(1.0)));
    EXPECT_NE(text.find("-12"), std::string::npos);
}

// Follows the threshold to see which shape is in use. With a silent middle point the first level
// above silence is at x = 1, giving 1.0; with the middle at 0.5 it is 0.5 squared, 0.25.
TEST(YDynamicsTest, AChangedShapeIsAppliedBeforeTheNextBlock)
{
    Rig rig;
    YDynamics& m = *rig.module;
    for (int32_t ch = 0; ch < 2; ++ch)
        std::fill(rig.driver.Input(ch), rig.driver.Input(ch) + 64, 0.25f);
    YEnvelope& graph = m.GetGraphEnvelope();
    auto draw = [&](double middle, bool count) {
        graph.GetPoints().DeleteAll();
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{0.5, middle}, std::pair{1.0, 1.0}})
            graph.AddPoint(new YEnvelopePoint(x, y, 0.0));
        if (count)
            graph.IncreaseChangeCounter();
    };
    draw(0.0, true);
    m.customShapeEnabled = true;
    rig.Apply();
    EXPECT_DOUBLE_EQ(m.GetProcessor().releaseTime.threshold, 1.0);
    // Changes the points without counting or announcing it, so the next block has to carry on with
    // the old threshold.
    draw(0.5, false);
    rig.driver.RunBlocks({64}, 0);
    EXPECT_DOUBLE_EQ(m.GetProcessor().releaseTime.threshold, 1.0) << "nothing announced the change";
    // The event alone is enough to bring the set-up, even though the counter still has its old
    // value.
    graph.changeEvent.ExecuteImmediately(YEnvelopeEventPayload{nullptr, &graph});
    rig.driver.RunBlocks({64}, 0);
    EXPECT_DOUBLE_EQ(m.GetProcessor().releaseTime.threshold, 0.25);
    // A counted change is applied without an event.
    draw(0.0, true);
    rig.driver.RunBlocks({64}, 0);
    EXPECT_DOUBLE_EQ(m.GetProcessor().releaseTime.threshold, 1.0);
    EXPECT_TRUE(m.IsGraphEditable());
    m.customShapeEnabled = false;
    // The flag is a plain field, so a set-up is requested; the graph stops being editable after
    // the block that runs it.
    m.RequestDeferredSetup();
    rig.driver.RunBlocks({64}, 0);
    EXPECT_FALSE(m.IsGraphEditable());
}

// Sets the configuration's "ACM" for the life of the object (a stored value counts as read).
class ScopedACM
{
public:
    explicit ScopedACM(bool on) : saved(YPluginConfiguration::Get().acm.load())
    {
        YPluginConfiguration::Get().acm.store(on ? 1 : 0);
    }
    ~ScopedACM() { YPluginConfiguration::Get().acm.store(saved); }

private:
    uint8_t saved;
};

// The table records whose full name starts with the prefix.
std::vector<YParameterRecord*> RecordsNamed(YDynamics& module, const std::string& prefix)
{
    std::vector<YParameterRecord*> found;
    for (int32_t i = 0; i < module.GetParameterCount(); ++i)
        if (Text(module.GetParameterName(i)).rfind(prefix, 0) == 0)
            found.push_back(&module.GetRecord(i));
    return found;
}

// The two switches add the parameters and "ACM" decides whether they can be automated. The first
// case has "ACM" on with both switches off, which shows that it adds nothing by itself.
TEST(YDynamicsTest, FeatureSwitchesOfferTheShapePointsAndTheSideChainBandsAsParameters)
{
    struct Case
    {
        const char* name;
        uint8_t shapeSwitch;
        uint8_t eqSwitch;
        bool acm;
    };
    const Case cases[] = {
        {"neither switch", 0, 0, true},
        {"both switches", 1, 1, false},
        {"both switches with ACM", 1, 1, true},
        {"the shape only", 1, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the driver, so the setting is in place when the parameters are defined
        // and is put back only after the driver is gone.
        ScopedACM acm(c.acm);
        YDynamics* module = NewDynamics();
        // The switches have to be set before the driver configures the module; the tables read
        // below show their effect on the definition.
        module->options.featureSwitches.dynamicsAutomateCustomShape = c.shapeSwitch;
        module->options.featureSwitches.dynamicsAutomateEq = c.eqSwitch;
        HostDriver driver(module);
        driver.Configure(48000.0, 2, 64);

        const std::vector<YParameterRecord*> points = RecordsNamed(*module, "Custom shape - Point ");
        ASSERT_EQ(points.size(), c.shapeSwitch != 0 ? size_t(128) : size_t(0));
        int32_t automatable = 0;
        for (const YParameterRecord* record : points)
        {
            EXPECT_EQ(record->parameter->AddNumber, YDynamics::kCustomShapeNumber);
            automatable += (record->parameter->Flags & YParameter::kAutomatable) != 0 ? 1 : 0;
        }
        // The first five points are automatable with "ACM".
        EXPECT_EQ(automatable, c.acm && c.shapeSwitch != 0 ? 20 : 0);
        EXPECT_EQ(module->FindParameter(YString("Custom shape - Point 1 Y")) >= 0, c.shapeSwitch != 0);

        const std::vector<YParameterRecord*> bands = RecordsNamed(*module, "EQ ");
        ASSERT_EQ(bands.size(), c.eqSwitch != 0 ? size_t(6 * 7) : size_t(0));
        for (const YParameterRecord* record : bands)
        {
            EXPECT_GE(record->parameter->AddNumber, uint32_t(YDynamics::kSideChainBandNumber));
            EXPECT_EQ((record->parameter->Flags & YParameter::kAutomatable) != 0, c.acm);
        }
    }
}

// The argument outranks the feature switch: with false the band definer is not listed even though
// the switch is on.
TEST(YDynamicsTest, TheSideChainBandsStayOutWhenTheDefinitionDoesNotAllowThem)
{
    std::unique_ptr<YDynamics> module(NewDynamics());
    module->options.featureSwitches.dynamicsAutomateEq = 1;
    module->DefineDynamicsParameters(false);
    for (YParameterDefiner* definer : module->featureDefiners)
        EXPECT_NE(definer, static_cast<YParameterDefiner*>(&module->GetProcessor().sideChain->equalizer.bandParameters));
}

TEST(YDynamicsTest, EditedShapePointsReachTheProcessing)
{
    // Automation moves the published copy on the audio thread; an editor edit moves the point
    // itself. Either way the next deferred set-up follows the shape.
    for (const bool fromHost : {true, false})
    {
        SCOPED_TRACE(fromHost ? "automation" : "editor edit");
        ScopedACM acm(true);
        YDynamics* module = NewDynamics();
        module->options.featureSwitches.dynamicsAutomateCustomShape = 1;
        HostDriver driver(module);
        driver.Configure(48000.0, 2, 64);
        for (int32_t ch = 0; ch < 2; ++ch)
            std::fill(driver.Input(ch), driver.Input(ch) + 64, 0.25f);
        YDynamics& m = *module;
        YEnvelope& graph = m.GetGraphEnvelope();
        {
            YScopedLock hold(m.GetParameterLock());
            graph.GetPoints().DeleteAll();
            for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{0.5, 0.0}, std::pair{1.0, 1.0}})
                graph.AddPoint(new YEnvelopePoint(x, y, 0.0));
            graph.Update();
        }
        m.customShapeEnabled = true;
        m.RequestDeferredSetup();
        driver.RunBlocks({64}, 0);
        EXPECT_DOUBLE_EQ(m.GetProcessor().releaseTime.threshold, 1.0);

        // Point names count from one and the envelope from zero, so "Point 2 Y" is the y of
        // GetPoint(1), the middle point at x = 0.5.
        const int32_t index = m.FindParameter(YString("Custom shape - Point 2 Y"));
        ASSERT_GE(index, 0);
        YParameter& pointY = *m.GetParameter(index);
        if (fromHost)
        {
            // The queued automation's apply step, as the block loop runs it.
            std::vector<int32_t> sizes;
            for (int32_t b = 0; b < 1200; ++b)
                sizes.push_back(1 + (b * 37) % 64);
            driver.RunBlocks(sizes, 2, [&](int32_t block, HostDriver&) {
                // The edit comes at block 500 of 1200, so the set-up it causes and many blocks
                // after it run under the realtime checker.
                if (block == 500)
                    pointY.ApplyNormalizedValue(0.5);
            });
            EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
            EXPECT_DOUBLE_EQ(graph.GetPoint(1)->y, 0.0) << "the editor's points stay";
        }
        else
        {
            // No GUI tick: the counted change alone brings the set-up.
            pointY.SetNormalizedValue(0.5);
            driver.RunBlocks({64}, 0);
            EXPECT_DOUBLE_EQ(graph.GetPoint(1)->y, 0.5);
        }
        // Both ways the middle point now stands above silence, so the threshold falls from 1.0 to
        // 0.5 squared.
        EXPECT_DOUBLE_EQ(m.GetProcessor().releaseTime.threshold, 0.25);
    }
}

// The shape is stored by a module without exposed points and loaded by one that has them. The
// point at 0.3 is silent and must not be taken for the threshold.
TEST(YDynamicsTest, ALoadedShapeWithExposedPointsIsTheOneProcessed)
{
    // The stored shape: the first level above silence at x = 0.8 (threshold 0.64).
    YXMLNode stored("Dynamics");
    {
        std::unique_ptr<YDynamics> source(NewDynamics());
        source->DefineParameters();
        YEnvelope& graph = source->GetGraphEnvelope();
        graph.GetPoints().DeleteAll();
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{0.3, 0.0}, std::pair{0.8, 0.5}, std::pair{1.0, 1.0}})
            graph.AddPoint(new YEnvelopePoint(x, y, 0.0));
        graph.Update();
        source->customShapeEnabled = true;
        YStoreContext context(YStoreContext::kStoring, &stored);
        source->StoreDynamicsState(context);
    }
    YDynamics* module = NewDynamics();
    module->options.featureSwitches.dynamicsAutomateCustomShape = 1;
    HostDriver driver(module);
    driver.Configure(48000.0, 2, 64);
    for (int32_t ch = 0; ch < 2; ++ch)
        std::fill(driver.Input(ch), driver.Input(ch) + 64, 0.25f);
    // With the points exposed the processing works from a published copy. Loading therefore has to
    // renew that copy too, or the next set-up would still follow the shape from before the load.
    ASSERT_TRUE(module->GetGraphEnvelope().IsSnapshotMode());
    YStoreContext context(0, &stored);
    module->StoreDynamicsState(context);
    module->RequestDeferredSetup();
    driver.RunBlocks({64}, 0);
    EXPECT_TRUE(module->customShapeEnabled);
    EXPECT_DOUBLE_EQ(module->GetProcessor().releaseTime.threshold, 0.8 * 0.8);
}

// Only the text asked for with 3 follows the product name; the one for 4 is the same for both
// names.
TEST(YDynamicsTest, TheLargeMultibandFormIsAlsoKnownByItsOwnName)
{
    for (const char* product : {"DynMB", "YDynamicsMBLarge"})
    {
        SCOPED_TRACE(product);
        std::unique_ptr<YDynamicsMB> module(
            new YDynamicsMB(YPluginCreateInfo{nullptr, YString(product), YString::Literal("Dynamics")}));
        const bool large = std::string(product) == "YDynamicsMBLarge";
        EXPECT_EQ(Text(module->GetIdentifierText(3)), large ? "YDynamicsMBLarge" : "YMultiBandDynamics");
        EXPECT_EQ(Text(module->GetIdentifierText(4)), "YMultiBandDynamics");
    }
}

TEST(YDynamicsTest, QuietTestAndReportedLatency)
{
    Rig rig;
    // The stage is switched off and on in one module, so the quiet test is seen both with and
    // without the bypass.
    YDynamics& m = *rig.module;
    // Bypassed: quiet at once.
    SetOn(m.stagePanel[0], false);
    rig.Apply();
    EXPECT_TRUE(m.MaySleep());
    // A stage that has heard sound is not quiet until its level has fallen away.
    SetOn(m.stagePanel[0], true);
    SetValue(m.lookAhead, 0.005);
    rig.Apply();
    EXPECT_EQ(m.ComputeLatency(), 240);
    for (int32_t ch = 0; ch < 2; ++ch)
        std::fill(rig.driver.Input(ch), rig.driver.Input(ch) + 256, 0.5f);
    rig.driver.RunBlocks({256}, 0);
    for (int32_t ch = 0; ch < 2; ++ch)
        std::fill(rig.driver.Input(ch), rig.driver.Input(ch) + 256, 0.0f);
    // The silent block of 256 samples is longer than the 240 of look-ahead, so the loud sound has
    // already left the delay, and still the module may not sleep.
    rig.driver.RunBlocks({256}, 0);
    EXPECT_FALSE(m.MaySleep());
}

// The definition ran with one bus and made no secondary-input parameters. Raising the count
// afterwards does not add them, so the input stays off and its gain at 1 even with the panel on.
TEST(YDynamicsTest, ASecondBusAddedAfterDefinitionLeavesTheSecondaryInputOff)
{
    std::unique_ptr<YDynamics> module(NewDynamics());
    module->SetInputBusCount(1);
    module->DefineParameters();
    module->SetInputBusCount(2);
    SetOn(module->sideChainPanel, true);
    module->ApplySettings(48000.0, 48000.0);
    EXPECT_FALSE(module->UsesSecondaryInput());
    EXPECT_DOUBLE_EQ(module->GetProcessor().sideChain->gain, 1.0);
}

// The reversal factor is one over the mean first-stage ratio of the active bands: ratios 2 and 4
// have the mean 3 and give 1 / 3. With no active band, or with a negative temp gain, the factor is
// 1.
TEST(YDynamicsTest, TheMultibandFormTakesTheTempGainBackByItsBandsFirstStageRatios)
{
    auto* module = new YDynamicsMB(YPluginCreateInfo{nullptr, YString("DynMB"), YString::Literal("Dynamics")});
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
    const Case cases[] = {{6.0, {2.0, 4.0}, 1.0 / 3.0}, {6.0, {}, 1.0}, {-6.0, {8.0}, 1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.factor + c.tempGain);
        module->TempGain.property.Write(c.tempGain);
        module->TempGain.SyncAppliedValue();
        for (int32_t b = 0; b < YProcessorModuleMB::kBandCount; ++b)
        {
            auto* band = dynamic_cast<YDynamics*>(module->BandPlugins[size_t(b)].get());
            ASSERT_NE(band, nullptr);
            // The listed ratios go to the first bands, and the rest are switched off with a ratio
            // of 16. If an inactive band were counted, that 16 would pull the mean well away from
            // 3.
            const bool on = b < int32_t(c.activeRatios.size());
            SetOn(band->stagePanel[0], on);
            SetValue(band->ratio[0], on ? c.activeRatios[size_t(b)] : 16.0);
        }
        // The factor is worked out by the set-up that runs with the blocks, so they have to run
        // before it is read.
        driver.RunBlocks({64, 64}, 1);
        EXPECT_NEAR(module->TempGainReversal, c.factor, 1e-12);
        for (int32_t i = 0; i < 64; ++i)
            ASSERT_TRUE(std::isfinite(driver.Output(0)[i]));
    }
}

} // namespace
} // namespace corvale

namespace corvale
{
namespace
{

// The stereo output of blocks of 256 of noise (seeded) through the rig, with the realtime checker
// over every block, the first (which runs the deferred set-up) included.
std::vector<float> RunSeededNoise(Rig& rig, uint32_t seed, int32_t blocks)
{
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int32_t i = 0; i < 256; ++i)
        {
            // The unsigned arithmetic wraps at 32 bits, as the generator needs. The top 24 bits,
            // which a float holds exactly, are scaled to the range from -0.5 up to but not
            // including 0.5. The seed is a copy, so the caller can pass the same one to two rigs
            // and get the same noise.
            seed = seed * 1664525u + 1013904223u;
            rig.driver.Input(ch)[i] = float(seed >> 8) / 16777216.0f - 0.5f;
        }
    // Each block takes 512 places, 256 per channel, with the left part before the right: channel 1
    // of block 1 starts at (1 * 2 + 1) * 256 = 768.
    std::vector<float> output(size_t(blocks) * 512);
    rig.driver.RunBlocks(std::vector<int32_t>(size_t(blocks), 256), 0, nullptr, [&](int32_t block, HostDriver& d) {
        for (int32_t ch = 0; ch < 2; ++ch)
            std::copy(d.Output(ch), d.Output(ch) + 256, output.begin() + (block * 2 + ch) * 256);
    });
    return output;
}

// The look-ahead lines are sized for the look-ahead set at the set-up. Longer look-aheads set
// later take spare lines in real time (allocating nothing) or grow in place offline; either way
// the module sounds, bit for bit, and reports the latency of one whose lines had room for the
// longest look-ahead from the start.
TEST(YDynamicsTest, LongerLookAheadsLaterSoundAsWithTheRoomFromTheStart)
{
    // The look-aheads go both up and down, so a line is lengthened after it has been shortened.
    // Both rigs live through the whole list and carry their earlier sound into each change.
    const double seconds[] = {0.0, 0.004, 0.25, 0.01, 1.0, 0.0, 0.6};
    for (const bool offline : {false, true})
    {
        SCOPED_TRACE(offline ? "offline" : "real time");
        Rig sized;
        Rig roomy;
        for (Rig* rig : {&sized, &roomy})
        {
            SetOn(rig->module->gatePanel, true);
            // Configures again, after the gate is on and with the offline choice of this pass, so
            // both rigs start alike.
            rig->driver.Configure(48000.0, 2, 256, offline);
        }
        // One second at 48 kHz is 48000 samples, the longest look-ahead in the list, plus one more
        // place.
        for (YDynamicsChannel& channel : roomy.module->GetChannels())
            channel.lookAhead.Reserve(48001);
        // Without this the comparison would prove nothing, since a line that already had the room
        // would not need to grow.
        EXPECT_LT(sized.module->GetChannels()[0].lookAhead.GetStorageCount(), 48001);
        uint32_t seed = 11;
        for (const double s : seconds)
        {
            SCOPED_TRACE(s);
            std::vector<float> outputs[2];
            int32_t latencies[2] = {};
            for (int32_t k = 0; k < 2; ++k)
            {
                Rig& rig = k == 0 ? sized : roomy;
                SetValue(rig.module->lookAhead, s);
                rig.module->RequestDeferredSetup();
                outputs[k] = RunSeededNoise(rig, seed, 4);
                latencies[k] = rig.module->ComputeLatency();
                // Only the rig with short lines is held to the realtime rules, and only in the
                // real-time pass, because growing in place offline allocates.
                if (k == 0 && !offline)
                {
                    EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
                }
            }
            // Moved on only after both rigs have run, so they hear the same noise for one
            // look-ahead and new noise for the next.
            ++seed;
            EXPECT_EQ(latencies[0], int32_t(std::round(48000.0 * s)));
            EXPECT_EQ(latencies[0], latencies[1]);
            // Compares the samples exactly, with no tolerance: a click, a lost sample or a shifted
            // delay would show.
            ASSERT_EQ(outputs[0], outputs[1]);
        }
    }
}

// With every spare taken and the top-up held up, a longer look-ahead leaves the settings and the
// latency as they were and is applied by the next attempt once the spares are back.
TEST(YDynamicsTest, WithoutASpareLineTheLookAheadWaitsForTheTopUp)
{
    Rig rig;
    YDynamics& m = *rig.module;
    SetOn(m.gatePanel, true);
    SetValue(m.lookAhead, 0.001);
    // The set-up sizes the lines for the look-ahead set then.
    rig.driver.Configure(48000.0, 2, 256);
    // The lines are sized for 0.001 s, 48 samples. They must be too short for the 24000 samples of
    // the later 0.5 s, otherwise no spare would be needed.
    ASSERT_EQ(m.ComputeLatency(), 48);
    ASSERT_LT(m.GetChannels()[0].lookAhead.GetStorageCount(), 24000);
    YSpareArrays<YFloatArray>& spares = YSpareArrays<YFloatArray>::Get();
    // A top-up still under way could put arrays back while they are being taken, so it is waited
    // for before the scheduler is exchanged.
    spares.WaitForTopUp();
    test::HeldScheduler held;
    spares.SetScheduler(&held.scheduler);
    // Growing one array per spare empties the pool, and the held scheduler keeps it from being
    // filled again. The arrays stay alive in this vector.
    std::vector<YFloatArray> taken(YSpareArrays<YFloatArray>::kSpareCount);
    for (YFloatArray& array : taken)
        spares.GrowInto(array, 1000, false);
    ASSERT_EQ(spares.CountSpares(), 0);

    // Changed together with the look-ahead to show that the settings are taken as a whole: when
    // the line cannot be had, the output gain stays at 1.0 too.
    SetValue(m.outputGain, -6.0);
    SetValue(m.lookAhead, 0.5);
    EXPECT_FALSE(m.ApplySettings(48000.0, 48000.0));
    EXPECT_EQ(m.ComputeLatency(), 48);
    EXPECT_EQ(m.GetProcessor().lookAheadDelay, 48);
    EXPECT_DOUBLE_EQ(m.GetProcessor().outputGain, 1.0);

    // The held top-up has to be released before it is waited for, or the wait would not end. The
    // scheduler is then taken off the shared pool, which outlives the local object it points to.
    held.Release();
    spares.WaitForTopUp();
    spares.SetScheduler(nullptr);
    EXPECT_TRUE(m.ApplySettings(48000.0, 48000.0));
    // Half a second at 48 kHz is 24000 samples. The second channel's line is checked as well,
    // since each channel has its own.
    EXPECT_EQ(m.ComputeLatency(), 24000);
    EXPECT_EQ(m.GetChannels()[1].lookAhead.GetLength(), 24000);
    EXPECT_NEAR(m.GetProcessor().outputGain, Gain(-6.0), 1e-9);
}

} // namespace
} // namespace corvale
