#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/CatalogueSink.h"
#include "lists/ListKind.h"

namespace orv {

// A folder the catalogue could not read, or not to its end: the folder's path and what went wrong there, in
// the system's words where the system gave the reason ("Permission denied"), as find says it.
struct CatalogueFailure {
    std::string path;
    std::string message;
};

// The failure of `path` for the system's error code `error`.
CatalogueFailure catalogueFailure(const std::string& path, int error);

// Points where a caller may look on while a catalogue is made.
struct CatalogueWatch {
    // Just before a subfolder is first opened, with its path: what a test changes on the disk there is what
    // a walk may meet at any moment. A walk opens its folders ahead of itself on threads of its own: it may
    // be called on any of them, and for a folder the walk does not come to in the end.
    std::function<void(const std::string& path)> beforeOpening;
    // After each folder, with the folders and files listed so far.
    std::function<void(std::uint64_t folders, std::uint64_t files)> progress;
    // Whether an entry the list would show is left out by the user's choice (CatalogueExclusions): with the
    // path of its folder below the catalogued one ("/" between names, "" for that one). A folder left out is
    // not entered.
    std::function<bool(std::string_view below, std::string_view name, bool folder)> leaveOut;
    // Whether what is inside archives (fsbrowse/ArchiveListing.h) is listed below each archive file the list
    // shows; an archive that cannot be read, or not to its end, is marked and given back as a failure.
    bool readArchives = false;
};

// Catalogues `folder` (absolute) into `sink` as a list of `kind` lists it: every entry the walk meets (the
// mask, the program's name order), each with its own size and date; hidden entries (a leading "." on POSIX,
// the hidden or system attribute on Windows) are left out, counted, and told to the sink once at the end,
// unless `hidden` lists them. A symbolic link is listed as a link, with its text, whatever it leads to (one
// that leads nowhere marked so), and never entered; every subfolder is opened from its parent without
// following a link, so the walk never leaves `folder` however the disk changes under it, and it goes to any
// depth. A subfolder that cannot be read (or whose entries cannot be examined), that is one of its own
// ancestors, or that is removed or replaced while the walk runs, is listed, marked with the reason, and
// given back as a failure; the walk carries on. Short of descriptors, the walk takes back those of its
// readers ahead, then keeps fewer folders open, before a folder fails. Throws orv::Error when `folder`
// itself cannot be opened.
std::vector<CatalogueFailure> catalogueFolder(const std::string& folder, ListKind kind, const std::string& mask,
                                              CatalogueSink& sink, const CatalogueWatch& watch = {},
                                              bool hidden = false);

}  // namespace orv
