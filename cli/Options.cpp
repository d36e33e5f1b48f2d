#include "cli/Options.h"

#include "htmlmap/HtmlMap.h"

namespace orv::cli {

const char* const UsageText =
    "Usage: orvista-map [OPTIONS] FOLDER\n"
    "Builds the HTML map of FOLDER and saves it into FOLDER.\n"
    "\n"
    "  --list files|folders|tree|tree-files\n"
    "                      what the page lists: the files of FOLDER (default), its subfolders,\n"
    "                      its whole subtree of folders, or the subtree with the files in it\n"
    "  --format map|catalogue\n"
    "                      the page: the HTML map (default), or a catalogue page in UTF-8 with a folder\n"
    "                      tree, sizes, dates and a search (the map's page options do not apply to it)\n"
    "  --mask MASK         file mask, as in the filter box (\"*.jpg;*.png\"); default *.*\n"
    "  --name FILE         page file name; default index_QZ5.htm\n"
    "  --title TEXT        page title\n"
    "  --bg COLOUR         background colour, #RRGGBB or R,G,B\n"
    "  --text COLOUR       text colour\n"
    "  --link COLOUR       link colour\n"
    "  --vlink COLOUR      visited-link colour\n"
    "  --font-size N       font size of the links: 3, 4 or 6; any other whole number gives 5\n"
    "  --stdout            write the page to standard output (Windows-1251) instead of saving it\n"
    "  --quiet             no progress on standard error\n"
    "  --help              show this text\n"
    "\n"
    "Any of --title, --bg, --text, --link, --vlink and --font-size makes the page the parameterised map.\n"
    "Exit status: 0 the page was written, 1 an operation failed, 2 usage error.\n";

namespace {

bool parseComponent(const std::string& text, std::uint32_t& value) {
    if (text.empty() || text.size() > 3) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value <= 255;
}

}  // namespace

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
    if (!parseComponent(text.substr(0, first), r) || !parseComponent(text.substr(first + 1, second - first - 1), g) ||
        !parseComponent(text.substr(second + 1), b))
        return std::nullopt;
    return r | (g << 8) | (b << 16);
}

Options parseOptions(const std::vector<std::string>& args) {
    Options options;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) == 0) {
            const auto equals = arg.find('=');
            if (equals != std::string::npos) {
                inlineValue = arg.substr(equals + 1);
                arg.resize(equals);
            }
        }
        const auto flag = [&](bool& target) {
            if (inlineValue) throw UsageError("option " + arg + " takes no value");
            target = true;
        };
        const auto value = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= args.size()) throw UsageError("option " + arg + " needs a value");
            return args[++i];
        };
        const auto colour = [&]() -> std::uint32_t {
            const std::string text = value();
            const auto parsed = parseColour(text);
            if (!parsed) throw UsageError("'" + text + "' is not a colour: give #RRGGBB or R,G,B");
            return *parsed;
        };

        if (arg == "--help" || arg == "-h") {
            flag(options.help);
        } else if (arg == "--list") {
            const std::string road = value();
            if (road == "files") options.road = Road::Files;
            else if (road == "folders") options.road = Road::Folders;
            else if (road == "tree") options.road = Road::Tree;
            else if (road == "tree-files") options.road = Road::TreeFiles;
            else throw UsageError("--list takes files, folders, tree or tree-files, not '" + road + "'");
        } else if (arg == "--format") {
            const std::string format = value();
            if (format == "map") options.format = Format::Map;
            else if (format == "catalogue") options.format = Format::Catalogue;
            else throw UsageError("--format takes map or catalogue, not '" + format + "'");
        } else if (arg == "--mask") {
            options.mask = value();
        } else if (arg == "--name") {
            options.name = value();
        } else if (arg == "--title") {
            options.title = value();
        } else if (arg == "--bg") {
            options.bg = colour();
        } else if (arg == "--text") {
            options.text = colour();
        } else if (arg == "--link") {
            options.link = colour();
        } else if (arg == "--vlink") {
            options.vlink = colour();
        } else if (arg == "--font-size") {
            options.fontSize = value();
        } else if (arg == "--stdout") {
            flag(options.toStdout);
        } else if (arg == "--quiet") {
            flag(options.quiet);
        } else {
            throw UsageError("unknown option " + arg);
        }
    }
    if (options.help) return options;
    if (options.format == Format::Catalogue && options.parameterised())
        throw UsageError("--title, --bg, --text, --link, --vlink and --font-size are options of the map, not of the catalogue");
    if (operands.empty()) throw UsageError("no FOLDER given");
    if (operands.size() > 1) throw UsageError("more than one FOLDER given");
    options.folder = operands.front();
    if (options.folder.empty()) throw UsageError("FOLDER is empty");
    return options;
}

}  // namespace orv::cli
