#include "windows/SaverStep.h"

#include "windows/ScrollStep.h"
#include "windows/SaverState.h"

void SaverStep(HWND window) {
    SaverStateRecord& s = SaverState;
    int height = s.frameRect.bottom - s.frameRect.top;
    // A step moves the picture only with a stream and bits (a failed read has moved it
    // too); the rows that come in are the stream's, so fewer top rows stay white.
    bool moves = s.stream && s.frameBits && height > 0;
    s.stream = ScrollStep(window, s.stream, s.frameBits, s.frameRect, &s.frameBase);
    if (moves) {
        int rows = ScrollStepRows(height);
        s.whiteRows = s.whiteRows > rows ? s.whiteRows - rows : 0;
    }
}
