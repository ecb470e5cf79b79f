/*
 * Runs an Xvfb server of a test's own, starts the program on it, and lets the test act as its user
 * and viewer: it fakes keys and pointer moves, probes the input grabs and reads pixels back.
 * StartXServer comes first, since it fills in the display and the name that the rest work with;
 * StopXServer or an XServerScope ends it. Pixels read from the screen and pixels worked out from a
 * frame's bits both become 0xRRGGBB with each channel cut to the bits the screen keeps, so tests
 * can compare them exactly. Fake input is synced with the server before the call returns, but the
 * program answers in its own time, so tests poll for the answer.
 */
#include "tests/x11/X11Rig.h"

#include "core/FrameBits.h"
#include "core/FrameLayout.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace {

// A server or program of a test ends with the test's process, however that ends: by
// SIGTERM, so that a server removes its socket and the program takes its window down.
ChildStart EndedByTerm() {
    ChildStart start;
    start.deathSignal = SIGTERM;
    return start;
}

// An X error in the test's own requests is the test's failure, not the end of its
// process (Xlib's own handler exits, and what the test started would be left running).
int ReportError(Display* display, XErrorEvent* error) {
    char text[128];
    XGetErrorText(display, error->error_code, text, sizeof text);
    fprintf(stderr, "X error in the test's request %d: %s\n", error->request_code, text);
    // Xlib ignores this value. The failed call then reports in its own way: XGetImage gives null,
    // for one, which ReadWindow turns into an empty picture.
    return 0;
}

// A channel of `pixel` at `mask`, as its top bits of a byte.
uint32_t Channel8(unsigned long pixel, unsigned long mask) {
    // Without this, the search for the lowest set bit below would never end on a mask of 0.
    if (!mask) {
        return 0;
    }
    int shift = 0;
    while (!((mask >> shift) & 1)) shift++;
    int bits = 0;
    while ((mask >> (shift + bits)) & 1) bits++;
    uint32_t value = (uint32_t)((pixel & mask) >> shift);
    // With a 5-bit red mask of 0xF800, a full channel is 31 and becomes 31 << 3 = 248, not 255:
    // the missing low bits stay 0, just as Truncate leaves them.
    return bits >= 8 ? value >> (bits - 8) : value << (8 - bits);
}

// The counterpart of Channel8 for a colour that never went through the screen: it clears the low
// bits the mask has no room for. For 5 bits, 0xFF & 0xF8 gives 0xF8, the 248 that Channel8 reads
// back; a mask of 0 gives 0.
uint32_t Truncate(BYTE value, unsigned long mask) {
    int bits = 0;
    for (unsigned long m = mask; m; m >>= 1) bits += (int)(m & 1);
    return bits >= 8 ? value : value & (0xFFu << (8 - bits)) & 0xFFu;
}

// Turns an image in the screen's own pixel format into 0xRRGGBB, by the channel masks where the
// default visual has them and through the default colour map where it does not. The image must
// come from that visual and be at least width by height.
Picture FromImage(Display* display, XImage* image, int width, int height) {
    Picture picture = {width, height, {}};
    picture.pixels.resize((size_t)width * height);
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    Colormap colormap = DefaultColormap(display, DefaultScreen(display));
    bool trueColor = visual->red_mask != 0;
    // A colour-mapped screen: every entry of the map asked for once, not per pixel.
    std::vector<XColor> map;
    if (!trueColor) {
        map.resize((size_t)visual->map_entries);
        for (size_t i = 0; i < map.size(); i++) map[i].pixel = i;
        XQueryColors(display, colormap, map.data(), (int)map.size());
    }
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            unsigned long pixel = XGetPixel(image, x, y);
            uint32_t rgb;
            if (trueColor) {
                rgb = Channel8(pixel, visual->red_mask) << 16 | Channel8(pixel, visual->green_mask) << 8 |
                      Channel8(pixel, visual->blue_mask);
            } else {
                // A pixel beyond the map takes entry 0 rather than reading past the end. The map's
                // channels have 16 bits, so their high byte is the 8-bit value.
                const XColor& color = map[pixel < map.size() ? pixel : 0];
                rgb = (uint32_t)(color.red >> 8) << 16 | (uint32_t)(color.green >> 8) << 8 | (color.blue >> 8);
            }
            picture.pixels[(size_t)y * width + x] = rgb;
        }
    }
    return picture;
}

}  // namespace

pid_t SpawnQuietly(std::vector<std::string> words, int closeInChild) {
    ChildStart start = EndedByTerm();
    start.closeInChild = closeInChild;
    return SpawnChild(words, start);
}

// Lets the server choose a free display number and tell it through a pipe, so that tests can run
// side by side. The number arrives once the server is ready for connections, which spares a retry
// loop around XOpenDisplay. On failure nothing is left running, and the server's pid and display
// are cleared.
bool StartXServer(XServer* server, const char* screen, const std::vector<std::string>& extra) {
    *server = XServer{};
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return false;
    }
    std::string fdText = std::to_string(pipeFds[1]);
    std::vector<std::string> words = {"Xvfb", "-displayfd", fdText, "-screen", "0", screen,
                                      "-nolisten", "tcp", "-noreset"};
    words.insert(words.end(), extra.begin(), extra.end());
    // The child needs only the write end, which it inherits under the same number that fdText
    // gives; the read end is named as the one to close there.
    pid_t pid = SpawnQuietly(words, pipeFds[0]);
    // With the test's own copy of the write end closed, a server that dies early makes read return
    // 0 at once instead of leaving poll to wait its 10 seconds.
    close(pipeFds[1]);
    server->pid = pid;
    char number[32] = {};
    size_t got = 0;
    pollfd wait = {pipeFds[0], POLLIN, 0};
    // The number may come in pieces, so reading goes on to the newline. The last byte of the
    // zeroed buffer is never filled, which keeps it a terminated string for strchr and atoi.
    while (got < sizeof number - 1 && poll(&wait, 1, 10000) > 0) {
        ssize_t n = read(pipeFds[0], number + got, sizeof number - 1 - got);
        if (n <= 0) break;
        got += (size_t)n;
        if (strchr(number, '\n')) break;
    }
    close(pipeFds[0]);
    if (!got) {
        StopXServer(server);
        return false;
    }
    server->name = std::string(":") + std::to_string(atoi(number));
    // The handler is one for the whole process, not one for each display, so setting it again for
    // a later server changes nothing.
    XSetErrorHandler(ReportError);
    server->display = XOpenDisplay(server->name.c_str());
    if (!server->display) {
        StopXServer(server);
        return false;
    }
    return true;
}

// Can be called again after it has run, as happens when a test stops the server itself and its
// XServerScope then does so too: the display and pid are cleared once used. A server held by
// SIGSTOP must get SIGCONT first, since SIGTERM stays pending while it is stopped and waitpid here
// has no time limit.
void StopXServer(XServer* server) {
    if (server->display) {
        // Closed while the server still runs: Xlib ends the whole process when it finds a
        // connection broken.
        XCloseDisplay(server->display);
        server->display = nullptr;
    }
    if (server->pid > 0) {
        kill(server->pid, SIGTERM);
        waitpid(server->pid, nullptr, 0);
        server->pid = 0;
    }
}

XServerScope::~XServerScope() {
    StopXServer(server);
}

SaverRun StartSaver(const XServer& server, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, const std::vector<std::string>& wrapper,
                    const std::string& program) {
    ChildStart start = EndedByTerm();
    start.environment = {"DISPLAY=" + server.name};
    start.environment.insert(start.environment.end(), environment.begin(), environment.end());
    // On its own X server, whatever session the tests run in.
    start.unset = {"WAYLAND_DISPLAY"};
    // The wrapper's words go first, so that it runs the program as its own command: {"prlimit",
    // "--nofile=16", "--"} gives prlimit --nofile=16 -- program -folder and so on.
    std::vector<std::string> words = wrapper;
    words.push_back(program.empty() ? VELLOMAR_X11_PROGRAM : program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    SaverRun run;
    StartRun(words, start, &run);
    return run;
}

// Gives the exit status with all that was written to both streams. A null server runs the program
// with no display named at all.
int RunSaverToEnd(const XServer* server, const std::vector<std::string>& arguments, std::string* out,
                  std::string* errors) {
    std::string folder = MakeTestFolder("run");
    ChildStart start = EndedByTerm();
    start.out = folder + "/out";
    start.errors = folder + "/errors";
    // A fresh folder as home and configuration folder keeps the settings of whoever runs the tests
    // out of the result.
    start.environment = {"HOME=" + folder, "XDG_CONFIG_HOME=" + folder};
    start.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    if (server) {
        start.environment.push_back("DISPLAY=" + server->name);
    }
    std::vector<std::string> words = {VELLOMAR_X11_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    SaverRun run(SpawnChild(words, start), "");
    int status = -1;
    if (!WaitForExit(&run, 10000, &status)) {
        EndSaver(&run);
        // Tells a program that had to be ended after 10 seconds from one that ended by itself.
        status = -2;
    }
    ReadWholeFile(start.out, out);
    ReadWholeFile(start.errors, errors);
    return status;
}

// Presses the bare key, with no modifier held, so a keysym that needs Shift would arrive as the
// key's unshifted one. XSync waits until the server has taken both events, not until the program
// has read them.
void PressKey(Display* display, KeySym key) {
    KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

void ClickButton(Display* display, unsigned button) {
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
}

void MovePointer(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
}

// Finds out by trying: a grab that another client holds is refused with AlreadyGrabbed. One that
// succeeds is given back at once, yet for that moment it is the test that holds the input. Both
// keyboard and pointer must be taken for true.
bool InputGrabbedElsewhere(Display* display) {
    Window root = DefaultRootWindow(display);
    int keyboard = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (keyboard == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
    int pointer = XGrabPointer(display, root, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (pointer == GrabSuccess) XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    return keyboard == AlreadyGrabbed && pointer == AlreadyGrabbed;
}

// Not the opposite of InputGrabbedElsewhere: when just one of keyboard and pointer is held, both
// functions return false.
bool InputFree(Display* display) {
    Window root = DefaultRootWindow(display);
    int keyboard = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (keyboard == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
    int pointer = XGrabPointer(display, root, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (pointer == GrabSuccess) XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    return keyboard == GrabSuccess && pointer == GrabSuccess;
}

// The rectangle is in the window's own coordinates and must lie inside it and on the screen;
// otherwise the server refuses and the picture comes back 0 by 0, with no pixels. Windows lying
// over this one show up in the result.
Picture ReadWindow(Display* display, Window window, const RECT& rect) {
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    XImage* image = XGetImage(display, window, rect.left, rect.top, (unsigned)width, (unsigned)height,
                              AllPlanes, ZPixmap);
    if (!image) {
        return Picture{0, 0, {}};
    }
    Picture picture = FromImage(display, image, width, height);
    XDestroyImage(image);
    return picture;
}

Picture ReadScreen(Display* display, const RECT& rect) {
    // An image of the root window includes the windows shown on it, so this is the screen as a
    // viewer sees it.
    return ReadWindow(display, DefaultRootWindow(display), rect);
}

// Gives the root window a pattern as its background, so the server repaints it by itself wherever
// a window goes away. The result is read back from the screen rather than computed, so it has the
// same rounding as later reads. The screen must be more than one pixel wide and high, because of
// the divisions by width - 1 and height - 1.
Picture PaintDesktop(XServer* server) {
    Display* display = server->display;
    int screen = DefaultScreen(display);
    int width = DisplayWidth(display, screen);
    int height = DisplayHeight(display, screen);
    Window root = RootWindow(display, screen);
    Pixmap pattern = XCreatePixmap(display, root, (unsigned)width, (unsigned)height,
                                   (unsigned)DefaultDepth(display, screen));
    GC gc = XCreateGC(display, pattern, 0, nullptr);
    // Read only to get an image of the right depth and layout; every pixel of it is overwritten
    // below.
    XImage* image = XGetImage(display, pattern, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
    Visual* visual = DefaultVisual(display, screen);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            // Red follows x, green y, blue both: no two rows or columns alike.
            unsigned long r = (unsigned long)(x * 255 / (width - 1));
            unsigned long g = (unsigned long)(y * 255 / (height - 1));
            unsigned long b = (unsigned long)((x * 7 + y * 3) & 0xFF);
            unsigned long pixel = 0;
            const unsigned long masks[3] = {visual->red_mask, visual->green_mask, visual->blue_mask};
            const unsigned long values[3] = {r, g, b};
            for (int c = 0; c < 3; c++) {
                unsigned long mask = masks[c];
                int shift = 0;
                while (mask && !((mask >> shift) & 1)) shift++;
                int bits = 0;
                while ((mask >> (shift + bits)) & 1) bits++;
                // The reverse of Channel8: for a 5-bit red at shift 11, 255 >> 3 is 31, placed as
                // 0xF800.
                pixel |= (bits >= 8 ? values[c] << (bits - 8) : values[c] >> (8 - bits)) << shift;
            }
            XPutPixel(image, x, y, pixel);
        }
    }
    XPutImage(display, pattern, gc, image, 0, 0, 0, 0, (unsigned)width, (unsigned)height);
    XDestroyImage(image);
    XSetWindowBackgroundPixmap(display, root, pattern);
    XClearWindow(display, root);
    XFreeGC(display, gc);
    // The server keeps the pixmap for as long as the root window has it as background; only the
    // test's name for it ends here.
    XFreePixmap(display, pattern);
    XSync(display, False);
    RECT all = {0, 0, width, height};
    return ReadScreen(display, all);
}

// The frame as the screen would show it, to be compared with what ReadWindow returns: on a screen
// of 8 bits a channel the colours stay as they are, on a shallower one they lose their low bits.
Picture FramePicture(const std::vector<BYTE>& bits, int width, int height, const Display* display) {
    Display* d = const_cast<Display*>(display);
    Visual* visual = DefaultVisual(d, DefaultScreen(d));
    Picture picture = FramePicture(bits, width, height);
    for (uint32_t& pixel : picture.pixels) {
        pixel = Truncate((BYTE)(pixel >> 16), visual->red_mask) << 16 |
                Truncate((BYTE)(pixel >> 8), visual->green_mask) << 8 | Truncate((BYTE)pixel, visual->blue_mask);
    }
    return picture;
}

RECT FrameRectFor(int windowWidth, int windowHeight, int widthPercent, int heightPercent) {
    return LayoutFrameRect(windowWidth, windowHeight, widthPercent, heightPercent);
}

// Copies the program into a test folder with mode 0755, for tests that run it as another user, who
// may have no way into the build folder.
std::string ProgramForAnyone() {
    std::string program = MakeTestFolder("program") + "/vellomar";
    {
        std::ifstream from(VELLOMAR_X11_PROGRAM, std::ios::binary);
        std::ofstream to(program, std::ios::binary);
        to << from.rdbuf();
    }
    chmod(program.c_str(), 0755);
    return program;
}
