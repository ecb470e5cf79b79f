/*
 * Starts child processes with a prepared environment, waits for them against a monotonic deadline,
 * and compares pictures of the screen with frames computed in the test's own process. A run goes
 * from StartRun through SpawnChild into a SaverRun; whichever wait reaps the child sets its pid to
 * 0, and EndSaver takes that 0 to mean there is nothing left to end. The model needs
 * FrameModelStart, then FrameModelStep as often as wanted, then FrameModelEnd. MatchingSteps goes
 * through that order, turning the bits into a Picture before each comparison.
 */
#include "tests/linux/LinuxProgramRig.h"

#include "core/DriveStream.h"
#include "core/FrameBits.h"
#include "core/FrameCapture.h"
#include "core/ScrollFrameBits.h"
#include "linux/FolderWalk.h"
#include "platform/testing/TempFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

// An empty path gives back `quiet` itself, so the stream shares the descriptor of /dev/null. A
// named file is emptied first, so output of an earlier child does not stay in it.
int OpenOutput(const std::string& path, int quiet) {
    return path.empty() ? quiet : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
}

}  // namespace

// The right and bottom edges are exclusive: {10, 20, 13, 22} gives 3 x 2, six pixels. At checks no
// bounds, so `rect` must lie inside the picture.
Picture PartOf(const Picture& picture, const RECT& rect) {
    Picture part = {rect.right - rect.left, rect.bottom - rect.top, {}};
    for (int y = rect.top; y < rect.bottom; y++) {
        for (int x = rect.left; x < rect.right; x++) part.pixels.push_back(picture.At(x, y));
    }
    return part;
}

bool SamePicture(const Picture& a, const Picture& b, std::string* where) {
    if (a.width != b.width || a.height != b.height) {
        *where = "sizes differ: " + std::to_string(a.width) + "x" + std::to_string(a.height) + " against " +
                 std::to_string(b.width) + "x" + std::to_string(b.height);
        return false;
    }
    // No x satisfies x >= 0 and x < 0, so the empty rectangle excludes no pixel and the whole
    // pictures are compared.
    return SameOutside(a, b, RECT{0, 0, 0, 0}, where);
}

bool SameOutside(const Picture& a, const Picture& b, const RECT& rect, std::string* where) {
    if (a.width != b.width || a.height != b.height) {
        *where = "sizes differ";
        return false;
    }
    for (int y = 0; y < a.height; y++) {
        for (int x = 0; x < a.width; x++) {
            bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            // The scan goes row by row and stops at the first difference, so `where` names the
            // topmost one, and the leftmost in that row.
            if (!inside && a.At(x, y) != b.At(x, y)) {
                char text[96];
                snprintf(text, sizeof text, "at %d,%d: %06x against %06x", x, y, a.At(x, y), b.At(x, y));
                *where = text;
                return false;
            }
        }
    }
    return true;
}

// The monotonic clock does not jump when the time of day is set, so the deadlines built on it keep
// their length. 12 s and 345678901 ns give 12345.
long long NowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

std::string MakeTestFolder(const char* what) {
    std::string folder = MakeTempFolder(what);
    // The mode is set explicitly because the umask could have narrowed the one given at creation.
    if (!folder.empty()) chmod(folder.c_str(), 0755);
    return folder;
}

std::string MakeFixtureFolder() {
    std::string folder = MakeTestFolder("fixture");
    std::string bytes;
    // 37 is odd, so i * 37 alone would run through all 256 byte values and then repeat exactly.
    // Adding i / 251 shifts the later runs: byte 0 is 0, but byte 256 is 1.
    for (int i = 0; i < 70000; i++) bytes += (char)((i * 37 + i / 251) & 0xFF);
    mkdir((folder + "/sub").c_str(), 0755);
    FILE* file = fopen((folder + "/sub/bytes").c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    file = fopen((folder + "/text").c_str(), "wb");
    fputs("Vellomar shows the bytes of every file as pixels, three bytes to one.\n", file);
    fclose(file);
    return folder;
}

std::string MakeSmallFolder() {
    std::string folder = MakeTestFolder("small");
    std::string bytes;
    for (int i = 0; i < 30000; i++) bytes += (char)((i * 37 + i / 251) & 0xFF);
    FILE* file = fopen((folder + "/bytes").c_str(), "wb");
    if (file) {
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
    return folder;
}

bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

void Touch(const std::string& path) {
    // Without O_TRUNC a file that already exists keeps its contents.
    close(open(path.c_str(), O_WRONLY | O_CREAT, 0644));
}

bool ReadWholeFile(const std::string& path, std::string* bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // Emptied on failure too, so a caller that ignores the result, as SaverErrors does, gets
        // no stale text.
        bytes->clear();
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    *bytes = text.str();
    return true;
}

pid_t SpawnChild(const std::vector<std::string>& words, const ChildStart& start) {
    // The parent returns here with the child's pid, or with -1 when the fork failed; everything
    // below runs in the child only. `words` must hold at least the program's name.
    pid_t pid = fork();
    if (pid != 0) return pid;
    // Set after the fork because a child does not inherit this setting from its parent; it then
    // stays in force across an ordinary exec.
    prctl(PR_SET_PDEATHSIG, start.deathSignal);
    if (start.closeInChild >= 0) close(start.closeInChild);
    int quiet = open("/dev/null", O_RDWR);
    dup2(quiet, STDIN_FILENO);
    dup2(OpenOutput(start.out, quiet), STDOUT_FILENO);
    dup2(OpenOutput(start.errors, quiet), STDERR_FILENO);
    for (const std::string& name : start.unset) unsetenv(name.c_str());
    // The names in `unset` are removed first, so one that is also in `environment` ends up set.
    // putenv keeps the pointer it is given, hence a copy that is never freed.
    for (const std::string& e : start.environment) putenv(strdup(e.c_str()));
    // _exit leaves without running the exit handlers or flushing the stdio buffers that the child
    // copied from the test. 126 tells a folder that could not be entered from 127, a program that
    // could not be run.
    if (!start.cwd.empty() && chdir(start.cwd.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(strdup(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

int WaitStatus(pid_t pid, int timeoutMs) {
    long long end = NowMs() + timeoutMs;
    for (;;) {
        int raw = 0;
        // WNOHANG makes waitpid return 0 while the child runs, so the loop can watch the deadline.
        // The check comes before the deadline's, so even a timeout of 0 notices a child that has
        // already ended.
        if (waitpid(pid, &raw, WNOHANG) == pid) {
            return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        }
        if (NowMs() >= end) {
            kill(pid, SIGKILL);
            // Reaps the killed child, which would otherwise stay as a zombie.
            waitpid(pid, nullptr, 0);
            return -1;
        }
        usleep(5000);
    }
}

SaverRun& SaverRun::operator=(SaverRun&& other) noexcept {
    if (this != &other) {
        // The run held so far is ended before its pid is overwritten; afterwards nothing would
        // know which process to end. The self-assignment test above keeps a run from ending itself
        // here.
        EndSaver(this);
        pid = other.pid;
        errors = std::move(other.errors);
        // Ownership moves with the pid: left in `other`, it would make that destructor end the
        // process just taken over.
        other.pid = 0;
    }
    return *this;
}

SaverRun::~SaverRun() {
    EndSaver(this);
}

SaverScope::~SaverScope() {
    EndSaver(run);
}

bool StartRun(const std::vector<std::string>& words, ChildStart start, SaverRun* run) {
    run->errors = MakeTestFolder("stderr") + "/stderr";
    start.errors = run->errors;
    // Put in front because later entries win: a HOME in the caller's `start` replaces this one.
    // `start` is a copy, so the caller's own record stays as it was.
    start.environment.insert(start.environment.begin(),
                             {"HOME=" + MakeTestFolder("home"), "XDG_CONFIG_HOME=" + MakeTestFolder("config")});
    run->pid = SpawnChild(words, start);
    return run->pid > 0;
}

bool WaitForEnd(SaverRun* run, int timeoutMs, int* waitStatus) {
    long long end = NowMs() + timeoutMs;
    for (;;) {
        if (waitpid(run->pid, waitStatus, WNOHANG) == run->pid) {
            run->pid = 0;
            return true;
        }
        if (NowMs() >= end) {
            // Unlike WaitStatus, a timeout here kills nothing and leaves the pid in place, so the
            // caller can wait again or call EndSaver.
            return false;
        }
        usleep(5000);
    }
}

bool WaitForExit(SaverRun* run, int timeoutMs, int* status) {
    int raw = 0;
    if (!WaitForEnd(run, timeoutMs, &raw)) {
        return false;
    }
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
}

void EndSaver(SaverRun* run) {
    // The test is needed beyond saving work: kill with pid 0 would signal the test's own process
    // group, and with -1 every process it may signal.
    if (run->pid <= 0) {
        return;
    }
    kill(run->pid, SIGTERM);
    int status;
    if (!WaitForExit(run, 3000, &status)) {
        // SIGKILL cannot be caught or ignored, so the wait that follows needs no deadline.
        kill(run->pid, SIGKILL);
        waitpid(run->pid, nullptr, 0);
    }
    run->pid = 0;
}

std::string SaverErrors(const SaverRun& run) {
    std::string text;
    ReadWholeFile(run.errors, &text);
    return text;
}

bool FrameModelStart(FrameModel* model, const std::string& folder, int width, int height, int rows) {
    *model = FrameModel{width, height, rows, 0, {}, nullptr, nullptr};
    FolderSource* source = new FolderSource;
    FolderSourceInit(source, folder);
    // Stored before the stream is created, so that FrameModelEnd can delete the source when that
    // creation fails.
    model->source = source;
    DriveStream* stream = DriveStreamCreateFrom(&source->source);
    if (!stream) {
        FrameModelEnd(model);
        return false;
    }
    model->bits.assign((size_t)ImageSize(width, height, 4), 0xFF);
    // The set-up's own step.
    model->stream = ScrollFrameBits(stream, model->bits.data(), width, height, rows);
    return model->stream != nullptr;
}

void FrameModelStep(FrameModel* model) {
    // The step returns the stream to go on with, so the stored pointer is replaced each time.
    // `steps` leaves out the set-up's own step, which FrameModelStart has already made.
    model->stream = ScrollFrameBits((DriveStream*)model->stream, model->bits.data(), model->width, model->height,
                                    model->rows);
    model->steps++;
}

void FrameModelEnd(FrameModel* model) {
    // The stream was created from the source, so it goes first, while the source still exists.
    model->stream = DriveStreamDestroy((DriveStream*)model->stream);
    delete (FolderSource*)model->source;
    model->source = nullptr;
}

Picture FramePicture(const std::vector<BYTE>& bits, int width, int height) {
    Picture picture = {width, height, std::vector<uint32_t>((size_t)width * height)};
    int stride = RowStride(width, 4);
    for (int y = 0; y < height; y++) {
        // The bits hold the bottom row first and a Picture the top row: at height 480, y = 0 reads
        // row 479. Rows are `stride` bytes apart, which can be more than 3 * width.
        const BYTE* row = &bits[(size_t)(height - 1 - y) * stride];
        for (int x = 0; x < width; x++) {
            const BYTE* p = row + 3 * x;
            // The bytes lie blue, green, red: 10, 20, 30 in hexadecimal become 0x302010.
            picture.pixels[(size_t)y * width + x] = (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
        }
    }
    return picture;
}

int MatchingSteps(const Picture& shown, const std::string& folder, int width, int height, int rows, int limit,
                  std::vector<BYTE>* bits, const FrameShown& picture) {
    FrameModel model;
    if (!FrameModelStart(&model, folder, width, height, rows)) return -1;
    int found = -1;
    std::string where;
    // Step 0 compares the frame as the set-up left it, and `limit` itself is still tried, so a
    // limit of 3 allows four comparisons. `bits` is written only on a match.
    for (int steps = 0; steps <= limit; steps++) {
        if (SamePicture(shown, picture(model.bits, width, height), &where)) {
            found = steps;
            *bits = model.bits;
            break;
        }
        FrameModelStep(&model);
    }
    FrameModelEnd(&model);
    return found;
}

std::string CaptureFileFor(const std::vector<BYTE>& bits, int width, int height) {
    std::string path = MakeTestFolder("capture-model") + "/model.bmp";
    // The file is written by the core's own function and read back, so the expected bytes include
    // its headers and padding.
    SaveFrameBMP(bits.data(), width, height, path.c_str());
    std::string bytes;
    ReadWholeFile(path, &bytes);
    return bytes;
}

StallFolder::~StallFolder() {
    unlink((control + "/stall").c_str());
    unlink((control + "/openwait").c_str());
    // The lazy unmount (-z) detaches the folder even while something still uses it.
    WaitStatus(SpawnChild({"fusermount3", "-u", "-z", mount}, ChildStart()), 10000);
    // pid is still -1 when nothing was mounted, and kill with -1 would reach far beyond this
    // child.
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

bool MountStallFolder(StallFolder* folder, const std::vector<std::string>& flags, int seconds) {
    folder->mount = MakeTestFolder("stall-mount");
    folder->control = MakeTestFolder("stall-control");
    // The flags are in place before the process starts, so it finds them from its first look.
    for (const std::string& flag : flags) Touch(folder->control + "/" + flag);
    // The mount is up once its root is no longer the plain folder's (its inode changes).
    struct stat before;
    // Taken before the child starts; a later reading could already be the mounted root's, and the
    // change would never be seen.
    stat(folder->mount.c_str(), &before);
    folder->pid = SpawnChild({"/usr/bin/python3", VELLOMAR_STALL_FOLDER, folder->mount, folder->control,
                              std::to_string(seconds)}, ChildStart());
    return folder->pid > 0 && WaitUntil([&] {
        struct stat now;
        return stat(folder->mount.c_str(), &now) == 0 && now.st_ino != before.st_ino;
    }, 10000);
}

bool MainThreadEnded(pid_t pid) {
    std::ifstream stat(("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat").c_str());
    std::string line;
    // No readable line means that the task's entry is gone, which counts as ended.
    if (!std::getline(stat, line)) return true;
    // The program's name stands in parentheses and may itself hold blanks or a ')', so the last
    // one is sought. In "12 (a) b) Z 1" the state is the letter two places after it.
    size_t paren = line.rfind(')');
    return paren == std::string::npos || line.compare(paren + 2, 1, "Z") == 0 || line.compare(paren + 2, 1, "X") == 0;
}
