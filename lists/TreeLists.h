#pragma once

#include "app/Ports.h"
#include "app/SharedState.h"
#include "lists/Browsing.h"

namespace orv {

// Walks the subtree of the folder tree's selected item in pre-order, opening every folder by one level:
// FolderPaths/FolderNumbers, MapList (raw paths), one file list file per folder under SystemFolder(),
// BaseFolder (raw path of the walked folder + "/"), Gauge1, and the structure buttons after a complete walk.
void ExpandTree(SharedState& state, TreeBrowsing& browsing, TreeWindowPort& window);
// MapList becomes the walked folders relative to the walked folder; the structure copy is written first.
void MakeFolderStructure(SharedState& state, TreeWindowPort& treeWindow, MainWindowPort& mainWindow);
// MapList becomes the walked folders each followed by its files, relative to the walked folder.
void MakeFullStructure(SharedState& state, TreeWindowPort& treeWindow, MainWindowPort& mainWindow);

}  // namespace orv
