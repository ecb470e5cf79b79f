// The saver model both front ends drive: which key is which command in which state, what
// an activation starts, the layout and the step, and the capture of a ring that has gone
// round. The picture is checked against plain frame bits stepped by the core's scroll from
// the drive's stream: the reader changes when a step comes, never what it shows.
#include "core/FrameBits.h"
#include "core/FrameCapture.h"
#include "core/FrameLayout.h"
#include "core/SaverModel.h"
#include "core/ScrollFrameBits.h"
#include "platform/testing/TestDrive.h"
#include "tests/imaging/TestFilePath.h"
#include "tests/saver/TestDriveFiles.h"

#include <gtest/gtest.h>

#include <string.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

SaverSettings Settings(int delay, int rows, int width, int height) {
    return {delay, rows, 'T', width, height};
}

void MakeDrive() {
    ASSERT_TRUE(TestDriveReset('T'));
    std::string bytes;
    for (int i = 0; i < 2500; i++) bytes += (char)(i * 13 + i / 200);
    ASSERT_TRUE(TestWriteFile("T:\\bytes", bytes));
}

double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Steps until a step moves the picture, as ticks do while the reader catches up: the rows
// moved, or 0 after `timeoutMs`. A step that waits changes nothing.
int StepWhenReady(SaverModel* model, int timeoutMs = 5000) {
    std::vector<BYTE> before(model->frame.bits, model->frame.bits + ImageSize(model->frame.width, model->frame.height, 4));
    int base = model->frame.base;
    double until = NowMs() + timeoutMs;
    for (;;) {
        int moved = SaverModelStep(model);
        if (moved > 0) return moved;
        EXPECT_EQ(base, model->frame.base);
        EXPECT_EQ(0, memcmp(before.data(), model->frame.bits, before.size())) << "a waiting step changed the picture";
        if (NowMs() > until) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

TEST(SaverModel, KeysAreCommandsOnlyWhereTheyMeanSomething) {
    struct Case {
        int line;
        SaverTimer timer;
        char key;
        SaverCommand want;
    } cases[] = {
        {__LINE__, SaverStepTimer, 'P', SaverHold},
        {__LINE__, SaverHoldTimer, 'P', SaverHold},  // a new hold of the whole length
        {__LINE__, SaverNoTimer, 'P', SaverHold},
        {__LINE__, SaverHoldTimer, 'R', SaverResume},
        {__LINE__, SaverStepTimer, 'R', SaverNotACommand},
        {__LINE__, SaverNoTimer, 'R', SaverNotACommand},
        {__LINE__, SaverHoldTimer, 'C', SaverCapture},
        {__LINE__, SaverStepTimer, 'C', SaverNotACommand},
        {__LINE__, SaverHoldTimer, 'p', SaverNotACommand},  // letters come upper-case
        {__LINE__, SaverHoldTimer, 'X', SaverNotACommand},
        {__LINE__, SaverHoldTimer, '\0', SaverNotACommand},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        SaverModel model = {};
        model.timer = c.timer;
        EXPECT_EQ(c.want, SaverKeyCommand(&model, c.key));
    }
    SaverModel model = {};
    model.settings.Delay = 40;
    EXPECT_EQ(SaverHoldTimer, SaverHoldStart().timer);
    EXPECT_EQ(30000, SaverHoldStart().periodMs);
    EXPECT_EQ(SaverStepTimer, SaverStepStart(&model).timer);
    EXPECT_EQ(40, SaverStepStart(&model).periodMs);
}

TEST(SaverModel, ActivationStepsOrHoldsUnlessTheDelayIsLong) {
    struct Case {
        int line;
        SaverTimer running;
        int delay;
        bool active;
        int want;  // 1 a start, 0 none
        SaverTimer timer;
        int periodMs;
    } cases[] = {
        {__LINE__, SaverNoTimer, 5, true, 1, SaverStepTimer, 5},
        {__LINE__, SaverStepTimer, 5, false, 1, SaverHoldTimer, 5000},
        {__LINE__, SaverHoldTimer, 4999, true, 1, SaverStepTimer, 4999},
        {__LINE__, SaverStepTimer, 5000, false, 0, SaverNoTimer, 0},  // a long delay: left alone
        {__LINE__, SaverHoldTimer, 30000, true, 0, SaverNoTimer, 0},
        {__LINE__, SaverNoTimer, 30000, true, 1, SaverStepTimer, 30000},  // nothing runs yet
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        SaverModel model = {};
        model.timer = c.running;
        model.settings.Delay = c.delay;
        SaverTimerStart start = {SaverNoTimer, 0};
        ASSERT_EQ(c.want, SaverActivationStart(&model, c.active, &start));
        EXPECT_EQ(c.timer, start.timer);
        EXPECT_EQ(c.periodMs, start.periodMs);
    }
}

TEST(SaverModel, StepsTheLaidOutFrameAndCapturesWhatItShows) {
    MakeDrive();
    struct Case {
        int line;
        int rows;
        int width;   // percent
        int height;  // percent
    } cases[] = {
        {__LINE__, 1, 50, 100},
        {__LINE__, 3, 33, 40},      // odd frame width: a padding byte a row
        {__LINE__, 10000, 80, 100},  // a whole frame a step
    };
    const RECT area = {10, 20, 31, 44};  // 21 x 24, not at the origin
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        SaverModel model = {};
        model.source = TestDriveFiles();
        SaverModelStart(&model, Settings(5, c.rows, c.width, c.height), 32);
        ASSERT_TRUE(model.reader != nullptr);
        SaverModelLayOut(&model, area);
        RECT want = LayoutFrameRectIn(area, c.width, c.height);
        EXPECT_EQ(want.left, model.frameRect.left);
        EXPECT_EQ(want.top, model.frameRect.top);
        EXPECT_EQ(want.right, model.frameRect.right);
        EXPECT_EQ(want.bottom, model.frameRect.bottom);
        int w = want.right - want.left;
        int h = want.bottom - want.top;
        ASSERT_EQ(w, model.frame.width);
        ASSERT_EQ(h, model.frame.height);

        DriveStream* plainStream = DriveStreamCreate('T');
        std::vector<BYTE> plain((size_t)ImageSize(w, h, 4), 0xFF);
        for (int step = 0; step < 2 * h + 1; step++) {
            plainStream = ScrollFrameBits(plainStream, plain.data(), w, h, c.rows);
            ASSERT_EQ(ScrollStepRows(c.rows, h), StepWhenReady(&model)) << "step " << step;
        }
        // Written off the drive shown, which would otherwise change under the stream.
        ASSERT_TRUE(TestDriveReset('U'));
        std::string path = TestFilePath("U:\\held.bmp");
        ASSERT_EQ(1, SaverModelCapture(&model, SaveFrameBMPTo, (void*)path.c_str()));
        std::string file;
        ASSERT_TRUE(TestReadFile("U:\\held.bmp", &file));
        ASSERT_EQ(54 + plain.size(), file.size());
        EXPECT_EQ(0, memcmp(plain.data(), file.data() + 54, plain.size())) << "the capture is not the picture";
        // The capture leaves the picture as it was: it goes on from there.
        plainStream = ScrollFrameBits(plainStream, plain.data(), w, h, c.rows);
        StepWhenReady(&model);
        FrameStoreUnroll(&model.frame);
        EXPECT_EQ(0, memcmp(plain.data(), model.frame.bits, plain.size()));

        DriveStreamDestroy(plainStream);
        SaverModelFree(&model);
        EXPECT_EQ(nullptr, model.reader);
        EXPECT_EQ(nullptr, model.frame.bits);
    }
}

TEST(SaverModel, NoReaderOnAPaletteDisplayAndADriveThatComesLaterShows) {
    MakeDrive();
    const RECT area = {0, 0, 8, 6};
    SaverModel palette = {};
    palette.source = TestDriveFiles();
    SaverModelStart(&palette, Settings(5, 1, 100, 100), 8);
    EXPECT_FALSE(SaverModelShowsFrame(&palette));
    EXPECT_EQ(nullptr, palette.reader) << "a palette display has the drive read";
    EXPECT_EQ(1, palette.started);
    SaverModelLayOut(&palette, area);
    EXPECT_EQ(0, SaverModelStep(&palette));
    SaverModelFree(&palette);

    // An empty drive at the start: the picture waits, white, and the drive's bytes come
    // up once it has some, without a new start.
    ASSERT_TRUE(TestDriveReset('T'));
    SaverModel model = {};
    model.source = TestDriveFiles();
    SaverModelStart(&model, Settings(5, 10000, 100, 100), 24);
    SaverModelLayOut(&model, area);
    ASSERT_TRUE(model.reader != nullptr);
    EXPECT_EQ(0, StepWhenReady(&model, 100));
    EXPECT_EQ(6, model.frame.whiteRows);
    std::string bytes(RowStride(8, 4) * 6, '\0');
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (char)(i * 5 + 1);
    ASSERT_TRUE(TestWriteFile("T:\\late", bytes));
    double start = NowMs();
    ASSERT_EQ(6, StepWhenReady(&model, 2 * StreamReaderRetryPauseMs + 1000));
    EXPECT_LT(NowMs() - start, StreamReaderRetryPauseMs + 1000) << "the retry is slower than it says";
    FrameStoreUnroll(&model.frame);
    EXPECT_EQ(0, memcmp(bytes.data(), model.frame.bits, bytes.size()));
    SaverModelFree(&model);
}

namespace {

// Files stood in for: one file of 1,000 bytes (byte i is i * 7 + i / 100), whose reads
// wait while `stalled`; `reading` tells that a read waits.
struct StallingFiles {
    std::mutex lock;
    std::condition_variable changed;
    bool stalled = false;
    bool reading = false;
    long at = 0;
};
StallingFiles stallingFiles;
const long kStallingSize = 1000;

BYTE StallingByte(long i) {
    return (BYTE)(i * 7 + i / 100);
}

const FileSource* StallingSource() {
    static int pass;
    static const FileSource source = {
        [](const void*, int*) -> void* {
            stallingFiles.at = 0;
            return &pass;
        },
        [](void*, LONG* size) {
            bool first = stallingFiles.at == 0;
            stallingFiles.at = first ? 0 : kStallingSize;
            *size = kStallingSize;
            return first ? 1 : 0;
        },
        [](void*, void* buffer, int count) {
            std::unique_lock<std::mutex> held(stallingFiles.lock);
            stallingFiles.reading = true;
            stallingFiles.changed.notify_all();
            stallingFiles.changed.wait(held, [] { return !stallingFiles.stalled; });
            stallingFiles.reading = false;
            for (int i = 0; i < count; i++) ((BYTE*)buffer)[i] = StallingByte(stallingFiles.at + i);
            stallingFiles.at += count;
            return count;
        },
        [](void*) {},
        nullptr,
        nullptr,
        nullptr,
    };
    return &source;
}

void SetStalling(bool stalled) {
    std::lock_guard<std::mutex> held(stallingFiles.lock);
    stallingFiles.stalled = stalled;
    stallingFiles.changed.notify_all();
}

}  // namespace

// A lay-out to a frame of another size while the reader reads into the old frame's block:
// the block is recalled after the read, so the new frame's block is refused at first. It
// is lent on a later step, and every frame after the first comes through lent blocks in
// the stream's order, not through the ring.
TEST(SaverModel, AFrameBlockRefusedDuringARecallIsLentAgain) {
    SetStalling(true);
    SaverModel model = {};
    model.source = StallingSource();
    SaverModelStart(&model, Settings(5, 10000, 100, 100), 32);
    ASSERT_TRUE(model.reader != nullptr);
    {
        std::unique_lock<std::mutex> held(stallingFiles.lock);
        ASSERT_TRUE(stallingFiles.changed.wait_for(held, std::chrono::seconds(5), [] { return stallingFiles.reading; }));
    }
    SaverModelLayOut(&model, RECT{0, 0, 8, 6});
    ASSERT_EQ(ImageSize(8, 6, 4), model.lentBytes);
    SaverModelLayOut(&model, RECT{0, 0, 4, 3});
    SetStalling(false);
    const int size = ImageSize(4, 3, 4);
    long at = 0;
    for (int frame = 0; frame < 6; frame++) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(3, StepWhenReady(&model));
        FrameStoreUnroll(&model.frame);
        std::vector<BYTE> want(size);
        for (int i = 0; i < size; i++) want[i] = StallingByte((at + i) % kStallingSize);
        EXPECT_EQ(0, memcmp(want.data(), model.frame.bits, size)) << "not the stream's next frame";
        at += size;
        if (frame > 0) {
            EXPECT_TRUE(model.lentBytes == size || model.nextFrame != nullptr) << "frames go through the ring";
        }
    }
    SaverModelFree(&model);
}
