#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace corvale::platform
{

// Where warning message boxes without an owner window end up. The default sink shows nothing and
// writes nothing (a plug-in prints nothing in its host's process; the framework hands every
// message to its log first); tests and the GUI layer replace it. Callable from any thread; the
// sink itself decides whether it blocks.
using MessageBoxSink = std::function<void(const std::string& utf8Text)>;

// Installs a sink and returns the previous one. An empty function restores the default sink.
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink);

// Shows a warning box with the given text and returns when the user (or the sink) closed it. The
// text is converted to UTF-8 for the sink; unpaired surrogates become U+FFFD.
void ShowWarningMessageBox(std::u16string_view text);

} // namespace corvale::platform
