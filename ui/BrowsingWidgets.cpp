/*
 * Mirrors lists of drives and files into Qt widgets, with the caller's `shown` copy deciding
 * whether the items are rebuilt.
 */
#include "ui/BrowsingWidgets.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>

#include "ui/Utf8Text.h"

void showDrives(QComboBox* box, const std::vector<std::string>& drives, const std::string& drive,
                std::vector<std::string>& shown) {
    // Without the block, clearing and refilling would reach connected slots as if the user had
    // picked another drive.
    QSignalBlocker block(box);
    if (drives != shown) {
        shown = drives;
        box->clear();
        for (const std::string& root : drives) box->addItem(utf8ToQString(root));
    }
    // Stays -1, no selection, when `drive` is not listed; among duplicates the last match wins.
    int index = -1;
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i] == drive) index = static_cast<int>(i);
    if (box->currentIndex() != index) box->setCurrentIndex(index);
}

bool showFiles(QListWidget* list, const std::vector<std::string>& files, std::vector<std::string>& shown) {
    if (files == shown) return false;
    shown = files;
    QSignalBlocker block(list);
    list->clear();
    QStringList names;
    names.reserve(static_cast<qsizetype>(files.size()));
    for (const std::string& name : files) names.push_back(utf8ToQString(name));
    list->addItems(names);
    return true;
}
