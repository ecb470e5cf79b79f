/*
 * Turns the command line into a SaverOptions or one error text. ParseSaverOptions walks the
 * arguments once and looks each up with FindOption in kOptions; the kind found decides whether a
 * value follows and which parser reads it. ParseWhole and ParseWindowId return 1 and write their
 * result on success, and return -1 with the target untouched otherwise. Numbers are checked here
 * for their form, not for the ranges the usage text names.
 */
#include "x11/SaverOptions.h"

#include <limits.h>
#include <string.h>

// The option names are written out here by hand, apart from kOptions, so a change to one needs the
// same change in the other.
const char kSaverUsage[] =
    "usage: vellomar [-root | -window-id ID] [-folder PATH] [-delay MS] [-rows N]\n"
    "                [-width PCT] [-height PCT] [-capture PATH] [-help]\n"
    "\n"
    "Shows the bytes of every file below a folder as colour pixels, scrolling upward in a\n"
    "frame over the frozen desktop. Without -root or -window-id it covers the screen until\n"
    "a key, a button or the pointer is moved; P holds the picture for 30 seconds, R goes\n"
    "on, C during a hold saves it as a 24-bit bitmap.\n"
    "\n"
    "  -root           draw on $XSCREENSAVER_WINDOW, or else on the root window\n"
    "  -window-id ID   draw into that window (decimal or 0x hexadecimal)\n"
    "  -folder PATH    the folder whose files are shown (default: the settings, else /)\n"
    "  -delay MS       milliseconds between two steps, 5 to 30000\n"
    "  -rows N         rows per step, at least 1 (10000: a whole frame)\n"
    "  -width PCT      frame width in percent of the window, 1 to 100\n"
    "  -height PCT     frame height in percent of the window, 1 to 100\n"
    "  -capture PATH   where C saves the held picture\n"
    "                  (default: vellomar.bmp in $XDG_PICTURES_DIR or ~/Pictures)\n"
    "\n"
    "Every option may also be written with two dashes. Settings are read from\n"
    "$XDG_CONFIG_HOME/vellomar/vellomar.ini (default ~/.config/vellomar/vellomar.ini),\n"
    "section [Vellomar]: Delay, Rows, Width, Height and Folder; options win over them.\n";

namespace {

enum OptionKind { kFlagRoot, kFlagHelp, kWindowId, kFolder, kCapture, kDelay, kRows, kWidth, kHeight };

struct OptionName {
    const char* name;  // without its dashes
    OptionKind kind;
};

const OptionName kOptions[] = {
    {"root", kFlagRoot},   {"help", kFlagHelp}, {"window-id", kWindowId},
    {"folder", kFolder},   {"capture", kCapture}, {"delay", kDelay},
    {"rows", kRows},       {"width", kWidth},   {"height", kHeight},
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
    // At least one digit must follow the sign: this refuses "", "+" and "-", which the loop below
    // would let through as 0.
    if (*c < '0' || *c > '9') {
        return -1;
    }
    long long magnitude = 0;
    for (; *c; c++) {
        if (*c < '0' || *c > '9') {
            return -1;
        }
        // Past the int range the digits are still checked but no longer added, so the magnitude
        // cannot overflow. "99999999999" stops at 9999999999 and comes out as INT_MAX, while
        // "99999999999x" is still refused.
        if (magnitude <= (long long)INT_MAX + 1) {
            magnitude = magnitude * 10 + (*c - '0');
        }
    }
    long long signedValue = negative ? -magnitude : magnitude;
    *value = signedValue > INT_MAX ? INT_MAX : signedValue < INT_MIN ? INT_MIN : (int)signedValue;
    return 1;
}

const OptionName* FindOption(const char* argument) {
    if (argument[0] != '-') {
        return nullptr;
    }
    // "--rows" skips two characters, "-rows" one. A lone "-" leaves an empty name that matches no
    // entry, and since names must match in full, "-row" is unknown too.
    const char* name = argument + (argument[1] == '-' ? 2 : 1);
    for (const OptionName& option : kOptions) {
        if (strcmp(name, option.name) == 0) {
            return &option;
        }
    }
    return nullptr;
}

}  // namespace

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
        // Letters a to f count as 10 to 15 in either base, so the test below refuses them in a
        // decimal id just as it does the 99: "1f" fails, "0x1f" gives 31.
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
    if (value == 0) {
        return -1;
    }
    *id = value;
    return 1;
}

// After -1 the options may be half filled and only the error text counts. When an option is
// repeated the later one wins, and so does the later of -root and -window-id for the mode.
int ParseSaverOptions(int argc, const char* const* argv, SaverOptions* options, std::string* error) {
    *options = SaverOptions{};
    options->mode = SaverStandalone;
    for (int i = 1; i < argc; i++) {
        const char* argument = argv[i];
        const OptionName* option = FindOption(argument);
        if (!option) {
            *error = std::string("unknown option '") + argument + "'";
            return -1;
        }
        if (option->kind == kFlagRoot) {
            options->mode = SaverRoot;
            continue;
        }
        // Parsing goes on after -help, so a bad argument behind it still returns -1.
        if (option->kind == kFlagHelp) {
            options->help = true;
            continue;
        }
        if (i + 1 >= argc) {
            *error = std::string(argument) + " needs a value";
            return -1;
        }
        // The next argument is the value whatever it looks like: "-delay -5" gives -5, and
        // "-folder -root" names a folder called "-root".
        const char* value = argv[++i];
        OptionalSetting* setting = nullptr;
        switch (option->kind) {
            case kWindowId:
                if (ParseWindowId(value, &options->windowId) < 0) {
                    *error = std::string(argument) + " wants a window id, not '" + value + "'";
                    return -1;
                }
                options->mode = SaverWindowId;
                continue;
            case kFolder:
            case kCapture:
                if (!*value) {
                    *error = std::string(argument) + " needs a path, not an empty text";
                    return -1;
                }
                (option->kind == kFolder ? options->folder : options->capture) = value;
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
            // Only kHeight is left here. A new numeric kind without a case of its own would be
            // stored as the height.
            default:
                setting = &options->height;
                break;
        }
        if (ParseWhole(value, &setting->value) < 0) {
            *error = std::string(argument) + " wants a whole number, not '" + value + "'";
            return -1;
        }
        // Set only after a successful parse, so that a given 0 differs from an option left out.
        setting->given = true;
    }
    return 1;
}
