#pragma once

namespace corvale
{

// The GUI's wiring, all in one place: every hook through which a room below the gui's top, or an
// area below the gui, reaches what only the top can make, installed once for the process.
// - the definition language as the control base's definition reader (InstallDefinitionReader)
//   and the element table as the definition language's filler (RegisterGuiDefinitionTypes);
// - the "Color settings" panel as the textured style's panel maker (CreateStyleSettingsPanel) and
//   the preset files' index as the style's colour schemes (YStyleSettingsPresets::ReadIndexList);
// - the value controls' text entry and menus (InstallStandardValuePopups);
// - the preset browser window as the preset controls' browser (InstallPresetBrowserOpener);
// - the framework's message boxes and help menu of the control base, the plug-in dialogs, the
//   preset naming dialog, the presets menu and the preset managers' clipboard
//   (InstallGuiPluginDialogs);
// - the file selection window as the system file dialog (InstallSystemFileDialogProvider);
// - the display parts the audio side's models ask for: the early taps' graph view
//   (InstallTapsGraphViewFactory), the equalizer's graph items (YEqualizerGraphItems::Install)
//   and the spectrum analyzer's items (InstallSpectrumAnalyzerDisplay).
// A room that needs one of the gui's own hooks and finds none installed raises a YException that
// names it ("The GUI element types are not installed.", "The value control popups are not
// installed.", ...); the areas below the gui run without theirs (no display, the dialogs'
// fallbacks). A program that shows a GUI calls this before it starts its first GUI module (the
// product's GUI start-up does). The first call installs every hook; a later one installs nothing,
// so a hook installed since (a test's recorder) stays. GUI thread.
void InstallGuiComposition() noexcept;

} // namespace corvale
