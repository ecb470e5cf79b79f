// Where the native profile functions keep a file given by a bare name ("vellomar.ini"):
// the per-user settings folder, $XDG_CONFIG_HOME/vellomar, or ~/.config/vellomar when
// that variable is unset or not an absolute path. Looked up once, on first use; the
// writer makes the folder when it first writes there.
#pragma once

const char* NativeSettingsFolder(void);
