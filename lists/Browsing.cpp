#include "lists/Browsing.h"

#include "app/Platform.h"

namespace orv {

const char* const MainFilter =
    "All files (*.*)|*.*"
    "|Все виды HTM|*.*htm*"
    "|JPG,BMP,GIF,PNG|*.jpg;*.jpeg;*.bmp;*.gif;*.png"
    "|jpg|*.jpg;*.jpeg"
    "|exe, com|*.exe;*.com"
    "|exe,com,rar,zip|*.exe;*.com;*.rar;*.zip"
    "|doc,xls|*.doc;*.xls"
    "|Photosop files (psd)|*.psd"
    "|mp3,wav,wma|*.mp3;*.wav;*.wma"
    "|Adobe acrobat pdf|*.pdf";

const char* const TreeFilter =
    "All files (*.*)|*.*"
    "|все виды htm|*.*htm*"
    "|doc|*.doc"
    "|xls|*.xls"
    "|avi|*.avi"
    "|rar|*.rar"
    "|zip|*.zip"
    "|exe|*.exe"
    "|exe,com,rar,zip|*.exe;*.rar;*.zip;*.com"
    "|doc,xls|*.doc;*.xls"
    "|jpg|*.jpg;"
    "|jpg,bmp,gif,png|*.jpg;*.bmp;*.gif;*.png"
    "|pdf|*.pdf"
    "|psd|*.psd"
    "|mdb|*.mdb";

// The controls are all built on the current directory before any handler is attached, so building fires
// nothing and cannot fail half-wired.
MainBrowsing::MainBrowsing() {
    FilterComboBox1.setFilter(MainFilter);
    DriveComboBox1.onChange = [this] { DriveComboBox1Change(); };
    DirectoryListBox1.onChange = [this] { DirectoryListBox1Change(); };
    FilterComboBox1.onChange = [this] { FilterComboBox1Change(); };
}

void MainBrowsing::DriveComboBox1Change() { DirectoryListBox1.setDrive(DriveComboBox1.drive()); }

void MainBrowsing::DirectoryListBox1Change() { FileListBox1.setDirectory(DirectoryListBox1.directory()); }

void MainBrowsing::FilterComboBox1Change() { FileListBox1.setMask(FilterComboBox1.mask()); }

TreeBrowsing::TreeBrowsing() {
    FilterComboBox1.setFilter(TreeFilter);
    DriveComboBox1.onChange = [this] { DriveComboBox1Change(); };
    FilterComboBox1.onChange = [this] { FilterComboBox1Change(); };
    DirectoryOutline1.onChange = [this] { DirectoryOutline1Change(); };
    DirectoryListBox1.onChange = [this] { DirectoryListBox1Change(); };
}

void TreeBrowsing::DriveComboBox1Change() { DirectoryOutline1.setDrive(DriveComboBox1.drive()); }

void TreeBrowsing::FilterComboBox1Change() { FileListBox1.setMask(FilterComboBox1.mask()); }

void TreeBrowsing::DirectoryOutline1Change() {
    FileListBox1.setDirectory(DirectoryOutline1.folder());
    DirectoryListBox1.setDirectory(FileListBox1.directory());
}

void TreeBrowsing::DirectoryListBox1Change() { FileListBox1.setDirectory(DirectoryListBox1.directory()); }

void TreeBrowsing::activate(const std::string& mainDrive, const std::string& mainMask) {
    // Drive C's root on Windows; elsewhere "/", the first volume root, stands in its place.
    DirectoryOutline1.setFolder(platform::firstRoot());
    DriveComboBox1.setDrive(mainDrive);
    // Also when the drive box already showed this drive and so fired nothing.
    DirectoryOutline1.setDrive(mainDrive);
    FileListBox1.setMask(mainMask);
}

}  // namespace orv
