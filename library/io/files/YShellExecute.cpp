#include "io/files/YShellExecute.h"

#include "core/strings/YBuffer.h"
#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "core/strings/YStringArray.h"
#include "platform/LastError.h"
#include "platform/ShellLauncher.h"
#include "platform/TextConversion.h"

#include <cerrno>
#include <string>
#include <vector>

namespace corvale
{
namespace
{

constexpr const char* kExecuteFailedMessage = "Could not execute file \"{0}\".";
// What follows when the desktop's opener itself could not be started: the system's error is the
// opener's, not the target's, which may well exist.
constexpr const char* kOpenerFailedMessage = "The desktop's opener \"{0}\" could not be started.";

void AppendErrorText(YString& message, int errorCode)
{
    const std::string errorText = platform::GetErrorText(errorCode);
    if (!errorText.empty())
    {
        message.Append(u' ');
        message.Append(std::u16string_view(platform::Utf8ToUtf16(errorText)));
    }
}

[[noreturn]] void RaiseExecuteFailed(const YString& target, int errorCode)
{
    YString message = YFormatter(kExecuteFailedMessage).AddString(target).GetResult();
    AppendErrorText(message, errorCode);
    throw YException(message, kErrorGeneral);
}

// The opener could not run: the message names the target it was to open and the opener.
[[noreturn]] void RaiseOpenerFailed(const YString& target, int errorCode)
{
    YString message = YFormatter(kExecuteFailedMessage).AddString(target).GetResult();
    message.Append(u' ');
    message.Append(YFormatter(kOpenerFailedMessage).AddString(YString(platform::kDesktopOpener)).GetResult().GetRef());
    AppendErrorText(message, errorCode);
    throw YException(message, kErrorGeneral);
}

bool IsUnreserved(uint8_t byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// The characters besides the unreserved ones that may stand unencoded in the recipient of a
// "mailto:" address; "?", "&", "=", "#" and "%" are not among them.
bool IsAddressDelimiter(uint8_t byte)
{
    switch (byte)
    {
    case '!': case '$': case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case ':': case '@':
        return true;
    default:
        return false;
    }
}

// Appends the text's UTF-8 bytes, each one that is not allowed as it is written as "%" and two
// upper-case hexadecimal digits.
void AppendPercentEncoded(YString& out, const YString& text, bool keepAddressDelimiters)
{
    static const char kHexDigits[] = "0123456789ABCDEF";
    const YBuffer bytes = EncodeUTF8(text, false);
    for (int64_t i = 0; i < bytes.GetSize(); ++i)
    {
        const uint8_t byte = bytes.GetData()[i];
        if (IsUnreserved(byte) || (keepAddressDelimiters && IsAddressDelimiter(byte)))
        {
            out.Append(static_cast<char16_t>(byte));
            continue;
        }
        out.Append(u'%');
        out.Append(static_cast<char16_t>(kHexDigits[byte >> 4]));
        out.Append(static_cast<char16_t>(kHexDigits[byte & 15]));
    }
}

std::vector<std::u16string> ToArguments(const YStringArray* parameters)
{
    std::vector<std::u16string> arguments;
    if (parameters == nullptr)
        return arguments;
    arguments.reserve(static_cast<size_t>(parameters->Count()));
    for (int32_t i = 0; i < parameters->Count(); ++i)
        arguments.push_back((*parameters)[i].ToU16String());
    return arguments;
}

// Hands an address to the desktop's opener without waiting; raises when the opener cannot start.
void OpenAddress(const YString& address)
{
    const platform::LaunchResult result = platform::OpenWithDesktop(address.ToU16String(), {}, u"", false);
    if (!result.started)
        RaiseOpenerFailed(address, result.errorCode);
}

} // namespace

int32_t YShellExecute::Execute(const YString& target, const YStringArray* parameters, const YString& workingFolder,
                               bool wait, bool shellOnly)
{
    // Neither a program nor the opener can do anything with an empty target; starting the
    // opener anyway would only report success for nothing.
    if (target.IsEmpty())
        RaiseExecuteFailed(target, ENOENT);

    const std::u16string targetText = target.ToU16String();
    const std::u16string folderText = workingFolder.ToU16String();
    const std::vector<std::u16string> arguments = ToArguments(parameters);

    if (!shellOnly)
    {
        // A target that is no program (a document, a folder, an address) fails to start and goes
        // on to the opener.
        const platform::LaunchResult program = platform::StartProgram(targetText, arguments, folderText, wait);
        if (program.started)
            return static_cast<int32_t>(program.value);
    }

    const platform::LaunchResult opened = platform::OpenWithDesktop(targetText, arguments, folderText, wait);
    if (!opened.started)
        RaiseOpenerFailed(target, opened.errorCode);
    return wait ? static_cast<int32_t>(opened.value) : 0;
}

bool YShellExecute::IsWebAddress(const YString& address)
{
    static const char* const kSchemes[] = {"http", "https", "mailto"};
    int32_t colon = 0;
    while (colon < address.GetLength() && address[colon] != u':')
        ++colon;
    if (colon == address.GetLength())
        return false;
    for (const char* scheme : kSchemes)
    {
        int32_t i = 0;
        while (i < colon && scheme[i] != 0)
        {
            char16_t unit = address[i];
            if (unit >= u'A' && unit <= u'Z')
                unit = static_cast<char16_t>(unit - u'A' + u'a');
            if (unit != static_cast<char16_t>(scheme[i]))
                break;
            ++i;
        }
        if (i == colon && scheme[i] == 0)
            return true;
    }
    return false;
}

YString YShellExecute::PercentEncode(const YString& text)
{
    YString encoded;
    AppendPercentEncoded(encoded, text, false);
    return encoded;
}

YString YShellExecute::BuildMailAddress(const YString& address, const YString& subject)
{
    YString text("mailto:");
    AppendPercentEncoded(text, address, true);
    if (!subject.IsEmpty())
    {
        text.Append("?subject=");
        AppendPercentEncoded(text, subject, false);
    }
    return text;
}

void YShellExecute::ExecuteWWW(const YString& address)
{
    GuardedCall("YFile::ExecuteWWW", [&] {
        // The address may come from outside (a product file, a server's answer): anything but a
        // web or mail address could name a program or a file to run.
        if (address.IsEmpty() || !IsWebAddress(address))
            return;
        OpenAddress(address);
    });
}

void YShellExecute::ExecuteMail(const YString& address, const YString& subject)
{
    GuardedCall("YFile::ExecuteMail", [&] { OpenAddress(BuildMailAddress(address, subject)); });
}

} // namespace corvale
