// The VST2 adapter's editor: the rectangle the host sizes its window by, opening the plug-in's
// editor window in the host's window, closing, idle time, keys and the plug-in's size requests.
// The host's GUI thread, under the message lock.

#include "hosts/vst2/YAudioPluginVST2Adapter.h"

#include "core/YErrorReporting.h"
#include "hosts/YEditorResizeHold.h"
#include "hosts/YHostMessageThread.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/editor/YPluginEditorWindow.h"

#include <algorithm>
#include <iterator>

namespace corvale
{

namespace vst2 = platform::vst2;

namespace
{

// Key codes of the GUI by VST2 virtual key (index); 0: not handled. The space key (7) takes the
// character path.
constexpr int32_t kVirtualKeyCodes[] = {
    0,  8,  9,  0,  13, 0,  27, 0,  34, 35, 36, 37, 38, 39, 40, 33, 34, 0, 42, 13, 0, 45, 46, 47,
};
constexpr uint8_t kSpaceKey = 7;
constexpr uint8_t kShift = 0x40;
constexpr int32_t kKeyDown = 13;
constexpr int32_t kKeyUp = 14;
constexpr int32_t kCharacter = 15;

// A width or height this small is given to the host as 0.
constexpr int32_t kSmallestEditorSide = 4;

// EditorRect sides are 16-bit, so a larger side is capped instead of wrapping to a negative
// number: 4 gives 0, 5 gives 5 and 40000 gives 32767.
int16_t ToRectSide(int32_t side) noexcept
{
    if (side <= kSmallestEditorSide)
        return 0;
    return int16_t(std::min<int32_t>(side, INT16_MAX));
}

} // namespace

// Return, backspace and mapped virtual keys send one key event. Text sends a character event on
// press, and letters and digits add a key event on press and release. For example, 'a' with shift
// held sends character 65 and then key code 65.
int32_t ProcessVST2KeyDown(int32_t character, uint8_t virtualKey, YPluginEditorWindow& window, bool down)
{
    // Declared outside the guarded call so that a character the GUI has already used still counts
    // if the later key event throws and the guard answers 0.
    bool consumed = false;
    return GuardedCall<int32_t>("ProcessVST2KeyDown", 0, [&]() -> int32_t {
        const int32_t modifiers = window.GetKeyState();
        int32_t keyCode = 0;
        // These two go out as plain key codes, so they skip the shift handling and send no
        // character event.
        if (character == 13 || character == 8)
        {
            keyCode = character;
        }
        else
        {
            // A non-zero character wins; the virtual key is looked at only without one.
            if (character == 0)
            {
                if (virtualKey == kSpaceKey)
                    character = ' ';
                else if (virtualKey < std::size(kVirtualKeyCodes) && kVirtualKeyCodes[virtualKey] != 0)
                    keyCode = kVirtualKeyCodes[virtualKey];
                else
                    return 0;
            }
            if (keyCode == 0)
            {
                // The character path.
                if ((modifiers & kShift) != 0)
                {
                    if (character >= 'a' && character <= 'z')
                        character -= 'a' - 'A';
                    else if (character >= '0' && character <= '9')
                        character = ")!@#$%^&*("[character - '0'];
                }
                else if (character >= 'A' && character <= 'Z')
                {
                    character += 'a' - 'A';
                }
                // A release types nothing; it can only send the key-up event below.
                if (down)
                    consumed = window.SendKeyEvent(kCharacter, 0, int16_t(int8_t(character))) != 0;
                // Letters use their capital as key code, so 'a' and 'A' both give 65 and press and
                // release match when shift changes in between.
                keyCode = character >= 'a' && character <= 'z' ? character - ('a' - 'A') : character;
                const bool letterOrDigit = (keyCode >= 'A' && keyCode <= 'Z') || (keyCode >= '0' && keyCode <= '9');
                // Other characters stop here because their numbers collide with codes of the key
                // table: '%' is 37, which the table also uses for a virtual key.
                if (!letterOrDigit)
                    return consumed ? 1 : 0;
            }
        }
        // The send stands left of the "or" so that it runs even when the character was already
        // used.
        consumed = window.SendKeyEvent(down ? kKeyDown : kKeyUp, keyCode, 0) != 0 || consumed;
        return consumed ? 1 : 0;
    }) != 0 || consumed ? 1 : 0;
}

bool YAudioPluginVST2Adapter::EditorGetRect(vst2::EditorRect** rect)
{
    return GuardedCall("YAudioPluginVST2Adapter::YEditor::getRect", false, [&] {
        // Cleared first, so a host that ignores the answer finds null after a failure.
        if (rect != nullptr)
            *rect = nullptr;
        if (audio == nullptr || !audio->CreateEditor())
            return false;
        YPluginEditorWindow* window = audio->GetEditorWindow();
        // The order is top, left, bottom, right, hence height before width. The host gets a
        // pointer to this member, so it must outlive the call.
        editorRect = vst2::EditorRect{0, 0, ToRectSide(window->GetHeight()), ToRectSide(window->GetWidth())};
        if (rect != nullptr)
            *rect = &editorRect;
        return true;
    });
}

bool YAudioPluginVST2Adapter::EditorOpen(uintptr_t parent)
{
    return GuardedCall("YAudioPluginVST2Adapter::YEditor::open", false, [&] {
        if (audio == nullptr || !audio->CreateEditor())
            return false;
        YPluginEditorWindow* window = audio->GetEditorWindow();
        // Size requests of the plug-in while the window is set up are dropped.
        const YEditorResizeHold resizeHold(editorResizeGuard);
        if (!window->EmbedInHost(parent))
            return false;
        // Pauses once per open editor, however often the host opens it, to pair with the single
        // resume in EditorClose.
        if (!editorOpen)
        {
            YHostMessageThread::PauseTicks();
            editorOpen = true;
        }
        audio->SetEditorVisible(true);
        audio->ApplyEditorSize(true);
        window->ShowHosted();
        return true;
    });
}

void YAudioPluginVST2Adapter::EditorClose()
{
    GuardedCall("YAudioPluginVST2Adapter::YEditor::close", [&] {
        if (audio != nullptr && audio->GetEditorWindow() != nullptr)
            audio->SetEditorVisible(false);
        // A close without an open, or a second close, must not resume ticks that were never
        // paused.
        if (editorOpen)
            YHostMessageThread::ResumeTicks();
        editorOpen = false;
    });
}

void YAudioPluginVST2Adapter::EditorIdle()
{
    GuardedCall("YAudioPluginVST2Adapter::YEditor::idle", [&] {
        if (audio == nullptr)
            return;
        // GUI work needs an open editor, but the update pass below runs without one too.
        if (editorOpen && audio->GetEditorWindow() != nullptr)
            audio->GetEditorWindow()->RunGuiPass();
        audio->ProcessUpdate();
    });
}

bool YAudioPluginVST2Adapter::EditorKey(int32_t character, uint8_t virtualKey, bool down)
{
    return GuardedCall("YAudioPluginVST2Adapter::YEditor::onKey", false, [&] {
        // Keys never create an editor; without a window the answer is false and the key stays with
        // the host.
        YPluginEditorWindow* window = audio != nullptr ? audio->GetEditorWindow() : nullptr;
        return window != nullptr && ProcessVST2KeyDown(character, virtualKey, *window, down) != 0;
    });
}

int32_t YAudioPluginVST2Adapter::ChangeEditorSize(int32_t width, int32_t height)
{
    return GuardedCall<int32_t>("YAudioPluginVST2Adapter::ChangeEditorSize", 0, [&]() -> int32_t {
        YPluginEditorWindow* window = audio != nullptr ? audio->GetEditorWindow() : nullptr;
        if (window == nullptr || !audio->GetEditorSharedRecord().editorVisible.load(std::memory_order_relaxed))
            return 0;
        // Fails to take the guard while EditorOpen or an outer call of this method holds it, which
        // stops a resize from setting off another one.
        const YEditorResizeHold resizeHold(editorResizeGuard);
        if (!resizeHold.Took())
            return 0;
        int32_t answer = 1;
        // When the host accepts, nothing is resized here. When it answers 0, the request succeeds
        // only if our window has a native one to resize.
        if (CallHost(vst2::kHostSizeWindow, width, height) == 0)
        {
            // The host keeps its window: only ours follows.
            if (window->HasNativeWindow())
                window->ResizeNativeWindow(width, height);
            else
                answer = 0;
        }
        return answer;
    });
}

} // namespace corvale
