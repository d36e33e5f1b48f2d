#pragma once

// What a catalogue page keeps of each catalogued folder beside its tree: when it was read, the volume it lay
// on, and what was left out by choice. Written into the folder's record as JSON members (the page script
// shows them; CataloguePageData reads them back as they are).

#include <cstdint>
#include <string>
#include <vector>

#include "app/VolumeFacts.h"

namespace orv {

struct CatalogueTopFacts {
    std::int64_t readAt = 0;  // Unix seconds
    VolumeFacts volume;
    std::vector<std::string> excludePatterns;
    std::uint64_t excluded = 0;  // entries left out by those patterns
};

// The members, each with its leading ",": "read", then "vol" when the volume is known, "excl" when patterns
// were given.
std::string catalogueTopMembers(const CatalogueTopFacts& facts);

}  // namespace orv
