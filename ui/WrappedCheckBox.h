#pragma once

#include <QCheckBox>

// A check box whose caption wraps inside its box, as a command box two lines high needs. The whole box,
// caption included, takes the click.
class WrappedCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QRect textArea() const;
};
