#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/CatalogueSink.h"

namespace orv {

// The catalogue page: one self-contained UTF-8 HTML file that shows a catalogued folder as a tree with
// sizes, dates and a search. Every name reaches the page only as data (JSON inside a
// <script type="application/json">); the page's own script puts names into the document through text and
// attribute setters alone, so no name is ever parsed as HTML.
//
// Folders are added in pre-order, each followed by its files, so that a folder's path is never written out:
// it is the chain of its parents. Names are the names' real bytes. The page holds the data in two blocks:
// the folders (with the catalogued folder's own files) before its script, so that the tree is drawn while
// the browser still reads the other block, the files of every other folder, after it.
class CatalogueWriter : public CatalogueSink {
public:
    // `title` is the page's title (plain text); `pageFolder` the folder the page is saved in (absolute), from
    // which its links lead; `madeAt` the time of cataloguing (Unix seconds), against which the dates are
    // stored.
    CatalogueWriter(std::string title, std::string pageFolder, std::int64_t madeAt);

    // A catalogued folder comes with parent -1 and its absolute path; its link leads there from the page's
    // folder. A link's text goes with it; a folder's own size is left out, a link's counts.
    std::int32_t addFolder(std::int32_t parent, const Entry& folder, Listed listed) override;
    void addFile(const Entry& file) override;
    void markUnread(std::string_view reason) override;
    void countHidden(std::uint64_t entries, std::int64_t bytes) override;
    void noteListLeftOut(std::uint64_t outside, bool empty) override;
    void markArchive(std::int64_t ownSize) override;
    // The link of the next catalogued folder (parent -1), in place of the one from the page's folder.
    void setNextTopLink(std::string link);
    // The facts of the catalogued folder added last (CatalogueTops.h): JSON members, each with a leading
    // ",", written as they are.
    void setTopFacts(std::string members);

    std::uint64_t folderCount() const { return folders_ == 0 ? 0 : folders_ - 1; }
    std::uint64_t fileCount() const { return files_; }
    std::uint64_t totalSize() const { return totalSize_; }

    // The whole page, handed to `sink` in a few large pieces.
    template <class Sink>
    void writePage(Sink&& sink) {
        closeFolder();
        const std::string head = pageHead();
        sink(std::string_view(head));
        sink(std::string_view(folderData_));
        sink(std::string_view("],\"root\":["));
        sink(std::string_view(rootFiles_));
        sink(std::string_view(listNotes()));
        sink(std::string_view(scriptPart()));
        sink(std::string_view(fileData_));
        sink(std::string_view("]</script>\n</body>\n</html>\n"));
    }
    std::string page();

private:
    void closeFolder();
    std::string pageHead() const;
    std::string listNotes() const;
    static std::string_view scriptPart();

    std::string title_, pageFolder_;
    std::int64_t madeAt_;
    // In the head, "tops": one object per catalogued folder with its facts. Then
    // [parent, name, age, listed, number of files, their size] per folder, with a seventh element
    // {"path": path, "href": link} for a catalogued folder (its name empty), {"link": text} for a link,
    // {"unread": reason} for a folder not read to its end, {"missing": 1} for one a list names that is not
    // on the disk, {"arc": its own size} for an archive (with "unread" when it could not be read to its
    // end); the first catalogued
    // folder's files; one array [name, size, age, ...] per folder, the catalogued folder's left empty. A
    // link's name is [name, text], [name, text, 1] for one that leads nowhere, a missing file's [name]. The
    // head holds the hidden entries left out as "hidden": [number, bytes]. After the first folder's files,
    // what a list's catalogue counts apart: "missing" files, lines "outside" the folder, an "emptyList".
    std::string folderData_, rootFiles_, fileData_;
    struct OpenRecord {
        std::int32_t parent = -1;
        std::string name;
        std::int64_t age = 0;
        Listed listed = Nothing;
        std::uint64_t files = 0, size = 0;
        bool link = false, missing = false;
        std::int64_t archiveSize = -1;  // an archive's own size; -1 for a folder
        std::string linkTarget, unreadReason;
        std::string topPath, topLink;
    } open_;
    std::optional<std::string> nextTopLink_;
    std::vector<std::string> topFacts_;
    bool folderOpen_ = false;
    bool filesListed_ = false;
    std::uint64_t folders_ = 0, files_ = 0, totalSize_ = 0;
    std::uint64_t hiddenEntries_ = 0;
    std::int64_t hiddenBytes_ = 0;
    std::uint64_t missingFiles_ = 0, linesOutside_ = 0;
    bool emptyList_ = false;
};

// The version of the page's data layout, in its data ("v"): a page of another version is not read back.
constexpr int CatalogueDataVersion = 4;

// Saves the page as `path`, replacing the file whole (FileReplacement): a failed write leaves the old page as
// it was. Errors as the whole-text write.
void saveCataloguePage(const std::string& path, CatalogueWriter& writer);
// Writes the page to standard output. Error: streamWriteError.
void writeCataloguePage(CatalogueWriter& writer);

// A name as a JSON string literal safe inside a <script> element: valid UTF-8 goes across as it is, but '"',
// '\\', control characters, "<" (so that no "</script" or "<!--" can appear), U+2028 and U+2029 are escaped;
// each byte that is not part of valid UTF-8 becomes the lone surrogate \udcXX (U+DC80 + the byte), which
// the page turns back into the very byte for the link and shows as U+FFFD.
void appendJsonName(std::string& out, std::string_view name);

// The link from the page's folder to a catalogued folder, with a final "/": relative ("../b/", "" for the
// page's own folder), each name percent-encoded as encodeLinkTarget does; a file: URL where no relative one
// exists (another drive or server on Windows).
std::string pageLink(const std::string& pageFolder, const std::string& folder);

}  // namespace orv
