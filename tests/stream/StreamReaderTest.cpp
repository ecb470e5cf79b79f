// The drive stream read on its own thread: the bytes taken are the stream's own, in its
// order, whatever the pieces; a take never waits, and a stalled read holds neither a
// take nor the end; small passes and missing drives are walked at a bounded pace; a
// drive that changes or appears later is picked up.
#include "core/DriveStream.h"
#include "core/StreamReader.h"
#include "platform/Platform.h"
#include "platform/testing/TestDrive.h"
#include "tests/stream/ReaderTaking.h"
#include "tests/stream/TestReader.h"

#include <gtest/gtest.h>

#include <string.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

// What DriveStreamRead gives, `length` bytes from the start.
std::string StreamBytes(size_t length) {
    DriveStream* stream = DriveStreamCreate('T');
    EXPECT_NE(nullptr, stream);
    std::string bytes(length, '\0');
    EXPECT_EQ(1, DriveStreamRead(stream, &bytes[0], (int)length));
    DriveStreamDestroy(stream);
    return bytes;
}

// A drive stood in for: `pass` bytes a pass, given in pieces of at most `piece`; walks
// that find no drive while `missing` is above 0; reads that wait while `stalled`. The
// pass is one file, of which the next `inMemory` bytes come without waiting.
struct StandIn {
    std::mutex lock;
    std::condition_variable released;
    std::string pass;
    int piece = 1 << 30;
    int missing = 0;
    bool stalled = false;
    bool inRead = false;
    int walks = 0;  // creates asked for, found or not
    int callsDuringRead = 0;  // calls on the stream made while a read was under way
    size_t at = 0;
    size_t inMemory = 0;
};

StandIn standIn;

void ResetStandIn(const std::string& pass) {
    std::lock_guard<std::mutex> held(standIn.lock);
    standIn.pass = pass;
    standIn.piece = 1 << 30;
    standIn.missing = 0;
    standIn.stalled = false;
    standIn.inRead = false;
    standIn.walks = 0;
    standIn.callsDuringRead = 0;
    standIn.at = 0;
    standIn.inMemory = 0;
}

void* StandInCreate(const FileSource*, int*) {
    std::lock_guard<std::mutex> held(standIn.lock);
    standIn.walks++;
    if (standIn.missing > 0) {
        standIn.missing--;
        return nullptr;
    }
    standIn.at = 0;
    return &standIn;
}

int StandInReadPass(void*, void* buffer, int length, int* delivered) {
    std::unique_lock<std::mutex> held(standIn.lock);
    standIn.inRead = true;
    standIn.released.wait(held, [] { return !standIn.stalled; });
    standIn.inRead = false;
    size_t left = standIn.pass.size() - standIn.at;
    size_t count = std::min<size_t>({left, (size_t)length, (size_t)standIn.piece});
    standIn.pass.copy((char*)buffer, count, standIn.at);
    standIn.at += count;
    *delivered = (int)count;
    return standIn.at < standIn.pass.size() ? 1 : 0;
}

void* StandInDestroy(void*) {
    return nullptr;
}

int StandInReadyBytes(const void*) {
    std::lock_guard<std::mutex> held(standIn.lock);
    standIn.callsDuringRead += standIn.inRead;
    return (int)(standIn.pass.size() - standIn.at);
}

int StandInReadReady(void*, void* buffer, int length) {
    std::lock_guard<std::mutex> held(standIn.lock);
    standIn.callsDuringRead += standIn.inRead;
    size_t count = std::min({standIn.pass.size() - standIn.at, (size_t)length, standIn.inMemory});
    standIn.pass.copy((char*)buffer, count, standIn.at);
    standIn.at += count;
    standIn.inMemory -= count;
    return (int)count;
}

const StreamReaderSource kStandIn = {StandInCreate, StandInReadPass, StandInDestroy, StandInReadyBytes,
                                     StandInReadReady, nullptr, nullptr};

size_t InMemory() {
    std::lock_guard<std::mutex> held(standIn.lock);
    return standIn.inMemory;
}

void SetInMemory(size_t bytes) {
    std::lock_guard<std::mutex> held(standIn.lock);
    standIn.inMemory = bytes;
}

int CallsDuringRead() {
    std::lock_guard<std::mutex> held(standIn.lock);
    return standIn.callsDuringRead;
}

int Walks() {
    std::lock_guard<std::mutex> held(standIn.lock);
    return standIn.walks;
}

void SetStalled(bool stalled) {
    std::lock_guard<std::mutex> held(standIn.lock);
    standIn.stalled = stalled;
    standIn.released.notify_all();
}

bool InRead() {
    std::lock_guard<std::mutex> held(standIn.lock);
    return standIn.inRead;
}

// A walk of the reader may hold a file open for a moment, and Windows then deletes or
// replaces nothing: try again.
bool Soon(bool (*change)(const char*, const std::string&), const char* path, const std::string& bytes) {
    for (int tries = 0; tries < 100; tries++) {
        if (change(path, bytes)) return true;
        SleepMs(5);
    }
    return false;
}

bool Reset(const char*, const std::string&) {
    return TestDriveReset('T');
}

bool Write(const char* path, const std::string& bytes) {
    return TestWriteFile(path, bytes);
}

std::string Repeated(const std::string& pass, size_t length) {
    std::string bytes;
    while (bytes.size() < length) bytes += pass;
    return bytes.substr(0, length);
}

}  // namespace

TEST(StreamReader, TakesTheStreamsBytesInItsOrder) {
    // A tree of files of several sizes, two empty ones among them.
    ASSERT_TRUE(TestDriveReset('T'));
    ASSERT_TRUE(TestMakeDir("T:\\d"));
    std::string big;
    for (int i = 0; i < 70000; i++) big += (char)(i * 7 + i / 251);
    ASSERT_TRUE(TestWriteFile("T:\\a", "ABCDE"));
    ASSERT_TRUE(TestWriteFile("T:\\empty", ""));
    ASSERT_TRUE(TestWriteFile("T:\\d\\big", big));
    ASSERT_TRUE(TestWriteFile("T:\\d\\empty", ""));
    ASSERT_TRUE(TestWriteFile("T:\\d\\z", "xyz"));
    struct Case {
        int line;
        int capacity;
        int keepBytes;  // a pass of more is walked again at once, of up to this many repeated
        std::vector<int> pieces;
    } cases[] = {
        {__LINE__, 256 * 1024, StreamReaderKeepBytes, {1, 7, 4096, 65536, 3}},  // kept, repeated
        {__LINE__, 256 * 1024, 1000, {65536, 2, 9999}},                          // walked each pass
        {__LINE__, 1000, 1000, {1000, 1, 999}},  // a ring smaller than a file
    };
    const size_t total = 3 * (big.size() + 8) + 123;
    std::string want = StreamBytes(total);
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        StreamReader* reader = StreamReaderCreateWith('T', c.capacity, QuickPacing(c.keepBytes), nullptr);
        ASSERT_NE(nullptr, reader);
        std::string taken = TakeBytes(reader, c.pieces, total);
        EXPECT_EQ(total, taken.size());
        EXPECT_TRUE(want == taken) << "the bytes taken are not the stream's";
        EXPECT_EQ(nullptr, StreamReaderDestroy(reader));
        EXPECT_TRUE(WaitForReaderThreads());
    }
}

TEST(StreamReader, TakeIsWholeOrNothingAndRingsGrowInOrder) {
    ResetStandIn("0123456789");
    StreamReader* reader = StreamReaderCreateWith('T', 8, QuickPacing(), &kStandIn);
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ(1, StreamReaderTake(reader, nullptr, 0));
    EXPECT_EQ(-1, StreamReaderTake(reader, nullptr, 9));  // more than the ring ever holds
    EXPECT_EQ("0123", TakeBytes(reader, {4}, 4));
    double until = NowMs() + 5000;
    while (StreamReaderReady(reader) < 8 && NowMs() < until) SleepMs(1);
    EXPECT_EQ(8, StreamReaderReady(reader)) << "the ring is not kept full";
    // A larger ring takes over the bytes ready, in order, and then fills.
    ASSERT_EQ(1, StreamReaderResize(reader, 30));
    EXPECT_EQ(Repeated("0123456789", 34).substr(4), TakeBytes(reader, {30}, 30));
    // A smaller ring takes its place once the bytes ready fit it (the thread does that
    // before it reads on), and the stream goes on.
    until = NowMs() + 5000;
    while (StreamReaderReady(reader) < 30 && NowMs() < until) SleepMs(1);
    EXPECT_EQ(1, StreamReaderResize(reader, 12));
    EXPECT_EQ(Repeated("0123456789", 52).substr(34), TakeBytes(reader, {18}, 18));
    char probe[13];
    until = NowMs() + 5000;
    while (StreamReaderTake(reader, probe, 13) != -1 && NowMs() < until) SleepMs(1);
    EXPECT_EQ(-1, StreamReaderTake(reader, probe, 13)) << "the ring never shrank";
    EXPECT_EQ(Repeated("0123456789", 64).substr(52), TakeBytes(reader, {12}, 12));
    StreamReaderDestroy(reader);
    EXPECT_TRUE(WaitForReaderThreads());
    EXPECT_EQ(0, StreamReaderTake(nullptr, nullptr, 3));
    EXPECT_EQ(nullptr, StreamReaderTakeLent(nullptr));
    EXPECT_EQ(0, StreamReaderRecall(nullptr));
    EXPECT_EQ(0, StreamReaderResize(nullptr, 3));
    EXPECT_EQ(nullptr, StreamReaderDestroy(nullptr));
}

TEST(StreamReader, LentBlocksCarryTheStreamInOrder) {
    const std::string pass = "0123456789";
    const std::string stream = Repeated(pass, 100);
    ResetStandIn(pass);
    StreamReader* reader = StreamReaderCreateWith('T', 16, QuickPacing(), &kStandIn);
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ(stream.substr(0, 4), TakeBytes(reader, {4}, 4));
    double until = NowMs() + 5000;
    while (StreamReaderReady(reader) < 16 && NowMs() < until) SleepMs(1);
    ASSERT_EQ(16, StreamReaderReady(reader));

    // The ring's bytes go first into a block, then the disk's; a second block waits.
    char* block = (char*)HeapAlloc(GetProcessHeap(), 0, 12);
    EXPECT_EQ(-1, StreamReaderLend(reader, block, 17)) << "a block the ring could never give back";
    ASSERT_EQ(1, StreamReaderLend(reader, block, 12));
    EXPECT_EQ(-1, StreamReaderLend(reader, block, 12));
    char* full = nullptr;
    while (!(full = (char*)StreamReaderTakeLent(reader)) && NowMs() < until) SleepMs(1);
    ASSERT_EQ(block, full);
    EXPECT_EQ(stream.substr(4, 12), std::string(full, 12));
    ASSERT_EQ(1, StreamReaderLend(reader, full, 12));
    // Traded: the full block back and the next lent in one step.
    char* next = (char*)HeapAlloc(GetProcessHeap(), 0, 12);
    EXPECT_EQ(nullptr, StreamReaderTradeLent(reader, nullptr));
    while (!(full = (char*)StreamReaderTradeLent(reader, next)) && NowMs() < until) SleepMs(1);
    ASSERT_EQ(block, full);
    EXPECT_EQ(stream.substr(16, 12), std::string(full, 12));
    HeapFree(GetProcessHeap(), 0, full);

    // Given up, full or not, a block's bytes come back before the ring's.
    SleepMs(5);
    EXPECT_EQ(1, StreamReaderRecall(reader));
    EXPECT_EQ(0, StreamReaderRecall(reader));
    EXPECT_EQ(stream.substr(28, 30), TakeBytes(reader, {7, 16}, 30));
    StreamReaderDestroy(reader);
    EXPECT_TRUE(WaitForReaderThreads());
}

TEST(StreamReader, WholeFramesAreReadHereFromMemoryElseByTheThreadInOrder) {
    std::string pass;
    for (int i = 0; i < 101; i++) pass += (char)(' ' + i % 90);
    const std::string stream = Repeated(pass, 300);
    ResetStandIn(pass);
    // A pass too large to keep, so that every pass is a walk with its file open; of a
    // length that no count of frames from where the thread may stand ends on.
    StreamReader* reader = StreamReaderCreateWith('T', 16, QuickPacing(8), &kStandIn);
    ASSERT_NE(nullptr, reader);
    StreamReaderWholeFrames(reader, 1);
    // The thread may have read into the ring before it was told; after that it reads
    // nothing ahead.
    SleepMs(20);
    size_t at = (size_t)StreamReaderReady(reader);
    EXPECT_EQ(stream.substr(0, at), TakeBytes(reader, {(int)at}, at));
    SleepMs(20);
    EXPECT_EQ(0, StreamReaderReady(reader));

    char* block = (char*)HeapAlloc(GetProcessHeap(), 0, 12);
    auto takeLent = [&](const char* why) {
        double until = NowMs() + 5000;
        char* full = nullptr;
        while (!(full = (char*)StreamReaderTakeLent(reader)) && NowMs() < until) SleepMs(1);
        ASSERT_EQ(block, full) << why;
        EXPECT_EQ(stream.substr(at, 12), std::string(block, 12)) << why;
        at += 12;
    };
    auto readyRoomSettles = [&](size_t room) {
        double until = NowMs() + 5000;
        while (StreamReaderReadyHere(reader) != (int)room && NowMs() < until) SleepMs(1);
        return (size_t)StreamReaderReadyHere(reader);
    };
    // A frame from the thread; then it waits with the rest of the file open.
    ASSERT_EQ(1, StreamReaderLend(reader, block, 12));
    takeLent("a frame from the thread");
    EXPECT_EQ(101 - at, readyRoomSettles(101 - at));

    // All of the next frame in memory: read here.
    SetInMemory(12);
    EXPECT_EQ(1, StreamReaderFillReady(reader, block, 12));
    EXPECT_EQ(stream.substr(at, 12), std::string(block, 12));
    at += 12;
    EXPECT_EQ(101 - at, (size_t)StreamReaderReadyHere(reader));

    // Only part of it: the block is lent with that part, and the thread reads the rest.
    SetInMemory(5);
    memset(block, 0, 12);
    EXPECT_EQ(0, StreamReaderFillReady(reader, block, 12));
    EXPECT_EQ(0, StreamReaderReady(reader));
    takeLent("a frame partly in memory");

    // Frames read here up to the open file's end.
    SetInMemory(1000);
    readyRoomSettles(101 - at);
    while (StreamReaderReadyHere(reader) >= 12) {
        ASSERT_EQ(1, StreamReaderFillReady(reader, block, 12));
        EXPECT_EQ(stream.substr(at, 12), std::string(block, 12));
        at += 12;
    }
    // One across it is not filled here, but lent with the rest of the file read here:
    // the thread reads only what comes after.
    EXPECT_EQ(-1, StreamReaderFillReady(reader, block, 12));
    size_t rest = 101 - at;
    ASSERT_GT(rest, 0u);
    size_t inMemory = InMemory();
    ASSERT_EQ(1, StreamReaderLendReady(reader, block, 12));
    EXPECT_EQ(inMemory - rest, InMemory()) << "the file's rest was read here";
    takeLent("a frame across two passes");
    HeapFree(GetProcessHeap(), 0, block);

    // Taking whole frames off again, the ring fills ahead as before.
    StreamReaderWholeFrames(reader, 0);
    EXPECT_EQ(stream.substr(at, 20), TakeBytes(reader, {5}, 20));
    StreamReaderDestroy(reader);
    EXPECT_TRUE(WaitForReaderThreads());
}

TEST(StreamReader, AStalledReadHoldsNeitherATakeNorTheEnd) {
    ResetStandIn("abcdefgh");
    SetStalled(true);
    StreamReader* reader = StreamReaderCreateWith('T', 64, QuickPacing(), &kStandIn);
    ASSERT_NE(nullptr, reader);
    double until = NowMs() + 5000;
    while (!InRead() && NowMs() < until) SleepMs(1);
    ASSERT_TRUE(InRead());
    char bytes[4];
    double start = NowMs();
    EXPECT_EQ(0, StreamReaderTake(reader, bytes, 4));
    EXPECT_EQ(-1, StreamReaderFillReady(reader, bytes, 4));
    EXPECT_EQ(0, StreamReaderReady(reader));
    // A block lent meanwhile is the reader's to free, once its read returns.
    EXPECT_EQ(1, StreamReaderLend(reader, HeapAlloc(GetProcessHeap(), 0, 8), 8));
    EXPECT_EQ(nullptr, StreamReaderTakeLent(reader));
    EXPECT_EQ(nullptr, StreamReaderDestroy(reader));
    EXPECT_LT(NowMs() - start, 50) << "a take or the end waited for the read";
    EXPECT_EQ(1, StreamReaderThreads()) << "the blocked thread is still reading";
    // The read comes back: the thread finds the reader stopped and ends.
    SetStalled(false);
    EXPECT_TRUE(WaitForReaderThreads());
}

TEST(StreamReader, SmallPassesAndMissingDrivesAreWalkedAtAPace) {
    // A pass of 3 bytes, taken a megabyte at a time: repeated from memory, walked again
    // about every 20 ms rather than once per 3 bytes.
    ResetStandIn("xyz");
    StreamReader* reader = StreamReaderCreateWith('T', 1 << 20, QuickPacing(), &kStandIn);
    ASSERT_NE(nullptr, reader);
    double start = NowMs();
    std::string taken = TakeBytes(reader, {1 << 20}, 8 << 20);
    double spent = NowMs() - start;
    EXPECT_TRUE(Repeated("xyz", 8 << 20) == taken);
    EXPECT_LE(Walks(), 2 + (int)(spent / 20)) << "in " << spent << " ms";
    StreamReaderDestroy(reader);
    EXPECT_TRUE(WaitForReaderThreads());

    // No drive for the first five tries, then one: it comes up, and tries were paced.
    ResetStandIn("drive");
    standIn.missing = 5;
    reader = StreamReaderCreateWith('T', 64, QuickPacing(), &kStandIn);
    start = NowMs();
    EXPECT_EQ("drivedri", TakeBytes(reader, {8}, 8));
    EXPECT_GE(NowMs() - start, 5 * 20 - 5) << "tries of a missing drive are not paced";
    EXPECT_EQ(6, Walks());
    StreamReaderDestroy(reader);
    EXPECT_TRUE(WaitForReaderThreads());
}

TEST(StreamReader, ADriveThatChangesEmptiesOrComesLaterIsPickedUp) {
    // Changed: after a repeat pause the new bytes follow, whole passes end to end.
    ASSERT_TRUE(TestDriveReset('T'));
    ASSERT_TRUE(TestWriteFile("T:\\f", "abc"));
    StreamReader* reader = StreamReaderCreateWith('T', 64, QuickPacing(), nullptr);
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ("abcab", TakeBytes(reader, {5}, 5));
    ASSERT_TRUE(Soon(Write, "T:\\f", "XYZW"));
    std::string taken;
    double until = NowMs() + 5000;
    while (taken.find("XYZWXYZW") == std::string::npos && NowMs() < until) taken += TakeBytes(reader, {7}, 7);
    size_t changed = taken.find('X');
    ASSERT_NE(std::string::npos, changed) << "the change never came";
    EXPECT_EQ(Repeated("abc", 5 + changed).substr(5), taken.substr(0, changed));
    EXPECT_EQ(0u, (5 + changed) % 3) << "a pass was cut short";

    // Emptied: nothing more comes (what was ready aside); filled again: its bytes come.
    ASSERT_TRUE(Soon(Reset, "", ""));
    // The pass that was being given is finished first.
    for (int drains = 0; drains < 2; drains++) {
        SleepMs(100);
        while (StreamReaderTake(reader, &taken[0], 1) == 1) {
        }
    }
    SleepMs(100);
    EXPECT_EQ(0, StreamReaderReady(reader));
    ASSERT_TRUE(TestWriteFile("T:\\g", "back"));
    EXPECT_EQ("backba", TakeBytes(reader, {6}, 6, 2000));
    StreamReaderDestroy(reader);
    EXPECT_TRUE(WaitForReaderThreads());

    // A drive that is empty at the start comes up later.
    ASSERT_TRUE(TestDriveReset('T'));
    reader = StreamReaderCreateWith('T', 64, QuickPacing(), nullptr);
    SleepMs(60);
    EXPECT_EQ(0, StreamReaderReady(reader));
    ASSERT_TRUE(TestWriteFile("T:\\late", "late"));
    EXPECT_EQ("latel", TakeBytes(reader, {5}, 5, 2000));
    StreamReaderDestroy(reader);
    EXPECT_TRUE(WaitForReaderThreads());
}

// A whole frame filled from the ring alone, while the thread reads on (the first frame
// after the picture went from strips to whole frames), leaves the thread's stream alone:
// none of its open file is offered to the caller until the read is done, and the next
// fill does not read from the stream under the thread.
TEST(StreamReader, AFillFromTheRingDuringAReadLeavesTheStreamToTheThread) {
    std::string stream = Repeated("abcdefghijklmnopqrstuvwxyz", 300);
    ResetStandIn(stream);
    SetInMemory(1000);
    StreamReader* reader = StreamReaderCreateWith('T', 64, QuickPacing(8), &kStandIn);
    ASSERT_NE(nullptr, reader);
    double until = NowMs() + 5000;
    while (StreamReaderReady(reader) < 64 && NowMs() < until) SleepMs(1);
    ASSERT_EQ(64, StreamReaderReady(reader));
    SetStalled(true);
    EXPECT_EQ(stream.substr(0, 20), TakeBytes(reader, {20}, 20));  // wakes the thread to refill
    until = NowMs() + 5000;
    while (!InRead() && NowMs() < until) SleepMs(1);
    ASSERT_TRUE(InRead());

    char frame[60];
    ASSERT_EQ(1, StreamReaderFillReady(reader, frame, 10));
    EXPECT_EQ(stream.substr(20, 10), std::string(frame, 10));
    EXPECT_EQ(34, StreamReaderReadyHere(reader)) << "the open file offered while the thread reads it";
    EXPECT_EQ(-1, StreamReaderFillReady(reader, frame, 60));
    EXPECT_EQ(0, CallsDuringRead());

    SetStalled(false);
    EXPECT_EQ(stream.substr(30, 60), TakeBytes(reader, {60}, 60));
    StreamReaderDestroy(reader);
    EXPECT_TRUE(WaitForReaderThreads());
}
