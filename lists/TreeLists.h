#pragma once

#include "app/Ports.h"
#include "app/SharedState.h"
#include "app/WorkingStore.h"
#include "htmlmap/Page.h"
#include "lists/Browsing.h"

namespace orv {

// Walks the subtree of the folder tree's selected item in pre-order, opening every folder by one level:
// FolderPaths/FolderNumbers, MapList (raw paths), one file list per folder in the store, BaseFolder (raw
// path of the walked folder + "/"), Gauge1, and the structure buttons after a complete walk. A symbolic
// link to a folder below the walked folder is visited as a folder (its line, an empty file list) but never
// gone into, so every real folder is visited at most once and the walk ends.
void ExpandTree(SharedState& state, WorkingStore& store, TreeBrowsing& browsing, TreeWindowPort& window);
// MapList becomes the walked folders relative to the walked folder; the structure copy is written first.
void MakeFolderStructure(SharedState& state, WorkingStore& store, TreeWindowPort& treeWindow,
                         MainWindowPort& mainWindow);
// MapList becomes the walked folders each followed by its files, relative to the walked folder.
void MakeFullStructure(SharedState& state, WorkingStore& store, TreeWindowPort& treeWindow, MainWindowPort& mainWindow);
// MakeFullStructure for a run that shows the list nowhere and makes only the quick map of it: BaseFolder, the
// windows and Gauge2 as MakeFullStructure leaves them, but MapList left empty and the list's lines handed out
// by the source returned, made from the store's per-folder lists each time it is read, so that the list is
// never held whole. The state, the store, the window and the store's lists must outlast the source. A store
// that keeps a structure copy gets MakeFullStructure, and the source reads MapList.
LineSource MakeFullStructureLines(SharedState& state, WorkingStore& store, TreeWindowPort& treeWindow,
                                  MainWindowPort& mainWindow);

}  // namespace orv
