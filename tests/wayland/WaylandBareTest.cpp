// The bare path, on headless weston: no layer shell, no screen copy, no seat. The program
// covers the output with a full-screen toplevel and ends on SIGTERM. Weston's scene graph
// (weston-debug) tells where its surface is; its pixels cannot be read back here (the
// screenshooter of weston 10 headless shows client surfaces black), so the pixels of the
// bare path are the drawing code that the sway tests check.
#include "tests/wayland/WaylandRig.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

TEST(WaylandBare, FullScreenOnWestonAndSigtermEndsIt) {
    if (!CanRunWeston()) GTEST_SKIP() << "no weston here";
    Compositor weston;
    ASSERT_TRUE(StartWeston(&weston, 640, 480));
    std::string folder = MakeFixtureFolder();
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
    long long start = NowMs();
    kill(run.pid, SIGTERM);
    int status = -1;
    ASSERT_TRUE(WaitForExit(&run, 1000, &status)) << "still running 1 s after SIGTERM";
    EXPECT_EQ(128 + SIGTERM, status);
    std::cout << "  ended " << NowMs() - start << " ms after SIGTERM\n";
    EXPECT_EQ(std::string::npos, SceneGraph(weston).find("'Vellomar'")) << "its surface is still there";
}
