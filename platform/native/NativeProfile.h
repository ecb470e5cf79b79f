// Where the native profile functions keep a file given by a bare name ("vellomar.ini"):
// the per-user settings folder, $XDG_CONFIG_HOME/vellomar, or ~/.config/vellomar when
// that variable is unset or not an absolute path. Looked up once, on first use; the
// writer makes the folder when it first writes there.
#pragma once

#include "platform/native/Win32Subset.h"

#include <string>

const char* NativeSettingsFolder(void);

// Profile files are read only when they are regular files of at most 64 KiB
// (NativeSmallFile.h); anything else at the path reads as no file and is not written.
// While they are held (NativeHoldProfiles, Win32Subset.h) the last one read is kept.

// What the reader and the test layer's writer share:
// True when `fileName` names no folder or drive ("vellomar.ini"): such a file is kept in
// the settings folder.
bool NativeIsBareProfileName(const char* fileName);
// The host path of a profile file: a bare name in the settings folder, anything else a
// Windows path on a served drive. False when it names no file there.
bool NativeProfileHostPath(LPCSTR fileName, std::string* path);
// The whole file, as a small file (NativeSmallFile.h); a missing file reads as empty.
// False for anything else at the path, which is then neither read nor written. While the
// profiles are held, the last file read is kept and read again from memory; a read for the
// writer (`forWriting`) goes to the file and keeps nothing, so that what is written is
// read afresh.
bool NativeReadProfile(const std::string& path, std::string* bytes, bool forWriting);
