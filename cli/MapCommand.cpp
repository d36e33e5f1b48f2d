#include "cli/MapCommand.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "app/Cp1251.h"
#include "app/Error.h"
#include "app/FileSystem.h"
#include "app/Frame.h"
#include "app/Platform.h"
#include "app/SharedState.h"
#include "app/TextList.h"
#include "cli/TerminalGauge.h"
#include "fsbrowse/FolderPaths.h"
#include "fsbrowse/FolderReading.h"
#include "cli/CatalogueGrowth.h"
#include "htmlmap/Catalogue.h"
#include "htmlmap/CatalogueTops.h"
#include "htmlmap/HtmlMap.h"
#include "htmlmap/ParamsModel.h"
#include "htmlmap/ScriptedColourDialog.h"
#include "lists/Browsing.h"
#include "lists/CatalogueList.h"
#include "lists/CatalogueExclusions.h"
#include "lists/CatalogueWalk.h"
#include "lists/SimpleLists.h"
#include "lists/TreeLists.h"

namespace orv::cli {

namespace {

// The full-tree window as the command has it: its two progress bars on the terminal.
class TerminalTreeWindow : public TreeWindowPort {
public:
    explicit TerminalTreeWindow(bool showProgress)
        : gauge1_("orvista-map: walking", showProgress), gauge2_("orvista-map: listing", showProgress) {}
    GaugePort& gauge1() override { return gauge1_; }
    GaugePort& gauge2() override { return gauge2_; }
    void enableStructureButtons() override {}
    void hideWindow() override {}
    void repaint() override {}
    void finish() {
        gauge1_.finish();
        gauge2_.finish();
    }

private:
    TerminalGauge gauge1_, gauge2_;
};

Error cannotSelectBelowDot(const std::string& folder) {
    return Error("The folder tree cannot select \"" + folder +
                 "\": it leaves out folders whose names begin with a dot");
}

void buildSimpleList(const Options& options, SharedState& state, WorkingStore& store, const std::string& workFolder,
                     MainWindowPort& mainWindow) {
    // The controls are built on the current directory: built on FOLDER, they never read the directory the
    // command was started in, which may be huge, or gone.
    fsbrowse::enterFolder(options.folder);
    MainBrowsing browsing;
    // Opening the folder in the directory list points the file list at it through the window's wiring.
    browsing.DirectoryListBox1.setDirectory(options.folder);
    browsing.FileListBox1.setMask(options.mask);
    if (options.list == ListKind::Files) {
        MakeFileList(state, store, browsing, mainWindow);
    } else {
        // The folder list's file lands in the current directory, which the command makes its own folder.
        fsbrowse::enterFolder(workFolder);
        MakeFolderList(state, browsing, mainWindow);
    }
}

// The full structure with the files and the quick map of it, as the window makes them: the command needs the
// list only for the page, and writes the page from the walk's lists as the list's lines are made instead of
// holding the list whole. Returned: the source of those lines; none where the list is made into MapList.
std::optional<LineSource> buildTreeList(const Options& options, SharedState& state, WorkingStore& store,
                                        TerminalTreeWindow& treeWindow, MainWindowPort& mainWindow) {
    // The folder tree is built on the current directory, whose item it selects without opening it: the
    // state in which the user clicks "Раскрыть".
    fsbrowse::enterFolder(options.folder);
    auto browsing = std::make_unique<TreeBrowsing>();
    // A folder at or below a hidden one has no item; the tree then selects the nearest folder it shows,
    // and walking that one would catalogue, and save the page into, a folder nobody asked for.
    fsbrowse::DirectoryOutline& outline = browsing->DirectoryOutline1;
    if (outline.reveal(outline.folder()) != outline.selected()) throw cannotSelectBelowDot(options.folder);
    browsing->FileListBox1.setMask(options.mask);
    ExpandTree(state, store, *browsing, treeWindow);
    treeWindow.finish();
    // Nothing after the walk looks at the controls, and nothing here can show them again: the folder tree
    // of a big walk goes before the structure list is made beside the working lists.
    browsing.reset();
    platform::releaseFreeMemory();
    if (options.list == ListKind::TreeFiles && !options.parameterised())
        return MakeFullStructureLines(state, store, treeWindow, mainWindow);
    if (options.list == ListKind::Tree)
        MakeFolderStructure(state, store, treeWindow, mainWindow);
    else
        MakeFullStructure(state, store, treeWindow, mainWindow);
    treeWindow.finish();
    // The page is made from MapList alone.
    store.dropFolderLists();
    return std::nullopt;
}

void buildParameterisedMap(const Options& options, SharedState& state, MainWindowPort& mainWindow) {
    ParamsModel params(&state);
    PrepareMapParameters(state, params);
    if (options.title) params.setTitle(*options.title);
    ScriptedColourDialog dialog;
    if (options.bg) {
        dialog.confirmNext(*options.bg);
        ChooseBackgroundColour(state, params, dialog);
    }
    if (options.text) {
        dialog.confirmNext(*options.text);
        ChooseTextColour(state, params, dialog);
    }
    if (options.link) {
        dialog.confirmNext(*options.link);
        ChooseLinkColour(state, params, dialog);
    }
    if (options.vlink) {
        dialog.confirmNext(*options.vlink);
        ChooseVisitedLinkColour(state, params, dialog);
    }
    if (options.fontSize) params.setFontSizeText(*options.fontSize);
    if (options.name) params.setFileName(*options.name);
    MakeParameterisedMap(state, params, mainWindow);
}

// Standard output, set binary first, takes the page's bytes as they are.
void writeBytesToStdout(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
        throw streamWriteError(platform::lastError());
}

// A page held as a view's text goes out a slice at a time, as SaveMap writes it, never converted whole.
void writeToStdout(std::string_view viewText) { toCp1251InSlices(viewText, writeBytesToStdout); }

// Whether a folder is, or lies below, one whose name begins with a dot, whichever separators the system
// takes.
bool belowADotName(const std::string& folder) {
    for (std::size_t i = 0; i + 1 < folder.size(); ++i)
        if (platform::isSeparator(folder[i]) && folder[i + 1] == '.') return true;
    return false;
}

// Said after the failure of a page saved into the catalogued folder itself: a disc, a folder of another user's.
const char* const ElsewhereHint = "-o FILE writes the page elsewhere";

// Where the page goes, made ready before the walk, as a shell opens a redirection before its command runs:
// a page that cannot be written there stops the run before its longest part, not after it.
class PageTarget {
public:
    // `ownFile`: FOLDER/NAME, the page's place unless the options name another; `folder`: the folder its
    // links are made from.
    PageTarget(const Options& options, const std::string& ownFile, const std::string& folder) : linkFolder_(folder) {
        if (options.toStdout) {
            path_ = "-";
            return;
        }
        if (options.outputFile) {
            path_ = *options.outputFile;
            try {
                named_.emplace(path_);
            } catch (const Error& e) {
                fail(e);
            }
            // A page that replaces a file is read from that file's folder, the end of any link followed; one
            // written into a device or a pipe goes wherever its reader puts it, and its links lead from
            // FOLDER, as on standard output.
            const std::string& replaced = named_->replacedFile();
            if (!replaced.empty()) linkFolder_ = fsbrowse::absoluteFolder(platform::folderOfFile(replaced));
            return;
        }
        path_ = ownFile;
        own_ = true;
        // Tried and let go: the page itself is saved after the walk, as the windows save it.
        try {
            FileReplacement trial(ownFile);
        } catch (const Error& e) {
            fail(e);
        }
    }

    bool toStdout() const { return path_ == "-"; }
    NamedOutput* named() { return named_ ? &*named_ : nullptr; }
    // The folder the page's links must lead from: the one it is really written in.
    const std::string& linkFolder() const { return linkFolder_; }
    // The file the page went to, for the line that says so.
    std::string savedAs() const { return named_ && !named_->replacedFile().empty() ? named_->replacedFile() : path_; }
    [[noreturn]] void fail(const Error& e) const { throw CommandError(path_, e, own_ ? ElsewhereHint : ""); }

private:
    std::string path_, linkFolder_;
    bool own_ = false;
    std::optional<NamedOutput> named_;
};

// On a terminal, after the progress, where the page went: the one thing a user who ran the command wants
// to know next. Nothing when the output is standard output, whose user knows.
void tellWhereThePageWent(const PageTarget& target, bool onTerminal) {
    if (!onTerminal || target.toStdout()) return;
    platform::writeText(stderr, "orvista-map: saved " + target.savedAs() + "\n");
}

// The map's links lead from FOLDER, where the windows save it. A page written into another folder has
// `prefix`, the way from there to FOLDER, put before each link. In the map every "<a href=\"" starts a link:
// the names, titles and link texts around them are HTML text, in which no "<" stands.
class LinkRebase {
public:
    LinkRebase(std::string prefix, BytesSink out) : prefix_(std::move(prefix)), out_(std::move(out)) {}
    void operator()(std::string_view bytes) {
        static constexpr std::string_view Open = "<a href=\"";
        buffer_.clear();
        buffer_.reserve(bytes.size() + prefix_.size() * 64);
        for (const char c : bytes) {
            buffer_ += c;
            matched_ = c == Open[matched_] ? matched_ + 1 : (c == '<' ? 1 : 0);
            if (matched_ == Open.size()) {
                buffer_ += prefix_;
                matched_ = 0;
            }
        }
        out_(buffer_);
    }

private:
    std::string prefix_;
    BytesSink out_;
    std::string buffer_;
    std::size_t matched_ = 0;  // how much of Open the bytes so far end with, across slices
};

// "1 folder", "2 folders".
std::string counted(std::uint64_t n, const char* thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// The catalogue lists what the road lists, read straight from the disk with sizes and dates, and is saved
// into the catalogued folder as the map is. A folder it cannot read is marked in the page and given back.
std::vector<FolderProblem> runCatalogue(const Options& options) {
    std::vector<std::string> folders;
    for (const std::string& given : options.folders) {
        const std::string folder = fsbrowse::absoluteFolder(given);
        // As on the map's tree roads: the folder tree has no item for a folder at or below a hidden one.
        if (isWalk(options.list) && belowADotName(folder)) throw CommandError(folder, cannotSelectBelowDot(given));
        folders.push_back(folder);
    }
    // A page grown (--update) is read first: one that is not a catalogue of ours is refused before any walk.
    // It is then written as a page the user names with -o.
    std::optional<CataloguePageData> grown;
    Options written = options;
    if (options.update) {
        written.outputFile = absoluteName(*options.update);
        grown.emplace(readPageToGrow(*written.outputFile));
    }
    const std::vector<CatalogueTopStep> steps = planCatalogueTops(grown ? &*grown : nullptr, folders, options.removeTops);
    const std::string folder = folders.empty() ? std::string() : folders.front();
    // Saved into the first folder, that folder must be there first: its own error names it.
    if (!written.toStdout && !written.outputFile) {
        try {
            fsbrowse::enterFolder(folder);
        } catch (const Error& e) {
            throw CommandError(folder, e);
        }
    }
    // The page's links lead from where it is written; one on standard output lands where the user puts it,
    // and its links lead from the first folder, where it would be saved.
    PageTarget target(written, fsbrowse::childPath(folder, options.name.value_or(CataloguePageFileName)), folder);
    std::string title = options.title.value_or(grown ? grown->title() : "");
    if (!options.title && !grown) {
        title = folders.size() == 1 ? "Каталог папки " : "Каталог папок ";
        for (std::size_t i = 0; i < folders.size(); ++i) title += (i ? ", " : "") + folders[i];
    }
    const auto madeAt = static_cast<std::int64_t>(std::time(nullptr));
    CatalogueWriter writer(title, target.linkFolder(), madeAt);
    std::vector<FolderProblem> problems;
    // The walk cannot know its end: the terminal shows what it has listed, at most ten times a second.
    CatalogueWatch watch;
    const bool showProgress = !options.quiet && platform::isTerminal(stderr);
    std::uint64_t foldersBefore = 0, filesBefore = 0, foldersNow = 0, filesNow = 0;
    auto lastDraw = std::chrono::steady_clock::now();
    bool drawn = false;
    const auto draw = [&](const char* end) {
        std::fprintf(stderr, "\rorvista-map: cataloguing %s, %s%s", counted(foldersNow, "folder").c_str(),
                     counted(filesNow, "file").c_str(), end);
        std::fflush(stderr);
    };
    if (showProgress)
        watch.progress = [&](std::uint64_t folders, std::uint64_t files) {
            foldersNow = foldersBefore + folders;
            filesNow = filesBefore + files;
            const auto now = std::chrono::steady_clock::now();
            if (drawn && now - lastDraw < std::chrono::milliseconds(100)) return;
            lastDraw = now;
            drawn = true;
            draw("");
        };
    watch.readArchives = options.archives;
    const CatalogueExclusions exclusions(options.excludes);
    std::uint64_t excluded = 0;
    if (!exclusions.empty())
        watch.leaveOut = [&](std::string_view below, std::string_view name, bool isFolder) {
            const bool out = exclusions.leavesOut(below, name, isFolder);
            excluded += out ? 1 : 0;
            return out;
        };
    for (const CatalogueTopStep& step : steps) {
        if (step.kept) {
            grown->replayTop(*step.kept, writer);
            continue;
        }
        const std::string& top = step.folder;
        if (options.linkBase) writer.setNextTopLink(linkWithBase(*options.linkBase, top, steps.size()));
        excluded = 0;
        try {
            const auto failures = catalogueFolder(top, options.list, options.mask, writer, watch, options.hidden);
            writer.setTopFacts(catalogueTopMembers({madeAt, step.volume, options.excludes, excluded}));
            foldersBefore = foldersNow;
            filesBefore = filesNow;
            for (const CatalogueFailure& failure : failures) problems.push_back({failure.path, failure.message});
        } catch (const Error& e) {
            if (drawn) std::fputc('\n', stderr);
            throw CommandError(top, e);
        }
    }
    if (drawn) draw("\n");
    try {
        if (target.toStdout()) {
            // The page's bytes as they are, as the saved file holds them.
            platform::setBinaryStandardOutput();
            writeCataloguePage(writer);
        } else if (NamedOutput* named = target.named()) {
            writer.writePage([named](std::string_view bytes) { named->write(bytes); });
            named->commit();
        } else {
            saveCataloguePage(fsbrowse::childPath(folder, options.name.value_or(CataloguePageFileName)), writer);
        }
    } catch (const Error& e) {
        target.fail(e);
    }
    tellWhereThePageWent(target, showProgress);
    return problems;
}

}  // namespace

std::string CommandError::text() const {
    std::string text = reason_.empty() ? messageBoxText(what()) : reason_;
    if (!hint_.empty()) text += " (" + hint_ + ")";
    return text;
}

std::vector<FolderProblem> runMapCommand(const Options& input, WorkingStore& store, const std::string& workFolder) {
    Options options = input;
    // Against the directory the command started in, before the road moves the current directory.
    if (options.outputFile) options.outputFile = absoluteName(*options.outputFile);
    if (options.format == Format::Catalogue) return runCatalogue(options);
    options.folder = absoluteName(options.folder);

    // FOLDER first, then the page's place, then the walk: each error as early as it can be known.
    try {
        fsbrowse::enterFolder(options.folder);
    } catch (const Error& e) {
        throw CommandError(options.folder, e);
    }
    PageTarget target(options, fsbrowse::childPath(options.folder, options.name.value_or(DefaultPageFileName)),
                      options.folder);

    StandaloneState standalone;
    SharedState& state = standalone.state;
    RecordingMainWindow mainWindow;
    const bool showProgress = !options.quiet && platform::isTerminal(stderr);
    TerminalTreeWindow treeWindow(showProgress);
    std::optional<LineSource> structureLines;

    try {
        if (options.list == ListKind::Files || options.list == ListKind::Folders)
            buildSimpleList(options, state, store, workFolder, mainWindow);
        else
            structureLines = buildTreeList(options, state, store, treeWindow, mainWindow);

        if (options.parameterised())
            buildParameterisedMap(options, state, mainWindow);
        else if (options.name)
            state.PageFileName.setText(*options.name);
    } catch (const FolderError& e) {
        // A walk names the folder it failed at, wherever below FOLDER that is.
        throw CommandError(e.folder(), e);
    } catch (const Error& e) {
        throw CommandError(options.folder, e);
    }

    try {
        // The page's own CR LF, byte for byte: a text-mode stream would make every LF CR LF again.
        if (target.toStdout()) platform::setBinaryStandardOutput();
        // A page written into FOLDER has the windows' links as they are; one written elsewhere leads them
        // from there.
        BytesSink named;
        if (NamedOutput* output = target.named()) {
            named = [output](std::string_view bytes) { output->write(bytes); };
            const std::string prefix = pageLink(target.linkFolder(), options.folder);
            if (!prefix.empty()) named = LinkRebase(prefix, std::move(named));
        }
        std::string storage;
        if (options.parameterised()) {
            if (target.toStdout())
                writeToStdout(state.HtmlText.peekText(storage));
            else if (named)
                toCp1251InSlices(state.HtmlText.peekText(storage), named);
            else
                SaveMap(state, mainWindow);
        } else {
            // The quick map is never shown here: it goes to its file or to standard output as it is built.
            const LineSource* lines = structureLines ? &*structureLines : nullptr;
            if (target.toStdout())
                MakeQuickMapInto(state, mainWindow, writeBytesToStdout, lines);
            else if (named)
                MakeQuickMapInto(state, mainWindow, named, lines);
            else
                MakeAndSaveQuickMap(state, mainWindow, lines);
            treeWindow.finish();
        }
        if (NamedOutput* output = target.named()) output->commit();
        if (target.toStdout() && std::fflush(stdout) != 0) throw streamWriteError(platform::lastError());
    } catch (const Error& e) {
        target.fail(e);
    }
    tellWhereThePageWent(target, showProgress);
    return {};
}

}  // namespace orv::cli
