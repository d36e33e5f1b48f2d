#pragma once

namespace orv {

// The four kinds of list the program makes of a folder, each the list of one way through the windows: the
// map and the catalogue of the same kind list the same entries.
enum class ListKind {
    Files,      // the folder's files under the mask (the file list of "Шаг 1")
    Folders,    // its subfolders (the directory list)
    Tree,       // its whole subtree of folders (the full-tree window's walk)
    TreeFiles,  // the subtree with the files under the mask in each folder
};

inline bool isWalk(ListKind kind) { return kind == ListKind::Tree || kind == ListKind::TreeFiles; }
inline bool listsFiles(ListKind kind) { return kind == ListKind::Files || kind == ListKind::TreeFiles; }

}  // namespace orv
