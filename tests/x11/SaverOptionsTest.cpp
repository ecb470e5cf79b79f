// The Linux program's command line: every option in both spellings, the modes, the
// numbers, and what is refused.
#include "x11/SaverOptions.h"

#include <gtest/gtest.h>

#include <limits.h>

#include <string>
#include <vector>

namespace {

// What one call of the parser leaves behind: its return value, 1 for an accepted command line (a
// call for help counts as one) and -1 for a refused one, with the options and the error text it
// filled in.
struct Parsed {
    int result;
    SaverOptions options;
    std::string error;
};

// Takes the vector by value, so putting the program's name in front changes only this copy and the
// tables stay as they are. The rows list just what a user types after that name. The pointers lead
// to string literals, which outlive the call.
Parsed Parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "vellomar");
    Parsed parsed;
    // The count includes the program's name, and no null pointer follows the last argument, so the
    // parser has to go by the count alone.
    parsed.result = ParseSaverOptions((int)arguments.size(), arguments.data(), &parsed.options, &parsed.error);
    return parsed;
}

}  // namespace

TEST(SaverOptions, ModesAndValues) {
    struct Case {
        // Each row keeps its own source line, so that a failure inside the shared loop points to
        // the row.
        int line;
        std::vector<const char*> arguments;
        SaverMode mode;
        unsigned long windowId;
        bool help;
        int delay;  // -1: not given
        int rows;
        int width;
        int height;
    } cases[] = {
        {__LINE__, {}, SaverStandalone, 0, false, -1, -1, -1, -1},
        {__LINE__, {"-root"}, SaverRoot, 0, false, -1, -1, -1, -1},
        {__LINE__, {"--root"}, SaverRoot, 0, false, -1, -1, -1, -1},
        {__LINE__, {"-window-id", "0x2a00007"}, SaverWindowId, 0x2a00007, false, -1, -1, -1, -1},
        {__LINE__, {"--window-id", "1234"}, SaverWindowId, 1234, false, -1, -1, -1, -1},
        {__LINE__, {"-window-id", "0X1F"}, SaverWindowId, 0x1f, false, -1, -1, -1, -1},
        {__LINE__, {"-help"}, SaverStandalone, 0, true, -1, -1, -1, -1},
        {__LINE__, {"--help"}, SaverStandalone, 0, true, -1, -1, -1, -1},
        {__LINE__, {"-delay", "40", "--rows", "3", "-width", "50", "--height", "60"}, SaverStandalone, 0,
         false, 40, 3, 50, 60},
        // Numbers as typed: the limits are the settings' business, later.
        {__LINE__, {"-delay", "0", "-rows", "-7", "-width", "+150", "-height", "007"}, SaverStandalone, 0,
         false, 0, -7, 150, 7},
        {__LINE__, {"-rows", "99999999999999999999", "-delay", "-99999999999"}, SaverStandalone, 0, false,
         INT_MIN, INT_MAX, -1, -1},
        // The last of two modes counts, as the last of two values does.
        {__LINE__, {"-root", "-window-id", "5", "-delay", "7", "-delay", "9"}, SaverWindowId, 5, false, 9,
         -1, -1, -1},
        {__LINE__, {"-window-id", "5", "--root"}, SaverRoot, 5, false, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        Parsed parsed = Parse(c.arguments);
        // A refused row ends the whole test here, with the parser's reason printed, since its
        // options would tell nothing.
        ASSERT_EQ(1, parsed.result) << parsed.error;
        const SaverOptions& o = parsed.options;
        EXPECT_EQ(c.mode, o.mode);
        // The id counts only in window-id mode: the row ending in --root lists 5, but that number
        // is not compared.
        if (c.mode == SaverWindowId) {
            EXPECT_EQ(c.windowId, o.windowId);
        }
        EXPECT_EQ(c.help, o.help);
        // Paired by index with the expected numbers below, so both lists must keep one order; a
        // failure prints the index, 1 meaning rows.
        const OptionalSetting* settings[] = {&o.delay, &o.rows, &o.width, &o.height};
        const int expected[] = {c.delay, c.rows, c.width, c.height};
        for (int i = 0; i < 4; i++) {
            // As -1 stands for an absent option, no row can expect a typed -1. A typed 0 is
            // different: it must come back as given.
            EXPECT_EQ(expected[i] != -1, settings[i]->given) << i;
            if (expected[i] != -1) {
                EXPECT_EQ(expected[i], settings[i]->value) << i;
            }
        }
    }
}

TEST(SaverOptions, PathsAreTakenAsTheyAre) {
    // A value may start with a dash: -odd.bmp after --capture is a path, not an unknown option.
    Parsed parsed = Parse({"-folder", "/srv/a b", "--capture", "-odd.bmp"});
    ASSERT_EQ(1, parsed.result);
    EXPECT_STREQ("/srv/a b", parsed.options.folder);
    EXPECT_STREQ("-odd.bmp", parsed.options.capture);
    // Without the options both paths are null, which differs from an empty path, refused in the
    // next test.
    parsed = Parse({});
    EXPECT_EQ(nullptr, parsed.options.folder);
    EXPECT_EQ(nullptr, parsed.options.capture);
}

// Each message repeats the option with the dashes it was typed with. The id 0x20000000 is the
// first past 29 bits, the most an X resource id has.
TEST(SaverOptions, RefusedWithTheReason) {
    struct Case {
        int line;
        std::vector<const char*> arguments;
        const char* error;
    } cases[] = {
        {__LINE__, {"-fps"}, "unknown option '-fps'"},
        {__LINE__, {"---root"}, "unknown option '---root'"},
        {__LINE__, {"root"}, "unknown option 'root'"},
        {__LINE__, {"-"}, "unknown option '-'"},
        {__LINE__, {"-delay"}, "-delay needs a value"},
        {__LINE__, {"--folder"}, "--folder needs a value"},
        {__LINE__, {"-folder", ""}, "-folder needs a path, not an empty text"},
        {__LINE__, {"-capture", ""}, "-capture needs a path, not an empty text"},
        {__LINE__, {"-delay", "ten"}, "-delay wants a whole number, not 'ten'"},
        {__LINE__, {"-rows", ""}, "-rows wants a whole number, not ''"},
        {__LINE__, {"-width", "5.5"}, "-width wants a whole number, not '5.5'"},
        {__LINE__, {"-height", " 5"}, "-height wants a whole number, not ' 5'"},
        {__LINE__, {"--height", "5x"}, "--height wants a whole number, not '5x'"},
        {__LINE__, {"-delay", "-"}, "-delay wants a whole number, not '-'"},
        {__LINE__, {"-window-id", "0"}, "-window-id wants a window id, not '0'"},
        {__LINE__, {"-window-id", "0x"}, "-window-id wants a window id, not '0x'"},
        {__LINE__, {"-window-id", "12ab"}, "-window-id wants a window id, not '12ab'"},
        {__LINE__, {"-window-id", "-5"}, "-window-id wants a window id, not '-5'"},
        {__LINE__, {"-window-id", "0x20000000"}, "-window-id wants a window id, not '0x20000000'"},
        {__LINE__, {"-window-id", "99999999999999999999999"},
         "-window-id wants a window id, not '99999999999999999999999'"},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        Parsed parsed = Parse(c.arguments);
        EXPECT_EQ(-1, parsed.result);
        // Compares the whole text, as one side is a std::string.
        EXPECT_EQ(c.error, parsed.error);
    }
}
