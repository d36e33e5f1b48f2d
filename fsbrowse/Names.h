#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv::fsbrowse {

// The folder tree's order key: each character lowercased within Windows-1251 and taken as its byte; a
// character Windows-1251 cannot hold is not lowercased and sorts after every byte, by code point.
// Ties are broken by the name's own bytes. Every list of the program uses this one order.
bool nameLess(std::string_view a, std::string_view b);
void sortNames(std::vector<std::string>& names);

// A name beginning with "." is hidden.
bool isHiddenName(std::string_view name);

}  // namespace orv::fsbrowse
