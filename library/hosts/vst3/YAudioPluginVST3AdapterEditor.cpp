// The VST3 adapter's editor view and the plug-in's size requests toward the plug frame. The
// host's GUI thread; the view's calls that reach the GUI take the message lock first (lock order:
// message lock, GUI, paint).

#include "hosts/vst3/YAudioPluginVST3Adapter.h"

#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "hosts/vst2/YAudioPluginVST2Adapter.h"
#include "hosts/YEditorResizeHold.h"
#include "hosts/YHostMessageThread.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/editor/YPluginEditorWindow.h"

#include <algorithm>
#include <cstring>

namespace corvale
{

namespace vst3 = platform::vst3;
using tresult = vst3::tresult;

namespace
{

// A width or height this small is reported as 0.
constexpr int32_t kSmallestViewSide = 4;

// A side of 4 or less, negative ones included, gives 0 and 5 stays 5. getSize converts each side
// on its own, so a window of 300 by 3 is reported as 300 by 0.
int32_t ToViewSide(int32_t side) noexcept { return side <= kSmallestViewSide ? 0 : side; }

// Sets a flag for the scope and puts it back afterwards, also after a failure.
class YFlagScope
{
public:
    // The old value is saved before the new one is written. Because the previous value comes back,
    // not a fixed one, nested scopes on the same flag unwind correctly. The flag is held by
    // reference and must outlive the scope.
    YFlagScope(bool& flag, bool value) noexcept : flag(flag), previous(flag) { flag = value; }
    ~YFlagScope() { flag = previous; }
    YFlagScope(const YFlagScope&) = delete;
    YFlagScope& operator=(const YFlagScope&) = delete;

private:
    bool& flag;
    bool previous;
};

} // namespace

// Answers null for a name other than "editor", without an audio plug-in, or when the plug-in may
// not open an editor. The adapter remembers only the view made last; ChangeEditorSize passes that
// one to the host.
vst3::IPlugView* YAudioPluginVST3Adapter::createView(vst3::FIDString name)
{
    return GuardedCall<vst3::IPlugView*>("YAudioPluginVST3Adapter::createView", nullptr, [&]() -> vst3::IPlugView* {
        if (name == nullptr || std::strcmp(name, "editor") != 0 || audio == nullptr || !audio->MayOpenEditor())
            return nullptr;
        auto* created = new YEditor(this);
        view = created;
        return created;
    });
}

// Asks the host to resize the view and answers 1 when the request counts as dealt with, 0 when it
// could not be made. A call that comes in while a resize is already under way returns 1 at once,
// which ends the recursion. During onSize hostResizeAllowed is false: the host is choosing the
// size itself, so it is not asked and the answer is still 1.
int32_t YAudioPluginVST3Adapter::ChangeEditorSize(int32_t width, int32_t height)
{
    if (resizing)
        return 1;
    return GuardedCall<int32_t>("YAudioPluginVST3Adapter::ChangeEditorSize", 0, [&]() -> int32_t {
        if (audio == nullptr || audio->GetEditorWindow() == nullptr)
            return 0;
        // attached holds this same guard while it embeds and sizes the window. A request that does
        // not get the guard ends here with 0, before the host hears of it.
        const YEditorResizeHold guard(editorResizeGuard);
        if (!guard.Took() || plugFrame == nullptr)
            return 0;
        const YFlagScope inResize(resizing, true);
        if (hostResizeAllowed && view != nullptr)
        {
            // A host commonly calls onSize from inside resizeView, so the resizing flag has to be
            // set before this call and stay set until it returns.
            vst3::ViewRect rect{0, 0, width, height};
            plugFrame->resizeView(view, &rect);
        }
        return 1;
    });
}

// --- The view --------------------------------------------------------------------------------------

YAudioPluginVST3Adapter::YEditor::~YEditor()
{
    // The run loop holds this object as event and timer handler. Without the unregistering in
    // Detach it would go on calling a destroyed view.
    Detach();
    // If createView has made a newer view meanwhile, adapter->view points to that one, and
    // destroying the older view must leave it alone.
    if (adapter != nullptr && adapter->view == this)
        adapter->view = nullptr;
}

// The view's own three interfaces are tried first and whatever they do not match goes to the base
// class. A null obj is refused before anything could be written through it.
tresult YAudioPluginVST3Adapter::YEditor::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return vst3::kInvalidArgument;
    if (vst3::AnswerInterface<vst3::IPlugView>(iid, vst3::kIPlugViewIid, this, obj)
        || vst3::AnswerInterface<vst3::IParameterFinder>(iid, vst3::kIParameterFinderIid, this, obj)
        || vst3::AnswerInterface<vst3::IPlugViewContentScaleSupport>(iid, vst3::kIPlugViewContentScaleSupportIid,
                                                                      this, obj))
        return vst3::kResultOk;
    return FObject::queryInterface(iid, obj);
}

bool YAudioPluginVST3Adapter::YEditor::isTypeOf(const char* name, bool askBaseClass) const
{
    return IsClassName(name, "YEditor") || (askBaseClass && (IsClassName(name, "CPluginView") || FObject::isTypeOf(name, true)));
}

// Cuts the view off from the adapter while the host may still hold references to it. Afterwards
// GetWindow gives null and attached, getSize and setFrame answer false, so late calls from the
// host do not reach the adapter.
void YAudioPluginVST3Adapter::YEditor::Orphan()
{
    Detach();
    adapter = nullptr;
}

// A result other than null also proves that adapter and adapter->audio are set. Callers such as
// onTimer, onSize and findParameter use both without a further test once they have the window.
YPluginEditorWindow* YAudioPluginVST3Adapter::YEditor::GetWindow() const
{
    return adapter != nullptr && adapter->audio != nullptr ? adapter->audio->GetEditorWindow() : nullptr;
}

// Undoes what attached set up with the run loop. A non-null runLoop is the mark of an attached
// view, so a second call, for instance from the destructor after removed, does nothing.
void YAudioPluginVST3Adapter::YEditor::Detach()
{
    if (runLoop == nullptr)
        return;
    vst3::IRunLoop* loop = runLoop;
    // Cleared before the host is called, so that a callback or a nested Detach arriving during the
    // unregistering finds the view detached already.
    runLoop = nullptr;
    GuardedCall("YAudioPluginVST3Adapter::YEditor::removed", [&] {
        loop->unregisterEventHandler(this);
        loop->unregisterTimer(this);
    });
    // Gives back the reference that queryInterface handed to attached. This and ResumeTicks stand
    // outside the guarded call, so a failure while unregistering skips neither; ResumeTicks
    // matches the PauseTicks in attached.
    loop->release();
    YHostMessageThread::ResumeTicks();
}

// Only embedding into an X11 window is offered. This is why attached can ignore its type argument
// and read the parent pointer as a window number.
tresult YAudioPluginVST3Adapter::YEditor::isPlatformTypeSupported(vst3::FIDString type)
{
    return type != nullptr && std::strcmp(type, vst3::kPlatformTypeX11EmbedWindowID) == 0 ? vst3::kResultTrue
                                                                                          : vst3::kResultFalse;
}

tresult YAudioPluginVST3Adapter::YEditor::attached(void* parent, vst3::FIDString type)
{
    (void)type;
    // A second attached without a removed in between is refused; it would overwrite runLoop and
    // lose the reference held there.
    if (adapter == nullptr || runLoop != nullptr)
        return vst3::kResultFalse;
    YScopedLock hold(YHostMessageThread::GetLock());
    return GuardedCall<tresult>("YAudioPluginVST3Adapter::YEditor::attached", vst3::kResultFalse, [&]() -> tresult {
        YAudioPlugin* audio = adapter->audio;
        // getSize calls CreateEditor as well, so the host may ask for the size before or after it
        // attaches the view.
        if (audio == nullptr || !audio->CreateEditor())
            return vst3::kResultFalse;
        // The GUI needs the host's run loop on this thread: without one nothing would drive it.
        void* found = nullptr;
        // The run loop is reached through the plug frame, so setFrame must have been called with a
        // frame before attached. On success the query hands over a reference, which is released
        // below if embedding fails and otherwise by Detach.
        if (adapter->plugFrame == nullptr
            || adapter->plugFrame->queryInterface(vst3::kIRunLoopIid.bytes, &found) != vst3::kResultOk || found == nullptr)
            return vst3::kResultFalse;
        auto* loop = static_cast<vst3::IRunLoop*>(found);
        YPluginEditorWindow* window = audio->GetEditorWindow();
        {
            // Held while the window is embedded, sized and shown, and let go before the run loop
            // is told of the view. A size request raised in between is not passed to the host.
            const YEditorResizeHold guard(adapter->editorResizeGuard);
            if (!window->EmbedInHost(reinterpret_cast<uintptr_t>(parent)))
            {
                loop->release();
                return vst3::kResultFalse;
            }
            audio->SetEditorVisible(true);
            audio->ApplyEditorSize(true);
            window->ShowHosted();
        }
        // Set before the registrations, because onFDIsSet and onTimer ignore calls while runLoop
        // is null. From here the host's run loop drives the GUI.
        runLoop = loop;
        YHostMessageThread::PauseTicks();
        // A negative descriptor means there is nothing to watch; the GUI is then driven by the
        // timer alone.
        const int32_t descriptor = window->GetEventDescriptor();
        if (descriptor >= 0)
            loop->registerEventHandler(this, descriptor);
        // The interval is at least one millisecond: a tick of 0 or less is registered as 1.
        loop->registerTimer(this, vst3::TimerInterval(std::max(1, window->GetTickMilliseconds())));
        return vst3::kResultOk;
    });
}

tresult YAudioPluginVST3Adapter::YEditor::removed()
{
    YScopedLock hold(YHostMessageThread::GetLock());
    // A view that was attached answers that its removal succeeded: hosts take any other answer for
    // a failed removal. A view never attached, or removed already, had nothing to remove.
    const bool wasAttached = IsAttached();
    GuardedCall("YAudioPluginVST3Adapter::YEditor::removed", [&] {
        Detach();
        // Depends only on there being a window, so the editor is hidden even if this view was
        // never attached, although the answer is then false.
        if (adapter != nullptr && GetWindow() != nullptr)
            adapter->audio->SetEditorVisible(false);
    });
    return wasAttached ? vst3::kResultTrue : vst3::kResultFalse;
}

// Only one descriptor is registered, so fd need not be looked at. The runLoop test under the lock
// drops a call that arrives after Detach.
void YAudioPluginVST3Adapter::YEditor::onFDIsSet(vst3::FileDescriptor fd)
{
    (void)fd;
    YScopedLock hold(YHostMessageThread::GetLock());
    GuardedCall("YAudioPluginVST3Adapter::YEditor::onFDIsSet", [&] {
        if (YPluginEditorWindow* window = GetWindow(); window != nullptr && runLoop != nullptr)
            window->RunGuiPass();
    });
}

void YAudioPluginVST3Adapter::YEditor::onTimer()
{
    YScopedLock hold(YHostMessageThread::GetLock());
    GuardedCall("YAudioPluginVST3Adapter::YEditor::onTimer", [&] {
        YPluginEditorWindow* window = GetWindow();
        if (window == nullptr || runLoop == nullptr)
            return;
        // The timer runs the same GUI pass as a ready descriptor, then also lets the plug-in do
        // its periodic update, which onFDIsSet does not.
        window->RunGuiPass();
        adapter->audio->ProcessUpdate();
    });
}

tresult YAudioPluginVST3Adapter::YEditor::onWheel(float distance)
{
    (void)distance;
    return vst3::kResultFalse;
}

// Shared by onKeyDown and onKeyUp, which differ only in the down flag and the name logged on
// failure. An answer of false tells the host that the editor did not use the key. Only the low
// eight bits of keyCode are passed on.
tresult YAudioPluginVST3Adapter::YEditor::OnKey(TChar key, int16_t keyCode, bool down, const char* logName)
{
    YScopedLock hold(YHostMessageThread::GetLock());
    return GuardedCall<tresult>(logName, vst3::kResultFalse, [&]() -> tresult {
        YPluginEditorWindow* window = GetWindow();
        if (window == nullptr)
            return vst3::kResultFalse;
        // The virtual key codes have the VST2 numbers.
        return ProcessVST2KeyDown(int32_t(key), uint8_t(keyCode), *window, down) != 0 ? vst3::kResultOk
                                                                                     : vst3::kResultFalse;
    });
}

tresult YAudioPluginVST3Adapter::YEditor::onKeyDown(TChar key, int16_t keyCode, int16_t modifiers)
{
    (void)modifiers;
    return OnKey(key, keyCode, true, "YAudioPluginVST3Adapter::YEditor::onKeyDown");
}

tresult YAudioPluginVST3Adapter::YEditor::onKeyUp(TChar key, int16_t keyCode, int16_t modifiers)
{
    (void)modifiers;
    return OnKey(key, keyCode, false, "YAudioPluginVST3Adapter::YEditor::onKeyUp");
}

tresult YAudioPluginVST3Adapter::YEditor::getSize(vst3::ViewRect* size)
{
    if (size == nullptr)
        return vst3::kInvalidArgument;
    YScopedLock hold(YHostMessageThread::GetLock());
    // A view whose editor could not be made has no size: it answers false and leaves the host's
    // rectangle as it was, so that no host sizes its window by an empty one (the plug-in has said
    // why on the standard error). A failure on the way answers the same.
    return GuardedCall<tresult>("YAudioPluginVST3Adapter::YEditor::getSize", vst3::kResultFalse, [&]() -> tresult {
        if (adapter == nullptr || adapter->audio == nullptr || !adapter->audio->CreateEditor())
            return vst3::kResultFalse;
        YPluginEditorWindow* window = GetWindow();
        // The scale is brought up to date before width and height are read, so the reported size
        // fits the current scale.
        window->UpdateScale();
        *size = vst3::ViewRect{0, 0, ToViewSide(window->GetWidth()), ToViewSide(window->GetHeight())};
        return vst3::kResultOk;
    });
}

tresult YAudioPluginVST3Adapter::YEditor::onSize(vst3::ViewRect* newSize)
{
    if (newSize == nullptr)
        return vst3::kResultFalse;
    YScopedLock hold(YHostMessageThread::GetLock());
    // The answer tells the host whether the view took the size: true only when the window now
    // has it. No window, a hidden editor or an empty rectangle is refused and changes nothing. A
    // size the view cannot show as it is (below its least size, off the skin's proportion, beyond
    // the screen) is refused too, and the view takes the size the constraint gives for it
    // instead, which getSize then reports.
    bool taken = false;
    GuardedCall("YAudioPluginVST3Adapter::YEditor::onSize", [&] {
        YPluginEditorWindow* window = GetWindow();
        if (window == nullptr || !adapter->audio->GetEditorSharedRecord().editorVisible.load(std::memory_order_relaxed))
            return;
        // The rectangle need not start at the origin, so only differences count: left 10 and right
        // 810 make a width of 800.
        const int32_t width = newSize->right - newSize->left;
        const int32_t height = newSize->bottom - newSize->top;
        if (width < 1 || height < 1)
            return;
        // The constraint works on copies so that its result can be compared with the request. If
        // 800 by 600 is asked for and the constraint gives 800 by 500, the window is set to 800 by
        // 500 and the answer is false.
        int32_t shownWidth = width;
        int32_t shownHeight = height;
        window->ConstrainSize(shownWidth, shownHeight);
        // While the window takes the host's size, a resulting ChangeEditorSize must not ask the
        // host for another resize; the two would answer each other in turn.
        const YFlagScope hostResize(adapter->hostResizeAllowed, false);
        window->SetHostSize(shownWidth, shownHeight);
        taken = shownWidth == width && shownHeight == height && window->GetWidth() == width &&
                window->GetHeight() == height;
    });
    return taken ? vst3::kResultTrue : vst3::kResultFalse;
}

tresult YAudioPluginVST3Adapter::YEditor::onFocus(TBool state)
{
    (void)state;
    return vst3::kResultFalse;
}

tresult YAudioPluginVST3Adapter::YEditor::setFrame(vst3::IPlugFrame* frame)
{
    if (adapter == nullptr)
        return vst3::kResultFalse;
    // The frame is kept in the adapter, not in the view, because ChangeEditorSize needs it too. A
    // null frame is accepted: size requests then answer 0 and attached fails.
    adapter->plugFrame = frame;
    return vst3::kResultTrue;
}

tresult YAudioPluginVST3Adapter::YEditor::canResize() { return vst3::kResultTrue; }

// Adjusts the proposed rectangle without touching the window. Left and top stay and the far edges
// move: 10, 20, 810, 620 is 800 by 600, and if the constraint makes that 800 by 500, bottom
// becomes 520. The answer is OK whether or not anything changed; without a window the rectangle is
// left alone.
tresult YAudioPluginVST3Adapter::YEditor::checkSizeConstraint(vst3::ViewRect* rect)
{
    if (rect == nullptr)
        return vst3::kInvalidArgument;
    YScopedLock hold(YHostMessageThread::GetLock());
    return GuardedCall<tresult>("YAudioPluginVST3Adapter::YEditor::checkSizeConstraint", vst3::kResultFalse,
                                [&]() -> tresult {
                                    YPluginEditorWindow* window = GetWindow();
                                    if (window == nullptr)
                                        return vst3::kResultFalse;
                                    int32_t width = rect->right - rect->left;
                                    int32_t height = rect->bottom - rect->top;
                                    window->ConstrainSize(width, height);
                                    rect->right = rect->left + width;
                                    rect->bottom = rect->top + height;
                                    return vst3::kResultOk;
                                });
}

tresult YAudioPluginVST3Adapter::YEditor::findParameter(int32_t xPos, int32_t yPos, ParamID& resultTag)
{
    YScopedLock hold(YHostMessageThread::GetLock());
    return GuardedCall<tresult>("YAudioPluginVST3Adapter::YEditor::findParameter", vst3::kResultFalse,
                                [&]() -> tresult {
                                    YPluginEditorWindow* window = GetWindow();
                                    YParameter* parameter = window != nullptr ? window->GetParameterAt(xPos, yPos) : nullptr;
                                    if (parameter == nullptr)
                                        return vst3::kResultFalse;
                                    // The host knows only parameters below GetHostCount, so one
                                    // beyond that, or one without an index, is answered as not
                                    // found and resultTag stays as it was.
                                    const int32_t index = adapter->audio->GetParameterIndex(parameter);
                                    if (index < 0 || index >= adapter->GetHostCount())
                                        return vst3::kResultFalse;
                                    resultTag = ParamID(index);
                                    return vst3::kResultOk;
                                });
}

// The host's factor is not used: the window works out its scale in UpdateScale, and the host is
// then asked to fit the view to the resulting size.
tresult YAudioPluginVST3Adapter::YEditor::setContentScaleFactor(float factor)
{
    (void)factor;
    YScopedLock hold(YHostMessageThread::GetLock());
    return GuardedCall<tresult>("YAudioPluginVST3Adapter::YEditor::setContentScaleFactor", vst3::kResultFalse,
                                [&]() -> tresult {
                                    YPluginEditorWindow* window = GetWindow();
                                    if (window == nullptr || adapter->plugFrame == nullptr)
                                        return vst3::kResultFalse;
                                    window->UpdateScale();
                                    vst3::ViewRect rect{0, 0, window->GetWidth(), window->GetHeight()};
                                    // Makes a ChangeEditorSize that arrives during resizeView
                                    // return at once instead of sending a second request.
                                    const YFlagScope inResize(adapter->resizing, true);
                                    adapter->plugFrame->resizeView(this, &rect);
                                    return vst3::kResultOk;
                                });
}

} // namespace corvale
