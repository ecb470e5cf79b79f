// What a host folder holds beyond files and directories, as the native layer lists and
// opens it: a folder served as a drive must give the walk its own regular files only,
// without opening a FIFO (which would wait for a writer) or a device, without following a
// link out of the folder, and without entering another file system.
#include "platform/Platform.h"
#include "platform/native/NativeDrives.h"
#include "platform/testing/NativeTestHooks.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestDrive.h"
#include "core/DriveStream.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <limits.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <iostream>
#include <map>
#include <string>

namespace {

const DWORD kLeftOut = 0;
const DWORD kFile = FILE_ATTRIBUTE_ARCHIVE;
const DWORD kDirectory = FILE_ATTRIBUTE_DIRECTORY;
const DWORD kLinkedDirectory = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;

std::string HostPath(const std::string& path) {
    char host[PATH_MAX];
    EXPECT_TRUE(NativeHostPath(path.c_str(), host, sizeof host)) << path;
    return host;
}

bool MakeSocket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path) {
        return false;
    }
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    bool made = bind(fd, (sockaddr*)&address, sizeof address) == 0;
    close(fd);
    return made;
}

// A tmpfs on `path`, in a mount namespace of this process's own, so that nothing outside
// the test sees it and it goes when the process ends. False where this process may not
// mount (not root, or a container without the capability).
bool MountOtherFileSystem(const std::string& path) {
    static bool privateNamespace = unshare(CLONE_NEWNS) == 0 &&
                                   mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return privateNamespace && mount("vellomar-test", path.c_str(), "tmpfs", 0, "size=1m") == 0;
}

std::map<std::string, DWORD> ListRoot() {
    std::map<std::string, DWORD> entries;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("T:\\*.*", &data);
    if (find == INVALID_HANDLE_VALUE) {
        return entries;
    }
    do {
        entries[data.cFileName] = data.dwFileAttributes;
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return entries;
}

class NativeSpecialEntries : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TestDriveReset('T'));
        outside_ = MakeTempFolder("outside");
        ASSERT_FALSE(outside_.empty());
        ASSERT_EQ(0, mkdir((outside_ + "/dir").c_str(), 0755));
    }
    void TearDown() override {
        if (mounted_) {
            umount(HostPath("T:\\mnt").c_str());
        }
        EXPECT_TRUE(RemoveTempFolder(outside_));
    }
    std::string outside_;
    bool mounted_ = false;
};

}  // namespace

TEST_F(NativeSpecialEntries, OnlyTheFolderOwnFilesAndDirectoriesAreWalked) {
    const std::string kBytes = "inside: the only file of the folder";
    ASSERT_TRUE(TestWriteFile("T:\\file", kBytes));
    ASSERT_TRUE(TestMakeDir("T:\\sub"));
    ASSERT_TRUE(TestMakeDir("T:\\mnt"));
    std::string outsideFile = outside_ + "/secret";
    ASSERT_EQ(0, system(("printf outside > '" + outsideFile + "'").c_str()));

    struct Case {
        int line;
        const char* name;
        DWORD listed;
        bool (*make)(const std::string& host, const std::string& outside);
    } cases[] = {
        {__LINE__, "file", kFile, nullptr},
        {__LINE__, "sub", kDirectory, nullptr},
        {__LINE__, "fifo", kLeftOut,
         [](const std::string& host, const std::string&) { return mkfifo(host.c_str(), 0644) == 0; }},
        {__LINE__, "socket", kLeftOut,
         [](const std::string& host, const std::string&) { return MakeSocket(host); }},
        {__LINE__, "device", kLeftOut,
         [](const std::string& host, const std::string&) {
             return mknod(host.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
         }},
        {__LINE__, "link-out", kFile,  // listed, but its open does not follow it
         [](const std::string& host, const std::string& outside) {
             return symlink((outside + "/secret").c_str(), host.c_str()) == 0;
         }},
        {__LINE__, "link-out-dir", kLinkedDirectory,
         [](const std::string& host, const std::string& outside) {
             return symlink((outside + "/dir").c_str(), host.c_str()) == 0;
         }},
        {__LINE__, "link-fifo", kLeftOut,
         [](const std::string& host, const std::string&) { return symlink("fifo", host.c_str()) == 0; }},
        {__LINE__, "loop", kLeftOut,
         [](const std::string& host, const std::string&) { return symlink("loop", host.c_str()) == 0; }},
        {__LINE__, "up", kLinkedDirectory,
         [](const std::string& host, const std::string&) { return symlink(".", host.c_str()) == 0; }},
        {__LINE__, "mnt", kLinkedDirectory, nullptr},
    };
    std::map<std::string, bool> made;
    for (const Case& c : cases) {
        std::string host = HostPath(std::string("T:\\") + c.name);
        made[c.name] = !c.make || c.make(host, outside_);
    }
    mounted_ = MountOtherFileSystem(HostPath("T:\\mnt"));
    made["mnt"] = mounted_;
    if (mounted_) {
        ASSERT_TRUE(TestWriteFile("T:\\mnt\\other", "on another file system"));
    }

    std::map<std::string, DWORD> listed = ListRoot();
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, c.name);
        if (!made[c.name]) {
            // Without the privilege to make a device node or a mount there is nothing to
            // list; the other rows still hold.
            std::cout << "  (" << c.name << " could not be made here; its row is not checked)\n";
            continue;
        }
        if (c.listed == kLeftOut) {
            EXPECT_EQ(0u, listed.count(c.name));
        } else {
            ASSERT_EQ(1u, listed.count(c.name));
            EXPECT_EQ(c.listed, listed[c.name]);
        }
    }

    // Opens: a link is not followed, a FIFO or a socket named directly is refused at once.
    for (const char* name : {"link-out", "fifo", "socket", "link-fifo"}) {
        SCOPED_TRACE(name);
        SetLastError(0xdeadbeef);
        EXPECT_EQ(HFILE_ERROR, _lopen((std::string("T:\\") + name).c_str(), OF_READ));
        EXPECT_NE(0xdeadbeefu, GetLastError());
    }

    // The stream: the one file's bytes, pass after pass, and nothing else.
    DriveStream* stream = DriveStreamCreate('T');
    ASSERT_NE(nullptr, stream);
    std::string expected;
    for (int pass = 0; pass < 3; pass++) {
        expected += kBytes;
    }
    std::string got(expected.size(), '\0');
    EXPECT_EQ(1, DriveStreamRead(stream, &got[0], (int)got.size()));
    EXPECT_EQ(expected, got);
    DriveStreamDestroy(stream);
    EXPECT_EQ(0, NativeOpenListings());
    EXPECT_EQ(0, NativeOpenFiles());
}

TEST(NativeServeFolder, ServesAnExistingFolderOnly) {
    ASSERT_TRUE(TestDriveReset('T'));
    ASSERT_TRUE(TestWriteFile("T:\\f", "bytes"));
    ASSERT_TRUE(TestMakeDir("T:\\d"));
    ASSERT_TRUE(TestWriteFile("T:\\d\\g", "more"));
    std::string folder = HostPath("T:");
    char here[PATH_MAX];
    ASSERT_NE(nullptr, getcwd(here, sizeof here));
    struct Case {
        int line;
        std::string folder;
        bool served;
        const char* listedFirst;  // the name the root listing of V: gives, or null
    } cases[] = {
        {__LINE__, folder, true, nullptr},
        {__LINE__, folder + "/", true, nullptr},
        {__LINE__, folder + "/d/..", true, nullptr},
        {__LINE__, folder + "/d", true, "g"},
        {__LINE__, "/", true, nullptr},
        {__LINE__, folder + "/f", false, nullptr},
        {__LINE__, folder + "/missing", false, nullptr},
        {__LINE__, "", false, nullptr},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, c.folder);
        NativeMapDrive('V', nullptr);
        EXPECT_EQ(c.served, NativeServeFolder('v', c.folder.c_str()));
        char host[PATH_MAX];
        EXPECT_EQ(c.served, NativeHostPath("V:\\x", host, sizeof host));
        if (!c.served) {
            continue;
        }
        EXPECT_EQ('/', host[0]);
        EXPECT_EQ(nullptr, strstr(host, "//")) << host;
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA("V:\\*.*", &data);
        ASSERT_NE(INVALID_HANDLE_VALUE, find);
        if (c.listedFirst) {
            EXPECT_STREQ(c.listedFirst, data.cFileName);
        }
        FindClose(find);
    }
    // A relative folder is resolved when it is served, not when it is read.
    ASSERT_EQ(0, chdir(folder.c_str()));
    EXPECT_TRUE(NativeServeFolder('V', "d"));
    ASSERT_EQ(0, chdir("/"));
    HFILE file = _lopen("V:\\g", OF_READ);
    EXPECT_NE(HFILE_ERROR, file);
    _lclose(file);
    ASSERT_EQ(0, chdir(here));
    EXPECT_FALSE(NativeServeFolder('1', folder.c_str()));
    NativeMapDrive('V', nullptr);
}
