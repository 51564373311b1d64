/*
 * Links a signal generator's settings to plug-in parameters in both directions. A parameter works
 * directly on the generator's edited and rendering values, and its later change event runs one of
 * the generator's requests; the generator's own change events come back as value notifications on
 * the parameter. Setup must run first, because it stores the generator and the switches that
 * decide which parts of the optional block are bound, checked and registered. AddParameters
 * registers only what exists at that moment, so it has to follow any building or deleting of the
 * block.
 */
#include "modulators/YLFOShape.h"

#include "core/strings/JoinNameParts.h"
#include "generators/YSignalShapeTables.h"
#include "plugin/YAudioPluginBase.h"
#include "plugin/YPluginConfiguration.h"

#include <algorithm>
#include <array>

namespace corvale
{

namespace
{

using Generator = YSignalGenerator;

// These are lower limits, not final numbers: FinishBinding raises each one to the set's own
// version number where that is higher.
constexpr uint32_t kStepVersion = 78;
constexpr uint32_t kOperationVersion = 78;
constexpr uint32_t kHarmonicVersion = 78;
constexpr uint32_t kInvertVersion = 150000;
constexpr uint32_t kCustomSampleVersion = 130300;
constexpr uint32_t kPostProcessingVersion = 110500;
constexpr uint32_t kPointListVersion = 90000;

// The step shapes' names, read by every step shape parameter.
const char* const* StepShapeNames()
{
    // The table is filled on the first call, which the language makes thread-safe for a local
    // static. It lives until the program ends, so the returned pointer stays valid for every list
    // parameter that is given it.
    static const std::array<const char*, YSignalShapeTables::kStepShapeCount> names = [] {
        std::array<const char*, YSignalShapeTables::kStepShapeCount> table{};
        for (int32_t i = 0; i < YSignalShapeTables::kStepShapeCount; ++i)
            table[size_t(i)] = GetStepShapeName(i);
        return table;
    }();
    return names.data();
}

// The caption brings its own trailing space, and callers pass a number counted from one: "Value "
// and 1 give "Value 1".
YString NumberedCaption(const char* caption, int32_t number)
{
    YString text(caption);
    text.Append(YString::FromInteger(number));
    return text;
}

// The range a binding gives a parameter, and where its default comes from.
struct BindRange
{
    // The two ends may come in either order, since BindNumber sorts them before setting the range.
    double first;
    double second;
    // When true, the default is the generator's edited value at the moment of binding; when false,
    // it is 0.
    bool defaultFromGenerator;
};

// Common steps of every parameter of the set: not stored by the plug-in (the generator stores the
// setting), not automatable, version number at least the set's, and its changes relayed to the
// generator's request event (on the GUI tick).
void FinishBinding(YParameter& parameter, Generator* generator, uint32_t version, uint32_t setVersion,
                   Generator::Request request)
{
    // With a set version of 100000, a step parameter (78) gets 100000, while the invert switch
    // (150000) keeps its own higher number.
    parameter.AddNumber = std::max(version, setVersion);
    parameter.Flags &= ~uint32_t(YParameter::kAutomatable);
    // The parameter is the subscriber, but the handler holds the bare generator pointer, so the
    // generator must outlive the subscription.
    parameter.ChangedLater.Subscribe(&parameter, [generator, request](const YParameterEventPayload&) {
        generator->requests[request].ExecuteImmediately(YSignalGeneratorSettingPayload{nullptr, generator, -1});
    });
}

// A single setting's parameter also announces the generator's own changes of the setting.
void ListenToSetting(YParameter& parameter, Generator* generator, Generator::Setting setting)
{
    // The handler keeps the parameter's address, so a parameter must not move in memory once it
    // listens.
    YParameter* target = &parameter;
    generator->settingChanged[setting].Subscribe(&parameter, [target](const YSignalGeneratorSettingPayload&) {
        target->NotifyValueChanged(true, false, false);
    });
}

// The order matters: the range and default come first, then the set-up on the parameter's own
// value, and the link to the generator's two values last. Binding before Setup would let the
// set-up work on the live setting. A null range leaves the parameter's existing range and default
// as they are.
template <typename Parameter>
void BindNumber(Parameter& parameter, Generator* generator, const YString& caption, double* edited, double* rendering,
                const BindRange* range, uint32_t version, uint32_t setVersion, Generator::Request request)
{
    if (range != nullptr)
    {
        parameter.property.SetRange(std::min(range->first, range->second), std::max(range->first, range->second));
        // Read through the pointer because the parameter is not bound yet and does not know the
        // generator's value.
        parameter.property.SetDefault(range->defaultFromGenerator ? *edited : 0.0);
    }
    // Set up on its own value: the generator's setting is not touched.
    parameter.Setup(nullptr, caption, YString::Literal("~"), YTinyString());
    FinishBinding(parameter, generator, version, setVersion, request);
    parameter.Bind(generator, edited, rendering);
}

} // namespace

YLFOShape::YLFOShape() = default;

YLFOShape::~YLFOShape()
{
    // The block goes first, while the index handlers are still subscribed; they test for a null
    // block, so a late event does nothing.
    block.reset();
    UnsubscribeAll();
}

// The set's versionNumber is read during this call, for the base parameters and for the block, so
// the caller has to assign it beforehand. Without a generator, the owner, the name and the
// switches are still stored, but nothing is bound and no block is built.
void YLFOShape::Setup(YAudioPluginBase* ownerPlugin, YSignalGenerator* signalGenerator, const YString& setName)
{
    owner = ownerPlugin;
    generator = signalGenerator;
    name = setName;
    // Without a plug-in every switch reads as off, which leaves the steps, shape points, transform
    // curves and harmonics out of the block.
    const auto productSwitch = [ownerPlugin](YProductSwitch which) -> uint8_t {
        return ownerPlugin != nullptr && ownerPlugin->GetProductSwitch(which) ? 1 : 0;
    };
    stepSequencerSwitch = productSwitch(YProductSwitch::OscAutomateStepSequencer);
    customShapeSwitch = productSwitch(YProductSwitch::OscAutomateCustomShape);
    transformSwitch = productSwitch(YProductSwitch::OscAutomateTransform);
    shapeHarmonicsSwitch = productSwitch(YProductSwitch::OscAutomateShapeHarmonics);
    if (generator == nullptr)
        return;

    Generator::ShapeSettings& edited = generator->editedShape;
    Generator::ShapeSettings& rendering = generator->renderingShape;
    // The base parameters pass the set's version twice, so the larger of the two is simply that
    // version. Their null range keeps the range each parameter type brings along.
    BindNumber(shape, generator, YString::Literal("Shape"), &edited.position, &rendering.position, nullptr,
               versionNumber, versionNumber, Generator::kRequestShape);
    ListenToSetting(shape, generator, Generator::kSettingPosition);
    BindNumber(customMorph, generator, YString::Literal("Custom morph"), &edited.envelopeDepth,
               &rendering.envelopeDepth, nullptr, versionNumber, versionNumber, Generator::kRequestShape);
    ListenToSetting(customMorph, generator, Generator::kSettingEnvelopeDepth);
    BindNumber(stepSequencer, generator, YString::Literal("Step sequencer"), &edited.stepDepth, &rendering.stepDepth,
               nullptr, versionNumber, versionNumber, Generator::kRequestShape);
    ListenToSetting(stepSequencer, generator, Generator::kSettingStepDepth);
    BindNumber(smoothness, generator, YString::Literal("Smoothness"), &edited.smoothness, &rendering.smoothness,
               nullptr, versionNumber, versionNumber, Generator::kRequestShape);
    ListenToSetting(smoothness, generator, Generator::kSettingSmoothness);
    // Has to stay last: BuildBlock relies on the generator and the switches stored above.
    UpdateAssignableParameters();
}

bool YLFOShape::UpdateAssignableParameters()
{
    // A missing generator counts as not needed, which is why BuildBlock can use the generator
    // without testing it.
    const bool needed = generator != nullptr && (generator->Assignable || YPluginConfiguration::IsACMOn());
    if (!needed)
    {
        if (block == nullptr)
            return false;
        // AddParameters gave the plug-in addresses inside this block, so a parameter table that
        // still lists them must be rebuilt after the deletion.
        block.reset();
        return true;
    }
    // An existing block is kept as it is. Later changes to the switches or the version number
    // reach it only after it has been deleted and built again.
    if (block == nullptr)
        BuildBlock();
    return true;
}

bool YLFOShape::AssignableBlockIsCurrent() const noexcept
{
    // This is the same condition as in UpdateAssignableParameters, and the two must be changed
    // together; otherwise a caller would be told the block is current when an update would still
    // build or delete it.
    const bool needed = generator != nullptr && (generator->Assignable || YPluginConfiguration::IsACMOn());
    return needed == (block != nullptr);
}

void YLFOShape::BuildBlock()
{
    // The block is filled on the heap and only its owning pointer moves at the end, so the
    // parameter addresses taken by the handlers during binding stay valid.
    auto built = std::make_unique<AssignableBlock>();
    AssignableBlock& b = *built;
    Generator::ShapeSettings& edited = generator->editedShape;
    Generator::ShapeSettings& rendering = generator->renderingShape;
    const uint32_t v = versionNumber;
    // Steps default to 0, whatever the generator holds when the block is built; settings bound
    // with signedSetting default to the generator's value at that moment.
    const BindRange signedStep{-1.0, 1.0, false};
    const BindRange signedSetting{-1.0, 1.0, true};

    // With the switch off, the step members still exist but stay unbound. AddParameters and
    // CheckAssignableParameters therefore test the same switches before touching a part.
    if (stepSequencerSwitch != 0)
    {
        for (int32_t i = 0; i < kSteps; ++i)
            BindNumber(b.stepValues[size_t(i)], generator, NumberedCaption("Value ", i + 1), &edited.steps[i],
                       &rendering.steps[i], &signedStep, kStepVersion, v, Generator::kRequestSteps);
        for (int32_t i = 0; i < kSteps; ++i)
        {
            YGeneratorListParameter& stepShape = b.stepShapes[size_t(i)];
            stepShape.property.SetOptions(StepShapeNames(), YSignalShapeTables::kStepShapeCount);
            stepShape.Setup(nullptr, NumberedCaption("Shape ", i + 1), YString::Literal("~"), YTinyString(), 0);
            FinishBinding(stepShape, generator, kStepVersion, v, Generator::kRequestSteps);
            // The step type has one storage place instead of an edited and a rendering value, so
            // the property's holder is bound to it directly, after Setup as for the numbers.
            stepShape.property.holder.Bind(&generator->StepTypes[i]);
            stepShape.generator = generator;
        }
    }
    const struct
    {
        YGeneratorPercentParameter* parameter;
        const char* caption;
        double* edited;
        double* rendering;
        Generator::Setting setting;
    } operations[] = {
        {&b.phase, "Phase", &edited.Phase, &rendering.Phase, Generator::kSettingPhase},
        {&b.skew, "Skew", &edited.Skew, &rendering.Skew, Generator::kSettingSkew},
        {&b.fullSkew, "Full skew", &edited.FullSkew, &rendering.FullSkew, Generator::kSettingFullSkew},
        {&b.halve, "Halve", &edited.Halve, &rendering.Halve, Generator::kSettingHalve},
    };
    // Each operation listens to a setting event of its own, unlike steps and harmonics, which
    // share one indexed event per group. A new operation also needs an entry in the lists of
    // CheckAssignableParameters and AddParameters.
    for (const auto& operation : operations)
    {
        BindNumber(*operation.parameter, generator, YString(operation.caption), operation.edited, operation.rendering,
                   &signedSetting, kOperationVersion, v, Generator::kRequestOperations);
        ListenToSetting(*operation.parameter, generator, operation.setting);
    }

    b.invert.Setup(nullptr, YString::Literal("Invert"), YString::Literal("~"), YTinyString(), false, 0, 0);
    FinishBinding(b.invert, generator, kInvertVersion, v, Generator::kRequestOperations);
    b.invert.Bind(&generator->Invert);
    b.invert.generator = generator;
    ListenToSetting(b.invert, generator, Generator::kSettingInvert);

    const BindRange unitSetting{0.0, 1.0, true};
    BindNumber(b.customSample, generator, YString::Literal("Custom sample"), &edited.sampleDepth,
               &rendering.sampleDepth, &unitSetting, kCustomSampleVersion, v, Generator::kRequestOperations);
    ListenToSetting(b.customSample, generator, Generator::kSettingSampleDepth);

    // The fields are filled before Attach so that they are in place when it runs. The list name is
    // empty here; AddParameters sets it from the set's current name.
    const auto attachList = [this](YShapePointList& list, YEnvelope& envelope) {
        list.generator = generator;
        list.versionNumber = kPointListVersion;
        list.automatable = 0;
        list.Attach(owner, &envelope, YString());
    };
    if (customShapeSwitch != 0)
        attachList(b.customShapePoints, generator->customShape);
    if (transformSwitch != 0)
    {
        attachList(b.transformPoints, generator->transformCurve);
        attachList(b.amplitudeTransformPoints, generator->amplitudeCurve);
    }

    if (shapeHarmonicsSwitch != 0)
    {
        for (int32_t i = 0; i < kHarmonics; ++i)
        {
            // Levels get the range -1 to 1 with the generator's present value as default. The
            // phases below pass no range and keep the one their parameter type has.
            BindNumber(b.harmonicLevels[size_t(i)], generator, NumberedCaption("Level ", i + 1), &edited.harmonics[i],
                       &rendering.harmonics[i], &signedSetting, kHarmonicVersion, v, Generator::kRequestOperations);
            BindNumber(b.harmonicPhases[size_t(i)], generator, NumberedCaption("Phase ", i + 1),
                       &edited.harmonicPhases[i], &rendering.harmonicPhases[i], nullptr, kHarmonicVersion, v,
                       Generator::kRequestOperations);
        }
    }

    const BindRange scaleRange{0.0, 10.0, true};
    BindNumber(b.scale, generator, YString::Literal("Scale"), &edited.PostScale, &rendering.PostScale, &scaleRange,
               kPostProcessingVersion, v, Generator::kRequestOperations);
    ListenToSetting(b.scale, generator, Generator::kSettingPostScale);
    BindNumber(b.offset, generator, YString::Literal("Offset"), &edited.PostAdd, &rendering.PostAdd, &signedSetting,
               kPostProcessingVersion, v, Generator::kRequestOperations);
    ListenToSetting(b.offset, generator, Generator::kSettingPostAdd);

    // The member is set only after everything is bound, so an exception on the way leaves the set
    // without a block instead of with a half-built one.
    block = std::move(built);
    if (stepSequencerSwitch != 0)
    {
        SubscribeIndexHandler(Generator::kIndexedStepValues);
        SubscribeIndexHandler(Generator::kIndexedStepShapes);
    }
    if (shapeHarmonicsSwitch != 0)
    {
        SubscribeIndexHandler(Generator::kIndexedHarmonicLevels);
        SubscribeIndexHandler(Generator::kIndexedHarmonicPhases);
    }
}

void YLFOShape::SubscribeIndexHandler(YSignalGenerator::IndexedSetting which)
{
    // The subscription belongs to the set, not to the block, and survives the block's deletion.
    // Without this flag, each rebuild would subscribe again and one change would be announced
    // several times.
    if (indexHandlerSubscribed[which])
        return;
    indexHandlerSubscribed[which] = true;
    YLFOShape* self = this;
    generator->indexedSettingChanged[which].Subscribe(this, [self, which](const YSignalGeneratorSettingPayload& payload) {
        self->OnIndexedSettingChanged(which, payload.index);
    });
}

// Passes a change of an indexed generator setting on to the matching parameters. A negative index
// announces the whole group, an index past the group's end announces nothing, and index 3 for step
// values reaches the parameter captioned "Value 4".
void YLFOShape::OnIndexedSettingChanged(YSignalGenerator::IndexedSetting which, int32_t index)
{
    if (block == nullptr)
        return;
    // The array serves the harmonics as well, so kHarmonics must not become larger than kSteps.
    YParameter* parameters[kSteps] = {};
    int32_t count = 0;
    switch (which)
    {
    case Generator::kIndexedStepValues:
        for (YGeneratorPercentParameter& parameter : block->stepValues)
            parameters[count++] = &parameter;
        break;
    case Generator::kIndexedStepShapes:
        for (YGeneratorListParameter& parameter : block->stepShapes)
            parameters[count++] = &parameter;
        break;
    case Generator::kIndexedHarmonicLevels:
        for (YGeneratorPercentParameter& parameter : block->harmonicLevels)
            parameters[count++] = &parameter;
        break;
    // Harmonic phases take the default branch, so a new indexed setting needs its own case or it
    // would notify the phases.
    default:
        for (YGeneratorPercentParameter& parameter : block->harmonicPhases)
            parameters[count++] = &parameter;
        break;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        if (index < 0 || index == i)
            parameters[i]->NotifyValueChanged(true, false, false);
    }
}

// Looks for the first controlled parameter and returns true on finding it; only a search without a
// hit reaches the end and clears Assignable. The block itself is not deleted here: that is left to
// the next UpdateAssignableParameters, which still keeps it while ACM is on.
bool YLFOShape::CheckAssignableParameters(const YAudioPluginBase& root)
{
    if (generator == nullptr || !generator->Assignable)
        return false;
    // With Assignable on but no block built there is nothing that could be controlled, so the flag
    // is cleared straight away.
    if (block != nullptr)
    {
        AssignableBlock& b = *block;
        const auto targeted = [&root](const YParameter& parameter) { return root.IsParameterControlled(&parameter); };
        const auto listTargeted = [&](const YShapePointList& list) {
            // A list whose envelope is missing or not assignable counts as not controlled, without
            // its points being asked.
            if (list.GetEnvelope() == nullptr || list.GetEnvelope()->Assignable == 0)
                return false;
            for (int32_t i = 0; i < list.GetParameterCount(); ++i)
            {
                if (targeted(*list.GetParameter(i)))
                    return true;
            }
            return false;
        };
        if (stepSequencerSwitch != 0)
        {
            for (const YParameter& parameter : b.stepValues)
                if (targeted(parameter))
                    return true;
            for (const YParameter& parameter : b.stepShapes)
                if (targeted(parameter))
                    return true;
        }
        for (const YParameter* parameter : {static_cast<const YParameter*>(&b.phase), static_cast<const YParameter*>(&b.skew),
                                            static_cast<const YParameter*>(&b.fullSkew), static_cast<const YParameter*>(&b.halve),
                                            static_cast<const YParameter*>(&b.invert),
                                            static_cast<const YParameter*>(&b.customSample)})
        {
            if (targeted(*parameter))
                return true;
        }
        if (customShapeSwitch != 0 && listTargeted(b.customShapePoints))
            return true;
        if (transformSwitch != 0 && (listTargeted(b.transformPoints) || listTargeted(b.amplitudeTransformPoints)))
            return true;
        // The harmonic phases are not asked: a link on one alone does not keep the block.
        if (shapeHarmonicsSwitch != 0)
        {
            for (const YParameter& parameter : b.harmonicLevels)
                if (targeted(parameter))
                    return true;
        }
        if (targeted(b.scale) || targeted(b.offset))
            return true;
    }
    generator->Assignable = false;
    return false;
}

// The group names are put together from the set's name on each call, so a name given through
// SetName shows up at the next registration.
void YLFOShape::AddParameters(YAudioPluginBase& plugin)
{
    if (generator != nullptr)
        generator->parameterSet = this;
    plugin.AddParameter(&shape, name);
    plugin.AddParameter(&customMorph, name);
    plugin.AddParameter(&stepSequencer, name);
    plugin.AddParameter(&smoothness, name);
    // The four base parameters are registered by now; without a block the set ends with them.
    if (block == nullptr)
        return;
    AssignableBlock& b = *block;
    plugin.AddParameter(&b.customSample, name);
    if (stepSequencerSwitch != 0)
    {
        const YString group = JoinNameParts(name, YString::Literal("Step sequencer"));
        for (YGeneratorPercentParameter& parameter : b.stepValues)
            plugin.AddParameter(&parameter, group);
        for (YGeneratorListParameter& parameter : b.stepShapes)
            plugin.AddParameter(&parameter, group);
    }
    const YString transformations = JoinNameParts(name, YString::Literal("Transformations"));
    for (YParameter* parameter : {static_cast<YParameter*>(&b.phase), static_cast<YParameter*>(&b.skew),
                                  static_cast<YParameter*>(&b.fullSkew), static_cast<YParameter*>(&b.halve),
                                  static_cast<YParameter*>(&b.invert)})
        plugin.AddParameter(parameter, transformations);
    const auto registerList = [&](YShapePointList& list, const char* group) {
        list.SetListName(JoinNameParts(name, YString(group)));
        list.RegisterParameters(plugin);
    };
    // When this is zero, the lists stay attached and are still asked by CheckAssignableParameters;
    // only their registration is left out.
    if (registerPointLists != 0)
    {
        if (customShapeSwitch != 0)
            registerList(b.customShapePoints, "Custom shape");
        if (transformSwitch != 0)
        {
            registerList(b.transformPoints, "Shape transformation");
            registerList(b.amplitudeTransformPoints, "Shape amplitude transformation");
        }
    }
    if (shapeHarmonicsSwitch != 0)
    {
        const YString group = JoinNameParts(name, YString::Literal("Shape harmonics"));
        // Level and phase alternate: Level 1, Phase 1, Level 2, Phase 2. The steps above are added
        // differently, with all values before all shapes.
        for (int32_t i = 0; i < kHarmonics; ++i)
        {
            plugin.AddParameter(&b.harmonicLevels[size_t(i)], group);
            plugin.AddParameter(&b.harmonicPhases[size_t(i)], group);
        }
    }
    const YString post = JoinNameParts(name, YString::Literal("Shape post-processing"));
    plugin.AddParameter(&b.scale, post);
    plugin.AddParameter(&b.offset, post);
}

} // namespace corvale
