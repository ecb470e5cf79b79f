// What a walk over a test tree must give, worked out from the platform's own listings by a
// plain recursive reading, so that tests hold whatever order the listing has (sorted under
// Wine, readdir order natively).
#pragma once

#include <set>
#include <string>
#include <vector>

struct WalkStep {
    std::string path;
    bool file;
};

// Every entry that a depth-first walk below `root` meets, in listing order, "." and ".."
// left out. Directories named in `unlisted`, linked directories, and directories nested
// deeper than 99 levels are met but not entered.
std::vector<WalkStep> ListingOrder(const std::string& root, const std::set<std::string>& unlisted = {});

struct WalkCall {
    std::string path;  // empty when the call wrote nothing
    int result;
};

// The calls of WalkerNextFile that those steps imply: each file with 1, except that the
// file which is the walk's very last entry comes with 0; when the walk ends in
// directories, one last call writes nothing and returns 0.
std::vector<WalkCall> ExpectedCalls(const std::vector<WalkStep>& steps);

// Runs a walker created on `root` to its end, recording every call of WalkerNextFile.
// `outSize` is the size of a heap buffer of exactly that many bytes.
std::vector<WalkCall> RunWalker(const char* root, int outSize = 1024);

// The files' paths of `steps`, in order.
std::vector<std::string> FilesOf(const std::vector<WalkStep>& steps);
