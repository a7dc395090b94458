#pragma once
// Letting go of a replaced file without making the user wait for it.

namespace platform {

// Closes the descriptor a quarter of a second later on a background thread.
// The last close of a file that was replaced or deleted makes the kernel drop
// its cached pages, milliseconds for a photo; done later, it neither delays
// the save nor slows the writes that follow it. When many are waiting
// already, the descriptor is closed at once, so that none pile up.
void CloseLater(int fd);

}  // namespace platform
