/*
 * Times importing a 10,000-line CSV text into an envelope and formatting an envelope back to text.
 * The import is set against two yardsticks: a bare strtod pass over the same text, and an import
 * that sorts and updates after each line. Each import works through a holder that pairs an
 * envelope with its lock. The export benchmark fills its envelope once before the loop, so only
 * the formatting is timed.
 */
#include "RatioBenchSupport.h"
#include "dsp/envelopes/YEnvelopePoint.h"
#include "core/threads/YSharedExclusiveLock.h"
#include "dsp/envelopes/YEnvelope.h"
#include "gui/graphs/envelopes/YEnvelopeCsv.h"
#include "gui/graphs/envelopes/YEnvelopeHolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace envelope_csv_bench
{

using namespace corvale;

namespace
{

constexpr int32_t kCsvLines = 10000;

class BenchHolder : public YEnvelopeHolder
{
public:
    BenchHolder() { envelope.SetLock(&lock); }
    YEnvelope* GetEnvelope() override { return &envelope; }
    YLockable* GetEnvelopeLock() override { return &lock; }
    void NotifyEnvelopeChanged() override {}

    // Declared before the envelope, which is given its address, so it is destroyed after the
    // envelope.
    YSharedExclusiveLock lock;
    YEnvelope envelope;
};

// 10,000 lines "x;y" with x in a scrambled order, as an export of another program may hold them.
std::string MakeCsvText()
{
    std::string text;
    char line[64];
    for (int32_t i = 0; i < kCsvLines; ++i)
    {
        const double x = double((int64_t(i) * 7919) % kCsvLines) / kCsvLines;
        const int n = std::snprintf(line, sizeof line, "%.6f;%.6f\r\n", x, 0.5 + 0.4 * ((i * 37) % 100) / 100.0);
        text.append(line, size_t(n));
    }
    return text;
}

// The numbers alone: strtod over both fields of every line.
double StrtodLoop(const std::string& text)
{
    double sum = 0.0;
    const char* p = text.c_str();
    while (*p != 0)
    {
        // When strtod finds no number it leaves end at p, and the skipping loops below still move
        // on to the next line.
        char* end = nullptr;
        sum += std::strtod(p, &end);
        p = end;
        while (*p != 0 && *p != ';' && *p != '\n')
            ++p;
        if (*p == ';')
        {
            sum += std::strtod(p + 1, &end);
            p = end;
        }
        while (*p != 0 && *p != '\n')
            ++p;
        if (*p == '\n')
            ++p;
    }
    return sum;
}

// The import that sorts and updates the envelope after every line, under the lock throughout.
void PerLineSortImport(BenchHolder& holder, const std::string& text)
{
    YEnvelope& envelope = holder.envelope;
    holder.lock.Lock(true, true, false);
    envelope.GetPoints().Clear();
    std::vector<YEnvelopeCsvPoint> parsed;
    size_t start = 0;
    while (start < text.size())
    {
        // The slice leaves out the newline but keeps the carriage return. A last line without a
        // newline runs to the end of the text, and start then passes the size and ends the loop.
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        parsed.clear();
        ParseEnvelopeCsv(std::string_view(text).substr(start, end - start), envelope.minX, envelope.maxX,
                         envelope.minY, envelope.maxY, parsed);
        for (const YEnvelopeCsvPoint& point : parsed)
            envelope.AddPoint(new YEnvelopePoint(point.x, point.y, 0.0));
        // Inside the loop, so 10,000 lines mean 10,000 sorts and updates over a growing list,
        // which is the cost being compared.
        envelope.SortPoints();
        envelope.Update();
        start = end + 1;
    }
    holder.lock.Unlock(true);
}

} // namespace

void BM_EnvelopeCsvImport(benchmark::State& state)
{
    const std::string text = MakeCsvText();
    BenchHolder holder;
    for (auto _ : state)
        benchmark::DoNotOptimize(ImportEnvelopeCsv(holder, text, true));
    // Every iteration imports into the same holder, so this count holds only if each import
    // replaces the earlier points and keeps every line.
    if (holder.envelope.GetPointCount() != kCsvLines)
        state.SkipWithError("the import lost lines");

    const double ours = bench::TimedNanoseconds([&] { ImportEnvelopeCsv(holder, text, true); }, 5);
    const double numbers = bench::TimedNanoseconds([&] { benchmark::DoNotOptimize(StrtodLoop(text)); }, 5);
    BenchHolder perLine;
    // Only one round, because this variant repeats its sort for every line.
    const double sorted = bench::TimedNanoseconds([&] { PerLineSortImport(perLine, text); }, 1);
    // The two ratios have different bases. With 2 ms for strtod, 6 ms for the import and 600 ms
    // for per-line sorting, they are 3 and 100.
    state.counters["vs_strtod"] = ours / numbers;
    state.counters["per_line_sort_vs_ours"] = sorted / ours;
    state.SetLabel(bench::RatioLabel(ours, numbers, "a strtod loop over the text") + "; per-line sorting takes " +
                   bench::RatioLabel(sorted, ours, "this import"));
}
BENCHMARK(BM_EnvelopeCsvImport)->Unit(benchmark::kMillisecond);

void BM_EnvelopeCsvExport(benchmark::State& state)
{
    BenchHolder holder;
    ImportEnvelopeCsv(holder, MakeCsvText(), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatEnvelopeCsv(holder.envelope));
}
BENCHMARK(BM_EnvelopeCsvExport)->Unit(benchmark::kMicrosecond);

} // namespace envelope_csv_bench
