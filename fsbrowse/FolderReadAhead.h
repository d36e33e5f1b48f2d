#pragma once

// Reading a walk's folders ahead of it, on threads of its own (FolderReadAheadPosix.cpp; Windows reads each
// folder as the walk comes to it, FolderReadAheadWindows.cpp).

#include <cstddef>
#include <memory>
#include <string>

namespace orv::fsbrowse {

// Inside a SharedFolderReads scope, reads the folders of a walk of `folder`'s subtree ahead of the walk, on
// threads of its own, while the walk works on the folders before them: each folder's reading is ready when
// the walk comes to it. The walk is expected to read the folders in pre-order, `folder` first (opened also
// when it is a symbolic link), each folder's subfolders in nameLess order, hidden folders and links to
// folders left out; it reads and enters each one as it would without this object, and gets the same
// results, errors and failing folder. A folder it reads out of that order ends the reading ahead for the
// rest of the scope. A folder read ahead is entered, when the walk enters it, by the descriptor it was read
// by, or from its parent's descriptor when the reader could not keep that one.
// Create it after the scope's SharedFolderReads, on the walk's thread; it ends its threads when it ends.
class FolderReadAhead {
public:
    explicit FolderReadAhead(const std::string& folder);
    ~FolderReadAhead();
    FolderReadAhead(const FolderReadAhead&) = delete;
    FolderReadAhead& operator=(const FolderReadAhead&) = delete;

    class Reader;

private:
    std::unique_ptr<Reader> reader_;
};

#ifndef _WIN32
// For tests: the bounds of a FolderReadAhead made from now on, the folders and the bytes of their readings
// held ready ahead of the walk; 0 for the program's own.
void setReadAheadBoundsForTests(std::size_t folders, std::size_t bytes);
// For tests: whether each folder the readers open counts as found in the kernel's caches, in place of the
// kernel's own answer; nullptr asks the kernel again.
void setCacheAnswerForTests(bool (*cached)(const std::string& folder));
#endif

}  // namespace orv::fsbrowse
