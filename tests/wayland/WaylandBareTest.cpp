// The bare path, on headless weston: no layer shell, no screen copy, no seat. The program
// covers the output with a full-screen toplevel and ends on SIGTERM. Weston's scene graph
// (weston-debug) tells where its surface is, and its protocol log what the program gives
// it: one XRGB8888 buffer of the output's size, damaged whole, and then steps that damage
// the frame alone. Weston's screenshooter reads the pixels back as the compositor holds
// them, the top byte of each word as alpha.
#include "tests/wayland/WaylandRig.h"

#include "core/FrameLayout.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The requests of the client that named its toplevel "Vellomar", in order, in `ours`; the
// number of those that damage a part of the frame alone (a step's).
int FrameSteps(const std::string& protocol, const RECT& frame, std::vector<std::string>* ours) {
    ours->clear();
    size_t named = protocol.find(".set_title(\"Vellomar\")");
    size_t client = named == std::string::npos ? named : protocol.rfind(" client ", named);
    if (client == std::string::npos) return 0;
    std::string who = protocol.substr(client, protocol.find(' ', client + 8) - client);
    int steps = 0;
    for (size_t at = 0, end; at < protocol.size(); at = end + 1) {
        end = protocol.find('\n', at);
        if (end == std::string::npos) break;
        std::string line = protocol.substr(at, end - at);
        if (line.find(who + " rq wl_s") == std::string::npos) continue;
        ours->push_back(line.substr(line.find(" rq ") + 4));
        int left, top, width, height;
        if (sscanf(ours->back().c_str(), "wl_surface@%*d.damage_buffer(%d, %d, %d, %d)", &left, &top, &width,
                   &height) == 4 &&
            left >= frame.left && top >= frame.top && left + width <= frame.right && top + height <= frame.bottom &&
            width * height < 640 * 480) {
            steps++;
        }
    }
    return steps;
}

}  // namespace

TEST(WaylandBare, FullScreenOnWestonAndSigtermEndsIt) {
    if (!CanRunWeston()) GTEST_SKIP() << "no weston here";
    Compositor weston;
    ASSERT_TRUE(StartWeston(&weston, 640, 480));
    std::string folder = MakeFixtureFolder();
    ProtocolLog log;
    ASSERT_TRUE(StartProtocolLog(weston, &log));
    SaverRun run;
    ASSERT_TRUE(StartSaver(weston, {"-folder", folder, "-no-settings-file", "-rows", "7", "-delay", "30",
                                    "-width", "45", "-height", "55"},
                           &run));
    // Its toplevel over the whole output, in front of the black surface weston puts behind
    // a full-screen window.
    std::string scene;
    EXPECT_TRUE(WaitUntil([&] {
        scene = SceneGraph(weston);
        size_t view = scene.find("top-level window 'Vellomar'");
        size_t black = scene.find("black background surface for top-level window 'Vellomar'");
        return view != std::string::npos && black != std::string::npos && view < black &&
               scene.compare(scene.find("position:", view), 33, "position: (0, 0) -> (640, 480)\n\t\t") == 0;
    }, 5000)) << scene << SaverErrors(run);
    std::string protocol;
    std::vector<std::string> ours;
    RECT frame = LayoutFrameRect(640, 480, 45, 55);
    int steps = 0;
    EXPECT_TRUE(WaitUntil([&] {
        ReadWholeFile(log.path, &protocol);
        steps = FrameSteps(protocol, frame, &ours);
        return steps >= 3;
    }, 5000)) << steps << " steps\n" << protocol;
    // Its first picture: the whole output in one buffer of XRGB8888 (format 1).
    size_t buffer = 0;
    while (buffer < ours.size() && ours[buffer].find(".create_buffer(") == std::string::npos) buffer++;
    ASSERT_LT(buffer, ours.size());
    EXPECT_NE(std::string::npos, ours[buffer].find(", 0, 640, 480, 2560, 1)")) << ours[buffer];
    size_t damage = buffer;
    while (damage < ours.size() && ours[damage].find(".damage_buffer(") == std::string::npos) damage++;
    ASSERT_LT(damage, ours.size());
    EXPECT_NE(std::string::npos, ours[damage].find(".damage_buffer(0, 0, 640, 480)")) << ours[damage];
    StopProtocolLog(&log);
    long long start = NowMs();
    kill(run.pid, SIGTERM);
    int status = -1;
    ASSERT_TRUE(WaitForExit(&run, 1000, &status)) << "still running 1 s after SIGTERM";
    EXPECT_EQ(128 + SIGTERM, status);
    std::cout << "  ended " << NowMs() - start << " ms after SIGTERM\n";
    EXPECT_EQ(std::string::npos, SceneGraph(weston).find("'Vellomar'")) << "its surface is still there";
}

// Weston's own screenshot of the saver: the frame holds the folder's bytes in stream order
// (some number of steps in), the bands the plain dark. A top byte of 0 in the buffer's
// words reads back as transparent, black everywhere. A delay of 30 s keeps the frame
// still while the shell fades in and the shot is taken.
TEST(WaylandBare, WestonScreenshotHoldsTheFrame) {
    if (!CanRunWeston() || system("command -v weston-screenshooter >/dev/null") != 0) {
        GTEST_SKIP() << "no weston here";
    }
    const int kWidth = 320, kHeight = 240;
    Compositor weston;
    ASSERT_TRUE(StartWeston(&weston, kWidth, kHeight));
    std::string folder = MakeFixtureFolder();
    SaverRun run;
    ASSERT_TRUE(StartSaver(weston, {"-folder", folder, "-no-settings-file", "-rows", "3", "-delay", "30000",
                                    "-width", "50", "-height", "40"},
                           &run));
    const uint32_t kPlainDark = 0x202020;
    RECT frame = LayoutFrameRect(kWidth, kHeight, 50, 40);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // The shell's fade-in leaves the colours a little off for the first second and more.
    Picture shot;
    std::vector<BYTE> bits;
    EXPECT_TRUE(WaitUntil([&] {
        return ScreenshotWeston(weston, &shot) && shot.width == kWidth &&
               MatchingSteps(PartOf(shot, frame), folder, width, height, 3, 3, &bits) >= 0;
    }, 8000)) << "the frame is not the stream's bytes: " << [&] {
        FrameModel model;
        std::string where = "no screenshot";
        if (shot.width == kWidth && FrameModelStart(&model, folder, width, height, 3)) {
            SamePicture(PartOf(shot, frame), FramePicture(model.bits, width, height), &where);
            FrameModelEnd(&model);
        }
        return where + "\n" + SaverErrors(run);
    }();
    ASSERT_EQ(kWidth, shot.width);
    std::string where;
    EXPECT_TRUE(SamePicture(PartOf(shot, {0, 0, kWidth, frame.top}),
                            Picture{kWidth, frame.top, std::vector<uint32_t>((size_t)kWidth * frame.top, kPlainDark)},
                            &where))
        << where;
}
