// Private folders of a test or benchmark on the host's file system (native builds only):
// made under /tmp, removed with everything in them when the process that made them ends.
#pragma once

#include <string>

// A new empty folder /tmp/vellomar-<what>-XXXXXX (mode 0700, as mkdtemp makes it), removed
// at exit; empty when none could be made.
std::string MakeTempFolder(const char* what);
// Removes the folder and everything below it now, following no symbolic link; true when it
// is gone (also when it was never there).
bool RemoveTempFolder(const std::string& folder);
