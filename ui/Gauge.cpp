#include "ui/Gauge.h"

#include <QPainter>

#include <algorithm>

namespace {

const QColor BarColour(0x00, 0x80, 0x80);  // teal
const QColor BackColour(Qt::white);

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

void Gauge::changed() {
    // The picture is the percentage alone: a walk of a million steps redraws it a hundred times.
    const int percent = percentDone();
    if (percent != shownPercent_) {
        shownPercent_ = percent;
        update();
    }
    if (onChanged) onChanged();
}

void Gauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    p.fillRect(inner, BackColour);
    const int filled = inner.width() * percentDone() / 100;
    const QRect bar(inner.left(), inner.top(), filled, inner.height());
    p.fillRect(bar, BarColour);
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
