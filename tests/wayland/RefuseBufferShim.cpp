// A test hook for the Linux program, loaded into it with LD_PRELOAD by a system test (the
// program itself carries none): every memory file the program asks for its Wayland
// buffers (memfd_create, named as the program names them) is refused as a machine out of
// memory refuses it, so that no buffer can be made.
#include <errno.h>

extern "C" int memfd_create(const char*, unsigned int) {
    errno = ENOMEM;
    return -1;
}
