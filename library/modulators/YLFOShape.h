#pragma once

#include "core/strings/YString.h"
#include "modulators/YGeneratorPercentParameter.h"
#include "modulators/YShapeMorphParameter.h"
#include "modulators/YShapePointList.h"
#include "module/YEvent.h"

#include <cstdint>
#include <memory>

namespace corvale
{

class YAudioPluginBase;

// The settings of an LFO's signal generator as plug-in parameters, so that the host, the editor
// and parameter links can address them: "Shape", "Custom morph", "Step sequencer" and
// "Smoothness" always, and while the generator's "Assignable" or the configuration's "ACM" is on
// a block of further parameters (steps, shape operations, the points of the three shapes,
// harmonics, post-processing). Every parameter edits its generator setting in place; the
// generator stores them itself. Built, rebuilt and registered where the plug-in changes its
// parameter table (GUI or loading thread); the parameters' apply steps run on the audio thread.
class YLFOShape : public YEventSubscriber
{
public:
    static constexpr int32_t kSteps = YSignalGenerator::kMaxSteps;
    static constexpr int32_t kHarmonics = YSignalGenerator::kAddedHarmonics;

    // The parameters that exist only while the generator's settings are assignable. Members are
    // built first to last and destroyed last to first.
    struct AssignableBlock
    {
        YGeneratorStepParameters stepValues;
        YGeneratorStepShapeParameters stepShapes;
        YGeneratorPercentParameter phase;
        YGeneratorPercentParameter skew;
        YGeneratorPercentParameter fullSkew;
        YGeneratorPercentParameter halve;
        YGeneratorPercentParameter customSample;
        YGeneratorSwitchParameter invert;
        YShapePointList customShapePoints;
        YShapePointList transformPoints;
        YShapePointList amplitudeTransformPoints;
        YGeneratorHarmonicParameters harmonicLevels;
        YGeneratorHarmonicParameters harmonicPhases;
        YGeneratorPercentParameter scale;
        YGeneratorPercentParameter offset;
    };

    YLFOShape();
    ~YLFOShape() override;
    YLFOShape(const YLFOShape&) = delete;
    YLFOShape& operator=(const YLFOShape&) = delete;

    // Binds the set to the plug-in and the generator under the name, takes the product's feature
    // switches, binds the four base parameters and builds the block when it is needed. Once.
    void Setup(YAudioPluginBase* ownerPlugin, YSignalGenerator* signalGenerator, const YString& setName);
    // Builds the block when "Assignable" or "ACM" asks for it and there is none, deletes it when
    // neither does; answers true when the block exists or was deleted, false when there was none
    // to delete.
    bool UpdateAssignableParameters();
    // Whether UpdateAssignableParameters would neither build nor delete the block; when so, it
    // would answer whether the block exists.
    bool AssignableBlockIsCurrent() const noexcept;
    bool HasAssignableBlock() const noexcept { return block != nullptr; }
    // Turns the generator's "Assignable" off when no parameter of the block is the target of a
    // link, a modulator or a controller of the root plug-in; answers whether one was.
    bool CheckAssignableParameters(const YAudioPluginBase& root);
    // Adds the set's parameters to the plug-in's table under the set's name and group names.
    virtual void AddParameters(YAudioPluginBase& plugin);

    AssignableBlock* GetAssignableBlock() const noexcept { return block.get(); }
    YSignalGenerator* GetGenerator() const noexcept { return generator; }
    const YString& GetName() const noexcept { return name; }
    void SetName(const YString& setName) { name = setName; }

    // Base version number of the parameters.
    uint32_t versionNumber = 0;
    YAudioPluginBase* owner = nullptr;
    // The product's feature switches, copied at set-up.
    uint8_t stepSequencerSwitch = 0;
    uint8_t customShapeSwitch = 0;
    uint8_t transformSwitch = 0;
    uint8_t shapeHarmonicsSwitch = 0;
    // Whether AddParameters adds the point lists' parameters.
    uint8_t registerPointLists = 1;

    YShapeMorphParameter shape;
    YGeneratorPercentParameter customMorph;
    YGeneratorPercentParameter stepSequencer;
    YGeneratorPercentParameter smoothness;

private:
    void BuildBlock();
    void SubscribeIndexHandler(YSignalGenerator::IndexedSetting which);
    void OnIndexedSettingChanged(YSignalGenerator::IndexedSetting which, int32_t index);

    YSignalGenerator* generator = nullptr;
    YString name;
    std::unique_ptr<AssignableBlock> block;
    bool indexHandlerSubscribed[YSignalGenerator::kIndexedCount] = {};
};

} // namespace corvale
