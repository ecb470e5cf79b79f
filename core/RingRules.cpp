/*
 * Stateless arithmetic on byte counts that settles when a ring is filled, shrunk or grown.
 */
#include "core/RingRules.h"

#include "core/StreamReader.h"

namespace {

int Larger(int a, int b) {
    return a > b ? a : b;
}

int Smaller(int a, int b) {
    return a < b ? a : b;
}

}  // namespace

bool RingWantsBytes(int capacity, int filled, int wanted, bool wholeFrames) {
    int free = capacity - filled;
    if (wholeFrames) {
        return free > 0 && filled < wanted;
    }
    int refill = Larger(1, Smaller(capacity / 4, (int)StreamReaderChunkBytes));
    // With 800 of 1000 bytes filled and a refill of 250, the 200 free bytes alone start no read,
    // but a take of 900 does.
    return free > 0 && (free >= refill || filled < wanted);
}

int RingReadLength(int free) {
    return Smaller(free, StreamReaderChunkBytes);
}

bool RingShrinks(int capacity, int filled, int asked) {
    if (asked <= 0 || capacity <= asked) {
        return false;
    }
    return filled <= asked || filled <= capacity / 4;
}

int RingShrunkCapacity(int filled, int asked) {
    // Stays below the old capacity whenever RingShrinks agreed: 1000 bytes holding 200, asked 100,
    // become 400, then 100 once only 100 are held.
    return filled <= asked ? asked : Larger(asked, 2 * filled);
}

int RingRecallCapacity(int capacity, int largerCapacity, int filled, int returned) {
    int need = filled + returned;
    return need > Larger(capacity, largerCapacity) ? need : 0;
}
