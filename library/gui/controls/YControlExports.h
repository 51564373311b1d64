#pragma once

#include "core/strings/YString.h"

namespace corvale
{

// The name joined to the framework's private temporary folder (created on request).
YString GetTempFilePath(const YString& name);

} // namespace corvale
