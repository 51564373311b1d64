#pragma once

#include "core/threads/YCriticalSection.h"

namespace corvale
{

// The process-wide critical section around event subscriptions, pending event payloads and event
// queues: the innermost lock of the framework (nothing is called back while it is held). It works
// only while the shared resources are loaded; outside that time entering and leaving do nothing.
// Enter and leave from any thread, always in pairs on the same thread.

// The section itself, for the shared resources that own its active time.
YCriticalSection& GetGlobalCriticalSection();

// Switched on at the end of the shared resources' load and off at the start of their release.
void SetGlobalCriticalSectionActive(bool active);
bool IsGlobalCriticalSectionActive();

// Enters the section while it is active; otherwise does nothing.
void EnterGlobalCriticalSection();

// Enters the section only when that needs no waiting: answers false, holding nothing, when another
// thread holds it; true otherwise (also while inactive). A true answer is paired with a leave.
bool TryEnterGlobalCriticalSection();

// Leaves the section when the calling thread's matching enter really entered it. A thread that
// entered just before the section was switched off still leaves it, and one whose enter did
// nothing does not leave a section it never held.
void LeaveGlobalCriticalSection();

} // namespace corvale
