/*
 * Copies text and XML documents to the system clipboard and reads them back, turning failure
 * statuses of the platform calls into exceptions. Text leaves as zero-terminated UTF-16 and comes
 * back with its line ends unified and most control characters removed. Documents take the same
 * text path, so a pasted one has been through that clean-up before it is parsed.
 */
#include "gui/controls/YClipboard.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "io/xml/YXMLWriter.h"
#include "platform/TextConversion.h"
#include "platform/x11/XClipboard.h"

#include <cstring>
#include <vector>

namespace corvale
{

namespace
{

// The X selection reports no system error of its own: whatever the last error of the thread is,
// it belongs to an earlier call (a poll that found nothing, say) and would only mislead.
[[noreturn]] void RaiseClipboardError(const char* message)
{
    throw YException(YString(YString::Literal(message)), kErrorGeneral);
}

// Any format other than kClipboardText counts as Unicode.
platform::ClipboardFormat PlatformFormat(int32_t format)
{
    return format == kClipboardText ? platform::ClipboardFormat::Latin1 : platform::ClipboardFormat::Unicode;
}

void RaiseForStatus(platform::ClipboardStatus status)
{
    if (status == platform::ClipboardStatus::AccessFailed)
        RaiseClipboardError("Error accessing system clipboard.");
    if (status == platform::ClipboardStatus::NoData)
        RaiseClipboardError("No data present in clipboard.");
}

} // namespace

// Empties the caller's buffer even when there is nothing to send; a buffer of size 0 leaves the
// clipboard as it was.
void SetClipboardText(int32_t format, YBuffer&& buffer)
{
    YBuffer taken(std::move(buffer));
    if (taken.GetSize() <= 0)
        return;
    std::vector<uint8_t> bytes(taken.GetData(), taken.GetData() + taken.GetSize());
    taken.Clear();
    RaiseForStatus(platform::SetClipboardData(PlatformFormat(format), bytes));
}

void GetClipboardBytes(int32_t format, YBuffer& buffer)
{
    std::vector<uint8_t> bytes;
    RaiseForStatus(platform::GetClipboardData(PlatformFormat(format), bytes));
    // Reached only after a successful read, so a failure leaves the caller's buffer unchanged.
    buffer.Resize(int64_t(bytes.size()));
    if (!bytes.empty())
        std::memcpy(buffer.GetData(), bytes.data(), bytes.size());
}

void CopyTextToClipboard(const YString& text)
{
    const std::u16string units = text.ToU16String();
    // One extra unit holds the terminator: "ab" takes (2 + 1) * 2 = 6 bytes, the last two zero.
    // Empty text still gives 2 bytes, so it passes the size check in SetClipboardText and replaces
    // the clipboard's content.
    YBuffer buffer(int64_t(units.size() + 1) * 2);
    std::memcpy(buffer.GetData(), units.data(), units.size() * 2);
    buffer.GetData()[units.size() * 2] = 0;
    buffer.GetData()[units.size() * 2 + 1] = 0;
    SetClipboardText(kClipboardUnicodeText, std::move(buffer));
}

YString GetClipboardText()
{
    std::u16string raw;
    YBuffer buffer;
    try
    {
        GetClipboardBytes(kClipboardUnicodeText, buffer);
        // An odd last byte is dropped: 7 bytes give 3 units.
        const int64_t units = buffer.GetSize() / 2;
        raw.resize(size_t(units));
        if (units > 0)
            std::memcpy(raw.data(), buffer.GetData(), size_t(units) * 2);
        const size_t end = raw.find(u'\0');
        if (end != std::u16string::npos)
            raw.resize(end);
    }
    catch (const YException&)
    {
        // Any failure of the Unicode read leads here. This second read is outside the try block,
        // so its own exception reaches the caller.
        GetClipboardBytes(kClipboardText, buffer);
        raw.clear();
        for (int64_t i = 0; i < buffer.GetSize(); ++i)
        {
            if (buffer.GetData()[i] == 0)
                break;
            raw.push_back(char16_t(buffer.GetData()[i]));
        }
    }
    // "a\r\nb\rc" becomes "a\nb\nc"; of the other control characters below 32 only the tab stays.
    std::u16string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
    {
        const char16_t unit = raw[i];
        if (unit == u'\r')
        {
            // A CR LF pair gives one line feed.
            if (i + 1 < raw.size() && raw[i + 1] == u'\n')
                ++i;
            text.push_back(u'\n');
        }
        else if (unit >= 1 && unit <= 31 && unit != u'\t' && unit != u'\n')
            continue;
        else
            text.push_back(unit);
    }
    return YString(text.c_str());
}

void CopyDocumentToClipboard(const YXMLNode& document, bool binary)
{
    if (binary)
    {
        CopyTextToClipboard(YXMLNode::SaveToText(document));
        return;
    }
    YMemoryStream stream;
    WriteXML(document, stream, false);
    // The explicit length matters, as the stream's bytes need no terminator.
    const std::string_view utf8(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
    CopyTextToClipboard(YString(platform::Utf8ToUtf16(utf8).c_str()));
}

void PasteDocumentFromClipboard(YXMLNode& document)
{
    const YString text = GetClipboardText();
    // Text made up only of dropped control characters also ends here and resets the document,
    // whereas a failed clipboard read throws earlier and leaves it untouched.
    if (text.IsEmpty())
    {
        document.Reset();
        document.SetName(YString().GetRef());
        return;
    }
    const std::string utf8 = platform::Utf16ToUtf8(text.ToU16String());
    YMemoryStream stream;
    stream.Write(utf8.data(), int64_t(utf8.size()));
    // Back to the start after writing, so that the loader reads from the first byte.
    stream.Seek(0, 0);
    // The loader keeps its size limits and leaves the document as it was on a failure.
    YXMLNode::LoadFromStream(document, stream);
}

} // namespace corvale
