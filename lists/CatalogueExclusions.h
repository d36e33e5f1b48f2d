#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv {

// What a catalogue leaves out by the user's choice (orvista-map --exclude): patterns in the file masks'
// syntax ("*" any run, "?" one character, case ignored, ";" between patterns). A pattern without "/" is
// matched against each entry's name; one with "/" against the entry's path below the catalogued folder,
// name by name ("*" never takes a "/"), from the catalogued folder on ("фото/*.tmp", "*/cache"); a final "/"
// takes folders alone ("build/"). A folder left out is not entered.
class CatalogueExclusions {
public:
    CatalogueExclusions() = default;
    explicit CatalogueExclusions(std::vector<std::string> patterns);

    bool empty() const { return patterns_.empty(); }
    const std::vector<std::string>& patterns() const { return patterns_; }

    // Whether the entry `name` of the folder `below` (its path below the catalogued folder, names joined by
    // "/", "" for the catalogued folder itself) is left out.
    bool leavesOut(std::string_view below, std::string_view name, bool folder) const;

private:
    struct Rule {
        std::vector<std::string> parts;  // one part: a name pattern
        bool path = false;
        bool foldersOnly = false;
    };
    std::vector<std::string> patterns_;
    std::vector<Rule> rules_;
};

}  // namespace orv
