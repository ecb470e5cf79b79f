// The one header through which the rest of the tree reaches the platform. On Windows it
// is the real API; elsewhere it is our own small Win32 subset, implemented over POSIX,
// that the portable core (walker, stream, frame bits, capture file, settings) needs, and
// the two things beyond it that the Linux programs' own code asks of the same layer: the
// bounded read of their small files, and a hold on the profile files while the settings
// are read.
#pragma once

#if defined(_WIN32)
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  include <windows.h>
#  include <commctrl.h>
#else
#  include "platform/native/Win32Subset.h"
#  include "platform/native/NativeSmallFile.h"
#endif
