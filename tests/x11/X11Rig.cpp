/*
 * Starts an X server and the program under test as child processes, sends input and reads pixels
 * over the test's own connection, and computes the picture to compare with. StartXServer comes
 * first: its display serves the input, grab and picture functions, and its name becomes the
 * program's DISPLAY. Screen pixels pass through FromImage and model bits through FramePicture;
 * both end as 0xRRGGBB values cut to the screen's channel depth, so SamePicture can compare them
 * exactly. A process id of 0 means that nothing is left to end, which lets the scope destructors
 * run after an explicit stop.
 */
#include "tests/x11/X11Rig.h"

#include "core/FrameBits.h"
#include "core/FrameCapture.h"
#include "platform/testing/NativeTestHooks.h"
#include "platform/testing/TempFolder.h"
#include "core/FrameLayout.h"
#include "core/ScrollFrameBits.h"
#include "core/DriveStream.h"
#include "linux/FolderWalk.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

// The letter the model's stream reads the folder under; the program serves its own.

// A server or program of a test ends with the test's process, however that ends.
void DieWithTheTest() {
    // The setting is cleared in a forked child but survives an ordinary exec, so each child makes
    // this call for itself between fork and exec.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// An X error in the test's own requests is the test's failure, not the end of its
// process (Xlib's own handler exits, and what the test started would be left running).
int ReportError(Display* display, XErrorEvent* error) {
    char text[128];
    XGetErrorText(display, error->error_code, text, sizeof text);
    fprintf(stderr, "X error in the test's request %d: %s\n", error->request_code, text);
    // Xlib ignores the value. Returning at all lets the failed call come back to its caller:
    // XGetImage then gives null, which ReadWindow turns into a 0 x 0 picture.
    return 0;
}

long long NowMs() {
    timespec now;
    // The monotonic clock keeps the time limits right when the wall clock is set during a test.
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// A channel of `pixel` at `mask`, as its top bits of a byte.
uint32_t Channel8(unsigned long pixel, unsigned long mask) {
    // With no bit set, the search for the lowest one below would never end.
    if (!mask) {
        return 0;
    }
    // For the mask 0xF800 the shift is 11 and the width 5 bits, so a full channel reads 31 and
    // returns 31 << 3 = 0xF8. A 10-bit channel loses its two lowest bits instead: 1023 >> 2 = 255.
    int shift = 0;
    while (!((mask >> shift) & 1)) shift++;
    int bits = 0;
    while ((mask >> (shift + bits)) & 1) bits++;
    uint32_t value = (uint32_t)((pixel & mask) >> shift);
    return bits >= 8 ? value >> (bits - 8) : value << (8 - bits);
}

// Only the number of bits in the mask counts, not their place. With five bits the kept part is
// 0xF8, so 0x47 becomes 0x40, the same value Channel8 gives for that colour read from a screen. An
// empty mask gives 0.
uint32_t Truncate(BYTE value, unsigned long mask) {
    int bits = 0;
    for (unsigned long m = mask; m; m >>= 1) bits += (int)(m & 1);
    return bits >= 8 ? value : value & (0xFFu << (8 - bits)) & 0xFFu;
}

Picture FromImage(Display* display, XImage* image, int width, int height) {
    Picture picture = {width, height, {}};
    picture.pixels.resize((size_t)width * height);
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    Colormap colormap = DefaultColormap(display, DefaultScreen(display));
    // A colour-mapped visual has no channel masks, so a zero red mask means that pixel values are
    // indexes into the colour map.
    bool trueColor = visual->red_mask != 0;
    // A colour-mapped screen: every entry of the map asked for once, not per pixel.
    std::vector<XColor> map;
    if (!trueColor) {
        map.resize((size_t)visual->map_entries);
        // XQueryColors looks up the cell named in each entry's pixel field; afterwards map[i]
        // holds the colour of pixel value i.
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
                // A pixel value past the end of the map takes the colour of entry 0 instead of
                // reading outside the vector.
                const XColor& color = map[pixel < map.size() ? pixel : 0];
                // XColor channels have 16 bits; the upper byte is the 8-bit value, 0xFFFF giving
                // 0xFF.
                rgb = (uint32_t)(color.red >> 8) << 16 | (uint32_t)(color.green >> 8) << 8 | (color.blue >> 8);
            }
            picture.pixels[(size_t)y * width + x] = rgb;
        }
    }
    return picture;
}

}  // namespace

// The words are taken by value because argv points into these very strings, which must stay
// unchanged until the exec. Returns without waiting, and gives -1 when the fork fails.
pid_t SpawnQuietly(std::vector<std::string> words, int closeInChild) {
    pid_t pid = fork();
    if (pid == 0) {
        DieWithTheTest();
        if (closeInChild >= 0) close(closeInChild);
        int quiet = open("/dev/null", O_RDWR);
        dup2(quiet, STDIN_FILENO);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(&word[0]);
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // _exit skips the exit handlers and buffered output copied from the test's process, which
        // would otherwise run or appear twice. A program that cannot be started thus shows as
        // status 127.
        _exit(127);
    }
    return pid;
}

// The server picks a free display number itself and writes it to the pipe once it is ready, so
// tests running side by side do not compete for a number and no sleep is needed before connecting.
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
    pid_t pid = SpawnQuietly(words, pipeFds[0]);
    // With the parent's copy of the write end closed, a server that dies early ends the read at
    // once; otherwise the poll would wait out its 10 seconds.
    close(pipeFds[1]);
    server->pid = pid;
    char number[32] = {};
    size_t got = 0;
    pollfd wait = {pipeFds[0], POLLIN, 0};
    // The number may come in pieces, so reading goes on to the newline. One byte of the buffer
    // stays zero as the terminator, and the 10 seconds apply to each wait, not to the whole loop.
    while (got < sizeof number - 1 && poll(&wait, 1, 10000) > 0) {
        ssize_t n = read(pipeFds[0], number + got, sizeof number - 1 - got);
        if (n <= 0) break;
        got += (size_t)n;
        if (strchr(number, '\n')) break;
    }
    close(pipeFds[0]);
    if (!got) {
        // The process id is already stored, so a server that started but told no number is ended
        // and reaped here.
        StopXServer(server);
        return false;
    }
    // atoi stops at the newline: "99\n" becomes ":99".
    server->name = std::string(":") + std::to_string(atoi(number));
    XSetErrorHandler(ReportError);
    server->display = XOpenDisplay(server->name.c_str());
    if (!server->display) {
        StopXServer(server);
        return false;
    }
    return true;
}

void StopXServer(XServer* server) {
    // The connection is closed while the server still runs, because Xlib ends the whole process
    // when it finds a connection broken. Both fields are cleared, so a second call does nothing.
    if (server->display) {
        XCloseDisplay(server->display);
        server->display = nullptr;
    }
    // A failed fork leaves -1 here, and kill with -1 would signal every process the user may
    // signal.
    if (server->pid > 0) {
        kill(server->pid, SIGTERM);
        waitpid(server->pid, nullptr, 0);
        server->pid = 0;
    }
}

XServerScope::~XServerScope() {
    StopXServer(server);
}

// Declared after the XServerScope, as the tests need it, this one is destroyed first, so the
// program ends before its server does.
SaverScope::~SaverScope() {
    EndSaver(run);
}

std::string MakeTestFolder(const char* what) {
    std::string folder = MakeTempFolder(what);
    // Readable by all: the framework test runs the program as another user.
    if (!folder.empty()) chmod(folder.c_str(), 0755);
    return folder;
}

// Returns as soon as the child is forked, before any window exists; callers wait for the effect
// they need with WaitUntil. The environment strings are built before the fork and applied only in
// the child, so the test's own environment stays as it was.
SaverRun StartSaver(const XServer& server, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, const std::vector<std::string>& wrapper,
                    const std::string& program) {
    SaverRun run = {0, MakeTestFolder("stderr") + "/stderr"};
    std::vector<std::string> env = {"DISPLAY=" + server.name, "HOME=" + MakeTestFolder("home"),
                                    "XDG_CONFIG_HOME=" + MakeTestFolder("config")};
    for (const std::string& setting : environment) {
        // The key keeps its '=', so "HOME=/x" gives "HOME=" and cannot match a longer name that
        // merely begins with HOME. Each setting must therefore contain a '='.
        std::string key = setting.substr(0, setting.find('=') + 1);
        for (std::string& e : env) {
            if (e.compare(0, key.size(), key) == 0) e = setting;
        }
        // The three defaults were replaced in place above; any other name is added.
        if (key != "DISPLAY=" && key != "HOME=" && key != "XDG_CONFIG_HOME=") env.push_back(setting);
    }
    std::vector<std::string> words = wrapper;
    words.push_back(program.empty() ? VELLOMAR_X11_PROGRAM : program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    pid_t pid = fork();
    if (pid == 0) {
        DieWithTheTest();
        // Opened before the exec, so a wrapper that switches to another user still passes on a
        // descriptor that can be written.
        int errors = open(run.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(errors, STDERR_FILENO);
        int quiet = open("/dev/null", O_RDWR);
        dup2(quiet, STDIN_FILENO);
        dup2(quiet, STDOUT_FILENO);
        // putenv keeps the pointer and makes no copy, so the loop must take references to strings
        // that live until the exec.
        for (std::string& e : env) putenv(&e[0]);
        // On its own X server, whatever session the tests run in.
        unsetenv("WAYLAND_DISPLAY");
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(&word[0]);
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    run.pid = pid;
    return run;
}

// After a timeout *status is left as it was and the program is still running.
bool WaitForExit(SaverRun* run, int timeoutMs, int* status) {
    int raw = 0;
    if (!WaitForEnd(run, timeoutMs, &raw)) {
        return false;
    }
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return true;
}

// The process is looked at before the clock, so even a timeout of 0 checks once.
bool WaitForEnd(SaverRun* run, int timeoutMs, int* waitStatus) {
    long long end = NowMs() + timeoutMs;
    for (;;) {
        pid_t done = waitpid(run->pid, waitStatus, WNOHANG);
        if (done == run->pid) {
            // Once reaped, the number may go to an unrelated process; 0 keeps EndSaver from
            // signalling that one.
            run->pid = 0;
            return true;
        }
        if (NowMs() >= end) {
            return false;
        }
        usleep(5000);
    }
}

void EndSaver(SaverRun* run) {
    if (run->pid <= 0) {
        return;
    }
    kill(run->pid, SIGTERM);
    int status;
    if (!WaitForExit(run, 3000, &status)) {
        // SIGKILL cannot be caught, so the wait without a time limit that follows does come to an
        // end.
        kill(run->pid, SIGKILL);
        waitpid(run->pid, nullptr, 0);
    }
    run->pid = 0;
}

std::string SaverErrors(const SaverRun& run) {
    std::string text;
    // Until the child has created the file this gives an empty text, so it can be polled right
    // after StartSaver.
    ReadWholeFile(run.errors, &text);
    return text;
}

// Returns -1 when a signal ended the program and -2 when it had to be ended after 10 seconds.
// Output goes to files rather than pipes, so a program that writes a lot cannot block on a full
// pipe while the test waits for its exit. A null server runs it with no DISPLAY at all.
int RunSaverToEnd(const XServer* server, const std::vector<std::string>& arguments, std::string* out,
                  std::string* errors) {
    std::string folder = MakeTestFolder("run");
    std::string outPath = folder + "/out";
    std::string errorPath = folder + "/errors";
    pid_t pid = fork();
    if (pid == 0) {
        DieWithTheTest();
        int quiet = open("/dev/null", O_RDWR);
        dup2(quiet, STDIN_FILENO);
        dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
        dup2(open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        if (server) {
            setenv("DISPLAY", server->name.c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
        unsetenv("WAYLAND_DISPLAY");
        std::vector<std::string> words = {VELLOMAR_X11_PROGRAM};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(&word[0]);
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    SaverRun run = {pid, ""};
    int status = -1;
    if (!WaitForExit(&run, 10000, &status)) {
        EndSaver(&run);
        status = -2;
    }
    ReadWholeFile(outPath, out);
    ReadWholeFile(errorPath, errors);
    return status;
}

// No modifier is held, so the key arrives at its unshifted level. XSync waits until the server has
// handled the events, not until the program has reacted to them.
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

// A grab is tried and, if it succeeds, let go at once; the server answers AlreadyGrabbed when
// another client holds the device.
bool InputGrabbedElsewhere(Display* display) {
    Window root = DefaultRootWindow(display);
    int keyboard = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (keyboard == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
    int pointer = XGrabPointer(display, root, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (pointer == GrabSuccess) XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    return keyboard == AlreadyGrabbed && pointer == AlreadyGrabbed;
}

// Not the opposite of InputGrabbedElsewhere: with only the keyboard held by another client, both
// return false.
bool InputFree(Display* display) {
    Window root = DefaultRootWindow(display);
    int keyboard = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (keyboard == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
    int pointer = XGrabPointer(display, root, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (pointer == GrabSuccess) XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    return keyboard == GrabSuccess && pointer == GrabSuccess;
}

Picture ReadWindow(Display* display, Window window, const RECT& rect) {
    // The right and bottom edges are exclusive: {0, 0, 320, 240} is 320 x 240 pixels.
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
    // An image of the root window includes the visible windows above it, so this shows what a
    // viewer would see.
    return ReadWindow(display, DefaultRootWindow(display), rect);
}

Picture PaintDesktop(XServer* server) {
    Display* display = server->display;
    int screen = DefaultScreen(display);
    int width = DisplayWidth(display, screen);
    int height = DisplayHeight(display, screen);
    Window root = RootWindow(display, screen);
    Pixmap pattern = XCreatePixmap(display, root, (unsigned)width, (unsigned)height,
                                   (unsigned)DefaultDepth(display, screen));
    GC gc = XCreateGC(display, pattern, 0, nullptr);
    // The fresh pixmap's content is undefined and every pixel is overwritten below; the call
    // serves to get an image in the server's own depth and layout.
    XImage* image = XGetImage(display, pattern, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
    Visual* visual = DefaultVisual(display, screen);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            // Red follows x, green y, blue both: no two rows or columns alike.
            unsigned long r = (unsigned long)(x * 255 / (width - 1));
            unsigned long g = (unsigned long)(y * 255 / (height - 1));
            // On wide screens red repeats over neighbouring columns, and blue tells them apart: at
            // width 800, columns 0 to 3 all have red 0 but blue 0, 7, 14 and 21 in the top row.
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
                // The reverse of Channel8: with the mask 0xF800, 255 becomes 255 >> 3 = 31, placed
                // at bit 11.
                pixel |= (bits >= 8 ? values[c] << (bits - 8) : values[c] >> (8 - bits)) << shift;
            }
            XPutPixel(image, x, y, pixel);
        }
    }
    XPutImage(display, pattern, gc, image, 0, 0, 0, 0, (unsigned)width, (unsigned)height);
    XDestroyImage(image);
    XSetWindowBackgroundPixmap(display, root, pattern);
    // Setting a background does not repaint the window; clearing it does. The server keeps the
    // pattern for the root, so the pixmap can be freed below.
    XClearWindow(display, root);
    XFreeGC(display, gc);
    XFreePixmap(display, pattern);
    XSync(display, False);
    RECT all = {0, 0, width, height};
    // Read back rather than computed, so the result already has the screen's channel depth.
    return ReadScreen(display, all);
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    // The condition is tested before the time, so it runs at least once, and a slow condition can
    // carry the wait past the limit.
    long long end = NowMs() + timeoutMs;
    for (;;) {
        if (done()) {
            return true;
        }
        if (NowMs() >= end) {
            return false;
        }
        usleep(20000);
    }
}

bool FrameModelStart(FrameModel* model, const std::string& folder, int width, int height, int rows) {
    *model = FrameModel{width, height, rows, 0, {}, nullptr, nullptr};
    FolderSource* source = new FolderSource;
    FolderSourceInit(source, folder);
    // Stored before the stream is made, so that FrameModelEnd frees it when that fails.
    model->source = source;
    DriveStream* stream = DriveStreamCreateFrom(&source->source);
    if (!stream) {
        FrameModelEnd(model);
        return false;
    }
    model->stream = stream;
    model->bits.assign((size_t)ImageSize(width, height, 4), 0xFF);
    // The set-up's own step, then `steps` more.
    model->stream = ScrollFrameBits(stream, model->bits.data(), width, height, rows);
    return model->stream != nullptr;
}

void FrameModelStep(FrameModel* model) {
    // The scroll step returns the stream to go on with, so the result must replace the stored one.
    // The step made in FrameModelStart is not counted in steps.
    model->stream = ScrollFrameBits((DriveStream*)model->stream, model->bits.data(), model->width,
                                    model->height, model->rows);
    model->steps++;
}

void FrameModelEnd(FrameModel* model) {
    // The stream was made from a member inside the FolderSource, so it goes first and the source
    // after it. The casts give the void pointers back the types needed to destroy them.
    model->stream = DriveStreamDestroy((DriveStream*)model->stream);
    delete (FolderSource*)model->source;
    model->source = nullptr;
}

Picture FramePicture(const std::vector<BYTE>& bits, int width, int height, const Display* display) {
    Display* d = const_cast<Display*>(display);
    Visual* visual = DefaultVisual(d, DefaultScreen(d));
    Picture picture = {width, height, {}};
    picture.pixels.resize((size_t)width * height);
    int stride = RowStride(width, 4);
    for (int y = 0; y < height; y++) {
        // Frame rows are stored from the bottom up: at height 240, picture row 0 comes from stored
        // row 239.
        const BYTE* row = &bits[(size_t)(height - 1 - y) * stride];
        for (int x = 0; x < width; x++) {
            const BYTE* p = row + 3 * x;
            // Three bytes per pixel in the order blue, green, red, hence p[2] for the top byte of
            // 0xRRGGBB.
            picture.pixels[(size_t)y * width + x] = Truncate(p[2], visual->red_mask) << 16 |
                                                    Truncate(p[1], visual->green_mask) << 8 |
                                                    Truncate(p[0], visual->blue_mask);
        }
    }
    return picture;
}

// Pixels are compared row by row from the top, stopping at the first difference; *where is left
// untouched when the pictures are equal.
bool SamePicture(const Picture& a, const Picture& b, std::string* where) {
    if (a.width != b.width || a.height != b.height) {
        *where = "sizes differ";
        return false;
    }
    for (int y = 0; y < a.height; y++) {
        for (int x = 0; x < a.width; x++) {
            if (a.At(x, y) != b.At(x, y)) {
                char text[96];
                snprintf(text, sizeof text, "at %d,%d: %06x against %06x", x, y, a.At(x, y), b.At(x, y));
                *where = text;
                return false;
            }
        }
    }
    return true;
}

std::string CaptureFileFor(const std::vector<BYTE>& bits, int width, int height) {
    std::string folder = MakeTestFolder("capture-model");
    std::string path = folder + "/model.bmp";
    // The core's own writer makes the expected file, so a test can compare a capture byte for
    // byte.
    SaveFrameBMP(bits.data(), width, height, path.c_str());
    std::string bytes;
    ReadWholeFile(path, &bytes);
    return bytes;
}

// An empty file gives true and no bytes; false means that it could not be opened.
bool ReadWholeFile(const std::string& path, std::string* bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        bytes->clear();
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    *bytes = text.str();
    return true;
}

RECT FrameRectFor(int windowWidth, int windowHeight, int widthPercent, int heightPercent) {
    return LayoutFrameRect(windowWidth, windowHeight, widthPercent, heightPercent);
}

std::string ProgramForAnyone() {
    std::string program = MakeTestFolder("program") + "/vellomar";
    {
        // The block closes both streams before the copy is used: the last bytes are then written
        // out, and Linux refuses to run a file that is still open for writing.
        std::ifstream from(VELLOMAR_X11_PROGRAM, std::ios::binary);
        std::ofstream to(program, std::ios::binary);
        to << from.rdbuf();
    }
    // A file made by ofstream has no execute permission, so it is added here for all users.
    chmod(program.c_str(), 0755);
    return program;
}
