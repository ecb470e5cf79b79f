// What a Linux program runs with: the settings file under the command line, the default
// capture file and the user's folders.
#include "core/SaverSettings.h"
#include "linux/LinuxSettings.h"
#include "linux/SaverOptions.h"
#include "linux/UserFolders.h"
#include "platform/testing/TempFolder.h"
#include "tests/platform/ProfileFile.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Goes the program's own way from a settings file and a command line to its settings: the file is
// put in place, the words are parsed, then both are merged. The checks are EXPECTs because gtest's
// ASSERT macros return without a value and cannot stand in a function that returns one.
LinuxSettings Load(const char* file, std::vector<const char*> arguments) {
    std::string bytes = file ? file : "";
    EXPECT_TRUE(PutProfileFile("vellomar.ini", file ? &bytes : nullptr));
    // Parsing takes an argv, whose first word is the program's name; the rows list only what
    // follows it. `arguments` is a copy, so the row itself is not changed.
    arguments.insert(arguments.begin(), "vellomar");
    SaverOptions options;
    std::string error;
    EXPECT_EQ(1, ParseSaverOptions((int)arguments.size(), arguments.data(), &options, &error)) << error;
    LinuxSettings settings;
    LoadLinuxSettings(options, &settings);
    return settings;
}

std::string TempFolder() {
    std::string folder = MakeTempFolder("linux");
    EXPECT_FALSE(folder.empty());
    return folder;
}

}  // namespace

// Each row gives the whole outcome, so a value that neither the file nor an option names is
// checked against its default as well. The limits show in the rows: a delay of 2 rises to 5 and
// 99999 falls to 30000, widths and heights stay within 1 to 100, and rows start at 1 and reach
// INT_MAX. Numbers too large for an int end at the upper limit and do not wrap round.
TEST(LinuxSettings, FileUnderOptionsWithTheSameLimits) {
    const char* kFile = "[Vellomar]\r\nDelay=100\r\nRows=3\r\nWidth=50\r\nHeight=60\r\nFolder=/srv/files\r\n";
    struct Case {
        int line;
        const char* file;  // null: no file
        std::vector<const char*> arguments;
        int delay, rows, width, height;
        const char* folder;
    } cases[] = {
        {__LINE__, nullptr, {}, 5, 1, 80, 100, "/"},
        {__LINE__, kFile, {}, 100, 3, 50, 60, "/srv/files"},
        {__LINE__, kFile, {"-delay", "40", "-rows", "10000", "-width", "20", "-height", "30"}, 40, 10000, 20, 30,
         "/srv/files"},
        {__LINE__, kFile, {"-folder", "/home"}, 100, 3, 50, 60, "/home"},
        // Options are limited like the file's values.
        {__LINE__, kFile, {"-delay", "2", "-rows", "0", "-width", "0", "-height", "150"}, 5, 1, 1, 100,
         "/srv/files"},
        {__LINE__, kFile, {"-delay", "99999999999", "-rows", "-4", "-width", "-1", "-height", "-99"}, 30000, 1,
         1, 1, "/srv/files"},
        {__LINE__, nullptr, {"-rows", "99999999999"}, 5, INT_MAX, 80, 100, "/"},
        {__LINE__, "[Vellomar]\r\nDelay=99999\r\nWidth=0\r\nFolder=\r\n", {}, 30000, 1, 1, 100, "/"},
        {__LINE__, "[Other]\r\nFolder=/elsewhere\r\n", {}, 5, 1, 80, 100, "/"},
        // Without the file: the defaults under the options, so that the settings page can
        // give a default back.
        {__LINE__, kFile, {"-no-settings-file"}, 5, 1, 80, 100, "/"},
        {__LINE__, kFile, {"-no-settings-file", "-width", "30", "-full-frame"}, 5, FullFrameRows, 30, 100, "/"},
        // Under the framework its settings page is the settings: the file is for the
        // program run by itself, also where a command line lacks -no-settings-file.
        {__LINE__, kFile, {"-root"}, 5, 1, 80, 100, "/"},
        {__LINE__, kFile, {"-window-id", "0x2a00007", "-delay", "40"}, 40, 1, 80, 100, "/"},
        {__LINE__, kFile, {"-window"}, 5, 1, 80, 100, "/"},
        {__LINE__, kFile, {"-geometry", "640x480", "-folder", "/home"}, 5, 1, 80, 100, "/home"},
        {__LINE__, kFile, {"-x11", "-fps"}, 100, 3, 50, 60, "/srv/files"},
    };
    for (const Case& c : cases) {
        // Adds the row's own line to each failure below, which would otherwise name only the
        // shared check.
        const testing::ScopedTrace row(__FILE__, c.line, "");
        LinuxSettings s = Load(c.file, c.arguments);
        EXPECT_EQ(c.delay, s.saver.Delay);
        EXPECT_EQ(c.rows, s.saver.Rows);
        EXPECT_EQ(c.width, s.saver.Width);
        EXPECT_EQ(c.height, s.saver.Height);
        EXPECT_EQ(c.folder, s.folder);
    }
}

// A file longer than the profile functions read is no file to them: the defaults, and a
// line on standard error that says why. One of exactly the limit is read.
TEST(LinuxSettings, AFileTooLongIsToldAndNotRead) {
    // Ends inside a comment line of the settings file, so that the filling added after it changes
    // no setting and only the length differs between rows.
    const std::string kHead = "[Vellomar]\r\nDelay=100\r\n; ";
    struct Case {
        int line;
        size_t size;
        std::vector<const char*> arguments;
        int delay;
        bool told;
    } cases[] = {
        {__LINE__, 64 * 1024, {}, 100, false},
        {__LINE__, 64 * 1024 + 1, {}, 5, true},
        {__LINE__, 64 * 1024 + 1, {"-no-settings-file"}, 5, false},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        // The head counts towards the size: it has 25 bytes, so the 65536 of the first row take
        // 65511 filling characters. One more byte in the second row crosses the limit.
        std::string file = kHead + std::string(c.size - kHead.size(), 'x');
        // The capture has to begin before Load, because the message is written while the settings
        // are read.
        testing::internal::CaptureStderr();
        LinuxSettings s = Load(file.c_str(), c.arguments);
        std::string errors = testing::internal::GetCapturedStderr();
        // A delay of 100 proves that the file was read, and 5, the default, that it was not.
        EXPECT_EQ(c.delay, s.saver.Delay);
        if (c.told) {
            // Position 0 means that nothing was written before the message. The folder in the path
            // differs from run to run, so only the text on either side of it is compared.
            EXPECT_EQ(0u, errors.find("vellomar: the settings file '")) << errors;
            EXPECT_NE(std::string::npos, errors.find("/vellomar.ini' is longer than 64 KB and is not read\n"))
                << errors;
        } else {
            // This also covers the file that is too long but ruled out by -no-settings-file: a
            // file that is not wanted gives no message.
            EXPECT_EQ("", errors);
        }
    }
}

// The order of choice for the capture file: the -capture option, then an absolute
// $XDG_PICTURES_DIR, then an existing Pictures folder in the home folder, then the home folder
// itself. An empty or relative variable counts as none.
TEST(LinuxSettings, CaptureFile) {
    EXPECT_EQ("/any/where.bmp", Load(nullptr, {"-capture", "/any/where.bmp"}).capture);
    std::string home = TempFolder();
    std::string withPictures = TempFolder();
    // Only this home gets a Pictures folder; the other one stays without, so that the rows can
    // show the fall back to the home folder. An ASSERT, since the rows below mean nothing without
    // it.
    ASSERT_EQ(0, mkdir((withPictures + "/Pictures").c_str(), 0755));
    struct Case {
        int line;
        const char* pictures;  // $XDG_PICTURES_DIR
        std::string home;
        std::string capture;
    } cases[] = {
        {__LINE__, "/data/pics", home, "/data/pics/vellomar.bmp"},
        {__LINE__, nullptr, withPictures, withPictures + "/Pictures/vellomar.bmp"},
        {__LINE__, "", withPictures, withPictures + "/Pictures/vellomar.bmp"},
        {__LINE__, "pics", withPictures, withPictures + "/Pictures/vellomar.bmp"},  // not absolute
        {__LINE__, nullptr, home, home + "/vellomar.bmp"},
        {__LINE__, nullptr, home + "/", home + "/vellomar.bmp"},
        {__LINE__, nullptr, "/", "/vellomar.bmp"},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        // The variable and the home folder are passed in, so the rows need not change the
        // environment. A home that ends in a slash gets no second one: "/" gives "/vellomar.bmp".
        EXPECT_EQ(c.capture, DefaultCapturePath(c.pictures, c.home.c_str()));
    }
    // The program itself asks the environment.
    setenv("XDG_PICTURES_DIR", "/from/the/environment", 1);
    // The folder named here need not exist: the variable is taken at its word, while Pictures in
    // the home folder is used only where it is there.
    EXPECT_EQ("/from/the/environment/vellomar.bmp", Load(nullptr, {}).capture);
    // Removed before the next check, where it would otherwise win over the home folder.
    unsetenv("XDG_PICTURES_DIR");
    setenv("HOME", withPictures.c_str(), 1);
    EXPECT_EQ(withPictures + "/Pictures/vellomar.bmp", Load(nullptr, {}).capture);
}

// Three stages: the expansion of ~ by itself, the reading of the desktop's file from a text, and
// then both through Load with real files. The first two take the home folder as an argument; only
// the last changes the environment.
TEST(LinuxSettings, HomeInFolderAndPicturesFromTheDesktopsFile) {
    struct Expansion {
        int line;
        const char* path;
        const char* home;
        const char* expanded;
    } expansions[] = {
        {__LINE__, "~", "/home/u", "/home/u"},
        {__LINE__, "~/pics", "/home/u", "/home/u/pics"},
        {__LINE__, "~/pics", "/", "/pics"},
        {__LINE__, "~user/pics", "/home/u", "~user/pics"},  // another user's home is not looked up
        {__LINE__, "/srv/~/x", "/home/u", "/srv/~/x"},
    };
    for (const Expansion& e : expansions) {
        const testing::ScopedTrace row(__FILE__, e.line, e.path);
        // Only a ~ that is the whole path or stands before a slash at its start is replaced;
        // anywhere else it is an ordinary character. With "/" as home, "~/pics" becomes "/pics",
        // with a single slash.
        EXPECT_EQ(e.expanded, ExpandHome(e.path, e.home));
    }
    struct Case {
        int line;
        const char* text;
        const char* folder;  // for home /home/u
    } cases[] = {
        {__LINE__, "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/u/Pictures"},
        {__LINE__, "# a comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\r\nXDG_PICTURES_DIR=\"/data/Bilder\"\r\n",
         "/data/Bilder"},
        {__LINE__, "XDG_PICTURES_DIR=\"$HOME\"\n", "/home/u"},
        {__LINE__, "XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/u/b"},  // the last counts
        {__LINE__, "XDG_PICTURES_DIR=$HOME/Pictures\n", ""},         // not quoted
        {__LINE__, "XDG_PICTURES_DIR=\"Pictures\"\n", ""},          // not absolute
        {__LINE__, "XDG_PICTURES_DIR=\"$(rm -rf ~)\"\n", ""},       // a shell's business
        {__LINE__, "XDG_PICTURES_DIR=\"/a\\\"b\"\n", ""},          // quoting inside
        {__LINE__, "#XDG_PICTURES_DIR=\"/commented\"\n", ""},
        {__LINE__, "", ""},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, c.text);
        // An empty result means that the text names no usable folder. The value is read as data,
        // not run by a shell: $HOME at its start is replaced, while a command or a quoting inside
        // makes the line count for nothing.
        EXPECT_EQ(c.folder, PicturesFolderIn(c.text, "/home/u"));
    }
    // The program reads the file where the desktop keeps it, when the environment names
    // no pictures folder, and its ~ in Folder is the home folder.
    std::string home = TempFolder();
    std::string config = TempFolder();
    std::string pictures = TempFolder();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before Load reads it.
    std::ofstream(config + "/user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << pictures << "\"\n";
    setenv("HOME", home.c_str(), 1);
    // Copied into a string, because the pointer from getenv may no longer hold the old value once
    // the variable is set.
    std::string oldConfig = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    unsetenv("XDG_PICTURES_DIR");
    // Comes after all three variables are in place, since loading is what looks at them.
    LinuxSettings s = Load("[Vellomar]\r\nFolder=~/files\r\n", {});
    // These checks are EXPECTs, so a failure still reaches the lines below that put the variable
    // back.
    EXPECT_EQ(pictures + "/vellomar.bmp", s.capture);
    EXPECT_EQ(home + "/files", s.folder);
    // An old value that was empty or not set at all is put back as not set.
    if (oldConfig.empty()) {
        unsetenv("XDG_CONFIG_HOME");
    } else {
        setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
    }
}

// The number after -on-idle wins over IdleSeconds in the file, which wins over the default of 600.
// Whatever the source, the result is held between 1 and 86400: 0 and -5 become 1, and 99999999999,
// too large for an int, becomes 86400. Without the file, -on-idle alone gives 600 again, even
// though the file says 90.
TEST(LinuxSettings, IdleSecondsFromTheFileUnderOnIdlesNumber) {
    struct Case {
        int line;
        const char* file;
        std::vector<const char*> arguments;
        int seconds;
    } cases[] = {
        {__LINE__, nullptr, {"-on-idle"}, 600},
        {__LINE__, "[Vellomar]\r\nIdleSeconds=90\r\n", {"-on-idle"}, 90},
        {__LINE__, "[Vellomar]\r\nIdleSeconds=90\r\n", {"-on-idle", "2"}, 2},
        {__LINE__, "[Vellomar]\r\nIdleSeconds=90\r\n", {"-on-idle", "-no-settings-file"}, 600},
        {__LINE__, "[Vellomar]\r\nIdleSeconds=0\r\n", {"-on-idle"}, 1},
        {__LINE__, "[Vellomar]\r\nIdleSeconds=-5\r\n", {"-on-idle"}, 1},
        {__LINE__, "[Vellomar]\r\nIdleSeconds=999999\r\n", {"-on-idle"}, 86400},
        {__LINE__, "[Vellomar]\r\nIdleSeconds=90\r\n", {"-on-idle", "99999999999"}, 86400},
        // A word reads as 0, as in the five settings, and ends at the lowest.
        {__LINE__, "[Vellomar]\r\nIdleSeconds=soon\r\n", {"-on-idle"}, 1},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        // Load also expects the command line to be parsed without an error, so a row with an
        // -on-idle number that was refused would fail there first.
        EXPECT_EQ(c.seconds, Load(c.file, c.arguments).idleSeconds);
    }
}
