/*
 * Works out by plain recursion what a walk over a tree must give, and runs the real walker for
 * comparison. ListingOrder flattens the tree into steps, ExpectedCalls turns those steps into the
 * calls a walker should answer, and RunWalker records the calls it does answer. Both results are
 * lists of WalkCall, so a test can compare them entry by entry.
 */
#include "tests/stream/WalkOracle.h"

#include "platform/Platform.h"
#include "core/DirWalker.h"

#include <string.h>

#include <memory>

namespace {

void List(const std::string& directory, int nesting, const std::set<std::string>& unlisted,
          std::vector<WalkStep>* steps) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((directory + "\\*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        std::string name = data.cFileName;
        bool directoryEntry = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // In a do-while loop, continue jumps to the condition, so the next entry is still fetched.
        if (directoryEntry && (name == "." || name == "..")) {
            continue;
        }
        std::string path = directory + "\\" + name;
        steps->push_back({path, !directoryEntry});
        bool linked = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        // The root is nesting 0: a directory met at nesting 98 is still read, one met at 99 is
        // recorded above but not read.
        if (directoryEntry && !linked && nesting + 1 <= 99 && !unlisted.count(name)) {
            List(path, nesting + 1, unlisted, steps);
        }
    } while (FindNextFileA(find, &data));
    FindClose(find);
}

}  // namespace

std::vector<WalkStep> ListingOrder(const std::string& root, const std::set<std::string>& unlisted) {
    std::vector<WalkStep> steps;
    List(root, 0, unlisted, &steps);
    return steps;
}

std::vector<WalkCall> ExpectedCalls(const std::vector<WalkStep>& steps) {
    std::vector<WalkCall> calls;
    for (size_t i = 0; i < steps.size(); i++) {
        if (steps[i].file) {
            // Steps a, D, D\b with D a directory give a with 1 and D\b with 0.
            calls.push_back({steps[i].path, i + 1 == steps.size() ? 0 : 1});
        }
    }
    if (!steps.empty() && !steps.back().file) {
        calls.push_back({"", 0});
    }
    return calls;
}

std::vector<WalkCall> RunWalker(const char* root, int outSize) {
    std::vector<WalkCall> calls;
    DirWalker* walker = WalkerCreate(root, "");
    // An empty list is also what ExpectedCalls gives for a tree without entries.
    if (!walker) {
        return calls;
    }
    std::unique_ptr<char[]> out(new char[outSize]);
    for (int guard = 0; guard < 1000000; guard++) {
        // Cleared before each call, so that a call that writes nothing is recorded with an empty
        // path and not the previous one.
        memset(out.get(), 0, outSize);
        int result = WalkerNextFile(walker, out.get(), outSize);
        calls.push_back({std::string(out.get(), strnlen(out.get(), outSize)), result});
        if (result <= 0) {
            break;
        }
    }
    WalkerDestroy(walker);
    return calls;
}

std::vector<std::string> FilesOf(const std::vector<WalkStep>& steps) {
    std::vector<std::string> files;
    for (const WalkStep& step : steps) {
        if (step.file) {
            files.push_back(step.path);
        }
    }
    return files;
}
