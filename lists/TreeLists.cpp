#include "lists/TreeLists.h"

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

// The lines of a folder's list as splitLines gives them: a break at the very end starts no further line.
template <class Line>
void forEachListLine(std::string_view files, Line&& line) {
    std::size_t start = 0;
    while (start < files.size()) {
        std::size_t brk = files.find(CRLF, start);
        if (brk == std::string_view::npos) brk = files.size();
        line(files.substr(start, brk - start));
        start = brk + 2;
    }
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

// The full structure for a store that keeps no structure copy: the lines are made relative as they are
// read and the absolute list is never held. A file's absolute path is its folder's, the separator and the
// name; cut by the walk's base folder it is the cut folder path with its separator followed by the name,
// or, where the cut reaches past the folder, the rest of the name. The line form of such a path is that of
// the folder part followed by that of the name: the folder part ends with the separator, so no character
// and no reference runs across the two. Measured first, so that a list of many megabytes is made in its
// one allocation. On a failing read the list holds what the two passes would leave: the absolute lines
// gathered so far, the failing folder's line last.
void fullStructureWithoutCopy(SharedState& state, WorkingStore& store, const StructureExtent& extent,
                              GaugePort& gauge) {
    struct FolderCut {
        std::string folderLine;  // the line form of the cut folder path with its separator
        std::size_t nameCut;     // bytes cut from the name itself, where the cut reaches past the folder
    };
    const auto cutOf = [&extent, &state](std::size_t k) {
        const std::string folderSlash = state.FolderPaths[k] + platform::Separator;
        const std::size_t nameCut = extent.cut > folderSlash.size() ? extent.cut - folderSlash.size() : 0;
        return FolderCut{nameToLine(withoutLeadingBytes(folderSlash, extent.cut)), nameCut};
    };
    std::string relative, storage;
    std::size_t lines = 0;
    std::size_t k = 1;
    try {
        std::size_t size = 0;
        for (k = 1; k <= extent.folders; ++k) {
            const FolderCut cut = cutOf(k);
            size += withoutLeadingBytes(state.FolderPaths[k], extent.cut).size() + 2;
            forEachListLine(store.peekFolderList(state.FolderNumbers[k], storage),
                            [&](std::string_view line) { size += cut.folderLine.size() + line.size() + 2; });
        }
        relative.reserve(size);
        platform::adviseLargeBuffer(relative.data(), relative.capacity());
        for (k = 1; k <= extent.folders; ++k) {
            const FolderCut cut = cutOf(k);
            appendNameAsLine(relative, withoutLeadingBytes(state.FolderPaths[k], extent.cut));
            relative += CRLF;
            ++lines;
            forEachListLine(store.peekFolderList(state.FolderNumbers[k], storage), [&](std::string_view line) {
                relative += cut.folderLine;
                if (cut.nameCut == 0 && isOwnLineForm(line))
                    relative += line;
                else
                    appendNameAsLine(relative, withoutLeadingBytes(lineToName(line), cut.nameCut));
                relative += CRLF;
                ++lines;
            });
            // The range runs one past the folder count, so this bar never quite fills in the first pass.
            gauge.setRange(1, static_cast<long long>(extent.folders) + 1);
            gauge.setProgress(static_cast<long long>(k));
        }
    } catch (...) {
        relative.clear();
        relative.shrink_to_fit();
        std::string text;
        for (std::size_t j = 1; j <= k && j <= extent.folders; ++j) {
            appendNameAsLine(text, state.FolderPaths[j]);
            text += CRLF;
            if (j == k) break;
            forEachListLine(store.readFolderList(state.FolderNumbers[j]), [&](std::string_view line) {
                appendNameAsLine(text, state.FolderPaths[j] + platform::Separator + lineToName(line));
                text += CRLF;
            });
        }
        state.MapList.takeText(std::move(text));
        throw;
    }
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
    try {
        for (long long number = start; number <= end; ++number, ++visit) {
            fsbrowse::OutlineItem& item = outline.item(number);
            if (number == start) {
                walked = &item;
                readAhead.emplace(outline.normalisedPath(item));
            }
            // The walked folder is opened as the user chose it, also when it is a link; below it a link is
            // listed, never gone into.
            bool link = false;
            if (number == start)
                outline.expand(item);
            else
                link = outline.expandWithoutLinks(item);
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
        settle();
        throw;
    }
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

void MakeFullStructure(SharedState& state, WorkingStore& store, TreeWindowPort& treeWindow,
                       MainWindowPort& mainWindow) {
    const StructureExtent extent = structureExtent(state, state.MapList.lineCount());
    state.MapList.clear();
    GaugePort& gauge = treeWindow.gauge2();
    if (!store.keepsStructureCopy()) {
        fullStructureWithoutCopy(state, store, extent, gauge);
        treeWindow.repaint();
        setBaseFolderToWalkedFolder(state);
        handOver(treeWindow, mainWindow, true);
        return;
    }

    // Pass 1: the joined list of absolute paths, as the names' bytes, each followed by CR LF, and where each
    // ends (a name may hold a line break of its own, so the text alone does not tell). The per-folder lists
    // hold the names in their line form; the paths are cut by bytes in pass 2 and only then made lines again.
    // On a failing read the list keeps the lines gathered so far, the failing folder's line last.
    std::string joined;
    std::vector<std::size_t> lineEnds;
    // A file's line is the folder, the separator and the name, as fileLine joins them.
    const auto addLine = [&joined, &lineEnds](std::string_view folder, std::string_view name, bool isFile) {
        joined.append(folder);
        if (isFile) {
            joined += platform::Separator;
            joined.append(name);
        }
        lineEnds.push_back(joined.size());
        joined += CRLF;
    };
    // The joined paths as a list's text: each in its line form, followed by CR LF.
    const auto joinedAsLines = [&joined, &lineEnds] {
        std::string text;
        text.reserve(joined.size());
        std::size_t lineStart = 0;
        for (const std::size_t lineEnd : lineEnds) {
            appendNameAsLine(text, std::string_view(joined).substr(lineStart, lineEnd - lineStart));
            text += CRLF;
            lineStart = lineEnd + 2;
        }
        return text;
    };
    try {
        for (std::size_t k = 1; k <= extent.folders; ++k) {
            const std::string& folder = state.FolderPaths[k];
            addLine(folder, {}, false);
            const std::string files = store.readFolderList(state.FolderNumbers[k]);
            // The file's lines as splitLines gives them: a break at the very end starts no further line.
            std::size_t start = 0;
            while (start < files.size()) {
                std::size_t brk = files.find(CRLF, start);
                if (brk == std::string::npos) brk = files.size();
                addLine(folder, lineToName(std::string_view(files).substr(start, brk - start)), true);
                start = brk + 2;
            }
            // The range runs one past the folder count, so this bar never quite fills in the first pass.
            gauge.setRange(1, static_cast<long long>(extent.folders) + 1);
            gauge.setProgress(static_cast<long long>(k));
        }
        store.writeStructureCopy(joinedAsLines());
    } catch (...) {
        state.MapList.takeText(joinedAsLines());
        throw;
    }

    // Pass 2: every line made relative to the walked folder. The range is the same for every line, so it
    // is set once; the window decides how often the repaints it is asked for reach the screen.
    const auto total = static_cast<long long>(lineEnds.size());
    gauge.setRange(0, total);
    gauge.setProgress(0);
    std::string relative;
    relative.reserve(joined.size());
    std::size_t lineStart = 0;
    for (long long x = 0; x < total; ++x) {
        const std::size_t lineEnd = lineEnds[static_cast<std::size_t>(x)];
        const std::string_view line = std::string_view(joined).substr(lineStart, lineEnd - lineStart);
        appendNameAsLine(relative, withoutLeadingBytes(line, extent.cut));
        relative += CRLF;
        lineStart = lineEnd + 2;
        gauge.setProgress(x);
        treeWindow.repaint();
    }
    joined.clear();
    joined.shrink_to_fit();
    gauge.setRange(0, total);
    gauge.setProgress(total);
    treeWindow.repaint();
    state.MapList.takeText(std::move(relative));

    setBaseFolderToWalkedFolder(state);
    handOver(treeWindow, mainWindow, true);
}

}  // namespace orv
