// The settings file, through the profile functions as the programs read and write it:
// the input is vellomar.ini in a settings folder of the fuzzer's own.
#include "core/SettingsStore.h"
#include "linux/LinuxSettings.h"
#include "linux/SaverOptions.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

std::string& IniPath() {
    static std::string path;
    return path;
}

std::string& Folder() {
    static std::string folder;
    return folder;
}

// The folder holds the one file and its folder; they go with the fuzzer.
void RemoveFolder() {
    unlink(IniPath().c_str());
    rmdir((Folder() + "/vellomar").c_str());
    rmdir(Folder().c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/vellomar-fuzz-XXXXXX";
    if (!mkdtemp(folder)) {
        abort();
    }
    // The settings folder is looked up once, at the first use, from here.
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("HOME", folder, 1);
    unsetenv("XDG_PICTURES_DIR");
    std::string settings = std::string(folder) + "/vellomar";
    mkdir(settings.c_str(), 0700);
    IniPath() = settings + "/vellomar.ini";
    Folder() = folder;
    atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = fopen(IniPath().c_str(), "wb");
    if (!file) {
        return 0;
    }
    fwrite(data, 1, size, file);
    fclose(file);
    // No options, as the command line gives them for a bare "vellomar".
    const char* argv[] = {"vellomar", nullptr};
    SaverOptions options;
    std::string error;
    ParseSaverOptions(1, argv, &options, &error);
    LinuxSettings settings;
    LoadLinuxSettings(options, &settings);
    // The writer too: it changes one line and keeps the rest.
    SettingsFile names = LoadSettingsFile(nullptr);
    WritePrivateProfileStringA(names.section, "Rows", "7", names.fileName);
    return 0;
}
