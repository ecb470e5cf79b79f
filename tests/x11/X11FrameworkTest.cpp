// The program under the real framework: Debian's xscreensaver on an X server of the
// test's own, with a configuration that lists only `vellomar -root`, activated with
// xscreensaver-command. The framework starts no display program as root, so it runs as
// the unprivileged user 65534 (and the server accepts that user's connection, -ac). Around
// the frame the screen shows black, or the desktop where the user allows desktop grabs.
// GoogleTest before Xlib, whose None macro would otherwise rename a GoogleTest type.
#include <gtest/gtest.h>

#include "tests/x11/X11Rig.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

const char kNobody[] = "65534";

// Starts a command as the unprivileged user, with that user's home and the display.
pid_t StartAsNobody(const std::string& home, const std::string& display, std::vector<std::string> command) {
    std::vector<std::string> words = {"setpriv", std::string("--reuid=") + kNobody,
                                      std::string("--regid=") + kNobody, "--clear-groups", "env",
                                      "HOME=" + home, "DISPLAY=" + display};
    words.insert(words.end(), command.begin(), command.end());
    return SpawnQuietly(words);
}

int RunAsNobody(const std::string& home, const std::string& display, const std::vector<std::string>& command) {
    int status = -1;
    waitpid(StartAsNobody(home, display, command), &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(X11Framework, TheRealFrameworkShowsTheSaver) {
    if (access("/usr/bin/xscreensaver", X_OK) != 0) {
        GTEST_SKIP() << "xscreensaver is not installed (scripts/setup installs it)";
    }
    std::string folder = MakeTestFolder("framework-files");
    {
        std::ofstream file(folder + "/bytes", std::ios::binary);
        for (int i = 0; i < 9000; i++) file.put((char)((i * 29 + i / 300) & 0xFF));
    }
    chmod((folder + "/bytes").c_str(), 0644);
    // The user 65534 may not be able to reach the build tree (a checkout in a private
    // home folder): it runs a copy of the program from a folder anyone can read.
    std::string program = MakeTestFolder("framework-program") + "/vellomar";
    {
        std::ifstream from(VELLOMAR_X11_PROGRAM, std::ios::binary);
        std::ofstream to(program, std::ios::binary);
        to << from.rdbuf();
    }
    ASSERT_EQ(0, chmod(program.c_str(), 0755));
    const int kWidth = 640;
    const int kHeight = 480;
    RECT frame = FrameRectFor(kWidth, kHeight, 50, 40);
    int w = frame.right - frame.left;
    int h = frame.bottom - frame.top;

    struct Case {
        int line;
        bool grab;  // grabDesktopImages
    } cases[] = {
        {__LINE__, false},
        {__LINE__, true},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, c.grab ? "desktop grabs allowed" : "no desktop grabs");
        XServer server;
        XServerScope serverScope = {&server};
        ASSERT_TRUE(StartXServer(&server, "640x480x24", {"-ac"}));
        Display* display = server.display;
        Picture desktop = PaintDesktop(&server);

        std::string home = MakeTestFolder("framework-home");
        {
            std::ofstream settings(home + "/.xscreensaver");
            settings << "mode: one\nselected: 0\nlock: False\nfade: False\nunfade: False\nsplash: False\n"
                     << "grabDesktopImages: " << (c.grab ? "True" : "False") << "\n"
                     << "programs: \\\n  \"Vellomar\" " << program << " -root -folder " << folder
                     << " -delay 30000 --full-frame --no-settings-file -width 50 -height 40 \\n\\\n";
        }
        ASSERT_EQ(0, chown(home.c_str(), 65534, 65534));
        ASSERT_EQ(0, chown((home + "/.xscreensaver").c_str(), 65534, 65534));

        pid_t framework = StartAsNobody(home, server.name, {"xscreensaver", "-no-splash"});
        // The daemon answers once it is up; then it blanks and starts the one program.
        EXPECT_TRUE(WaitUntil([&] { return RunAsNobody(home, server.name, {"xscreensaver-command", "-activate"}) == 0; },
                              10000));

        FrameModel model;
        ASSERT_TRUE(FrameModelStart(&model, folder, w, h, 10000));
        Picture expected = FramePicture(model.bits, w, h, display);
        FrameModelEnd(&model);
        RECT all = {0, 0, kWidth, kHeight};
        std::string where;
        bool shown = WaitUntil(
            [&] {
                Picture screen = ReadScreen(display, all);
                for (int y = 0; y < kHeight; y++) {
                    for (int x = 0; x < kWidth; x++) {
                        bool inFrame = x >= frame.left && x < frame.right && y >= frame.top && y < frame.bottom;
                        uint32_t want = inFrame ? expected.At(x - frame.left, y - frame.top)
                                        : c.grab ? desktop.At(x, y)
                                                 : 0;
                        if (screen.At(x, y) != want) {
                            char text[96];
                            snprintf(text, sizeof text, "at %d,%d: %06x, not %06x", x, y, screen.At(x, y), want);
                            where = text;
                            return false;
                        }
                    }
                }
                return true;
            },
            15000);
        EXPECT_TRUE(shown) << where;

        EXPECT_EQ(0, RunAsNobody(home, server.name, {"xscreensaver-command", "-exit"}));
        int status = 0;
        SaverRun daemon = {framework, ""};
        if (!WaitForExit(&daemon, 5000, &status)) {
            EndSaver(&daemon);
        }
    }
}
