/*
 * Drives the edit controller and the bus lists directly, in the way a host would call them.
 * Controllers are created with new, start with one reference and are ended by release() instead of
 * delete. Host objects on the stack count the references taken on them, which shows when the
 * controller takes and returns its context and handler. The parameter, unit and bus tests fill the
 * lists first and then read them back through the record queries, including indexes just outside
 * the range.
 */
#include "platform/vst3/Vst3BusList.h"
#include "platform/vst3/Vst3EditController.h"
#include "platform/vst3/Vst3Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvale::platform::vst3
{
namespace
{

// A host object that only counts its references.
class CountedHostObject final : public IComponentHandler
{
public:
    // Clears the output before refusing, so a caller never sees a stale pointer.
    tresult queryInterface(const TUID iid, void** obj) override
    {
        *obj = nullptr;
        (void)iid;
        return kNoInterface;
    }
    uint32_t addRef() override { return ++count; }
    // Counts down without deleting, because these objects live on the stack and their count is
    // read after the controller has let go.
    uint32_t release() override { return --count; }
    tresult beginEdit(ParamID) override { return kResultOk; }
    tresult performEdit(ParamID, ParamValue) override { return kResultOk; }
    tresult endEdit(ParamID) override { return kResultOk; }
    tresult restartComponent(int32_t) override { return kResultOk; }

    // Starts with the test's own reference, so 2 means that the controller holds one and 1 means
    // that it has returned it.
    uint32_t count = 1;
};

// A step count of 0 describes a continuous parameter; a count of n gives n + 1 plain values, from
// 0 to n.
ParameterInfo MakeInfo(ParamID id, int32_t steps, double defaultValue)
{
    ParameterInfo info{};
    info.id = id;
    CopyToString(u"P", info.title);
    info.stepCount = steps;
    info.defaultNormalizedValue = defaultValue;
    info.flags = kCanAutomate;
    return info;
}

} // namespace

TEST(Vst3EditControllerTest, InitializeKeepsOneCountedContextUntilTerminate)
{
    auto* controller = new EditControllerEx1;
    CountedHostObject context;
    EXPECT_EQ(controller->initialize(&context), kResultOk);
    EXPECT_EQ(context.count, 2u);
    // A second initialize is refused and must not take another reference, or one terminate could
    // not balance it.
    EXPECT_EQ(controller->initialize(&context), kResultFalse);
    EXPECT_EQ(context.count, 2u);
    EXPECT_EQ(controller->GetHostContext(), &context);

    CountedHostObject handler;
    EXPECT_EQ(controller->setComponentHandler(&handler), kResultOk);
    EXPECT_EQ(handler.count, 2u);
    controller->GetParameters().Add(MakeInfo(1, 0, 0.5));

    // Terminate returns both host objects and empties the parameter list, after which the
    // controller can be initialized again.
    EXPECT_EQ(controller->terminate(), kResultOk);
    EXPECT_EQ(context.count, 1u);
    EXPECT_EQ(handler.count, 1u);
    EXPECT_EQ(controller->getParameterCount(), 0);
    EXPECT_EQ(controller->initialize(&context), kResultOk);
    // The last release without a terminate before it still has to return the context.
    controller->release();
    EXPECT_EQ(context.count, 1u);
}

TEST(Vst3EditControllerTest, AnswersItsInterfacesAndClassNames)
{
    auto* controller = new EditControllerEx1;
    struct Case
    {
        const InterfaceId* id;
        bool answered;
    };
    const Case cases[] = {{&kFUnknownIid, true},     {&kIPluginBaseIid, true}, {&kIEditControllerIid, true},
                          {&kIEditController2Iid, true}, {&kIUnitInfoIid, true},   {&kIComponentIid, false},
                          {&kIConnectionPointIid, false}};
    for (const auto& c : cases)
    {
        void* obj = nullptr;
        const tresult answer = controller->queryInterface(c.id->bytes, &obj);
        EXPECT_EQ(answer == kResultOk, c.answered);
        EXPECT_EQ(obj != nullptr, c.answered);
        if (obj != nullptr)
            static_cast<FUnknown*>(obj)->release();
    }
    // Each successful query added a reference that the loop gave back, so only the creating one
    // remains.
    EXPECT_EQ(controller->GetReferenceCount(), 1u);
    // Through IEditController the same object and count.
    void* edit = nullptr;
    ASSERT_EQ(controller->queryInterface(kIEditControllerIid.bytes, &edit), kResultOk);
    // One reference from creation and one from the query make 2, so this call gives 3.
    EXPECT_EQ(static_cast<IEditController*>(edit)->addRef(), 3u);
    EXPECT_EQ(static_cast<IEditController*>(edit)->release(), 2u);
    EXPECT_EQ(static_cast<IEditController*>(edit)->release(), 1u);

    EXPECT_STREQ(controller->isA(), "EditControllerEx1");
    for (const char* name : {"EditControllerEx1", "EditController", "ComponentBase", "FObject"})
        EXPECT_TRUE(controller->isTypeOf(name, true)) << name;
    // Without asking the base classes only the object's own class name matches.
    EXPECT_FALSE(controller->isTypeOf("EditController", false));
    EXPECT_EQ(controller->createView("editor"), nullptr);
    controller->release();
}

TEST(Vst3EditControllerTest, ParameterListHoldsValuesAndConvertsOverSteps)
{
    auto* controller = new EditControllerEx1;
    ParameterContainer& parameters = controller->GetParameters();
    ASSERT_NE(parameters.Add(MakeInfo(7, 0, 0.25)), nullptr);
    ASSERT_NE(parameters.Add(MakeInfo(9, 3, 0.0)), nullptr);
    // Id 7 is already in the list, so the second one is refused with null and the count stays at
    // 2.
    EXPECT_EQ(parameters.Add(MakeInfo(7, 0, 0.0)), nullptr);
    EXPECT_EQ(controller->getParameterCount(), 2);

    ParameterInfo info{};
    EXPECT_EQ(controller->getParameterInfo(1, info), kResultOk);
    EXPECT_EQ(info.id, 9u);
    EXPECT_EQ(controller->getParameterInfo(2, info), kResultFalse);
    EXPECT_EQ(controller->getParameterInfo(-1, info), kResultFalse);

    EXPECT_EQ(controller->getParamNormalized(7), 0.25);
    EXPECT_EQ(controller->setParamNormalized(7, 2.0), kResultOk);
    // Values outside 0 to 1 are clamped: 2.0 is accepted and stored as 1.0.
    EXPECT_EQ(controller->getParamNormalized(7), 1.0);
    EXPECT_EQ(controller->setParamNormalized(7, std::numeric_limits<double>::quiet_NaN()), kResultOk);
    // NaN is accepted as well but stored as 0, so it never reaches a reader of the parameter.
    EXPECT_EQ(controller->getParamNormalized(7), 0.0);
    EXPECT_EQ(controller->setParamNormalized(8, 0.5), kResultFalse);
    EXPECT_EQ(controller->getParamNormalized(8), 0.0);

    struct Case
    {
        ParamID id;
        double normalized;
        double plain;
    };
    // Three steps split the range into four equal parts: 0.24 * 4 = 0.96 gives 0, 0.25 * 4 gives 1
    // and 0.74 * 4 = 2.96 gives 2. At 1.0 the product is 4 and the result is held at 3. The
    // continuous id 7 and the unknown id 8 pass the value through.
    const Case cases[] = {{9, 0.0, 0.0}, {9, 0.24, 0.0}, {9, 0.25, 1.0}, {9, 0.74, 2.0}, {9, 1.0, 3.0},
                          {7, 0.3, 0.3}, {8, 0.6, 0.6}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.normalized);
        EXPECT_DOUBLE_EQ(controller->normalizedParamToPlain(c.id, c.normalized), c.plain);
    }
    // The way back divides by the step count, not by the number of values. It still round-trips:
    // 2/3 * 4 is about 2.67, which gives 2 again.
    EXPECT_DOUBLE_EQ(controller->plainParamToNormalized(9, 2.0), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(controller->plainParamToNormalized(7, 0.4), 0.4);
    controller->release();
}

TEST(Vst3EditControllerTest, UnitsAndSelectedUnit)
{
    auto* controller = new EditControllerEx1;
    UnitInfo root{};
    root.id = kRootUnitId;
    root.parentUnitId = kNoParentUnitId;
    CopyToString(u"Root", root.name);
    root.programListId = 32766;
    controller->AddUnit(root);
    EXPECT_EQ(controller->getUnitCount(), 1);
    UnitInfo read{};
    EXPECT_EQ(controller->getUnitInfo(0, read), kResultOk);
    EXPECT_EQ(ReadString(read.name), u"Root");
    EXPECT_EQ(controller->getUnitInfo(1, read), kResultFalse);
    EXPECT_EQ(controller->getSelectedUnit(), kRootUnitId);
    // The selection is stored without checking it against the list, which holds only the root unit
    // here.
    EXPECT_EQ(controller->selectUnit(4), kResultOk);
    EXPECT_EQ(controller->getSelectedUnit(), 4);
    EXPECT_EQ(controller->getProgramListCount(), 0);
    controller->release();
}

TEST(Vst3BusListTest, BusesReportTheirRecordsAndActiveSwitch)
{
    BusList inputs(kAudio, kInput);
    inputs.Add(std::make_unique<AudioBus>(u"In", kMain, kDefaultActive, kSpeakerStereo));
    // The last argument of an audio bus is a speaker mask, so 1 means one speaker and therefore
    // one channel.
    inputs.Add(std::make_unique<AudioBus>(u"Sidechain", kAux, kDefaultActive, 1));
    BusList events(kEvent, kOutput);
    // An event bus takes its channel count directly, 16 here.
    events.Add(std::make_unique<EventBus>(u"Midi Out", kMain, kDefaultActive, 16));

    BusInfo info{};
    ASSERT_TRUE(inputs.GetInfo(1, info));
    EXPECT_EQ(info.mediaType, kAudio);
    EXPECT_EQ(info.direction, kInput);
    EXPECT_EQ(info.channelCount, 1);
    EXPECT_EQ(ReadString(info.name), u"Sidechain");
    EXPECT_EQ(info.busType, kAux);
    EXPECT_EQ(info.flags, kDefaultActive);
    EXPECT_FALSE(inputs.GetInfo(2, info));
    EXPECT_FALSE(inputs.GetInfo(-1, info));

    ASSERT_TRUE(events.GetInfo(0, info));
    EXPECT_EQ(info.mediaType, kEvent);
    EXPECT_EQ(info.direction, kOutput);
    EXPECT_EQ(info.channelCount, 16);
    // The bus exists, but it is not an audio bus, so the typed lookup gives null.
    EXPECT_EQ(events.GetAudio(0), nullptr);

    ASSERT_NE(inputs.GetAudio(0), nullptr);
    EXPECT_TRUE(inputs.Get(0)->IsActive());
    inputs.Get(0)->SetActive(false);
    EXPECT_FALSE(inputs.Get(0)->IsActive());
    inputs.GetAudio(0)->SetArrangement(0x3F);
    ASSERT_TRUE(inputs.GetInfo(0, info));
    // The channel count follows the new arrangement: 0x3F has six bits set.
    EXPECT_EQ(info.channelCount, 6);
    EXPECT_EQ(CountSpeakers(0), 0);
    EXPECT_EQ(CountSpeakers(~0ull), 64);
}

} // namespace corvale::platform::vst3
