#pragma once

#include "core/threads/YCriticalSection.h"
#include "core/strings/YStringArray.h"
#include "plugin/parameters/YParameter.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

class YFileMask;

// A parameter whose value is a text (the reverb's algorithm definitions): plain text, or a path
// chosen in the editor (folder or file kinds). The text is written on the editor's side and read
// by the audio thread's deferred set-up; both go through the parameter's lock, and the audio
// side only tries it (TryCopyText), so it never waits for the editor.
//
// In the file kind the normalised value steps through the files of the current file's folder,
// so that a host or a modulator can move through a library of files. Only the GUI thread lists
// the folder (RescanFiles); host and audio-thread calls try the list lock and use the list as it
// was last scanned, never touching the disk or waiting.
class YTextParameter : public YParameter
{
public:
    // Kind bits.
    enum : uint8_t
    {
        kFolderPath = 0x01,
        kFilePath = 0x02,
    };

    // Names and enters the parameter; a host change is applied at once; not listed for hosts
    // unless it is a file path; text = the default text; kind 1 folder path, 2 file path, any
    // other plain text; the extra value (the file kinds' filter) is kept.
    void Setup(YParameterOwner* owner, const YString& name, const YString& shortName,
               const YTinyString& description, const YString& defaultText, int32_t kind, int64_t extra);

    int32_t GetKind() const override { return 6; }
    // File kind: the position of the current file in the scanned list over 0..1 (0 with fewer
    // than two files); other kinds 0.
    double GetNormalizedValue() const override;
    // File kind: the file nearest to (n - 1) x becomes the text (its folder kept); answers
    // whether the text changed. Nothing when the list is empty or busy, and for other kinds.
    bool SetNormalizedValue(double normalized) override;
    // The text cut to the part after its last "\" or "/" and before its last "." (a file's name
    // without folder and extension; the whole text when it holds neither).
    YString GetValueText() const override;
    // File kind: the name without extension of the file a value selects, "Undefined" without
    // files; other kinds the value text.
    YString NormalizedToText(double normalized) const override;
    double TextToNormalized(const YString&) const override { return 0.0; }
    // Stores the text as a string attribute under the key (and in the file kind key +
    // "CustomPath" = 1 with the custom path on); a load without the attribute gives an empty
    // text. The text is announced when a load changed it.
    void Store(YStoreContext& context, bool sectionMode) override;

    // The current text (waits for the lock: editor side).
    YString GetText() const;
    // Copies the text when the lock is free at once; false (target untouched) when it is busy.
    bool TryCopyText(YString& target) const;
    // Sets the text; when it changed, applies and announces it (Changed at once, ChangedLater
    // posted). Answers whether it changed.
    bool SetText(const YString& newText);

    // The text made absolute: the base folder (none with the custom path on) joined with it.
    YString GetFullPath() const;
    // File kind, GUI thread: lists the files of the current file's folder that pass the filter,
    // in natural order, when the full path changed since the last scan; the current file's
    // position becomes the selected index (0 when it is not there).
    void RescanFiles();
    // The scanned list and position (copies, under the list lock).
    YStringArray GetFileList() const;
    int32_t GetSelectedIndex() const;

    uint8_t kindBits = 0;
    int64_t extraValue = 0;
    YString defaultText;
    // File kind: the text is an absolute path; else it is relative to the base folder.
    bool customPath = false;
    YString baseFolder;
    // The file selector's minimum visible rows.
    int32_t visibleRows = 8;

private:
    bool WriteText(const YString& newText);
    // The filter the extra value names in the file kind (null: every file).
    const YFileMask* GetFileFilter() const noexcept;
    // Publishes the normalised value of the selected index (list lock held).
    void PublishSelection() noexcept;

    mutable YCriticalSection lock;
    YString text;

    mutable YCriticalSection listLock;
    YStringArray fileList;
    YString lastScannedPath;
    int32_t selectedIndex = -1;
    // The last published normalised value, for readers that find the list busy.
    std::atomic<double> selectionValue{0.0};
};

} // namespace corvale
