/*
 * Decodes three kinds of raw window input: a state mask into modifier flags, presses, moves and
 * releases into double clicks, and a dropped URI list into paths. The three are independent. Only
 * the double-click detector keeps state between calls, and it needs its events in the order they
 * happened.
 */
#include "gui/windows/YWindowInput.h"

#include "core/strings/YBuffer.h"
#include "gui/windows/YControlEvent.h"

#include <cstdlib>
#include <string>

namespace corvale
{

namespace
{

int32_t WindowInputHexDigit(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The prefix must be lower case, since only the text is folded, and only its ASCII letters.
bool WindowInputStartsWith(std::string_view text, std::string_view prefix) noexcept
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        const char c = text[i];
        const char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        if (lower != prefix[i])
            return false;
    }
    return true;
}

// The path of one URI-list entry, or false when the entry names no local absolute path.
bool WindowInputPathOfUri(std::string_view uri, std::string& path)
{
    if (!WindowInputStartsWith(uri, "file:"))
        return false;
    std::string_view rest = uri.substr(5);
    if (rest.size() >= 2 && rest[0] == '/' && rest[1] == '/')
    {
        // "file://host/path": only the local host.
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        if (slash == std::string_view::npos)
            return false;
        const std::string_view host = rest.substr(0, slash);
        // The length check turns the prefix test into a whole match, so "localhost2" is refused.
        if (!host.empty() && (host.size() != 9 || !WindowInputStartsWith(host, "localhost")))
            return false;
        rest.remove_prefix(slash);
    }
    if (rest.empty() || rest[0] != '/')
        return false;
    path.clear();
    for (size_t i = 0; i < rest.size(); ++i)
    {
        char c = rest[i];
        // Both digits must lie within the text: "%41" gives 4 * 16 + 1 = 65, an 'A', while "%zz"
        // or a final "%4" stays as written. Escapes are decoded once, so "%2541" gives "%41".
        if (c == '%' && i + 2 < rest.size())
        {
            const int32_t high = WindowInputHexDigit(rest[i + 1]);
            const int32_t low = WindowInputHexDigit(rest[i + 2]);
            if (high >= 0 && low >= 0)
            {
                c = char(high * 16 + low);
                i += 2;
            }
        }
        if (c == 0)
            return false;
        path.push_back(c);
    }
    return true;
}

} // namespace

uint8_t ModifiersOfState(uint32_t state) noexcept
{
    // Bits other than the six tested are dropped; 0x105 gives the left button, Control and Shift.
    uint8_t flags = 0;
    if ((state & 0x100) != 0)
        flags |= YControlEvent::kLeftButton;
    if ((state & 0x200) != 0)
        flags |= YControlEvent::kMiddleButton;
    if ((state & 0x400) != 0)
        flags |= YControlEvent::kRightButton;
    if ((state & 0x4) != 0)
        flags |= YControlEvent::kControlKey;
    if ((state & 0x8) != 0)
        flags |= YControlEvent::kAltKey;
    if ((state & 0x1) != 0)
        flags |= YControlEvent::kShiftKey;
    return flags;
}

bool YDoubleClickDetector::Press(int32_t button, int32_t x, int32_t y, uint32_t milliseconds) noexcept
{
    // The unsigned subtraction survives a wrap of the clock: 0x10 after 0xFFFFFFF0 is 32 ms.
    // Button 0 stands for no press, so real buttons need other numbers.
    const bool isDouble = lastButton == button && uint32_t(milliseconds - lastMilliseconds) <= kIntervalMilliseconds &&
                          std::abs(int64_t(x) - lastX) <= kDistance && std::abs(int64_t(y) - lastY) <= kDistance;
    if (isDouble)
    {
        // Forgetting the pair keeps a third quick press from making another double click.
        Reset();
        return true;
    }
    lastButton = button;
    lastX = x;
    lastY = y;
    lastMilliseconds = milliseconds;
    held = true;
    pointerX = x;
    pointerY = y;
    wayX = 0;
    wayY = 0;
    return false;
}

void YDoubleClickDetector::Release(int32_t button, int32_t x, int32_t y) noexcept
{
    if (button != lastButton)
    {
        Reset();
        return;
    }
    // The last stretch counts too, and Move adds it only while held is still true.
    Move(x, y);
    held = false;
}

void YDoubleClickDetector::Move(int32_t x, int32_t y) noexcept
{
    if (!held)
        return;
    // The steps are summed with their signs: 3 pixels right, a warp back and 3 more right make 6
    // and break the pair, while 3 right and 3 left make 0.
    wayX += int64_t(x) - pointerX;
    wayY += int64_t(y) - pointerY;
    pointerX = x;
    pointerY = y;
    if (std::abs(wayX) > kDistance || std::abs(wayY) > kDistance)
        Reset();
}

void YDoubleClickDetector::Warped(int32_t x, int32_t y) noexcept
{
    pointerX = x;
    pointerY = y;
}

YStringArray DecodeDroppedUriList(std::string_view list)
{
    YStringArray paths;
    std::string path;
    size_t start = 0;
    while (start < list.size())
    {
        size_t end = list.find('\n', start);
        if (end == std::string_view::npos)
            end = list.size();
        std::string_view line = list.substr(start, end - start);
        // After a last line without a line feed this lies past the end, which stops the loop.
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        if (WindowInputPathOfUri(line, path))
            paths.Add(DecodeUTF8(path.data(), int64_t(path.size())));
    }
    return paths;
}

} // namespace corvale
