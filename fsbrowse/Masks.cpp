
#include "fsbrowse/Masks.h"
#include <algorithm>
#include <cstddef>
#include "app/Cp1251.h"
#include "fsbrowse/Names.h"

namespace orv::fsbrowse {

namespace {

// Case folding for masks: Latin (ASCII and Latin-1) and Cyrillic.
char32_t foldCase(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c < 0x80) return c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs upper/lower as even/odd, except the ranges below that pair odd/even.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        return (c & 1) ? c : c + 1;
    }
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
        return (c & 1) ? c : c + 1;
    return c;
}

std::u32string folded(std::string_view text) {
    std::u32string s = utf8ToU32(text);
    for (char32_t& c : s) c = foldCase(c);
    return s;
}

// "*" any run, "?" exactly one character; both sides already folded.
bool globMatch(const std::u32string& name, const std::u32string& pattern) {
    size_t n = 0, p = 0;
    size_t starP = std::u32string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u32string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') ++p;
    return p == pattern.size();
}

struct Pattern {
    bool everyName;  // "*.*": as on Windows, also a name without a dot
    std::u32string folded;
};

// The non-empty patterns of a mask, in order; a mask without any is "*.*".
std::vector<Pattern> patternsOf(std::string_view mask) {
    std::vector<Pattern> patterns;
    size_t start = 0;
    while (start <= mask.size()) {
        size_t end = mask.find(';', start);
        if (end == std::string_view::npos) end = mask.size();
        std::string_view text = mask.substr(start, end - start);
        if (!text.empty()) patterns.push_back({text == "*.*", folded(text)});
        start = end + 1;
    }
    if (patterns.empty()) patterns.push_back({true, U"*.*"});
    return patterns;
}
}  // namespace

bool takesEveryNameOnce(std::string_view mask) {
    // Asked for every folder a walk opens: the patterns are counted, not made.
    int patterns = 0;
    bool everyName = true;
    std::size_t start = 0;
    while (start <= mask.size()) {
        std::size_t end = mask.find(';', start);
        if (end == std::string_view::npos) end = mask.size();
        const std::string_view text = mask.substr(start, end - start);
        if (!text.empty()) {
            ++patterns;
            everyName = everyName && text == "*.*";
        }
        start = end + 1;
    }
    return patterns <= 1 && everyName;
}

std::vector<std::string> namesMatching(const std::vector<std::string>& sortedNames, std::string_view mask) {
    const std::vector<std::string>& files = sortedNames;
    const std::vector<Pattern> patterns = patternsOf(mask);
    // "*.*" takes every name as it is: the names are folded only for a pattern that looks at them.
    std::vector<std::u32string> foldedNames;
    if (std::any_of(patterns.begin(), patterns.end(), [](const Pattern& p) { return !p.everyName; })) {
        foldedNames.reserve(files.size());
        for (const std::string& f : files) foldedNames.push_back(folded(f));
    }
    std::vector<std::string> listed;
    std::vector<std::size_t> runEnds;
    for (const Pattern& pattern : patterns) {
        if (pattern.everyName) {
            listed.insert(listed.end(), files.begin(), files.end());
        } else {
            for (size_t i = 0; i < files.size(); ++i)
                if (globMatch(foldedNames[i], pattern.folded)) listed.push_back(files[i]);
        }
        runEnds.push_back(listed.size());
    }
    // The list is one sorted list, whatever pattern found a name: each pattern's names come in order, and
    // merging them keeps a name that two patterns found twice, side by side.
    for (std::size_t k = 1; k < runEnds.size(); ++k)
        std::inplace_merge(listed.begin(), listed.begin() + static_cast<std::ptrdiff_t>(runEnds[k - 1]),
                           listed.begin() + static_cast<std::ptrdiff_t>(runEnds[k]),
                           [](const std::string& a, const std::string& b) { return nameLess(a, b); });
    return listed;
}

}  // namespace orv::fsbrowse

namespace orv::fsbrowse {

bool nameMatchesMask(std::string_view name, std::string_view mask) {
    const std::vector<Pattern> patterns = patternsOf(mask);
    const std::u32string foldedName = folded(name);
    for (const Pattern& pattern : patterns)
        if (pattern.everyName || globMatch(foldedName, pattern.folded)) return true;
    return false;
}

}  // namespace orv::fsbrowse
