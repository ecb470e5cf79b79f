// The Linux program's entry: the command line, then the front end for the display it
// picks (ChooseSaverDisplay). The two front ends share nothing but the Linux parts and the
// core; each is linked in whole, and only the one picked runs.
#include "wayland/WaylandMain.h"
#include "linux/SaverOptions.h"
#include "linux/StandardStreams.h"
#include "x11/X11Main.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

int main(int argc, char** argv) {
    // Before anything opens a descriptor (StandardStreams.h). Without them the program
    // could not say a word, so it does not start.
    if (OpenClosedStandardStreams() < 0) {
        return 1;
    }
    SaverOptions options;
    std::string error;
    if (ParseSaverOptions(argc, argv, &options, &error) < 0) {
        fprintf(stderr, "vellomar: %s\nTry 'vellomar -help'.\n", error.c_str());
        return 2;
    }
    if (options.help || options.version) {
        fputs((options.help ? SaverUsage() : SaverVersion()).c_str(), stdout);
        return 0;
    }
    if (ChooseSaverDisplay(options, getenv("WAYLAND_DISPLAY")) == SaverWayland) {
        return RunWaylandSaver(options);
    }
    return RunX11Saver(options);
}
