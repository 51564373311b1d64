#pragma once

#include "core/threads/YCriticalSection.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/editor/YPluginDialogs.h"
#include "plugin/editor/YPluginEditorWindow.h"
#include "platform/TextConversion.h"

#include <string>
#include <thread>
#include <vector>

namespace corvale::test
{

inline std::string Utf8(const YString& text) { return platform::Utf16ToUtf8(text.ToU16String()); }

// Whether another thread finds the lock taken (it tries without waiting).
inline bool IsHeldElsewhere(YCriticalSection& lock)
{
    bool taken = false;
    std::thread other([&] {
        taken = !lock.Lock(false, true, false);
        if (!taken)
            lock.Unlock(true);
    });
    other.join();
    return taken;
}

// What the test editor windows were asked, kept beyond their deletion.
struct EditorWindowLog
{
    int32_t created = 0;
    int32_t placed = 0;
    int32_t detached = 0;
    int32_t deleted = 0;
    bool mayFitScreen = false;
    bool allowStyleChange = false;
    // Whether the plug-in's editor lock was held while the window was placed and deleted.
    bool lockedWhilePlacing = false;
    bool lockedWhileDeleting = false;
    std::string name;
    // The last size the plug-in asked the window for.
    int32_t requestedWidth = 0;
    int32_t requestedHeight = 0;
    std::vector<YParameterMenuEntry> menuEntries;
    void* menuControl = nullptr;
};

// An editor window that records its calls in a log. hasNativeWindow stands for a window that was
// hosted; popupAnswer is what the popup menu answers.
class TestEditorWindow final : public YPluginEditorWindow
{
public:
    TestEditorWindow(YAudioPlugin& plugin, EditorWindowLog& log) : plugin(plugin), log(log) { ++log.created; }
    ~TestEditorWindow() override
    {
        ++log.deleted;
        log.lockedWhileDeleting = IsHeldElsewhere(plugin.GetEditorLock());
    }

    bool IsShown() const override { return shown; }
    void Repaint() override {}
    void Relayout() override {}
    void RecomputeSizes() override {}
    void SetRedraw(bool) override {}
    bool HasNativeWindow() const override { return hasNativeWindow; }
    void PlaceForHost(bool mayFitScreen, bool allowStyleChange) override
    {
        ++log.placed;
        log.mayFitScreen = mayFitScreen;
        log.allowStyleChange = allowStyleChange;
        log.lockedWhilePlacing = IsHeldElsewhere(plugin.GetEditorLock());
    }
    void DetachFromHost() override
    {
        ++log.detached;
        hasNativeWindow = false;
    }
    void RequestSize(int32_t width, int32_t height) override
    {
        log.requestedWidth = width;
        log.requestedHeight = height;
    }
    int32_t RunPopupMenu(const YParameterMenuEntries& entries, void* control) override
    {
        log.menuEntries = entries;
        log.menuControl = control;
        return popupAnswer;
    }

    bool shown = false;
    bool hasNativeWindow = true;
    int32_t popupAnswer = 0;

private:
    YAudioPlugin& plugin;
    EditorWindowLog& log;
};

// Installs a window factory that makes test windows recording into the log, for one scope.
class TestEditorWindowFactory
{
public:
    explicit TestEditorWindowFactory(EditorWindowLog& log)
    {
        current = &log;
        previous = SetPluginEditorWindowFactory([](YAudioPlugin& plugin, const YString& name) -> YPluginEditorWindow* {
            current->name = Utf8(name);
            return new TestEditorWindow(plugin, *current);
        });
    }
    ~TestEditorWindowFactory()
    {
        SetPluginEditorWindowFactory(previous);
        current = nullptr;
    }
    TestEditorWindowFactory(const TestEditorWindowFactory&) = delete;
    TestEditorWindowFactory& operator=(const TestEditorWindowFactory&) = delete;

private:
    static inline EditorWindowLog* current = nullptr;
    YPluginEditorWindowFactory previous = nullptr;
};

// Dialogs that record what they were asked to show, installed for one scope.
class RecordingDialogs final : public YPluginDialogs
{
public:
    struct Shown
    {
        std::string kind;
        YPluginEditorWindow* owner;
        std::string title;
        std::string text;
    };

    RecordingDialogs() { previous = SetPluginDialogs(this); }
    ~RecordingDialogs() override { SetPluginDialogs(previous); }
    RecordingDialogs(const RecordingDialogs&) = delete;
    RecordingDialogs& operator=(const RecordingDialogs&) = delete;

    void ShowInformation(YPluginEditorWindow* owner, const YString& title, const YString& formattedText) override
    {
        shown.push_back({"information", owner, Utf8(title), Utf8(formattedText)});
    }
    bool ShowInformationViewer(YPluginEditorWindow* owner, const YString& title, const YString& formattedText, bool,
                               const YString&, const YString&) override
    {
        shown.push_back({"viewer", owner, Utf8(title), Utf8(formattedText)});
        return true;
    }
    void ShowTextDialog(YPluginEditorWindow* owner, const YString& title, const YString& text) override
    {
        shown.push_back({"text", owner, Utf8(title), Utf8(text)});
    }

    std::vector<Shown> shown;

private:
    YPluginDialogs* previous = nullptr;
};

} // namespace corvale::test
