#include "ui/ColourDialog.h"

#include <QColorDialog>

std::uint32_t ColourDialog::toValue(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return static_cast<std::uint32_t>(rgb.red()) | static_cast<std::uint32_t>(rgb.green()) << 8 |
           static_cast<std::uint32_t>(rgb.blue()) << 16;
}

QColor ColourDialog::fromValue(std::uint32_t value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>(value >> 8 & 0xFF),
                  static_cast<int>(value >> 16 & 0xFF));
}

std::uint32_t ColourDialog::run() {
    // QColorDialog forgets a confirmed colour when it is cancelled later; the last confirmed one is kept here.
    QColorDialog dialog(current_, parent_);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QString::fromUtf8("Цвет"));
    const int result = execHook ? execHook(dialog) : dialog.exec();
    if (result == QDialog::Accepted) {
        // A scripted run that never went through accept() has no selected colour, only the current one.
        const QColor chosen = dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor();
        if (chosen.isValid()) current_ = chosen;
    }
    return toValue(current_);
}
