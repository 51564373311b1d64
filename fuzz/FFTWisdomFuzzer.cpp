// Hands fuzzed bytes to the FFT wisdom import as the text of "FFTWisdom.txt". Whatever the bytes
// hold, nothing crashes; a refused text leaves the process's wisdom exactly as it was; and the
// transforms planned before go on giving the same results, imported text or not.

#include "dsp/spectral/YFFT.h"
#include "dsp/spectral/YFFTWisdom.h"

#include "FuzzSupport.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace corvale;

namespace
{

using fuzz::Check;

constexpr int32_t kSize = 256;

// A transform in use across the whole run, with the spectrum it gave before the first input.
struct PlannedTransform
{
    PlannedTransform()
    {
        transform.SetSize(kSize, platform::RealFftPlanning::kEstimated);
        input.resize(kSize);
        for (int32_t i = 0; i < kSize; ++i)
            input[size_t(i)] = float((i * 37) % 17) / 17.0f - 0.5f;
        expected.resize(kSize);
        transform.Forward(input.data(), expected.data());
    }

    YFFT transform;
    std::vector<float> input;
    std::vector<float> expected;
};

// The wisdom's entries, one per line, sorted: FFTW writes the same wisdom in the order of its
// hash table, which a forget and import again may change.
std::vector<std::string> WisdomEntries(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

PlannedTransform& GetTransform()
{
    static PlannedTransform planned;
    return planned;
}

// Seeds: the process's own wisdom file text, before and after a measured plan.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    GetTransform();
    writer.Add(YFFTWisdom::Compose());
    YFFT measured;
    measured.SetSize(64);
    writer.Add(YFFTWisdom::Compose());
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    PlannedTransform& planned = GetTransform();
    const std::vector<std::string> before = WisdomEntries(YFFTWisdom::Compose());
    YString problem;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!YFFTWisdom::Import(text, problem))
    {
        Check(!problem.IsEmpty());
        Check(WisdomEntries(YFFTWisdom::Compose()) == before);
    }
    std::vector<float> spectrum(kSize);
    planned.transform.Forward(planned.input.data(), spectrum.data());
    Check(spectrum == planned.expected);
    return 0;
}
