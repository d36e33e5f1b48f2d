/*
 * Processes waiting events, and measures the 50 ms pause from the end of one round, not its start.
 */
#include "ui/Repaint.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

void keepWindowsPainted() {
    static QElapsedTimer sinceLast;
    if (sinceLast.isValid() && sinceLast.elapsed() < 50) return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    sinceLast.start();
}
