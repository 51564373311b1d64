#pragma once

namespace corvale
{

// The framework's start-up and shut-down run inside the construction and destruction of a
// YModule (YFrameworkStartup.cpp), under the module-map lock.

// Lets the signal-processing kit choose its code for the processor: the instruction-set level
// that the vector kernels pick their bodies by is detected, then the kit's own set-up runs. Called
// before the first module of the process is created and by every module's start-up.
void InitializeSignalProcessingKit();

// The sockets version the start-up asks for.
inline constexpr int kSocketsMajorVersion = 2;
inline constexpr int kSocketsMinorVersion = 2;

} // namespace corvale
