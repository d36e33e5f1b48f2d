#include "lists/CatalogueWalk.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>
#include <string_view>

#include "app/Error.h"
#include "app/Platform.h"
#include "fsbrowse/ArchiveListing.h"
#include "fsbrowse/CatalogueFolder.h"
#include "fsbrowse/Masks.h"
#include "fsbrowse/Names.h"
#include "lists/CatalogueArchives.h"

namespace orv {

namespace {

using fsbrowse::CatalogueEntry;
using fsbrowse::CatalogueFolder;

// Open folders kept on the way down: deep enough for any usual tree, low enough to leave the process its
// descriptors. A deeper walk closes the folders nearest the top and opens them again, each from its parent,
// when it comes back to them.
constexpr std::size_t MaxOpenFolders = 128;

std::string joined(const std::string& folder, const std::string& name) {
    return !folder.empty() && platform::isSeparator(folder.back()) ? folder + name
                                                                   : folder + platform::Separator + name;
}

CatalogueSink::Entry sinkEntry(const CatalogueEntry& entry, std::string_view& target) {
    CatalogueSink::Entry out;
    out.name = entry.name;
    out.size = entry.size;
    out.mtime = entry.mtime;
    if (entry.link) {
        target = entry.linkTarget;
        out.linkTarget = &target;
    }
    return out;
}

// Reasons, for the reader of the page, of a folder the walk could not read.
constexpr const char* GoneReason = "папка удалена во время чтения";
constexpr const char* ReplacedReason = "папка заменена другим объектом во время чтения";
constexpr const char* ChangedReason = "папка изменилась во время чтения";

std::string readReason(int error) {
    if (error == EACCES || error == EPERM) return "нет доступа к папке";
    return "папку не удалось прочитать: " + systemReason(error);
}

class Walk {
public:
    Walk(ListKind kind, const std::string& mask, CatalogueSink& sink, const CatalogueWatch& watch)
        : kind_(kind), mask_(mask), sink_(sink), watch_(watch), everyName_(fsbrowse::takesEveryNameOnce(mask)) {}

    void run(const std::string& folder) {
        const bool walk = isWalk(kind_);
        // A walk's folders are opened and read ahead of it on threads of their own, in the walk's order,
        // while this one lists them.
        std::optional<fsbrowse::CatalogueReadAhead> readAhead;
        if (walk) readAhead.emplace(folder, listsFiles(kind_), watch_.beforeOpening);
        int error = 0;
        std::vector<CatalogueEntry> entries;
        bool announced = false;
        std::optional<CatalogueFolder> ahead;
        if (readAhead) ahead = readAhead->take(folder, entries, announced);
        CatalogueFolder top = ahead ? std::move(*ahead) : CatalogueFolder::openNamed(folder, error);
        if (error != 0) throw ioError(error);
        const auto listed = kind_ == ListKind::Files     ? CatalogueSink::Files
                            : kind_ == ListKind::TreeFiles ? CatalogueSink::Both
                                                           : CatalogueSink::Subfolders;
        frames_.clear();
        top_ = folder;
        enter(-1, folder, folder, std::move(top), CatalogueEntry{}, listed, ahead ? &entries : nullptr);
        if (!walk) {
            // One folder: its subfolders are listed, not opened.
            Frame& frame = frames_.back();
            if (kind_ == ListKind::Folders)
                for (const CatalogueEntry& sub : frame.subfolders) addUnopened(frame.number, sub, CatalogueSink::Nothing);
            frames_.clear();
            return;
        }
        while (!frames_.empty()) {
            Frame& frame = frames_.back();
            if (frame.next == frame.subfolders.size()) {
                frames_.pop_back();
                continue;
            }
            if (!frame.folder.isOpen() && !reopenLast()) continue;
            Frame& parent = frames_.back();
            const CatalogueEntry sub = parent.subfolders[parent.next++];
            if (sub.link) {
                addUnopened(parent.number, sub, CatalogueSink::Nothing);
                continue;
            }
            const std::string path = joined(parent.path, sub.name);
            entries.clear();
            announced = false;
            ahead.reset();
            if (readAhead) ahead = readAhead->take(path, entries, announced);
            if (ahead) {
                enter(parent.number, sub.name, path, std::move(*ahead), sub, listed, &entries);
                continue;
            }
            if (watch_.beforeOpening && !announced) watch_.beforeOpening(path);
            error = 0;
            CatalogueFolder opened = parent.folder.openSubfolder(sub.name, error);
            if (error == 0) {
                enter(parent.number, sub.name, path, std::move(opened), sub, listed, nullptr);
                continue;
            }
            // The folder of the listing is not there as a folder any more: what is there now is listed.
            CatalogueEntry now;
            if (!parent.folder.look(sub.name, now)) {
                addUnopened(parent.number, sub, CatalogueSink::Nothing);
                markFailed(path, ENOENT, GoneReason);
            } else if (now.link) {
                addUnopened(parent.number, now, CatalogueSink::Nothing);
            } else if (!now.folder) {
                addUnopened(parent.number, sub, CatalogueSink::Nothing);
                markFailed(path, ENOTDIR, ReplacedReason);
            } else {
                addUnopened(parent.number, now, CatalogueSink::Nothing);
                markFailed(path, error, readReason(error));
            }
        }
    }

    std::vector<CatalogueFailure> failures;

private:
    struct Frame {
        CatalogueFolder folder;
        std::string name, path;
        std::int32_t number = 0;
        std::vector<CatalogueEntry> subfolders;
        std::size_t next = 0;
    };

    // `readAhead`: the folder's entries as they were read ahead, when they were.
    void enter(std::int32_t parent, const std::string& name, const std::string& path, CatalogueFolder folder,
               const CatalogueEntry& entry, CatalogueSink::Listed listed, std::vector<CatalogueEntry>* readAhead) {
        std::vector<CatalogueEntry> entries;
        int error = 0;
        if (readAhead)
            entries = std::move(*readAhead);
        else
            error = folder.read(listsFiles(kind_), entries);
        CatalogueEntry own = entry;
        own.name = name;
        own.mtime = folder.date();
        own.link = false;
        own.size = 0;
        std::string_view target;
        const std::int32_t number = sink_.addFolder(parent, sinkEntry(own, target), listed);
        ++folders_;
        if (error != 0) markFailed(path, error, readReason(error));
        std::vector<CatalogueEntry> subfolders, files;
        for (CatalogueEntry& e : entries)
            if (!e.folder || kind_ == ListKind::Files || !leftOut(path, e))
                (e.folder ? subfolders : files).push_back(std::move(e));
        sortEntries(subfolders);
        // An archive read is listed as the folder of what it holds, in place of its file.
        std::vector<CatalogueEntry> archives;
        if (watch_.readArchives && listsFiles(kind_)) {
            const auto isArchive = [](const CatalogueEntry& e) { return !e.link && fsbrowse::looksLikeArchive(e.name); };
            std::copy_if(files.begin(), files.end(), std::back_inserter(archives), isArchive);
            files.erase(std::remove_if(files.begin(), files.end(), isArchive), files.end());
        }
        if (listsFiles(kind_)) addFiles(path, files);
        if (!archives.empty()) addArchives(number, path, folder, archives);
        if (watch_.progress) watch_.progress(folders_, files_);
        frames_.push_back({std::move(folder), name, path, number, std::move(subfolders), 0});
        closeFarthest();
    }

    // Keeps at most MaxOpenFolders folders of the chain open: the ones nearest the top but the catalogued
    // folder itself, which nothing could open again, are closed.
    void closeFarthest() {
        while (frames_.size() - closedFrames_ > MaxOpenFolders) frames_[++closedFrames_].folder.close();
    }

    // Opens the folders of the chain that a deep walk closed, each from its parent, down to the last one.
    // False when one of them is no longer the folder it was: the rest of the last one's subfolders are then
    // listed unopened.
    bool reopenLast() {
        const std::size_t keepFrom = frames_.size() > MaxOpenFolders ? frames_.size() - MaxOpenFolders : 1;
        std::size_t open = frames_.size() - 1;
        while (!frames_[open].folder.isOpen()) --open;
        for (std::size_t i = open + 1; i < frames_.size(); ++i) {
            int error = 0;
            CatalogueFolder again = frames_[i - 1].folder.openSubfolder(frames_[i].name, error);
            if (error != 0 || !again.sameFolderAs(frames_[i].folder)) {
                Frame& last = frames_.back();
                report(last.path, error != 0 ? error : ENOENT);
                for (; last.next < last.subfolders.size(); ++last.next) {
                    addUnopened(last.number, last.subfolders[last.next], CatalogueSink::Nothing);
                    sink_.markUnread(ChangedReason);
                }
                return false;
            }
            frames_[i].folder = std::move(again);
            if (i - 1 >= 1 && i - 1 < keepFrom) frames_[i - 1].folder.close();
        }
        closedFrames_ = keepFrom - 1;
        return true;
    }

    void addUnopened(std::int32_t parent, const CatalogueEntry& entry, CatalogueSink::Listed listed) {
        std::string_view target;
        CatalogueSink::Entry folder = sinkEntry(entry, target);
        // A folder's own size is no content of it: only a link's counts.
        if (!entry.link) folder.size = 0;
        sink_.addFolder(parent, folder, listed);
        ++folders_;
    }

    // The archives among a folder's listed files, each with what it holds below it.
    void addArchives(std::int32_t number, const std::string& path, const CatalogueFolder& folder,
                     std::vector<CatalogueEntry>& files) {
        sortEntries(files);
        for (const CatalogueEntry& file : files) {
            if (!everyName_ && !fsbrowse::nameMatchesMask(file.name, mask_)) continue;
            if (leftOut(path, file)) continue;
            int error = 0;
            const int fd = folder.openFile(file.name, error);
            fsbrowse::ArchiveListing listing;
            if (fd < 0)
                listing.problem = systemReason(error);
            else
                listing = fsbrowse::listArchive(fd);
            std::string_view target;
            const std::string problem = addArchive(sink_, number, sinkEntry(file, target), std::move(listing));
            ++folders_;
            if (!problem.empty()) failures.push_back({joined(path, file.name), problem});
        }
    }

    // Whether the user chose to leave out `entry` of the folder `path`.
    bool leftOut(const std::string& path, const CatalogueEntry& entry) const {
        if (!watch_.leaveOut) return false;
        std::string below = path.size() > top_.size() ? path.substr(top_.size()) : std::string();
        while (!below.empty() && platform::isSeparator(below.front())) below.erase(0, 1);
        for (char& c : below)
            if (platform::isSeparator(c)) c = '/';
        return watch_.leaveOut(below, entry.name, entry.folder);
    }

    void addFiles(const std::string& path, std::vector<CatalogueEntry>& files) {
        sortEntries(files);
        if (watch_.leaveOut)
            files.erase(std::remove_if(files.begin(), files.end(),
                                       [&](const CatalogueEntry& file) {
                                           return (everyName_ || fsbrowse::nameMatchesMask(file.name, mask_)) &&
                                                  leftOut(path, file);
                                       }),
                        files.end());
        std::string_view target;
        if (everyName_) {
            for (const CatalogueEntry& file : files) sink_.addFile(sinkEntry(file, target));
            files_ += files.size();
            return;
        }
        std::vector<std::string> names;
        names.reserve(files.size());
        for (const CatalogueEntry& file : files) names.push_back(file.name);
        const std::vector<std::string> matching = fsbrowse::namesMatching(names, mask_);
        // The matching names keep the list's order, a name two patterns match twice side by side: the
        // catalogue lists it once.
        std::size_t at = 0;
        for (std::size_t i = 0; i < matching.size(); ++i) {
            if (i > 0 && matching[i] == matching[i - 1]) continue;
            while (at < files.size() && files[at].name != matching[i]) ++at;
            if (at == files.size()) break;
            sink_.addFile(sinkEntry(files[at], target));
            ++files_;
        }
    }

    static void sortEntries(std::vector<CatalogueEntry>& entries) {
        std::sort(entries.begin(), entries.end(),
                  [](const CatalogueEntry& a, const CatalogueEntry& b) { return fsbrowse::nameLess(a.name, b.name); });
    }

    // The folder added last is marked with the reason, and its failure given back.
    void markFailed(const std::string& path, int error, const std::string& reason) {
        sink_.markUnread(reason);
        report(path, error);
    }

    void report(const std::string& path, int error) {
        failures.push_back({path, messageBoxText(ioError(error).what())});
    }

    ListKind kind_;
    const std::string& mask_;
    CatalogueSink& sink_;
    const CatalogueWatch& watch_;
    bool everyName_;
    std::string top_;
    std::vector<Frame> frames_;
    // frames_[1 .. closedFrames_] have their folders closed.
    std::size_t closedFrames_ = 0;
    std::uint64_t folders_ = 0, files_ = 0;
};

}  // namespace

std::vector<CatalogueFailure> catalogueFolder(const std::string& folder, ListKind kind, const std::string& mask,
                                              CatalogueSink& sink, const CatalogueWatch& watch) {
    Walk walk(kind, mask, sink, watch);
    walk.run(folder);
    return std::move(walk.failures);
}

}  // namespace orv
