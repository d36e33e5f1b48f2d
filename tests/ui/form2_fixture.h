#pragma once

// The windows built over a small real catalogue for the full-tree and parameters windows' tests, with the
// error box recording its messages instead of blocking.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Frame.h"
#include "ui/ErrorBox.h"
#include "ui/Forms.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

namespace form23test {

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// <root>/cat: readme.txt, a/ (1.jpg, x/), b/ (2.jpg, 3.htm), .git/ (left out of the tree);
// <root>/prog/: the program folder the operations see, with system/ unless told otherwise.
// The windows are built with <root>/cat as the current directory, so the folder tree starts on cat,
// selected and unread; Form1 is shown and active.
class Fixture {
public:
    explicit Fixture(bool systemFolder = true)
    {
        saved_ = std::filesystem::current_path();
        root = QDir(tmp_.path()).canonicalPath().toStdString();
        cat = root + "/cat";
        prog = root + "/prog/";
        for (const char* folder : {"/a/x", "/b", "/.git"})
            std::filesystem::create_directories(cat + folder);
        std::filesystem::create_directories(prog);
        if (systemFolder)
            std::filesystem::create_directories(prog + "system");
        for (const char* file : {"/readme.txt", "/a/1.jpg", "/b/2.jpg", "/b/3.htm"})
            writeFile(cat + file, "x");
        std::filesystem::current_path(cat);
        orv::overrideProgramFolderForTests(prog);
        ErrorBoxHook = [this](const std::string& message) { errors.push_back(message); };
        CreateForms();
        Form1->show();
        QApplication::setActiveWindow(Form1);
    }
    ~Fixture()
    {
        DestroyForms();
        ErrorBoxHook = nullptr;
        orv::overrideProgramFolderForTests("");
        std::filesystem::current_path(saved_);
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    std::string root, cat, prog;
    std::vector<std::string> errors;

private:
    QTemporaryDir tmp_;
    std::filesystem::path saved_;
};

}  // namespace form23test
