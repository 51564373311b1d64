/*
 * Writes a signal generator's settings into XML nodes and reads them back, comparing the settings,
 * the rendered table and the set of keys that were written. Save and Load run the same Store
 * method with a different context flag, so a node made by one is the input of the other. Most
 * tests change the shared generator, save it, take the shared generator again and load the node
 * into it. Others build damaged or older nodes by hand to pin down which values are limited, which
 * are ignored and which make the load throw. Custom samples, missing sample files, presets and
 * random presets are covered by the same route.
 */
#include "audiofiles/YSampleBuffer.h"
#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "core/numbers/YRandomGenerator.h"
#include "generators/YSignalGenerator.h"
#include "io/streams/YMemoryStream.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"
#include "io/xml/YXMLNode.h"
#include "presets/YPresetTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace corvale
{
namespace signal_generator_store_test
{
namespace
{

constexpr int32_t N = YSignalGenerator::kTableSize;

// Each call returns the same object, put back to its defaults. A second call in one test therefore
// wipes what was set through the first reference, and names such as generator and other, or s and
// t, refer to one generator. Whatever is still needed after the second call must already be in a
// node or in a copy.
YSignalGenerator& Shared()
{
    static YSignalGenerator* generator = new YSignalGenerator();
    generator->Reset(true);
    // The current preset's record is cleared by a step of its own, so that a path set by one test
    // does not show up in what the next one stores.
    generator->GetPresetManager().GetCurrentPreset() = YCurrentPresetRecord();
    return *generator;
}

// The storing flag makes Store write. The caller owns the returned node, which holds no tie to the
// generator's later state, so the generator may be reset before the node is loaded.
std::unique_ptr<YXMLNode> Save(YSignalGenerator& generator)
{
    auto node = std::make_unique<YXMLNode>("Generator");
    YStoreContext context(YStoreContext::kStoring, node.get());
    generator.Store(context);
    return node;
}

// A flag of 0 makes the same Store read from the node. Exceptions are passed on to the caller,
// which the failed-load test needs.
void Load(YSignalGenerator& generator, YXMLNode& node)
{
    YStoreContext context(0, &node);
    generator.Store(context);
}

// Tells only whether the key was written, whatever its value, so that a test can see a setting
// being left out.
bool HasAttribute(const YXMLNode& node, const char* key) { return node.FindAttribute(YHashedName(key)) != nullptr; }

TEST(YSignalGeneratorStoreTest, DefaultsStoreAlmostNothing)
{
    YSignalGenerator& generator = Shared();
    auto node = Save(generator);
    EXPECT_EQ(node->GetAttributeCount(), 0);
    ASSERT_NE(node->FindSubItem(YString("Step")), nullptr);
    const YXMLNode* step = node->FindSubItem(YString("Step"));
    // The step element is not quite empty at the defaults: STEPPRESET is written, and it
    // disappears in the round trip test below, where the steps are changed.
    EXPECT_EQ(step->GetAttributeCount(), 1);
    EXPECT_TRUE(HasAttribute(*step, "STEPPRESET"));
    ASSERT_NE(node->FindSubItem(YString("Operations")), nullptr);
    EXPECT_EQ(node->FindSubItem(YString("Operations"))->GetAttributeCount(), 0);
    EXPECT_EQ(node->FindSubItem(YString("Envelope")), nullptr);
    EXPECT_EQ(node->FindSubItem(YString("CustomSample")), nullptr);
    Load(generator, *node);
    EXPECT_EQ(generator.editedShape.position, 5.0);
    EXPECT_EQ(generator.StepCount, 8);
}

// A reset leaves nothing of the settings before it: the generator stores what a new one stores,
// its flags included.
TEST(YSignalGeneratorStoreTest, AResetGeneratorStoresWhatANewOneStores)
{
    // This one is made directly and never goes through Reset, so it gives an independent text to
    // compare a reset generator with.
    YSignalGenerator fresh;
    const std::u16string expected = YXMLNode::SaveToText(*Save(fresh)).ToU16String();
    YSignalGenerator& generator = Shared();
    generator.InterpolateShapeChanges = false;
    generator.Interpolate10 = false;
    generator.Assignable = false;
    generator.Normalize = false;
    generator.Invert = true;
    generator.StepCount = 3;
    generator.editedShape.position = 2.5;
    generator.Reset(true);
    // Comparing the whole text catches a leftover in any stored key, also one for which there is
    // no check of its own below.
    EXPECT_EQ(YXMLNode::SaveToText(*Save(generator)).ToU16String(), expected);
    EXPECT_TRUE(generator.InterpolateShapeChanges);
    EXPECT_TRUE(generator.Interpolate10);
    EXPECT_TRUE(generator.Assignable);
    // The rendered period wraps around its guards again.
    EXPECT_EQ(generator.GetTable()[-1], generator.GetTable()[N - 1]);
    // The table can be read one sample before its start and beyond its end; with Interpolate10 on,
    // index N repeats sample 0, so interpolation runs on into the next period.
    EXPECT_EQ(generator.GetTable()[N], generator.GetTable()[0]);
}

TEST(YSignalGeneratorStoreTest, EveryShapeKeyRoundTrips)
{
    YSignalGenerator& generator = Shared();
    YSignalGenerator::ShapeSettings& s = generator.editedShape;
    s.position = 7.25;
    s.smoothness = 0.3;
    s.envelopeDepth = 0.4;
    s.stepDepth = 0.6;
    s.Phase = 0.1;
    s.Skew = -0.2;
    s.FullSkew = 0.3;
    s.Halve = -0.4;
    s.PostEnable = true;
    s.PostWrap = true;
    s.PostScale = 1.5;
    s.PostAdd = 0.1;
    // The check below evaluates the same expressions again, so exact equality needs the whole
    // double to survive the text: 0.1 * 3 is not the double 0.3.
    for (int32_t h = 0; h < 7; ++h)
    {
        s.harmonics[h] = 0.1 * (h + 1);
        s.harmonicPhases[h] = 0.05 * h;
    }
    s.steps[0] = 0.5;
    generator.StepCount = 5;
    generator.StepTypes[3] = 17;
    generator.StepBaseLowest = false;
    generator.StepQuantization = 4;
    generator.Fundamental = 0.7;
    generator.TransformEnable = true;
    generator.AmplitudeTransformEnable = true;
    generator.transformCurve.Reset(0.2, 0.9);
    generator.transformCurve.Update();
    generator.customShape.Reset(0.3, -0.3);
    generator.customShape.Update();
    generator.Normalize = false;
    generator.Invert = true;
    generator.Interpolate10 = false;
    generator.Assignable = false;
    generator.InterpolateShapeChanges = false;
    // This flag is static, one for all generators, though it is stored with each of them. It is
    // set back to true before the load, so that the false checked later can only come from the
    // node.
    YSignalGenerator::ShowHighlightPosition = false;
    generator.GetPresetManager().GetCurrentPreset().path = YString("Folder~Name");
    auto node = Save(generator);
    const YXMLNode* step = node->FindSubItem(YString("Step"));
    ASSERT_NE(step, nullptr);
    EXPECT_FALSE(HasAttribute(*step, "STEPPRESET"));
    // An item is left out when it is 1, not when it matches the default pattern of alternating
    // signs. Item 0 is 0.5 and item 1 is -1, so both are written; item 2 is 1 and is not.
    EXPECT_TRUE(HasAttribute(*step, "Item0"));
    EXPECT_TRUE(HasAttribute(*step, "Item1")); // -1 differs from 1
    EXPECT_FALSE(HasAttribute(*step, "Item2"));
    EXPECT_FALSE(HasAttribute(*step, "Item5")); // beyond the count

    // This resets the generator the values were set on, so from here on the node alone holds them.
    YSignalGenerator& other = Shared();
    YSignalGenerator::ShowHighlightPosition = true;
    Load(other, *node);
    const YSignalGenerator::ShapeSettings& t = other.editedShape;
    EXPECT_EQ(t.position, 7.25);
    EXPECT_EQ(t.smoothness, 0.3);
    EXPECT_EQ(t.envelopeDepth, 0.4);
    EXPECT_EQ(t.stepDepth, 0.6);
    EXPECT_EQ(t.Phase, 0.1);
    EXPECT_EQ(t.Skew, -0.2);
    EXPECT_EQ(t.FullSkew, 0.3);
    EXPECT_EQ(t.Halve, -0.4);
    EXPECT_TRUE(t.PostEnable);
    EXPECT_TRUE(t.PostWrap);
    EXPECT_EQ(t.PostScale, 1.5);
    EXPECT_EQ(t.PostAdd, 0.1);
    for (int32_t h = 0; h < 7; ++h)
    {
        EXPECT_EQ(t.harmonics[h], 0.1 * (h + 1));
        EXPECT_EQ(t.harmonicPhases[h], 0.05 * h);
    }
    EXPECT_EQ(t.steps[0], 0.5);
    EXPECT_EQ(t.steps[1], -1.0);
    EXPECT_EQ(other.StepCount, 5);
    EXPECT_EQ(other.StepTypes[3], 17);
    EXPECT_FALSE(other.StepBaseLowest);
    EXPECT_EQ(other.StepQuantization, 4);
    EXPECT_EQ(other.Fundamental, 0.7);
    EXPECT_TRUE(other.TransformEnable);
    EXPECT_TRUE(other.AmplitudeTransformEnable);
    // Curve points are compared with a tolerance, unlike the plain settings. Reset takes the left
    // and right heights, so point 0 has the 0.2 given first and point 1 of the custom shape the
    // -0.3 given second.
    EXPECT_NEAR(other.transformCurve.GetPoint(0)->y, 0.2, 1e-12);
    EXPECT_NEAR(other.customShape.GetPoint(1)->y, -0.3, 1e-12);
    EXPECT_FALSE(other.Normalize);
    EXPECT_TRUE(other.Invert);
    EXPECT_FALSE(other.Interpolate10);
    EXPECT_FALSE(other.Assignable);
    EXPECT_FALSE(other.InterpolateShapeChanges);
    EXPECT_FALSE(YSignalGenerator::ShowHighlightPosition.load());
    // The path was set as Folder~Name; the name that comes back is the part after the tilde.
    EXPECT_EQ(other.GetPresetManager().GetCurrentPreset().name, YString("Name"));
    EXPECT_EQ(other.renderingShape.position, 7.25); // committed and rendered
    // No Update is called here: the load itself has rendered the table, with the steps, envelope,
    // curves and post stage all switched on together.
    for (int32_t n = 0; n < N; ++n)
        ASSERT_TRUE(std::isfinite(other.GetTable()[n]));
    // Reset is not relied on for the static flag, so it is put back by hand for the tests that
    // follow.
    YSignalGenerator::ShowHighlightPosition = true;
}

TEST(YSignalGeneratorStoreTest, HarmonicsModeStoresOnlyItsElement)
{
    YSignalGenerator& generator = Shared();
    generator.mode = YSignalGenerator::kHarmonicsMode;
    generator.HarmonicCount = 40;
    generator.editedHarmonics.magnitudes[3] = 0.5f;
    generator.editedHarmonics.phases[3] = 0.25f;
    generator.editedHarmonics.Harmonicity = -0.3;
    generator.editedHarmonics.Slope = 0.2;
    generator.editedHarmonics.Fullness = 0.9;
    generator.editedHarmonics.FundamentalMinimum = 0.1;
    generator.editedHarmonics.SampleRatio = 0.4;
    generator.editedHarmonics.Sharpen = -0.5;
    generator.editedHarmonics.Noise = 0.1;
    generator.editedHarmonics.Clean = 0.2;
    generator.editedHarmonics.Compress = 0.3;
    generator.editedHarmonics.Harmonize = 0.4;
    generator.Seed = 987654321;
    generator.SamplePosition = 0.6;
    generator.SampleAveraging = 2.5;
    generator.DetectionMode = YSignalGenerator::kDetectQuick;
    generator.SampleFilePath = YString("/x/y.wav");
    generator.SampleAvailable = true;
    generator.sampleMagnitudes[1] = 0.75f;
    generator.samplePhases[1] = 0.5f;
    // A shape setting changed while in harmonics mode is not written, so after the load the
    // position is the default 5 and not 3.
    generator.editedShape.position = 3.0;
    auto node = Save(generator);
    EXPECT_EQ(node->FindSubItem(YString("Step")), nullptr);
    EXPECT_EQ(node->FindSubItem(YString("Operations")), nullptr);
    // The mode decides which element is written: Harmonics here, in place of the Step and
    // Operations elements of the shape mode.
    ASSERT_NE(node->FindSubItem(YString("Harmonics")), nullptr);

    YSignalGenerator& other = Shared();
    Load(other, *node);
    EXPECT_EQ(other.mode, YSignalGenerator::kHarmonicsMode);
    EXPECT_EQ(other.HarmonicCount, 40);
    EXPECT_EQ(other.editedHarmonics.magnitudes[3], 0.5f);
    EXPECT_EQ(other.editedHarmonics.phases[3], 0.25f);
    EXPECT_EQ(other.editedHarmonics.Harmonicity, -0.3);
    EXPECT_EQ(other.editedHarmonics.Slope, 0.2);
    EXPECT_EQ(other.editedHarmonics.Fullness, 0.9);
    EXPECT_EQ(other.editedHarmonics.FundamentalMinimum, 0.1);
    EXPECT_EQ(other.editedHarmonics.SampleRatio, 0.4);
    EXPECT_EQ(other.editedHarmonics.Sharpen, -0.5);
    EXPECT_EQ(other.editedHarmonics.Noise, 0.1);
    EXPECT_EQ(other.editedHarmonics.Clean, 0.2);
    EXPECT_EQ(other.editedHarmonics.Compress, 0.3);
    EXPECT_EQ(other.editedHarmonics.Harmonize, 0.4);
    EXPECT_EQ(other.Seed, 987654321u);
    EXPECT_EQ(other.SamplePosition, 0.6);
    EXPECT_EQ(other.SampleAveraging, 2.5);
    EXPECT_EQ(other.DetectionMode, YSignalGenerator::kDetectQuick);
    EXPECT_EQ(other.SampleFilePath, YString("/x/y.wav"));
    EXPECT_TRUE(other.SampleAvailable);
    EXPECT_EQ(other.sampleMagnitudes[1], 0.75f);
    EXPECT_EQ(other.samplePhases[1], 0.5f);
    EXPECT_EQ(other.editedShape.position, 5.0); // shape settings stay at their defaults
}

TEST(YSignalGeneratorStoreTest, ALoadNotesAnAnalysisSampleFileThatIsGone)
{
    // Four bytes are no playable wave file, but they are enough here, because a load asks only
    // whether the file is there. The temporary stream closes at the end of the statement, so the
    // file is on disk before the first case runs.
    const std::filesystem::path present = std::filesystem::temp_directory_path() / "corvale_generator_sample.wav";
    std::ofstream(present) << "RIFF";
    struct Case
    {
        std::string path;
        bool noted;
    };
    const Case cases[] = {{"/no/such/folder/y.wav", true}, {present.string(), false}, {"", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        YSignalGenerator& generator = Shared();
        generator.mode = YSignalGenerator::kHarmonicsMode;
        generator.SampleFilePath = YString(c.path.c_str());
        auto node = Save(generator);
        YArray<YString> missing;
        {
            // Missing paths are collected only while this object lives, so the load has to happen
            // inside the block. The list itself is declared outside it and can be read afterwards.
            YMissingResourceScope scope(missing);
            Load(Shared(), *node);
        }
        // The count is asserted rather than expected, because the element read below exists only
        // if the count is right.
        ASSERT_EQ(missing.Count(), c.noted ? 1 : 0);
        if (c.noted)
        {
            EXPECT_EQ(missing[0], YString(c.path.c_str()));
        }
        // Outside a load's scope nothing is collected.
        Load(Shared(), *node);
        // The list still holds what the load inside the scope put there, so the count stays at 1
        // and does not become 2 for a missing file.
        EXPECT_EQ(missing.Count(), c.noted ? 1 : 0);
    }
    std::filesystem::remove(present);
}

TEST(YSignalGeneratorStoreTest, OlderAndDamagedHarmonicsAreLimited)
{
    YSignalGenerator& generator = Shared();
    YXMLNode node("Generator");
    // The odd capitals show that mode names are matched without regard to case.
    node.SetAttribute(YHashedName("Mode"), YVariant("hArMoNiCs"));
    YXMLNode* harmonics = node.AddSubItem(YString("Harmonics"));
    // A count of 100000 is limited to 256, the size of the harmonic arrays, before it can index
    // anything.
    harmonics->SetAttribute(YHashedName("Count"), YVariant(int32_t(100000)));
    // The single attributes X0 and Y0 are read as the magnitude and phase of the first harmonic,
    // beside the binary values that the next node uses.
    harmonics->SetAttribute(YHashedName("X0"), YVariant(0.25f));
    harmonics->SetAttribute(YHashedName("Y0"), YVariant(0.5f));
    harmonics->SetAttribute(YHashedName("PostProcess.Compress"), YVariant(1.002));
    // The text is not taken over as a number that would spread through the render: the slope stays
    // at -0.5. An unknown detection name likewise ends as kDetectAccurateByPitch.
    harmonics->SetAttribute(YHashedName("Slope"), YVariant("nan"));
    harmonics->SetAttribute(YHashedName("DetectionMode"), YVariant("Unknown"));
    Load(generator, node);
    EXPECT_EQ(generator.HarmonicCount, 256);
    EXPECT_EQ(generator.editedHarmonics.magnitudes[0], 0.25f);
    EXPECT_EQ(generator.editedHarmonics.phases[0], 0.5f);
    EXPECT_EQ(generator.editedHarmonics.Compress, 1.0);
    EXPECT_EQ(generator.editedHarmonics.Slope, -0.5);
    EXPECT_EQ(generator.DetectionMode, YSignalGenerator::kDetectAccurateByPitch);

    // A wrong-sized binary value is ignored.
    YXMLNode wrong("Generator");
    wrong.SetAttribute(YHashedName("Mode"), YVariant("Harmonics"));
    YXMLNode* w = wrong.AddSubItem(YString("Harmonics"));
    w->SetAttribute(YHashedName("Count"), YVariant(int32_t(4)));
    // Three floats are 12 bytes, too few for a count of 4, so none of them is used, while the
    // count itself is still taken.
    float three[3] = {0.1f, 0.2f, 0.3f};
    w->AddSubItem(YString("Magnitudes"))->SetValueData(three, sizeof(three), false);
    Load(generator, wrong);
    EXPECT_EQ(generator.HarmonicCount, 4);
    // The load before left 0.25 here. That it is 1 now shows that a load starts from the defaults
    // and not from the settings it finds.
    EXPECT_EQ(generator.editedHarmonics.magnitudes[0], 1.0f);

    // Step counts are limited before the lists are read; smoothness to [0, 1].
    YXMLNode shape("Generator");
    shape.SetAttribute(YHashedName("Smoothness"), YVariant(3.0));
    YXMLNode* step = shape.AddSubItem(YString("Step"));
    step->SetAttribute(YHashedName("StepItemCount"), YVariant(int32_t(-7)));
    step->SetAttribute(YHashedName("Types0"), YVariant(int32_t(500)));
    Load(generator, shape);
    // The count of -7 is raised to 1, and the type 500, which is no known step shape, becomes 0.
    EXPECT_EQ(generator.StepCount, 1);
    EXPECT_EQ(generator.StepTypes[0], 0);
    EXPECT_EQ(generator.editedShape.smoothness, 1.0);
}

TEST(YSignalGeneratorStoreTest, CustomSampleTravelsAsFLAC)
{
    YSignalGenerator& generator = Shared();
    YSampleBuffer sample;
    sample.SetFormat(1, 44100.0, 8192, false);
    for (int32_t i = 0; i < 8192; ++i)
        sample.GetChannel(0)[i] = static_cast<float>(2.0 * std::sin(2.0 * std::numbers::pi * 3.0 * i / 8192.0));
    // The sine has an amplitude of 2; setting it as the custom sample scales it to a peak of 1.
    generator.SetCustomSample(sample);
    EXPECT_TRUE(generator.hasCustomSample);
    float peak = 0.0f;
    for (int32_t i = 0; i < N; ++i)
        peak = std::max(peak, std::abs(generator.GetCustomSample()[i]));
    EXPECT_NEAR(peak, 1.0f, 1e-6);
    generator.editedShape.sampleDepth = 1.0;
    // The copy is needed because taking the shared generator again below resets the one that holds
    // these samples.
    const std::vector<float> stored(generator.GetCustomSample(), generator.GetCustomSample() + N);
    auto node = Save(generator);
    YXMLNode* custom = node->FindSubItem(YString("CustomSample"));
    ASSERT_NE(custom, nullptr);
    EXPECT_TRUE(HasAttribute(*custom, "Depth"));
    EXPECT_TRUE(HasAttribute(*custom, "flac"));

    YSignalGenerator& other = Shared();
    Load(other, *node);
    EXPECT_TRUE(other.hasCustomSample);
    EXPECT_EQ(other.editedShape.sampleDepth, 1.0);
    // FLAC holds integer samples, so the floats come back within a small tolerance and not bit for
    // bit.
    for (int32_t i = 0; i < N; i += 37)
        ASSERT_NEAR(other.GetCustomSample()[i], stored[i], 1e-6);
    // With depth 1 the table is the sample (normalised, which it already is).
    EXPECT_NEAR(other.GetTable()[683], stored[683] / peak, 1e-5);

    // A stream of another length loads as silence with the flag set, also a very long one.
    for (int32_t length : {4096, 100000})
    {
        // The samples are all 0.5, so if part of a stream of the wrong length were used, index 100
        // would show it.
        YSampleBuffer shortSample;
        shortSample.SetFormat(1, 48000.0, length, false);
        for (int32_t i = 0; i < length; ++i)
            shortSample.GetChannel(0)[i] = 0.5f;
        YMemoryStream stream;
        shortSample.WriteFLAC(stream);
        YVariant bytes;
        bytes.SetData(stream.GetData(), stream.GetSize(), false);
        // Only the stream is replaced in the saved node; its other settings, such as the depth,
        // stay valid, so the length is the one thing wrong.
        custom->SetAttribute(YHashedName("flac"), bytes);
        Load(other, *node);
        EXPECT_TRUE(other.hasCustomSample);
        EXPECT_EQ(other.GetCustomSample()[100], 0.0f) << length;
    }
    // An empty sample is refused and changes nothing.
    YSampleBuffer empty;
    EXPECT_THROW(other.SetCustomSample(empty), YException);
    other.ClearCustomSample();
    EXPECT_FALSE(other.hasCustomSample);
}

TEST(YSignalGeneratorStoreTest, AFailedLoadLeavesTheGeneratorAsItWas)
{
    YSignalGenerator& generator = Shared();
    generator.editedShape.position = 9.0;
    // The new position is committed and rendered first, so that the copied table belongs to the
    // settings that must survive.
    generator.CommitState();
    generator.Update();
    const std::vector<float> before(generator.GetTable(), generator.GetTable() + N);
    YXMLNode node("Generator");
    // The node also has a readable attribute, so the load fails because of the sample element
    // alone. Nothing of the node may reach the generator.
    node.SetAttribute(YHashedName("value"), YVariant(2.0));
    YXMLNode* custom = node.AddSubItem(YString("CustomSample"));
    float tooShort[10] = {};
    custom->SetValueData(tooShort, sizeof(tooShort), false); // raw floats must fill 32768 bytes
    // Here a wrong size throws, unlike the harmonics' binary values, which are ignored when their
    // size is wrong.
    EXPECT_THROW(Load(generator, node), YException);
    EXPECT_EQ(generator.editedShape.position, 9.0);
    EXPECT_FALSE(generator.hasCustomSample);
    for (int32_t n = 0; n < N; n += 53)
        ASSERT_EQ(generator.GetTable()[n], before[n]);
}

TEST(YSignalGeneratorStoreTest, PresetsLoadThroughTheManagerWithoutDialogs)
{
    YSignalGenerator& generator = Shared();
    EXPECT_EQ(generator.GetPresetManager().GetTypeName(), YString("YSignalGenerator"));
    generator.editedShape.position = 12.0;
    YXMLNode preset("preset");
    ASSERT_TRUE(generator.SavePreset(preset, 0, nullptr, true, YString()));
    int32_t heard = 0;
    YEventSubscriber listener;
    generator.settingsChangedEvent.Subscribe(&listener, [&heard](const YSignalGeneratorEventPayload&) { ++heard; });
    generator.editedShape.position = 1.0;
    // The counter is not cleared after this, so the single event expected at the end also shows
    // that neither saving nor writing the field directly sends one.
    GetGlobalEventQueue().ExecutePending();
    ASSERT_TRUE(generator.GetPresetManager().LoadPresetNode(preset));
    EXPECT_EQ(generator.editedShape.position, 12.0);
    EXPECT_TRUE(generator.changed.load());
    GetGlobalEventQueue().ExecutePending();
    EXPECT_EQ(heard, 1);
    // The shared generator outlives this test, while the handler refers to the local counter, so
    // it has to be taken off before the counter goes.
    listener.UnsubscribeAll();
}

TEST(YSignalGeneratorStoreTest, ACancelledNamingStoresNothingAndRandomPresetsRedrawOnlyHarmonics)
{
    YSignalGenerator generator;
    // A dialog that returns false stands for a cancelled one. The function is shared by the whole
    // program, so the previous one is kept and put back below.
    const YPresetNameDialog previous = SetPresetNameDialog([](YString&, YString&, void*) { return false; });
    YXMLNode cancelled("preset");
    EXPECT_FALSE(generator.SavePreset(cancelled, 0, nullptr, false, YString()));
    EXPECT_EQ(cancelled.GetSubItemCount(), 0);
    EXPECT_EQ(cancelled.FindAttribute("name"), nullptr);
    SetPresetNameDialog(previous);

    // Normal mode: a random preset stays as loaded.
    generator.editedHarmonics.Harmonicity = 0.125;
    generator.PostProcessRandom();
    EXPECT_EQ(generator.editedHarmonics.Harmonicity, 0.125);
    // Nothing was committed either, so there is nothing for Update to render.
    EXPECT_FALSE(generator.IsUpdatePending());

    // Harmonics mode: new generator settings, harmonics from them, committed. The shared random
    // generator starts from a fixed state: some draws (a low fullness) give back the plain
    // fundamental the generator already holds, and the comparison below would then fail by chance.
    const uint64_t randomState = YRandomGenerator::GetState();
    YRandomGenerator::SetState(0x5DEECE66DULL);
    generator.mode = YSignalGenerator::kHarmonicsMode;
    const std::vector<float> before(generator.editedHarmonics.magnitudes,
                                    generator.editedHarmonics.magnitudes + YSignalGenerator::kHarmonicCount);
    generator.PostProcessRandom();
    // 0.125 was set above as a marker, and the new draw must have replaced it.
    EXPECT_NE(generator.editedHarmonics.Harmonicity, 0.125);
    EXPECT_NE(std::vector<float>(generator.editedHarmonics.magnitudes,
                                 generator.editedHarmonics.magnitudes + YSignalGenerator::kHarmonicCount),
              before);
    // The commit has copied the edited settings to the rendering copy, but the table waits for an
    // Update, which this test never calls.
    EXPECT_TRUE(generator.IsUpdatePending());
    EXPECT_EQ(generator.renderingHarmonics.Harmonicity, generator.editedHarmonics.Harmonicity);
    // Later tests draw from the same random generator, so its sequence goes on as if this test had
    // not touched it.
    YRandomGenerator::SetState(randomState);
}

} // namespace
} // namespace signal_generator_store_test
} // namespace corvale
