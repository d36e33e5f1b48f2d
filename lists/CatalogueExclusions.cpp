/*
 * Compiles each exclusion pattern into a rule at construction, then tests entries against the
 * rules in order until one matches. Rules without a separator look at the entry's name alone. The
 * others compare the whole path, split by the same helper that split the pattern.
 */
#include "lists/CatalogueExclusions.h"

#include "app/Platform.h"
#include "fsbrowse/Masks.h"

namespace orv {

namespace {

std::vector<std::string> splitPath(std::string_view path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/' || platform::isSeparator(c)) {
            if (!part.empty()) parts.push_back(std::move(part));
            // A moved-from string has unspecified contents, so it is cleared before reuse.
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

}  // namespace

CatalogueExclusions::CatalogueExclusions(std::vector<std::string> patterns) : patterns_(std::move(patterns)) {
    for (const std::string& pattern : patterns_) {
        Rule rule;
        rule.path = pattern.find('/') != std::string::npos ||
                    (platform::Separator != '/' && pattern.find(platform::Separator) != std::string::npos);
        // Testing `path` first keeps `back()` off an empty pattern.
        rule.foldersOnly = rule.path && (pattern.back() == '/' || platform::isSeparator(pattern.back()));
        rule.parts = rule.path ? splitPath(pattern) : std::vector<std::string>{pattern};
        // "/" splits into no parts and is dropped, so `front()` below has an element.
        if (!rule.parts.empty()) rules_.push_back(std::move(rule));
    }
}

bool CatalogueExclusions::leavesOut(std::string_view below, std::string_view name, bool folder) const {
    std::vector<std::string> path;
    for (const Rule& rule : rules_) {
        if (rule.foldersOnly && !folder) continue;
        if (!rule.path) {
            if (fsbrowse::nameMatchesMask(name, rule.parts.front())) return true;
            continue;
        }
        // Built at most once per call, when the first path rule needs it.
        if (path.empty()) {
            path = splitPath(below);
            path.emplace_back(name);
        }
        if (path.size() != rule.parts.size()) continue;
        bool all = true;
        for (std::size_t i = 0; i < path.size() && all; ++i) all = fsbrowse::nameMatchesMask(path[i], rule.parts[i]);
        if (all) return true;
    }
    return false;
}

}  // namespace orv
