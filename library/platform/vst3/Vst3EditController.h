#pragma once

#include "platform/vst3/Vst3FObject.h"
#include "platform/vst3/Vst3Interfaces.h"
#include "platform/vst3/Vst3ParameterContainer.h"

#include <vector>

namespace corvale::platform::vst3
{

// The edit-controller base of a VST3 plug-in: keeps the host context and the component handler
// (each with a counted reference), the parameter list with its values and conversions, the units
// and program lists with the selected unit. A derived class adds the plug-in's behaviour and
// overrides what it answers differently. Called on the host's controller (GUI) thread.
class EditControllerEx1 : public FObject, public IEditController, public IEditController2, public IUnitInfo
{
public:
    EditControllerEx1() = default;
    ~EditControllerEx1() override;

    // FUnknown, IPluginBase, IEditController, IEditController2 and IUnitInfo.
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32_t addRef() override { return FObject::addRef(); }
    uint32_t release() override { return FObject::release(); }
    const char* isA() const override { return "EditControllerEx1"; }
    // Also EditController, ComponentBase and FObject when base classes are asked for.
    bool isTypeOf(const char* name, bool askBaseClass = true) const override;

    // IPluginBase. initialize keeps the context (counted) and answers kResultFalse when one is
    // kept already; terminate drops the context, the component handler and the parameter list.
    tresult initialize(FUnknown* context) override;
    tresult terminate() override;

    // IEditController
    tresult setComponentState(IBStream* state) override;
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;
    int32_t getParameterCount() override;
    tresult getParameterInfo(int32_t paramIndex, ParameterInfo& info) override;
    tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override;
    tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) override;
    ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    ParamValue getParamNormalized(ParamID id) override;
    // The listed parameter takes the value (kResultOk); kResultFalse for an identifier not listed.
    tresult setParamNormalized(ParamID id, ParamValue value) override;
    // Keeps the handler with a counted reference (the previous one is released).
    tresult setComponentHandler(IComponentHandler* handler) override;
    IPlugView* createView(FIDString name) override;

    // IEditController2
    tresult setKnobMode(KnobMode mode) override;
    tresult openHelp(TBool onlyCheck) override;
    tresult openAboutBox(TBool onlyCheck) override;

    // IUnitInfo: the units and program lists added, the selected unit; the rest answers
    // kResultFalse.
    int32_t getUnitCount() override;
    tresult getUnitInfo(int32_t unitIndex, UnitInfo& info) override;
    int32_t getProgramListCount() override;
    tresult getProgramListInfo(int32_t listIndex, ProgramListInfo& info) override;
    tresult getProgramName(ProgramListID listId, int32_t programIndex, String128 name) override;
    tresult getProgramInfo(ProgramListID listId, int32_t programIndex, CString attributeId,
                           String128 attributeValue) override;
    tresult hasProgramPitchNames(ProgramListID listId, int32_t programIndex) override;
    tresult getProgramPitchName(ProgramListID listId, int32_t programIndex, int16_t midiPitch,
                                String128 name) override;
    UnitID getSelectedUnit() override { return selectedUnit; }
    tresult selectUnit(UnitID unitId) override;
    tresult getUnitByBus(MediaType type, BusDirection dir, int32_t busIndex, int32_t channel, UnitID& unitId) override;
    tresult setUnitProgramData(int32_t listOrUnitId, int32_t programIndex, IBStream* data) override;

    FUnknown* GetHostContext() const { return hostContext; }
    IComponentHandler* GetComponentHandler() const { return componentHandler; }
    ParameterContainer& GetParameters() { return parameters; }
    const ParameterContainer& GetParameters() const { return parameters; }
    void AddUnit(const UnitInfo& unit) { units.push_back(unit); }
    void AddProgramList(const ProgramListInfo& list) { programLists.push_back(list); }
    void ClearUnits();

private:
    FUnknown* hostContext = nullptr;
    IComponentHandler* componentHandler = nullptr;
    ParameterContainer parameters;
    std::vector<UnitInfo> units;
    std::vector<ProgramListInfo> programLists;
    UnitID selectedUnit = kRootUnitId;
    KnobMode knobMode = 0;
};

} // namespace corvale::platform::vst3
