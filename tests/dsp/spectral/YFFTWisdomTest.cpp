#include "dsp/spectral/YFFTWisdom.h"

#include "dsp/spectral/YFFT.h"
#include "dsp/spectral/YFFTDouble.h"
#include "io/streams/YFileStream.h"
#include "module/YDataFolders.h"
#include "platform/signalkit/RealFft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace corvale
{
namespace
{

std::string Plain(const YString& text)
{
    std::string plain;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        plain.push_back(char(text[i]));
    return plain;
}

// The wisdom's entries, one a line, in sorted order (an import may reorder them).
std::vector<std::string> SortedLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The process's wisdom survives a text round trip, and the text names FFTW and the processor.
TEST(YFFTWisdomTest, ComposedTextImportsAgain)
{
    YFFT fft;
    fft.SetSize(512);
    YFFTDouble fftDouble;
    fftDouble.SetSize(512);
    const std::string text = YFFTWisdom::Compose();
    EXPECT_EQ(text.rfind("Quenfold FFT wisdom 2\nfftw ", 0), 0u);
    EXPECT_NE(text.find("\nprocessor "), std::string::npos);
    YString problem;
    EXPECT_TRUE(YFFTWisdom::Import(text, problem));
    EXPECT_TRUE(problem.IsEmpty());
}

// Foreign and damaged texts are refused with the reason, and the wisdom already held stays.
TEST(YFFTWisdomTest, ForeignAndDamagedTextsAreRefusedAndChangeNothing)
{
    YFFT measured;
    measured.SetSize(1024);
    const std::string good = YFFTWisdom::Compose();
    const size_t floatSection = good.find("float ");
    ASSERT_NE(floatSection, std::string::npos);
    const std::string header = good.substr(0, floatSection);
    std::string otherProcessor = good;
    otherProcessor.replace(good.find("\nprocessor ") + 11, 3, "XYZ");
    // An entry whose upper flags stray from its lower ones: FFTW's reader stops the process on it.
    std::string strayFlags = good;
    const size_t entry = strayFlags.find(" #x", strayFlags.find("\n  ("));
    ASSERT_NE(entry, std::string::npos);
    const size_t upper = strayFlags.find(" #x", entry + 3);
    strayFlags.insert(strayFlags.find(' ', upper + 3), "f");

    struct Case
    {
        std::string text;
        const char* problem;
    };
    const Case cases[] = {
        {"", "it is not an FFT wisdom file."},
        {"(fftw-3.3.10 fftwf_wisdom)", "it is not an FFT wisdom file."},
        {otherProcessor, "it was measured with another FFTW version or on another processor."},
        {header + "float 99999\n(fftw", "it is damaged."},
        {header + "float 5\nhello" + "double 0\n", "it is damaged."},
        {header + "float 0\ndouble 0\n", "it is damaged."},
        {good + "trailing", "it is damaged."},
        {good.substr(0, good.rfind("check ")), "it is damaged."},
        {strayFlags, "it is damaged."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.problem);
        YString problem;
        EXPECT_FALSE(YFFTWisdom::Import(c.text, problem));
        EXPECT_EQ(problem, YString(c.problem));
    }
    EXPECT_EQ(SortedLines(YFFTWisdom::Compose()), SortedLines(good));
}

// A damaged file in the data folder is ignored without an error; a good one is read.
TEST(YFFTWisdomTest, LoadIgnoresADamagedFile)
{
    const YString path =
        YDataFolders::Process()->GetDataPath_File_User(YString(), YString(YFFTWisdom::kFileName), false);
    ASSERT_FALSE(path.IsEmpty());
    for (const std::string& text : {std::string("Quenfold FFT wisdom 2\ngarbage"), YFFTWisdom::Compose()})
    {
        {
            YFileStream file(path, YFileStream::kWrite | YFileStream::kCreate);
            file.Write(text.data(), static_cast<int64_t>(text.size()));
            file.Close();
        }
        YFFTWisdom::ForgetLoadForTesting();
        EXPECT_NO_THROW(YFFTWisdom::LoadOnce());
        YFFT fft;
        EXPECT_NO_THROW(fft.SetSize(256));
    }
}

// A measurement that runs out of time leaves no wisdom to plan from: the size is recorded as
// reached, planned by the estimate from then on (also in the process that measured it), and the
// record goes into the file for later processes.
TEST(YFFTWisdomTest, APlanThatReachedTheTimeLimitIsRecordedAndNotMeasuredAgain)
{
    constexpr int32_t kSize = 1 << 19;
    // The file an earlier run saved may have recorded the size already.
    YFFTWisdom::LoadOnce();
    platform::ForgetReachedRealFftSizesForTesting();
    const uint64_t before = platform::GetMeasuredRealFftPlanCount();
    platform::SetRealFftPlanningSecondsForTesting(1e-9);
    YFFTDouble first;
    first.SetSize(kSize);
    platform::SetRealFftPlanningSecondsForTesting(0.0);
    if (platform::GetMeasuredRealFftPlanCount() == before)
        GTEST_SKIP() << "the process's wisdom holds a complete measurement of the size";
    EXPECT_TRUE(platform::IsRealFftSizeReached(kSize, true));
    EXPECT_FALSE(platform::IsRealFftSizeReached(kSize, false));

    // Planned again without a measurement, and it transforms.
    const uint64_t measured = platform::GetMeasuredRealFftPlanCount();
    YFFTDouble second(true);
    second.SetSize(kSize);
    EXPECT_EQ(platform::GetMeasuredRealFftPlanCount(), measured);
    std::vector<double> signal(size_t(kSize), 0.0);
    signal[3] = 1.0;
    second.Forward(signal.data());
    second.Inverse(signal.data());
    EXPECT_NEAR(signal[3], 1.0, 1e-9);
    EXPECT_NEAR(signal[4], 0.0, 1e-9);

    // The file's text lists it, and a listed size is read back.
    const std::string text = YFFTWisdom::Compose();
    EXPECT_NE(text.find("\nreached "), std::string::npos);
    EXPECT_NE(text.find("\ndouble 524288\n"), std::string::npos);
    YString problem;
    EXPECT_TRUE(YFFTWisdom::Import(text, problem)) << Plain(problem);
    const std::string body = text.substr(0, text.find("reached "));
    EXPECT_TRUE(YFFTWisdom::Import(YFFTWisdom::Seal(body + "reached 17\nfloat 1073741824\n"), problem));
    EXPECT_TRUE(platform::IsRealFftSizeReached(1 << 30, false));
    for (const char* damaged : {"reached 4\nabc\n", "reached 10\nfloat 1000\n", "reached 9\nfloat 64"})
    {
        SCOPED_TRACE(damaged);
        EXPECT_FALSE(YFFTWisdom::Import(YFFTWisdom::Seal(body + damaged), problem));
        EXPECT_EQ(problem, YString("it is damaged."));
    }
}

// A plan needed at once comes from FFTW's estimate and transforms like a measured one.
TEST(YFFTWisdomTest, EstimatedPlansTransformAlike)
{
    YFFT estimated(true);
    estimated.SetSize(64, platform::RealFftPlanning::kEstimated);
    YFFT measured(true);
    measured.SetSize(64);
    float a[64];
    float b[64];
    for (int32_t i = 0; i < 64; ++i)
        a[i] = b[i] = static_cast<float>((i * 37) % 11) - 5.0f;
    estimated.Forward(a);
    measured.Forward(b);
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_NEAR(a[i], b[i], 1e-4f) << i;
    estimated.Inverse(a);
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_NEAR(a[i], static_cast<float>((i * 37) % 11) - 5.0f, 1e-5f) << i;
}

} // namespace
} // namespace corvale
