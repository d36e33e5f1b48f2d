#pragma once

#include <string>

#include "fsbrowse/DirectoryListBox.h"
#include "fsbrowse/DirectoryOutline.h"
#include "fsbrowse/DriveComboBox.h"
#include "fsbrowse/FileListBox.h"
#include "fsbrowse/FilterComboBox.h"

namespace orv {

// The ten items of the main window's filter box and the fifteen of the full-tree window's, as Filter texts.
extern const char* const MainFilter;
extern const char* const TreeFilter;

// The browsing controls of "Шаг 1" of the main window, wired to one another as the window's handlers wire
// them: the drive box sets the directory list's drive, an opened folder is pointed at by the file list, and
// a picked filter sets the file list's mask. Built on the current directory.
class MainBrowsing {
public:
    MainBrowsing();
    MainBrowsing(const MainBrowsing&) = delete;
    MainBrowsing& operator=(const MainBrowsing&) = delete;

    fsbrowse::DriveComboBox DriveComboBox1;
    fsbrowse::DirectoryListBox DirectoryListBox1;
    fsbrowse::FileListBox FileListBox1;
    fsbrowse::FilterComboBox FilterComboBox1;

    void DriveComboBox1Change();
    void DirectoryListBox1Change();
    void FilterComboBox1Change();
};

// The browsing controls of the full-tree window: drive box, folder tree, filter box, file list and the
// hidden directory list that moves the file list from folder to folder.
class TreeBrowsing {
public:
    TreeBrowsing();
    TreeBrowsing(const TreeBrowsing&) = delete;
    TreeBrowsing& operator=(const TreeBrowsing&) = delete;

    fsbrowse::DriveComboBox DriveComboBox1;
    fsbrowse::DirectoryOutline DirectoryOutline1;
    fsbrowse::FilterComboBox FilterComboBox1;
    fsbrowse::FileListBox FileListBox1;
    fsbrowse::DirectoryListBox DirectoryListBox1;  // never shown

    void DriveComboBox1Change();
    void FilterComboBox1Change();
    void DirectoryOutline1Change();
    void DirectoryListBox1Change();

    // The window's activation: the tree's folder to the first drive's root, this window's drive box and the
    // tree's drive to the main window's drive, the file list's mask to the main window's mask.
    void activate(const std::string& mainDrive, const std::string& mainMask);
};

}  // namespace orv
