#include "linux/StandardStreams.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

int OpenClosedStandardStreams(void) {
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) {
            continue;
        }
        // The lowest free number is taken: this one, since those below it are open.
        // No O_CLOEXEC: a program the saver starts gets the same three.
        int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened < 0) {
            return -1;
        }
        if (opened != fd) {
            int moved = dup2(opened, fd);
            close(opened);
            if (moved != fd) {
                return -1;
            }
        }
    }
    return 1;
}
