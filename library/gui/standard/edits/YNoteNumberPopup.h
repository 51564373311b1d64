#pragma once

#include "gui/standard/containers/YPanel.h"

#include <cstdint>

namespace corvale
{

class YPiano;
class YValueTextEntry;

// The panel that a MIDI note value's text entry shows above its edit field: a piano whose marked
// key writes "{note} ({name})" into the field, and which marks the note number the field holds.
// GUI thread.
class YNoteNumberPopup : public YPanel
{
public:
    explicit YNoteNumberPopup(YValueTextEntry& entry);
    ~YNoteNumberPopup() override;

    // The note number at the start of a text (an optional "-" and the digits up to the first
    // other character, a long run saturating; no digits give 0), within 0 .. 127.
    static int32_t ParseNoteNumber(const YString& text) noexcept;
    // The piano's marked note into the field, as "60 (C4)".
    void OnPianoKey();
    // Marks the field's note number on the piano and keeps it in view after layouts; the piano
    // keeps no window state of its own.
    void ApplyNoteNumberText();
    // The control's state, then the restored field's note marked.
    void LoadWindowState(YXMLNode& element) override;

    YPiano* GetPiano() const noexcept { return piano; }

private:
    YValueTextEntry& entry;
    YPiano* piano = nullptr;
};

} // namespace corvale
