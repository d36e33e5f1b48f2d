#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "app/Ports.h"

namespace orv::cli {

// A progress bar on a terminal line of standard error: "<label> 42%", redrawn at most ten times a second
// (and when it reaches its end), so that a long walk is not slowed down by its own progress. A disabled
// gauge prints nothing. The figure shown never goes down until finish().
class TerminalGauge : public GaugePort {
public:
    TerminalGauge(std::string label, bool enabled, std::FILE* out = stderr);
    ~TerminalGauge() override;

    void setRange(long long minValue, long long maxValue) override;
    void setProgress(long long position) override;
    // Ends the line if anything was drawn.
    void finish();

private:
    void draw(int percent);

    std::string label_;
    bool enabled_;
    std::FILE* out_;
    long long min_ = 0, max_ = 100, position_ = 0;
    int shownPercent_ = -1;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace orv::cli
