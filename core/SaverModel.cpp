#include "core/SaverModel.h"

#include "core/FrameBits.h"
#include "core/FrameLayout.h"
#include "core/ScrollFrameBits.h"

void SaverModelStart(SaverModel* model, const SaverSettings& settings, int colorDepth) {
    model->settings = settings;
    model->colorDepth = colorDepth;
    if (SaverModelShowsFrame(model) && model->source) {
        model->reader = StreamReaderCreateFrom(model->source, kSaverReadAheadBytes);
    }
    model->started = 1;
}

bool SaverModelDriveFails(const SaverModel* model) {
    return StreamReaderLastWalk(model->reader) < 0;
}

int SaverModelReadProblem(const SaverModel* model) {
    if (!SaverModelShowsFrame(model) || !model->source) {
        return 0;
    }
    if (!model->reader) {
        return FileSourceNoMemory;
    }
    return StreamReaderWalkError(model->reader);
}

bool SaverModelShowsFrame(const SaverModel* model) {
    return model->colorDepth > kSaverMessageDepth;
}

namespace {

// When every step is a whole frame, the next frame's block goes to the reader to fill,
// unless one is lent or kept already. The reader refuses it while the block of a frame of
// another size, recalled during a read, is still being read into: then it is lent again
// at a later step, rather than every frame going through the ring from then on.
void LendNextFrame(SaverModel* model) {
    if (!model->wholeFrames || model->lentBytes || model->nextFrame || !model->reader || !model->frame.bits) {
        return;
    }
    int size = ImageSize(model->frame.width, model->frame.height, 4);
    BYTE* block = AllocImage(model->frame.width, model->frame.height, 4);
    if (block && StreamReaderLend(model->reader, block, size) > 0) {
        model->lentBytes = size;
    } else {
        FreeImage(block);
    }
}

}  // namespace

void SaverModelLayOut(SaverModel* model, const RECT& area) {
    model->frameRect = LayoutFrameRectIn(area, model->settings.Width, model->settings.Height);
    FrameStoreCreate(&model->frame, model->frameRect.right - model->frameRect.left,
                     model->frameRect.bottom - model->frameRect.top);
    model->wholeFrames = 0;
    if (!model->frame.bits) {
        return;
    }
    int size = ImageSize(model->frame.width, model->frame.height, 4);
    long long strip = (long long)RowStride(model->frame.width, 4) *
                      ScrollStepRows(model->settings.Rows, model->frame.height);
    bool wholeFrames = strip == size;
    // Rows a step: a strip being taken and the next one ready behind it, so that a step
    // is fed as long as the disk keeps up. A whole frame a step: the next frame is read
    // into a lent block, and the ring need only hold what a block gives back. A ring
    // that cannot grow leaves the steps waiting.
    long long ahead = wholeFrames ? strip : 2 * strip;
    ahead = ahead > kSaverReadAheadBytes ? ahead : kSaverReadAheadBytes;
    StreamReaderResize(model->reader, ahead < 0x7fffffff ? (int)ahead : (int)strip);
    if (model->lentBytes && (!wholeFrames || model->lentBytes != size)) {
        // A frame of another size: the bytes read for the old one go back, in order.
        StreamReaderRecall(model->reader);
        model->lentBytes = 0;
    }
    // The next frame is always of the frame size the last lay-out gave: this one's may
    // differ.
    model->nextFrame = FreeImage(model->nextFrame);
    model->wholeFrames = wholeFrames;
    StreamReaderWholeFrames(model->reader, wholeFrames);
    LendNextFrame(model);
}

int SaverModelSetUp(SaverModel* model, const RECT& area) {
    SaverModelLayOut(model, area);
    return SaverModelStep(model);
}

namespace {

// A whole frame a step: the next frame's block, once full, is the new picture. It is
// filled here while the reader's open file holds the whole frame in memory; otherwise it
// is lent to the reader, which then reads ahead, each shown frame lent again in the new
// one's place, until its open file holds a whole frame once more.
int TakeWholeFrame(SaverModel* model) {
    int size = ImageSize(model->frame.width, model->frame.height, 4);
    if (!model->nextFrame) {
        bool readHereNext = StreamReaderReadyHere(model->reader) >= size;
        BYTE* full = readHereNext ? (BYTE*)StreamReaderTakeLent(model->reader)
                                  : (BYTE*)StreamReaderTradeLent(model->reader, model->frame.bits);
        if (!full) {
            return 0;
        }
        BYTE* shown = FrameStoreSwapBits(&model->frame, full);
        if (readHereNext) {
            model->nextFrame = shown;
            model->lentBytes = 0;
        }
        return model->frame.height;
    }
    int filled = StreamReaderFillReady(model->reader, model->nextFrame, size);
    if (filled <= 0) {
        // Not all of it in memory: the reader reads the rest, and the step comes a little
        // late.
        if (filled == 0 || StreamReaderLend(model->reader, model->nextFrame, size) > 0) {
            model->nextFrame = nullptr;
            model->lentBytes = size;
        }
        return 0;
    }
    BYTE* shown = FrameStoreSwapBits(&model->frame, model->nextFrame);
    model->nextFrame = nullptr;
    if (StreamReaderReadyHere(model->reader) >= size || StreamReaderLendReady(model->reader, shown, size) <= 0) {
        model->nextFrame = shown;
    } else {
        model->lentBytes = size;
    }
    return model->frame.height;
}

}  // namespace

int SaverModelStep(SaverModel* model) {
    LendNextFrame(model);
    int moved = (model->lentBytes || model->nextFrame) && model->frame.bits
                    ? TakeWholeFrame(model)
                    : FrameStoreTake(&model->frame, model->reader, model->settings.Rows);
    model->owedStep = moved == 0 && model->reader && model->frame.bits;
    return moved;
}

SaverCommand SaverKeyCommand(const SaverModel* model, char key) {
    bool holding = model->timer == SaverHoldTimer;
    switch (key) {
    case 'P':
        return SaverHold;
    case 'R':
        return holding ? SaverResume : SaverNotACommand;
    case 'C':
        return holding ? SaverCapture : SaverNotACommand;
    default:
        return SaverNotACommand;
    }
}

SaverTimerStart SaverHoldStart(void) {
    return {SaverHoldTimer, kSaverHoldMs};
}

SaverTimerStart SaverStepStart(const SaverModel* model) {
    return {SaverStepTimer, model->settings.Delay};
}

int SaverActivationStart(const SaverModel* model, bool active, SaverTimerStart* start) {
    if (model->timer != SaverNoTimer && model->settings.Delay >= kSaverLongDelayMs) {
        return 0;
    }
    // An activation by a click goes on stepping too, rather than leave the picture
    // stopped with no timer running.
    *start = active ? SaverStepStart(model) : SaverTimerStart{SaverHoldTimer, kSaverInactiveHoldMs};
    return 1;
}

int SaverModelCapture(SaverModel* model, SaverCaptureWriter write, void* context) {
    FrameStoreUnroll(&model->frame);
    return write(context, model->frame.bits, model->frame.width, model->frame.height);
}

void SaverModelFree(SaverModel* model) {
    FrameStoreFree(&model->frame);
    model->nextFrame = FreeImage(model->nextFrame);
    model->reader = StreamReaderDestroy(model->reader);  // frees a lent block too
    model->lentBytes = 0;
}
