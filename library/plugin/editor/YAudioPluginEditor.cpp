// The plug-in's side of its editor: creating, placing, showing, hiding and destroying the editor
// window, the parameter context menu with its help, and the parameter replacement log. GUI thread.

#include "plugin/YAudioPlugin.h"

#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "platform/TextConversion.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/YPluginConfiguration.h"
#include "plugin/editor/YPluginDialogs.h"

#include <cstdio>
#include <string>

namespace corvale
{

// Defines the tag sets a parameter description may use; ExecuteParameterMenu puts this text in
// front of the description. The adjacent literals join into one string with nothing between them.
const char* const YAudioPlugin::kHelpStylePrefix =
    "<tagset name=\"name\"><l1><cred></tagset><tagset name=\"shortcut\"><p><cgreen></tagset>"
    "<tagset name=\"shortcutnop\"><cgreen></tagset><tagset name=\"control\"><cgreen></tagset>"
    "<tagset name=\"value\"><cgreen></tagset><tagset name=\"reference\"><cred><i></tagset>"
    "<tagset name=\"symbol\"><cgreen></tagset><tagset name=\"example\"><i></tagset>"
    "<tagset name=\"range\"><cgreen></tagset><tagset name=\"module\"><b><cred></tagset>";

namespace
{

// Hosts whose plug-in windows must not take keyboard input.
constexpr char kKeyboardlessHost[] = "Reason";

} // namespace

// --- Editor window ---------------------------------------------------------------------------------

YPluginEditorWindow* YAudioPlugin::CreateEditorWindow(const YString& name)
{
    // Without a registered factory the result is null, which CreateEditor treats as a failure.
    YPluginEditorWindowFactory factory = GetPluginEditorWindowFactory();
    return factory != nullptr ? factory(*this, name) : nullptr;
}

// Takes ownership of the window; null is allowed and leaves the plug-in without one. The swap and
// the presence note happen under one hold of the editor lock, so whoever holds that lock sees the
// two agree.
void YAudioPlugin::SetEditorWindow(YPluginEditorWindow* window)
{
    YScopedLock hold(GetEditorLock());
    editorWindow.reset(window);
    NoteEditorPresence();
}

// Answers true when a window exists already or a new one was made, placed and sized. The steps run
// inside a guarded call whose fallback is false, so an exception ends as a failed creation.
bool YAudioPlugin::CreateEditor()
{
    if (editorWindow != nullptr)
        return true;
    // Lives outside the guarded call so that the causes noted during it can still be read for the
    // message at the end.
    YFailureReasons reasons;
    bool offered = false;
    const bool created = GuardedCall("YAudioPlugin::CreateEditor", false, [&] {
        try
        {
            if (!MayOpenEditor())
                return false;
            // Separates a refusal from a failure: when MayOpenEditor says no, the method answers
            // false without printing anything.
            offered = true;
            SetEditorWindow(CreateEditorWindow(GetIdentifierText(1)));
            if (editorWindow == nullptr)
                return false;
            // Placing needs the window set above, since PlaceEditor does nothing without one.
            PlaceEditor();
            ApplyEditorSize(true);
            return true;
        }
        catch (const YException& error)
        {
            // Noted before the rethrow, because outside the guarded call only its false result is
            // left and the message would be lost.
            NoteFailureCause(error.GetMessage());
            throw;
        }
    });
    if (created)
    {
        // Forgetting the last printed reason lets the same failure be printed again if it returns
        // after this success.
        printedEditorFailure = YString();
        return true;
    }
    if (offered)
        PrintEditorFailure(reasons.GetText());
    return false;
}

// Prints a reason once in a row, so a host that keeps retrying does not flood the error stream:
// the failures A, A, B, A print A, B, A.
void YAudioPlugin::PrintEditorFailure(const YString& reason) noexcept
{
    GuardedCall("YAudioPlugin::PrintEditorFailure", [&] {
        const YString shown = reason.IsEmpty() ? YString::Literal("no reason given") : reason;
        if (shown == printedEditorFailure)
            return;
        printedEditorFailure = shown;
        const std::string name = platform::Utf16ToUtf8(GetIdentifierText(1).ToU16String());
        const std::string text = platform::Utf16ToUtf8(shown.ToU16String());
        std::fprintf(stderr, "%s: the editor could not be opened: %s\n", name.c_str(), text.c_str());
        std::fflush(stderr);
    });
}

void YAudioPlugin::PlaceEditor()
{
    YScopedLock hold(GetEditorLock());
    // Checked under the lock, since the window is also replaced and destroyed under it.
    if (editorWindow == nullptr)
        return;
    // An attached child's window lives inside its parent's editor, never on the screen alone.
    const bool mayFitScreen = (stateBitsA & kAttachedChild) == 0;
    const bool allowStyleChange =
        YPluginConfiguration::Get().allowStyleChangeToFit.load(std::memory_order_relaxed) != 0;
    editorWindow->PlaceForHost(mayFitScreen, allowStyleChange);
}

// Showing only sets the shared flag. Hiding also drops the touches still held in the interface
// and, if a native window exists, detaches it from the host; the window object itself stays for
// the next showing.
void YAudioPlugin::SetEditorVisible(bool visible)
{
    GetSharedRecord().editorVisible.store(visible, std::memory_order_relaxed);
    if (!visible && GetInterface() != nullptr)
        GetInterface()->ForgetHeldTouches();
    if (visible || editorWindow == nullptr || !editorWindow->HasNativeWindow())
        return;
    // Runs before the detaching, while the native window is still in place.
    OnEditorHidden();
    editorWindow->DetachFromHost();
}

// Takes down what the editor shows but keeps the window object, which DestroyPluginWindow removes
// afterwards.
void YAudioPlugin::DestroyEditorContents()
{
    GuardedCall("YAudioPlugin::DestroyEditorContents", [&] {
        YScopedLock hold(GetEditorLock());
        OnEditorHidden();
        secondEditor = nullptr;
        NoteEditorPresence();
        for (YMultiParameter* multiParameter : multiParameters)
        {
            // Set only after DestroyControls has returned, so it stays false when the inner
            // guarded call caught an exception.
            bool destroyed = false;
            GuardedCall("YAudioPlugin::DestroyEditorContents", [&] {
                multiParameter->DestroyControls();
                destroyed = true;
            });
            // A control that could not be destroyed stops the rest: they share the editor.
            if (!destroyed)
                break;
        }
    });
}

void YAudioPlugin::DestroyPluginWindow()
{
    GuardedCall("YAudioPlugin::DestroyPluginWindow", [&] {
        SetUndoButtons(nullptr, nullptr);
        YScopedLock hold(GetEditorLock());
        // The controls go before the window that holds them. This call takes the editor lock
        // again, so the lock must allow the same thread to enter twice. Its own guard keeps a
        // failure there from skipping the reset of the window.
        DestroyEditorContents();
        editorWindow.reset();
        NoteEditorPresence();
    });
}

// Answers true only when the rule applied and keyboard input was switched off; in other cases the
// setting is left as it was and is not switched back on.
bool YAudioPlugin::ApplyHostKeyboardRule()
{
    if (GetInterface() == nullptr)
        return false;
    const YAudioPluginInterface* topInterface = GetTopPlugin().GetInterface();
    // The host name comes from the topmost plug-in's interface, so a child follows the same rule
    // as its parent. Without that interface the name is empty.
    const YString hostName = topInterface != nullptr ? topInterface->texts[1] : YString();
    if (!YAudioPluginInterface::IsHostProduct(hostName, YString(kKeyboardlessHost)))
        return false;
    GetEnablePluginKeyboardInput().store(false, std::memory_order_relaxed);
    return true;
}

// --- Parameter menu --------------------------------------------------------------------------------

void YAudioPlugin::BuildParameterMenu(int32_t index, YParameterMenuEntries& entries) const
{
    entries.push_back({YString::Literal("Default value"), YString::Literal("Resets the parameter to its default value."),
                       YParameterMenuEntry::kResetIcon, YParameterMenuEntry::kResetToDefault});
    const YParameter* parameter = GetParameter(index);
    if (parameter != nullptr && !parameter->GetDescription().IsEmpty())
        entries.push_back({YString::Literal("Help"), YString::Literal("Displays information about the parameter."),
                           YParameterMenuEntry::kHelpIcon, YParameterMenuEntry::kShowHelp});
}

// Answers 0 when there is no window to carry the menu, and 1 once the menu has run, whether or not
// an entry was chosen.
int32_t YAudioPlugin::ShowParameterMenu(int32_t index, void* control)
{
    YPluginEditorWindow* window = GetDialogOwner();
    if (window == nullptr)
        return 0;
    YParameterMenuEntries entries;
    BuildParameterMenu(index, entries);
    const int32_t command = window->RunPopupMenu(entries, control);
    // The index is looked up afresh after the menu closes, and a command that matches no entry
    // does nothing.
    ExecuteParameterMenu(index, command);
    return 1;
}

void YAudioPlugin::ExecuteParameterMenu(int32_t index, int32_t command, intptr_t extra)
{
    (void)extra;
    YParameter* parameter = GetParameter(index);
    if (parameter == nullptr)
        return;
    switch (command)
    {
    case YParameterMenuEntry::kResetToDefault:
    {
        const double value = parameter->GetDefaultNormalizedValue();
        // The value is applied only when SetNormalizedValue answers true; the notification below
        // goes out in both cases.
        if (parameter->SetNormalizedValue(value))
            parameter->ApplyNormalizedValue(value);
        // Announced like an edit, so that the host, the undo history and the controls follow
        // even when the value was already the default.
        parameter->NotifyValueChanged(true, false, true);
        break;
    }
    case YParameterMenuEntry::kShowHelp:
    {
        // Tested here as well as in BuildParameterMenu, because the command may arrive without
        // that menu having been built.
        const YString description = parameter->GetDescription();
        if (description.IsEmpty())
            break;
        YString text(kHelpStylePrefix);
        text.Append(description.GetRef());
        GetPluginDialogs().ShowInformation(GetDialogOwner(), YString::Literal("Help"), text);
        break;
    }
    default:
        break;
    }
}

// --- Replacement log -------------------------------------------------------------------------------

void YAudioPlugin::LogParameterReplacement(bool show, const YString& line)
{
    YString& log = GetSharedRecord().replacementLog;
    if (!line.IsEmpty())
    {
        // Lines carry their own line ends.
        YString combined(line);
        combined.Append(log.GetRef());
        log = combined;
    }
    if (log.IsEmpty())
        return;
    // Emptied whether or not it is shown, before showing, so that nothing is shown twice.
    const YString text(log);
    // The log is a reference into the shared record, so the text had to be copied before this
    // clears it.
    log.Clear();
    YPluginEditorWindow* owner = GetDialogOwner();
    // The dialog needs the caller's wish, an owner window, a visible editor and the flag bit in
    // editor flags 5 (index 4) all at once.
    if (show && owner != nullptr && GetEditorSharedRecord().editorVisible.load(std::memory_order_relaxed) &&
        (options.editorFlags[4] & kShowsReplacementLog) != 0)
        GetPluginDialogs().ShowTextDialog(owner, YString::Literal("Parameter replacement log"), text);
}

} // namespace corvale
