#pragma once

#include <string>
#include <vector>

#include "app/CatalogueSink.h"
#include "app/Ports.h"
#include "app/SharedState.h"
#include "lists/CatalogueWalk.h"

namespace orv {

// The file the windows save a list's catalogue to, beside the map in BaseFolder.
extern const char* const CataloguePageFileName;  // "index_catalogue.htm"

// Catalogues into `sink` exactly the entries a list names: `lines` are the list's lines (their line form,
// app/NameForm.h), each a path relative to `baseFolder` or an absolute one below it; the folder itself, as a
// walk's first line names it, stands for no entry of its own. Every entry is read from the disk as it is now,
// with its own size and date (a symbolic link as the link it is, never entered); the folders on the way to a
// listed entry are listed too, since the tree cannot hold it otherwise. A line that leads outside
// `baseFolder` ("..", another folder) is left out. A listed entry that is gone is kept as a file whose size
// could not be read; a folder that cannot be read is marked with the reason and given back as a failure.
// Folders come in pre-order, files and subfolders each in the program's name order, so that for a list as
// the windows made it the catalogue is the one catalogueFolder makes of the folder for that kind of list.
std::vector<CatalogueFailure> catalogueListed(const std::string& baseFolder, const std::vector<std::string>& lines,
                                              CatalogueSink& sink);

// The catalogue page of MapList as it stands, saved into the folder BaseFolder names as
// CataloguePageFileName, then the save notice; a failed save stops with the map's errors.
void SaveCatalogue(SharedState& state, MainWindowPort& window);

}  // namespace orv
