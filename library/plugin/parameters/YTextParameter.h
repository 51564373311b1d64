#pragma once

#include "core/YCriticalSection.h"
#include "plugin/parameters/YParameter.h"

#include <cstdint>

namespace corvale
{

// A parameter whose value is a text (the reverb's algorithm definitions): plain text, or a path
// chosen in the editor (folder or file kinds). The text is written on the editor's side and read
// by the audio thread's deferred set-up; both go through the parameter's lock, and the audio
// side only tries it (TryCopyText), so it never waits for the editor.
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
    // The text cut to the part after its last "\" or "/" and before its last "." (a file's name
    // without folder and extension; the whole text when it holds neither).
    YString GetValueText() const override;
    YString NormalizedToText(double) const override { return GetValueText(); }
    double TextToNormalized(const YString&) const override { return 0.0; }
    // Stores the text as a string attribute under the key; a load without the attribute gives an
    // empty text. The text is announced when a load changed it.
    void Store(YStoreContext& context, bool sectionMode) override;

    // The current text (waits for the lock: editor side).
    YString GetText() const;
    // Copies the text when the lock is free at once; false (target untouched) when it is busy.
    bool TryCopyText(YString& target) const;
    // Sets the text; when it changed, applies and announces it (Changed at once, ChangedLater
    // posted). Answers whether it changed.
    bool SetText(const YString& newText);

    uint8_t kindBits = 0;
    int64_t extraValue = 0;
    YString defaultText;

private:
    bool WriteText(const YString& newText);

    mutable YCriticalSection lock;
    YString text;
};

} // namespace corvale
