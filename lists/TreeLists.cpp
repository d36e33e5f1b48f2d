#include "lists/TreeLists.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/NameForm.h"
#include "app/Platform.h"
#include "app/TextList.h"
#include "fsbrowse/FolderReadAhead.h"
#include "fsbrowse/FolderReading.h"
#include "lists/PathForms.h"

namespace orv {

namespace {

constexpr int StepTwoPage = 1;

void resizeSequences(SharedState& state, long long end) {
    const auto size = static_cast<std::size_t>(end) + 1;
    state.FolderPaths.resize(size);
    state.FolderNumbers.resize(size);
}

// Moves the file list to `folder` the way the window does it, through the hidden directory list and its
// change handler. When neither control had to move (both already on the folder) nothing re-read the file
// list, so it is re-read here: the saved list must be the folder's files as they are now, under the mask in
// force, and the current directory must end up in that folder.
void showFilesOf(TreeBrowsing& browsing, const std::string& folder) {
    const std::string listedBefore = browsing.FileListBox1.directory();
    browsing.DirectoryListBox1.setDirectory(folder);
    if (browsing.FileListBox1.directory() != listedBefore) return;
    const std::string& opened = browsing.DirectoryListBox1.directory();
    if (browsing.FileListBox1.directory() != opened)
        browsing.FileListBox1.setDirectory(opened);
    else
        browsing.FileListBox1.update();
}

void handOver(TreeWindowPort& treeWindow, MainWindowPort& mainWindow, bool hideTreeWindow) {
    mainWindow.clearCommandBoxes();
    if (hideTreeWindow) treeWindow.hideWindow();
    mainWindow.showWindow();
    // After showing: the main window's activation turns it to "Шаг 1".
    mainWindow.turnToPage(StepTwoPage);
    mainWindow.disableCommandBoxes();
}

// BaseFolder names the walked folder once a structure list is made; with no complete walk to take it from,
// BaseFolder is left as it is.
void setBaseFolderToWalkedFolder(SharedState& state) {
    if (state.WalkCount > 0 && state.FolderPaths.size() > 1) state.BaseFolder.setText(nameToLine(state.FolderPaths[1]));
}

// Whether a list line is already the line form of the name it stands for: no reference in it, and only
// characters that every reading and writing of a line keeps as they are (ASCII, two-byte sequences). Nearly
// every line is, and is then copied instead of being decoded and encoded again.
bool isOwnLineForm(std::string_view line) {
    for (const char ch : line) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == '&' || b >= 0xE0 || b == 0xC0 || b == 0xC1) return false;
    }
    return true;
}

// The full structure's lines: every walked folder followed by its files, each path cut by `cut` bytes (the
// walk's base folder; none for the structure copy). A file's path is its folder's, the separator and the
// name; cut, it is the cut folder path with its separator followed by the name, or, where the cut reaches
// past the folder, the rest of the name. The line form of such a path is that of the folder part followed by
// that of the name: the folder part ends with the separator, so no character and no reference runs across
// the two. The name's part is the file's own list line, copied as it is where it is already its own line form
// and nothing is cut from it.
class StructureLines {
public:
    StructureLines(const std::vector<std::string>& paths, std::size_t cut) : paths_(paths), cut_(cut) {}

    void appendFolder(std::string& out, std::size_t k) const {
        appendNameAsLine(out, withoutLeadingBytes(paths_[k], cut_));
    }
    std::size_t folderSize(std::size_t k) const { return withoutLeadingBytes(paths_[k], cut_).size(); }
    // Folder k's part of its files' lines; called for each folder in turn before its files.
    void enter(std::size_t k) {
        const std::string folderSlash = paths_[k] + platform::Separator;
        nameCut_ = cut_ > folderSlash.size() ? cut_ - folderSlash.size() : 0;
        folderLine_ = nameToLine(withoutLeadingBytes(folderSlash, cut_));
    }
    std::size_t folderLineSize() const { return folderLine_.size(); }
    void appendFile(std::string& out, std::string_view line) const {
        out += folderLine_;
        if (nameCut_ == 0 && isOwnLineForm(line))
            out += line;
        else
            appendNameAsLine(out, withoutLeadingBytes(lineToName(line), nameCut_));
    }

private:
    const std::vector<std::string>& paths_;
    const std::size_t cut_;
    std::string folderLine_;
    std::size_t nameCut_ = 0;
};

// The text of the full structure's lines of the walk's first `folders` folders (paths and numbers from 1
// on), every line followed by CR LF. Measured first, so that a list of many megabytes is made in its one
// allocation. `reached` follows the folder whose list is read, the failing one when a read throws; `gauge`,
// where there is one, the folders made.
std::string structureText(const std::vector<std::string>& paths, const std::vector<std::string>& numbers,
                          std::size_t folders, std::size_t cut, WorkingStore& store, GaugePort* gauge,
                          std::size_t& reached, std::size_t& lines) {
    StructureLines made(paths, cut);
    std::string text, storage;
    std::size_t size = 0;
    for (reached = 1; reached <= folders; ++reached) {
        made.enter(reached);
        size += made.folderSize(reached) + 2;
        forEachLine(store.peekFolderList(numbers[reached], storage),
                    [&](std::string_view line) { size += made.folderLineSize() + line.size() + 2; });
    }
    text.reserve(size);
    platform::adviseLargeBuffer(text.data(), text.capacity());
    lines = 0;
    for (reached = 1; reached <= folders; ++reached) {
        made.enter(reached);
        made.appendFolder(text, reached);
        text += CRLF;
        ++lines;
        forEachLine(store.peekFolderList(numbers[reached], storage), [&](std::string_view line) {
            made.appendFile(text, line);
            text += CRLF;
            ++lines;
        });
        if (gauge != nullptr) {
            // The range runs one past the folder count, so this bar never quite fills while the lists are read.
            gauge->setRange(1, static_cast<long long>(folders) + 1);
            gauge->setProgress(static_cast<long long>(reached));
        }
    }
    return text;
}

// The structure copy: the full structure's lines uncut.
std::string structureCopyText(const std::vector<std::string>& paths, const std::vector<std::string>& numbers,
                              std::size_t folders, WorkingStore& store) {
    std::size_t reached = 0, lines = 0;
    return structureText(paths, numbers, folders, 0, store, nullptr, reached, lines);
}

// MapList's text when the full structure stops at the walk's folder k (its lists read up to the one before):
// the uncut lines gathered so far, the failing folder's line last.
std::string structureUpTo(const SharedState& state, WorkingStore& store, std::size_t k, std::size_t folders) {
    std::string text;
    for (std::size_t j = 1; j <= k && j <= folders; ++j) {
        appendNameAsLine(text, state.FolderPaths[j]);
        text += CRLF;
        if (j == k) break;
        forEachLine(store.readFolderList(state.FolderNumbers[j]), [&](std::string_view line) {
            appendNameAsLine(text, state.FolderPaths[j] + platform::Separator + lineToName(line));
            text += CRLF;
        });
    }
    return text;
}

// The structure copy handed to the store. One that writes it behind the operation makes it there too, from
// its own copy of the walk's paths and numbers; the lists it reads stay until the next walk, which waits
// for it. When the copy cannot be written, MapList holds it instead; when a list cannot be read again for
// it, MapList holds the structure made, `relative`.
void handStructureCopy(SharedState& state, WorkingStore& store, std::size_t folders, std::string& relative) {
    if (store.makesStructureCopyBehind()) {
        const auto first = [folders](const std::vector<std::string>& all) {
            return std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(folders) + 1);
        };
        std::function<std::string()> make = [paths = first(state.FolderPaths), numbers = first(state.FolderNumbers),
                                              folders, &store] {
            return structureCopyText(paths, numbers, folders, store);
        };
        try {
            store.takeStructureCopyMadeBy(std::move(make));
        } catch (...) {
            state.MapList.takeText(make());
            throw;
        }
        return;
    }
    std::string absolute;
    try {
        absolute = structureCopyText(state.FolderPaths, state.FolderNumbers, folders, store);
    } catch (...) {
        state.MapList.takeText(std::move(relative));
        throw;
    }
    try {
        store.takeStructureCopy(std::move(absolute));
    } catch (...) {
        state.MapList.takeText(std::move(absolute));
        throw;
    }
}

// The full structure into MapList, cut by the walk's base folder, and for a store that keeps a structure copy
// the same lines uncut. On a failing read the list holds the uncut lines gathered so far, the failing
// folder's line last.
void fullStructure(SharedState& state, WorkingStore& store, const StructureExtent& extent, GaugePort& gauge) {
    std::size_t reached = 1, lines = 0;
    std::string relative;
    try {
        relative = structureText(state.FolderPaths, state.FolderNumbers, extent.folders, extent.cut, store, &gauge,
                                 reached, lines);
    } catch (...) {
        state.MapList.takeText(structureUpTo(state, store, reached, extent.folders));
        throw;
    }
    if (store.keepsStructureCopy()) handStructureCopy(state, store, extent.folders, relative);
    const auto total = static_cast<long long>(lines);
    gauge.setRange(0, total);
    gauge.setProgress(total);
    state.MapList.takeText(std::move(relative));
}

}  // namespace

// The walk rests on the outline numbering items in full pre-order: the children read in by opening item i
// take the numbers right after it, so the T items that followed the selection keep the last T numbers and
// E = count - T is always the last item of the selected subtree. Items from S to E are thus visited once
// each, a folder before its subfolders.
//
// MapList's text is built here and handed to the view in one piece, at the end and also when a step fails,
// so that the lines of the visits done so far stay in the list as they would if appended one by one.
void ExpandTree(SharedState& state, WorkingStore& store, TreeBrowsing& browsing, TreeWindowPort& window) {
    fsbrowse::DirectoryOutline& outline = browsing.DirectoryOutline1;
    GaugePort& gauge = window.gauge1();
    // Each visit reads its folder in the tree, in the hidden directory list and in the file list, one read
    // right after the other: they share one reading of it.
    const fsbrowse::SharedFolderReads sharedReads;

    const long long start = outline.selectedItem();
    const long long tail = outline.itemCount() - start;
    long long end = start;

    // The sequences are refilled from entry 1 on: whatever an earlier walk left there is no longer whole.
    state.WalkCount = 0;
    state.WalkBaseFolder.clear();
    resizeSequences(state, end);
    std::size_t visit = 1;
    state.MapList.clear();

    std::string mapText;
    // The visited folders' paths are gathered in one text and handed to FolderPaths when the walk ends or
    // stops. Made one by one between the folder tree's items, each would hold on to a page of the tree's
    // memory once the tree is let go.
    std::string paths;
    std::vector<std::size_t> pathEnds;
    const auto settle = [&] {
        state.MapList.takeText(std::move(mapText));
        std::size_t from = 0;
        for (std::size_t j = 0; j < pathEnds.size(); ++j) {
            state.FolderPaths[j + 1].assign(paths, from, pathEnds[j] - from);
            from = pathEnds[j];
        }
    };
    fsbrowse::OutlineItem* walked = nullptr;
    // The folders are read ahead of the walk on a second thread, in the walk's order, while this one lists
    // them: the disk is kept busy meanwhile.
    std::optional<fsbrowse::FolderReadAhead> readAhead;
    store.beginFolderLists();
    try {
        for (long long number = start; number <= end; ++number, ++visit) {
            fsbrowse::OutlineItem& item = outline.item(number);
            if (number == start) {
                walked = &item;
                readAhead.emplace(outline.normalisedPath(item));
            }
            // The walked folder is opened as the user chose it, also when it is a link; below it a link is
            // listed, never gone into.
            // A folder whose subfolders cannot be read fails the walk: taken for one without any, it would leave
            // them out of the lists unsaid.
            bool link = false;
            if (number == start)
                outline.expand(item, true);
            else
                link = outline.expandWithoutLinks(item, true);
            end = outline.itemCount() - tail;
            gauge.setRange(start, end);
            gauge.setProgress(number);
            resizeSequences(state, end);

            state.FolderNumbers[visit] = std::to_string(number);
            std::string rawPath = outline.rawFolderPath(item);
            appendNameAsLine(mapText, rawPath);
            mapText += CRLF;
            const std::string path = outline.normalisedPath(std::move(rawPath));
            paths += path;
            pathEnds.push_back(paths.size());

            if (link) {
                store.writeFolderNames(state.FolderNumbers[visit], {});
                continue;
            }
            showFilesOf(browsing, path);
            store.writeFolderNames(state.FolderNumbers[visit], browsing.FileListBox1.items());
        }
    } catch (...) {
        store.endFolderLists();
        settle();
        throw;
    }
    store.endFolderLists();
    // Done with the walk's folders: the reader and what it still holds go before the lists are handed over.
    readAhead.reset();
    settle();

    const std::string baseFolder = outline.rawFolderPath(*walked) + platform::Separator;
    state.BaseFolder.setText(nameToLine(baseFolder));
    state.WalkCount = visit - 1;
    state.WalkBaseFolder = baseFolder;
    gauge.setProgress(start);
    window.enableStructureButtons();
}

// The list and BaseFolder are the user's to edit between the walk and this click, so the number of folders
// and the cut count come from structureExtent(): at most the folders the last complete walk visited, cut by
// the walk's own base folder.
void MakeFolderStructure(SharedState& state, WorkingStore& store, TreeWindowPort& treeWindow,
                         MainWindowPort& mainWindow) {
    std::string storage;
    const std::string_view listed = state.MapList.peekText(storage);
    store.writeStructureCopy(listed);
    const StructureExtent extent = structureExtent(state, lineCount(listed));
    storage.clear();
    storage.shrink_to_fit();

    std::string text;
    for (std::size_t k = 1; k <= extent.folders; ++k) {
        appendNameAsLine(text, withoutLeadingBytes(state.FolderPaths[k], extent.cut));
        text += CRLF;
    }
    state.MapList.takeText(std::move(text));

    setBaseFolderToWalkedFolder(state);
    handOver(treeWindow, mainWindow, false);
}

LineSource MakeFullStructureLines(SharedState& state, WorkingStore& store, TreeWindowPort& treeWindow,
                                  MainWindowPort& mainWindow) {
    if (store.keepsStructureCopy()) {
        MakeFullStructure(state, store, treeWindow, mainWindow);
        LineSource source;
        source.lines = [&state](std::size_t, const std::function<void(std::string_view)>& take) {
            std::string storage;
            forEachLine(state.MapList.peekText(storage), take);
        };
        return source;
    }
    const StructureExtent extent = structureExtent(state, state.MapList.lineCount());
    state.MapList.clear();
    setBaseFolderToWalkedFolder(state);
    handOver(treeWindow, mainWindow, true);
    GaugePort& gauge = treeWindow.gauge2();

    // The lines in parts of whole folders with about PartBytes of file lists each, which the page can make
    // side by side: part i holds the folders from starts[i] up to starts[i + 1].
    constexpr std::size_t PartBytes = 64 << 10;
    auto starts = std::make_shared<std::vector<std::size_t>>(1, 1);
    std::size_t bytes = 0;
    std::string storage;
    for (std::size_t k = 1; k <= extent.folders; ++k) {
        if (bytes >= PartBytes) {
            starts->push_back(k);
            bytes = 0;
        }
        bytes += state.FolderPaths[k].size() + store.peekFolderList(state.FolderNumbers[k], storage).size();
    }
    starts->push_back(extent.folders + 1);
    auto lines = std::make_shared<std::atomic<long long>>(0);

    LineSource source;
    source.parts = starts->size() - 1;
    source.concurrent = store.peeksFromAnyThread();
    source.lines = [&state, &store, cut = extent.cut, starts, lines](
                       std::size_t part, const std::function<void(std::string_view)>& take) {
        StructureLines made(state.FolderPaths, cut);
        std::string line, storage;
        long long count = 0;
        for (std::size_t k = (*starts)[part]; k < (*starts)[part + 1]; ++k) {
            made.enter(k);
            line.clear();
            made.appendFolder(line, k);
            take(line);
            ++count;
            forEachLine(store.peekFolderList(state.FolderNumbers[k], storage), [&](std::string_view fileLine) {
                line.clear();
                made.appendFile(line, fileLine);
                take(line);
                ++count;
            });
        }
        *lines += count;
    };
    source.written = [&gauge, folders = extent.folders, starts, lines](std::size_t part) {
        gauge.setRange(1, static_cast<long long>(folders) + 1);
        gauge.setProgress(static_cast<long long>((*starts)[part + 1] - 1));
        if (part + 2 < starts->size()) return;
        gauge.setRange(0, *lines);
        gauge.setProgress(*lines);
    };
    return source;
}

void MakeFullStructure(SharedState& state, WorkingStore& store, TreeWindowPort& treeWindow,
                       MainWindowPort& mainWindow) {
    const StructureExtent extent = structureExtent(state, state.MapList.lineCount());
    state.MapList.clear();
    fullStructure(state, store, extent, treeWindow.gauge2());
    treeWindow.repaint();
    setBaseFolderToWalkedFolder(state);
    handOver(treeWindow, mainWindow, true);
}

}  // namespace orv
