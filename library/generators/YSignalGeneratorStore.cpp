/*
 * Saves the generator's settings to an XML node and loads them back, mostly with one set of
 * helpers that work in both directions. Store chooses between harmonics and shape mode and passes
 * the matching child nodes to the other methods, which finish by copying the edited settings to
 * the rendering ones. Values equal to their default are mostly left out, so a load first resets
 * the generator and then reads. A load that throws is undone from a snapshot taken beforehand, and
 * the exception goes on to the caller.
 */
#include "generators/YSignalGenerator.h"

#include "audiofiles/YSampleBuffer.h"
#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "core/threads/YScopedLock.h"
#include "io/files/YFile.h"
#include "io/streams/YMemoryStream.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace corvale
{

namespace
{

constexpr int32_t N = YSignalGenerator::kTableSize;
// A custom sample stream holding more than one period is read only this far.
constexpr int64_t kCustomSampleReadLimit = N + 1;

// The index is the DetectionMode value, used for both writing and reading, so the order must not
// change. The texts are stored in files and must stay as they are too.
const char* const kDetectionNames[3] = {"Quick", "Accurate by detection", "Accurate by pitch"};

bool SameText(const YString& a, const char* b) { return CompareNoCase(a, YString(b)) == 0; }

// Returns a pointer into the node's own attribute, or null when it is absent, so callers can tell
// a missing value from a default one. It is usable only while the node keeps that attribute.
YVariant* Find(YXMLNode* node, const char* key)
{
    YXMLAttribute* attribute = node->FindAttribute(YHashedName(key));
    return attribute != nullptr ? &attribute->GetValue() : nullptr;
}

// Written always; an absent or non-finite value keeps the current one.
void StoreKeptDouble(YStoreContext& context, const char* key, double& field)
{
    if (context.IsStoring())
    {
        context.node->SetAttribute(YHashedName(key), YVariant(field));
        return;
    }
    // The current value is passed as the fallback, so what the field held before the call matters.
    field = LoadStoredDouble(context.node, key, field);
}

// Stores an array as one block of raw floats in a child node. The reader must ask for the same
// count that was written: 16 values need exactly 64 bytes.
void StoreBinaryFloats(YStoreContext& context, const char* name, float* values, int32_t count)
{
    if (context.IsStoring())
    {
        YXMLNode* child = context.node->GetOrAddSubItem(YString(name));
        child->SetValueData(values, static_cast<int64_t>(sizeof(float)) * count, false);
        return;
    }
    // GetFoundSubItem takes no name and relies on the HasSubItem call before it, so no other
    // lookup on this node belongs between the two. The same pairing is used throughout the loading
    // code.
    if (!context.node->HasSubItem(YString(name)))
        return;
    const YXMLNode* child = context.node->GetFoundSubItem();
    const YBuffer* bytes = child->GetValue().GetBuffer();
    // A value of the wrong size is ignored and the values stay.
    if (bytes == nullptr || child->GetValue().IsStoredCompressed() ||
        bytes->GetSize() != static_cast<int64_t>(sizeof(float)) * count)
        return;
    std::memcpy(values, bytes->GetData(), sizeof(float) * static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        // Raw bytes can hold any bit pattern, so NaN and infinity are replaced before they reach
        // the harmonics.
        if (!std::isfinite(values[i]))
            values[i] = 0.0f;
    }
}

// Decides whether the Envelope child can be left out. A load without that child calls
// ResetCustomShape, so these points have to agree with the curve it sets up.
bool IsDefaultCustomShape(YEnvelope& curve)
{
    static const double points[4][2] = {{0.0, 0.0}, {0.25, 1.0}, {0.75, -1.0}, {1.0, 0.0}};
    if (curve.GetPointCount() != 4)
        return false;
    for (int32_t i = 0; i < 4; ++i)
    {
        const YEnvelopePoint* point = curve.GetPoint(i);
        if (std::abs(point->x - points[i][0]) >= 1e-10 || std::abs(point->y - points[i][1]) >= 1e-10)
            return false;
    }
    return true;
}

// Tests all kMaxSteps entries, not just the steps in use, because loading the preset mark fills
// the whole array with the same +1, -1 pattern. A change beyond the current step count therefore
// still forces the list to be written.
bool IsDefaultStepPattern(const double* steps)
{
    for (int32_t i = 0; i < YSignalGenerator::kMaxSteps; ++i)
    {
        if (std::abs(steps[i] - ((i & 1) == 0 ? 1.0 : -1.0)) >= 1e-10)
            return false;
    }
    return true;
}

// "Harmonic" then "HarmonicPhase" with 2 .. 8 appended, pairwise.
void StoreAddedHarmonics(YStoreContext& context, YSignalGenerator::ShapeSettings& settings)
{
    // Number 2 sits at index 0 and number 8 at index 6. Each value is stored as a list of one
    // whose start number h completes the name, as in Harmonic2 and HarmonicPhase2.
    for (int32_t h = 2; h <= 8; ++h)
    {
        const char* prefixes[2] = {"Harmonic", "HarmonicPhase"};
        double* fields[2] = {&settings.harmonics[h - 2], &settings.harmonicPhases[h - 2]};
        for (int32_t k = 0; k < 2; ++k)
            StoreDoubleList(context, fields[k], 1, prefixes[k], h, 0.0);
    }
}

} // namespace

// Storing writes the node and returns early. Loading takes a snapshot, resets, reads and commits
// under the lock, then updates and announces the settings after the lock is released.
bool YSignalGenerator::Store(YStoreContext& context)
{
    if (context.IsStoring())
    {
        YXMLNode* node = context.node;
        // Shape mode is not written; a missing or unknown Mode is read as shape.
        if (mode == kHarmonicsMode)
            node->SetAttribute(YHashedName("Mode"), YVariant("Harmonics"));
        StoreSparseFlag(context, "Normalize", Normalize, true);
        StoreSparseFlag(context, "Invert", Invert, false);
        StoreSparseFlag(context, "InterpolateShapeChanges", InterpolateShapeChanges, true);
        // The flag is atomic while the helper works on a plain bool, so it goes through a local
        // copy, here and when loading.
        bool highlight = ShowHighlightPosition.load();
        StoreSparseFlag(context, "ShowHighlightPosition", highlight, true);
        StoreSparseFlag(context, "Interpolate10", Interpolate10, true);
        StoreSparseFlag(context, "Assignable", Assignable, true);
        if (mode == kHarmonicsMode)
        {
            YStoreContext child = context.ChildContext(node->GetOrAddSubItem(YString("Harmonics")));
            StoreHarmonics(child);
            StoreHarmonicsGenerator(child);
        }
        else
        {
            StoreSparseDouble(context, "value", editedShape.position, 5.0);
            StoreSparseDouble(context, "Smoothness", editedShape.smoothness, 0.0);
            StoreSparseDouble(context, "EnvelopeDepth", editedShape.envelopeDepth, 0.0);
            // A changed curve gets its own child; the default one is implied by the child's
            // absence.
            if (!IsDefaultCustomShape(customShape))
            {
                YStoreContext child = context.ChildContext(node->GetOrAddSubItem(YString("Envelope")));
                customShape.Store(child, false);
            }
            YXMLNode* stepNode = node->GetOrAddSubItem(YString("Step"));
            YStoreContext step = context.ChildContext(stepNode);
            StoreSparseInt(step, "StepItemCount", StepCount, 8);
            StoreSparseDouble(step, "StepDepth", editedShape.stepDepth, 0.0);
            StoreSparseFlag(step, "StepBaseLowest", StepBaseLowest, true);
            StoreSparseInt(step, "StepQuantization", StepQuantization, 1);
            // Keeps the list lengths within the step arrays even if StepCount is out of range. The
            // attribute above holds StepCount as it is, and loading applies the same limits.
            const int32_t count = std::clamp(StepCount, 1, kMaxSteps);
            // The default pattern is written as a single mark instead of a list of values.
            if (IsDefaultStepPattern(editedShape.steps))
                stepNode->SetAttribute(YHashedName("STEPPRESET"), YVariant(int32_t(1)));
            else
                StoreDoubleList(step, editedShape.steps, count, "Item", 0, 1.0);
            StoreIntList(step, StepTypes, count, "Types", 0, 0);
            if (stepNode->GetAttributeCount() == 0 && stepNode->GetSubItemCount() == 0)
                node->RemoveSubItem(stepNode);
            StoreShape(context);
        }
        return presetManager.StoreCurrentPreset(context);
    }

    // Loading changes nothing until the whole element has been read: a failure restores the
    // settings the generator had before.
    auto previous = std::make_unique<YXMLNode>("Previous");
    {
        // This context is a storing one, so the nested call takes the branch above and returns
        // without coming back here.
        YStoreContext save(YStoreContext::kStoring, previous.get());
        Store(save);
    }
    // The snapshot node does not hold the table in harmonics mode or while the custom sample is
    // off, and otherwise holds it FLAC encoded. A plain copy brings back the exact floats in each
    // case.
    auto previousSample = std::make_unique<float[]>(N);
    std::memcpy(previousSample.get(), GetCustomSample(), sizeof(float) * N);
    const bool previousHasSample = hasCustomSample;
    try
    {
        // The lock belongs to the try block: it is released before the catch block runs and before
        // the closing Update on success.
        YScopedLock hold(lock);
        // Parts whose element is absent, such as Step, are not touched below and keep what the
        // reset gave them, so nothing of the previous settings shines through.
        Reset(false);
        YXMLNode* node = context.node;
        const YVariant* modeValue = Find(node, "Mode");
        mode = modeValue != nullptr && SameText(modeValue->GetString(), "Harmonics") ? kHarmonicsMode : kShapeMode;
        StoreSparseFlag(context, "Normalize", Normalize, true);
        StoreSparseFlag(context, "Invert", Invert, false);
        StoreSparseFlag(context, "InterpolateShapeChanges", InterpolateShapeChanges, true);
        bool highlight = true;
        StoreSparseFlag(context, "ShowHighlightPosition", highlight, true);
        ShowHighlightPosition.store(highlight);
        StoreSparseFlag(context, "Interpolate10", Interpolate10, true);
        StoreSparseFlag(context, "Assignable", Assignable, true);
        if (mode == kHarmonicsMode)
        {
            if (node->HasSubItem(YString("Harmonics")))
            {
                YStoreContext child = context.ChildContext(node->GetFoundSubItem());
                StoreHarmonics(child);
                StoreHarmonicsGenerator(child);
            }
            // StoreHarmonicsGenerator makes this copy as well, but it does not run when the
            // Harmonics child is missing.
            renderingHarmonics = editedHarmonics;
        }
        else
        {
            StoreSparseDouble(context, "value", editedShape.position, 5.0);
            StoreSparseDouble(context, "Smoothness", editedShape.smoothness, 0.0);
            // A stored 1.7 becomes 1.0 and a negative value 0.0.
            editedShape.smoothness = std::clamp(editedShape.smoothness, 0.0, 1.0);
            StoreSparseDouble(context, "EnvelopeDepth", editedShape.envelopeDepth, 0.0);
            if (node->HasSubItem(YString("Envelope")))
            {
                YStoreContext child = context.ChildContext(node->GetFoundSubItem());
                customShape.Store(child, true);
            }
            else
            {
                ResetCustomShape();
            }
            if (node->HasSubItem(YString("Step")))
            {
                YStoreContext step = context.ChildContext(node->GetFoundSubItem());
                StoreSparseInt(step, "StepItemCount", StepCount, 8);
                // The count limits the lists that follow, so it is limited before they are read.
                StepCount = std::clamp(StepCount, 1, kMaxSteps);
                StoreSparseDouble(step, "StepDepth", editedShape.stepDepth, 0.0);
                StoreSparseFlag(step, "StepBaseLowest", StepBaseLowest, true);
                StoreSparseInt(step, "StepQuantization", StepQuantization, 1);
                // Only the presence of the mark counts, not its value. The whole array is filled,
                // so raising the step count later continues the pattern.
                if (Find(step.node, "STEPPRESET") != nullptr)
                {
                    for (int32_t i = 0; i < kMaxSteps; ++i)
                        editedShape.steps[i] = (i & 1) == 0 ? 1.0 : -1.0;
                }
                else
                {
                    StoreDoubleList(step, editedShape.steps, StepCount, "Item", 0, 1.0);
                }
                StoreIntList(step, StepTypes, StepCount, "Types", 0, 0);
                // Types outside 0 to 36 fall back to 0, so a stored 40 reads as 0. The loop covers
                // the whole array, including entries past StepCount.
                for (int32_t& type : StepTypes)
                {
                    if (type < 0 || type > 36)
                        type = 0;
                }
            }
            StoreShape(context);
        }
        presetManager.StoreCurrentPreset(context);
        // The analysis audio is not part of the stored settings, only its path and harmonics are.
        // Clearing both buffers keeps audio of the previous settings from being paired with the
        // new ones.
        loadedSample->Clear();
        extractedPeriod->Clear();
        harmonicsDirty.store(false);
        changed.store(false);
        ReserveEvaluators();
        // Committing comes after all reading, so an exception from any of the steps above leaves
        // before this state is committed.
        CommitState();
    }
    catch (...)
    {
        // The nested Store takes the same lock while this one is held, so the lock must allow its
        // owner to enter again.
        YScopedLock hold(lock);
        YStoreContext restore(0, previous.get());
        Reset(false);
        Store(restore);
        // The copy must follow the nested Store, which resets the generator and may decode its own
        // sample into the table. The flag is set again for the same reason, and the state is then
        // committed once more.
        std::memcpy(CustomSampleForWriting(), previousSample.get(), sizeof(float) * N);
        hasCustomSample = previousHasSample;
        CommitState();
        Update();
        throw;
    }
    Update();
    AnnounceSettings();
    return true;
}

// Handles the parts of shape mode beneath the top-level attributes: the Operations child, the two
// optional curves and the custom sample. Store calls it last in both directions, after the
// position, smoothness and steps are set, so the copy to renderingShape includes them.
void YSignalGenerator::StoreShape(YStoreContext& context)
{
    YXMLNode* node = context.node;
    if (context.IsStoring())
    {
        YStoreContext ops = context.ChildContext(node->GetOrAddSubItem(YString("Operations")));
        StoreSparseDouble(ops, "Phase", editedShape.Phase, 0.0);
        StoreSparseDouble(ops, "Skew", editedShape.Skew, 0.0);
        StoreSparseDouble(ops, "FullSkew", editedShape.FullSkew, 0.0);
        StoreSparseDouble(ops, "Halve", editedShape.Halve, 0.0);
        StoreSparseFlag(ops, "PostEnable", editedShape.PostEnable, false);
        StoreSparseFlag(ops, "PostWrap", editedShape.PostWrap, false);
        StoreSparseDouble(ops, "PostScale", editedShape.PostScale, 1.0);
        StoreSparseDouble(ops, "PostAdd", editedShape.PostAdd, 0.0);
        StoreSparseFlag(ops, "TransformEnable", TransformEnable, false);
        StoreSparseFlag(ops, "AmplitudeTransformEnable", AmplitudeTransformEnable, false);
        StoreAddedHarmonics(ops, editedShape);
        StoreSparseDouble(ops, "Fundamental", Fundamental, 1.0);
        // The curve is written only while its flag is on. The flag itself is stored either way and
        // is read first, as it decides whether the loader looks for the curve. Points of a
        // switched-off curve are not kept in the node.
        if (TransformEnable)
        {
            YStoreContext child = ops.ChildContext(ops.node->GetOrAddSubItem(YString("Transform")));
            transformCurve.Store(child, false);
        }
        if (AmplitudeTransformEnable)
        {
            YStoreContext child = ops.ChildContext(ops.node->GetOrAddSubItem(YString("AmplitudeTransform")));
            amplitudeCurve.Store(child, false);
        }
        if (hasCustomSample)
        {
            YXMLNode* sampleNode = node->GetOrAddSubItem(YString("CustomSample"));
            sampleNode->SetAttribute(YHashedName("Depth"), YVariant(editedShape.sampleDepth));
            YSampleBuffer buffer;
            float* channel = CustomSampleForWriting();
            // The buffer borrows the table for the encoding instead of filling samples of its own.
            // Detach ends the loan before the buffer goes out of scope, so it has to stay after
            // WriteFLAC and ahead of the end of this block.
            buffer.Attach(&channel, 1, N);
            YMemoryStream stream;
            buffer.WriteFLAC(stream);
            buffer.Detach();
            YVariant bytes;
            bytes.SetData(stream.GetData(), stream.GetSize(), false);
            sampleNode->SetAttribute(YHashedName("flac"), bytes);
        }
        // Storing has this side effect too: pending edits reach the rendering settings.
        renderingShape = editedShape;
        return;
    }

    if (node->HasSubItem(YString("Operations")))
    {
        YStoreContext ops = context.ChildContext(node->GetFoundSubItem());
        StoreSparseDouble(ops, "Phase", editedShape.Phase, 0.0);
        StoreSparseDouble(ops, "Skew", editedShape.Skew, 0.0);
        StoreSparseDouble(ops, "FullSkew", editedShape.FullSkew, 0.0);
        StoreSparseDouble(ops, "Halve", editedShape.Halve, 0.0);
        StoreSparseFlag(ops, "PostEnable", editedShape.PostEnable, false);
        StoreSparseFlag(ops, "PostWrap", editedShape.PostWrap, false);
        StoreSparseDouble(ops, "PostScale", editedShape.PostScale, 1.0);
        StoreSparseDouble(ops, "PostAdd", editedShape.PostAdd, 0.0);
        StoreSparseFlag(ops, "TransformEnable", TransformEnable, false);
        StoreSparseFlag(ops, "AmplitudeTransformEnable", AmplitudeTransformEnable, false);
        StoreAddedHarmonics(ops, editedShape);
        StoreSparseDouble(ops, "Fundamental", Fundamental, 1.0);
        // A flag without its child is accepted; the curve then keeps its state from the reset.
        if (TransformEnable && ops.node->HasSubItem(YString("Transform")))
        {
            YStoreContext child = ops.ChildContext(ops.node->GetFoundSubItem());
            transformCurve.Store(child, true);
        }
        if (AmplitudeTransformEnable && ops.node->HasSubItem(YString("AmplitudeTransform")))
        {
            YStoreContext child = ops.ChildContext(ops.node->GetFoundSubItem());
            amplitudeCurve.Store(child, true);
        }
    }
    if (node->HasSubItem(YString("CustomSample")))
        LoadCustomSampleElement(node->GetFoundSubItem());
    else
    {
        // Without the element the sample is off and its depth is zero; the table itself is not
        // cleared here.
        hasCustomSample = false;
        editedShape.sampleDepth = 0.0;
    }
    renderingShape = editedShape;
}

// Accepts the sample either as FLAC bytes in an attribute or as raw floats in the element's value.
// The flag is set first, so the sample counts as present even when its content cannot be used and
// the table ends up silent.
void YSignalGenerator::LoadCustomSampleElement(YXMLNode* element)
{
    hasCustomSample = true;
    editedShape.sampleDepth = LoadStoredDouble(element, "Depth", editedShape.sampleDepth);
    float* sample = CustomSampleForWriting();
    const YVariant* flac = Find(element, "flac");
    if (flac != nullptr)
    {
        YMemoryStream stream;
        flac->WriteToStream(stream, true, false, INT64_MAX);
        // Writing left the stream at its end; decoding has to begin at the first byte.
        stream.Seek(0, YStream::kSeekFromStart);
        YSampleBuffer buffer;
        // The limit is one sample above the table size, so a longer recording shows up as a length
        // other than N and fails the check below instead of passing as a cut-off period.
        buffer.ReadFLAC(stream, kCustomSampleReadLimit);
        if (buffer.GetLength() == N && buffer.GetStoredChannelCount() > 0)
            std::memcpy(sample, buffer.GetChannel(0), sizeof(float) * N);
        else
            std::memset(sample, 0, sizeof(float) * N);
    }
    else
    {
        element->GetValueData(sample, static_cast<int64_t>(sizeof(float) * N), true, 0);
    }
    // Applies to both formats, as raw floats in particular may hold NaN or infinity.
    for (int32_t i = 0; i < N; ++i)
    {
        if (!std::isfinite(sample[i]))
            sample[i] = 0.0f;
    }
}

// Must run before StoreHarmonicsGenerator, whose sample arrays are sized by the HarmonicCount read
// here.
void YSignalGenerator::StoreHarmonics(YStoreContext& context)
{
    YXMLNode* node = context.node;
    if (context.IsStoring())
    {
        node->SetAttribute(YHashedName("Count"), YVariant(HarmonicCount));
        // Count is written as it is, but the arrays use the limited value. A HarmonicCount of 0
        // writes one value in each array, and loading limits 0 to 1 as well, so the sizes match.
        const int32_t n = std::clamp(HarmonicCount, 1, kHarmonicCount);
        StoreBinaryFloats(context, "Magnitudes", editedHarmonics.magnitudes, n);
        StoreBinaryFloats(context, "Phases", editedHarmonics.phases, n);
        return;
    }
    if (const YVariant* count = Find(node, "Count"))
        HarmonicCount = count->GetInt();
    // The count sizes the arrays read next.
    HarmonicCount = std::clamp(HarmonicCount, 1, kHarmonicCount);
    // The presence of Magnitudes selects the format for both arrays: binary blocks, or else the
    // numbered lists X and Y. The two formats are not mixed.
    if (node->HasSubItem(YString("Magnitudes")))
    {
        StoreBinaryFloats(context, "Magnitudes", editedHarmonics.magnitudes, HarmonicCount);
        StoreBinaryFloats(context, "Phases", editedHarmonics.phases, HarmonicCount);
    }
    else
    {
        StoreFloatList(context, editedHarmonics.magnitudes, HarmonicCount, "X", 0);
        StoreFloatList(context, editedHarmonics.phases, HarmonicCount, "Y", 0);
    }
    // Runs over the full arrays, not just HarmonicCount, so entries that become active when the
    // count is raised are within 0 to 1 too.
    for (int32_t k = 0; k < kHarmonicCount; ++k)
    {
        editedHarmonics.magnitudes[k] = std::clamp(editedHarmonics.magnitudes[k], 0.0f, 1.0f);
        editedHarmonics.phases[k] = std::clamp(editedHarmonics.phases[k], 0.0f, 1.0f);
    }
}

// Stores the generator's parameters along with the results of the sample analysis. Most of the
// doubles at the start keep their current value when absent, while the PostProcess ones have 0 as
// their default.
void YSignalGenerator::StoreHarmonicsGenerator(YStoreContext& context)
{
    YXMLNode* node = context.node;
    HarmonicsSettings& s = editedHarmonics;
    StoreKeptDouble(context, "Harmonicity", s.Harmonicity);
    StoreKeptDouble(context, "Slope", s.Slope);
    StoreKeptDouble(context, "Fullness", s.Fullness);
    StoreKeptDouble(context, "FundamentalMinimum", s.FundamentalMinimum);
    StoreKeptDouble(context, "SampleRatio", s.SampleRatio);
    // The seed passes through a signed type with its bits unchanged: the largest unsigned value is
    // written as -1 and reads back as the same seed.
    if (context.IsStoring())
        node->SetAttribute(YHashedName("Seed"), YVariant(static_cast<int64_t>(Seed)));
    else if (const YVariant* seed = Find(node, "Seed"))
        Seed = static_cast<uint64_t>(seed->GetInt64());
    StoreKeptDouble(context, "SamplePosition", SamplePosition);
    StoreSparseDouble(context, "SampleAveraging", SampleAveraging, 1.0);
    if (context.IsStoring())
    {
        // The pitch-based mode is the default and is left out. The limits protect the name table
        // from an index outside 0 to 2.
        if (DetectionMode != kDetectAccurateByPitch)
            node->SetAttribute(YHashedName("DetectionMode"), YVariant(kDetectionNames[std::clamp(DetectionMode, 0, 2)]));
        node->SetAttribute(YHashedName("SampleFilePath"), YVariant(SampleFilePath));
    }
    else
    {
        // The default is set first, so a missing or unknown name selects it rather than keeping
        // the mode in use before.
        DetectionMode = kDetectAccurateByPitch;
        if (const YVariant* name = Find(node, "DetectionMode"))
        {
            const YString text = name->GetString();
            for (int32_t i = 0; i < 3; ++i)
            {
                if (SameText(text, kDetectionNames[i]))
                    DetectionMode = i;
            }
        }
        if (const YVariant* path = Find(node, "SampleFilePath"))
            SampleFilePath = path->GetString();
        // The analysis sample is read from its file again when the analysis is opened: a file
        // that is gone is reported after the load.
        if (!SampleFilePath.IsEmpty() && !YFile::Exists(SampleFilePath))
            YMissingResourceScope::Note(SampleFilePath);
        // The stored position may be any finite number, while the analysis treats it as a fraction
        // of the sample length.
        SamplePosition = std::clamp(SamplePosition, 0.0, 1.0);
    }
    StoreSparseFlag(context, "SampleAvailable", SampleAvailable, false);
    // The flag has just been read when loading, so it decides here whether the arrays are
    // expected. An array of the wrong size is skipped without clearing the flag.
    if (SampleAvailable)
    {
        const int32_t n = std::clamp(HarmonicCount, 1, kHarmonicCount);
        StoreBinaryFloats(context, "SampleMagnitudes", sampleMagnitudes, n);
        StoreBinaryFloats(context, "SamplePhases", samplePhases, n);
    }
    StoreSparseDouble(context, "PostProcess.Sharpen", s.Sharpen, 0.0);
    StoreSparseDouble(context, "PostProcess.Noise", s.Noise, 0.0);
    StoreSparseDouble(context, "PostProcess.Clean", s.Clean, 0.0);
    StoreSparseDouble(context, "PostProcess.Compress", s.Compress, 0.0);
    StoreSparseDouble(context, "PostProcess.Harmonize", s.Harmonize, 0.0);
    // The limits are applied once all parameters, including the PostProcess values, are in place,
    // and before the copy below passes them to rendering. Storing writes the values without
    // limiting them.
    if (context.IsLoading())
        s.LimitGenerator();
    renderingHarmonics = editedHarmonics;
}

} // namespace corvale
