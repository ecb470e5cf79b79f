/*
 * Makes a pixel buffer that program and compositor share: one memory file is mapped here and
 * wrapped as a wl_buffer. The compositor's release event clears busy, and destroying undoes both
 * halves.
 */
#include "wayland/WaylandBuffer.h"

#include <limits.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void OnRelease(void* data, wl_buffer*) {
    static_cast<WaylandBuffer*>(data)->busy = false;
}

const wl_buffer_listener kBufferListener = {OnRelease};

}  // namespace

int WaylandBufferCreate(WaylandBuffer* buffer, wl_shm* shm, int width, int height, uint32_t format) {
    *buffer = WaylandBuffer{};
    // Keeps width * 4 * height within INT_MAX, since the pool size is an int32_t; at height 1000
    // the widest accepted is 536870.
    if (width <= 0 || height <= 0 || width > INT_MAX / 4 / height) {
        return 0;
    }
    int stride = width * 4;
    size_t size = (size_t)stride * (size_t)height;
    // A file of its own that is only memory, so the compositor can map it too; sealed
    // nowhere else and gone with its last descriptor and mapping.
    int fd = memfd_create("vellomar", MFD_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    if (ftruncate(fd, (off_t)size) < 0) {
        close(fd);
        return 0;
    }
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return 0;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, (int32_t)size);
    wl_buffer* made = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
    // The wl_buffer keeps the pool's memory alive, and the mapping outlasts the descriptor, so
    // neither is needed further.
    wl_shm_pool_destroy(pool);
    close(fd);
    if (!made) {
        munmap(data, size);
        return 0;
    }
    buffer->buffer = made;
    buffer->data = static_cast<uint32_t*>(data);
    buffer->size = size;
    buffer->width = width;
    buffer->height = height;
    buffer->stride = stride;
    // The listener holds this address, so the struct must not move while the wl_buffer lives.
    wl_buffer_add_listener(made, &kBufferListener, buffer);
    return 1;
}

// After a failed create both pointers are null, so this only resets the fields.
void WaylandBufferDestroy(WaylandBuffer* buffer) {
    if (buffer->buffer) {
        wl_buffer_destroy(buffer->buffer);
    }
    if (buffer->data) {
        munmap(buffer->data, buffer->size);
    }
    *buffer = WaylandBuffer{};
}
