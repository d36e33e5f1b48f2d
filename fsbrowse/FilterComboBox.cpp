/*
 * Splits the filter text into parallel lists of descriptions and masks that share one index,
 * itemIndex_, where -1 means no selection.
 */
#include "fsbrowse/FilterComboBox.h"

#include <stdexcept>

namespace orv::fsbrowse {

void FilterComboBox::setFilter(const std::string& filter) {
    filter_ = filter;
    descriptions_.clear();
    masks_.clear();
    // Without this check an empty filter would split into one empty part and make one blank item.
    if (!filter.empty()) {
        std::vector<std::string> parts;
        size_t start = 0;
        while (true) {
            size_t end = filter.find('|', start);
            if (end == std::string::npos) {
                parts.push_back(filter.substr(start));
                break;
            }
            parts.push_back(filter.substr(start, end - start));
            start = end + 1;
        }
        // A description without its mask still makes an item; its mask is empty, which lists as "*.*".
        for (size_t i = 0; i < parts.size(); i += 2) {
            // "A|*.a|B" has 3 parts: i = 0 pairs A with *.a, and i = 2 gives B an empty mask.
            descriptions_.push_back(parts[i]);
            masks_.push_back(i + 1 < parts.size() ? parts[i + 1] : std::string());
        }
    }
    itemIndex_ = descriptions_.empty() ? -1 : 0;
}

void FilterComboBox::setItemIndex(int index) {
    if (index == -1) {
        itemIndex_ = -1;
        return;
    }
    if (index < 0 || index >= count()) throw std::out_of_range("FilterComboBox::setItemIndex");
    itemIndex_ = index;
    if (onChange) onChange();
}

std::string FilterComboBox::mask() {
    if (masks_.empty()) return "*.*";
    // Asking changes the selection without firing onChange: with 3 items, -1 becomes 2.
    if (itemIndex_ < 0) itemIndex_ = count() - 1;
    return masks_[itemIndex_];
}

}  // namespace orv::fsbrowse
