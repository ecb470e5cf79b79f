// Fault injection of the native layer's test build (see NativeTestHooks.h).
#include "platform/testing/NativeFaults.h"
#include "platform/testing/NativeTestHooks.h"

#include <ctype.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// One armed disguise; an empty `name` stands for the entry's own name, so a null and an empty
// `listedName` come out the same.
struct Disguise {
    std::string suffix;
    std::string name;
    DWORD attributes;
};

// `armed` is kept apart from the suffix because an empty suffix is a valid one that matches every
// path.
struct SuffixFault {
    bool armed = false;
    std::string suffix;
};

// Listing, open and read have one slot each, so arming one again replaces what it held, while
// disguises add up until the reset.
struct Faults {
    SuffixFault listing;
    int listingEntries = 0;
    DWORD listingError = 0;
    SuffixFault open;
    DWORD openError = 0;
    SuffixFault read;
    LONG readLimit = 0;
    std::vector<Disguise> disguises;
    int heapSuccesses = 0;
    int heapFailures = 0;
};

// Never destroyed: a stream's reader thread may ask for its faults while the test
// process ends and runs its static destructors.
Faults& State() {
    static Faults* faults = new Faults;
    return *faults;
}

// The cast matters: `tolower` is undefined for negative values, which a plain char above 127 can
// be.
char Fold(char c) {
    return c == '/' ? '\\' : (char)tolower((unsigned char)c);
}

void Arm(SuffixFault* fault, const char* suffix) {
    fault->armed = true;
    fault->suffix = suffix ? suffix : "";
}

}  // namespace

bool NativePathMatches(const char* path, const char* suffix) {
    if (!suffix || !*suffix) {
        return true;
    }
    if (!path) {
        return false;
    }
    size_t pathLength = strlen(path);
    size_t suffixLength = strlen(suffix);
    // Keeps the unsigned subtraction below from wrapping round.
    if (suffixLength > pathLength) {
        return false;
    }
    // For "T:\Pics\a.bmp" (13 characters) and "pics/A.BMP" (10) the tail starts at 3 and matches.
    // The match need not start at a path component: "a.bmp" also matches "T:\xa.bmp".
    const char* tail = path + pathLength - suffixLength;
    for (size_t i = 0; i < suffixLength; i++) {
        if (Fold(tail[i]) != Fold(suffix[i])) {
            return false;
        }
    }
    return true;
}

NativeListingFault NativeListingFaultFor(const char* directory) {
    Faults& faults = State();
    NativeListingFault fault = {false, 0, 0};
    if (faults.listing.armed && NativePathMatches(directory, faults.listing.suffix.c_str())) {
        fault = {true, faults.listingEntries, faults.listingError};
    }
    return fault;
}

NativeOpenFault NativeOpenFaultFor(const char* file) {
    Faults& faults = State();
    NativeOpenFault fault = {false, 0};
    if (faults.open.armed && NativePathMatches(file, faults.open.suffix.c_str())) {
        fault = {true, faults.openError};
    }
    return fault;
}

NativeReadFault NativeReadFaultFor(const char* file) {
    Faults& faults = State();
    NativeReadFault fault = {false, 0};
    if (faults.read.armed && NativePathMatches(file, faults.read.suffix.c_str())) {
        fault = {true, faults.readLimit};
    }
    return fault;
}

NativeEntryDisguise NativeEntryDisguiseFor(const char* directory, const char* name) {
    NativeEntryDisguise disguise = {false, nullptr, 0};
    if (State().disguises.empty()) {
        return disguise;
    }
    std::string entry = std::string(directory) + "\\" + name;
    // The loop runs on after a match, so of several matching disguises the one armed last wins.
    for (const Disguise& d : State().disguises) {
        if (NativePathMatches(entry.c_str(), d.suffix.c_str())) {
            // The name points into the stored disguise, so it holds only until the list is next
            // added to or cleared.
            disguise = {true, d.name.empty() ? nullptr : d.name.c_str(), d.attributes};
        }
    }
    return disguise;
}

bool NativeTakeHeapFailure(void) {
    Faults& faults = State();
    // Tested before the successes, so that they are not counted down when no failure is armed.
    if (faults.heapFailures <= 0) {
        return false;
    }
    // After NativeFailHeapAllocsAfter(2, 1) two calls return false here, the third returns true,
    // and later ones stop at the test above.
    if (faults.heapSuccesses > 0) {
        faults.heapSuccesses--;
        return false;
    }
    faults.heapFailures--;
    return true;
}

void NativeFailListing(const char* directorySuffix, int entries, DWORD error) {
    Arm(&State().listing, directorySuffix);
    State().listingEntries = entries;
    State().listingError = error;
}

void NativeFailOpen(const char* fileSuffix, DWORD error) {
    Arm(&State().open, fileSuffix);
    State().openError = error;
}

void NativeLimitRead(const char* fileSuffix, LONG limit) {
    Arm(&State().read, fileSuffix);
    State().readLimit = limit;
}

void NativeDisguiseEntry(const char* entrySuffix, const char* listedName, DWORD attributes) {
    State().disguises.push_back({entrySuffix ? entrySuffix : "", listedName ? listedName : "",
                                 attributes});
}

void NativeFailHeapAllocs(int count) {
    NativeFailHeapAllocsAfter(0, count);
}

void NativeFailHeapAllocsAfter(int successes, int count) {
    // Both counts are replaced, not added to, and negative ones become 0.
    State().heapSuccesses = successes > 0 ? successes : 0;
    State().heapFailures = count > 0 ? count : 0;
}

// The entry count, error codes and read limit keep their old values: they are read only while
// their slot is armed, and arming sets them anew.
void NativeResetFaults(void) {
    Faults& faults = State();
    faults.listing = SuffixFault();
    faults.open = SuffixFault();
    faults.read = SuffixFault();
    faults.disguises.clear();
    faults.heapSuccesses = 0;
    faults.heapFailures = 0;
}
