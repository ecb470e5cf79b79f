// The program over a folder that holds more than files: a FIFO, a socket, a device node,
// a link loop, links out of the folder, another file system mounted inside it, a folder
// from outside bound onto one of its folders and a file from outside mounted over one of
// its files. None of it blocks the start, and the frame holds the bytes of the folder's
// own file only.
// GoogleTest before Xlib, whose None macro would otherwise rename a GoogleTest type.
#include <gtest/gtest.h>

#include "tests/linux/TestFiles.h"

#include "core/FrameBits.h"
#include "tests/x11/X11Rig.h"

#include <X11/keysym.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <iostream>
#include <string>

namespace {

// Another file system inside the folder, and binds of what lies outside onto a folder
// and a file of it (the same file system: only the mount tells them apart), in a mount
// namespace of this test's own that the program inherits; false where this process may
// not mount.
bool MountInside(const std::string& folder, const std::string& outside) {
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("vellomar-test", (folder + "/mnt").c_str(), "tmpfs", 0, "size=1m") == 0 &&
           mount(outside.c_str(), (folder + "/bound").c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           mount((outside + "/secret").c_str(), (folder + "/cover").c_str(), nullptr, MS_BIND, nullptr) == 0;
}

}  // namespace

TEST(X11Folder, OnlyTheFolderOwnFilesAreShown) {
    std::string folder = MakeTestFolder("special");
    std::string outside = MakeTestFolder("outside");
    std::string inside;
    for (int i = 0; i < 1001; i++) {
        inside += (char)(1 + i % 127);  // never 0xEE or 0xDD, the bytes of what lies outside
    }
    WriteFile(folder + "/inside", inside);
    WriteFile(outside + "/secret", std::string(5000, '\xEE'));
    ASSERT_EQ(0, mkfifo((folder + "/fifo").c_str(), 0644));
    int unix = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s/socket", folder.c_str());
    ASSERT_EQ(0, bind(unix, (sockaddr*)&address, sizeof address));
    bool device = mknod((folder + "/zero").c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0;
    ASSERT_EQ(0, symlink("loop", (folder + "/loop").c_str()));
    ASSERT_EQ(0, symlink(".", (folder + "/again").c_str()));
    ASSERT_EQ(0, symlink((outside + "/secret").c_str(), (folder + "/secret").c_str()));
    ASSERT_EQ(0, symlink(outside.c_str(), (folder + "/elsewhere").c_str()));
    ASSERT_EQ(0, mkdir((folder + "/mnt").c_str(), 0755));
    ASSERT_EQ(0, mkdir((folder + "/bound").c_str(), 0755));
    WriteFile(folder + "/cover", "");
    bool mounted = MountInside(folder, outside);
    if (mounted) {
        WriteFile(folder + "/mnt/other", std::string(5000, '\xDD'));
    }
    if (!device || !mounted) {
        std::cout << "  (not made here:" << (device ? "" : " the device node") << (mounted ? "" : " the mount")
                  << ")\n";
    }

    XServer server;
    XServerScope serverScope = {&server};
    // Wide and tall enough that a full frame reaches the server in more than one band.
    const int kWidth = 1024;
    const int kHeight = 300;
    ASSERT_TRUE(StartXServer(&server, "1024x300x24"));
    std::string capture = MakeTestFolder("capture") + "/frame.bmp";
    SaverRun run = StartSaver(server, {"-folder", folder, "-capture", capture, "-rows", "10000", "-delay",
                                       "30000", "-width", "100", "-height", "100"});
    SaverScope runScope = {&run};
    // The frame shows the folder's bytes, pass after pass, within moments of the start.
    std::string expected;
    int size = ImageSize(kWidth, kHeight, 4);
    while ((int)expected.size() < size) {
        expected += inside;
    }
    expected.resize((size_t)size);
    std::vector<BYTE> bits(expected.begin(), expected.end());
    Picture picture = FramePicture(bits, kWidth, kHeight, server.display);
    RECT all = {0, 0, kWidth, kHeight};
    std::string where;
    ASSERT_TRUE(WaitUntil([&] { return SamePicture(picture, ReadScreen(server.display, all), &where); }, 5000))
        << where << SaverErrors(run);
    PressKey(server.display, XK_p);
    PressKey(server.display, XK_c);
    std::string written;
    EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(capture, &written) && written.size() == 54u + size; }, 3000));
    EXPECT_TRUE(written == CaptureFileFor(bits, kWidth, kHeight));
    EXPECT_EQ(std::string::npos, written.find('\xEE'));
    EXPECT_EQ(std::string::npos, written.find('\xDD'));
    PressKey(server.display, XK_q);
    int status = -1;
    EXPECT_TRUE(WaitForExit(&run, 3000, &status));
    EXPECT_EQ(0, status);
    close(unix);
    if (mounted) {
        for (const char* name : {"/mnt", "/bound", "/cover"}) {
            umount((folder + name).c_str());
        }
    }
}
