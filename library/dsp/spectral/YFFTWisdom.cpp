#include "dsp/spectral/YFFTWisdom.h"

#include "core/YErrorReporting.h"
#include "core/strings/YFormatter.h"
#include "core/threads/YProcessorInfo.h"
#include "io/files/YFile.h"
#include "io/streams/YFileStream.h"
#include "module/YDataFolders.h"
#include "platform/ProcessorId.h"
#include "platform/signalkit/RealFft.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

namespace corvale
{

namespace
{

constexpr const char* kFirstLine = "Quenfold FFT wisdom 2\n";
// The last line: "check " and the sixteen hexadecimal digits of the text before it.
constexpr const char* kCheckLabel = "check ";
constexpr size_t kCheckLineLength = 6 + 16 + 1;
// Wisdom files are small (a few kilobytes); anything far larger is not one.
constexpr int64_t kLargestFile = 4 * 1024 * 1024;

struct WisdomFileState
{
    std::mutex lock;
    bool loaded = false;
    // The measured-plan count the file reflects.
    uint64_t savedPlans = 0;
};

WisdomFileState& FileState()
{
    static WisdomFileState state;
    return state;
}

// The processor the measurements hold for: vendor, family, model and stepping, and the
// instruction-set level the kernels run at.
std::string ProcessorSignature()
{
    const platform::ProcessorIdRegisters vendor = platform::ReadProcessorId(0, 0);
    const platform::ProcessorIdRegisters model = platform::ReadProcessorId(1, 0);
    char name[13] = {};
    std::memcpy(name, &vendor.ebx, 4);
    std::memcpy(name + 4, &vendor.edx, 4);
    std::memcpy(name + 8, &vendor.ecx, 4);
    return std::string(name) + " " + std::to_string(model.eax) + " level " + std::to_string(GetInstructionSetLevel());
}

std::string Header()
{
    return std::string(kFirstLine) + "fftw " + platform::GetRealFftVersion() + "\nprocessor " + ProcessorSignature() +
           "\n";
}

// Reads "<name> <byte count>\n" and that many bytes at position; false when the text does not
// hold them.
bool ReadSection(const std::string& text, size_t& position, const char* name, std::string& section)
{
    const std::string label = std::string(name) + " ";
    if (text.compare(position, label.size(), label) != 0)
        return false;
    const size_t end = text.find('\n', position);
    if (end == std::string::npos)
        return false;
    const std::string digits = text.substr(position + label.size(), end - position - label.size());
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const size_t length = std::stoul(digits);
    if (length > text.size() - end - 1)
        return false;
    section = text.substr(end + 1, length);
    position = end + 1 + length;
    return true;
}

// FNV-1a (64 bits) of the text: FFTW's wisdom reader stops the process on some damaged entries
// instead of refusing them, so only a text that is exactly what a save wrote reaches it.
std::string WisdomCheck(const std::string& text, size_t length)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < length; ++i)
    {
        hash ^= static_cast<unsigned char>(text[i]);
        hash *= 0x100000001B3ull;
    }
    static const char digits[] = "0123456789abcdef";
    std::string check(16, '0');
    for (int32_t i = 15; i >= 0; --i, hash >>= 4)
        check[size_t(i)] = digits[hash & 15];
    return check;
}

YString WisdomPath()
{
    return YDataFolders::Process()->GetDataPath_File_User(YString(), YString(YFFTWisdom::kFileName), false);
}

void LogProblem(const YString& path, const YString& problem)
{
    LogMessage(YFormatter("Ignored the FFT wisdom file \"{0}\": {1}").AddString(path).AddString(problem).GetResult());
}

} // namespace

std::string YFFTWisdom::Compose()
{
    std::string floatWisdom;
    std::string doubleWisdom;
    platform::ExportRealFftWisdom(floatWisdom, doubleWisdom);
    const std::string reached = platform::ExportReachedRealFftSizes();
    std::string body = Header() + "float " + std::to_string(floatWisdom.size()) + "\n" + floatWisdom + "double " +
                       std::to_string(doubleWisdom.size()) + "\n" + doubleWisdom;
    if (!reached.empty())
        body += "reached " + std::to_string(reached.size()) + "\n" + reached;
    return Seal(body);
}

std::string YFFTWisdom::Seal(const std::string& body)
{
    return body + kCheckLabel + WisdomCheck(body, body.size()) + "\n";
}

bool YFFTWisdom::Import(const std::string& text, YString& problem)
{
    if (int64_t(text.size()) > kLargestFile)
    {
        problem = "it is too large to be an FFT wisdom file.";
        return false;
    }
    if (text.compare(0, std::strlen(kFirstLine), kFirstLine) != 0)
    {
        problem = "it is not an FFT wisdom file.";
        return false;
    }
    const std::string header = Header();
    if (text.compare(0, header.size(), header) != 0)
    {
        problem = "it was measured with another FFTW version or on another processor.";
        return false;
    }
    // The check line first: a text that is not exactly what a save wrote never reaches FFTW.
    const size_t bodyLength = text.size() >= header.size() + kCheckLineLength ? text.size() - kCheckLineLength : 0;
    if (bodyLength == 0 || text.compare(bodyLength, std::strlen(kCheckLabel), kCheckLabel) != 0 ||
        text.back() != '\n' ||
        text.compare(bodyLength + std::strlen(kCheckLabel), 16, WisdomCheck(text, bodyLength)) != 0)
    {
        problem = "it is damaged.";
        return false;
    }
    const std::string body = text.substr(0, bodyLength);
    size_t position = header.size();
    std::string floatWisdom;
    std::string doubleWisdom;
    // The sizes whose measurement reached the time limit follow when there are any. Their record
    // is taken first: it is all or nothing, and a size recorded without its wisdom is only planned
    // by the estimate.
    std::string reached;
    if (!ReadSection(body, position, "float", floatWisdom) || !ReadSection(body, position, "double", doubleWisdom) ||
        (position != body.size() && !ReadSection(body, position, "reached", reached)) || position != body.size() ||
        !platform::ImportReachedRealFftSizes(reached) || !platform::ImportRealFftWisdom(floatWisdom, doubleWisdom))
    {
        problem = "it is damaged.";
        return false;
    }
    return true;
}

void YFFTWisdom::LoadOnce() noexcept
{
    WisdomFileState& state = FileState();
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.loaded)
        return;
    state.loaded = true;
    state.savedPlans = platform::GetMeasuredRealFftPlanCount();
    YString path;
    try
    {
        path = WisdomPath();
        if (path.IsEmpty() || !YFile::IsFile(path))
            return;
        YString problem;
        if (!Import(YFileStream::ReadAllBytes(path, kLargestFile), problem))
            LogProblem(path, problem);
    }
    catch (const YException& exception)
    {
        LogProblem(path, exception.GetMessage());
    }
    catch (...)
    {
        LogProblem(path, YString("it could not be read."));
    }
}

void YFFTWisdom::SaveIfChanged() noexcept
{
    WisdomFileState& state = FileState();
    std::lock_guard<std::mutex> hold(state.lock);
    const uint64_t measured = platform::GetMeasuredRealFftPlanCount();
    if (measured == state.savedPlans)
        return;
    state.savedPlans = measured;
    YString path;
    try
    {
        path = WisdomPath();
        if (path.IsEmpty())
            return;
        const std::string text = Compose();
        YFileStream stream(path, YFileStream::kWrite | YFileStream::kCreate);
        stream.Write(text.data(), static_cast<int64_t>(text.size()));
        stream.Close();
    }
    catch (const YException& exception)
    {
        LogMessage(YFormatter("Could not save the FFT wisdom file \"{0}\": {1}")
                       .AddString(path)
                       .AddString(exception.GetMessage())
                       .GetResult());
    }
    catch (...)
    {
        LogMessage(YFormatter("Could not save the FFT wisdom file \"{0}\".").AddString(path).GetResult());
    }
}

void YFFTWisdom::ForgetLoadForTesting() noexcept
{
    WisdomFileState& state = FileState();
    std::lock_guard<std::mutex> hold(state.lock);
    state.loaded = false;
}

} // namespace corvale
