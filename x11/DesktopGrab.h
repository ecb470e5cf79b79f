// The desktop under the framework: its helper program puts a picture of the desktop on a
// pixmap of ours, but only where the user allows desktop grabs in ~/.xscreensaver
// (grabDesktopImages); otherwise the saver shows black around the frame.
#pragma once

#include <string>

#include <sys/types.h>

// True when the framework's settings file `path` says grabDesktopImages is true (True,
// On, Yes or 1, in any case). A missing file or key is false, as the framework has it, and
// so is anything but a regular file of at most 64 KiB at the path.
bool DesktopGrabAllowed(const std::string& path);
// The same for the file's text.
bool DesktopGrabAllowedIn(const std::string& text);

// The framework's settings file of the user whose home folder is `home`.
std::string FrameworkSettingsPath(const std::string& home);

// Starts the framework's helper that draws the desktop under `window` on `pixmap` (both
// X ids on `display`, a display name), quietly. The helper's process id, or -1 when it
// could not be started. The caller waits for it with waitpid.
pid_t StartDesktopGrab(const char* display, unsigned long window, unsigned long pixmap);
