#pragma once

// The three windows built over a small real catalogue, with the error box and the desktop's document opening
// replaced by hooks that record instead of blocking or starting applications.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/Frame.h"
#include "support/SystemForms.h"
#include "ui/ErrorBox.h"
#include "ui/Forms.h"
#include "ui/Shell.h"
#include "ui/Unit1.h"

namespace uitest {

// `base` and a relative path written with "/", in the system's own form: what the program shows and reports.
inline std::string at(const std::string& base, const std::string& relative) {
    return base + orvtest::native("/" + relative);
}

// Paths are UTF-8; the streams get them as the system's own paths (a narrow name would be taken in the ANSI
// code page on Windows).
inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(orvtest::fsPath(path), std::ios::binary);
    out << bytes;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(orvtest::fsPath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The folder named by ORVISTA_SCREENSHOTS, made absolute against where the test starts (before any fixture
// moves the current directory away); empty when it is not set.
inline QString screenshotFolder() {
    const QString folder = qEnvironmentVariable("ORVISTA_SCREENSHOTS");
    return folder.isEmpty() ? QString() : QDir::current().absoluteFilePath(folder);
}

// The variable that names the user's own folder for the working files.
#ifdef _WIN32
inline constexpr const char* StateVariable = "LOCALAPPDATA";
#else
inline constexpr const char* StateVariable = "XDG_STATE_HOME";
#endif

// <root>/cat is the catalogue, filled by `fill` before the windows exist (they read the current directory
// when built); <root>/prog/ is the program folder the operations see, with a system/ folder when asked.
// The windows are built with <root>/cat as the current directory, Form1 shown and active.
class WindowsFixture {
public:
    WindowsFixture(const std::function<void(const std::string& cat, const std::string& prog)>& fill,
                   bool systemFolder) {
        saved_ = std::filesystem::current_path();
        // In the system's own form ("\" on Windows), as the program names the folders it shows.
        root = QDir::toNativeSeparators(QDir(tmp_.path()).canonicalPath()).toStdString();
        cat = at(root, "cat");
        prog = at(root, "prog/");
        std::filesystem::create_directories(orvtest::fsPath(cat));
        std::filesystem::create_directories(orvtest::fsPath(prog));
        if (systemFolder) std::filesystem::create_directories(orvtest::fsPath(prog + "system"));
        fill(cat, prog);
        std::filesystem::current_path(orvtest::fsPath(cat));
        orv::overrideProgramFolderForTests(prog);
        // Where a program folder without its system/ passes the working files: never the user's own.
        state = at(root, "state");
        stateVariable_ = std::make_unique<orvtest::ScopedVariable>(StateVariable, state);
        ErrorBoxHook = [this](const std::string& message) { errors.push_back(message); };
        OpenDocumentHook = [this](const std::string& path) { opened.push_back(path); };
        CreateForms();
        Form1->show();
        QApplication::setActiveWindow(Form1);
    }
    ~WindowsFixture() {
        DestroyForms();
        ErrorBoxHook = nullptr;
        OpenDocumentHook = nullptr;
        orv::overrideProgramFolderForTests("");
        stateVariable_.reset();
        std::filesystem::current_path(saved_);
    }
    WindowsFixture(const WindowsFixture&) = delete;
    WindowsFixture& operator=(const WindowsFixture&) = delete;

    // root, the catalogue, the program folder, and the user's state folder while the fixture lives.
    std::string root, cat, prog, state;
    std::vector<std::string> errors;
    std::vector<std::string> opened;

private:
    QTemporaryDir tmp_;
    std::filesystem::path saved_;
    std::unique_ptr<orvtest::ScopedVariable> stateVariable_;
};

}  // namespace uitest
