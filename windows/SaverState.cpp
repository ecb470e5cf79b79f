#include "windows/SaverState.h"

// Plain global data: zero-initialised before the first message arrives.
SaverStateRecord SaverState;
