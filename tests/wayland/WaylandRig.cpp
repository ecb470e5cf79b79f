/*
 * Runs a headless sway, weston or cage as a child process and drives it from the tests through
 * command-line tools. A Start function makes the compositor's folders, spawns it and waits for its
 * socket. What it stores in the Compositor (runtime folder, socket, sway's IPC path) is what
 * InCompositor later turns into the environment of children started inside, so a start must have
 * succeeded before grabs, keys or programs. Pictures come back through files in PPM form, which
 * ReadPpm turns into pixels. Compositors are stopped by StopCompositor, at the latest from the
 * destructor.
 */
#include "tests/wayland/WaylandRig.h"

#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

// A child in the compositor: its runtime folder and socket, no X; `environment` after.
ChildStart InCompositor(const Compositor& compositor, const std::vector<std::string>& environment) {
    ChildStart start;
    start.environment = {"XDG_RUNTIME_DIR=" + compositor.runtime};
    // An empty socket or IPC path is left out: StartSway and StartCage spawn the compositor itself
    // through here, before either name exists.
    if (!compositor.socket.empty()) start.environment.push_back("WAYLAND_DISPLAY=" + compositor.socket);
    if (!compositor.ipc.empty()) start.environment.push_back("SWAYSOCK=" + compositor.ipc);
    start.unset = {"DISPLAY"};
    start.environment.insert(start.environment.end(), environment.begin(), environment.end());
    return start;
}

// Runs the words in a child, in the compositor where given, its output on /dev/null (or
// stdout into `out`).
pid_t Spawn(const std::vector<std::string>& words, const Compositor* compositor, const std::string& out = "",
            const std::vector<std::string>& environment = {}, const std::string& errors = "",
            const std::string& cwd = "") {
    ChildStart start;
    if (compositor) {
        start = InCompositor(*compositor, environment);
    } else {
        start.environment = environment;
    }
    start.out = out;
    start.errors = errors;
    start.cwd = cwd;
    return SpawnChild(words, start);
}

// Accepts only binary PPM with a maximum of 255 and at least the promised number of pixel bytes;
// anything else gives false and leaves the picture as it was.
bool ReadPpm(const std::string& path, Picture* picture) {
    std::string bytes;
    if (!ReadWholeFile(path, &bytes)) return false;
    int width = 0, height = 0, maximum = 0, used = 0;
    // %n stores the count of characters read so far and is not counted in the result, so a full
    // header gives 3. For "P6\n320 240\n255\n" `used` is 14, and the pixels start at 15.
    if (sscanf(bytes.c_str(), "P6 %d %d %d%n", &width, &height, &maximum, &used) != 3 || maximum != 255 ||
        width <= 0 || height <= 0) {
        return false;
    }
    size_t start = (size_t)used + 1;  // one blank after the maximum
    if (bytes.size() < start + (size_t)width * height * 3) return false;
    *picture = Picture{width, height, std::vector<uint32_t>((size_t)width * height)};
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + start;
    for (size_t i = 0; i < picture->pixels.size(); i++, p += 3) {
        // Packed as 0xRRGGBB with the top byte 0: the bytes 12 34 56 (hex) become 0x123456.
        picture->pixels[i] = (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
    }
    return true;
}

// A background whose every row and column differs, as a PNG for swaybg.
bool WriteBackground(const std::string& folder, size_t index, int width, int height, std::string* png) {
    std::string ppm = folder + "/bg" + std::to_string(index) + ".ppm";
    *png = folder + "/bg" + std::to_string(index) + ".png";
    FILE* file = fopen(ppm.c_str(), "wb");
    if (!file) return false;
    fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            // The casts wrap each value at 256. Columns 256 apart have the same red and blue,
            // since 3 * 256 wraps to 0, so x / 256 in the green tells them apart: on row 0 of
            // output 0, column 0 is (0, 0, 0) and column 256 is (0, 1, 0). The index shifts the
            // red, so that outputs differ from one another.
            unsigned char rgb[3] = {(unsigned char)(x * 3 + index * 50), (unsigned char)(y * 5 + x / 256),
                                    (unsigned char)(x ^ y)};
            fwrite(rgb, 1, 3, file);
        }
    }
    fclose(file);
    return WaitStatus(Spawn({"convert", ppm, *png}, nullptr), 10000) == 0;
}

// Returns the bare name of an entry, not its path, or an empty string when the folder cannot be
// opened or nothing matches. With several matches the last one listed wins.
std::string FindInRuntime(const std::string& runtime, const std::string& prefix, const std::string& suffix) {
    DIR* dir = opendir(runtime.c_str());
    std::string found;
    if (!dir) return found;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        // An empty suffix matches every name. The size test comes before the subtraction, which
        // would wrap for a name shorter than the suffix. A Wayland socket has a lock file beside
        // it (wayland-1.lock) that matches the prefix too and must not be taken for the socket.
        if (name.compare(0, prefix.size(), prefix) == 0 && name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            name.find(".lock") == std::string::npos) {
            found = name;
        }
    }
    closedir(dir);
    return found;
}

// Looks for an executable file in each folder of PATH, as the shell would, without running it.
bool Installed(const char* program) {
    std::string path = getenv("PATH") ? getenv("PATH") : "/usr/bin";
    std::stringstream parts(path);
    std::string dir;
    while (std::getline(parts, dir, ':')) {
        if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// StartSway sets it to 1 and AddSwayOutput raises it after each success, which is what ends the
// loop in StartSway.
size_t gSwayOutputs = 0;  // how many of the configured outputs sway has, in the running test

}  // namespace

// Stops the compositor also when a failed ASSERT leaves the test early.
Compositor::~Compositor() {
    StopCompositor(this);
}

// The headless backend numbers its outputs from 1, so index 0 is HEADLESS-1.
std::string OutputName(size_t index) {
    return "HEADLESS-" + std::to_string(index + 1);
}

// Configures all of `outputs` but brings up only the first `present`; the others have their config
// line waiting for a later AddSwayOutput. `present` must not exceed the size of `outputs`. On
// false the child may be running already, and its pid is kept for StopCompositor.
bool StartSway(Compositor* compositor, const std::vector<OutputSpec>& outputs, size_t present) {
    compositor->folder = MakeTestFolder("sway");
    compositor->runtime = MakeTestFolder("runtime");
    chmod(compositor->runtime.c_str(), 0700);  // as a runtime folder must be
    compositor->config = compositor->folder + "/config";
    std::string config;
    for (size_t i = 0; i < outputs.size(); i++) {
        const OutputSpec& o = outputs[i];
        std::string png;
        if (!WriteBackground(compositor->folder, i, o.width, o.height, &png)) return false;
        config += "output " + OutputName(i) + " resolution " + std::to_string(o.width) + "x" +
                  std::to_string(o.height) + " position " + std::to_string(o.x) + " " + std::to_string(o.y) +
                  " scale " + std::to_string(o.scale) + " bg " + png + " stretch\n";
    }
    // No bar, no cursor theme lookups that matter, nothing else on the outputs.
    config += "default_border none\nseat seat0 hide_cursor 100000\n";
    // The temporary stream closes at the end of this statement, so the file is whole before sway
    // reads it.
    std::ofstream(compositor->config) << config;
    std::vector<std::string> words = {"sway", "-c", compositor->config};
    // sway refuses to run as root; in a user namespace of its own it is not root.
    if (getuid() == 0) words.insert(words.begin(), {"unshare", "--user"});
    compositor->pid = Spawn(words, compositor, "",
                            {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"});
    // Both are needed: the Wayland socket for clients, the IPC socket for swaymsg.
    if (!WaitUntil([&] {
            compositor->socket = FindInRuntime(compositor->runtime, "wayland-", "");
            compositor->ipc = FindInRuntime(compositor->runtime, "sway-ipc.", ".sock");
            return !compositor->socket.empty() && !compositor->ipc.empty();
        }, 5000)) {
        return false;
    }
    // SWAYSOCK takes a full path, while WAYLAND_DISPLAY may be a name within XDG_RUNTIME_DIR. This
    // has to come before AddSwayOutput, which talks to sway through it.
    compositor->ipc = compositor->runtime + "/" + compositor->ipc;
    gSwayOutputs = 1;
    while (gSwayOutputs < present) {
        if (!AddSwayOutput(compositor)) return false;
    }
    // Each present output shows its background (swaybg has drawn it).
    for (size_t i = 0; i < present; i++) {
        Picture shown;
        const OutputSpec& o = outputs[i];
        // An output still in one plain colour has equal corners. The background's differ: for
        // output 0 at 320x240 they are (0, 0, 0) and (189, 172, 208).
        if (!WaitUntil([&] {
                return GrabOutput(*compositor, OutputName(i), &shown) && shown.width == o.width &&
                       shown.height == o.height && shown.At(o.width - 1, o.height - 1) != shown.At(0, 0);
            }, 5000)) {
            return false;
        }
    }
    return true;
}

// Returns when swaymsg has ended, without waiting for the new output's background.
bool AddSwayOutput(Compositor* compositor) {
    if (RunInCompositor(*compositor, {"swaymsg", "create_output"}) != 0) return false;
    gSwayOutputs++;
    return true;
}

bool StartWeston(Compositor* compositor, int width, int height) {
    compositor->weston = true;
    compositor->folder = MakeTestFolder("weston");
    compositor->runtime = MakeTestFolder("runtime");
    chmod(compositor->runtime.c_str(), 0700);
    // The name is chosen here and passed to weston, so the wait below can look for this one path
    // instead of searching the folder.
    compositor->socket = "wayland-weston";
    // --debug offers the protocol that weston-debug reads for SceneGraph and StartProtocolLog;
    // --no-config keeps the user's own settings out.
    compositor->pid = Spawn({"weston", "--backend=headless-backend.so", "--use-pixman", "--width=" +
                             std::to_string(width), "--height=" + std::to_string(height), "--socket=" +
                             compositor->socket, "--no-config", "--debug"}, compositor);
    return WaitUntil([&] { return Exists(compositor->runtime + "/" + compositor->socket); }, 5000);
}

void StopCompositor(Compositor* compositor) {
    // A pid of 0 or less would make kill signal a whole group of processes. Clearing it afterwards
    // makes a second call, such as the destructor's, do nothing.
    if (compositor->pid > 0) {
        kill(compositor->pid, SIGTERM);
        if (WaitStatus(compositor->pid, 3000) < 0) {
            // WaitStatus killed it.
        }
        compositor->pid = 0;
    }
}

bool CanRunSway() {
    return Installed("sway") && Installed("grim") && Installed("wtype") && Installed("swaymsg");
}

// cage starts the program itself and ends with it. True means only that the socket exists, not
// that the program shows anything yet. There is no IPC socket, so `ipc` stays empty.
bool StartCage(Compositor* compositor, int outputs, const std::vector<std::string>& program) {
    compositor->folder = MakeTestFolder("cage");
    compositor->runtime = MakeTestFolder("runtime");
    std::vector<std::string> words = {"cage", "--"};
    words.insert(words.end(), program.begin(), program.end());
    // cage refuses to run as root; in a user namespace of its own it is not root.
    if (getuid() == 0) words.insert(words.begin(), {"unshare", "--user"});
    compositor->pid = Spawn(words, compositor, "",
                            {"WLR_BACKENDS=headless", "WLR_HEADLESS_OUTPUTS=" + std::to_string(outputs),
                             "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"});
    return WaitUntil([&] {
        compositor->socket = FindInRuntime(compositor->runtime, "wayland-", "");
        return !compositor->socket.empty();
    }, 5000);
}

bool CanRunCage() {
    return Installed("cage") && Installed("grim");
}

bool CanRunWeston() {
    return Installed("weston") && Installed("weston-debug");
}

bool GrabOutput(const Compositor& compositor, const std::string& output, Picture* picture) {
    std::string path = compositor.folder + "/grab.ppm";
    // Without this, a grim that wrote nothing could leave the previous grab to be read as the new
    // one.
    unlink(path.c_str());
    return WaitStatus(Spawn({"grim", "-o", output, "-t", "ppm", path}, &compositor), 10000) == 0 &&
           ReadPpm(path, picture);
}

bool ScreenshotWeston(const Compositor& compositor, Picture* picture) {
    // It writes wayland-screenshot-<time>.png into its working folder: one of its own.
    std::string folder = MakeTestFolder("screenshot");
    if (WaitStatus(Spawn({"weston-screenshooter"}, &compositor, "", {}, "", folder), 10000) != 0) return false;
    std::string png;
    if (DIR* listing = opendir(folder.c_str())) {
        while (dirent* entry = readdir(listing)) {
            if (strstr(entry->d_name, ".png")) png = folder + "/" + entry->d_name;
        }
        closedir(listing);
    }
    // ReadPpm knows only PPM, which has no alpha, so convert drops that channel.
    std::string ppm = folder + "/shot.ppm";
    return !png.empty() && WaitStatus(Spawn({"convert", png, "-alpha", "off", ppm}, nullptr), 10000) == 0 &&
           ReadPpm(ppm, picture);
}

std::string SceneGraph(const Compositor& compositor) {
    std::string path = compositor.folder + "/scene";
    // weston-debug streams until it is stopped; the scene graph comes whole at once.
    WaitStatus(Spawn({"timeout", "0.3", "weston-debug", "scene-graph"}, &compositor, path), 5000);
    std::string text;
    ReadWholeFile(path, &text);
    return text;
}

bool StartProtocolLog(const Compositor& compositor, ProtocolLog* log) {
    log->path = compositor.folder + "/proto";
    unlink(log->path.c_str());
    log->pid = Spawn({"weston-debug", "proto"}, &compositor, log->path);
    // What a client does before the stream is bound is not in it; it binds at once.
    usleep(300000);
    // waitpid gives 0 while the child still runs; a weston-debug that could not connect has ended
    // by now. The log keeps growing at log->path until StopProtocolLog.
    return log->pid > 0 && waitpid(log->pid, nullptr, WNOHANG) == 0;
}

std::string StopProtocolLog(ProtocolLog* log) {
    std::string text;
    if (log->pid > 0) {
        kill(log->pid, SIGTERM);
        WaitStatus(log->pid, 3000);
        log->pid = 0;
        // Read only after the child has ended, so its last writes are in the file. A second call
        // finds pid 0 and returns an empty string.
        ReadWholeFile(log->path, &text);
    }
    return text;
}

// Settled means that two grabs 100 ms apart have the same pixels; `picture` is the later one. A
// failed grab counts as not settled and is tried again until the timeout.
bool GrabSettled(const Compositor& compositor, const std::string& output, Picture* picture, int timeoutMs) {
    return WaitUntil([&] {
        Picture first;
        if (!GrabOutput(compositor, output, &first)) return false;
        usleep(100000);
        return GrabOutput(compositor, output, picture) && first.pixels == picture->pixels;
    }, timeoutMs);
}

// Each wtype makes a keyboard of its own, which the seat announces, and the program binds
// it only then: the keys wait a little for that (50 ms is enough on an idle machine, not
// on a busy one).
const char kKeyboardSettleMs[] = "150";

bool TypeKeys(const Compositor& compositor, const std::string& text) {
    // wtype works through its arguments in order, so the -s pause must stand before the text.
    return RunInCompositor(compositor, {"wtype", "-s", kKeyboardSettleMs, text}) == 0;
}

bool PressNamedKey(const Compositor& compositor, const std::string& key) {
    // -k takes the name of one key, such as Escape, where TypeKeys takes the characters to type.
    return RunInCompositor(compositor, {"wtype", "-s", kKeyboardSettleMs, "-k", key}) == 0;
}

bool MovePointer(const Compositor& compositor, int x, int y, int width, int height, int dx, int dy) {
    return RunInCompositor(compositor, {VELLOMAR_VIRTUAL_POINTER, "move", std::to_string(x), std::to_string(y),
                                        std::to_string(width), std::to_string(height), std::to_string(dx),
                                        std::to_string(dy)}) == 0;
}

bool ClickButton(const Compositor& compositor) {
    return RunInCompositor(compositor, {VELLOMAR_VIRTUAL_POINTER, "click"}) == 0;
}

bool StartProgram(const Compositor& compositor, const std::vector<std::string>& words, SaverRun* run,
                  const std::vector<std::string>& environment) {
    // Does not wait for the program, unlike RunInCompositor: the caller follows and ends it
    // through `run`.
    return StartRun(words, InCompositor(compositor, environment), run);
}

bool StartSaver(const Compositor& compositor, const std::vector<std::string>& arguments, SaverRun* run,
                const std::vector<std::string>& environment) {
    std::vector<std::string> words = {VELLOMAR_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return StartProgram(compositor, words, run, environment);
}

int RunInCompositor(const Compositor& compositor, const std::vector<std::string>& words) {
    // Blocks until the tool ends, for at most 10 s; callers take 0 alone as success.
    return WaitStatus(Spawn(words, &compositor), 10000);
}

