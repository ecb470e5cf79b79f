// The Linux program's capture file: the same bitmap as on Windows, written so that what
// lies at the path cannot steer the write. Nothing at the path is opened or followed: a
// link, a FIFO, a device or a folder there makes the capture refuse at once (nothing is
// written through a link, nothing waits for a FIFO's reader); only a regular file is
// replaced. The bitmap goes to a new file
// beside the path, readable by the user alone (it holds raw bytes of any file the user
// can read), which is then renamed over the path: a capture is there whole or not at all.
#pragma once

#include "core/SaverModel.h"
#include "platform/Platform.h"

#include <string>

// 1 when the file was written; 0 with the reason in `why` when it was not.
int WriteCaptureFile(const std::string& path, const BYTE* bits, int width, int height, std::string* why);

// Where a capture goes, and why it did not, for the model's capture (SaverModelCapture).
struct CaptureTarget {
    std::string path;
    std::string why;  // set when the file was not written
};
// WriteCaptureFile as the model's capture writer: `target` is a CaptureTarget.
int WriteCaptureTarget(void* target, const BYTE* bits, int width, int height);

// C during a hold, as both Linux front ends take it: refused while the screen shows a
// message instead of the picture (the frame bits are then not what the user sees), else
// the model's capture to `path`. One line on standard error says whether it was written,
// and why not: 1 when it was.
int CaptureHeldFrame(SaverModel* model, const std::string& path, bool messageShown);
