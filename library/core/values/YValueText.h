#pragma once

#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

// The texts a user reads for values in physical units: parameter displays, meter readings, axis
// labels of the time and value scales and the multiparameter display ("5.0 ms", "-6.02 dB",
// "12.0 kHz", "A4 (+23 cents)", "30% left"), and the reading of frequency texts back. Pure
// functions, callable from any thread. Only HexDigitValue throws; every formatter maps values
// outside its range to a fixed text.

// Milliseconds with " ms": 3, 2 or 1 decimals below 0.1, 1 and 10 ms, a rounded integer above.
YString FormatMilliseconds(double seconds);
// A tick label of a time scale: "0 s", "2 s", "1,5" (whole seconds and digits of the remainder),
// or in milliseconds mode "1500ms" when the duration is not whole seconds.
YString FormatDuration(int32_t milliseconds, bool millisecondsMode);
// Percent of a fraction (1 = 100 %) with "%": one decimal from 1 % up, else two.
YString FormatPercent(double fraction);
// The same with "+" before positive values.
YString FormatPercentSigned(double fraction);
// Decibels of a linear gain with " dB", or "silence" below 1e-10.
YString FormatDecibels(double gain);
// The decibel number alone, or "-inf" below 1e-10.
YString FormatDecibelsValue(double gain);
// A frequency in Hz with " Hz" (4 to 0 decimals by magnitude) or, from 10 kHz, " kHz".
YString FormatFrequency(double hertz);
// The number at the start of a typed value text (YString::ReadNumber: "," may stand for the
// decimal point, a unit after the number is ignored); NaN when the text begins with no finite
// number, so that the text is refused rather than read as 0.
double ParseNumberText(const YString& text);
// The number at the start of the text as ParseNumberText reads it, times 1000 when the text says
// "kHz" in any letter case; NaN without a number.
double ParseFrequencyText(const YString& text);
// A stereo position (-1 left .. 1 right) from FormatPanorama's texts: "center" is 0, "50% left"
// is -0.5, a plain number is a percentage to the right ("-50" is half left); NaN without a number.
double ParsePanoramaText(const YString& text);
// Decibels as ParseNumberText reads them; FormatDecibels's "silence" (any letter case) reads as
// minus infinity, the decibels of no gain.
double ParseDecibelsText(const YString& text);
// The unit of a value's text: its last word, blanks after it ignored ("ms" of "12.5 ms ").
YString GetValueUnit(const YString& text);
// Note name and octave of a MIDI note number: 60 gives "C4", 69 gives "A4".
YString FormatMIDINoteName(int32_t note);
// The nearest note to a frequency, with octave; empty for frequencies without a note (0 or less).
YString FormatNoteName(double hertz);
// The deviation from the nearest semitone: "+3 cents", "0 cents"; empty without a note.
YString FormatCents(double hertz);
// Note, octave and deviation: "A4 (+23 cents)"; empty without a note.
YString FormatNoteWithCents(double hertz);
// A stereo position (-1 left, 0 centre, +1 right): "center", "30% left", "100% right".
YString FormatPanorama(double position);
// A phase as a fraction of a cycle: "90° (25.0%)".
YString FormatPhase(double fraction);
// The value 0 to 15 of a hexadecimal digit (either letter case); any other character raises
// YException "Invalid character to be converted to a number.".
int32_t HexDigitValue(char16_t unit);
// The same value, or -1 for any other character, for readers that report the error themselves.
int32_t HexDigitValueOrNone(char16_t unit) noexcept;

} // namespace corvale
