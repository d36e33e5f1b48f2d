#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "lists/ListKind.h"

namespace orv::cli {

// A command line the command cannot run: the message says what is wrong, on one line.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The page kind: the HTML map, or the catalogue page (a tree with sizes, dates and a search).
enum class Format { Map, Catalogue };

struct Options {
    ListKind list = ListKind::Files;
    // Whether -l chose the road: the catalogue's own default is the whole tree.
    bool listGiven = false;
    Format format = Format::Map;
    bool formatGiven = false;  // --format was given
    std::string mask = "*.*";
    std::optional<std::string> name;
    std::optional<std::string> title;
    // Colour values with red in the low byte.
    std::optional<std::uint32_t> bg, text, link, vlink;
    std::optional<std::string> fontSize;
    // The page goes to standard output (-o -, --stdout) or to outputFile instead of FOLDER/NAME.
    bool toStdout = false;
    std::optional<std::string> outputFile;
    bool quiet = false;
    // The catalogue lists hidden entries too.
    bool hidden = false;
    bool help = false;
    bool version = false;
    std::string folder;
    // Every FOLDER given, `folder` first: the catalogue takes several.
    std::vector<std::string> folders;
    // The catalogue's own: patterns of what is left out; the base of its links; the page it grows
    // (--update PAGE) and the catalogued folders it drops from that page.
    std::vector<std::string> excludes;
    std::optional<std::string> linkBase;
    std::optional<std::string> update;
    std::vector<std::string> removeTops;
    bool archives = false;

    // Any page parameter makes the map the parameterised map; the catalogue takes a title of its own.
    bool parameterised() const { return format == Format::Map && (title || mapLooks()); }
    bool mapLooks() const { return bg || text || link || vlink || fontSize; }
};

// The arguments after the program name. Throws UsageError. With --help or --version the rest need not be
// complete.
Options parseOptions(const std::vector<std::string>& args);
// "#RRGGBB" (hex digits in either case) or "R,G,B" (decimal 0 to 255 each); nothing else.
std::optional<std::uint32_t> parseColour(const std::string& text);

// The --help text, made from the option table.
std::string usageText();
extern const char* const VersionText;  // "orvista-map 2.11"
extern const char* const TryHelpText;  // "Try 'orvista-map --help'."

}  // namespace orv::cli
