#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv::fsbrowse {

// Masks: one or more patterns separated by ";" ("*.jpg;" is "*.jpg"), "*" any run, "?" one character, case
// ignored (Unicode-aware for Cyrillic), "*.*" every name, also one without a dot; a mask without any
// pattern is "*.*".
//
// The names of `sortedNames` (in nameLess order) that match `mask`, in that one order. Each pattern picks
// its names one after another; a name matched by two patterns is listed twice, the two side by side.
std::vector<std::string> namesMatching(const std::vector<std::string>& sortedNames, std::string_view mask);
// Whether namesMatching lists every name of any list once, as it is: a mask of one "*.*" and no other pattern.
bool takesEveryNameOnce(std::string_view mask);
// Whether one pattern of `mask` matches `name`, as namesMatching matches it.
bool nameMatchesMask(std::string_view name, std::string_view mask);

}  // namespace orv::fsbrowse
