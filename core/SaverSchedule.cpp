/*
 * Turns a passed timer or a pressed key into instructions: these functions only read the model,
 * and the front end carries out the returned start, step, capture or end.
 */
#include "core/SaverSchedule.h"

SaverTimerAction SaverTimerPassed(const SaverModel* model, SaverTimer timer) {
    switch (timer) {
    case SaverStepTimer:
        return {{SaverNoTimer, 0}, true};
    case SaverHoldTimer:
        return {SaverStepStart(model), true};
    case SaverCatchUpTimer:
        // A hold began while a step was owed: the picture stays as the hold found it.
        return {{SaverNoTimer, 0}, model->timer != SaverHoldTimer};
    default:
        return {{SaverNoTimer, 0}, false};
    }
}

bool SaverCatchUpRuns(const SaverModel* model) {
    // A hold masks owedStep without clearing it here, so a step still owed counts again once
    // model->timer is no longer the hold timer.
    return model->owedStep && model->timer != SaverHoldTimer;
}

SaverKeyAction SaverKeyPressed(const SaverModel* model, char key) {
    switch (SaverKeyCommand(model, key)) {
    case SaverHold:
        return {SaverHoldStart(), false, false};
    case SaverResume:
        return {SaverStepStart(model), false, false};
    case SaverCapture:
        return {{SaverNoTimer, 0}, true, false};
    default:
        // SaverNotACommand lands here, the one case that sets `end`.
        return {{SaverNoTimer, 0}, false, true};
    }
}
