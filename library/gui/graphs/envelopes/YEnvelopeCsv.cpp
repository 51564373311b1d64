/*
 * Turns envelope points into semicolon-separated text and back, and runs the two menu commands
 * around that. Export goes from the file dialog to WriteEnvelopeCsvFile, which formats the points
 * under the shared lock and writes them after releasing it. Import reads the whole file, parses it
 * into limited number pairs, makes the points, and only then takes the lock to add, sort and
 * update them. The change is announced once the lock is free. Both commands show a YException in
 * an error box.
 */
#include "gui/graphs/envelopes/YEnvelopeCsv.h"

#include "dsp/envelopes/YEnvelopePoint.h"
#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "core/threads/YScopedLock.h"
#include "dsp/envelopes/YEnvelope.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/graphs/envelopes/YEnvelopeGraph.h"
#include "gui/graphs/envelopes/YEnvelopeGraphMenu.h"
#include "gui/graphs/envelopes/YEnvelopeHolder.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/standard/buttons/YCheckBox.h"
#include "gui/standard/containers/YPanel.h"
#include "io/streams/YFileStream.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

namespace corvale
{

namespace
{

// "%.6f" of the value into the buffer, locale-independent; answers the end.
char* FormatCsvNumber(char* first, char* last, double value)
{
    // The negated test catches NaN as well as tiny values. It also avoids a signed zero:
    // -0.0000004 would otherwise come out as -0.000000.
    if (!(std::fabs(value) >= 1e-6))
        value = 0.0;
    return std::to_chars(first, last, value, std::chars_format::fixed, 6).ptr;
}

bool IsCsvBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The number at the start of a field as the C runtime reads it (leading blanks skipped, an
// optional sign), with ',' read as '.'; 0 when the field starts with no number or reads as NaN.
double ReadCsvNumber(std::string_view field)
{
    size_t start = 0;
    while (start < field.size() && IsCsvBlank(field[start]))
        ++start;
    bool negative = false;
    // The sign is taken off here because std::from_chars accepts no leading plus.
    if (start < field.size() && (field[start] == '+' || field[start] == '-'))
    {
        negative = field[start] == '-';
        ++start;
    }
    std::string_view digits = field.substr(start);
    // Declared outside the branch because digits may point into it until the number has been read.
    std::string copy;
    if (digits.find(',') != std::string_view::npos)
    {
        copy.assign(digits);
        std::replace(copy.begin(), copy.end(), ',', '.');
        digits = copy;
    }
    const char* const buffer = digits.data();
    const size_t n = digits.size();
    double value = 0.0;
    // Parsing stops at the first character that does not fit, so "12abc" reads as 12, and further
    // columns after a second separator are ignored.
    const std::from_chars_result read = std::from_chars(buffer, buffer + n, value, std::chars_format::general);
    if (read.ec == std::errc::result_out_of_range)
    {
        // Beyond the double range: the C runtime gives a huge value or 0 with the number's sign.
        bool small = false;
        // The exponent's sign tells the two cases apart: 1e-400 becomes 0, while 1e400 becomes
        // HUGE_VAL, which LimitCsvValue then brings down to the range's maximum.
        for (const char* p = buffer; p < read.ptr; ++p)
            if (*p == 'e' || *p == 'E')
                small = p + 1 < read.ptr && p[1] == '-';
        value = small ? 0.0 : HUGE_VAL;
    }
    else if (read.ec != std::errc() || std::isnan(value))
        return 0.0;
    return negative ? -value : value;
}

double LimitCsvValue(double value, double minimum, double maximum) { return std::max(std::min(value, maximum), minimum); }

} // namespace

std::string FormatEnvelopeCsv(const YEnvelope& envelope)
{
    std::string text;
    // A line such as 0.500000;0.250000 with its CR LF takes 19 bytes. The 20 per point is an
    // estimate; longer numbers just make the string grow.
    text.reserve(size_t(envelope.GetPointCount()) * 20);
    // Two fields of at most 70 characters, the separator and CR LF need 143 bytes.
    char line[160];
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
    {
        const YEnvelopePoint& point = *envelope.GetPoint(i);
        char* end = FormatCsvNumber(line, line + 70, point.x);
        *end++ = ';';
        end = FormatCsvNumber(end, end + 70, point.y);
        *end++ = '\r';
        *end++ = '\n';
        text.append(line, end);
    }
    return text;
}

void WriteEnvelopeCsvFile(const YString& path, YEnvelopeHolder& holder)
{
    // Opened first, so a path that cannot be written raises before the envelope is locked. Without
    // an envelope the text stays empty.
    YFileStream file(path, YFileStream::kWrite | YFileStream::kCreate);
    std::string text;
    if (YEnvelope* envelope = holder.GetEnvelope())
    {
        YScopedLock hold(holder.GetEnvelopeLock(), true, false);
        text = FormatEnvelopeCsv(*envelope);
    }
    file.Write(text.data(), int64_t(text.size()));
    file.Close();
}

void ParseEnvelopeCsv(std::string_view text, double minX, double maxX, double minY, double maxY,
                      std::vector<YEnvelopeCsvPoint>& points)
{
    std::string line;
    size_t position = 0;
    while (position < text.size())
    {
        line.clear();
        while (position < text.size() && text[position] != '\n' && text[position] != '\0')
        {
            if (text[position] != '\r')
                line.push_back(text[position]);
            ++position;
        }
        // Steps over the LF or NUL. After an unterminated last line this moves one past the end,
        // which still ends the loop.
        ++position;
        // The semicolon is tried first so that decimal commas survive: 0,5;0,25 gives 0.5 and
        // 0.25. A comma splits only a line without one, as in 0.5,0.25.
        size_t separator = line.find(';');
        if (separator == std::string::npos)
            separator = line.find(',');
        if (separator == std::string::npos)
            separator = line.find('\t');
        if (separator == std::string::npos)
            continue;
        const std::string_view view(line);
        points.push_back({LimitCsvValue(ReadCsvNumber(view.substr(0, separator)), minX, maxX),
                          LimitCsvValue(ReadCsvNumber(view.substr(separator + 1)), minY, maxY)});
    }
}

int32_t ImportEnvelopeCsv(YEnvelopeHolder& holder, std::string_view text, bool replace)
{
    YEnvelope* envelope = holder.GetEnvelope();
    if (envelope == nullptr)
        return 0;
    // The ranges change only on this thread, so they may be read before the lock is taken.
    std::vector<YEnvelopeCsvPoint> parsed;
    ParseEnvelopeCsv(text, envelope->minX, envelope->maxX, envelope->minY, envelope->maxY, parsed);
    // Owns the new points until they are released to the envelope, so an exception before that
    // frees them.
    std::vector<std::unique_ptr<YEnvelopePoint>> made;
    made.reserve(parsed.size());
    for (const YEnvelopeCsvPoint& point : parsed)
        made.push_back(std::make_unique<YEnvelopePoint>(point.x, point.y, 0.0));
    const int32_t count = int32_t(made.size());
    {
        YScopedLock hold(holder.GetEnvelopeLock());
        // The only step that may fail (no memory) comes before anything changes; afterwards
        // adding and sorting need no allocation.
        envelope->Reserve((replace ? 0 : envelope->GetPointCount()) + count);
        // Text without a usable line gives a count of 0, yet the old points are still cleared when
        // replace is set.
        if (replace)
        {
            envelope->GetPoints().Clear(false, false);
            envelope->IncreaseChangeCounter();
        }
        for (std::unique_ptr<YEnvelopePoint>& point : made)
            envelope->AddPoint(point.release());
        // Lines may come in any order of x, so one sort follows the last point, and Update then
        // works on the sorted list.
        envelope->SortPoints();
        envelope->Update();
    }
    // Runs after the lock's scope has closed, so listeners are not called with the envelope locked
    // by this method.
    holder.NotifyEnvelopeChanged();
    return count;
}

int32_t ImportEnvelopeCsvFile(const YString& path, YEnvelopeHolder& holder, bool replace)
{
    // The bytes read live until the end of this statement, so the view of them stays valid for the
    // whole import.
    return ImportEnvelopeCsv(holder, YFileStream::ReadAllBytes(path), replace);
}

namespace
{

constexpr uint8_t kCsvCaptionAlignment = 0x18;

void ShowCsvError(YEnvelopeGraphMenu& menu, const YException& error)
{
    ShowErrorMessage(&menu, YSharedCaption(error.GetMessage(), kCsvCaptionAlignment), YString());
}

} // namespace

void ExportGraphCSV(YEnvelopeGraphMenu& menu)
{
    try
    {
        YFileMask filters;
        filters.AddFilter(YString(kLiteral, "CSV files"), YString(kLiteral, "csv"));
        YFileSelectionWindow window(&menu, YString(kLiteral, "ImportCSV"),
                                    YFileSelectionWindow::kSaveMode | YFileSelectionWindow::kAskBeforeOverwrite,
                                    YString(kLiteral, "Export a CSV file"), &filters, YString(),
                                    YFileSelector::kStandardFlags);
        window.SetFileName(YString(), true);
        if (window.ShowModal() != 1)
            return;
        WriteEnvelopeCsvFile(window.GetFullPath(), *menu.GetGraph());
    }
    catch (const YException& error)
    {
        ShowCsvError(menu, error);
    }
}

void ImportGraphCSV(YEnvelopeGraphMenu& menu)
{
    try
    {
        YFileMask filters;
        filters.AddFilter(YString(kLiteral, "CSV files"), YString(kLiteral, "csv;txt"));
        YFileSelectionWindow window(&menu, YString(kLiteral, "ImportCSV"), 0, YString(kLiteral, "Import a CSV file"),
                                    &filters, YString(), YFileSelector::kStandardFlags);
        YPanel* options = window.GetCustomPanel();
        auto* replace = new YCheckBox(options, YString(kLiteral, "Replace"),
                                      YSharedCaption("Replace existing points", kCsvCaptionAlignment),
                                      YBoolReference::StartValue(true));
        replace->SetHelp(YString(kLiteral, "<name>Replace existing points</name> option makes the import replace the "
                                           "existing points. If you switch this off, the new points will be added "
                                           "to the current set of points."));
        (new YSideLayout(options, 2))->Add(replace);
        if (window.ShowModal() != 1)
            return;
        // The check box is read after the dialog has ended but while the window that holds it
        // still exists.
        const int32_t count = ImportEnvelopeCsvFile(window.GetFullPath(), *menu.GetGraph(), replace->IsChecked());
        menu.GetParentEditor()->Invalidate();
        ShowInformation(&menu,
                           YSharedCaption(YFormatter("{0} points have been imported.").AddInteger(count).GetResult(),
                                          kCsvCaptionAlignment),
                           YString());
    }
    catch (const YException& error)
    {
        ShowCsvError(menu, error);
    }
}

} // namespace corvale
