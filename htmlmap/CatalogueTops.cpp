/*
 * Builds a folder's facts as a run of JSON members by appending to one string, leaving optional
 * ones out rather than writing them empty.
 */
#include "htmlmap/CatalogueTops.h"

#include "htmlmap/Catalogue.h"

namespace orv {

namespace {

void addText(std::string& out, const char* key, const std::string& value) {
    if (value.empty()) return;
    // The key goes in unescaped, so it must be plain text.
    out += std::string(",\"") + key + "\":";
    appendJsonName(out, value);
}

}  // namespace

std::string catalogueTopMembers(const CatalogueTopFacts& facts) {
    std::string out = ",\"read\":" + std::to_string(facts.readAt);
    const VolumeFacts& volume = facts.volume;
    if (volume.known) {
        // "size" opens the object without a comma and is written even when 0, so the optional
        // members after it can each start with one.
        out += ",\"vol\":{\"size\":" + std::to_string(volume.size) + ",\"free\":" + std::to_string(volume.free);
        if (volume.wholeVolume) out += ",\"whole\":1";
        addText(out, "label", volume.label);
        addText(out, "type", volume.type);
        addText(out, "mount", volume.mountPoint);
        addText(out, "serial", volume.serial);
        addText(out, "drive", volume.driveType);
        out += '}';
    }
    // Without patterns the count is dropped too, whatever its value.
    if (!facts.excludePatterns.empty()) {
        out += ",\"excl\":{\"n\":" + std::to_string(facts.excluded) + ",\"p\":[";
        for (std::size_t i = 0; i < facts.excludePatterns.size(); ++i) {
            if (i != 0) out += ',';
            appendJsonName(out, facts.excludePatterns[i]);
        }
        out += "]}";
    }
    return out;
}

}  // namespace orv
