#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/TerminalGauge.h"

namespace {

std::string written(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    return text;
}

// A walk's range grows as it finds folders: the line never shows a lower figure than it showed.
TEST(TerminalGauge, OnlyGoesUpWhileTheRangeGrows) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        orv::cli::TerminalGauge gauge("walking", true, out);
        gauge.setRange(0, 100);
        gauge.setProgress(92);
        gauge.setRange(0, 110);
        gauge.setProgress(98);  // 89 %
        gauge.setRange(0, 120);
        gauge.setProgress(120);
    }
    EXPECT_EQ(written(out), "\rwalking  92%\rwalking 100%\n");
    std::fclose(out);
}

}  // namespace
