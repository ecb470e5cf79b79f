// The frame rate of -fps: the lines change once a second from the steps and the processor
// time of that second, and not in between.
#include "linux/FpsMeter.h"

#include <gtest/gtest.h>

#include <string>

TEST(FpsMeter, LinesFromEachSecondsStepsAndLoad) {
    struct Case {
        int line;
        int steps;       // steps in the span, evenly spread
        long spanMs;     // from the start to the last step
        double cpu;      // processor seconds used in the span
        const char* fps;   // null: unchanged
        const char* load;
    } cases[] = {
        {__LINE__, 5, 900, 0.1, nullptr, nullptr},  // under a second: nothing yet
        {__LINE__, 200, 1000, 0.099, "FPS: 200.0", "Load: 9.9%"},
        {__LINE__, 45, 2000, 2.0, "FPS:  22.5", "Load: 100.0%"},
        {__LINE__, 1, 30000, 0.0, "FPS:   0.0", "Load: 0.0%"},  // a step after a hold
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        FpsMeter meter;
        FpsMeterStart(&meter, 5000, 1.0);
        std::string fps = meter.fps;
        std::string load = meter.load;
        int changed = 0;
        for (int i = 1; i <= c.steps; i++) {
            ULONGLONG ms = 5000 + c.spanMs * i / c.steps;
            changed += FpsMeterStep(&meter, ms, 1.0 + c.cpu * i / c.steps);
        }
        EXPECT_EQ(c.fps ? 1 : 0, changed);
        EXPECT_EQ(c.fps ? c.fps : fps, meter.fps);
        EXPECT_EQ(c.load ? c.load : load, meter.load);
    }
}
