#include "platform/testing/TempFolder.h"

#include <errno.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    remove(path);
    return 0;
}

// Depth first, so that each folder is empty when its turn comes; FTW_PHYS, so that a link
// to something outside is removed, never followed.
bool RemoveTree(const std::string& folder) {
    nftw(folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    struct stat info;
    return lstat(folder.c_str(), &info) != 0 && errno == ENOENT;
}

// The folders still to remove. The list lives inside the object whose destructor walks it,
// so it cannot be destroyed before that walk. Only the process that made them removes them:
// a forked child that leaves through exit() runs this destructor too.
struct MadeFolders {
    pid_t owner = getpid();
    std::vector<std::string> paths;
    ~MadeFolders() {
        if (getpid() != owner) {
            return;
        }
        for (const std::string& path : paths) {
            RemoveTree(path);
        }
    }
};

MadeFolders& Made() {
    static MadeFolders made;
    return made;
}

}  // namespace

std::string MakeTempFolder(const char* what) {
    std::string pattern = std::string("/tmp/vellomar-") + what + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (!mkdtemp(name.data())) {
        return "";
    }
    Made().paths.push_back(name.data());
    return name.data();
}

bool RemoveTempFolder(const std::string& folder) {
    if (folder.empty()) {
        return true;
    }
    std::vector<std::string>& paths = Made().paths;
    paths.erase(std::remove(paths.begin(), paths.end(), folder), paths.end());
    return RemoveTree(folder);
}
