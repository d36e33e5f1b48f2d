#pragma once

#include <string>

#include "htmlmap/Catalogue.h"

namespace orv {

// What the catalogue lists: the entries of one of the four roads of the map.
enum class CatalogueRoad {
    Files,      // the files of the folder under the mask
    Folders,    // its subfolders
    Tree,       // its whole subtree of folders
    TreeFiles,  // the subtree with the files under the mask in each folder
};

// Catalogues `folder` (absolute, without a final "/" unless it is "/") into `writer`, with the entries the
// road lists in the map: the same browsing reads (hidden names left out, the mask, our name order; a
// symbolic link to a folder listed but never opened, so that a walk always ends), each with its size and
// date. A folder that cannot be read ends the walk with the error a road gives (orv::Error).
void catalogueFolder(const std::string& folder, CatalogueRoad road, const std::string& mask, CatalogueWriter& writer);

}  // namespace orv
