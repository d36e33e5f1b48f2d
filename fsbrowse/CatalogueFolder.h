#pragma once

// A folder held open for a catalogue's walk, each system its own way (CatalogueFolderPosix.cpp: a descriptor,
// subfolders opened relative to it without following a link; CatalogueFolderWindows.cpp: a handle opened on
// the reparse point itself; the build picks one). Entries are read with their own sizes and dates, a symbolic
// link as the link it is, so a walk by these never leaves its folder, whatever changes on the disk meanwhile.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv::fsbrowse {

// One entry of a folder: a folder, a file or anything else the folder holds (a device, a FIFO: listed as a
// file), or a symbolic link, whatever it leads to. A catalogue lists every entry it meets, unlike the
// browsing lists, which leave out a link that leads nowhere and anything that is neither file nor folder.
struct CatalogueEntry {
    std::string name;
    bool folder = false;  // a folder, or a link that leads to one
    bool link = false;
    bool dangling = false;   // a link that leads nowhere (or nowhere the walk may look)
    // Its own status could not be read (a folder that may be read but not searched): its name and kind, as
    // the folder's reading told them, and no figures.
    bool unexamined = false;
    std::string linkTarget;  // the link's own text
    std::int64_t size = 0;   // the entry's own: a link's is the length of its text
    std::int64_t mtime = 0;
};

// What a reading of a folder takes: files or folders alone, and the hidden entries or not (POSIX: a name
// beginning with "."; Windows: the hidden or system attribute).
struct CatalogueChoice {
    bool files = true;
    bool hidden = false;
};

// The hidden entries a reading left out: their number and their own sizes (a folder's counts nothing).
struct HiddenTally {
    std::uint64_t entries = 0;
    std::int64_t bytes = 0;
};

class CatalogueFolder {
public:
    // The folder the user named, by its path (links on the way followed: the user chose them). Error: the
    // system's code in `error` and a folder that is not open.
    static CatalogueFolder openNamed(const std::string& path, int& error);
    // A subfolder of this one by its name, never through a symbolic link: a name that has become a link or
    // something else than a folder fails, as one that is gone does.
    CatalogueFolder openSubfolder(const std::string& name, int& error) const;

    CatalogueFolder(CatalogueFolder&& other) noexcept;
    CatalogueFolder& operator=(CatalogueFolder&& other) noexcept;
    ~CatalogueFolder();

    bool isOpen() const;
    // Gives the system's resources of an open folder back; openSubfolder on its parent opens it again.
    void close();
    // The folder's own date.
    std::int64_t date() const;
    // Whether `other` is the very folder this one was (the same place on disk).
    bool sameFolderAs(const CatalogueFolder& other) const;

    // The entries `choice` takes, in the order the system gives them; without `choice.files` files are left
    // out unlooked at, and the hidden entries left out are counted in `hidden`. Returns 0, or the system's
    // code of the failure that ended the reading (the entries read before it kept), or of the first entry
    // whose status could not be read (that entry listed unexamined, the reading gone on).
    int read(const CatalogueChoice& choice, std::vector<CatalogueEntry>& entries, HiddenTally& hidden) const;

    // A regular file of this folder opened for reading by its name, never through a symbolic link (an
    // archive whose entries a catalogue lists): its descriptor (on Windows the C runtime's), or -1 with an
    // errno code in `error`.
    int openFile(const std::string& name, int& error) const;

    // Each system's own handle on the folder.
    struct State;
    // One name's entry as it is now (not followed when it is a link, which is listed as a link whatever it
    // leads to); false when there is no such entry.
    bool look(const std::string& name, CatalogueEntry& entry) const;

private:
    friend class CatalogueReadAhead;
    CatalogueFolder() = default;
    std::unique_ptr<State> state_;
};

// How many folders a walk may keep open on its way down: 128 at most, fewer where the process has few
// descriptors free (a share of them, the rest left to the readers ahead and everything else).
std::size_t foldersToKeepOpen();

// Opens and reads a catalogue walk's folders ahead of it, on threads of its own, the first ones in the
// walk's order first, each from its parent without following a link, as CatalogueFolder does (POSIX;
// Windows reads each folder as the walk comes to it). The walk is expected to open the folders in
// pre-order, `folder` first, each folder's subfolders in nameLess order, hidden folders and links left
// out; a folder it opens out of that order ends the reading ahead. `beforeOpening`, when given, is called
// with a folder's path right before it is first opened below `folder`, on whichever thread opens it.
class CatalogueReadAhead {
public:
    CatalogueReadAhead(const std::string& folder, const CatalogueChoice& choice,
                       std::function<void(const std::string& path)> beforeOpening);
    ~CatalogueReadAhead();
    CatalogueReadAhead(const CatalogueReadAhead&) = delete;
    CatalogueReadAhead& operator=(const CatalogueReadAhead&) = delete;

    // The walk's next folder, `path`, open, when it was opened and read ahead, and in `entries` what
    // CatalogueFolder::read gives of it (read to the end without trouble). Nothing when it was not: the walk
    // opens and reads it itself, and `announced` tells whether beforeOpening was called for it already.
    std::optional<CatalogueFolder> take(const std::string& path, std::vector<CatalogueEntry>& entries,
                                        HiddenTally& hidden, bool& announced);
    // Stops reading ahead and closes every descriptor the readers hold: the walk needs one of them. True when
    // there were any to give back.
    bool giveBackDescriptors();

    struct Readers;

private:
    std::unique_ptr<Readers> readers_;
};

}  // namespace orv::fsbrowse
