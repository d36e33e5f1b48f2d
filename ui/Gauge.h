#pragma once

#include <QWidget>

#include <functional>

#include "app/Ports.h"

// The progress bar of the full-tree window: a horizontal teal bar on white with its percentage
// written across it. It starts at 0 %.
class Gauge : public QWidget, public orv::GaugePort {
    Q_OBJECT
public:
    explicit Gauge(QWidget* parent = nullptr);

    void setRange(long long minValue, long long maxValue) override;
    // Kept within the range, as the bar shows it.
    void setProgress(long long position) override;

    long long minValue() const { return min_; }
    long long maxValue() const { return max_; }
    long long progress() const { return progress_; }
    // (progress - min) * 100 / (max - min), cut to a whole number; 0 for an empty range.
    int percentDone() const;
    // How far the bar is filled, in 1/256 of a pixel of its inside: the bar follows the position more
    // finely than its whole percentage, so that a long walk moves it at every repaint.
    long long filledSteps() const;

    // Runs after every change of range or position: the window keeps itself painted from here.
    std::function<void()> onChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize sizeHint() const override { return {130, 17}; }

private:
    void changed();

    long long min_ = 0;
    long long max_ = 100;
    long long progress_ = 0;
    int shownPercent_ = 0;
    long long shownSteps_ = 0;
};
