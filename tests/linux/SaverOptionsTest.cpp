// The Linux program's command line: every option in both spellings, the modes, the
// numbers, and what is refused.
#include "linux/SaverOptions.h"

#include "core/SaverSettings.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// One parse's outcome held by value: the result code (1 for accepted, -1 for refused in these
// tests), the options filled in and the reason given on a refusal. With all three together a test
// can print the reason when a row expected to pass is refused.
struct Parsed {
    int result;
    SaverOptions options;
    std::string error;
};

// Takes the vector by value, so the insert below changes a copy and a table row stays as written.
// That copy is gone on return, while the texts it pointed at are literals of the callers, which
// last for the whole run. A caller that passes the c_str() of a temporary would lose that
// guarantee for the text options read afterwards.
Parsed Parse(std::vector<const char*> arguments) {
    // The parse skips argv[0] as the program's name. Without this element the first option of a
    // row would be skipped instead, and the empty command line would have no argv[0].
    arguments.insert(arguments.begin(), "vellomar");
    Parsed parsed;
    parsed.result = ParseSaverOptions((int)arguments.size(), arguments.data(), &parsed.options, &parsed.error);
    return parsed;
}

}  // namespace

// Each row is a command line that must be accepted, with everything it should leave behind, so an
// option that disturbs a neighbouring field shows too. The order rules are in the rows: of two
// modes the last counts, while -geometry gives a window of its own when no mode is named but
// leaves a -window-id before it or a -root after it in force.
TEST(SaverOptions, ModesAndValues) {
    // Flags: h help, v version, f fps, n no settings file.
    struct Case {
        int line;
        std::vector<const char*> arguments;
        SaverMode mode;
        // Compared only when the mode is SaverWindowId; the 5 in the last row, where --root wins,
        // is not checked.
        unsigned long windowId;
        const char* flags;
        // Since -1 stands for "not given" in these four columns, a row cannot expect the value -1
        // itself; other negative numbers work, as the -7 for -rows does.
        int delay;  // -1: not given
        int rows;
        int width;
        int height;
    } cases[] = {
        {__LINE__, {}, SaverStandalone, 0, "", -1, -1, -1, -1},
        {__LINE__, {"-root"}, SaverRoot, 0, "", -1, -1, -1, -1},
        {__LINE__, {"--root"}, SaverRoot, 0, "", -1, -1, -1, -1},
        {__LINE__, {"-root", "-window"}, SaverOwnWindow, 0, "", -1, -1, -1, -1},
        {__LINE__, {"-geometry", "640x480"}, SaverOwnWindow, 0, "", -1, -1, -1, -1},
        {__LINE__, {"-geometry", "640x480", "-root"}, SaverRoot, 0, "", -1, -1, -1, -1},
        {__LINE__, {"-window-id", "5", "-geometry", "+0+0"}, SaverWindowId, 5, "", -1, -1, -1, -1},
        {__LINE__, {"-window-id", "0x2a00007"}, SaverWindowId, 0x2a00007, "", -1, -1, -1, -1},
        {__LINE__, {"--window-id", "1234"}, SaverWindowId, 1234, "", -1, -1, -1, -1},
        {__LINE__, {"-window-id", "0X1F"}, SaverWindowId, 0x1f, "", -1, -1, -1, -1},
        {__LINE__, {"-help"}, SaverStandalone, 0, "h", -1, -1, -1, -1},
        {__LINE__, {"--help"}, SaverStandalone, 0, "h", -1, -1, -1, -1},
        {__LINE__, {"-h"}, SaverStandalone, 0, "h", -1, -1, -1, -1},
        {__LINE__, {"--version"}, SaverStandalone, 0, "v", -1, -1, -1, -1},
        {__LINE__, {"-fps"}, SaverStandalone, 0, "f", -1, -1, -1, -1},
        {__LINE__, {"-fps", "--no-fps"}, SaverStandalone, 0, "", -1, -1, -1, -1},
        {__LINE__, {"--no-settings-file"}, SaverStandalone, 0, "n", -1, -1, -1, -1},
        // The framework's standard options that change nothing here, as it passes them.
        {__LINE__, {"-mono", "-install", "--noinstall", "-pair", "-visual", "TrueColor", "--visual", "0x21", "-root"},
         SaverRoot, 0, "", -1, -1, -1, -1},
        {__LINE__, {"-delay", "40", "--rows", "3", "-width", "50", "--height", "60"}, SaverStandalone, 0, "", 40, 3,
         50, 60},
        // A whole frame wins over -rows on either side of it.
        {__LINE__, {"-full-frame", "-rows", "3"}, SaverStandalone, 0, "", -1, FullFrameRows, -1, -1},
        {__LINE__, {"-rows", "3", "--full-frame"}, SaverStandalone, 0, "", -1, FullFrameRows, -1, -1},
        // Numbers as typed: the limits are the settings' business, later.
        {__LINE__, {"-delay", "0", "-rows", "-7", "-width", "+150", "-height", "007"}, SaverStandalone, 0, "", 0, -7,
         150, 7},
        {__LINE__, {"-rows", "99999999999999999999", "-delay", "-99999999999"}, SaverStandalone, 0, "", INT_MIN,
         INT_MAX, -1, -1},
        // The last of two modes counts, as the last of two values does.
        {__LINE__, {"-root", "-window-id", "5", "-delay", "7", "-delay", "9"}, SaverWindowId, 5, "", 9, -1, -1, -1},
        {__LINE__, {"-window-id", "5", "--root"}, SaverRoot, 5, "", -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        // Names the row's own source line in a failure. SCOPED_TRACE would give the line of this
        // loop, the same for every row.
        const testing::ScopedTrace row(__FILE__, c.line, "");
        Parsed parsed = Parse(c.arguments);
        // An ASSERT leaves the whole test, so the rows after a refused one do not run; the options
        // of a refused parse would tell nothing anyway.
        ASSERT_EQ(1, parsed.result) << parsed.error;
        const SaverOptions& o = parsed.options;
        EXPECT_EQ(c.mode, o.mode);
        if (c.mode == SaverWindowId) {
            EXPECT_EQ(c.windowId, o.windowId);
        }
        // A letter missing from the flags is checked as well: "-fps --no-fps" has an empty text,
        // so fps must be off again, not merely have been seen.
        std::string flags = c.flags;
        EXPECT_EQ(flags.find('h') != std::string::npos, o.help);
        EXPECT_EQ(flags.find('v') != std::string::npos, o.version);
        EXPECT_EQ(flags.find('f') != std::string::npos, o.fps);
        // The other way round from the three above: the settings file is read unless 'n' is there,
        // so the default is true.
        EXPECT_EQ(flags.find('n') == std::string::npos, o.settingsFile);
        // Same order as the numbers in `expected`; the loop pairs the two arrays by index, so a
        // setting added to one needs its place in the other.
        const OptionalSetting* settings[] = {&o.delay, &o.rows, &o.width, &o.height};
        const int expected[] = {c.delay, c.rows, c.width, c.height};
        for (int i = 0; i < 4; i++) {
            // Checked for settings left out too: "-delay 0" must be given with the value 0, which
            // a zero alone could not tell from no -delay at all.
            EXPECT_EQ(expected[i] != -1, settings[i]->given) << i;
            if (expected[i] != -1) {
                // Numbers too large for an int stop at its ends: 99999999999999999999 for -rows
                // comes out as INT_MAX and -99999999999 for -delay as INT_MIN, neither wrapped nor
                // refused.
                EXPECT_EQ(expected[i], settings[i]->value) << i;
            }
        }
    }
}

// A size, a position or both are accepted, but not half of either: "640x" and "640x480+10" are
// refused. Sizes run from 1 to 32767 and are refused beyond that, while an offset too large for an
// int is cut to INT_MAX.
TEST(SaverOptions, Geometry) {
    // x y: -1 for no position; R, B: from the right, from the bottom.
    struct Case {
        int line;
        const char* text;
        int result;
        // 0 by 0 when the text has a position only, as "+3-4" does.
        int width;
        int height;
        // The distance without its sign; the sign goes into `edges`. So "1x1-0-5" gives 0 and 5
        // with "RB", and -0 (touching the right edge) stays distinct from +0 (touching the left).
        int x;
        int y;
        const char* edges;
    } cases[] = {
        {__LINE__, "640x480", 1, 640, 480, -1, -1, ""},
        {__LINE__, "=800X600+10+20", 1, 800, 600, 10, 20, ""},
        {__LINE__, "1x1-0-5", 1, 1, 1, 0, 5, "RB"},
        {__LINE__, "+3-4", 1, 0, 0, 3, 4, "B"},
        {__LINE__, "32767x32767+99999999999+0", 1, 32767, 32767, INT_MAX, 0, ""},
        {__LINE__, "", -1, 0, 0, 0, 0, ""},
        {__LINE__, "640", -1, 0, 0, 0, 0, ""},
        {__LINE__, "640x", -1, 0, 0, 0, 0, ""},
        {__LINE__, "x480", -1, 0, 0, 0, 0, ""},
        {__LINE__, "0x480", -1, 0, 0, 0, 0, ""},
        {__LINE__, "32768x10", -1, 0, 0, 0, 0, ""},
        {__LINE__, "640x480+10", -1, 0, 0, 0, 0, ""},
        {__LINE__, "640x480+10+", -1, 0, 0, 0, 0, ""},
        {__LINE__, "640x480+1+2 ", -1, 0, 0, 0, 0, ""},
        {__LINE__, "-640x480", -1, 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, c.text);
        // Cleared for each row, so `given` still being false after a refusal shows that the parse
        // did not set it.
        SaverGeometry g = {};
        ASSERT_EQ(c.result, ParseGeometry(c.text, &g));
        // In a refused row the columns after the result are only filler, hence the early continue.
        if (c.result < 0) {
            EXPECT_FALSE(g.given);
            continue;
        }
        EXPECT_TRUE(g.given);
        EXPECT_EQ(c.width, g.width);
        EXPECT_EQ(c.height, g.height);
        // x alone tells whether a position is expected, as x and y come together or not at all; y
        // and the edges are looked at only then.
        EXPECT_EQ(c.x >= 0, g.placed);
        if (c.x >= 0) {
            EXPECT_EQ(c.x, g.x);
            EXPECT_EQ(c.y, g.y);
            EXPECT_EQ(strchr(c.edges, 'R') != nullptr, g.fromRight);
            EXPECT_EQ(strchr(c.edges, 'B') != nullptr, g.fromBottom);
        }
    }
    // The same refusal through the whole command line: the -window before it is fine, yet the
    // parse fails as a whole, and the message carries both the option and the quoted value.
    Parsed bad = Parse({"-window", "-geometry", "big"});
    EXPECT_EQ(-1, bad.result);
    EXPECT_EQ("-geometry wants WIDTHxHEIGHT+X+Y, not 'big'", bad.error);
}

// The argument after such an option is its value whatever it looks like: "-odd.bmp" begins with a
// dash and still becomes the capture's path instead of an unknown option.
TEST(SaverOptions, PathsAreTakenAsTheyAre) {
    Parsed parsed = Parse({"-folder", "/srv/a b", "--capture", "-odd.bmp", "-display", "host:1.0"});
    ASSERT_EQ(1, parsed.result);
    EXPECT_STREQ("/srv/a b", parsed.options.folder);
    EXPECT_STREQ("-odd.bmp", parsed.options.capture);
    EXPECT_STREQ("host:1.0", parsed.options.display);
    // An option not given leaves a null pointer, not an empty text. The two cannot be confused,
    // since an empty value is refused.
    parsed = Parse({});
    EXPECT_EQ(nullptr, parsed.options.folder);
    EXPECT_EQ(nullptr, parsed.options.capture);
    EXPECT_EQ(nullptr, parsed.options.display);
}

TEST(SaverOptions, RefusedWithTheReason) {
    struct Case {
        int line;
        std::vector<const char*> arguments;
        // The whole message, compared exactly. An option is named as it was typed ("--folder needs
        // a value" keeps both dashes), but the messages about two options that exclude each other
        // use the one-dash spelling in a fixed order: "--x11 --wayland" gives "-wayland and -x11".
        const char* error;
    } cases[] = {
        {__LINE__, {"-fast"}, "unknown option '-fast'"},
        {__LINE__, {"-H"}, "unknown option '-H'"},
        {__LINE__, {"-visual"}, "-visual needs a value"},
        {__LINE__, {"-display", ""}, "-display needs a value, not an empty text"},
        {__LINE__, {"---root"}, "unknown option '---root'"},
        {__LINE__, {"root"}, "unknown option 'root'"},
        {__LINE__, {"-"}, "unknown option '-'"},
        {__LINE__, {"-delay"}, "-delay needs a value"},
        {__LINE__, {"--folder"}, "--folder needs a value"},
        {__LINE__, {"-folder", ""}, "-folder needs a value, not an empty text"},
        {__LINE__, {"-capture", ""}, "-capture needs a value, not an empty text"},
        {__LINE__, {"-delay", "ten"}, "-delay wants a whole number, not 'ten'"},
        {__LINE__, {"-\x1b[2J"}, "unknown option '-\\x1b[2J'"},  // quoted with the escape escaped
        {__LINE__, {"-rows", "\x1b]0;x\x07"}, "-rows wants a whole number, not '\\x1b]0;x\\x07'"},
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
        {__LINE__, {"-output"}, "-output needs a value"},
        {__LINE__, {"-output", ""}, "-output needs a value, not an empty text"},
        {__LINE__, {"-wayland", "-x11"}, "-wayland and -x11 cannot both be given"},
        {__LINE__, {"--x11", "--wayland"}, "-wayland and -x11 cannot both be given"},
        {__LINE__, {"-wayland", "-root"}, "-wayland cannot be given with -root, which is X11's"},
        {__LINE__, {"-window", "-wayland"}, "-wayland cannot be given with -window, which is X11's"},
        {__LINE__, {"-wayland", "-window-id", "5"}, "-wayland cannot be given with -window-id, which is X11's"},
        {__LINE__, {"-wayland", "-geometry", "640x480+0+0"}, "-wayland cannot be given with -geometry, which is X11's"},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        Parsed parsed = Parse(c.arguments);
        // EXPECT rather than ASSERT: the message is worth seeing even when the result is wrong,
        // and the remaining rows still run.
        EXPECT_EQ(-1, parsed.result);
        EXPECT_EQ(c.error, parsed.error);
    }
}

// The framework's modes are X11's; otherwise a Wayland session means Wayland, and a
// forced choice wins over the session.
TEST(SaverOptions, DisplayChoice) {
    struct Case {
        int line;
        std::vector<const char*> arguments;
        // Handed in by the row instead of read from the environment, so the outcome does not
        // depend on the session the tests run in. Null and an empty text both mean no Wayland
        // session.
        const char* waylandDisplay;
        SaverDisplay display;
    } cases[] = {
        {__LINE__, {}, nullptr, SaverX11},
        {__LINE__, {}, "", SaverX11},
        {__LINE__, {}, "wayland-0", SaverWayland},
        {__LINE__, {"-root"}, "wayland-0", SaverX11},
        {__LINE__, {"-window"}, "wayland-0", SaverX11},
        {__LINE__, {"-window-id", "0x2a00007"}, "wayland-0", SaverX11},
        {__LINE__, {"-x11"}, "wayland-0", SaverX11},
        {__LINE__, {"--wayland"}, nullptr, SaverWayland},
        {__LINE__, {"-wayland", "-output", "HEADLESS-2"}, "", SaverWayland},
        {__LINE__, {"-x11", "-root"}, nullptr, SaverX11},
        {__LINE__, {"-display", ":1"}, "wayland-0", SaverWayland},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        Parsed parsed = Parse(c.arguments);
        ASSERT_EQ(1, parsed.result) << parsed.error;
        // -display by itself does not choose X11: with ":1" and a "wayland-0" session the answer
        // is still Wayland. Only -x11 or one of the X11 modes overrides the session.
        EXPECT_EQ(c.display, ChooseSaverDisplay(parsed.options, c.waylandDisplay));
    }
    EXPECT_STREQ("HEADLESS-2", Parse({"--output", "HEADLESS-2"}).options.output);
    EXPECT_EQ(nullptr, Parse({}).options.output);
}

// The usage names every option the parse takes and the limits the settings table gives.
TEST(SaverOptions, UsageFromTheSettingsTable) {
    std::string usage = SaverUsage();
    // A new option has to be added to this list by hand; the loop cannot find one that the parse
    // takes and the usage leaves out.
    for (const char* word : {"-root", "-window", "-window-id", "-display", "-folder", "-delay", "-rows", "-full-frame",
                             "-width", "-height", "-capture", "-no-settings-file", "-fps", "-help", "-version", "-geometry",
                             "-mono", "-install", "-noinstall", "-pair", "-visual", "-x11", "-wayland", "-output",
                             "WAYLAND_DISPLAY"}) {
        EXPECT_NE(std::string::npos, usage.find(word)) << word;
    }
    const SettingRange* ranges[] = {&kDelaySetting, &kWidthSetting, &kHeightSetting};
    for (const SettingRange* range : ranges) {
        // Built from the table's own numbers, in the form "LOWEST to HIGHEST, default VALUE", so a
        // limit changed in the table needs no change here, while a number typed by hand into the
        // usage would fail.
        std::string limits = std::to_string(range->lowest) + " to " + std::to_string(range->highest) + ", default " +
                             std::to_string(range->defaultValue);
        EXPECT_NE(std::string::npos, usage.find(limits)) << range->key;
    }
    // -rows is not among the ranges above; what the usage must show for it is the number that asks
    // for a whole frame.
    EXPECT_NE(std::string::npos, usage.find("-rows " + std::to_string(FullFrameRows)));
}

// -on-idle takes a number after it only when that is one; the saver it starts gets the
// command line without either, every other option and value as typed.
TEST(SaverOptions, OnIdleAndTheSaversArguments) {
    struct Case {
        int line;
        std::vector<const char*> arguments;
        int seconds;  // -1: none given
        // The arguments left over, without the program's name: a lone -on-idle leaves an empty
        // list.
        std::vector<std::string> saver;
        // Null for a command line that is accepted, so only a refused row spells it out.
        const char* error = nullptr;
    } cases[] = {
        {__LINE__, {"-on-idle"}, -1, {}},
        {__LINE__, {"--on-idle", "5"}, 5, {}},
        {__LINE__, {"-delay", "40", "-on-idle", "120", "-fps"}, 120, {"-delay", "40", "-fps"}},
        {__LINE__, {"-on-idle", "-folder", "/srv"}, -1, {"-folder", "/srv"}},
        // A value is never -on-idle, nor its number an option's value.
        {__LINE__, {"-folder", "-on-idle", "-on-idle", "7"}, 7, {"-folder", "-on-idle"}},
        {__LINE__, {"-on-idle", "0"}, 0, {}},  // limited later, as the settings are
        // A number begins with a digit: "+5" is an argument of its own, and no option.
        {__LINE__, {"-on-idle", "+5"}, -1, {"+5"}, "unknown option '+5'"},
        {__LINE__, {"-on-idle", "5", "-on-idle", "9"}, 9, {}},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        Parsed parsed = Parse(c.arguments);
        std::vector<const char*> argv = c.arguments;
        argv.insert(argv.begin(), "vellomar");
        // Checked before the refusal below, since removing -on-idle does not judge the rest:
        // "-on-idle +5" leaves "+5" even though the parse refuses it. The removal must know which
        // options take a value, or "-folder -on-idle -on-idle 7" would lose the folder's name
        // along with the real option.
        EXPECT_EQ(c.saver, SaverArgumentsWithoutIdle((int)argv.size(), argv.data()));
        if (c.error) {
            EXPECT_EQ(-1, parsed.result);
            EXPECT_EQ(c.error, parsed.error);
            continue;
        }
        ASSERT_EQ(1, parsed.result) << parsed.error;
        EXPECT_TRUE(parsed.options.onIdle);
        // Without a number -on-idle is still on, but no seconds are given; "-on-idle 0" does count
        // as given, with the value 0.
        EXPECT_EQ(c.seconds != -1, parsed.options.idleSeconds.given);
        if (c.seconds != -1) {
            EXPECT_EQ(c.seconds, parsed.options.idleSeconds.value);
        }
    }
    EXPECT_FALSE(Parse({"-fps"}).options.onIdle);
    for (const char* mode : {"-root", "-window", "-geometry"}) {
        std::vector<const char*> arguments = {"-on-idle", mode};
        // -geometry needs a proper value here, or the parse would refuse it for lacking one and
        // never reach the conflict with -on-idle.
        if (strcmp(mode, "-geometry") == 0) arguments.push_back("640x480");
        Parsed parsed = Parse(arguments);
        EXPECT_EQ(-1, parsed.result) << mode;
        EXPECT_EQ(std::string("-on-idle cannot be given with ") + mode +
                      ": under the framework its daemon starts the saver",
                  parsed.error);
    }
    std::string usage = SaverUsage();
    // Unlike the limits of the settings table, the idle range is written out here, so changing it
    // in the usage means changing this text too.
    for (const char* word : {"-on-idle [SECONDS]", "1 to 86400, default 600", "ext_idle_notifier_v1",
                             "org_kde_kwin_idle", "GNOME's idle monitor", "MIT-SCREEN-SAVER", "IdleSeconds"}) {
        EXPECT_NE(std::string::npos, usage.find(word)) << word;
    }
}
