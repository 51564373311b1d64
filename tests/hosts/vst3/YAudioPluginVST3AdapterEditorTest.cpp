#include "hosts/FakeEditorWindow.h"
#include "hosts/Vst3TestHost.h"

#include "core/threads/YScopedLock.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/YHostMessageThread.h"
#include "hosts/YPluginDispatch.h"
#include "hosts/vst3/YVST3Dispatch.h"
#include "platform/vst3/Vst3PluginFactory.h"
#include "plugin/YParameterMenuEntry.h"
#include "plugin/parameters/YParameter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vst3_adapter_editor_test
{

using namespace corvale;
namespace vst3 = platform::vst3;
using test::FakeEditorWindow;
using namespace test::vst3host;

// State shared between the two factory functions and the tests. It is static, so it outlives a
// single test: SetUp resets the switch and the window list, while the last plug-in pointer stays
// until the next creation.
struct ViewRecipe
{
    static inline bool withEditor = true;
    static inline YAudioPlugin* last = nullptr;
    static inline std::vector<FakeEditorWindow*> windows;

    static YAudioPlugin* Create(const YPluginCreateInfo& record)
    {
        // The pointer is kept only so that tests can reach the plug-in behind the adapter; nothing
        // here deletes it.
        last = withEditor ? new test::EditorHostTestPlugin(record, 3) : new test::HostTestPlugin(record, 3);
        return last;
    }
    static YPluginEditorWindow* CreateWindow(YAudioPlugin&, const YString&)
    {
        auto* window = new FakeEditorWindow;
        // The two sizes show different results in getSize: the width of 3 is reported as 0, while
        // the height of 400 comes through unchanged.
        window->width = 3;
        window->height = 400;
        windows.push_back(window);
        return window;
    }
};

class YAudioPluginVST3AdapterEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each setter returns the factory it replaces. TearDown puts both back, so the replacement
        // does not leak into other tests of the same process.
        previousPlugin = SetProductPluginFactory(&ViewRecipe::Create);
        previousWindow = SetPluginEditorWindowFactory(&ViewRecipe::CreateWindow);
        ViewRecipe::withEditor = true;
        ViewRecipe::windows.clear();
    }
    void TearDown() override
    {
        // Views go first, while the adapter they belong to still exists. Then the component is
        // terminated, and the controller reference is dropped before the component's own.
        for (vst3::IPlugView* view : views)
            view->release();
        views.clear();
        if (component != nullptr)
        {
            component->terminate();
            controller->release();
            // A count of zero shows that neither the views nor the adapter left a reference
            // behind. A test that forgets to release something it queried fails here.
            EXPECT_EQ(component->release(), 0u);
        }
        SetPluginEditorWindowFactory(previousWindow);
        SetProductPluginFactory(previousPlugin);
        // Attaching a view pauses the message thread's ticks. A pause left over here would carry
        // on into the next test.
        EXPECT_FALSE(YHostMessageThread::AreTicksPaused());
    }
    void Create()
    {
        vst3::IPluginFactory* factory = YVST3GetPluginFactory();
        ASSERT_NE(factory, nullptr);
        void* object = nullptr;
        ASSERT_EQ(factory->createInstance(kVST3ClassId, vst3::kIComponentIid.bytes, &object), vst3::kResultOk);
        // The created object does not depend on this reference, so the factory can go at once.
        factory->release();
        component = static_cast<vst3::IComponent*>(object);
        // The downcast gives tests the adapter's own calls, GetView and ChangeEditorSize, which
        // the component interface does not offer.
        adapter = static_cast<YAudioPluginVST3Adapter*>(component);
        void* found = nullptr;
        // The query adds a reference of its own, which is why TearDown releases the controller as
        // well as the component.
        ASSERT_EQ(component->queryInterface(vst3::kIEditControllerIid.bytes, &found), vst3::kResultOk);
        controller = static_cast<vst3::IEditController*>(found);
        ASSERT_EQ(component->initialize(&application), vst3::kResultOk);
        controller->setComponentHandler(&handler);
    }
    // Views made here are released by TearDown. A test that releases one itself must also take it
    // out of the list, or it would be released twice.
    vst3::IPlugView* CreateView(const char* name = "editor")
    {
        vst3::IPlugView* view = controller->createView(name);
        if (view != nullptr)
            views.push_back(view);
        return view;
    }

    YProductPluginFactory previousPlugin = nullptr;
    YPluginEditorWindowFactory previousWindow = nullptr;
    // The host objects are fixture members because the adapter is given their addresses; they stay
    // alive until TearDown has finished.
    HostApplication application{u"Test Host"};
    ComponentHandler handler;
    RunLoop runLoop;
    // The frame starts without a run loop. Tests connect the two themselves, since attaching is
    // refused until then.
    PlugFrame frame;
    vst3::IComponent* component = nullptr;
    vst3::IEditController* controller = nullptr;
    YAudioPluginVST3Adapter* adapter = nullptr;
    std::vector<vst3::IPlugView*> views;
};

TEST_F(YAudioPluginVST3AdapterEditorTest, ViewsAreMadeForTheEditorNameOnlyAndEmbedInX11Windows)
{
    Create();
    vst3::IPlugView* first = CreateView();
    vst3::IPlugView* second = CreateView();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // With two views alive, the adapter reports the newer one.
    EXPECT_EQ(adapter->GetView(), static_cast<YAudioPluginVST3Adapter::YEditor*>(second));
    EXPECT_EQ(CreateView("other"), nullptr);
    EXPECT_EQ(controller->createView(nullptr), nullptr);

    EXPECT_EQ(first->isPlatformTypeSupported("X11EmbedWindowID"), vst3::kResultTrue);
    // The type name must match exactly: the lower-case spelling of the accepted name is refused,
    // as is an empty one.
    for (const char* type : {"HWND", "NSView", "x11embedwindowid", ""})
        EXPECT_EQ(first->isPlatformTypeSupported(type), vst3::kResultFalse) << type;

    void* found = nullptr;
    for (const vst3::InterfaceId* id : {&vst3::kIPlugViewIid, &vst3::kIParameterFinderIid,
                                        &vst3::kIPlugViewContentScaleSupportIid, &vst3::kFUnknownIid})
    {
        ASSERT_EQ(first->queryInterface(id->bytes, &found), vst3::kResultOk);
        // Each successful query adds a reference, which is given back at once so that the release
        // count in TearDown still reaches zero.
        static_cast<vst3::FUnknown*>(found)->release();
    }
    auto* object = static_cast<YAudioPluginVST3Adapter::YEditor*>(first);
    EXPECT_TRUE(object->isTypeOf("CPluginView"));
    EXPECT_TRUE(object->isTypeOf("FObject"));

    // Released views leave the adapter without one.
    for (vst3::IPlugView* view : views)
        view->release();
    views.clear();
    EXPECT_EQ(adapter->GetView(), nullptr);
}

TEST_F(YAudioPluginVST3AdapterEditorTest, APluginWithoutEditorGivesNoView)
{
    // Must come before Create, because the recipe reads the switch when it makes the plug-in.
    ViewRecipe::withEditor = false;
    Create();
    EXPECT_EQ(CreateView(), nullptr);
}

TEST_F(YAudioPluginVST3AdapterEditorTest, AttachingNeedsTheFramesRunLoopWhichDrivesTheGUIUntilRemoved)
{
    Create();
    vst3::IPlugView* view = CreateView();
    ASSERT_NE(view, nullptr);
    // On X11 the parent is a window number, not an address. It travels in the pointer argument and
    // has to arrive in the window as the same number, 0x3c0001.
    void* parent = reinterpret_cast<void*>(uintptr_t(0x3c0001));
    // No frame, then a frame without a run loop.
    EXPECT_EQ(view->attached(parent, "X11EmbedWindowID"), vst3::kResultFalse);
    view->setFrame(&frame);
    EXPECT_EQ(view->attached(parent, "X11EmbedWindowID"), vst3::kResultFalse);
    // The refused attempts have already made the window, and made it only once, but have given it
    // no parent.
    ASSERT_EQ(ViewRecipe::windows.size(), 1u);
    FakeEditorWindow& window = *ViewRecipe::windows[0];
    EXPECT_EQ(window.parent, 0u);

    frame.runLoop = &runLoop;
    ASSERT_EQ(view->attached(parent, "X11EmbedWindowID"), vst3::kResultOk);
    EXPECT_EQ(window.parent, uintptr_t(0x3c0001));
    EXPECT_TRUE(window.shown);
    EXPECT_NE(runLoop.handler, nullptr);
    EXPECT_EQ(runLoop.descriptor, 7);
    EXPECT_NE(runLoop.timer, nullptr);
    EXPECT_EQ(runLoop.interval, 25u);
    // While attached, the host's run loop drives the GUI, so the message thread's own ticks have
    // to rest; removed lets them run again.
    EXPECT_TRUE(YHostMessageThread::AreTicksPaused());
    runLoop.Pump();
    // One pump of the loop, with one handler and one timer registered, gives two GUI passes.
    EXPECT_EQ(window.guiPasses, 2);

    EXPECT_EQ(view->removed(), vst3::kResultTrue);
    EXPECT_EQ(runLoop.handler, nullptr);
    EXPECT_EQ(runLoop.timer, nullptr);
    EXPECT_FALSE(window.shown);
    EXPECT_FALSE(YHostMessageThread::AreTicksPaused());

    // Attached again, then the view goes while attached: the run loop forgets it.
    ASSERT_EQ(view->attached(parent, "X11EmbedWindowID"), vst3::kResultOk);
    // The list is emptied first so that TearDown does not release this view again. The release
    // below comes without a call to removed, so the view must unregister itself from the run loop.
    views.clear();
    view->release();
    EXPECT_EQ(runLoop.handler, nullptr);
    EXPECT_EQ(runLoop.timer, nullptr);
}

TEST_F(YAudioPluginVST3AdapterEditorTest, SizesAreReportedConstrainedAndNegotiatedWithTheFrame)
{
    Create();
    vst3::IPlugView* view = CreateView();
    ASSERT_NE(view, nullptr);
    // Before anything exists the constraint has no window to ask.
    vst3::ViewRect rect{10, 20, 30, 40};
    EXPECT_EQ(view->checkSizeConstraint(&rect), vst3::kResultFalse);
    // Scale changes need a frame.
    auto* scaling = static_cast<YAudioPluginVST3Adapter::YEditor*>(view);
    EXPECT_EQ(scaling->setContentScaleFactor(2.0f), vst3::kResultFalse);

    rect = {};
    ASSERT_EQ(view->getSize(&rect), vst3::kResultOk);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 0);
    EXPECT_EQ(rect.bottom, 400);
    FakeEditorWindow& window = *ViewRecipe::windows[0];
    // Asking for the size made the window and brought its scale up to date once.
    EXPECT_EQ(window.scaleUpdates, 1);

    // The rectangle is 50 wide and 30 high, below the least size of 100 by 80. The left and top
    // edges stay, so right becomes 10 + 100 = 110 and bottom 20 + 80 = 100.
    rect = {10, 20, 60, 50};
    ASSERT_EQ(view->checkSizeConstraint(&rect), vst3::kResultOk);
    EXPECT_EQ(rect.right, 110);
    EXPECT_EQ(rect.bottom, 100);
    EXPECT_EQ(view->canResize(), vst3::kResultTrue);

    // The frame is taken, and the view says so.
    EXPECT_EQ(view->setFrame(&frame), vst3::kResultTrue);
    frame.runLoop = &runLoop;
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(0x3c0001)), "X11EmbedWindowID"), vst3::kResultOk);
    // Requests while attaching asked nothing.
    EXPECT_TRUE(frame.resized.empty());

    // A plug-in request: the frame resizes the view.
    EXPECT_EQ(adapter->ChangeEditorSize(500, 300), 1);
    ASSERT_EQ(frame.resized.size(), 1u);
    EXPECT_EQ(frame.resized[0].first, view);
    EXPECT_EQ(frame.resized[0].second.right, 500);
    EXPECT_EQ(frame.resized[0].second.bottom, 300);

    // During the host's own onSize the plug-in's request is answered true without asking. The
    // view took the size: true.
    int32_t answer = -1;
    window.onHostSize = [&] { answer = adapter->ChangeEditorSize(640, 480); };
    rect = {0, 0, 640, 480};
    EXPECT_EQ(view->onSize(&rect), vst3::kResultTrue);
    EXPECT_EQ(answer, 1);
    // The count is still 1 from the earlier request. Passing the nested request on to the frame
    // would have raised it to 2.
    EXPECT_EQ(frame.resized.size(), 1u);
    EXPECT_EQ(window.width, 640);
    // A size the window does not take (cut to the screen), or an empty one, is refused.
    window.onHostSize = nullptr;
    // The host offers 800, the window stops at 700, and the mismatch makes onSize answer false
    // although the window did change.
    window.largestWidth = 700;
    rect = {0, 0, 800, 480};
    EXPECT_EQ(view->onSize(&rect), vst3::kResultFalse);
    EXPECT_EQ(window.width, 700);
    rect = {0, 0, 0, 480};
    EXPECT_EQ(view->onSize(&rect), vst3::kResultFalse);
    EXPECT_EQ(window.width, 700);
    // The largest 32-bit value lifts the cap, so that only the least size limits the steps that
    // follow.
    window.largestWidth = 0x7fffffff;
    rect = {0, 0, 640, 480};
    EXPECT_EQ(view->onSize(&rect), vst3::kResultTrue);
    // Below the least size the view takes the size the constraint gives, reports it, and refuses
    // the host's.
    rect = {0, 0, 60, 30};
    EXPECT_EQ(view->onSize(&rect), vst3::kResultFalse);
    EXPECT_EQ(std::make_pair(window.width, window.height), std::make_pair(100, 80));
    rect = {};
    ASSERT_EQ(view->getSize(&rect), vst3::kResultOk);
    EXPECT_EQ(std::make_pair(rect.right, rect.bottom), std::make_pair(100, 80));
    rect = {0, 0, 640, 480};
    EXPECT_EQ(view->onSize(&rect), vst3::kResultTrue);

    // A content scale change resizes the view to the window's size; nested requests answer true.
    EXPECT_EQ(scaling->setContentScaleFactor(1.5f), vst3::kResultOk);
    // The count goes from 1 straight to 2, so none of the host sizes tried in between, taken or
    // refused, led to a request to the frame.
    ASSERT_EQ(frame.resized.size(), 2u);
    EXPECT_EQ(frame.resized[1].second.right, 640);
    view->removed();
}

TEST_F(YAudioPluginVST3AdapterEditorTest, FindParameterNamesOnlyHostVisibleParametersAndKeysReachTheWindow)
{
    Create();
    vst3::IPlugView* view = CreateView();
    ASSERT_NE(view, nullptr);
    auto* finder = static_cast<YAudioPluginVST3Adapter::YEditor*>(view);
    // 99 differs from the index looked for, so a result of 2 can only have been written by the
    // call.
    vst3::ParamID id = 99;
    EXPECT_EQ(finder->findParameter(30, 30, id), vst3::kResultFalse);
    vst3::ViewRect rect{};
    // Called for its side effect: it makes the window that the following lines need. The size
    // itself is not used.
    view->getSize(&rect);
    FakeEditorWindow& window = *ViewRecipe::windows[0];
    window.parameterAt = ViewRecipe::last->GetParameter(2);
    ASSERT_EQ(finder->findParameter(30, 30, id), vst3::kResultOk);
    EXPECT_EQ(id, 2u);
    // The fake window knows its parameter at the point (30, 30) only, so one pixel to the right
    // finds nothing.
    EXPECT_EQ(finder->findParameter(31, 30, id), vst3::kResultFalse);
    // A parameter of the plug-in's table beyond the host's range.
    YParameter* builtIn = nullptr;
    // Starts at the first index past the automatable ones and skips empty slots. The limit of 1000
    // ends the search for a plug-in that has none there, and the check is then left out.
    for (int32_t i = ViewRecipe::last->GetAutomatableCount(); builtIn == nullptr && i < 1000; ++i)
        builtIn = ViewRecipe::last->GetParameter(i);
    if (builtIn != nullptr)
    {
        window.parameterAt = builtIn;
        EXPECT_EQ(finder->findParameter(30, 30, id), vst3::kResultFalse);
    }

    window.usesKeys = true;
    // The host's key code 11 reaches the window as 37, and the character z as the code of its
    // capital. Code 40 below is refused even though the window accepts keys.
    EXPECT_EQ(view->onKeyDown(0, 11, 0), vst3::kResultOk);
    EXPECT_EQ(view->onKeyUp(u'z', 0, 0), vst3::kResultOk);
    ASSERT_EQ(window.keys.size(), 2u);
    EXPECT_EQ(window.keys[0].keyCode, 37);
    EXPECT_EQ(window.keys[1].type, 14);
    EXPECT_EQ(window.keys[1].keyCode, 'Z');
    EXPECT_EQ(view->onKeyDown(0, 40, 0), vst3::kResultFalse);
    EXPECT_EQ(view->onWheel(1.0f), vst3::kResultFalse);
    EXPECT_EQ(view->onFocus(1), vst3::kResultFalse);
}

// The host's context menu: it records the items added with their targets and where it opened.
class ContextMenu final : public HostObject<vst3::IContextMenu>
{
public:
    int32_t getItemCount() override { return int32_t(items.size()); }
    vst3::tresult getItem(int32_t, vst3::ContextMenuItem&, vst3::IContextMenuTarget**) override { return vst3::kResultFalse; }
    vst3::tresult addItem(const vst3::ContextMenuItem& item, vst3::IContextMenuTarget* target) override
    {
        // The menu keeps the target beyond this call, since a test picks an entry later, so it
        // holds its own reference until the destructor gives it back.
        target->addRef();
        items.emplace_back(item, target);
        return vst3::kResultOk;
    }
    vst3::tresult removeItem(const vst3::ContextMenuItem&, vst3::IContextMenuTarget*) override { return vst3::kResultFalse; }
    // Returns at once without choosing anything. A test plays the user's choice by calling the
    // stored target itself.
    vst3::tresult popup(vst3::UCoord x, vst3::UCoord y) override
    {
        popups.emplace_back(x, y);
        return vst3::kResultOk;
    }
    ~ContextMenu()
    {
        for (auto& [item, target] : items)
            target->release();
    }

    std::vector<std::pair<vst3::ContextMenuItem, vst3::IContextMenuTarget*>> items;
    std::vector<std::pair<int32_t, int32_t>> popups;
};

// A component handler of version 3, making one menu per request.
class MenuHandler final : public HostObject<vst3::IComponentHandler>, public vst3::IComponentHandler3
{
public:
    // Only the version 3 interface is offered. The cast matters because the class has two
    // interface bases at different addresses, and the caller must get the one it asked for.
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override
    {
        *obj = vst3::IsSameId(iid, vst3::kIComponentHandler3Iid) ? static_cast<vst3::IComponentHandler3*>(this) : nullptr;
        return *obj != nullptr ? vst3::kResultOk : vst3::kNoInterface;
    }
    // The handler lives on a test's stack, so the count is fixed and a release never deletes it.
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    vst3::tresult beginEdit(vst3::ParamID) override { return vst3::kResultOk; }
    vst3::tresult performEdit(vst3::ParamID, vst3::ParamValue) override { return vst3::kResultOk; }
    vst3::tresult endEdit(vst3::ParamID) override { return vst3::kResultOk; }
    vst3::tresult restartComponent(int32_t) override { return vst3::kResultOk; }
    vst3::IContextMenu* createContextMenu(vst3::IPlugView* view, const vst3::ParamID* id) override
    {
        // A missing parameter id is recorded as 99999, which keeps it apart from a real id of 0.
        requests.emplace_back(view, id != nullptr ? *id : 99999u);
        // Every request gets the same member, so items and popups add up across requests.
        return &menu;
    }

    ContextMenu menu;
    std::vector<std::pair<vst3::IPlugView*, vst3::ParamID>> requests;
};

TEST_F(YAudioPluginVST3AdapterEditorTest, AContextRequestOpensTheHostsMenuWithThePluginsEntries)
{
    Create();
    // The test thread stands for the host's GUI thread: its direct calls into the plug-in's GUI
    // side hold the message lock, as the host's entries do, so no tick of the message thread runs
    // beside them.
    YScopedLock hold(YHostMessageThread::GetLock());
    // Declared after the lock and therefore destroyed before it: the menu releases its targets
    // while the message lock is still held.
    MenuHandler menuHandler;
    controller->setComponentHandler(&menuHandler);
    YAudioPlugin& plugin = *ViewRecipe::last;
    // The modifiers that the shared context-click rule takes, and those it refuses.
    const bool modifierMode = GetContextClickModifierMode().load();
    // When the mode is on, a click with 0x10 counts as a context click and a plain one does not;
    // when it is off, the two swap. Deriving both values keeps the test valid in either mode.
    const uint8_t taken = modifierMode ? 0x10 : 0;
    const uint8_t refused = modifierMode ? 0 : 0x10;
    // The plug-in answers by rewriting the gesture's type in place, so the returned type tells
    // whether the request was handled.
    const auto request = [&](int32_t index, uint8_t modifiers) {
        YParameterGesture gesture;
        gesture.type = YParameterGesture::kContextRequest;
        gesture.modifiers = modifiers;
        gesture.x = 40;
        gesture.y = 12;
        plugin.TouchAutomation(index, gesture);
        return gesture.type;
    };
    // No view yet: the host's menu is not asked for.
    EXPECT_EQ(request(1, refused), YParameterGesture::kContextRequest);
    EXPECT_TRUE(menuHandler.requests.empty());

    vst3::IPlugView* view = CreateView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(plugin.CreateEditor());
    // A request the plug-in's modifier rule does not take, and a parameter beyond the host's.
    EXPECT_EQ(request(1, refused), YParameterGesture::kContextRequest);
    // The automatable count is the first index the host does not know. The answer is ignored, as
    // only the lack of a host request matters.
    request(plugin.GetAutomatableCount(), taken);
    EXPECT_TRUE(menuHandler.requests.empty());

    YParameter& parameter = *plugin.GetParameter(1);
    const double initial = parameter.GetNormalizedValue();
    EXPECT_EQ(request(1, taken), YParameterGesture::kHandled);
    ASSERT_EQ(menuHandler.requests.size(), 1u);
    EXPECT_EQ(menuHandler.requests[0].first, view);
    EXPECT_EQ(menuHandler.requests[0].second, 1u);
    ASSERT_EQ(menuHandler.menu.items.size(), 1u);
    const vst3::ContextMenuItem& item = menuHandler.menu.items[0].first;
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(item.name)), u"Default value");
    EXPECT_EQ(item.tag, YParameterMenuEntry::kResetToDefault);
    EXPECT_EQ(item.flags, 0);
    EXPECT_EQ(menuHandler.menu.popups, (std::vector<std::pair<int32_t, int32_t>>{{40, 12}}));

    // Choosing the entry in the host's menu runs the plug-in's command.
    parameter.SetNormalizedValue(initial > 0.5 ? 0.0 : 1.0);
    ASSERT_NE(parameter.GetNormalizedValue(), initial);
    vst3::IContextMenuTarget* target = menuHandler.menu.items[0].second;
    EXPECT_EQ(target->executeMenuItem(item.tag), vst3::kResultOk);
    EXPECT_DOUBLE_EQ(parameter.GetNormalizedValue(), parameter.GetDefaultNormalizedValue());
    // The local handler is about to go out of scope, while the controller lives on until TearDown,
    // so the fixture's handler takes its place again.
    controller->setComponentHandler(&handler);
}

TEST_F(YAudioPluginVST3AdapterEditorTest, AHostNamedBitwigGetsNoEntriesInItsMenu)
{
    // Set before Create, which passes the application to initialize. The capitals and the words
    // around the name show that it is found inside a longer string, whatever its case.
    application.name = u"The BITWIG Studio";
    Create();
    // The test thread stands for the host's GUI thread: its direct calls into the plug-in's GUI
    // side hold the message lock, as the host's entries do, so no tick of the message thread runs
    // beside them.
    YScopedLock hold(YHostMessageThread::GetLock());
    MenuHandler menuHandler;
    controller->setComponentHandler(&menuHandler);
    // With a view and an open editor in place, as in the previous test, only the host's name can
    // account for the missing request.
    ASSERT_NE(CreateView(), nullptr);
    ASSERT_TRUE(ViewRecipe::last->CreateEditor());
    YParameterGesture gesture;
    gesture.type = YParameterGesture::kContextRequest;
    gesture.modifiers = GetContextClickModifierMode().load() ? 0x10 : 0;
    ViewRecipe::last->TouchAutomation(0, gesture);
    // The plug-in's own menu serves the request instead.
    EXPECT_TRUE(menuHandler.requests.empty());
    EXPECT_EQ(gesture.type, YParameterGesture::kHandled);
    controller->setComponentHandler(&handler);
}

} // namespace vst3_adapter_editor_test
