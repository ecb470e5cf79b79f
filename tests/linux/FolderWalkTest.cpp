// The Linux program's walk over its folder, without a display: what it reads of trees
// built to lead it elsewhere (names with backslashes, links, FIFOs, other mounts, entries
// swapped between the listing and the open), read through the stream as the program
// reads it.
#include "core/DriveStream.h"
#include "core/StreamReader.h"
#include "platform/testing/TempFolder.h"
#include "linux/FolderWalk.h"

#include <gtest/gtest.h>

#include "tests/linux/TestFiles.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// The contents of every file one pass opens, in the walk's order.
std::vector<std::string> OnePass(const std::string& folder) {
    std::vector<std::string> files;
    FolderWalk* walk = FolderWalkCreate(folder.c_str());
    if (!walk) {
        return files;
    }
    long size = 0;
    while (FolderWalkNextFile(walk, &size) > 0) {
        std::string bytes((size_t)size, '\0');
        int got = FolderWalkRead(walk, &bytes[0], (int)size);
        bytes.resize(got > 0 ? (size_t)got : 0);
        files.push_back(bytes);
    }
    FolderWalkDestroy(walk);
    return files;
}

std::multiset<std::string> Contents(const std::vector<std::string>& files) {
    return std::multiset<std::string>(files.begin(), files.end());
}

std::string Folder(const char* what) {
    std::string folder = MakeTempFolder(what);
    EXPECT_FALSE(folder.empty());
    return folder;
}

// Another mount inside the test: a mount namespace of this process's own, where mounts
// are allowed (CI runs as root).
bool PrivateMounts() {
    static int allowed = -1;
    if (allowed < 0) {
        allowed = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }
    return allowed == 1;
}

}  // namespace

TEST(FolderWalk, NamesAreBytesAndNothingLeadsOutside) {
    struct Case {
        int line;
        const char* what;
        // Builds the tree in `folder` with `outside` beside it (holding "secret").
        void (*build)(const std::string& folder, const std::string& outside);
        std::multiset<std::string> read;
    } cases[] = {
        {__LINE__, "a backslash is part of a name",
         [](const std::string& f, const std::string&) {
             WriteFile(f + "/a\\b", "ab");
             mkdir((f + "/a").c_str(), 0755);
             WriteFile(f + "/a/b", "a/b");
         },
         {"ab", "a/b"}},
        {__LINE__, "a folder named ..\\.. is a folder like any other",
         [](const std::string& f, const std::string& o) {
             // The outside folder's own parent holds the secret: "t1/t2/..\..\secret.txt"
             // would name it if the backslashes were separators.
             mkdir((f + "/t1").c_str(), 0755);
             mkdir((f + "/t1/..\\..").c_str(), 0755);
             WriteFile(f + "/t1/..\\../inner", "inner");
             WriteFile(f + "/..\\..\\secret", "own");
         },
         {"inner", "own"}},
        {__LINE__, "links, to files or folders, inside or out, are not followed",
         [](const std::string& f, const std::string& o) {
             WriteFile(f + "/real", "real");
             symlink((o + "/secret").c_str(), (f + "/secret").c_str());
             symlink(o.c_str(), (f + "/elsewhere").c_str());
             symlink("real", (f + "/again").c_str());
             symlink(".", (f + "/loop").c_str());
         },
         {"real"}},
        {__LINE__, "FIFOs and empty files are passed over without a wait",
         [](const std::string& f, const std::string&) {
             mkfifo((f + "/fifo").c_str(), 0644);
             WriteFile(f + "/empty", "");
             WriteFile(f + "/full", "full");
         },
         {"full"}},
        {__LINE__, "a file 255 folders down (a path of 3,800 bytes) is read, one further down is not",
         [](const std::string& f, const std::string&) {
             // Made level by level, by descriptor: the deepest path is nearly 4,000 bytes
             // long (and stays below PATH_MAX only so that the test can remove it).
             std::string name(14, 'd');
             int fd = open(f.c_str(), O_DIRECTORY | O_RDONLY);
             for (int level = 1; level <= FolderWalkMaxDepth; level++) {
                 ASSERT_EQ(0, mkdirat(fd, name.c_str(), 0755));
                 int next = openat(fd, name.c_str(), O_DIRECTORY | O_RDONLY);
                 close(fd);
                 fd = next;
                 int file = openat(fd, "file", O_WRONLY | O_CREAT, 0644);
                 const char* bytes = level == FolderWalkMaxDepth - 1 ? "deepest read"
                                     : level == FolderWalkMaxDepth   ? "too deep"
                                                                     : "";
                 ASSERT_EQ((ssize_t)strlen(bytes), write(file, bytes, strlen(bytes)));
                 close(file);
             }
             close(fd);
         },
         {"deepest read"}},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, c.what);
        std::string folder = Folder("walk");
        std::string outside = Folder("outside");
        WriteFile(outside + "/secret", "SECRET");
        c.build(folder, outside);
        EXPECT_EQ(c.read, Contents(OnePass(folder)));
    }
}

TEST(FolderWalk, NoFolderGivesNoWalk) {
    std::string folder = Folder("none");
    WriteFile(folder + "/file", "x");
    EXPECT_EQ(nullptr, FolderWalkCreate((folder + "/missing").c_str()));
    EXPECT_EQ(nullptr, FolderWalkCreate((folder + "/file").c_str()));
    // The folder named may itself be a link: the user chose it.
    ASSERT_EQ(0, symlink(folder.c_str(), (folder + "/link").c_str()));
    EXPECT_EQ(std::multiset<std::string>({"x"}), Contents(OnePass(folder + "/link")));
}

// The listing has named a folder and a file (glibc reads a small folder's entries at
// once); they are then swapped for links out of the tree before the walk comes to them.
TEST(FolderWalk, EntriesSwappedAfterTheListingAreNotFollowed) {
    std::string folder = Folder("swap");
    std::string outside = Folder("outside");
    WriteFile(outside + "/secret", "SECRET");
    ASSERT_EQ(0, mkdir((folder + "/sub").c_str(), 0755));
    WriteFile(folder + "/sub/inner", "inner");
    WriteFile(folder + "/file", "file");
    WriteFile(folder + "/first", "first");
    // Which entry the walk hands out first depends on the file system: make it "first"
    // by renaming whatever comes first to that name.
    DIR* dir = opendir(folder.c_str());
    std::string firstName;
    for (dirent* e; (e = readdir(dir));) {
        if (e->d_name[0] != '.') {
            firstName = e->d_name;
            break;
        }
    }
    closedir(dir);
    std::string moved = Folder("moved");
    FolderWalk* walk = FolderWalkCreate(folder.c_str());
    ASSERT_NE(nullptr, walk);
    long size = 0;
    ASSERT_EQ(1, FolderWalkNextFile(walk, &size));
    // Whatever was first has been read; every other entry is now swapped for a link.
    for (const char* name : {"sub", "file", "first"}) {
        if (name == firstName) continue;
        ASSERT_EQ(0, rename((folder + "/" + name).c_str(), (moved + "/" + name).c_str()));
        ASSERT_EQ(0, symlink(name == std::string("sub") ? outside.c_str() : (outside + "/secret").c_str(),
                             (folder + "/" + name).c_str()));
    }
    std::string bytes(64, '\0');
    while (FolderWalkNextFile(walk, &size) > 0) {
        int got = FolderWalkRead(walk, &bytes[0], (int)bytes.size());
        EXPECT_NE("SECRET", bytes.substr(0, got > 0 ? got : 0));
    }
    FolderWalkDestroy(walk);
}

// A live race: a folder and a file keep changing places with links out of the tree while
// passes run; no pass ever reads what lies outside.
TEST(FolderWalk, RenamesRacingTheWalkNeverLeadOutside) {
    std::string folder = Folder("race");
    std::string outside = Folder("outside");
    WriteFile(outside + "/secret", "SECRET");
    ASSERT_EQ(0, mkdir((folder + "/sub").c_str(), 0755));
    WriteFile(folder + "/sub/inner", "inner");
    WriteFile(folder + "/file", "file");
    ASSERT_EQ(0, symlink(outside.c_str(), (folder + "/sub-link").c_str()));
    ASSERT_EQ(0, symlink((outside + "/secret").c_str(), (folder + "/file-link").c_str()));
    std::atomic<bool> stop(false);
    std::thread swapper([&] {
        std::string f = folder + "/";
        while (!stop) {
            // Each name is in turn the real thing and the link.
            renameat2(AT_FDCWD, (f + "sub").c_str(), AT_FDCWD, (f + "sub-link").c_str(), RENAME_EXCHANGE);
            renameat2(AT_FDCWD, (f + "file").c_str(), AT_FDCWD, (f + "file-link").c_str(), RENAME_EXCHANGE);
        }
    });
    int secrets = 0;
    int inners = 0;
    for (int pass = 0; pass < 3000; pass++) {
        for (const std::string& bytes : OnePass(folder)) {
            secrets += bytes == "SECRET";
            inners += bytes == "inner";
        }
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(0, secrets);
    EXPECT_GT(inners, 0);  // the race did let the walk in at times
}

TEST(FolderWalk, OtherMountsAreNotEntered) {
    if (!PrivateMounts()) {
        std::cout << "  (skipped: this process may not mount)\n";
        return;
    }
    std::string folder = Folder("mounts");
    std::string outside = Folder("outside");
    WriteFile(outside + "/secret", "SECRET");
    WriteFile(folder + "/own", "own");
    // The tree bound onto its own subfolder (the same file system, the same device).
    ASSERT_EQ(0, mkdir((folder + "/again").c_str(), 0755));
    ASSERT_EQ(0, mount(folder.c_str(), (folder + "/again").c_str(), nullptr, MS_BIND, nullptr));
    // A file mounted over a file.
    WriteFile(folder + "/cover", "cover");
    ASSERT_EQ(0, mount((outside + "/secret").c_str(), (folder + "/cover").c_str(), nullptr, MS_BIND, nullptr));
    // Another file system.
    ASSERT_EQ(0, mkdir((folder + "/tmpfs").c_str(), 0755));
    ASSERT_EQ(0, mount("vellomar-test", (folder + "/tmpfs").c_str(), "tmpfs", 0, "size=1m"));
    WriteFile(folder + "/tmpfs/other", "other");
    EXPECT_EQ(std::multiset<std::string>({"own"}), Contents(OnePass(folder)));
    umount((folder + "/tmpfs").c_str());
    umount((folder + "/cover").c_str());
    umount((folder + "/again").c_str());
}

// Through the stream, as the program reads: the folder's files back to back, pass after
// pass.
TEST(FolderWalk, TheStreamReadsTheFolderOverAndOver) {
    std::string folder = Folder("stream");
    WriteFile(folder + "/only\\file", "abc");
    FolderSource source;
    FolderSourceInit(&source, folder);
    DriveStream* stream = DriveStreamCreateFrom(&source.source);
    ASSERT_NE(nullptr, stream);
    char bytes[8] = {};
    EXPECT_EQ(1, DriveStreamRead(stream, bytes, 7));
    EXPECT_STREQ("abcabca", bytes);
    DriveStreamDestroy(stream);

    // What the system holds in memory is read without waiting, within the open file only,
    // and the stream goes on after it: a file just written is all in memory.
    WriteFile(folder + "/only\\file", "abcdefghij");
    stream = DriveStreamCreateFrom(&source.source);
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(10, DriveStreamReadyBytes(stream));
    char ready[16] = {};
    EXPECT_EQ(4, DriveStreamReadReady(stream, ready, 4));
    EXPECT_EQ(6, DriveStreamReadReady(stream, ready + 4, 12)) << "not past the file's end";
    EXPECT_STREQ("abcdefghij", ready);
    EXPECT_EQ(0, DriveStreamReadyBytes(stream));
    memset(bytes, 0, sizeof bytes);
    EXPECT_EQ(1, DriveStreamRead(stream, bytes, 3));
    EXPECT_STREQ("abc", bytes) << "the next pass";
    DriveStreamDestroy(stream);

    // A file that gives fewer bytes than asked without waiting is not asked again: here a
    // file system that cannot tell (FUSE, some network file systems) stands in.
    FileSource cannotTell = source.source;
    cannotTell.readReady = [](void*, void*, int) { return 0; };
    stream = DriveStreamCreateFrom(&cannotTell);
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(10, DriveStreamReadyBytes(stream));
    EXPECT_EQ(0, DriveStreamReadReady(stream, ready, 4));
    EXPECT_EQ(0, DriveStreamReadyBytes(stream));
    memset(bytes, 0, sizeof bytes);
    EXPECT_EQ(1, DriveStreamRead(stream, bytes, 7));
    EXPECT_STREQ("abcdefg", bytes);
    DriveStreamDestroy(stream);
    FolderSourceInit(&source, folder + "/missing");
    EXPECT_EQ(nullptr, DriveStreamCreateFrom(&source.source));
}

// Why a folder cannot be walked, and what a walk leaves out for want of descriptors, are
// told through the stream and the reader as the system's codes, for the window to say;
// the caller never looks at the folder itself.
TEST(FolderWalk, WhatCannotBeReadIsTold) {
    std::string folder = Folder("told");
    WriteFile(folder + "/a file", "abc");
    struct Case {
        int line;
        std::string path;
        int error;
    } cases[] = {
        {__LINE__, folder + "/missing", ENOENT},
        {__LINE__, folder + "/a file", ENOTDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FolderSource source;
        FolderSourceInit(&source, c.path);
        int error = 0;
        EXPECT_EQ(nullptr, DriveStreamCreateFrom(&source.source, &error));
        EXPECT_EQ(c.error, error);
        StreamReader* reader = StreamReaderCreateFrom(&source.source, 64);
        for (int i = 0; i < 200 && StreamReaderLastWalk(reader) == 0; i++) usleep(5000);
        EXPECT_EQ(-1, StreamReaderLastWalk(reader));
        EXPECT_EQ(c.error, StreamReaderWalkError(reader));
        StreamReaderDestroy(reader);
    }

    // A folder with nothing to show, until a file comes: the walks go through, and say so.
    std::string empty = Folder("empty");
    mkdir((empty + "/only folders").c_str(), 0755);
    FolderSource source;
    FolderSourceInit(&source, empty);
    StreamReader* reader = StreamReaderCreateFrom(&source.source, 64);
    for (int i = 0; i < 400 && StreamReaderWalkError(reader) == 0; i++) usleep(5000);
    EXPECT_EQ(FileSourceNothingToShow, StreamReaderWalkError(reader));
    WriteFile(empty + "/only folders/late", "abc");
    for (int i = 0; i < 1000 && StreamReaderReady(reader) == 0; i++) usleep(5000);
    EXPECT_GT(StreamReaderReady(reader), 0) << "the file that came is not read";
    EXPECT_EQ(0, StreamReaderWalkError(reader));
    StreamReaderDestroy(reader);

    // A file eleven folders down, in a child whose descriptors run out five levels down:
    // the walk still gives what it reached, and says that it left the rest out.
    std::string deep = folder + "/deep";
    mkdir(deep.c_str(), 0755);
    for (int level = 0; level < 11; level++) {
        deep += "/d";
        mkdir(deep.c_str(), 0755);
    }
    WriteFile(deep + "/far", "xyz");
    pid_t child = fork();
    if (child == 0) {
        // What is open now, the walk's folder and five levels below it.
        int open = 0;
        if (DIR* fds = opendir("/proc/self/fd")) {
            while (readdir(fds)) open++;
            closedir(fds);
            open -= 3;  // ".", ".." and the listing itself
        }
        struct rlimit few = {(rlim_t)open + 6, (rlim_t)open + 6};
        setrlimit(RLIMIT_NOFILE, &few);
        FolderSource source;
        FolderSourceInit(&source, folder);
        DriveStream* stream = DriveStreamCreateFrom(&source.source);
        char bytes[8] = {};
        int delivered = 0;
        int ended = stream ? DriveStreamReadPass(stream, bytes, 8, &delivered) : -1;
        _exit(ended == 0 && delivered == 3 && memcmp(bytes, "abc", 3) == 0 && DriveStreamProblem(stream) == EMFILE
                  ? 0
                  : 1);
    }
    int status = -1;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the walk left a folder out silently";
}
