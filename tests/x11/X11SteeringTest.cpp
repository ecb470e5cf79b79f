// The program against what would steer what it reads and writes, or stop it: names with
// backslashes, folders and files swapped for links or FIFOs between the look and the open
// (a test hook loaded into the program makes the swap at that moment), a FIFO or a link
// at the capture path, settings files that are no files, windows larger than any frame
// can be, and a folder that is missing under the framework and comes later.
// GoogleTest before Xlib, whose None macro would otherwise rename a GoogleTest type.
#include <gtest/gtest.h>

#include "tests/linux/TestFiles.h"

#include "core/FrameBits.h"
#include "tests/linux/MessageShape.h"
#include "tests/x11/X11Rig.h"

#include <X11/keysym.h>
#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>

#include <algorithm>
#include <atomic>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The process's resident memory in MiB (0 when it has ended).
long ResidentMiB(pid_t pid) {
    std::ifstream status(("/proc/" + std::to_string(pid) + "/status").c_str());
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib / 1024;
        }
    }
    return 0;
}

const int kScreenWidth = 320;
const int kScreenHeight = 240;
// The bytes of what lies outside the folder; never in `Inside()`.
const char kOutsideByte = '\xEE';

// 1,024 bytes: a whole number of them fills a full frame of the screen, so that every
// full frame shows them from their start.
std::string Inside() {
    std::string bytes;
    for (int i = 0; i < 1024; i++) {
        bytes += (char)(1 + i % 127);
    }
    return bytes;
}

// What a full frame of width x height shows when `bytes` is all the folder gives.
Picture FullFrameOf(const std::string& bytes, int width, int height, Display* display) {
    std::string repeated;
    int size = ImageSize(width, height, 4);
    while ((int)repeated.size() < size) {
        repeated += bytes;
    }
    repeated.resize((size_t)size);
    return FramePicture(std::vector<BYTE>(repeated.begin(), repeated.end()), width, height, display);
}

// Full-frame options: one step fills the frame, and no second step comes during a test.
std::vector<std::string> FullFrame(const std::string& folder) {
    return {"-folder", folder, "-rows", "10000", "-delay", "30000", "-width", "100", "-height", "100"};
}

// The program standalone over `folder` shows exactly `bytes`, writes a capture of them
// that holds nothing from outside, and ends with status 0 on a key.
void ShowsOnly(XServer* server, const std::string& folder, const std::string& bytes,
               const std::vector<std::string>& environment, const std::vector<std::string>& extra = {}) {
    std::string capture = MakeTestFolder("capture") + "/frame.bmp";
    std::vector<std::string> arguments = FullFrame(folder);
    arguments.insert(arguments.end(), {"-capture", capture});
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    SaverRun run = StartSaver(*server, arguments, environment);
    SaverScope runScope = {&run};
    Picture expected = FullFrameOf(bytes, kScreenWidth, kScreenHeight, server->display);
    RECT all = {0, 0, kScreenWidth, kScreenHeight};
    std::string where;
    ASSERT_TRUE(WaitUntil([&] { return SamePicture(expected, ReadScreen(server->display, all), &where); }, 5000))
        << where << SaverErrors(run);
    PressKey(server->display, XK_p);
    PressKey(server->display, XK_c);
    std::string written;
    EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(capture, &written) && written.size() > 54u; }, 3000));
    EXPECT_EQ(std::string::npos, written.find(kOutsideByte));
    PressKey(server->display, XK_q);
    int status = -1;
    EXPECT_TRUE(WaitForExit(&run, 3000, &status));
    EXPECT_EQ(0, status);
}

// The test hook that swaps entry `name` for a link to `link` (or a FIFO) the moment the
// program looks at it, moving the real entry to `away`.
std::vector<std::string> SwapAtTheLook(const std::string& name, const std::string& away, const std::string& link) {
    return {"LD_PRELOAD=" VELLOMAR_SWAP_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
            "VELLOMAR_SWAP_NAME=" + name, "VELLOMAR_SWAP_AWAY=" + away, "VELLOMAR_SWAP_LINK=" + link};
}

int EntriesIn(const std::string& folder) {
    int count = 0;
    DIR* dir = opendir(folder.c_str());
    for (dirent* entry; dir && (entry = readdir(dir));) {
        count += entry->d_name[0] != '.' || (entry->d_name[1] && strcmp(entry->d_name, "..") != 0);
    }
    if (dir) closedir(dir);
    return count;
}

Window MakeWindow(Display* display, int width, int height) {
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, (unsigned)width,
                                        (unsigned)height, 0, 0, 0x123456);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

std::string WindowId(Window window) {
    char id[32];
    snprintf(id, sizeof id, "0x%lx", window);
    return id;
}

// True when every pixel of the window's part on the screen is black: the message's
// ground, where the message's words lie elsewhere in a window larger than the screen.
bool AllDark(Display* display, Window window) {
    RECT shown = {0, 0, kScreenWidth, kScreenHeight};
    Picture picture = ReadWindow(display, window, shown);
    for (uint32_t pixel : picture.pixels) {
        if (pixel != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

TEST(X11Steering, NamesAndSwapsLeadNowhereOutsideTheFolder) {
    XServer server;
    XServerScope serverScope = {&server};
    ASSERT_TRUE(StartXServer(&server, "320x240x24"));
    struct Case {
        int line;
        const char* what;
        // Builds the tree: `root` is a folder with `outside` beside it, which holds
        // "secret" and a folder "lure" of the outside bytes. Returns the folder to show;
        // `swap` gets the hook's settings where the case swaps an entry.
        std::function<std::string(const std::string& root, const std::string& outside,
                                  std::vector<std::string>* swap)>
            build;
    } cases[] = {
        {__LINE__, "a folder named ..\\.. (t2\\..\\..\\secret would be the secret outside)",
         [](const std::string& root, const std::string& outside, std::vector<std::string>*) {
             std::string folder = outside + "/t1/t2";
             mkdir((outside + "/t1").c_str(), 0755);
             mkdir(folder.c_str(), 0755);
             mkdir((folder + "/..\\..").c_str(), 0755);
             WriteFile(folder + "/..\\../secret", Inside());
             return folder;
         }},
        {__LINE__, "a file named a\\b, and no a/b",
         [](const std::string& root, const std::string&, std::vector<std::string>*) {
             WriteFile(root + "/a\\b", Inside());
             return root;
         }},
        {__LINE__, "a folder swapped for a link out of the tree after its look",
         [](const std::string& root, const std::string& outside, std::vector<std::string>* swap) {
             WriteFile(root + "/own", Inside());
             mkdir((root + "/sub").c_str(), 0755);
             WriteFile(root + "/sub/file", std::string(3000, 'x'));
             *swap = SwapAtTheLook("sub", outside + "/sub-moved", outside + "/lure");
             return root;
         }},
        {__LINE__, "a file swapped for a link out of the tree after its look",
         [](const std::string& root, const std::string& outside, std::vector<std::string>* swap) {
             WriteFile(root + "/own", Inside());
             WriteFile(root + "/data", std::string(3000, 'x'));
             *swap = SwapAtTheLook("data", outside + "/data-moved", outside + "/secret");
             return root;
         }},
        {__LINE__, "a file swapped for a FIFO after its look",
         [](const std::string& root, const std::string& outside, std::vector<std::string>* swap) {
             WriteFile(root + "/own", Inside());
             WriteFile(root + "/data", std::string(3000, 'x'));
             *swap = SwapAtTheLook("data", outside + "/data-moved", "fifo");
             return root;
         }},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, c.what);
        std::string root = MakeTestFolder("steer");
        std::string outside = MakeTestFolder("outside");
        WriteFile(outside + "/secret", std::string(5000, kOutsideByte));
        mkdir((outside + "/lure").c_str(), 0755);
        WriteFile(outside + "/lure/secret", std::string(5000, kOutsideByte));
        std::vector<std::string> swap;
        std::string folder = c.build(root, outside, &swap);
        ShowsOnly(&server, folder, Inside(), swap);
        if (!swap.empty()) {
            // The hook did swap: the real entry went outside.
            std::string away = swap[3].substr(swap[3].find('=') + 1);
            EXPECT_TRUE(Exists(away)) << away;
        }
    }
}

// A live race: while the program steps a full frame every 5 ms, a folder and a file keep
// changing places with links out of the tree; the screen never shows a byte from outside.
TEST(X11Steering, RenamesRacingTheWalkNeverShowWhatLiesOutside) {
    XServer server;
    XServerScope serverScope = {&server};
    ASSERT_TRUE(StartXServer(&server, "320x240x24"));
    std::string folder = MakeTestFolder("race");
    std::string outside = MakeTestFolder("outside");
    WriteFile(outside + "/secret", std::string(5000, kOutsideByte));
    ASSERT_EQ(0, mkdir((folder + "/sub").c_str(), 0755));
    WriteFile(folder + "/sub/inner", Inside());
    WriteFile(folder + "/file", Inside());
    ASSERT_EQ(0, symlink(outside.c_str(), (folder + "/sub-link").c_str()));
    ASSERT_EQ(0, symlink((outside + "/secret").c_str(), (folder + "/file-link").c_str()));
    SaverRun run = StartSaver(server, {"-folder", folder, "-rows", "10000", "-delay", "5", "-width", "100",
                                       "-height", "100"});
    SaverScope runScope = {&run};
    std::atomic<bool> stop(false);
    std::thread swapper([&] {
        std::string f = folder + "/";
        while (!stop) {
            renameat2(AT_FDCWD, (f + "sub").c_str(), AT_FDCWD, (f + "sub-link").c_str(), RENAME_EXCHANGE);
            renameat2(AT_FDCWD, (f + "file").c_str(), AT_FDCWD, (f + "file-link").c_str(), RENAME_EXCHANGE);
        }
    });
    RECT all = {0, 0, kScreenWidth, kScreenHeight};
    int outsidePixels = 0;
    for (int look = 0; look < 40; look++) {
        Picture shown = ReadScreen(server.display, all);
        for (uint32_t pixel : shown.pixels) {
            outsidePixels += (pixel & 0xFF) == 0xEE || (pixel >> 8 & 0xFF) == 0xEE || (pixel >> 16 & 0xFF) == 0xEE;
        }
        usleep(50000);
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(0, outsidePixels);
    PressKey(server.display, XK_q);
    int status = -1;
    EXPECT_TRUE(WaitForExit(&run, 3000, &status));
    EXPECT_EQ(0, status);
}

// What the program opens while it walks, as strace sees it: nothing outside the folder,
// over the tree of the measured escape (a folder named ..\.. whose path, read with
// backslashes as separators, leads two levels up) and links out of it.
TEST(X11Steering, OpensNothingOutsideTheFolder) {
    XServer server;
    XServerScope serverScope = {&server};
    ASSERT_TRUE(StartXServer(&server, "320x240x24"));
    std::string outside = MakeTestFolder("outside");
    std::string folder = outside + "/t1/t2";
    WriteFile(outside + "/secret.txt", std::string(5000, kOutsideByte));
    ASSERT_EQ(0, mkdir((outside + "/t1").c_str(), 0755));
    ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
    ASSERT_EQ(0, mkdir((folder + "/..\\..").c_str(), 0755));
    WriteFile(folder + "/..\\../secret.txt", Inside());
    WriteFile(folder + "/a\\b", Inside());
    ASSERT_EQ(0, symlink(outside.c_str(), (folder + "/up").c_str()));
    ASSERT_EQ(0, symlink((outside + "/secret.txt").c_str(), (folder + "/secret.txt").c_str()));
    ASSERT_EQ(0, mkfifo((folder + "/fifo").c_str(), 0644));
    SaverRun run = StartSaver(server, {"-folder", folder, "-rows", "10000", "-delay", "5"});
    SaverScope runScope = {&run};
    std::string log = MakeTestFolder("strace") + "/opens";
    pid_t strace = SpawnQuietly({"strace", "-f", "-y", "-qq", "-e", "trace=open,openat,openat2", "-o", log, "-p",
                                 std::to_string(run.pid)});
    usleep(1500000);
    kill(strace, SIGINT);
    int status = 0;
    waitpid(strace, &status, 0);
    std::string trace;
    if (!ReadWholeFile(log, &trace) || trace.empty()) {
        std::cout << "  (skipped: strace cannot trace the program here)\n";
        return;
    }
    int opened = 0;
    size_t at = 0;
    // A successful open ends "= FD</path>"; the path is what the descriptor names.
    while ((at = trace.find("= ", at)) != std::string::npos) {
        at += 2;
        size_t open = trace.find('<', at);
        size_t end = trace.find(">\n", at);
        if (open == std::string::npos || end == std::string::npos || trace.find('\n', at) < open) {
            continue;
        }
        std::string path = trace.substr(open + 1, end - open - 1);
        if (path.compare(0, outside.size(), outside) == 0) {
            opened++;
            EXPECT_EQ(0, path.compare(0, folder.size(), folder)) << "opened " << path;
            EXPECT_EQ(std::string::npos, path.find("fifo")) << "opened " << path;
        }
    }
    // A walk over the folder was seen: its folders and files (a folder this small is walked
    // again only about once a second, its bytes given from memory in between).
    EXPECT_GE(opened, 3) << trace.substr(0, 2000);
}

TEST(X11Steering, TheCapturePathCannotBeSteered) {
    XServer server;
    XServerScope serverScope = {&server};
    ASSERT_TRUE(StartXServer(&server, "320x240x24"));
    std::string folder = MakeTestFolder("capture-folder");
    WriteFile(folder + "/own", Inside());
    struct Case {
        int line;
        const char* what;
        void (*place)(const std::string& path, const std::string& target);  // what lies at the path
        bool written;
        const char* reason;  // the end of the line on stderr when not written
    } cases[] = {
        {__LINE__, "nothing", [](const std::string&, const std::string&) {}, true, nullptr},
        {__LINE__, "an old capture, readable by all",
         [](const std::string& path, const std::string&) {
             WriteFile(path, "old");
             chmod(path.c_str(), 0644);
         },
         true, nullptr},
        {__LINE__, "a symbolic link to another file",
         [](const std::string& path, const std::string& target) { symlink(target.c_str(), path.c_str()); }, false,
         "a symbolic link is there"},
        {__LINE__, "a FIFO", [](const std::string& path, const std::string&) { mkfifo(path.c_str(), 0644); },
         false, "a FIFO is there"},
        {__LINE__, "a folder", [](const std::string& path, const std::string&) { mkdir(path.c_str(), 0755); },
         false, "a folder is there"},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, c.what);
        std::string place = MakeTestFolder("capture");
        std::string path = place + "/held.bmp";
        std::string target = MakeTestFolder("target") + "/precious";
        WriteFile(target, "precious");
        c.place(path, target);
        std::vector<std::string> arguments = FullFrame(folder);
        arguments.insert(arguments.end(), {"-capture", path});
        SaverRun run = StartSaver(server, arguments);
        SaverScope runScope = {&run};
        Picture expected = FullFrameOf(Inside(), kScreenWidth, kScreenHeight, server.display);
        RECT all = {0, 0, kScreenWidth, kScreenHeight};
        std::string where;
        ASSERT_TRUE(WaitUntil([&] { return SamePicture(expected, ReadScreen(server.display, all), &where); }, 5000))
            << where << SaverErrors(run);
        PressKey(server.display, XK_p);
        PressKey(server.display, XK_c);
        std::string line = c.written ? "vellomar: the held frame was written to " + path + "\n"
                                     : "vellomar: the held frame was not written to " + path + ": " + c.reason + "\n";
        EXPECT_TRUE(WaitUntil([&] { return SaverErrors(run) == line; }, 3000)) << SaverErrors(run);
        // The keys still reach it: nothing blocked with the input grabbed.
        PressKey(server.display, XK_q);
        int status = -1;
        EXPECT_TRUE(WaitForExit(&run, 3000, &status));
        EXPECT_EQ(0, status);
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(target, &bytes));
        EXPECT_EQ("precious", bytes);
        struct stat info;
        ASSERT_EQ(0, lstat(path.c_str(), &info));
        if (c.written) {
            EXPECT_TRUE(S_ISREG(info.st_mode));
            EXPECT_EQ(0600u, info.st_mode & 0777);
            EXPECT_TRUE(ReadWholeFile(path, &bytes));
            EXPECT_EQ(54u + (size_t)ImageSize(kScreenWidth, kScreenHeight, 4), bytes.size());
        } else {
            EXPECT_FALSE(S_ISREG(info.st_mode));
        }
        // Nothing else is left beside it: no temporary file.
        EXPECT_EQ(1, EntriesIn(place));
    }
}

TEST(X11Steering, SettingsFilesThatAreNoPlainFilesStopNothing) {
    XServer server;
    XServerScope serverScope = {&server};
    ASSERT_TRUE(StartXServer(&server, "320x240x24"));
    std::string folder = MakeTestFolder("settings-folder");
    WriteFile(folder + "/own", Inside());
    struct Case {
        int line;
        const char* what;
        void (*place)(const std::string& path);  // what lies at vellomar.ini
    } cases[] = {
        {__LINE__, "a FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0644); }},
        {__LINE__, "a link to /dev/zero", [](const std::string& path) { symlink("/dev/zero", path.c_str()); }},
        {__LINE__, "a file of 1 MiB",
         [](const std::string& path) { WriteFile(path, "[Vellomar]\nRows=1\n" + std::string(1 << 20, 'x')); }},
        {__LINE__, "binary bytes",
         [](const std::string& path) {
             std::string bytes;
             for (int i = 0; i < 50000; i++) bytes += (char)((i * 7919) >> 3);
             WriteFile(path, bytes);
         }},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, c.what);
        std::string config = MakeTestFolder("config");
        mkdir((config + "/vellomar").c_str(), 0755);
        c.place(config + "/vellomar/vellomar.ini");
        ShowsOnly(&server, folder, Inside(), {"XDG_CONFIG_HOME=" + config});
    }
    // The framework's settings file, read for the desktop grab under the framework.
    std::string home = MakeTestFolder("home");
    ASSERT_EQ(0, mkfifo((home + "/.xscreensaver").c_str(), 0644));
    Window window = MakeWindow(server.display, kScreenWidth, kScreenHeight);
    std::vector<std::string> arguments = FullFrame(folder);
    arguments.insert(arguments.end(), {"-root"});
    SaverRun run = StartSaver(server, arguments, {"HOME=" + home, "XSCREENSAVER_WINDOW=" + WindowId(window)});
    SaverScope runScope = {&run};
    Picture expected = FullFrameOf(Inside(), kScreenWidth, kScreenHeight, server.display);
    RECT all = {0, 0, kScreenWidth, kScreenHeight};
    std::string where;
    EXPECT_TRUE(WaitUntil([&] { return SamePicture(expected, ReadWindow(server.display, window, all), &where); },
                          5000))
        << where << SaverErrors(run);
}

// A window that was huge and is small again: the memory its frames took is given back,
// once the bytes read for them have been shown (at a whole frame a step, a few seconds).
TEST(X11Steering, AShrunkWindowGivesItsMemoryBack) {
    XServer server;
    XServerScope serverScope = {&server};
    ASSERT_TRUE(StartXServer(&server, "320x240x24"));
    // A file too large to be given again from memory: frames are read from the open file.
    std::string folder = MakeTestFolder("shrunk");
    std::string bytes(300 * 1024, '\0');
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (char)(i * 7 + i / 4096);
    WriteFile(folder + "/own", bytes);
    Window window = MakeWindow(server.display, 20000, 16000);  // frames of 768 MB
    SaverRun run = StartSaver(server, {"-folder", folder, "-full-frame", "-width", "100", "-height", "100",
                                       "-window-id", WindowId(window)});
    SaverScope runScope = {&run};
    EXPECT_TRUE(WaitUntil([&] { return ResidentMiB(run.pid) > 1000; }, 20000))
        << "the huge frames were never made: " << ResidentMiB(run.pid) << " MiB" << SaverErrors(run);
    XResizeWindow(server.display, window, 800, 600);
    XSync(server.display, False);
    EXPECT_TRUE(WaitUntil([&] { return ResidentMiB(run.pid) < 150; }, 30000))
        << ResidentMiB(run.pid) << " MiB still held" << SaverErrors(run);
}

TEST(X11Steering, AnyWindowRunsOrSaysSo) {
    XServer server;
    XServerScope serverScope = {&server};
    ASSERT_TRUE(StartXServer(&server, "320x240x24"));
    Display* display = server.display;
    std::string folder = MakeTestFolder("huge");
    WriteFile(folder + "/own", Inside());
    // The largest window X allows is 32767 wide; this one's full frame would need a byte
    // more than 2 GiB.
    const int kHugeWidth = 32767;
    const int kHugeHeight = 21846;
    Window huge = MakeWindow(display, kHugeWidth, kHugeHeight);
    SaverRun run = StartSaver(server, [&] {
        std::vector<std::string> a = FullFrame(folder);
        a.insert(a.end(), {"-window-id", WindowId(huge)});
        return a;
    }());
    SaverScope runScope = {&run};
    EXPECT_TRUE(WaitUntil([&] { return AllDark(display, huge); }, 5000)) << SaverErrors(run);
    int status = -1;
    EXPECT_FALSE(WaitForExit(&run, 300, &status)) << "ended with " << status;
    EndSaver(&run);

    // A small window that grows to that size while the program runs, and shrinks again.
    Window window = MakeWindow(display, kScreenWidth, kScreenHeight);
    run = StartSaver(server, [&] {
        std::vector<std::string> a = FullFrame(folder);
        a.insert(a.end(), {"-window-id", WindowId(window)});
        return a;
    }());
    Picture expected = FullFrameOf(Inside(), kScreenWidth, kScreenHeight, display);
    RECT all = {0, 0, kScreenWidth, kScreenHeight};
    std::string where;
    EXPECT_TRUE(WaitUntil([&] { return SamePicture(expected, ReadWindow(display, window, all), &where); }, 5000))
        << where << SaverErrors(run);
    XResizeWindow(display, window, kHugeWidth, kHugeHeight);
    XSync(display, False);
    EXPECT_TRUE(WaitUntil([&] { return AllDark(display, window); }, 5000)) << SaverErrors(run);
    EXPECT_FALSE(WaitForExit(&run, 300, &status)) << "ended with " << status;
    XResizeWindow(display, window, kScreenWidth, kScreenHeight);
    XSync(display, False);
    EXPECT_TRUE(WaitUntil([&] { return SamePicture(expected, ReadWindow(display, window, all), &where); }, 5000))
        << where << SaverErrors(run);
    // Its window gone, it ends at once: no wait for a put the server will never answer.
    XDestroyWindow(display, window);
    XSync(display, False);
    EXPECT_TRUE(WaitForExit(&run, 700, &status));
    EXPECT_EQ(0, status);
    EndSaver(&run);
}

TEST(X11Steering, AFolderMissingUnderTheFrameworkIsToldAndWaitedFor) {
    XServer server;
    XServerScope serverScope = {&server};
    ASSERT_TRUE(StartXServer(&server, "320x240x24"));
    Display* display = server.display;
    std::string place = MakeTestFolder("later");
    std::string folder = place + "/disk";
    Window window = MakeWindow(display, kScreenWidth, kScreenHeight);
    // Steps every 100 ms; each full frame shows the folder's one file from its start.
    std::vector<std::string> arguments = FullFrame(folder);
    arguments.insert(arguments.end(), {"-root", "-delay", "100"});
    SaverRun run = StartSaver(server, arguments, {"XSCREENSAVER_WINDOW=" + WindowId(window)});
    SaverScope runScope = {&run};
    RECT all = {0, 0, kScreenWidth, kScreenHeight};
    // The message: light words on the dark.
    auto showsMessage = [&] { return ShowsMessage(ReadWindow(display, window, all)); };
    EXPECT_TRUE(WaitUntil(showsMessage, 5000));
    // The reason once in the framework's log.
    std::string told = "vellomar: cannot read the folder '" + folder + "': there is no such folder\n";
    EXPECT_EQ(told, SaverErrors(run));
    int status = -1;
    EXPECT_FALSE(WaitForExit(&run, 300, &status)) << "ended with " << status;
    // The disk comes: its bytes come up.
    ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
    WriteFile(folder + "/own", Inside());
    Picture expected = FullFrameOf(Inside(), kScreenWidth, kScreenHeight, display);
    std::string where;
    EXPECT_TRUE(WaitUntil([&] { return SamePicture(expected, ReadWindow(display, window, all), &where); }, 5000))
        << where << SaverErrors(run);
    // It is taken out while the program runs, and comes back.
    ASSERT_EQ(0, rename(folder.c_str(), (place + "/away").c_str()));
    EXPECT_TRUE(WaitUntil(showsMessage, 5000));
    ASSERT_EQ(0, rename((place + "/away").c_str(), folder.c_str()));
    EXPECT_TRUE(WaitUntil([&] { return SamePicture(expected, ReadWindow(display, window, all), &where); }, 5000))
        << where << SaverErrors(run);
    EXPECT_EQ(told + told, SaverErrors(run));
}
