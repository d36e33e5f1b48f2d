#include "cli/CatalogueGrowth.h"

#include "app/Error.h"
#include "app/FileSystem.h"
#include "app/Frame.h"
#include "app/Platform.h"
#include "cli/MapCommand.h"
#include "fsbrowse/FolderPaths.h"
#include "fsbrowse/VolumeFacts.h"
#include "htmlmap/Page.h"

namespace orv::cli {

namespace {

// Paths compared as the system compares them, a final separator aside.
bool sameFolder(std::string a, std::string b) {
    while (a.size() > 1 && platform::isSeparator(a.back())) a.pop_back();
    while (b.size() > 1 && platform::isSeparator(b.back())) b.pop_back();
    return platform::samePath(a, b);
}

constexpr const char* NotCatalogued = "not a catalogued folder of the page";

}  // namespace

CataloguePageData readPageToGrow(const std::string& page) {
    std::string text;
    try {
        text = readRegularFile(page);
    } catch (const Error& e) {
        throw CommandError(page, e);
    }
    try {
        return CataloguePageData(text);
    } catch (const Error& e) {
        // The command's own words, said after the path as a system's reason is, without the message box's period.
        throw CommandError(page, Error(e.what(), e.what()));
    }
}

std::vector<CatalogueTopStep> planCatalogueTops(const CataloguePageData* grown, const std::vector<std::string>& folders,
                                                const std::vector<std::string>& removed) {
    std::vector<CatalogueTopStep> steps;
    if (grown)
        for (std::size_t i = 0; i < grown->tops().size(); ++i) steps.push_back({grown->tops()[i].path, i, {}});
    for (const std::string& gone : removed) {
        const std::string folder = fsbrowse::absoluteFolder(gone);
        std::size_t before = steps.size();
        std::erase_if(steps, [&](const CatalogueTopStep& step) { return sameFolder(step.folder, folder); });
        if (steps.size() == before) throw CommandError(folder, Error(NotCatalogued, NotCatalogued));
    }
    for (const std::string& folder : folders) {
        VolumeFacts volume = fsbrowse::volumeFactsOf(folder);
        bool placed = false;
        for (CatalogueTopStep& step : steps) {
            // A drive letter names whatever disk is in it now: the same folder is the same path on the same
            // volume. Where there are no serials, the path alone.
            const std::string& serial = step.kept ? grown->tops()[*step.kept].serial : step.volume.serial;
            if (!sameFolder(step.folder, folder) ||
                (!serial.empty() && !volume.serial.empty() && serial != volume.serial))
                continue;
            step = {folder, std::nullopt, volume};
            placed = true;
            break;
        }
        if (!placed) steps.push_back({folder, std::nullopt, std::move(volume)});
    }
    return steps;
}

std::string linkWithBase(const std::string& base, const std::string& folder, std::size_t folderCount) {
    if (folderCount <= 1) return base;
    std::string name = folder;
    while (name.size() > 1 && platform::isSeparator(name.back())) name.pop_back();
    std::size_t cut = name.size();
    while (cut > 0 && !platform::isSeparator(name[cut - 1])) --cut;
    name = name.substr(cut);
    return name.empty() ? base : base + encodeLinkTarget(name) + "/";
}

}  // namespace orv::cli
