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

using fsbrowse::HiddenTally;

std::string joined(const std::string& folder, const std::string& name) {
    return !folder.empty() && platform::isSeparator(folder.back()) ? folder + name
                                                                   : folder + platform::Separator + name;
}

CatalogueSink::Entry sinkEntry(const CatalogueEntry& entry, std::string_view& target) {
    CatalogueSink::Entry out;
    out.name = entry.name;
    // An entry whose status could not be read has no size to show.
    out.size = entry.unexamined ? -1 : entry.size;
    out.mtime = entry.mtime;
    if (entry.link) {
        target = entry.linkTarget;
        out.linkTarget = &target;
        out.dangling = entry.dangling;
    }
    return out;
}

bool outOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

// Reasons, for the reader of the page, of a folder the walk could not read.
constexpr const char* GoneReason = "папка удалена во время чтения";
constexpr const char* ReplacedReason = "папка заменена другим объектом во время чтения";
constexpr const char* ChangedReason = "папка изменилась во время чтения";
constexpr const char* LoopReason = "цикл в файловой системе: папка уже открыта выше";
// find's words for the same.
constexpr const char* LoopMessage = "File system loop detected";

std::string readReason(int error) {
    if (error == EACCES || error == EPERM) return "нет доступа к папке";
    return "папку не удалось прочитать: " + systemReason(error);
}

class Walk {
public:
    Walk(ListKind kind, const std::string& mask, CatalogueSink& sink, const CatalogueWatch& watch, bool hidden)
        : kind_(kind), mask_(mask), sink_(sink), watch_(watch), everyName_(fsbrowse::takesEveryNameOnce(mask)) {
        choice_.files = listsFiles(kind_);
        choice_.hidden = hidden;
    }

    void run(const std::string& folder) {
        const bool walk = isWalk(kind_);
        // Folders kept open on the way down: deep enough for any usual tree, few enough to leave the process
        // its descriptors. A deeper walk closes the folders nearest the top and opens them again, each from
        // its parent, when it comes back to them.
        maxOpen_ = fsbrowse::foldersToKeepOpen();
        // A walk's folders are opened and read ahead of it on threads of their own, in the walk's order,
        // while this one lists them.
        std::optional<fsbrowse::CatalogueReadAhead> readAhead;
        if (walk) readAhead.emplace(folder, choice_, watch_.beforeOpening);
        readAhead_ = readAhead ? &*readAhead : nullptr;
        int error = 0;
        std::vector<CatalogueEntry> entries;
        HiddenTally hidden;
        bool announced = false;
        std::optional<CatalogueFolder> ahead;
        if (readAhead) ahead = readAhead->take(folder, entries, hidden, announced);
        CatalogueFolder top = ahead ? std::move(*ahead) : CatalogueFolder::openNamed(folder, error);
        if (outOfDescriptors(error) && readAhead && readAhead->giveBackDescriptors())
            top = CatalogueFolder::openNamed(folder, error);
        if (error != 0) throw ioError(error);
        const auto listed = kind_ == ListKind::Files     ? CatalogueSink::Files
                            : kind_ == ListKind::TreeFiles ? CatalogueSink::Both
                                                           : CatalogueSink::Subfolders;
        frames_.clear();
        closedFrames_ = 0;
        top_ = folder;
        enter(-1, folder, folder, std::move(top), CatalogueEntry{}, listed, ahead ? &entries : nullptr, hidden);
        if (!walk) {
            // One folder: its subfolders are listed, not opened.
            Frame& frame = frames_.back();
            if (kind_ == ListKind::Folders)
                for (const CatalogueEntry& sub : frame.subfolders) addUnopened(frame.number, sub, CatalogueSink::Nothing);
            frames_.clear();
            sink_.countHidden(hidden_.entries, hidden_.bytes);
            return;
        }
        while (!frames_.empty()) {
            Frame& frame = frames_.back();
            if (frame.next == frame.subfolders.size()) {
                frames_.pop_back();
                // The frames closed on the way down that are gone now are no longer counted as closed.
                closedFrames_ = std::min(closedFrames_, frames_.empty() ? 0 : frames_.size() - 1);
                continue;
            }
            if (!frame.folder.isOpen() && !reopenLast()) continue;
            Frame& parent = frames_.back();
            const CatalogueEntry sub = parent.subfolders[parent.next++];
            // A link is never gone into; a folder that could not be examined could not be opened either (its
            // parent's failure stands for it).
            if (sub.link || sub.unexamined) {
                addUnopened(parent.number, sub, CatalogueSink::Nothing);
                continue;
            }
            const std::string path = joined(parent.path, sub.name);
            entries.clear();
            hidden = {};
            announced = false;
            ahead.reset();
            if (readAhead_) ahead = readAhead_->take(path, entries, hidden, announced);
            if (ahead) {
                if (loops(*ahead, parent.number, sub, path)) continue;
                enter(parent.number, sub.name, path, std::move(*ahead), sub, listed, &entries, hidden);
                continue;
            }
            if (watch_.beforeOpening && !announced) watch_.beforeOpening(path);
            error = 0;
            CatalogueFolder opened = openBelow(frames_.size() - 1, sub.name, error);
            if (error == 0) {
                if (loops(opened, frames_.back().number, sub, path)) continue;
                enter(frames_.back().number, sub.name, path, std::move(opened), sub, listed, nullptr, hidden);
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
        readAhead_ = nullptr;
        sink_.countHidden(hidden_.entries, hidden_.bytes);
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

    // A folder that is one of its own ancestors (a folder mounted inside itself) is listed, marked, and not
    // gone into: the walk would list the same folders again, and without an end where it leads further up.
    bool loops(const CatalogueFolder& folder, std::int32_t parent, const CatalogueEntry& sub,
               const std::string& path) {
        for (const Frame& frame : frames_) {
            if (!frame.folder.sameFolderAs(folder)) continue;
            CatalogueEntry own = sub;
            own.mtime = folder.date();
            addUnopened(parent, own, CatalogueSink::Nothing);
            sink_.markUnread(LoopReason);
            failures.push_back({path, LoopMessage});
            return true;
        }
        return false;
    }

    // The subfolder `name` of frames_[at], opened from it. Short of descriptors, the readers give theirs
    // back first, then the walk closes the open folders above frames_[at] but the catalogued one, keeping
    // fewer open from then on, before it gives up.
    CatalogueFolder openBelow(std::size_t at, const std::string& name, int& error) {
        for (;;) {
            error = 0;
            CatalogueFolder opened = frames_[at].folder.openSubfolder(name, error);
            if (!outOfDescriptors(error)) return opened;
            if (readAhead_ && readAhead_->giveBackDescriptors()) continue;
            std::size_t closed = 0;
            for (std::size_t i = 1; i < at; ++i) {
                if (!frames_[i].folder.isOpen()) continue;
                frames_[i].folder.close();
                ++closed;
            }
            if (closed == 0) return opened;
            maxOpen_ = std::max<std::size_t>(2, (at + 1 - closed) / 2 + 1);
        }
    }

    // `readAhead`: the folder's entries as they were read ahead, when they were, and the hidden ones left
    // out in `hidden`.
    void enter(std::int32_t parent, const std::string& name, const std::string& path, CatalogueFolder folder,
               const CatalogueEntry& entry, CatalogueSink::Listed listed, std::vector<CatalogueEntry>* readAhead,
               HiddenTally hidden) {
        std::vector<CatalogueEntry> entries;
        int error = 0;
        if (readAhead) {
            entries = std::move(*readAhead);
        } else {
            hidden = {};
            error = folder.read(choice_, entries, hidden);
        }
        hidden_.entries += hidden.entries;
        hidden_.bytes += hidden.bytes;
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

    // Keeps at most maxOpen_ folders of the chain open: the ones nearest the top but the catalogued folder
    // itself, which nothing could open again, are closed.
    void closeFarthest() {
        while (closedFrames_ + maxOpen_ < frames_.size() && closedFrames_ + 1 < frames_.size())
            frames_[++closedFrames_].folder.close();
    }

    // Opens the folders of the chain that a deep walk closed, each from its parent, down to the last one.
    // False when one of them is no longer the folder it was: the rest of the last one's subfolders are then
    // listed unopened.
    bool reopenLast() {
        const std::size_t keepFrom = frames_.size() > maxOpen_ ? frames_.size() - maxOpen_ : 1;
        std::size_t open = frames_.size() - 1;
        while (!frames_[open].folder.isOpen()) --open;
        for (std::size_t i = open + 1; i < frames_.size(); ++i) {
            int error = 0;
            CatalogueFolder again = openBelow(i - 1, frames_[i].name, error);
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
        failures.push_back(catalogueFailure(path, error));
    }

    ListKind kind_;
    fsbrowse::CatalogueChoice choice_;
    fsbrowse::CatalogueReadAhead* readAhead_ = nullptr;
    std::size_t maxOpen_ = 128;
    HiddenTally hidden_;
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

CatalogueFailure catalogueFailure(const std::string& path, int error) {
    const Error e = ioError(error);
    return {path, e.reason().empty() ? messageBoxText(e.what()) : e.reason()};
}

std::vector<CatalogueFailure> catalogueFolder(const std::string& folder, ListKind kind, const std::string& mask,
                                              CatalogueSink& sink, const CatalogueWatch& watch, bool hidden) {
    Walk walk(kind, mask, sink, watch, hidden);
    walk.run(folder);
    return std::move(walk.failures);
}

}  // namespace orv
