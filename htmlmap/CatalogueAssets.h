#pragma once

namespace orv {

// The catalogue page's style sheet, the body between the summary line and the data, and its script (the
// texts and searching it shows and does, free of the document, what it says of each catalogued folder's
// disk, then the page itself): the files in htmlmap/catalogue/, built into the program so that the page
// needs nothing beside it.
extern const char* const CatalogueStyle;
extern const char* const CatalogueBody;
extern const char* const CatalogueTextScript;
extern const char* const CatalogueDisksScript;
extern const char* const CatalogueScript;

}  // namespace orv
