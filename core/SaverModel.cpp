#include "core/SaverModel.h"

#include "core/FrameCapture.h"
#include "core/FrameLayout.h"
#include "core/ScrollFrameBits.h"

namespace {

DriveStream* CreateStream(const SaverModel* model) {
    return model->source ? DriveStreamCreateFrom(model->source) : DriveStreamCreate(model->settings.Drive);
}

}  // namespace

void SaverModelStart(SaverModel* model, const SaverSettings& settings, int colorDepth) {
    model->settings = settings;
    model->colorDepth = colorDepth;
    if (SaverModelShowsFrame(model)) {
        model->stream = CreateStream(model);
    }
    model->started = 1;  // also when the stream failed: the Windows saver never retries
}

int SaverModelRetryStream(SaverModel* model) {
    if (!model->stream && SaverModelShowsFrame(model)) {
        model->stream = CreateStream(model);
    }
    return model->stream ? 1 : 0;
}

bool SaverModelShowsFrame(const SaverModel* model) {
    return model->colorDepth > 8;
}

void SaverModelLayOut(SaverModel* model, const RECT& area) {
    model->frameRect = LayoutFrameRectIn(area, model->settings.Width, model->settings.Height);
    FrameStoreCreate(&model->frame, model->frameRect.right - model->frameRect.left,
                     model->frameRect.bottom - model->frameRect.top);
}

int SaverModelStep(SaverModel* model) {
    if (!model->stream || !model->frame.bits) {
        return 0;
    }
    model->stream = FrameStoreStep(&model->frame, model->stream, model->settings.Rows);
    if (!model->stream) {
        return 0;
    }
    return ScrollStepRows(model->settings.Rows, model->frame.height);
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

int SaverModelCapture(SaverModel* model, const char* path) {
    FrameStoreUnroll(&model->frame);
    return SaveFrameBMP(model->frame.bits, model->frame.width, model->frame.height, path);
}

void SaverModelFree(SaverModel* model) {
    FrameStoreFree(&model->frame);
    model->stream = DriveStreamDestroy(model->stream);
}
