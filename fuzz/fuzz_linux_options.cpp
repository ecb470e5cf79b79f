// The Linux program's command line, and the saver's that the idle watcher makes from it:
// the input split at NUL bytes into arguments.
#include "linux/SaverOptions.h"

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words = {"vellomar"};
    std::string word;
    for (size_t i = 0; i < size; i++) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += (char)data[i];
        }
    }
    words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words) {
        argv.push_back(w.c_str());
    }
    argv.push_back(nullptr);
    SaverOptions options;
    std::string error;
    ParseSaverOptions((int)words.size(), argv.data(), &options, &error);
    // The watcher's saver gets what is left without -on-idle: never more than was given.
    if (SaverArgumentsWithoutIdle((int)words.size(), argv.data()).size() >= words.size()) {
        __builtin_trap();
    }
    return 0;
}
