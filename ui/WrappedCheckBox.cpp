/*
 * Lets the style draw the bare indicator and then draws the caption itself, wrapped, in the area
 * that textArea() leaves beside it.
 */
#include "ui/WrappedCheckBox.h"

#include <QStyleOptionButton>
#include <QStylePainter>

void WrappedCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QString caption = opt.text;
    // Otherwise the style would draw its own unwrapped caption and focus frame under the ones
    // below.
    opt.text.clear();
    opt.state &= ~QStyle::State_HasFocus;
    p.drawControl(QStyle::CE_CheckBox, opt);
    QRect textRect = textArea();
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
    style()->drawItemText(&p, textRect, flags, palette(), isEnabled(), caption, QPalette::WindowText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Measured with the same flags as the drawing, so the frame fits the wrapped lines.
        focus.rect = fontMetrics().boundingRect(textRect, flags, caption).adjusted(-1, -1, 1, 1);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

QRect WrappedCheckBox::textArea() const {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // An indicator of 13 pixels and a spacing of 6 start the caption at 19.
    int left = style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, this) +
               style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &opt, this);
    return rect().adjusted(left, 0, 0, 0);
}
