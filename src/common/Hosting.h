// Whether a screen-saver host runs the show in its own window, and what it left to the saver.
#pragma once

namespace vunt {

// Lifetime: the whole process; set by the backend from the command line before the saver starts.
// A hosted run leaves input, locking and boxes to the host: no exit by key or mouse, no password
// prompt, no message boxes, no countdown blank, and sound only when asked for.
struct HostingState {
    bool Hosted = false; // drawn into a host's window (-root, -window-id, XSCREENSAVER_WINDOW)
    bool Sound = false;  // --sound: the key click and the music play in a hosted run
};
extern HostingState Hosting;
void ResetHosting();

} // namespace vunt
