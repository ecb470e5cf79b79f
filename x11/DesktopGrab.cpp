#include "x11/DesktopGrab.h"

#include "linux/TextLines.h"

#include "platform/Platform.h"

#include <algorithm>

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

namespace {

const char kGrabKey[] = "grabDesktopImages:";
const char kHelper[] = "xscreensaver-getimage";
// Where Debian's framework keeps its helpers, for a saver that was not started by it
// (the framework puts that folder on the path of the programs it starts).
const char kHelperFolder[] = "/usr/libexec/xscreensaver/";

bool IsTrue(const char* value) {
    return strcasecmp(value, "true") == 0 || strcasecmp(value, "on") == 0 ||
           strcasecmp(value, "yes") == 0 || strcmp(value, "1") == 0;
}

}  // namespace

std::string FrameworkSettingsPath(const std::string& home) {
    return home + "/.xscreensaver";
}

bool DesktopGrabAllowed(const std::string& path) {
    std::string text;
    if (NativeReadSmallFile(path.c_str(), NativeSmallFileLimit, &text) <= 0) {
        return false;
    }
    return DesktopGrabAllowedIn(text);
}

bool DesktopGrabAllowedIn(const std::string& text) {
    for (std::string line : TextLines(text)) {
        // A setting starts its line; the lines of the programs list start with blanks.
        if (line.compare(0, sizeof kGrabKey - 1, kGrabKey) != 0) {
            continue;
        }
        std::string value = line.substr(sizeof kGrabKey - 1);
        value.erase(0, value.find_first_not_of(" \t"));
        value.erase(std::min(value.size(), value.find_first_of(" \t\r")));
        return IsTrue(value.c_str());
    }
    return false;
}

pid_t StartDesktopGrab(const char* display, unsigned long window, unsigned long pixmap) {
    char windowText[32];
    char pixmapText[32];
    snprintf(windowText, sizeof windowText, "0x%lx", window);
    snprintf(pixmapText, sizeof pixmapText, "0x%lx", pixmap);
    std::string fallback = std::string(kHelperFolder) + kHelper;
    const char* arguments[] = {kHelper,        "--display", display,    "--desktop", "--no-images",
                               "--no-video",  windowText,  pixmapText, nullptr};
    pid_t child = fork();
    if (child != 0) {
        return child;
    }
    // The helper's own messages are not the user's to see.
    int quiet = open("/dev/null", O_RDWR);
    if (quiet >= 0) {
        dup2(quiet, STDIN_FILENO);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        if (quiet > STDERR_FILENO) {
            close(quiet);  // the helper gets its three streams and no spare descriptor
        }
    }
    execvp(kHelper, (char* const*)arguments);
    execv(fallback.c_str(), (char* const*)arguments);
    _exit(127);
}
