// The framework's files: its settings file's desktop-grab setting, and the settings
// description that its settings program builds command lines from, against the options
// and the settings table.
#include "core/SaverSettings.h"
#include "linux/SaverOptions.h"
#include "platform/testing/TempFolder.h"
#include "x11/DesktopGrab.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// How the framework's settings program (xscreensaver-settings 6.06) steps a spin box of
// whole numbers, measured with its arrows: by 1 where high - low is at most 500, else by
// (high - low) / 100 rounded (1-510 by 5, 1-1000 by 10). A typed number is moved to the
// nearest low + n steps (20 in 5-1000 shows 25), so only those values can be had.
int FrameworkStep(int low, int high) {
    int range = high - low;
    return range <= 500 ? 1 : (range + 50) / 100;
}

}  // namespace

TEST(DesktopGrab, AllowedOnlyWhereTheUserSaysSo) {
    std::string folder = MakeTempFolder("x11");
    ASSERT_FALSE(folder.empty());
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
