#include "ui/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "ui/QtViews.h"

std::function<void(const std::string& absolutePath)> OpenDocumentHook;

void openDocument(const std::string& absolutePath) {
    // A missing document would only make the desktop's opener complain in its own way.
    if (!QFileInfo::exists(qs(absolutePath))) return;
    if (OpenDocumentHook) {
        OpenDocumentHook(absolutePath);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(qs(absolutePath)));
}
