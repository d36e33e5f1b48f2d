#pragma once

// A catalogue page read back: the data of a page this program wrote, so that a catalogue can grow one
// folder at a time (orvista-map --update). Only the page's own data is read, never its markup or script.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class CatalogueWriter;

// The reason a page is not read back: "not a catalogue page of a known version".
extern const char* const NotAKnownCataloguePage;

class CataloguePageData {
public:
    // Throws orv::Error(NotAKnownCataloguePage) for a page that is not a catalogue, one of another data
    // version, or one whose data is damaged in any way.
    explicit CataloguePageData(std::string_view pageText);
    ~CataloguePageData();
    CataloguePageData(CataloguePageData&&) noexcept;

    struct Top {
        std::string path;    // the catalogued folder's absolute path
        std::string serial;  // its volume's serial, "" when none was known
        std::int64_t readAt = 0;
    };
    const std::vector<Top>& tops() const { return tops_; }
    const std::string& title() const { return title_; }
    std::int64_t madeAt() const { return madeAt_; }

    // Hands catalogued folder `index` with its whole tree to `writer` as the page has it: names, sizes,
    // dates, links, marks, the facts of the folder and its link.
    void replayTop(std::size_t index, CatalogueWriter& writer) const;

    struct Data;

private:
    std::unique_ptr<Data> data_;
    std::vector<Top> tops_;
    std::string title_;
    std::int64_t madeAt_ = 0;
};

}  // namespace orv
