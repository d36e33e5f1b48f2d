/*
 * Turns the command line's arguments into one Options value, or throws UsageError with the words
 * to show. A single table of rows drives both sides: parseOptions looks an option up there and
 * calls its row's function to store the value, and usageText prints the same rows as the help.
 * Checks on one value happen in the row's function as the option is met. Checks between options
 * wait until all arguments are read, because options and folders may come in any order.
 */
#include "cli/Options.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Error.h"
#include "app/SharedState.h"
#include "app/Version.h"
#include "fsbrowse/ArchiveListing.h"
#include "htmlmap/HtmlMap.h"
#include "lists/CatalogueList.h"

namespace orv::cli {

// ORVISTA_VERSION has to be a string literal, since the two are joined by literal concatenation at
// compile time.
const char* const VersionText = "orvista-map " ORVISTA_VERSION;
const char* const TryHelpText = "Try 'orvista-map --help'.";

namespace {

// One option of the command line. A row with a value name takes a value ("--mask MASK", "--mask=MASK",
// "-m MASK", "-mMASK"); a row without one is a switch. Adding an option is adding a row.
struct OptionRow {
    char shortName;         // 0: long form only
    const char* longName;   // without the leading "--"
    const char* valueName;  // nullptr: a switch
    std::string help;       // words, wrapped to the help's width (a "\n" is a space)
    // Stores the value in the Options and may throw UsageError to refuse it. A switch gets an
    // empty string, which its function ignores.
    std::function<void(Options&, const std::string& value)> apply;
};

// Reads one decimal part of an R,G,B colour, 0 to 255. The limit of three digits keeps the sum at
// 999 or less, so it cannot overflow before the range check; "007" gives 7, while "256", "-1" and
// " 1" are refused. On failure `value` may hold a partial number, so callers must look at the
// result first.
bool parseComponent(const std::string& text, std::uint32_t& value) {
    if (text.empty() || text.size() > 3) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value <= 255;
}

// `option` is the long name without dashes and serves only the error message; the parsing is
// parseColour's.
std::uint32_t colourValue(const char* option, const std::string& text) {
    const auto parsed = parseColour(text);
    if (!parsed)
        throw UsageError(std::string("option '--") + option + "': '" + text +
                         "' is not a colour: give #RRGGBB or R,G,B");
    return *parsed;
}

// A link base ends in "/" and is a relative reference or a URL of a scheme a browser opens as a document
// link: a "javascript:" or "data:" base would make every link of the page run or show what it holds.
std::string checkedLinkBase(const std::string& text) {
    const auto colon = text.find(':');
    const auto slash = text.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) {
        std::string scheme = text.substr(0, colon);
        // Schemes are case-insensitive, so "HTTP:" must compare equal to "http". Only ASCII
        // letters are changed, whatever the locale.
        for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (scheme != "http" && scheme != "https" && scheme != "ftp" && scheme != "file" && scheme != "smb")
            throw UsageError("option '--link-base' takes an http, https, ftp, file or smb URL or a relative one, not '" +
                             text + "'");
    }
    // An empty text has no colon and so gets past the scheme check; it must stop here, because
    // out.back() below needs at least one character.
    if (text.empty()) throw UsageError("option '--link-base' takes a URL, not ''");
    // Bytes a URL cannot hold as they are go percent-encoded; the rest is the user's URL as given.
    std::string out;
    static const char hex[] = "0123456789ABCDEF";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Control characters, the space, all bytes outside ASCII and the characters that could end
        // an HTML attribute or confuse a URL are encoded. "%" is not among them, so a base that is
        // already encoded is not encoded twice: "a b%20c" becomes "a%20b%20c".
        if (byte <= 0x20 || byte >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '`') {
            out += '%';
            // High half first, then low half: byte 0xE9 becomes "%E9".
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    if (out.back() != '/') out += '/';
    return out;
}

// Built at the first call and never changed afterwards, so the row pointers that findLong and
// findShort give out stay valid. The order of the rows is the order of the help.
const std::vector<OptionRow>& optionTable() {
    static const std::vector<OptionRow> rows = {
        {'l', "list", "files|folders|tree|tree-files",
         "what the page lists: the files of FOLDER (the map's default), its\n"
         "subfolders, its whole subtree of folders, or the subtree with the files\n"
         "in it (the catalogue's default)",
         [](Options& o, const std::string& v) {
             // Remembers that the user chose, so that parseOptions does not put the catalogue's
             // default over an explicit "--list files".
             o.listGiven = true;
             if (v == "files")
                 o.list = ListKind::Files;
             else if (v == "folders")
                 o.list = ListKind::Folders;
             else if (v == "tree")
                 o.list = ListKind::Tree;
             else if (v == "tree-files")
                 o.list = ListKind::TreeFiles;
             else
                 throw UsageError("option '--list' takes files, folders, tree or tree-files, not '" + v + "'");
         }},
        {0, "format", "map|catalogue",
         "the page: the HTML map (default), or a catalogue page in UTF-8 with a\n"
         "folder tree, sizes, dates and a search (the map's page options do not\n"
         "apply to it)",
         [](Options& o, const std::string& v) {
             if (v == "map")
                 o.format = Format::Map;
             else if (v == "catalogue")
                 o.format = Format::Catalogue;
             else
                 throw UsageError("option '--format' takes map or catalogue, not '" + v + "'");
             // With this set, --update no longer switches the format by itself; "--format map
             // --update PAGE" is then refused instead of quietly becoming a catalogue.
             o.formatGiven = true;
         }},
        {0, "hidden", nullptr,
         "the catalogue lists hidden entries too (names beginning with \".\"; on\n"
         "Windows the hidden or system attribute); without it they are left out\n"
         "and counted on the page",
         [](Options& o, const std::string&) { o.hidden = true; }},
        {'m', "mask", "MASK", "file mask, as in the filter box (\"*.jpg;*.png\"); default *.*",
         [](Options& o, const std::string& v) { o.mask = v; }},
        {0, "name", "FILE", std::string("page file name; default ") + DefaultPageFileName + " (the catalogue's: " +
             CataloguePageFileName + ")",
         [](Options& o, const std::string& v) { o.name = v; }},
        {0, "title", "TEXT", "page title (the catalogue's: default \"Каталог папки FOLDER\")", [](Options& o, const std::string& v) { o.title = v; }},
        {0, "bg", "COLOUR", "background colour, #RRGGBB or R,G,B",
         [](Options& o, const std::string& v) { o.bg = colourValue("bg", v); }},
        {0, "text", "COLOUR", "text colour", [](Options& o, const std::string& v) { o.text = colourValue("text", v); }},
        {0, "link", "COLOUR", "link colour", [](Options& o, const std::string& v) { o.link = colourValue("link", v); }},
        {0, "vlink", "COLOUR", "visited-link colour",
         [](Options& o, const std::string& v) { o.vlink = colourValue("vlink", v); }},
        {0, "font-size", "N", "font size of the links: 3, 4 or 6; any other whole number gives 5",
         [](Options& o, const std::string& v) {
             // The font-size box's own conversion, so that the command refuses what the window refuses,
             // with the window's words.
             try {
                 (void)StrToInt(v);
             } catch (const Error& e) {
                 throw UsageError(std::string("option '--font-size': ") + e.what());
             }
             // The text is kept as typed; the conversion above is only a check and its number is
             // dropped.
             o.fontSize = v;
         }},
        {'o', "output", "FILE",
         "write the page to FILE instead of FOLDER/NAME, its links leading from\n"
         "the folder FILE is in; - is standard output (the map in Windows-1251)",
         [](Options& o, const std::string& v) {
             // No file has an empty name: taken as the current directory, it would fail only after the walk.
             if (v.empty()) throw UsageError("option '--output' takes a file name or -, not ''");
             // The output options replace each other and the last one wins: "-o a.html -o -" ends
             // at standard output with no file set, "--stdout -o a.html" at the file.
             o.toStdout = v == "-";
             o.outputFile.reset();
             if (!o.toStdout) o.outputFile = v;
         }},
        {0, "stdout", nullptr, "the same as -o -",
         [](Options& o, const std::string&) {
             o.toStdout = true;
             o.outputFile.reset();
         }},
        {0, "exclude", "PATTERN",
         "catalogue: leave out the entries whose names match PATTERN (the masks'\n"
         "syntax); with a \"/\", those whose paths below FOLDER match it; may be\n"
         "given again",
         [](Options& o, const std::string& v) {
             if (v.empty()) throw UsageError("option '--exclude' takes a pattern, not ''");
             // Each use adds a pattern, unlike the options with a single value, where a later use
             // replaces the earlier one.
             o.excludes.push_back(v);
         }},
        {0, "link-base", "URL",
         "catalogue: links as URL and the path below FOLDER, for a page put on\n"
         "a web server or a share",
         [](Options& o, const std::string& v) { o.linkBase = checkedLinkBase(v); }},
        {0, "update", "PAGE",
         "catalogue: read the catalogue page PAGE, read the FOLDERs again into\n"
         "it (each in place of the same folder, or added), keep the others as\n"
         "they were, and replace PAGE",
         [](Options& o, const std::string& v) {
             if (v.empty()) throw UsageError("option '--update' takes a page, not ''");
             o.update = v;
         }},
        {0, "remove-top", "FOLDER", "with --update: drop the catalogued folder FOLDER from PAGE",
         [](Options& o, const std::string& v) {
             if (v.empty()) throw UsageError("option '--remove-top' takes a folder, not ''");
             o.removeTops.push_back(v);
         }},
        {0, "archives", nullptr,
         "catalogue: list what is inside zip, 7z, tar, ISO and cpio files below\n"
         "each of them",
         [](Options& o, const std::string&) {
             // Refused as soon as the option is met, before any folder is read.
             if (!fsbrowse::archivesReadable())
                 throw UsageError("--archives: this build reads no archives (it was built without libarchive)");
             o.archives = true;
         }},
        {'q', "quiet", nullptr, "no progress on standard error",
         [](Options& o, const std::string&) { o.quiet = true; }},
        {'V', "version", nullptr, "print the version and exit",
         [](Options& o, const std::string&) { o.version = true; }},
        {'h', "help", nullptr, "show this text and exit", [](Options& o, const std::string&) { o.help = true; }},
    };
    return rows;
}

// Names must match in full: "--form" does not stand for "--format". Gives nullptr for an unknown
// name, which parseOptions turns into the error.
const OptionRow* findLong(const std::string& name) {
    for (const OptionRow& row : optionTable())
        if (name == row.longName) return &row;
    return nullptr;
}

// Rows without a short form hold 0 there; the test against 0 keeps them from matching a null
// character in an argument.
const OptionRow* findShort(char name) {
    for (const OptionRow& row : optionTable())
        if (row.shortName != 0 && row.shortName == name) return &row;
    return nullptr;
}

// Words of `text` (parted by spaces and line breaks) in lines of at most `width` characters; a longer word
// has a line of its own.
std::vector<std::string> wrapWords(std::string_view text, std::size_t width) {
    // Starts with one empty line so that lines.back() is valid from the first word on; an empty
    // text therefore gives one empty line, not none.
    std::vector<std::string> lines(1);
    std::size_t start = 0;
    while (start < text.size()) {
        // After the last word find_first_of gives npos, the largest value, and min brings it back
        // to the end of the text.
        const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
        const std::string_view word = text.substr(start, end - start);
        // Two separators in a row give an empty word, which is skipped so that no double space
        // appears.
        if (!word.empty()) {
            // The 1 is the space before the word. The test for an empty line lets a word longer
            // than the width stay on it, rather than leaving a blank line above.
            if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width) lines.emplace_back();
            if (!lines.back().empty()) lines.back() += ' ';
            lines.back() += word;
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace

// Builds the help from the option table: the option in the left column, its wrapped words from
// column 24 on.
std::string usageText() {
    // Within 80 columns, the width of a terminal nobody has resized.
    constexpr std::size_t HelpColumn = 24, Width = 79;
    std::string text =
        "Usage: orvista-map [OPTIONS] FOLDER\n"
        "  or:  orvista-map --format catalogue [OPTIONS] FOLDER...\n"
        "Builds the HTML map of FOLDER, or the catalogue of one or more folders, and\n"
        "saves it into (the first) FOLDER.\n"
        "\n";
    for (const OptionRow& row : optionTable()) {
        // Both beginnings are 8 characters long, so the long names line up whether or not a row
        // has a short form.
        std::string head = row.shortName ? std::string("  -") + row.shortName + ", --" : std::string("      --");
        head += row.longName;
        if (row.valueName) head += std::string(" ") + row.valueName;
        const std::string indent(HelpColumn, ' ');
        // At least two spaces must part the option from its words. "      --link-base URL" has 21
        // characters and is padded to 24; "      --remove-top FOLDER" has 25, so its words start
        // on the next line.
        if (head.size() + 2 > HelpColumn)
            text += head + "\n" + indent;
        else
            text += head + std::string(HelpColumn - head.size(), ' ');
        const std::vector<std::string> lines = wrapWords(row.help, Width - HelpColumn);
        for (std::size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : "\n" + indent) + lines[i];
        text += "\n";
    }
    text +=
        "\n"
        "-- ends the options. Any of --title, --bg, --text, --link, --vlink and\n"
        "--font-size makes the map the parameterised map.\n"
        "Exit status: 0 the page was written, 1 an operation failed, 2 usage error.\n";
    return text;
}

// Takes "#RRGGBB" or "R,G,B" and packs it with red in the lowest byte, as a Windows COLORREF does,
// not in the order of the hex text. "#FF8000" and "255,128,0" both give 255 + 128 * 256 = 33023.
// Anything else gives nullopt, and the caller words the error.
std::optional<std::uint32_t> parseColour(const std::string& text) {
    if (!text.empty() && text[0] == '#') {
        if (text.size() != 7) return std::nullopt;
        std::uint32_t rgb[3];
        for (int i = 0; i < 3; ++i) {
            const int high = hexDigit(text[1 + 2 * i]);
            const int low = hexDigit(text[2 + 2 * i]);
            if (high < 0 || low < 0) return std::nullopt;
            rgb[i] = static_cast<std::uint32_t>(high * 16 + low);
        }
        return rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
    }
    const auto first = text.find(',');
    if (first == std::string::npos) return std::nullopt;
    const auto second = text.find(',', first + 1);
    if (second == std::string::npos) return std::nullopt;
    std::uint32_t r, g, b;
    // Everything after the second comma goes to the last part, so "1,2,3,4" fails there on its
    // comma; a missing part is empty and fails too. The three variables are read only once all of
    // them have parsed.
    if (!parseComponent(text.substr(0, first), r) || !parseComponent(text.substr(first + 1, second - first - 1), g) ||
        !parseComponent(text.substr(second + 1), b))
        return std::nullopt;
    return r | (g << 8) | (b << 16);
}

// `args` must not hold the program's name, as reading starts at index 0. The function reads all
// arguments first, then settles the defaults, then checks how the options go together; the later
// checks rely on the format being settled.
Options parseOptions(const std::vector<std::string>& args) {
    Options options;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    // The value of a row that takes one: the inline part when there is one, else the next argument.
    const auto takeValue = [&](const OptionRow& row, std::optional<std::string> inlineValue, std::size_t& i) {
        // An inline value counts even when empty: "--mask=" gives an empty mask and does not take
        // the next argument.
        if (inlineValue) return *inlineValue;
        if (i + 1 >= args.size()) throw UsageError(std::string("option '--") + row.longName + "' needs a value");
        // `i` is the main loop's own index, so moving it keeps the value from being read again as
        // an option or folder. The value may begin with "-", which is how "-o -" works.
        return args[++i];
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // "-" alone is an operand, as everywhere.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg[1] == '-') {
            const auto equals = arg.find('=');
            // Only the first "=" splits: "--title=a=b" is the name "title" with the value "a=b".
            // The 2 is the leading "--".
            const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            const OptionRow* row = findLong(name);
            if (!row) throw UsageError("unknown option '--" + name + "'");
            std::optional<std::string> inlineValue;
            if (equals != std::string::npos) inlineValue = arg.substr(equals + 1);
            if (!row->valueName && inlineValue)
                throw UsageError(std::string("option '--") + row->longName + "' takes no value");
            row->apply(options, row->valueName ? takeValue(*row, inlineValue, i) : std::string());
        } else {
            // A cluster of short options: switches may be grouped ("-qV"); one that takes a value ends the
            // cluster and takes the rest of it, or the next argument ("-ltree", "-l tree").
            for (std::size_t k = 1; k < arg.size(); ++k) {
                const OptionRow* row = findShort(arg[k]);
                if (!row) throw UsageError(std::string("unknown option '-") + arg[k] + "'");
                if (!row->valueName) {
                    row->apply(options, std::string());
                    continue;
                }
                std::optional<std::string> rest;
                // The rest is taken as it stands, with no "=" removed: "-l=tree" gives the value
                // "=tree", which --list refuses.
                if (k + 1 < arg.size()) rest = arg.substr(k + 1);
                row->apply(options, takeValue(*row, rest, i));
                // The letters after this one were its value, so they must not be read as options:
                // "-qo-" is --quiet and then --output with "-".
                break;
            }
        }
    }
    // Help and version need no FOLDER, so the checks below are skipped and the folders stay unset.
    // An unknown option or a bad value has already thrown by now, even beside --help.
    if (options.help || options.version) return options;
    // Only a catalogue grows: --update alone says which page.
    if (options.update && !options.formatGiven) options.format = Format::Catalogue;
    // Has to come after --update has settled the format, or "--update PAGE --hidden" would be
    // refused.
    if (options.hidden && options.format != Format::Catalogue)
        throw UsageError("--hidden is an option of the catalogue, not of the map");
    if (options.format == Format::Catalogue && options.mapLooks())
        throw UsageError("--bg, --text, --link, --vlink and --font-size are options of the map, not of the catalogue");
    // Files is the map's default; the catalogue gets its own only if --list was not used.
    if (options.format == Format::Catalogue && !options.listGiven) options.list = ListKind::TreeFiles;
    if (options.format != Format::Catalogue) {
        if (!options.excludes.empty()) throw UsageError("--exclude is an option of the catalogue (--format catalogue)");
        if (options.linkBase) throw UsageError("--link-base is an option of the catalogue (--format catalogue)");
        if (options.archives) throw UsageError("--archives is an option of the catalogue (--format catalogue)");
        if (options.update) throw UsageError("--update is an option of the catalogue, not of the map");
    }
    if (!options.removeTops.empty() && !options.update) throw UsageError("--remove-top needs --update PAGE");
    if (options.update) {
        // The page it grows is the page it writes, where its links lead from.
        if (options.toStdout || options.outputFile || options.name)
            throw UsageError("--update writes PAGE itself: -o, --stdout and --name do not go with it");
        // Removing alone is enough work for an update, so FOLDER may be left out when --remove-top
        // is given.
        if (operands.empty() && options.removeTops.empty()) throw UsageError("no FOLDER given");
        for (const std::string& folder : operands)
            if (folder.empty()) throw UsageError("FOLDER is empty");
        // `folder` is the first of `folders`, and empty when the update only removes; code that
        // uses it after an update must allow for that.
        options.folder = operands.empty() ? std::string() : operands.front();
        options.folders = operands;
        return options;
    }
    if (operands.empty()) throw UsageError("no FOLDER given");
    if (operands.size() > 1 && options.format != Format::Catalogue)
        throw UsageError("more than one FOLDER given: '" + operands[1] + "'");
    // An empty argument, such as an unset shell variable in quotes, still counts as an operand, so
    // it needs a check of its own.
    for (const std::string& folder : operands)
        if (folder.empty()) throw UsageError("FOLDER is empty");
    options.folder = operands.front();
    options.folders = operands;
    return options;
}

}  // namespace orv::cli
