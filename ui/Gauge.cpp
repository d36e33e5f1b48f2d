#include "ui/Gauge.h"

#include <QPainter>

#include <algorithm>

namespace {

const QColor BarColour(0x00, 0x80, 0x80);  // teal
const QColor BackColour(Qt::white);
constexpr int StepsPerPixel = 256;

}  // namespace

Gauge::Gauge(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Gauge::setRange(long long minValue, long long maxValue) {
    if (minValue == min_ && maxValue == max_) return;
    min_ = minValue;
    max_ = std::max(minValue, maxValue);
    progress_ = std::clamp(progress_, min_, max_);
    changed();
}

void Gauge::setProgress(long long position) {
    position = std::clamp(position, min_, max_);
    if (position != progress_) {
        progress_ = position;
        changed();
    } else if (onChanged) {
        // Nothing to redraw, but the operation asking is still running: the window keeps itself painted.
        onChanged();
    }
}

int Gauge::percentDone() const {
    if (max_ <= min_) return 0;
    // Long double keeps the product exact enough for any item count a folder tree can reach.
    const long double done =
        static_cast<long double>(progress_ - min_) * 100.0L / static_cast<long double>(max_ - min_);
    return static_cast<int>(done);
}

long long Gauge::filledSteps() const {
    const int inside = std::max(width() - 2, 0);
    if (max_ <= min_) return 0;
    const long double done =
        static_cast<long double>(progress_ - min_) * inside * StepsPerPixel / static_cast<long double>(max_ - min_);
    return static_cast<long long>(done);
}

void Gauge::changed() {
    // Redrawn only when the picture changes: its percentage, or the bar's end by a part of a pixel. A walk
    // whose range grows as it goes may keep the same percentage for a long while, but its bar's end moves.
    const int percent = percentDone();
    const long long steps = filledSteps();
    if (percent != shownPercent_ || steps != shownSteps_) {
        shownPercent_ = percent;
        shownSteps_ = steps;
        update();
    }
    if (onChanged) onChanged();
}

void Gauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    p.fillRect(inner, BackColour);
    const long long steps = filledSteps();
    const int filled = static_cast<int>(steps / StepsPerPixel);
    const QRect bar(inner.left(), inner.top(), filled, inner.height());
    p.fillRect(bar, BarColour);
    // The pixel the bar ends in is tinted by how much of it the bar covers.
    if (const int part = static_cast<int>(steps % StepsPerPixel); part != 0) {
        const auto mix = [part](int bar, int back) { return back + (bar - back) * part / StepsPerPixel; };
        p.fillRect(QRect(inner.left() + filled, inner.top(), 1, inner.height()),
                   QColor(mix(BarColour.red(), BackColour.red()), mix(BarColour.green(), BackColour.green()),
                          mix(BarColour.blue(), BackColour.blue())));
    }
    p.setPen(Qt::black);
    p.drawRect(frame);

    // The percentage reads black on white and white on the bar, whichever part a letter stands on.
    const QString text = QString::number(percentDone()) + QLatin1Char('%');
    p.setFont(font());
    p.save();
    p.setClipRect(inner.adjusted(filled, 0, 0, 0));
    p.setPen(Qt::black);
    p.drawText(inner, Qt::AlignCenter, text);
    p.restore();
    p.setClipRect(bar);
    p.setPen(Qt::white);
    p.drawText(inner, Qt::AlignCenter, text);
}
