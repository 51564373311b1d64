#pragma once

#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

class YStringArray;

// Opens files, folders, programs and web or mail addresses for the user: the editor's help,
// support and version-check pages, its support e-mail and the presets folder, and the file
// selection's web links. All static; callable from any thread (a waiting call blocks its thread
// until the started program ends). Nothing goes through a command shell: a program gets its
// arguments one by one, and everything else is handed to the desktop's opener.
class YShellExecute
{
public:
    YShellExecute() = delete;

    // Opens the target. Unless shellOnly is set it is first started as a program (looked up along
    // PATH when it names no folder) with the parameters as its arguments; when that cannot start,
    // as for a document, a folder or an address, the desktop's opener gets the target and the
    // parameters. A working folder applies to the started process only. Answers the exit code
    // when waiting, otherwise the started program's process id, or 0 when the opener took the
    // target. Raises "Could not execute file "{0}"." when nothing could be started; when the
    // desktop's opener was to open the target, followed by "The desktop's opener "xdg-open"
    // could not be started."; then one blank and the system's error text when there is one.
    static int32_t Execute(const YString& target, const YStringArray* parameters, const YString& workingFolder,
                           bool wait, bool shellOnly);

    // Opens a web address in the user's browser. Only "http:", "https:" and "mailto:" addresses
    // are opened, and only through the desktop's opener; an empty or any other text starts
    // nothing. Never raises; a failure is swallowed.
    static void ExecuteWWW(const YString& address);

    // Opens a new e-mail to the address in the user's mail program, with the subject when it is
    // not empty. Both are percent-encoded into the "mailto:" address, so neither can add header
    // fields of its own. Never raises; a failure is swallowed.
    static void ExecuteMail(const YString& address, const YString& subject);

    // The text's UTF-8 bytes, each byte other than a letter, a digit, "-", ".", "_" and "~" written
    // as "%" and two upper-case hexadecimal digits: safe as one path segment or query value of an
    // address ("/", "?", "#", "&" and blanks cannot change the address around it).
    static YString PercentEncode(const YString& text);
    // The "mailto:" address that ExecuteMail opens.
    static YString BuildMailAddress(const YString& address, const YString& subject);
    // True for the addresses ExecuteWWW opens: the scheme before the first ":" is "http",
    // "https" or "mailto" in any letter case.
    static bool IsWebAddress(const YString& address);
};

} // namespace corvale
