#pragma once

#include <QRect>
#include <QString>

class QWidget;

// A control at its designer place: its designer name as object name, its designer geometry.
template <class W>
W* place(W* widget, const char* name, QRect geometry) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

// A window in the middle of the primary screen's free area (where there is no screen, left where it is).
void centreOnScreen(QWidget* window);
