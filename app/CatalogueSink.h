#pragma once

// What a catalogue's list builder hands over, entry by entry, to whatever keeps the catalogue (the page
// writer): the builders live beside the other list builders, the page beside the other pages, and neither
// knows the other.

#include <cstdint>
#include <string_view>

namespace orv {

class CatalogueSink {
public:
    virtual ~CatalogueSink() = default;

    // What of a folder's entries the list looked at: a list of folders alone leaves out the files, a list of
    // one folder leaves its subfolders unopened, a symbolic link to a folder is never opened.
    enum Listed : unsigned { Nothing = 0, Files = 1, Subfolders = 2, Both = 3 };

    // An entry's own size (bytes) and date (seconds since 1970), never those of what a link leads to.
    // `linkTarget` is the link's text for a symbolic link, null for anything else.
    struct Entry {
        std::string_view name;
        std::int64_t size = 0;
        std::int64_t mtime = 0;
        const std::string_view* linkTarget = nullptr;
        // A link that leads nowhere.
        bool dangling = false;
        // Named by a list, but not on the disk: no size, no date.
        bool missing = false;
    };

    // Adds a folder below `parent` (a number an earlier addFolder gave) and returns its number. A catalogued
    // folder comes with parent -1 and its absolute path as its name; a catalogue may hold several, each
    // followed by its subtree. Folders come in pre-order, each followed by its files.
    virtual std::int32_t addFolder(std::int32_t parent, const Entry& folder, Listed listed) = 0;
    // Adds a file to the folder added last. A size below zero stands for one that could not be read.
    virtual void addFile(const Entry& file) = 0;
    // The folder added last could not be read, or not to its end: what it lists is what could be read.
    // `reason` says why, for the reader of the catalogue.
    virtual void markUnread(std::string_view reason) = 0;
    // The hidden entries a catalogued folder's walk left out: their number and their own sizes. Told once
    // per catalogued folder, after its entries.
    virtual void countHidden(std::uint64_t /*entries*/, std::int64_t /*bytes*/) {}
    // A catalogue of a list, after its entries: `outside` of the list's lines led outside the catalogued
    // folder and are not in it; `empty` when the list held no line at all.
    virtual void noteListLeftOut(std::uint64_t outside, bool empty) {
        (void)outside;
        (void)empty;
    }
    // The folder added last stands for an archive file of `ownSize` bytes, and what is added below it is the
    // archive's contents (their own sizes and dates), none of it on the disk as such.
    virtual void markArchive(std::int64_t ownSize) { (void)ownSize; }
};

}  // namespace orv
