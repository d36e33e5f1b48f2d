#pragma once

#include <QFont>

class QAbstractButton;
class QLabel;
class QString;
class QWidget;

// The windows were laid out for a narrow 11-pixel system font; the desktop's sans font (DejaVu Sans where
// nothing else is set) is wider. Where a caption would not fit its control at its place, the control's
// font is narrowed (horizontal stretch, down to 80 % at most) rather than moving or clipping anything.
namespace FitText {

// The desktop's sans font when it has Cyrillic letters, else DejaVu Sans; `pixels` high.
QFont windowFont(int pixels);

// A label on one line, or a word-wrapped label, within its geometry.
void fitLabel(QLabel* label);
// A button's caption on one line, or word-wrapped when `wrapped`, within the button less its padding.
void fitButton(QAbstractButton* button, bool wrapped = false);
// Any control whose caption has `width` × `height` pixels (one line unless `wrapped`), such as a check box's
// caption beside its indicator.
void fitText(QWidget* widget, const QString& text, int width, int height, bool wrapped);

}  // namespace FitText
