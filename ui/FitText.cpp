/*
 * Chooses a window font and squeezes a widget's font horizontally until its caption fits. The
 * fitting functions differ only in the text and space they measure; one shared loop tries the
 * stretches. Text and size are read during the call, so both must be set beforehand.
 */
#include "ui/FitText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>

#include <climits>
#include <functional>

namespace {

constexpr int ButtonPadding = 12;

void narrowUntil(QWidget* w, const std::function<bool(const QFontMetrics&)>& fits) {
    QFont font = w->font();
    // Tries 100, 98, 96 and so on, keeping the first that fits; if none does, the font ends at 80
    // and the caption may still overflow.
    for (int stretch = 100; stretch >= 80; stretch -= 2) {
        font.setStretch(stretch);
        if (fits(QFontMetrics(font))) break;
    }
    if (font.stretch() != 100) w->setFont(font);
}

bool fitsIn(const QFontMetrics& fm, const QString& text, int width, int height, bool wrapped) {
    if (!wrapped) return fm.horizontalAdvance(text) <= width;
    // The height is left open so that the wrapped text shows its real height; a word too long to
    // wrap shows up as excess width.
    const QRect r = fm.boundingRect(QRect(0, 0, width, INT_MAX), Qt::TextWordWrap, text);
    return r.width() <= width && r.height() <= height;
}

}  // namespace

namespace FitText {

QFont windowFont(int pixels) {
    QFont font = QApplication::font();
    if (!QFontDatabase::writingSystems(font.family()).contains(QFontDatabase::Cyrillic))
        font = QFont(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

void fitLabel(QLabel* label) {
    const QString text = label->text();
    const bool wrapped = label->wordWrap();
    narrowUntil(label,
                [&](const QFontMetrics& fm) { return fitsIn(fm, text, label->width(), label->height(), wrapped); });
}

void fitButton(QAbstractButton* button, bool wrapped) {
    const QString text = button->text();
    narrowUntil(button, [&](const QFontMetrics& fm) {
        // A button of 100 by 30 pixels leaves 88 by 26 for its caption.
        return fitsIn(fm, text, button->width() - ButtonPadding, button->height() - 4, wrapped);
    });
}

void fitText(QWidget* widget, const QString& text, int width, int height, bool wrapped) {
    narrowUntil(widget, [&](const QFontMetrics& fm) { return fitsIn(fm, text, width, height, wrapped); });
}

}  // namespace FitText
