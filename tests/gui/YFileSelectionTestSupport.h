/*
 * Gives tests of the file dialogs a running GUI, a temporary folder and message boxes that are
 * recorded instead of shown. Modal windows do not wait for a user: each modal run notes its window
 * and takes the next entry of modalActions, so a test queues its actions and answers before the
 * call that opens the window or asks the question. The constructor replaces process-wide state,
 * namely the dialogs and the random generator's state, and the destructor puts it back.
 */
#pragma once

#include "YControlBehaviourFixture.h"
#include "YFakeFontFace.h"
#include "core/numbers/YRandomGenerator.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/controls/YButton.h"
#include "gui/dialogs/YFileListBox.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YFileSelector.h"
#include "platform/TextConversion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace corvale::test
{

inline std::string Utf8(const YString& text)
{
    return platform::Utf16ToUtf8(text.ToU16String());
}

// The message boxes of the file commands, recorded; questions take the queued answers (No when
// none is queued).
class YRecordingFileDialogs : public YControlDialogs
{
public:
    bool AskQuestion(YControl*, const YSharedCaption& caption, bool yesIsDefault, const YString&) override
    {
        // The text and the default button go into separate lists at the same index: yesDefaults[i]
        // belongs to questions[i].
        questions.push_back(Utf8(caption.GetText()));
        yesDefaults.push_back(yesIsDefault);
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ShowErrorMessage(YControl*, const YSharedCaption& caption, const YString&) override
    {
        errors.push_back(Utf8(caption.GetText()));
    }
    void ShowInformation(YControl*, const YSharedCaption& caption, const YString&) override
    {
        information.push_back(Utf8(caption.GetText()));
    }

    std::deque<bool> answers;
    std::vector<std::string> questions;
    std::vector<bool> yesDefaults;
    std::vector<std::string> errors;
    std::vector<std::string> information;
};

// The bytes of a mono 16-bit WAV file at 44100 Hz holding the samples.
inline std::string WaveBytes(const std::vector<int16_t>& samples)
{
    // Appends the lowest bytes of the value, least significant first, as WAV files need: 44100 is
    // 0xAC44 and becomes 44 AC 00 00.
    const auto word = [](std::string& out, uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.push_back(char((value >> (8 * i)) & 0xFF));
    };
    const uint32_t data = uint32_t(samples.size() * 2);
    std::string out("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data header make 36. Three samples give data = 6, a field of 42 and a file of
    // 50 bytes.
    word(out, 36 + data, 4);
    out += "WAVEfmt ";
    word(out, 16, 4);
    // Format 1 is plain PCM, followed by the channel count.
    word(out, 1, 2);
    word(out, 1, 2);
    word(out, 44100, 4);
    // Bytes per second, 44100 samples of 2 bytes; next come the bytes per sample frame and the
    // bits per sample.
    word(out, 88200, 4);
    word(out, 2, 2);
    word(out, 16, 2);
    out += "data";
    word(out, data, 4);
    // The cast to uint16_t keeps the two's complement bits, so -2 is written as FE FF.
    for (int16_t sample : samples)
        word(out, uint16_t(sample), 2);
    return out;
}

// A started GUI module with the scripted window service, a temporary folder, recorded message
// boxes and a modal script that hands each modal window to the test's action.
class YFileSelectionFixture : public YControlBehaviourFixture, public YEventSubscriber
{
protected:
    YFileSelectionFixture()
    {
        font = MakeFakeFont(8, 2, 5, 3);
        style.font = font.get();
        module.StartGUI(nullptr, new YTestStyle(), nullptr);
        OpenWindow();
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/corvale_files_XXXXXX";
        base = std::filesystem::path(mkdtemp(pattern));
        previousDialogs = SetControlDialogs(&dialogs);
        fake->modalScript = [this](YControl* running)
        {
            modalWindows.push_back(running);
            if (!modalActions.empty())
            {
                // The action is copied and removed before it runs, so a modal window opened from
                // within it takes the next action and not the same one again.
                const std::function<void(YControl*)> action = modalActions.front();
                modalActions.pop_front();
                action(running);
            }
        };
        savedRandom = YRandomGenerator::GetState();
    }
    ~YFileSelectionFixture() override
    {
        YRandomGenerator::SetState(savedRandom);
        UnsubscribeAll();
        // The script captures this fixture, so it must not stay installed once the fixture is
        // gone.
        fake->modalScript = nullptr;
        // Has to happen while the dialogs member still exists; it is destroyed after this body.
        SetControlDialogs(previousDialogs);
        CloseWindow();
        // The style holds a bare pointer to the font, which the fixture frees right after this
        // body.
        style.font = nullptr;
        // With an error code, a file system failure is reported here instead of thrown, which
        // would end the process from a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }

    void Files(std::initializer_list<const char*> paths)
    {
        // Paths must be relative: joining an absolute path to base would drop base and write
        // outside the temporary folder.
        for (const char* path : paths)
        {
            std::filesystem::create_directories((base / path).parent_path());
            std::ofstream(base / path) << "x";
        }
    }
    void Folders(std::initializer_list<const char*> paths)
    {
        for (const char* path : paths)
            std::filesystem::create_directories(base / path);
    }
    // The next modal run is a file selection window: notes its title, selects the listed file
    // and confirms.
    void PickFileInNextRun(const char* name, std::string* title = nullptr)
    {
        // Both pointers are used only when the modal window runs, so the name and the title string
        // must live until then.
        modalActions.push_back([name, title](YControl* running) {
            auto* shown = dynamic_cast<YFileSelectionWindow*>(running);
            // For any other kind of window this leaves only the action: the test fails and nothing
            // is confirmed.
            ASSERT_NE(shown, nullptr);
            if (title != nullptr)
                *title = Utf8(shown->GetCaptionText());
            YFileListBox* list = shown->GetSelector()->GetFileList();
            list->SelectItem(list->FindFile(YString(name)), false);
            shown->GetOkButton()->Click();
        });
    }
    bool Exists(const char* path) const { return std::filesystem::exists(base / path); }
    YString Root() const { return YString(base.string().c_str()); }
    YString Path(const char* relative) const { return YString((base / relative).string().c_str()); }
    // Runs the queued deferred events (the GUI timer's pass).
    void Deliver()
    {
        for (int i = 0; i < 4; ++i)
            Tick();
    }
    // Item names (or captions) of a file list, joined by ",".
    static std::string Names(const YFileListBox& list, bool captions = false)
    {
        // Follows the list's own order, so tests can check sorting as well; an empty list gives an
        // empty string.
        std::string names;
        for (int32_t i = 0; i < list.GetCount(); ++i)
        {
            const YFileListItem* item = list.GetFileItem(i);
            names += (i > 0 ? "," : "") + Utf8(captions ? item->GetCaptionText() : item->GetFileName());
        }
        return names;
    }

    std::unique_ptr<YFont> font;
    std::filesystem::path base;
    YRecordingFileDialogs dialogs;
    YControlDialogs* previousDialogs = nullptr;
    std::deque<std::function<void(YControl*)>> modalActions;
    std::vector<YControl*> modalWindows;
    uint64_t savedRandom = 0;
};

} // namespace corvale::test
