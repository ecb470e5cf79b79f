// The five settings of the saver.
#pragma once

enum {
    FullFrameRows = 10000,  // a Rows value of this or more means a whole frame per step
};

struct SaverSettings {
    int Delay;   // milliseconds between steps, 5 to 30000
    int Rows;    // rows per step, at least 1
    char Drive;  // drive letter, in the case typed
    int Width;   // frame width, percent of the client width, 1 to 100
    int Height;  // frame height, percent of the client height, 1 to 100
};
