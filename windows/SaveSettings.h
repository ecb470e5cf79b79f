// Writing the five settings where the next reader of this user finds them.
#pragma once

#include "core/SaverSettings.h"
#include "core/SettingsStore.h"

// Writes the keys in the order Drive, Delay, Rows, Width, Height, each in its text form:
//
// 1. To the Windows folder's file, shared by every user. Once all five are there, the
//    user's own file gives up its section (where it has one), so that it hides none of
//    them: one place again, and what an administrator saves later applies to this user
//    too.
//    A user's file that cannot give it up but holds none of the keys (a folder in its
//    place, a read-only file without them) hides nothing either.
// 2. Where the Windows folder's file cannot be written (a standard user of the 64-bit
//    module; Windows virtualizes only 32-bit programs), or the user's file keeps one of
//    the keys: to the user's own file, its folder made where missing. It is read first,
//    so from then on this user's settings are these, whatever an administrator saves
//    later in the Windows folder, until the user deletes the file.
//
// >0: written where the next load reads it; <0: not (neither place could be written; the
// Windows folder's file may have been, under keys of the user's file that hide it).
int SaveSaverSettings(const SettingsFile& file, const SaverSettings& settings);
