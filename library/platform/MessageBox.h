#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace corvale::platform
{

// Where warning message boxes without an owner window end up. The default sink writes the text to
// stderr; tests and the GUI layer replace it. Callable from any thread; the sink itself decides
// whether it blocks.
using MessageBoxSink = std::function<void(const std::string& utf8Text)>;

// Installs a sink and returns the previous one. An empty function restores the stderr sink.
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink);

// Shows a warning box with the given text and returns when the user (or the sink) closed it. The
// text is converted to UTF-8 for the sink; unpaired surrogates become U+FFFD.
void ShowWarningMessageBox(std::u16string_view text);

} // namespace corvale::platform
