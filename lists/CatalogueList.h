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
// `baseFolder` ("..", another folder) or through a symbolic link is left out and counted (noteListLeftOut,
// which also tells an empty list). A listed entry that is not on the disk is kept, marked missing (a folder
// when the list names things in it, which are then missing too); a folder that cannot be read is marked with
// the reason and given back as a failure. Every folder is opened from its parent without following a link.
// Folders come in pre-order, files and subfolders each in the program's name order, so that for a list as
// the windows made it the catalogue is the one catalogueFolder makes of the folder for that kind of list.
std::vector<CatalogueFailure> catalogueListed(const std::string& baseFolder, const std::vector<std::string>& lines,
                                              CatalogueSink& sink);

// The catalogue page of MapList as it stands, saved into the folder BaseFolder names as
// CataloguePageFileName, then the save notice naming that file; a failed save stops with the map's errors.
void SaveCatalogue(SharedState& state, MainWindowPort& window);

}  // namespace orv
