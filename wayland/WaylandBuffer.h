// A wl_shm buffer of XRGB8888 pixels in memory of its own (a memfd, mapped here and by the
// compositor), and whether the compositor has given it back:
//
//   data  row 0      B G R X  B G R X ..   each pixel a little-endian 32-bit word
//         row 1      ...                   0x00RRGGBB, rows `stride` bytes apart,
//         ...                              from the top
//
// A buffer attached and committed is the compositor's until its release: nothing may be
// written into it before that.
#pragma once

#include <wayland-client.h>

#include <stddef.h>
#include <stdint.h>

struct WaylandBuffer {
    wl_buffer* buffer;  // null: none
    uint32_t* data;
    size_t size;
    int width;
    int height;
    int stride;  // bytes
    bool busy;   // attached and not yet released
    // What the buffer shows of the frame: the scrolled-row count and the lay-out it was
    // drawn at; a buffer of another lay-out is drawn whole.
    long long shownRows;
    int layout;
    bool drawn;  // it holds a whole picture of its surface
};

// A buffer of width x height pixels in `format` (a wl_shm format whose pixels are 32-bit
// words) whose release clears `busy`: 1, or 0 when the memory or the buffer cannot be had
// (`buffer` left empty). Its pixels are all 0 until drawn.
int WaylandBufferCreate(WaylandBuffer* buffer, wl_shm* shm, int width, int height, uint32_t format);
// Frees the buffer and its memory (an empty one is fine) and leaves it empty.
void WaylandBufferDestroy(WaylandBuffer* buffer);
