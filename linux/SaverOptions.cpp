/*
 * Turns a command line into one options record and answers what hangs on it: the display system to
 * use, the same arguments with the idle option left out, and the help and version texts. A single
 * table maps option names to kinds, and the parser and the argument filter both search it through
 * one helper, so they read a line alike. Parsing walks the arguments once, storing as it goes,
 * then settles what depends on several options together. The parsers return 1 or -1, and those for
 * numbers, geometry and window ids write their result on success alone. No state is kept between
 * calls.
 */
#include "linux/SaverOptions.h"
#include "linux/QuotedText.h"

#include "core/SaverModel.h"
#include "core/SaverSettings.h"
#include "core/Version.h"
#include "linux/LinuxSettings.h"

#include <limits.h>
#include <string.h>

namespace {

// The order carries meaning: SaverArgumentsWithoutIdle takes any kind from kWindowId on to have a
// value after it. A new flag therefore goes before kWindowId and a new option with a value after
// it. kOnIdle stands among the flags because its value may be left out.
enum OptionKind {
    kRoot, kWindow, kHelp, kVersion, kFps, kNoFps, kFullFrame, kNoSettingsFile, kIgnored, kX11, kWayland, kOnIdle,
    // These take a value.
    kWindowId, kGeometry, kDisplay, kVisual, kOutput, kFolder, kCapture, kDelay, kRows, kWidth, kHeight,
};

struct OptionName {
    const char* name;  // without its dashes
    OptionKind kind;
};

// Several names may share a kind, as "h" and "help" do; the parser then treats them the same and
// sees which was typed only through the argument itself, which its messages quote.
const OptionName kOptions[] = {
    {"root", kRoot},
    {"window", kWindow},
    {"window-id", kWindowId},
    {"geometry", kGeometry},
    {"help", kHelp},
    {"h", kHelp},
    {"version", kVersion},
    {"fps", kFps},
    {"no-fps", kNoFps},
    {"display", kDisplay},
    {"x11", kX11},
    {"wayland", kWayland},
    {"output", kOutput},
    // Colour maps and visuals: the frame needs true colour, which the window's own
    // visual has wherever the frame can be shown at all.
    {"visual", kVisual},
    {"mono", kIgnored},
    {"install", kIgnored},
    {"noinstall", kIgnored},
    // The framework's preview of two windows side by side; one window is all we draw.
    {"pair", kIgnored},
    {"folder", kFolder},
    {"capture", kCapture},
    {"delay", kDelay},
    {"rows", kRows},
    {"full-frame", kFullFrame},
    {"width", kWidth},
    {"height", kHeight},
    {"no-settings-file", kNoSettingsFile},
    {"on-idle", kOnIdle},
};

// A whole decimal number, saturated at the ends of the int range: 1, or -1 for anything
// else (an empty text, blanks, a fraction, trailing letters).
int ParseWhole(const char* text, int* value) {
    const char* c = text;
    bool negative = false;
    if (*c == '+' || *c == '-') {
        negative = *c == '-';
        c++;
    }
    // At least one digit must follow the sign, so "", "-" and "+" are refused here, as is "- 5".
    if (*c < '0' || *c > '9') {
        return -1;
    }
    long long magnitude = 0;
    for (; *c; c++) {
        if (*c < '0' || *c > '9') {
            return -1;
        }
        // Growth stops once the magnitude is past INT_MAX + 1, so it stays below about ten times
        // that and cannot overflow a long long. The loop still runs to the end of the text:
        // "99999999999" saturates, while "99999999999x" is refused.
        if (magnitude <= (long long)INT_MAX + 1) {
            magnitude = magnitude * 10 + (*c - '0');
        }
    }
    long long signedValue = negative ? -magnitude : magnitude;
    *value = signedValue > INT_MAX ? INT_MAX : signedValue < INT_MIN ? INT_MIN : (int)signedValue;
    return 1;
}

// Exact match after one or two dashes are dropped: "-rows" and "--rows" both give "rows", while
// "---rows" leaves "-rows" and "-rows=3" leaves "rows=3", which match nothing. Null means no dash
// or an unknown name; otherwise the pointer is into the static table.
const OptionName* FindOption(const char* argument) {
    if (argument[0] != '-') {
        return nullptr;
    }
    const char* name = argument + (argument[1] == '-' ? 2 : 1);
    for (const OptionName& option : kOptions) {
        if (strcmp(name, option.name) == 0) {
            return &option;
        }
    }
    return nullptr;
}

// Builds the limits shown in the usage text from the setting's own record, so that the help
// follows a change of range or default.
std::string Range(const SettingRange& setting) {
    return std::to_string(setting.lowest) + " to " + std::to_string(setting.highest) + ", default " +
           std::to_string(setting.defaultValue);
}

// Digits from `*c` on, moved past: 1 with their value (saturated at `most`), -1 for none.
int ParseDigits(const char** c, int most, int* value) {
    if (**c < '0' || **c > '9') {
        return -1;
    }
    long long v = 0;
    for (; **c >= '0' && **c <= '9'; (*c)++) {
        v = v * 10 + (**c - '0');
        // Clamping at every digit keeps the next multiplication within a long long however many
        // digits come. Unlike ParseWhole, the scan ends quietly at the first other character,
        // which the caller has to judge.
        v = v > most ? most : v;
    }
    *value = (int)v;
    return 1;
}

// -on-idle's seconds, when the argument after it is one: a whole number that begins with
// a digit (an option begins with a dash).
bool IsIdleSeconds(const char* text, int* value) {
    // With "-on-idle 300" the 300 is taken; with "-on-idle 5m" ParseWhole fails, so "5m" is left
    // to be read as an argument of its own, which the parser then refuses as an unknown option.
    return text[0] >= '0' && text[0] <= '9' && ParseWhole(text, value) > 0;
}

}  // namespace

// Reads a size, a place, or a size followed by a place. "640x480-10+20" gives width 640, height
// 480, x 10 counted from the right and y 20 from the top. The work is done on a local copy, so a
// refused text leaves the caller's geometry as it was.
int ParseGeometry(const char* text, SaverGeometry* geometry) {
    SaverGeometry g = {};
    const char* c = text;
    if (*c == '=') {
        c++;  // as XParseGeometry takes it
    }
    if (*c >= '0' && *c <= '9') {
        if (ParseDigits(&c, INT_MAX, &g.width) < 0 || (*c != 'x' && *c != 'X')) {
            return -1;
        }
        c++;
        if (ParseDigits(&c, INT_MAX, &g.height) < 0) {
            return -1;
        }
        // Sizes too long for an int arrive here saturated at INT_MAX and fail the same upper
        // limit.
        if (g.width < 1 || g.height < 1 || g.width > 32767 || g.height > 32767) {
            return -1;
        }
    }
    // A place needs both offsets: "+5" is refused because no second sign follows.
    if (*c == '+' || *c == '-') {
        // The sign picks the edge and the offset is kept without it, so "-0" (flush with the right
        // edge) stays distinct from "+0".
        g.fromRight = *c++ == '-';
        if (ParseDigits(&c, INT_MAX, &g.x) < 0 || (*c != '+' && *c != '-')) {
            return -1;
        }
        g.fromBottom = *c++ == '-';
        if (ParseDigits(&c, INT_MAX, &g.y) < 0) {
            return -1;
        }
        g.placed = true;
    }
    // Leftover characters are refused, and so is a text with neither part, such as "" or "=". A
    // width of 0 can stand for "no size" because a size that was given has passed the check for at
    // least 1.
    if (*c || (g.width == 0 && !g.placed)) {
        return -1;
    }
    g.given = true;
    *geometry = g;
    return 1;
}

// Accepts decimal or, after 0x, hexadecimal in either case. A leading zero alone does not change
// the base: "010" is ten.
int ParseWindowId(const char* text, unsigned long* id) {
    if (!text || !*text) {
        return -1;
    }
    int base = 10;
    const char* c = text;
    if (c[0] == '0' && (c[1] == 'x' || c[1] == 'X')) {
        base = 16;
        c += 2;
        if (!*c) {
            return -1;
        }
    }
    unsigned long value = 0;
    for (; *c; c++) {
        // The 99 for any other character is above both bases, so the one comparison below refuses
        // stray characters as well as hexadecimal letters in a decimal number.
        int digit = *c >= '0' && *c <= '9'   ? *c - '0'
                    : *c >= 'a' && *c <= 'f' ? *c - 'a' + 10
                    : *c >= 'A' && *c <= 'F' ? *c - 'A' + 10
                                             : 99;
        if (digit >= base) {
            return -1;
        }
        value = value * base + digit;
        // X resource ids have 29 bits; anything larger names no window.
        if (value > 0x1FFFFFFFul) {
            return -1;
        }
    }
    // Zero passes the digit loop, as "0" or "0x0", but it is X's None and names no window.
    if (value == 0) {
        return -1;
    }
    *id = value;
    return 1;
}

// Gives 1, or -1 with the reason in *error; after -1 the record may be partly filled. The first
// switch finishes the flags and moves on with `continue`; kinds that fall through it need a value,
// which the second switch stores. For a repeated option the last one wins. -help and -version
// merely set their fields, so a mistake elsewhere on the line is still reported.
int ParseSaverOptions(int argc, const char* const* argv, SaverOptions* options, std::string* error) {
    *options = SaverOptions{};
    options->mode = SaverStandalone;
    options->settingsFile = true;
    bool fullFrame = false;
    // The last option given that only X11 has, for the message when -wayland is given too.
    const char* x11Only = nullptr;
    for (int i = 1; i < argc; i++) {
        const char* argument = argv[i];
        const OptionName* option = FindOption(argument);
        if (!option) {
            *error = "unknown option " + QuotedText(argument);
            return -1;
        }
        switch (option->kind) {
            // The three mode options overwrite one another, so "-root -window" ends as a window of
            // its own. Whatever sets frameworkMode also sets x11Only, which the -wayland message
            // below relies on.
            case kRoot:
                options->mode = SaverRoot;
                options->frameworkMode = true;
                x11Only = "-root";
                continue;
            case kWindow:
                options->mode = SaverOwnWindow;
                options->frameworkMode = true;
                x11Only = "-window";
                continue;
            case kX11:
                options->forceX11 = true;
                continue;
            case kWayland:
                options->forceWayland = true;
                continue;
            case kHelp:
                options->help = true;
                continue;
            case kVersion:
                options->version = true;
                continue;
            case kFps:
            case kNoFps:
                options->fps = option->kind == kFps;
                continue;
            case kFullFrame:
                fullFrame = true;
                continue;
            case kNoSettingsFile:
                options->settingsFile = false;
                continue;
            case kIgnored:
                continue;
            case kOnIdle:
                options->onIdle = true;
                // The next argument is only looked at first; it is skipped when it was the
                // seconds, or else the loop would meet it again as an unknown option.
                if (i + 1 < argc && IsIdleSeconds(argv[i + 1], &options->idleSeconds.value)) {
                    options->idleSeconds.given = true;
                    i++;
                }
                continue;
            default:
                break;
        }
        if (i + 1 >= argc) {
            *error = std::string(argument) + " needs a value";
            return -1;
        }
        // Taken whatever it looks like, even with a leading dash, so that "-delay -5" reaches the
        // number check and "-folder -x" names a folder.
        const char* value = argv[++i];
        // Numeric options leave the second switch with this pointing at their field, and share the
        // parsing below it; the others store their value themselves and continue.
        OptionalSetting* setting = nullptr;
        switch (option->kind) {
            case kWindowId:
                if (ParseWindowId(value, &options->windowId) < 0) {
                    *error = EscapedText(argument) + " wants a window id, not " + QuotedText(value);
                    return -1;
                }
                options->mode = SaverWindowId;
                options->frameworkMode = true;
                x11Only = "-window-id";
                continue;
            case kGeometry:
                if (ParseGeometry(value, &options->geometry) < 0) {
                    *error = EscapedText(argument) + " wants WIDTHxHEIGHT+X+Y, not " + QuotedText(value);
                    return -1;
                }
                x11Only = "-geometry";
                continue;
            case kDisplay:
            case kVisual:
            case kOutput:
            case kFolder:
            case kCapture:
                if (!*value) {
                    *error = std::string(argument) + " needs a value, not an empty text";
                    return -1;
                }
                // -visual has no line here: its value is consumed and checked for being empty,
                // then dropped.
                if (option->kind == kDisplay) options->display = value;
                if (option->kind == kOutput) options->output = value;
                if (option->kind == kFolder) options->folder = value;
                if (option->kind == kCapture) options->capture = value;
                continue;
            case kDelay:
                setting = &options->delay;
                break;
            case kRows:
                setting = &options->rows;
                break;
            case kWidth:
                setting = &options->width;
                break;
            // Stands for kHeight, the one kind left. A new kind with a value but without a case of
            // its own would land here and overwrite the height.
            default:
                setting = &options->height;
                break;
        }
        // Only the form is checked, not the setting's range: "-delay -5" is stored as -5.
        if (ParseWhole(value, &setting->value) < 0) {
            *error = EscapedText(argument) + " wants a whole number, not " + QuotedText(value);
            return -1;
        }
        setting->given = true;
    }
    // Applied after the loop, so -full-frame wins over -rows in whichever order they come.
    if (fullFrame) {
        options->rows = {true, FullFrameRows};
    }
    // Done after the loop so that a -root or -window-id anywhere on the line keeps its mode, and
    // before the checks below so that "-wayland -geometry 640x480" is refused like "-wayland
    // -window".
    if (options->geometry.given && options->mode == SaverStandalone) {
        options->mode = SaverOwnWindow;
        options->frameworkMode = true;
    }
    if (options->forceWayland && options->forceX11) {
        *error = "-wayland and -x11 cannot both be given";
        return -1;
    }
    if (options->forceWayland && options->frameworkMode) {
        *error = std::string("-wayland cannot be given with ") + x11Only + ", which is X11's";
        return -1;
    }
    if (options->onIdle && options->frameworkMode) {
        *error = std::string("-on-idle cannot be given with ") + (x11Only ? x11Only : "-window") +
                 ": under the framework its daemon starts the saver";
        return -1;
    }
    return 1;
}

// The program's name, argv[0], is left out too. Values must be paired with their options just as
// ParseSaverOptions pairs them: "-on-idle 300 -folder /data" gives "-folder" and "/data". Unknown
// arguments are copied unchanged, since nothing is validated here.
std::vector<std::string> SaverArgumentsWithoutIdle(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    int seconds = 0;
    for (int i = 1; i < argc; i++) {
        const OptionName* option = FindOption(argv[i]);
        if (option && option->kind == kOnIdle) {
            // The number itself is dropped; the test only decides whether one argument or two go.
            if (i + 1 < argc && IsIdleSeconds(argv[i + 1], &seconds)) {
                i++;
            }
            continue;
        }
        arguments.push_back(argv[i]);
        // A value is never an option: "-folder -on-idle" names a folder.
        if (option && option->kind >= kWindowId && i + 1 < argc) {
            arguments.push_back(argv[++i]);
        }
    }
    return arguments;
}

// An explicit choice comes first, then the framework modes, which are X11's, and the session's
// variable last. A null or empty `waylandDisplay` means X11. Options that ask for both systems are
// already refused by ParseSaverOptions.
SaverDisplay ChooseSaverDisplay(const SaverOptions& options, const char* waylandDisplay) {
    if (options.forceWayland) {
        return SaverWayland;
    }
    if (options.forceX11 || options.frameworkMode) {
        return SaverX11;
    }
    return waylandDisplay && *waylandDisplay ? SaverWayland : SaverX11;
}

std::string SaverUsage(void) {
    // Limits, defaults and the hold time are filled in from the constants the program uses, but
    // the option lines are written by hand: a name added to kOptions does not appear here by
    // itself.
    return "usage: vellomar [-root | -window [-geometry WxH+X+Y] | -window-id ID] [-display HOST:N]\n"
           "                [-folder PATH]\n"
           "                [-delay MS] [-rows N | -full-frame] [-width PCT] [-height PCT]\n"
           "                [-capture PATH] [-no-settings-file] [-fps] [-help] [-version]\n"
           "                [-x11 | -wayland [-output NAME]] [-on-idle [SECONDS]]\n"
           "\n"
           "Shows the bytes of every file below a folder as colour pixels, scrolling upward in a\n"
           "frame over the frozen desktop. Without -root, -window or -window-id it covers the\n"
           "screen until a key, a button or the pointer is moved; P holds the picture for " +
           std::to_string(kSaverHoldMs / 1000) + " seconds, R goes\n"
           "on, C during a hold saves it as a 24-bit bitmap.\n"
           "\n"
           "It draws on X11 for -root, -window and -window-id (the X11 screen saver framework's\n"
           "modes); otherwise on Wayland in a Wayland session ($WAYLAND_DISPLAY set), where it\n"
           "covers every output, and on X11 elsewhere.\n"
           "\n"
           "  -root               draw on $XSCREENSAVER_WINDOW, or else on the root window\n"
           "  -window             an ordinary window of its own, which input does not end\n"
           "  -geometry WxH+X+Y   that window's size and place (default 1280x720); gives -window\n"
           "  -window-id ID       draw into that window (decimal or 0x hexadecimal)\n"
           "  -display HOST:N     the X display (default: $DISPLAY)\n"
           "  -x11, -wayland      draw on that display system, whatever the session is\n"
           "  -output NAME        on Wayland, the output the frame is on (default: the first)\n"
           "  -folder PATH        the folder shown (default: the settings file's, else /)\n"
           "  -delay MS           milliseconds between two steps, " + Range(kDelaySetting) + "\n"
           "  -rows N             rows per step, at least " + std::to_string(kRowsSetting.lowest) +
           ", default " + std::to_string(kRowsSetting.defaultValue) + "\n"
           "  -full-frame         a whole frame per step (as -rows " + std::to_string(FullFrameRows) + ")\n"
           "  -width PCT          frame width in percent of the window, " + Range(kWidthSetting) + "\n"
           "  -height PCT         frame height in percent of the window, " + Range(kHeightSetting) + "\n"
           "  -capture PATH       where C saves the held picture\n"
           "                      (default: vellomar.bmp in $XDG_PICTURES_DIR or ~/Pictures)\n"
           "  -no-settings-file   the defaults for what no option gives, not the settings file's\n"
           "  -fps, -no-fps       show (or not) the steps per second and the processor load\n"
           "  -on-idle [SECONDS]  stay in the background, and cover the screen each time the\n"
           "                      session has been idle SECONDS, " + Range(kIdleSetting) + "\n"
           "\n"
           "With -on-idle, idle is as the desktop counts it (a video or a presentation that\n"
           "keeps the session from going idle keeps the saver away too), from the first the\n"
           "session offers of: the Wayland protocols ext_idle_notifier_v1 and org_kde_kwin_idle\n"
           "(KDE Plasma, sway and other wlroots compositors), GNOME's idle monitor on the\n"
           "session bus, and on X11 the MIT-SCREEN-SAVER extension (not while the X11 screen\n"
           "saver framework's daemon runs: it starts the saver itself). Input ends the saver,\n"
           "and the next idle period starts it again; it never starts while the session is\n"
           "locked. TERM, INT and HUP end the watcher and any saver it shows.\n"
           "\n"
           "-mono, -install, -noinstall, -pair and -visual V are taken, as the framework passes\n"
           "them, and change nothing. Every option may also be written with two dashes.\n"
           "Run by itself (none of -root, -window, -window-id), it reads its settings from\n"
           "$XDG_CONFIG_HOME/vellomar/vellomar.ini (default ~/.config/vellomar/vellomar.ini),\n"
           "section [Vellomar]: Delay, Rows, Width, Height, Folder and IdleSeconds; options win\n"
           "over them.\n"
           "Under the framework its settings page is the settings: the file is not read.\n";
}

std::string SaverVersion(void) {
    // The version macro has to be a string literal, as the compiler joins it with the texts beside
    // it.
    return "vellomar " VELLOMAR_VERSION_TEXT "\n";
}
