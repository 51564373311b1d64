/*
 * Answers the host's controller calls from stored state: a context and a handler held by
 * reference, a parameter container, two vectors for units and program lists, and a selected unit.
 * Calls that name a parameter look it up in the container and fall back to a neutral answer when
 * the lookup gives null. Controller life runs from initialize, which takes the context, to
 * terminate, which drops context, handler and parameters so that initialize can be accepted again.
 * State streams, value strings and program queries get fixed refusals that leave the output
 * arguments unwritten.
 */
#include "platform/vst3/Vst3EditController.h"

namespace corvale::platform::vst3
{

// Covers an object destroyed without a terminate call. After terminate both pointers are null, so
// nothing is released twice.
EditControllerEx1::~EditControllerEx1()
{
    if (componentHandler != nullptr)
        componentHandler->release();
    if (hostContext != nullptr)
        hostContext->release();
}

tresult EditControllerEx1::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    // Each base has its own method table, so the pointer stored differs by interface while addRef
    // reaches the one shared count. The || chain stops at the first match, so a successful query
    // adds exactly one reference.
    if (AnswerInterface<IPluginBase>(iid, kIPluginBaseIid, static_cast<IEditController*>(this), obj)
        || AnswerInterface<IEditController>(iid, kIEditControllerIid, this, obj)
        || AnswerInterface<IEditController2>(iid, kIEditController2Iid, this, obj)
        || AnswerInterface<IUnitInfo>(iid, kIUnitInfoIid, this, obj))
        return kResultOk;
    // FUnknown is answered by the FObject base, which keeps its address the same whichever
    // interface the query came through. An unknown identifier also ends here and gets a null
    // pointer.
    return FObject::queryInterface(iid, obj);
}

bool EditControllerEx1::isTypeOf(const char* name, bool askBaseClass) const
{
    if (IsClassName(name, "EditControllerEx1"))
        return true;
    if (!askBaseClass)
        return false;
    // The two controller names are matched as text, then FObject tests its own name.
    return IsClassName(name, "EditController") || IsClassName(name, "ComponentBase") || FObject::isTypeOf(name, true);
}

tresult EditControllerEx1::initialize(FUnknown* context)
{
    // Refusing a second context keeps the first one's reference balanced. A null context leaves
    // the field null, so a later call with a real one is still accepted.
    if (hostContext != nullptr)
        return kResultFalse;
    hostContext = context;
    if (hostContext != nullptr)
        hostContext->addRef();
    return kResultOk;
}

tresult EditControllerEx1::terminate()
{
    // Units, program lists and the selected unit are untouched here; ClearUnits empties the two
    // lists.
    parameters.RemoveAll();
    if (componentHandler != nullptr)
    {
        componentHandler->release();
        // Null tells the destructor and a repeated terminate that this reference is already given
        // back.
        componentHandler = nullptr;
    }
    if (hostContext != nullptr)
    {
        hostContext->release();
        // Null here also lets initialize accept a new context.
        hostContext = nullptr;
    }
    return kResultOk;
}

tresult EditControllerEx1::setComponentState(IBStream* state)
{
    (void)state;
    return kNotImplemented;
}

tresult EditControllerEx1::setState(IBStream* state)
{
    (void)state;
    return kNotImplemented;
}

tresult EditControllerEx1::getState(IBStream* state)
{
    (void)state;
    return kNotImplemented;
}

int32_t EditControllerEx1::getParameterCount()
{
    return parameters.GetCount();
}

tresult EditControllerEx1::getParameterInfo(int32_t paramIndex, ParameterInfo& info)
{
    const Parameter* parameter = parameters.GetByIndex(paramIndex);
    // On failure info is left as the caller passed it.
    if (parameter == nullptr)
        return kResultFalse;
    info = parameter->GetInfo();
    return kResultOk;
}

tresult EditControllerEx1::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string)
{
    (void)id;
    (void)valueNormalized;
    (void)string;
    return kNotImplemented;
}

tresult EditControllerEx1::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized)
{
    (void)id;
    (void)string;
    (void)valueNormalized;
    return kNotImplemented;
}

ParamValue EditControllerEx1::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
    const Parameter* parameter = parameters.GetById(id);
    // An unlisted identifier gets its input back unchanged: 0.25 in, 0.25 out.
    return parameter != nullptr ? parameter->ToPlain(valueNormalized) : valueNormalized;
}

ParamValue EditControllerEx1::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
    const Parameter* parameter = parameters.GetById(id);
    return parameter != nullptr ? parameter->ToNormalized(plainValue) : plainValue;
}

ParamValue EditControllerEx1::getParamNormalized(ParamID id)
{
    const Parameter* parameter = parameters.GetById(id);
    // The fallback 0.0 looks the same as a listed parameter at its minimum, so it can't serve as a
    // test for existence.
    return parameter != nullptr ? parameter->GetNormalized() : 0.0;
}

tresult EditControllerEx1::setParamNormalized(ParamID id, ParamValue value)
{
    Parameter* parameter = parameters.GetById(id);
    if (parameter == nullptr)
        return kResultFalse;
    // The value is handed on without a range check here, and this method does not call the
    // component handler.
    parameter->SetNormalized(value);
    return kResultOk;
}

tresult EditControllerEx1::setComponentHandler(IComponentHandler* handler)
{
    // Setting the same handler again must not change its count.
    if (handler == componentHandler)
        return kResultTrue;
    // The new reference is taken before the old one is dropped, in case the old handler is what
    // keeps the new one alive. Null is accepted and just clears the field.
    if (handler != nullptr)
        handler->addRef();
    if (componentHandler != nullptr)
        componentHandler->release();
    componentHandler = handler;
    return kResultTrue;
}

IPlugView* EditControllerEx1::createView(FIDString name)
{
    (void)name;
    return nullptr;
}

tresult EditControllerEx1::setKnobMode(KnobMode mode)
{
    knobMode = mode;
    return kResultOk;
}

tresult EditControllerEx1::openHelp(TBool onlyCheck)
{
    (void)onlyCheck;
    return kResultFalse;
}

tresult EditControllerEx1::openAboutBox(TBool onlyCheck)
{
    (void)onlyCheck;
    return kResultFalse;
}

int32_t EditControllerEx1::getUnitCount()
{
    return static_cast<int32_t>(units.size());
}

tresult EditControllerEx1::getUnitInfo(int32_t unitIndex, UnitInfo& info)
{
    // The sign test comes before the cast to size_t, which would turn -1 into a huge index. With
    // two units, 0 and 1 pass while -1 and 2 are refused.
    if (unitIndex < 0 || unitIndex >= getUnitCount())
        return kResultFalse;
    info = units[static_cast<size_t>(unitIndex)];
    return kResultOk;
}

int32_t EditControllerEx1::getProgramListCount()
{
    return static_cast<int32_t>(programLists.size());
}

tresult EditControllerEx1::getProgramListInfo(int32_t listIndex, ProgramListInfo& info)
{
    if (listIndex < 0 || listIndex >= getProgramListCount())
        return kResultFalse;
    info = programLists[static_cast<size_t>(listIndex)];
    return kResultOk;
}

tresult EditControllerEx1::getProgramName(ProgramListID listId, int32_t programIndex, String128 name)
{
    (void)listId;
    (void)programIndex;
    (void)name;
    return kResultFalse;
}

tresult EditControllerEx1::getProgramInfo(ProgramListID listId, int32_t programIndex, CString attributeId,
                                          String128 attributeValue)
{
    (void)listId;
    (void)programIndex;
    (void)attributeId;
    (void)attributeValue;
    return kResultFalse;
}

tresult EditControllerEx1::hasProgramPitchNames(ProgramListID listId, int32_t programIndex)
{
    (void)listId;
    (void)programIndex;
    return kResultFalse;
}

tresult EditControllerEx1::getProgramPitchName(ProgramListID listId, int32_t programIndex, int16_t midiPitch,
                                               String128 name)
{
    (void)listId;
    (void)programIndex;
    (void)midiPitch;
    (void)name;
    return kResultFalse;
}

tresult EditControllerEx1::selectUnit(UnitID unitId)
{
    // The identifier is stored without being looked up in units, so getSelectedUnit may return one
    // that was never added.
    selectedUnit = unitId;
    return kResultOk;
}

tresult EditControllerEx1::getUnitByBus(MediaType type, BusDirection dir, int32_t busIndex, int32_t channel,
                                        UnitID& unitId)
{
    (void)type;
    (void)dir;
    (void)busIndex;
    (void)channel;
    (void)unitId;
    return kResultFalse;
}

tresult EditControllerEx1::setUnitProgramData(int32_t listOrUnitId, int32_t programIndex, IBStream* data)
{
    (void)listOrUnitId;
    (void)programIndex;
    (void)data;
    return kResultFalse;
}

void EditControllerEx1::ClearUnits()
{
    // Units point at program lists through programListId, so both go together. The selected unit
    // keeps its value.
    units.clear();
    programLists.clear();
}

} // namespace corvale::platform::vst3
