#pragma once

#include "plugin/modular/YAudioPluginModular.h"
#include "plugin/configuration/YPluginDefinition.h"
#include "product/YProductEditorWindow.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

class YParameter;
class YXMLNode;

// The modular host as a product template: the registering modular host with six routing lines,
// the template's counts and options, and the side-chain input's name. Products derive from it and
// overwrite its settings. GUI or host creating thread.
class YProductTemplatePlugin : public YAudioPluginModular
{
public:
    static constexpr int32_t kRoutingLines = 6;

    // The base construction: the modular host with its module registry, the type "YXXX", the
    // routing lines, 32 multiparameters, 4 modulators, meters published as parameters and two
    // input buses.
    YProductTemplatePlugin(const YPluginCreateInfo& record, int32_t routingLines);
    // The template's own settings on top: 100 multiparameters (128 by default), 16 modulators,
    // 128 MIDI controllers, hosts see the multiparameters, "Sinc" kept, "SynchronizePhase" not,
    // the last type identifier "YXXX1".
    explicit YProductTemplatePlugin(const YPluginCreateInfo& record);

    // The input names the routing places on lanes ("Input", and the side chain's with a second
    // input bus), then the plug-in's features.
    void CreateFeatures() override;

    const YString& GetSidechainInputName() const noexcept { return sidechainInputName; }

protected:
    YString sidechainInputName = YString::Literal("Sidechain");
};

// Corvale's plug-in: a fixed configuration of the modular host. Its descriptor (counts, switches,
// colours, skin) is read at construction; every initialisation loads the built-in processor
// chain with its multiparameters and links afresh. Hosts see only the public multiparameters;
// the state it stores is its own keys (bypass, oversampling, A/B slots, editor size, preset
// folders and names), never the chain. Created by the product factory on the host's creating
// thread; stored and loaded under StoreLock. Its hold on the GUI is its first base: it goes after
// the processors, whose preset groups may have browser windows open.
class YProductPlugin : private YProductGUIHold, public YProductTemplatePlugin
{
public:
    explicit YProductPlugin(const YPluginCreateInfo& record);
    ~YProductPlugin() override;

    // The base set-up, then the built-in configuration (processor kinds without a factory in this
    // build are left out), bypass off, latency reporting, the preset objects, the ceiling
    // parameter and the preset IDs. Raises YException "Ceiling parameter has not been found.",
    // "Module with id {0} has not been found." for a descriptor that names what does not exist.
    void Initialize() override;
    // The product's own keys in the context's element. A YException ends the pass and is kept for
    // StoreLock, so that the chunk save or load reports it; the A/B slots are then not marked
    // initialised.
    void Store(YStoreContext& context) override;
    // The processor chain through the modular host's store (StoreModules).
    void StoreSettings(YStoreContext& context) override;
    // The descriptor's counts and switches applied around the modular host's definition.
    void DefineParameters() override;
    // The template's features, then <ignoremultiparameters>: raises YException "Incorrect ignore
    // multiparameters settings." for a number outside 1..multiparameter count.
    void CreateFeatures() override;
    // Only the first "publicmulti" multiparameters are automatable (MarkPublicMultiParameters).
    void SelectHostParameters() override;
    void MarkPublicMultiParameters();
    // The ceiling parameter's plain value, or the base answer without one (GetOutputCeiling).
    double GetOutputClipLevel() const override;
    // The active A/B slot goes with every undo step: undo and redo light the letter that was lit
    // with the values they bring back.
    int32_t GetUndoSelection() const override;
    void ApplyUndoSelection(int32_t selection) override;
    // Starts the GUI with the product's colours (held by this instance until it is deleted): 1, or
    // 0 after the warning that the resources could not be loaded (no display, no style), so that
    // no editor opens.
    int32_t PrepareEditor();
    // The product has its skin editor. The GUI starts only when the editor is created, so that a
    // host's question at instance creation opens no display connection.
    bool MayOpenEditor() override { return true; }
    // PrepareEditor, then the skin editor built from the descriptor with the product's images;
    // null when the GUI cannot start.
    YPluginEditorWindow* CreateEditorWindow(const YString& name) override;

    YPluginDefinition& GetDefinition() noexcept { return *definition; }
    const YPluginDefinition& GetDefinition() const noexcept { return *definition; }
    YParameter* GetCeilingParameter() const noexcept { return ceilingParameter; }
    bool ResetsOnPresetLoad() const noexcept { return resetOnPresetLoad; }

    // Reads the built-in processor configuration into the element, leaving out the processors
    // whose kind has no factory in this build, and the links to their parameters (the chain runs
    // without them; no warning, which is for users' documents). Answers how many were left out.
    int32_t ReadProcessorConfiguration(YXMLNode& document) const;

private:
    void StoreKeys(YStoreContext& context);
    // Takes the multiparameters of <ignoremultiparameters> out of stored documents and presets.
    void MarkIgnoredMultiParameters();
    void StoreEditorSize(YStoreContext& context);
    void StorePresetFoldersAndNames(YStoreContext& context);
    void StoreABSlot(YStoreContext& context, int32_t slot);

    std::unique_ptr<YPluginDefinition> definition;
    // The parameter "CeilingParam" names; not owned.
    YParameter* ceilingParameter = nullptr;
    bool resetOnPresetLoad = false;
    // The 0-based multiparameters that <ignoremultiparameters> names.
    std::vector<int32_t> ignoredMultiParameters;
};

// The product factory that the dispatch's CreateProductPlugin calls: a new product plug-in,
// constructed but not initialised.
YAudioPlugin* CreateCorvalePlugin(const YPluginCreateInfo& record);

} // namespace corvale
