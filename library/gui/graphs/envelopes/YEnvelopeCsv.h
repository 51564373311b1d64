#pragma once

#include "core/strings/YString.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvale
{

class YEnvelope;
class YEnvelopeGraphMenu;
class YEnvelopeHolder;

// Envelope points as CSV text, the exchange format of envelope shapes with other programs: one
// point per line, x and y in the envelope's own units.
//
// Written: "x;y" with six decimals ("%.6f" with a '.' whatever the process locale; a magnitude
// below 1e-6 is written as 0.000000), CR LF after every line, in point order, no header.
// Read: lines end at LF or a NUL byte, CR bytes are skipped; the separator is the line's first
// ';', else its first ',', else its first TAB (a line with none is ignored); each side is read
// as a number after leading blanks, with ',' as the decimal point, up to the first character
// that is not part of one; a side that holds no number (or "nan") reads 0; values are limited to
// the envelope's ranges. GUI thread.

struct YEnvelopeCsvPoint
{
    double x = 0.0;
    double y = 0.0;
};

// The CSV text of the envelope's points (the caller holds the envelope's lock, shared at least).
std::string FormatEnvelopeCsv(const YEnvelope& envelope);
// Creates (or overwrites) the file at the path with the CSV text of the holder's envelope, taken
// under its lock shared. Raises the file stream's YException when the file cannot be written.
void WriteEnvelopeCsvFile(const YString& path, YEnvelopeHolder& holder);

// The points of the text, one per line that has a separator, limited to the ranges.
void ParseEnvelopeCsv(std::string_view text, double minX, double maxX, double minY, double maxY,
                      std::vector<YEnvelopeCsvPoint>& points);
// Puts the text's points into the holder's envelope (replacing its points when asked), announces
// the change and answers the number of points read. The text is parsed and the new points are
// made before the envelope's lock is taken; under it they go in with one sort and one update, so
// a failure (no memory) leaves the envelope as it was.
int32_t ImportEnvelopeCsv(YEnvelopeHolder& holder, std::string_view text, bool replace);
// The same with the whole file at the path as the text. Raises the file stream's YException when
// the file cannot be read; the envelope is then untouched.
int32_t ImportEnvelopeCsvFile(const YString& path, YEnvelopeHolder& holder, bool replace);

// The envelope menu's commands: the file selection window (key "ImportCSV", shared by both) asks
// for a ".csv" file to write, or a ".csv" or ".txt" file to read with the "Replace existing
// points" option; the import reports the number of points read. Errors are shown in an error box
// and, for the import, leave the envelope as it was.
void ExportGraphCSV(YEnvelopeGraphMenu& menu);
void ImportGraphCSV(YEnvelopeGraphMenu& menu);

} // namespace corvale
