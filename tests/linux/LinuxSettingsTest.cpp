// What the Linux program runs with: the settings file under the command line, the default
// capture file, the framework's desktop-grab setting, and the settings description that
// the framework's settings program builds command lines from.
#include "core/SaverSettings.h"
#include "platform/testing/TempFolder.h"
#include "tests/platform/ProfileFile.h"
#include "linux/LinuxSettings.h"
#include "linux/SaverOptions.h"
#include "x11/DesktopGrab.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

X11Settings Load(const char* file, std::vector<const char*> arguments) {
    std::string bytes = file ? file : "";
    EXPECT_TRUE(PutProfileFile("vellomar.ini", file ? &bytes : nullptr));
    arguments.insert(arguments.begin(), "vellomar");
    SaverOptions options;
    std::string error;
    EXPECT_EQ(1, ParseSaverOptions((int)arguments.size(), arguments.data(), &options, &error)) << error;
    X11Settings settings;
    LoadX11Settings(options, &settings);
    return settings;
}

std::string TempFolder() {
    std::string folder = MakeTempFolder("x11");
    EXPECT_FALSE(folder.empty());
    return folder;
}

// How the framework's settings program (xscreensaver-settings 6.06) steps a spin box of
// whole numbers, measured with its arrows: by 1 where high - low is at most 500, else by
// (high - low) / 100 rounded (1-510 by 5, 1-1000 by 10). A typed number is moved to the
// nearest low + n steps (20 in 5-1000 shows 25), so only those values can be had.
int FrameworkStep(int low, int high) {
    int range = high - low;
    return range <= 500 ? 1 : (range + 50) / 100;
}

}  // namespace

TEST(X11Settings, FileUnderOptionsWithTheSameLimits) {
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
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        X11Settings s = Load(c.file, c.arguments);
        EXPECT_EQ(c.delay, s.saver.Delay);
        EXPECT_EQ(c.rows, s.saver.Rows);
        EXPECT_EQ(c.width, s.saver.Width);
        EXPECT_EQ(c.height, s.saver.Height);
        EXPECT_EQ(c.folder, s.folder);
    }
}

TEST(X11Settings, CaptureFile) {
    EXPECT_EQ("/any/where.bmp", Load(nullptr, {"-capture", "/any/where.bmp"}).capture);
    std::string home = TempFolder();
    std::string withPictures = TempFolder();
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
        EXPECT_EQ(c.capture, DefaultCapturePath(c.pictures, c.home.c_str()));
    }
    // The program itself asks the environment.
    setenv("XDG_PICTURES_DIR", "/from/the/environment", 1);
    EXPECT_EQ("/from/the/environment/vellomar.bmp", Load(nullptr, {}).capture);
    unsetenv("XDG_PICTURES_DIR");
    setenv("HOME", withPictures.c_str(), 1);
    EXPECT_EQ(withPictures + "/Pictures/vellomar.bmp", Load(nullptr, {}).capture);
}

TEST(X11Settings, HomeInFolderAndPicturesFromTheDesktopsFile) {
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
        EXPECT_EQ(c.folder, PicturesFolderIn(c.text, "/home/u"));
    }
    // The program reads the file where the desktop keeps it, when the environment names
    // no pictures folder, and its ~ in Folder is the home folder.
    std::string home = TempFolder();
    std::string config = TempFolder();
    std::string pictures = TempFolder();
    std::ofstream(config + "/user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << pictures << "\"\n";
    setenv("HOME", home.c_str(), 1);
    std::string oldConfig = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    unsetenv("XDG_PICTURES_DIR");
    X11Settings s = Load("[Vellomar]\r\nFolder=~/files\r\n", {});
    EXPECT_EQ(pictures + "/vellomar.bmp", s.capture);
    EXPECT_EQ(home + "/files", s.folder);
    if (oldConfig.empty()) {
        unsetenv("XDG_CONFIG_HOME");
    } else {
        setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
    }
}

TEST(DesktopGrab, AllowedOnlyWhereTheUserSaysSo) {
    std::string folder = TempFolder();
    struct Case {
        int line;
        const char* file;  // null: no file
        bool allowed;
    } cases[] = {
        {__LINE__, nullptr, false},
        {__LINE__, "mode: one\n", false},
        {__LINE__, "grabDesktopImages:\tTrue\n", true},
        {__LINE__, "grabDesktopImages:  on\r\n", true},
        {__LINE__, "lock: False\ngrabDesktopImages: yes\n", true},
        {__LINE__, "grabDesktopImages: 1", true},
        {__LINE__, "grabDesktopImages:\tFalse\n", false},
        {__LINE__, "grabDesktopImages:\n", false},
        {__LINE__, "grabDesktopImages: Truest\n", false},
        // A word in the programs list is no setting.
        {__LINE__, "programs:\t\\\n  grabDesktopImages: True \\n\\\n", false},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        std::string path = folder + "/.xscreensaver";
        remove(path.c_str());
        if (c.file) {
            std::ofstream(path) << c.file;
        }
        EXPECT_EQ(c.allowed, DesktopGrabAllowed(path));
    }
    EXPECT_EQ("/home/u/.xscreensaver", FrameworkSettingsPath("/home/u"));
}

// The framework's settings program turns each control into an option: every one it can
// write must be one the program takes, each number within the setting's limits with the
// setting's default (a control at its default writes nothing), each shows its value, and
// every value in its range can be typed and reached with the arrows. Every command line it
// writes leaves the settings file unread: under the framework the page is the settings.
TEST(SettingsDescription, EveryControlIsAnOptionWithinTheLimits) {
    std::ifstream file(VELLOMAR_X11_XML);
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    std::string xml = text.str();

    std::vector<std::map<std::string, std::string>> controls;
    std::regex element("<(command|number|string|file|boolean|select|option)\\b([^>]*)>");
    std::regex attribute("([-_a-z]+)=\"([^\"]*)\"");
    for (auto e = std::sregex_iterator(xml.begin(), xml.end(), element); e != std::sregex_iterator(); ++e) {
        std::map<std::string, std::string> attributes;
        std::string inner = (*e)[2];
        for (auto a = std::sregex_iterator(inner.begin(), inner.end(), attribute); a != std::sregex_iterator();
             ++a) {
            attributes[(*a)[1]] = (*a)[2];
        }
        attributes["element"] = (*e)[1];
        controls.push_back(attributes);
    }
    auto find = [&](const std::string& key, const std::string& value) -> std::map<std::string, std::string>* {
        for (auto& control : controls) {
            if (control.count(key) && control[key] == value) return &control;
        }
        return nullptr;
    };
    struct Number {
        const char* arg;
        const SettingRange& range;
    } numbers[] = {
        {"--delay %", kDelaySetting},
        {"--rows %", kRowsSetting},
        {"--width %", kWidthSetting},
        {"--height %", kHeightSetting},
    };
    for (const Number& number : numbers) {
        SCOPED_TRACE(number.arg);
        auto* control = find("arg", number.arg);
        ASSERT_NE(nullptr, control);
        EXPECT_EQ("number", (*control)["element"]);
        EXPECT_EQ("spinbutton", (*control)["type"]);  // the framework shows a spin box's value
        EXPECT_EQ(std::to_string(number.range.defaultValue), (*control)["default"]);
        int low = atoi((*control)["low"].c_str());
        int high = atoi((*control)["high"].c_str());
        EXPECT_EQ(number.range.lowest, low);
        EXPECT_LE(high, number.range.highest);
        EXPECT_LT(low, high);
        EXPECT_EQ(1, FrameworkStep(low, high)) << low << " to " << high;
    }
    // Values a user asks for, each of which the page must give as typed.
    struct Wanted {
        int line;
        const char* arg;
        int value;
    } wanted[] = {
        {__LINE__, "--rows %", 2},   {__LINE__, "--rows %", 10},  {__LINE__, "--delay %", 10},
        {__LINE__, "--delay %", 20}, {__LINE__, "--delay %", 50}, {__LINE__, "--delay %", 100},
    };
    for (const Wanted& w : wanted) {
        const testing::ScopedTrace row(__FILE__, w.line, testing::Message() << w.arg << " " << w.value);
        auto* control = find("arg", w.arg);
        ASSERT_NE(nullptr, control);
        int low = atoi((*control)["low"].c_str());
        int high = atoi((*control)["high"].c_str());
        EXPECT_LE(low, w.value);
        EXPECT_GE(high, w.value);
        EXPECT_EQ(0, (w.value - low) % FrameworkStep(low, high)) << "the page shows another value";
    }
    // Small row counts are reached with the rows box, a whole frame with its own box.
    EXPECT_LE(atoi((*find("arg", "--rows %"))["high"].c_str()), FullFrameRows);
    ASSERT_NE(nullptr, find("arg-set", "--full-frame"));
    ASSERT_NE(nullptr, find("arg-set", "--fps"));
    ASSERT_NE(nullptr, find("arg", "--folder %"));

    // Every command line the controls can make parses: each number at its low and at its
    // high end, each box both ways, the folder given.
    for (int end = 0; end < 2; end++) {
        for (int boxes = 0; boxes < 2; boxes++) {
            SCOPED_TRACE(std::string(end ? "high" : "low") + (boxes ? ", boxes set" : ", boxes unset"));
            std::vector<std::string> words;
            for (auto& control : controls) {
                std::string arg = control["arg"];
                size_t percent = arg.find(" %");
                if (control["element"] == "boolean") {
                    arg = boxes ? control["arg-set"] : control["arg-unset"];
                } else if (percent != std::string::npos) {
                    std::string value = control["element"] == "number" ? control[end ? "high" : "low"]
                                                                       : "/some/folder";
                    words.push_back(arg.substr(0, percent));
                    arg = value;
                }
                // The framework's daemon runs the line through the shell, one word a switch.
                std::istringstream split(arg);
                for (std::string word; split >> word;) {
                    words.push_back(word);
                }
            }
            std::vector<const char*> arguments = {"vellomar"};
            for (const std::string& word : words) {
                arguments.push_back(word.c_str());
            }
            SaverOptions options;
            std::string error;
            ASSERT_EQ(1, ParseSaverOptions((int)arguments.size(), arguments.data(), &options, &error)) << error;
            EXPECT_EQ(SaverRoot, options.mode);
            EXPECT_STREQ("/some/folder", options.folder);
            EXPECT_EQ(boxes == 1, options.fps);
            EXPECT_FALSE(options.settingsFile);
            EXPECT_EQ(boxes ? FullFrameRows : atoi((*find("arg", "--rows %"))[end ? "high" : "low"].c_str()),
                      options.rows.value);
        }
    }
}
