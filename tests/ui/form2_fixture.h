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
#include "windows_fixture.h"

namespace form23test {

using uitest::writeFile;

// <root>/cat: readme.txt, a/ (1.jpg, x/), b/ (2.jpg, 3.htm), .git/ (left out of the tree);
// <root>/prog/: the program folder the operations see, with system/ unless told otherwise.
// The windows are built with <root>/cat as the current directory, so the folder tree starts on cat,
// selected and unread; Form1 is shown and active.
class Fixture : public uitest::WindowsFixture {
public:
    explicit Fixture(bool systemFolder = true)
        : WindowsFixture(
              [](const std::string& cat, const std::string&) {
                  for (const char* folder : {"/a/x", "/b", "/.git"}) std::filesystem::create_directories(cat + folder);
                  for (const char* file : {"/readme.txt", "/a/1.jpg", "/b/2.jpg", "/b/3.htm"})
                      writeFile(cat + file, "x");
              },
              systemFolder) {}
};

}  // namespace form23test
