// What the watcher's system tests share on any display: the saver that the watcher shows
// is its child, found through /proc.
#pragma once

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

#include <string>
#include <vector>

// The processes whose parent is `parent`.
inline std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    DIR* proc = opendir("/proc");
    if (!proc) return children;
    while (dirent* entry = readdir(proc)) {
        pid_t pid = (pid_t)atoi(entry->d_name);
        if (pid <= 0) continue;
        std::string path = std::string("/proc/") + entry->d_name + "/stat";
        FILE* file = fopen(path.c_str(), "r");
        if (!file) continue;
        char line[1024] = "";
        size_t got = fread(line, 1, sizeof line - 1, file);
        fclose(file);
        line[got] = '\0';
        // pid (comm) state ppid ...: the name may hold blanks and parentheses.
        const char* end = strrchr(line, ')');
        char state = 0;
        int ppid = 0;
        if (end && sscanf(end + 1, " %c %d", &state, &ppid) == 2 && ppid == parent && state != 'Z') {
            children.push_back(pid);
        }
    }
    closedir(proc);
    return children;
}
