#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orv::fsbrowse {

// The filter box: Filter holds "description|mask|description|mask..." pairs; each pair is one item.
class FilterComboBox {
public:
    const std::string& filter() const { return filter_; }
    // Replaces the items; the first one is selected (none when there are no items). No event.
    void setFilter(const std::string& filter);

    int count() const { return static_cast<int>(descriptions_.size()); }
    const std::string& description(int index) const { return descriptions_.at(index); }
    const std::string& maskAt(int index) const { return masks_.at(index); }
    int itemIndex() const { return itemIndex_; }
    // A pick by the user: selects the item and fires onChange (-1 selects none, no event).
    void setItemIndex(int index);
    // The selected mask. With none selected, asking selects the last item; with no items it is "*.*".
    std::string mask();

    std::function<void()> onChange;

private:
    std::string filter_;
    std::vector<std::string> descriptions_;
    std::vector<std::string> masks_;
    int itemIndex_ = -1;
};

}  // namespace orv::fsbrowse
