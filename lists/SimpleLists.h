#pragma once

#include "app/Ports.h"
#include "app/SharedState.h"
#include "app/WorkingStore.h"
#include "lists/Browsing.h"

namespace orv {

// The files shown in the file list become MapList, written to the store's program list;
// BaseFolder becomes the path of the directory list's selected entry.
void MakeFileList(SharedState& state, WorkingStore& store, MainBrowsing& browsing, MainWindowPort& window);
// The directory list's entries after the selected one become SubfolderNames, written line by line to
// "filetree.txt" in the current directory and read back into MapList; BaseFolder the selected entry's path.
void MakeFolderList(SharedState& state, MainBrowsing& browsing, MainWindowPort& window);

}  // namespace orv
