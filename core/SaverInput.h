// Input that ends a full-screen saver, the same on every front end.
#pragma once

// How far the pointer may wander from where it was when the saver started before the
// movement counts as the user's. Windows and Wine both send one WM_MOUSEMOVE when the
// window appears under a pointer that has not moved, and a desk can shake a mouse a
// little.
inline constexpr int kPointerSlackPixels = 4;

// True when a move of (dx, dy) from where the pointer first stood goes past the slack.
inline bool PointerMovedPastSlack(int dx, int dy) {
    return dx > kPointerSlackPixels || dx < -kPointerSlackPixels || dy > kPointerSlackPixels ||
           dy < -kPointerSlackPixels;
}
