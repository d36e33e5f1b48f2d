#pragma once

// What a user sees of a window's layout, whatever the pixel places: every shown control lies inside the
// window, notebook page or group box that holds it, no two controls of one holder overlap, and every caption
// fits its control (wrapped where the control wraps it).

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTest>

#include <climits>
#include <vector>

#include "ui/WrapButton.h"
#include "ui/WrappedCheckBox.h"

namespace uitest {

inline bool textFits(const QFontMetrics& fm, const QString& text, int width, int height, bool wrapped) {
    if (!wrapped) return fm.horizontalAdvance(text) <= width && fm.height() <= height;
    const QRect r = fm.boundingRect(QRect(0, 0, width, INT_MAX), Qt::TextWordWrap, text);
    return r.width() <= width && r.height() <= height;
}

// Whether the caption of `w` is shown whole; true for controls without a caption.
inline bool captionFits(QWidget* w) {
    const QFontMetrics fm = w->fontMetrics();
    if (auto* label = qobject_cast<QLabel*>(w))
        return textFits(fm, label->text(), label->width(), label->height(), label->wordWrap());
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                              box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
        return textFits(fm, box->text(), box->width() - indicator, box->height(),
                        dynamic_cast<WrappedCheckBox*>(box) != nullptr);
    }
    if (auto* button = qobject_cast<QPushButton*>(w))
        return textFits(fm, button->text(), button->width() - 6, button->height() - 2,
                        qobject_cast<WrapButton*>(button) != nullptr);
    if (auto* group = qobject_cast<QGroupBox*>(w)) return fm.horizontalAdvance(group->title()) <= group->width() - 16;
    return true;
}

// The named controls a holder shows (Qt's own parts and hidden controls left out).
inline std::vector<QWidget*> shownControls(QWidget* holder) {
    std::vector<QWidget*> controls;
    for (QWidget* w : holder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isWindow() && !w->isHidden() && !w->objectName().isEmpty() && !w->objectName().startsWith("qt_"))
            controls.push_back(w);
    return controls;
}

inline void verifyHolder(QWidget* holder, int& checked) {
    const std::vector<QWidget*> controls = shownControls(holder);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        QWidget* w = controls[i];
        ++checked;
        QVERIFY2(holder->rect().contains(w->geometry()),
                 qPrintable(w->objectName() + " sticks out of " +
                            (holder->objectName().isEmpty() ? QStringLiteral("its page") : holder->objectName())));
        QVERIFY2(captionFits(w), qPrintable(w->objectName() + ": caption cut"));
        // The windows were drawn by hand and two boxes share a pixel row; more than that hides a part.
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const QRect shared = w->geometry().intersected(controls[j]->geometry());
            QVERIFY2(shared.isEmpty() || shared.width() <= 1 || shared.height() <= 1,
                     qPrintable(w->objectName() + " overlaps " + controls[j]->objectName()));
        }
    }
}

// The window, each page of its notebooks (turned to, so that the page has its size) and each group box.
inline void verifyLayout(QWidget* window) {
    int checked = 0;
    verifyHolder(window, checked);
    for (auto* notebook : window->findChildren<QTabWidget*>()) {
        const int current = notebook->currentIndex();
        for (int page = 0; page < notebook->count() && !QTest::currentTestFailed(); ++page) {
            notebook->setCurrentIndex(page);
            verifyHolder(notebook->widget(page), checked);
        }
        notebook->setCurrentIndex(current);
    }
    for (auto* group : window->findChildren<QGroupBox*>())
        if (!QTest::currentTestFailed()) verifyHolder(group, checked);
    QVERIFY(checked > 0);
}

}  // namespace uitest
