// The Linux program's entry: the command line, then the front end for the display it
// picks (ChooseSaverDisplay). The two front ends share nothing but the Linux parts and the
// core; each is linked in whole, and only the one picked runs. -on-idle runs the watcher
// instead, with the idle sources for that display.
#include "wayland/WaylandIdle.h"
#include "wayland/WaylandMain.h"
#include "linux/GnomeIdle.h"
#include "linux/IdleWatch.h"
#include "linux/SaverOptions.h"
#include "linux/StandardStreams.h"
#include "x11/X11Idle.h"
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
    SaverDisplay display = ChooseSaverDisplay(options, getenv("WAYLAND_DISPLAY"));
    if (options.onIdle) {
        // The idle sources in the order they are tried, for the display the saver will
        // cover: a Wayland compositor's own protocols first, then GNOME's monitor (mutter
        // offers no Wayland protocol, and on Xorg it counts idle as the server does), and
        // on X11 the server's idle time last.
        const IdleSource* wayland[] = {&kExtIdleSource, &kKdeIdleSource, &kGnomeIdleSource};
        const IdleSource* x11[] = {&kGnomeIdleSource, &kX11IdleSource};
        return display == SaverWayland ? RunIdleWatch(options, argc, argv, wayland, 3)
                                       : RunIdleWatch(options, argc, argv, x11, 2);
    }
    if (display == SaverWayland) {
        return RunWaylandSaver(options);
    }
    return RunX11Saver(options);
}
