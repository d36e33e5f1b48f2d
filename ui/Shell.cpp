#include "ui/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "ui/Utf8Text.h"

std::function<void(const std::string& absolutePath)> OpenDocumentHook;

void openDocument(const std::string& absolutePath) {
    // A missing document would only make the desktop's opener complain in its own way.
    if (!QFileInfo::exists(utf8ToQString(absolutePath))) return;
    if (OpenDocumentHook) {
        OpenDocumentHook(absolutePath);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(utf8ToQString(absolutePath)));
}
