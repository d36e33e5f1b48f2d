#include "cli/TerminalGauge.h"

namespace orv::cli {

namespace {
constexpr auto RedrawInterval = std::chrono::milliseconds(100);
}

TerminalGauge::TerminalGauge(std::string label, bool enabled, std::FILE* out)
    : label_(std::move(label)), enabled_(enabled), out_(out) {}

TerminalGauge::~TerminalGauge() { finish(); }

void TerminalGauge::setRange(long long minValue, long long maxValue) {
    min_ = minValue;
    max_ = maxValue;
}

void TerminalGauge::setProgress(long long position) {
    position_ = position;
    if (!enabled_) return;
    int percent = 0;
    if (max_ > min_) {
        const long long clamped = position < min_ ? min_ : (position > max_ ? max_ : position);
        percent = static_cast<int>((clamped - min_) * 100 / (max_ - min_));
    }
    // A walk's range grows as it finds more folders: the figure shown stays until the work passes it, so
    // that the line only ever goes up.
    if (percent <= shownPercent_) return;
    const auto now = std::chrono::steady_clock::now();
    if (percent < 100 && drawn_ && now - lastDraw_ < RedrawInterval) return;
    lastDraw_ = now;
    draw(percent);
}

void TerminalGauge::draw(int percent) {
    shownPercent_ = percent;
    drawn_ = true;
    std::fprintf(out_, "\r%s %3d%%", label_.c_str(), percent);
    std::fflush(out_);
}

void TerminalGauge::finish() {
    if (!drawn_) return;
    std::fputc('\n', out_);
    std::fflush(out_);
    drawn_ = false;
    shownPercent_ = -1;
}

}  // namespace orv::cli
