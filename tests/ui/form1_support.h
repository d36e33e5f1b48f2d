#pragma once

// A small real catalogue for the main window's tests, the windows built over it, and hooks that record the
// error boxes and the documents handed to the desktop instead of blocking or starting applications.

#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>
#include <QDir>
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

namespace form1test {

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// <root>/cat: a.txt b.htm c.jpg д.txt, folders sub1 (with inner.txt) and sub2;
// <root>/prog/: the program folder the operations see, with its system/ folder and a help.htm.
// The windows are built with <root>/cat as the current directory, Form1 shown and active.
class Fixture {
public:
    Fixture()
    {
        saved_ = std::filesystem::current_path();
        root = QDir(tmp_.path()).canonicalPath().toStdString();
        cat = root + "/cat";
        prog = root + "/prog/";
        std::filesystem::create_directories(cat + "/sub1");
        std::filesystem::create_directories(cat + "/sub2");
        std::filesystem::create_directories(prog + "system");
        for (const char* name : {"b.htm", "a.txt", "c.jpg", "д.txt"})
            writeFile(cat + "/" + name, "x");
        writeFile(cat + "/sub1/inner.txt", "x");
        writeFile(prog + "help.htm", "<html></html>");
        std::filesystem::current_path(cat);
        orv::overrideProgramFolderForTests(prog);
        ErrorBoxHook = [this](const std::string& message) { errors.push_back(message); };
        OpenDocumentHook = [this](const std::string& path) { opened.push_back(path); };
        CreateForms();
        Form1->show();
        QApplication::setActiveWindow(Form1);
    }
    ~Fixture()
    {
        DestroyForms();
        ErrorBoxHook = nullptr;
        OpenDocumentHook = nullptr;
        orv::overrideProgramFolderForTests("");
        std::filesystem::current_path(saved_);
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    std::string root, cat, prog;
    std::vector<std::string> errors;
    std::vector<std::string> opened;

private:
    QTemporaryDir tmp_;
    std::filesystem::path saved_;
};

// Click a control as the user would: its page in front first.
inline void click(QWidget* w)
{
    for (int page = 0; page < Form1->TabbedNotebook1->count(); ++page)
        if (Form1->TabbedNotebook1->widget(page)->isAncestorOf(w))
            Form1->TabbedNotebook1->setCurrentIndex(page);
    if (qobject_cast<QCheckBox*>(w))
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
    else
        QTest::mouseClick(w, Qt::LeftButton);
}

}  // namespace form1test
