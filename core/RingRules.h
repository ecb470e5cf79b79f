// The reader's rules for its ring (StreamReader.h), over plain counts: when the thread
// reads into it, how much at a time, when a ring larger than the caller asks for shrinks
// and to what size, and when bytes given back make it grow. No threads and no memory: the
// reader copies the counts under its lock and carries out what these say.
#pragma once

// Whether the thread reads into a ring of `capacity` bytes that holds `filled`, where a
// take of `wanted` bytes waits (0: none). It waits until a quarter of the ring (at most a
// read) is free, so that takes of a few rows a tick do not cost a wake-up and a read each,
// unless a take waits for more than the ring holds; a caller that takes `wholeFrames`
// only gets bytes ahead of it only for a take that waits.
bool RingWantsBytes(int capacity, int filled, int wanted, bool wholeFrames);
// The most one read into `free` bytes of the ring takes.
int RingReadLength(int free);
// Whether a ring of `capacity` bytes, `filled`, shrinks now towards the `asked` size: once
// it holds no more than that, or no more than a quarter of itself.
bool RingShrinks(int capacity, int filled, int asked);
// The size it shrinks to: the asked size, or on the way there (a huge frame's bytes given
// back by a recall, shown a small frame at a time) twice the bytes it holds, so that its
// memory comes back as they are shown.
int RingShrunkCapacity(int filled, int asked);
// The size a ring of `capacity` (with a larger one of `largerCapacity` on its way; 0 for
// none) must grow to so that `returned` bytes go back before the `filled` ones: 0 when
// they fit.
int RingRecallCapacity(int capacity, int largerCapacity, int filled, int returned);
