#pragma once

#include "core/strings/YString.h"
#include "gui/controls/YControl.h"
#include "gui/fonts/YFont.h"

#include <cstdint>

namespace corvale
{

struct YPitchDetectionSettings;
class YPitchDetector;
class YTuner;
class YTunerAnalysis;
class YTunerSettingsWindow;

// The tuner's display over a tuner analysis: its settings record, single-pitch detector and
// polyphonic tuner (either analyser may be missing). It paints one of three views: a notice that
// it is switched off, the single-pitch view (note name, cents, frequency and a deviation meter) or
// the polyphonic view with one cell per target note. A left click (or double click) switches the
// detector on and off (the tuner when there is no detector); a right click opens the "Tuner
// settings" window, which the display keeps and owns. As a preset target it stores and loads the
// settings record. The analysis is not owned and may go first (ReleaseAnalysis). GUI thread; the
// painter reads the tuner's results without a lock (they are atomics).
class YTunerDisplay : public YControl
{
public:
    // The display flags.
    static constexpr uint8_t kColumns = 0x01;        // polyphonic cells side by side (else rows)
    static constexpr uint8_t kOwnFonts = 0x02;       // "Roboto" sized from the control
    static constexpr uint8_t kStyleFonts54 = 0x04;   // style fonts 5 and 4 (else 7 and 6)
    static constexpr uint8_t kAutomatic = 0x08;      // polyphonic only while 5 or more are detected
    static constexpr uint8_t kNoChordpitch = 0x10;   // never the polyphonic view

    // Over the analysis' record and both of its analysers (none: a display that shows nothing).
    YTunerDisplay(YControl* parent, const YString& name, YTunerAnalysis* shown);
    // Over a record and the analysers given (either may be null); each must read that record.
    YTunerDisplay(YControl* parent, const YString& name, YPitchDetectionSettings* record, YPitchDetector* pitch,
                  YTuner* chord);
    ~YTunerDisplay() override;

    YPitchDetectionSettings* GetSettings() const noexcept { return settings; }
    YPitchDetector* GetDetector() const noexcept { return detector; }
    YTuner* GetTuner() const noexcept { return tuner; }
    YTunerSettingsWindow* GetSettingsWindow() const noexcept { return settingsWindow; }

    // Whether the shown analysis runs: TunerEnabled with a detector, else ChordpitchEnabled.
    bool IsDisplayEnabled() const noexcept;
    // Whether the polyphonic view is shown now (by the flags and, automatic, the detected notes).
    bool ShowsPolyphonicView() const noexcept;
    // The notes of the record that are used (0 or more) and, of those, the detected ones.
    int32_t CountUsedNotes() const noexcept;
    int32_t CountDetectedNotes() const noexcept;

    void Paint(YDrawer& drawer) override;
    // Repaints only while the display is enabled.
    void Actualise() override;
    int32_t HandleEvent(YControlEvent& event) override;
    // The settings record into and out of a preset element.
    bool SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, const YString& presetName) override;
    bool LoadPreset(YXMLNode& preset) override;

    // Switches the shown analysis on or off (a left click) and repaints.
    void ToggleEnabled();
    // Builds the settings window on first use and shows it (a right click).
    void OpenSettingsWindow();

    // The single-pitch view of a detected pitch in the rectangle: the meter, the note name in its
    // colour, the cents and (when both fit) the frequency.
    void PaintSinglePitch(YDrawer& drawer, const YRect& rect, double frequency, double deviation, const YString& name);
    void PaintPolyphonic(YDrawer& drawer, const YRect& rect);

    // The note name's colour for a deviation in semitones: the in-tune colour blended towards the
    // flat or sharp colour by min(8 |d|, 1).
    static uint32_t GetNoteColor(double deviation) noexcept;
    // "ok" for 0 cents, else the signed cents ("+12", "-30").
    static YString FormatCents(double deviation);

    uint8_t displayFlags = kColumns | kAutomatic;

protected:
    // The analysis goes: the display shows nothing from now on and its settings window goes.
    void ReleaseAnalysis() noexcept;

private:
    // A font of the display's own and the size it was last selected at.
    struct OwnFont
    {
        YFont font;
        double size = 0.0;
    };

    // The own font at a size (negative: a pixel height), through the style's face chain that
    // starts with "Roboto" (a size selected before is kept); null when no face can take it.
    static YFont* SelectOwnFont(OwnFont& own, double size) noexcept;
    void DeleteSettingsWindow() noexcept;

    YPitchDetector* detector = nullptr;
    YTuner* tuner = nullptr;
    YPitchDetectionSettings* settings = nullptr;
    YTunerSettingsWindow* settingsWindow = nullptr;
    OwnFont noteFont;
    OwnFont smallFont;
    OwnFont chordFont;
};

} // namespace corvale
