/*
 * Drives the VST2 adapter's editor calls through a scripted host, with a fake window standing in
 * for the native one. The fixture installs two factories, so opening a test host builds a test
 * plug-in, and the adapter's later need for an editor builds a FakeEditorWindow that is also
 * listed in EditorRecipe::windows. Tests send host opcodes or call the adapter directly, then read
 * the results from the returned values, the fake window and the host's recorded requests. The
 * recipe's settings are static and shared, so a test sets them before the object they affect is
 * created.
 */
#include "hosts/FakeEditorWindow.h"
#include "hosts/HostsTestSupport.h"
#include "hosts/Vst2TestHost.h"

#include "hosts/vst2/YAudioPluginVST2Adapter.h"
#include "hosts/YHostMessageThread.h"
#include "hosts/YPluginDispatch.h"
#include "hosts/vst2/YVST2Dispatch.h"
#include "plugin/editor/YPluginEditorWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vst2_adapter_editor_test
{

using namespace corvale;
namespace vst2 = platform::vst2;
using test::FakeEditorWindow;
using test::Vst2TestHost;

// Static because the factories are installed as plain function addresses and have no object to
// carry settings. The window pointers are borrowed: nothing here deletes them, and the tests
// follow them only while the instance that asked for the window is open.
struct EditorRecipe
{
    static inline bool withEditor = true;
    static inline bool hasDisplay = true;
    static inline std::vector<FakeEditorWindow*> windows;

    static YAudioPlugin* Create(const YPluginCreateInfo& record)
    {
        // Read once per plug-in, so changing the flag affects only instances opened afterwards.
        if (withEditor)
            return new test::EditorHostTestPlugin(record, 2);
        return new test::HostTestPlugin(record, 2);
    }
    static YPluginEditorWindow* CreateWindow(YAudioPlugin&, const YString&)
    {
        auto* window = new FakeEditorWindow;
        // Copied at creation: a window that already exists keeps the value it was built with.
        window->hasDisplay = hasDisplay;
        windows.push_back(window);
        return window;
    }
};

vst2::Effect* EditorTestEntry(vst2::HostCallback callback)
{
    return CreateVST2Effect(callback, "Corvale", "Reverb", vst2::FourCharCode('C', 'o', 'E', 'd'));
}

class YAudioPluginVST2AdapterEditorTest : public ::testing::Test
{
protected:
    // Statics outlive a single test, so the settings are put back to their defaults and the window
    // list emptied here. The replaced factories are kept so that TearDown can reinstall them.
    void SetUp() override
    {
        previousPlugin = SetProductPluginFactory(&EditorRecipe::Create);
        previousWindow = SetPluginEditorWindowFactory(&EditorRecipe::CreateWindow);
        EditorRecipe::withEditor = true;
        EditorRecipe::hasDisplay = true;
        EditorRecipe::windows.clear();
    }
    void TearDown() override
    {
        SetPluginEditorWindowFactory(previousWindow);
        SetProductPluginFactory(previousPlugin);
    }

    YProductPluginFactory previousPlugin = nullptr;
    YPluginEditorWindowFactory previousWindow = nullptr;
};

TEST_F(YAudioPluginVST2AdapterEditorTest, OnlyAPluginThatMayOpenAnEditorOffersOneAndEachAdapterHasItsOwnRectangle)
{
    EditorRecipe::withEditor = false;
    {
        Vst2TestHost host;
        vst2::Effect* effect = host.Open(&EditorTestEntry);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->flags & vst2::kFlagHasEditor, 0);
        // Starts as a non-null dummy, so the null check below proves that the call wrote the
        // pointer and did not merely leave it alone.
        vst2::EditorRect* rect = reinterpret_cast<vst2::EditorRect*>(1);
        EXPECT_EQ(host.Dispatch(vst2::kEffEditGetRect, 0, 0, &rect), 0);
        EXPECT_EQ(rect, nullptr);
        EXPECT_EQ(host.Dispatch(vst2::kEffEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(0x123))), 0);
    }

    EditorRecipe::withEditor = true;
    Vst2TestHost first;
    vst2::Effect* firstEffect = first.Open(&EditorTestEntry);
    ASSERT_NE(firstEffect, nullptr);
    EXPECT_NE(firstEffect->flags & vst2::kFlagHasEditor, 0);
    vst2::EditorRect* firstRect = nullptr;
    ASSERT_EQ(first.Dispatch(vst2::kEffEditGetRect, 0, 0, &firstRect), 1);
    ASSERT_NE(firstRect, nullptr);
    // Three pixels wide is given as 0.
    EXPECT_EQ(firstRect->top, 0);
    EXPECT_EQ(firstRect->left, 0);
    EXPECT_EQ(firstRect->right, 0);
    EXPECT_EQ(firstRect->bottom, 300);

    Vst2TestHost second;
    vst2::Effect* secondEffect = second.Open(&EditorTestEntry);
    ASSERT_NE(secondEffect, nullptr);
    // Still one, and that one is the first host's: opening an instance creates no window. The
    // second window appears only when its rectangle is asked for, which also fixes its index as 1.
    ASSERT_EQ(EditorRecipe::windows.size(), 1u);
    vst2::EditorRect* secondRect = nullptr;
    ASSERT_EQ(second.Dispatch(vst2::kEffEditGetRect, 0, 0, &secondRect), 1);
    ASSERT_EQ(EditorRecipe::windows.size(), 2u);
    // Changed after the first query, so the 640 read below shows that the rectangle is filled in
    // again on each of these calls.
    EditorRecipe::windows[1]->width = 640;
    ASSERT_EQ(second.Dispatch(vst2::kEffEditGetRect, 0, 0, &secondRect), 1);
    // The second instance's size does not overwrite what the first host read.
    EXPECT_NE(secondRect, firstRect);
    EXPECT_EQ(secondRect->right, 640);
    EXPECT_EQ(firstRect->right, 0);
    second.Close();
    first.Close();
}

TEST_F(YAudioPluginVST2AdapterEditorTest, OpenEmbedsInTheParentPausesTheMessageThreadAndCloseHides)
{
    Vst2TestHost host;
    ASSERT_NE(host.Open(&EditorTestEntry), nullptr);
    EXPECT_FALSE(YHostMessageThread::AreTicksPaused());
    // The parent handle is only a number here; the fake window records it and no native window is
    // needed.
    ASSERT_EQ(host.Dispatch(vst2::kEffEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(0x2a0001))), 1);
    ASSERT_EQ(EditorRecipe::windows.size(), 1u);
    FakeEditorWindow& window = *EditorRecipe::windows[0];
    EXPECT_EQ(window.parent, uintptr_t(0x2a0001));
    EXPECT_TRUE(window.shown);
    EXPECT_TRUE(YHostMessageThread::AreTicksPaused());
    // Size requests while open sets the window up went nowhere.
    EXPECT_TRUE(host.sizeRequests.empty());

    host.Dispatch(vst2::kEffEditIdle);
    host.Dispatch(vst2::kEffEditIdle);
    // One GUI pass for each idle call while the editor is open. The count must stay at 2 after the
    // close below.
    EXPECT_EQ(window.guiPasses, 2);

    host.Dispatch(vst2::kEffEditClose);
    EXPECT_FALSE(window.shown);
    EXPECT_EQ(window.parent, 0u);
    EXPECT_FALSE(YHostMessageThread::AreTicksPaused());
    // Idle without an open editor is the plug-in's update pass only.
    host.Dispatch(vst2::kEffEditIdle);
    EXPECT_EQ(window.guiPasses, 2);

    // Opened again: the same window.
    ASSERT_EQ(host.Dispatch(vst2::kEffEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(0x2a0002))), 1);
    // Close only hid the window and cleared its parent. A second entry here would mean the adapter
    // had built a new one.
    EXPECT_EQ(EditorRecipe::windows.size(), 1u);
    EXPECT_TRUE(YHostMessageThread::AreTicksPaused());
    // Closing the instance with the editor open gives the pause back.
    host.Close();
    // The pause is asked of the class, not of an instance, so one left behind would carry over
    // into whatever runs next in this process.
    EXPECT_FALSE(YHostMessageThread::AreTicksPaused());
}

// One instance's editor idle runs the GUI tick, which serves a second instance's latency changes
// (each load of its state marks one) while another host thread loads that state back to back. The
// host hears of each report only once the idle call has given the message lock back, and a host
// that answers on a thread of its own (the state, a value and the latency, waiting for them) gets
// every answer. Before, the report went out inside the idle call, whose lock kept the host's
// thread out until the host gave up.
TEST_F(YAudioPluginVST2AdapterEditorTest, LatencyReportsServedInAnotherInstancesIdleReachTheHostOutsideTheLock)
{
    constexpr int32_t kReports = 8;
    Vst2TestHost editing;
    ASSERT_NE(editing.Open(&EditorTestEntry), nullptr);
    ASSERT_EQ(editing.Dispatch(vst2::kEffEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(0x2a0001))), 1);
    EditorRecipe::windows[0]->runsGuiTick = true;
    // Current from here on: every callback, the editing instance's too, reaches this host.
    Vst2TestHost reporting;
    ASSERT_NE(reporting.Open(&EditorTestEntry), nullptr);
    reporting.Start(48000.0f, 256);
    // Taken once, before the loader thread starts, so each load below uses the same bytes.
    const std::vector<uint8_t> state = reporting.GetChunk();
    test::CallBackFromAnotherThread callBack([&reporting] {
        EXPECT_FALSE(reporting.GetChunk().empty());
        EXPECT_EQ(reporting.GetParameter(0), 0.5f);
        // Read through atomic_ref because another thread may store to this plain integer at the
        // same time; that is race-free only if the store is atomic too. The expected value stays
        // 0: a load marks the latency as changed even though the number is the same.
        EXPECT_EQ(std::atomic_ref<int32_t>(reporting.effect->initialDelay).load(), 0);
    });
    reporting.onIOChanged = [&callBack] { callBack(); };
    {
        // The inner block ends the loader's lifetime before the hook is cleared and the counts are
        // compared.
        test::CallRepeatedly loader([&] { EXPECT_EQ(reporting.SetChunk(state), 1); });
        // Counts reports started, not idle calls, since an idle call need not find a load waiting
        // to be reported.
        while (callBack.Started() < kReports)
        {
            editing.Dispatch(vst2::kEffEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // callBack is declared after reporting and so is destroyed first. Clearing the hook keeps a
    // report made during Close from calling into it.
    reporting.onIOChanged = nullptr;
    EXPECT_EQ(callBack.SentUnderMessageLock(), 0);
    EXPECT_EQ(callBack.Answered(), callBack.Started());
    reporting.Close();
    editing.Close();
}

TEST_F(YAudioPluginVST2AdapterEditorTest, WithoutADisplayOpenFailsAndTheInstanceStillProcesses)
{
    // Must come before the editor is opened, because the window copies the flag when it is
    // created.
    EditorRecipe::hasDisplay = false;
    Vst2TestHost host;
    ASSERT_NE(host.Open(&EditorTestEntry), nullptr);
    EXPECT_EQ(host.Dispatch(vst2::kEffEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(0x2a0001))), 0);
    EXPECT_FALSE(YHostMessageThread::AreTicksPaused());
    host.Start(48000.0f, 64);
    std::vector<float> in(64, 0.25f), outL(64), outR(64);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    host.Process(inputs, outputs, 64);
    // The last of the 64 samples: outL starts as zeros, so a block cut short would leave 0 here.
    EXPECT_FLOAT_EQ(outL[63], 0.25f);
}

TEST_F(YAudioPluginVST2AdapterEditorTest, APluginSizeRequestAsksTheHostAndARefusalResizesOnlyOurWindow)
{
    Vst2TestHost host;
    vst2::Effect* effect = host.Open(&EditorTestEntry);
    ASSERT_NE(effect, nullptr);
    // The request comes from the plug-in's side, so the test calls the adapter directly instead of
    // dispatching an opcode.
    auto& adapter = *YAudioPluginVST2Adapter::FromEffect(effect);
    // Not shown yet: nothing is asked.
    EXPECT_EQ(adapter.ChangeEditorSize(500, 400), 0);
    ASSERT_EQ(host.Dispatch(vst2::kEffEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(0x2a0001))), 1);
    FakeEditorWindow& window = *EditorRecipe::windows[0];

    host.sizeWindowAnswer = 1;
    // When the host accepts, resizing is left to it: the request is recorded and the window gets
    // no native resize.
    EXPECT_EQ(adapter.ChangeEditorSize(500, 400), 1);
    ASSERT_EQ(host.sizeRequests.size(), 1u);
    EXPECT_EQ(host.sizeRequests[0], std::make_pair(500, 400));
    EXPECT_TRUE(window.nativeResizes.empty());

    host.sizeWindowAnswer = 0;
    // Still answers 1 after the refusal, because the adapter resizes its own window to 520 by 410
    // instead.
    EXPECT_EQ(adapter.ChangeEditorSize(520, 410), 1);
    EXPECT_EQ(host.sizeRequests.size(), 2u);
    ASSERT_EQ(window.nativeResizes.size(), 1u);
    EXPECT_EQ(window.nativeResizes[0], std::make_pair(520, 410));

    // A resize already running drops the request.
    adapter.editorResizeGuard.store(1);
    EXPECT_EQ(adapter.ChangeEditorSize(600, 500), 0);
    // The test set the guard by hand, so it must also release it before the instance is closed.
    adapter.editorResizeGuard.store(0);
    EXPECT_EQ(host.sizeRequests.size(), 2u);
    host.Close();
}

TEST_F(YAudioPluginVST2AdapterEditorTest, KeysBecomeTheGUIsCharacterAndKeyEvents)
{
    using Key = FakeEditorWindow::Key;
    constexpr int32_t kShift = 0x40;
    struct Case
    {
        const char* name;
        int32_t character;
        uint8_t virtualKey;
        int32_t keyState;
        bool down;
        std::vector<Key> sent;
    };
    // Expected events are type, key code, character: 15 carries a character, 13 is a press and 14
    // a release. Order counts, the character coming before the press. Shift alone decides a
    // letter's case, so 'A' without Shift gives 'a' and then key code 65. Shifted digits and space
    // send only the character, and releases send no character. In the last row 0xE9 is 233, which
    // as a signed byte is -23.
    const Case cases[] = {
        {"a with Shift", 'a', 0, kShift, true, {{15, 0, 'A'}, {13, 65, 0}}},
        {"A without Shift", 'A', 0, 0, true, {{15, 0, 'a'}, {13, 65, 0}}},
        {"1 with Shift", '1', 0, kShift, true, {{15, 0, '!'}}},
        {"0 with Shift", '0', 0, kShift, true, {{15, 0, ')'}}},
        {"7 without Shift", '7', 0, 0, true, {{15, 0, '7'}, {13, '7', 0}}},
        {"left arrow", 0, 11, 0, true, {{13, 37, 0}}},
        {"page down released", 0, 16, 0, false, {{14, 34, 0}}},
        {"return character", 13, 0, 0, true, {{13, 13, 0}}},
        {"back character released", 8, 0, 0, false, {{14, 8, 0}}},
        {"space key", 0, 7, 0, true, {{15, 0, ' '}}},
        {"F1 is not handled", 0, 40, 0, true, {}},
        {"clear is not handled", 0, 3, 0, true, {}},
        {"a released", 'a', 0, 0, false, {{14, 65, 0}}},
        {"a high byte character is sign-extended", 0xE9, 0, 0, true, {{15, 0, int16_t(int8_t(0xE9))}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh window per row, so events recorded for one case are not counted in the next.
        FakeEditorWindow window;
        window.keyState = c.keyState;
        ProcessVST2KeyDown(c.character, c.virtualKey, window, c.down);
        // Stops the test on a mismatch, as the loop below indexes both lists by the expected size.
        ASSERT_EQ(window.keys.size(), c.sent.size());
        for (size_t i = 0; i < c.sent.size(); ++i)
        {
            EXPECT_EQ(window.keys[i].type, c.sent[i].type);
            EXPECT_EQ(window.keys[i].keyCode, c.sent[i].keyCode);
            EXPECT_EQ(window.keys[i].character, c.sent[i].character);
        }
    }

    // The answer: whether any event was used; nothing sent answers 0.
    FakeEditorWindow window;
    window.usesKeys = true;
    EXPECT_NE(ProcessVST2KeyDown('x', 0, window, true), 0);
    // Virtual key 40 sends no event, so the answer is 0 even though this window would use one.
    EXPECT_EQ(ProcessVST2KeyDown(0, 40, window, true), 0);
    window.usesKeys = false;
    EXPECT_EQ(ProcessVST2KeyDown('x', 0, window, true), 0);

    // Through the host's key call: the adapter's editor window gets them.
    Vst2TestHost host;
    ASSERT_NE(host.Open(&EditorTestEntry), nullptr);
    // The character travels as the index and the virtual key as the value. No editor is open yet,
    // so the key is not used, and the count of 2 below confirms that it was not kept for later.
    EXPECT_EQ(host.Dispatch(vst2::kEffEditKeyDown, 'q', 0), 0);
    ASSERT_EQ(host.Dispatch(vst2::kEffEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(0x2a0001))), 1);
    EditorRecipe::windows[0]->usesKeys = true;
    EXPECT_EQ(host.Dispatch(vst2::kEffEditKeyDown, 0, 12), 1);
    EXPECT_EQ(host.Dispatch(vst2::kEffEditKeyUp, 0, 12), 1);
    ASSERT_EQ(EditorRecipe::windows[0]->keys.size(), 2u);
    // Virtual key 12 becomes key code 38. The first event is the press and the second the release.
    EXPECT_EQ(EditorRecipe::windows[0]->keys[0].keyCode, 38);
    EXPECT_EQ(EditorRecipe::windows[0]->keys[1].type, 14);
    host.Close();
}

} // namespace vst2_adapter_editor_test
