#pragma once

// A small real catalogue for the main window's tests, the windows built over it, and hooks that record the
// error boxes and the documents handed to the desktop instead of blocking or starting applications.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Frame.h"
#include "ui/ErrorBox.h"
#include "ui/Forms.h"
#include "ui/Shell.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "windows_fixture.h"

namespace form1test {

using uitest::readFile;
using uitest::writeFile;

// <root>/cat: a.txt b.htm c.jpg д.txt, folders sub1 (with inner.txt) and sub2;
// <root>/prog/: the program folder the operations see, with its system/ folder and a help.htm.
// The windows are built with <root>/cat as the current directory, Form1 shown and active.
class Fixture : public uitest::WindowsFixture {
public:
    Fixture()
        : WindowsFixture(
              [](const std::string& cat, const std::string& prog) {
                  std::filesystem::create_directories(cat + "/sub1");
                  std::filesystem::create_directories(cat + "/sub2");
                  for (const char* name : {"b.htm", "a.txt", "c.jpg", "д.txt"}) writeFile(cat + "/" + name, "x");
                  writeFile(cat + "/sub1/inner.txt", "x");
                  writeFile(prog + "help.htm", "<html></html>");
              },
              true) {}
};

// Click a control as the user would: its page in front first.
inline void click(QWidget* w) {
    for (int page = 0; page < Form1->TabbedNotebook1->count(); ++page)
        if (Form1->TabbedNotebook1->widget(page)->isAncestorOf(w)) Form1->TabbedNotebook1->setCurrentIndex(page);
    if (qobject_cast<QCheckBox*>(w))
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
    else
        QTest::mouseClick(w, Qt::LeftButton);
}

}  // namespace form1test
