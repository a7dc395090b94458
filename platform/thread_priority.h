#pragma once
// Work a thread does ahead of need (reading the last folder while the window
// opens) gives way to the user-interface thread, which it would otherwise
// hold up on a machine with few processors.

namespace platform {

// Lowers the calling thread's priority for the rest of its life; threads it
// starts get the same. Best effort: nothing changes where it is not allowed.
void LowerThisThreadPriority();

}  // namespace platform
