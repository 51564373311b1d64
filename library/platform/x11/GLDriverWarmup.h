#pragma once

#include <cstdint>

namespace corvale::platform
{

// The first OpenGL set-up of a process loads the driver: Mesa's GLX vendor library, its DRI driver
// and the LLVM that the driver links, well over a hundred megabytes of code relocated at load. The
// warm-up loads the same files on a worker thread ahead of the first window, so that the driver's
// own load in the GUI thread finds them in place (a load the GUI thread starts meanwhile waits in
// the system's loader for the worker's). It holds them until it is stopped; the driver keeps its
// own references while a context lives. Only the loading runs on the worker: no X connection, no
// GL call. A file that is not there is skipped.

// Any thread: starts the worker unless one was started and not stopped yet; nothing without a
// display named in DISPLAY.
void StartGLDriverWarmup() noexcept;
// Any thread: waits for the worker and gives the loaded files back; no thread and no reference of
// the warm-up is left. Harmless when none was started. A warm-up never stopped is stopped when
// the object unloads.
void StopGLDriverWarmup() noexcept;
// Waits for the worker to have finished loading (nothing when none runs) and joins it. The GUI
// thread calls it before its first GLX call: the system loader would make that call wait for
// the worker's load anyway, but only the join orders what the driver's loading wrote (its
// initialisers ran on the worker) before the driver's use in a way a race checker sees.
void WaitForGLDriverWarmup() noexcept;
// How many files the warm-up holds right now (after WaitForGLDriverWarmup: all it could load).
int32_t GetGLDriverWarmupLibraryCount() noexcept;

} // namespace corvale::platform
