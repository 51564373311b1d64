#pragma once

#include "core/strings/YString.h"

#include <string>

namespace corvale
{

// The process's FFT wisdom (the plans FFTW measured) kept in "FFTWisdom.txt" in the user's data
// folder, so that a size measured in one session is planned at once in the next. YRealFFT::SetSize
// loads the file before its first measured plan and saves it after it measured a new one. The file
// records FFTW's version and the processor; a file of another version or processor, or a damaged
// one, is ignored with a log line and replaced at the next save. Its last line is a check of the
// text before it: FFTW's own reader stops the process on some damaged entries rather than
// refusing them, so a text reaches it only when it is exactly what a save wrote. Set-up path, any thread: the
// calls serialise among themselves.
class YFFTWisdom
{
public:
    static constexpr const char* kFileName = "FFTWisdom.txt";

    // Imports the file once per process; later calls do nothing. Never throws.
    static void LoadOnce() noexcept;
    // Writes the process's wisdom to the file when plans were measured since the last load or
    // save. Failures are logged, never thrown.
    static void SaveIfChanged() noexcept;

    // The file's text for the process's wisdom now.
    static std::string Compose();
    // The text a save writes for a body: the body followed by its check line.
    static std::string Seal(const std::string& body);
    // Imports a file's text; false (nothing imported, the wisdom and the plans in use as they
    // were) for a foreign, damaged or far too large text (above 4 MiB), with the reason in problem.
    static bool Import(const std::string& text, YString& problem);

    // Lets the next LoadOnce read the file again; for tests that change the data folder.
    static void ForgetLoadForTesting() noexcept;
};

} // namespace corvale
