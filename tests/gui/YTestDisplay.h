#pragma once

#include "platform/x11/XDisplay.h"

#include <string>

namespace corvale::test
{

// Opens the test run's X connection once and keeps it to the end: Mesa keeps a few blocks of its
// driver for good whenever the last connection closes, and the private Xvfb resets when its last
// client leaves. Answers whether the display could be opened, with the reason when not.
inline bool KeepTestDisplay(std::string& reason)
{
    static const bool open = platform::AcquireDisplay(&reason);
    return open;
}

} // namespace corvale::test
