#pragma once

#include <QColor>
#include <QPointer>

#include <cstdint>
#include <functional>

#include "app/Ports.h"

class QColorDialog;
class QWidget;

// ColorDialog1 of the parameters window: Qt's own colour dialog (never the platform's), modal over its
// window, opened on the colour last confirmed in it. Confirmed or cancelled, it answers with that colour,
// black before any is confirmed.
class ColourDialog : public orv::ColourDialogPort {
public:
    explicit ColourDialog(QWidget* parent) : parent_(parent) {}

    std::uint32_t run() override;
    QColor currentColour() const { return current_; }

    // Tests replace the dialog's exec() with a script: it gets the dialog as it opens (on its current
    // colour), may pick a colour in it, and returns QDialog::Accepted or QDialog::Rejected.
    std::function<int(QColorDialog& dialog)> execHook;

    // Colour values hold red in the low byte, then green, then blue.
    static std::uint32_t toValue(const QColor& colour);
    static QColor fromValue(std::uint32_t value);

private:
    QPointer<QWidget> parent_;
    QColor current_ = Qt::black;
};
