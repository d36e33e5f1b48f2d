#pragma once

#include <QFont>

class QAbstractButton;
class QLabel;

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

}  // namespace FitText
