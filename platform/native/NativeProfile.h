// Where the native profile functions keep a file given by a bare name ("vellomar.ini"):
// the per-user settings folder, $XDG_CONFIG_HOME/vellomar, or ~/.config/vellomar when
// that variable is unset or not an absolute path. Looked up once, on first use; the
// writer makes the folder when it first writes there.
#pragma once

const char* NativeSettingsFolder(void);

// While held (true), a profile file is read once and its bytes serve every key asked of it
// until the hold ends (false) or the file is written through the profile functions: for a
// caller that reads its settings key by key at the start and not again. Profile files are
// read only when they are regular files of at most 64 KiB (NativeSmallFile.h); anything
// else at the path reads as no file and is not written.
void NativeHoldProfiles(bool hold);
