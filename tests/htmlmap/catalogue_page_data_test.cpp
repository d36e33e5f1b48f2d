/*
 * Writes catalogue pages, reads them back and compares the results. One test replays the top
 * folders of a page into new writers and expects the same data blocks at the end. The other
 * damages a valid page in one spot at a time and expects the reader to refuse it with one fixed
 * message. Both start from the records that fill adds.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/Error.h"
#include "htmlmap/Catalogue.h"
#include "htmlmap/CataloguePageData.h"
#include "htmlmap/CatalogueTops.h"

namespace {

using orv::CatalogueSink;
using orv::CatalogueWriter;

// The data blocks of a page: what a page read back and written again must give the same.
std::string dataOf(const std::string& page) {
    std::string out;
    for (const char* id : {"orvista-folders", "orvista-files"}) {
        // Both blocks must be in the page. Each ends at the first closing script tag, which no
        // name can bring in early because names are written with the less-than sign escaped.
        const std::string opening = std::string("id=\"") + id + "\">";
        const auto start = page.find(opening) + opening.size();
        out += page.substr(start, page.find("</script>", start) - start) + "\n";
    }
    return out;
}

// Two catalogued folders with every kind of record: hostile names, a link to a folder and one to a file, a
// folder not read to its end, a size that could not be read, archives (one read, one not), facts of each
// folder.
void fill(CatalogueWriter& writer) {
    // An entry of a link holds a pointer to its target, so both views are kept alive for the whole
    // function.
    const std::string_view folderTarget = "../elsewhere", fileTarget = "caf\xE9";
    CatalogueSink::Entry top{"/media/фото диск", 0, 1000, nullptr};
    writer.addFolder(-1, top, CatalogueSink::Both);
    orv::CatalogueTopFacts facts;
    facts.readAt = 1500;
    facts.volume = {true, "Фото \"2020\"", "ext4", "/media/фото диск", "", "", 1000000, 2000, true};
    facts.excludePatterns = {"*.tmp", "кэш/"};
    facts.excluded = 3;
    writer.setTopFacts(orv::catalogueTopMembers(facts));
    writer.addFile({"</script>\xE2\x80\xA8.txt", 10, 1100, nullptr});
    writer.addFile({"link", 4, 1200, &fileTarget});
    // Files and marks belong to the folder added last, so the calls for one folder must be
    // finished before the next is added. The returned index serves as the parent of later folders.
    const std::int32_t sub = writer.addFolder(0, {"sub\xFF", 0, 900, nullptr}, CatalogueSink::Both);
    writer.markUnread("нет доступа к папке");
    writer.addFile({"unknown size", -1, 800, nullptr});
    writer.addFolder(sub, {"to elsewhere", 12, 700, &folderTarget}, CatalogueSink::Nothing);
    const std::int32_t archive = writer.addFolder(0, {"a.zip", 0, 650, nullptr}, CatalogueSink::Both);
    writer.markArchive(4321);
    writer.addFile({"../in archive", 99, 640, nullptr});
    writer.addFolder(archive, {"inner", 0, 630, nullptr}, CatalogueSink::Both);
    writer.addFolder(0, {"b.7z", 0, 620, nullptr}, CatalogueSink::Both);
    writer.markArchive(10);
    writer.markUnread("архив не удалось прочитать: Truncated input file");
    // Given before the top folder it is meant for, unlike the facts and marks, which follow
    // theirs.
    writer.setNextTopLink("https://nas/b/");
    writer.addFolder(-1, {"/media/b", 0, 600, nullptr}, CatalogueSink::Subfolders);
    // The parent 6 is the index of the second top folder: links and archives take an index too, so
    // the six records before it are 0 to 5.
    writer.addFolder(6, {"only folders", 0, 500, nullptr}, CatalogueSink::Subfolders);
}

TEST(CataloguePageData, APageReadBackAndWrittenAgainHoldsTheSameData) {
    CatalogueWriter first("Диски", "/media", 2000);
    fill(first);
    const std::string page = first.page();
    const orv::CataloguePageData data(page);
    ASSERT_EQ(data.tops().size(), 2u);
    EXPECT_EQ(data.tops()[0].path, "/media/фото диск");
    EXPECT_EQ(data.tops()[0].readAt, 1500);
    EXPECT_EQ(data.tops()[1].readAt, 2000);  // no facts: as old as the page
    EXPECT_EQ(data.title(), "Диски");

    // Written again later, in the other order: the dates stay the entries' own.
    CatalogueWriter again("Диски", "/media", 5000);
    data.replayTop(0, again);
    data.replayTop(1, again);
    const orv::CataloguePageData back(again.page());
    // Dates are stored as distances from the page's own date: 900 is 1100 in a page made at 2000
    // but 4100 in one made at 5000. Only a page with the first date again can be compared as text.
    CatalogueWriter third("Диски", "/media", 2000);
    back.replayTop(0, third);
    back.replayTop(1, third);
    EXPECT_EQ(dataOf(third.page()), dataOf(page));

    CatalogueWriter swapped("Диски", "/media", 2000);
    data.replayTop(1, swapped);
    EXPECT_EQ(orv::CataloguePageData(swapped.page()).tops()[0].path, "/media/b");
}

TEST(CataloguePageData, AnythingButAPageOfThisVersionIsRefused) {
    CatalogueWriter writer("t", "/media", 2000);
    fill(writer);
    const std::string page = writer.page();
    // Changes the first match only, and reports a pattern that is no longer in the page, so that a
    // case cannot pass for the wrong reason.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string changed = page;
        const auto at = changed.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return changed.replace(at, from.size(), to);
    };
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"a map", "<html><body><a href=\"a\">a</a></body></html>"},
        {"an older version", replaced("{\"v\":4,", "{\"v\":3,")},
        {"a newer version", replaced("{\"v\":4,", "{\"v\":5,")},
        {"cut short", page.substr(0, page.size() / 2)},
        {"no files block", replaced("id=\"orvista-files\"", "id=\"other\"")},
        {"a parent after its child", replaced("[[-1,", "[[2,")},
        {"a count of files that is not there", replaced("[0,\"sub\\udcff\",1100,3,1,", "[0,\"sub\\udcff\",1100,3,2,")},
        {"a lone high surrogate", replaced("sub\\udcff", "sub\\ud800")},
        {"facts missing", replaced("\"tops\":[{", "\"tops\":[],\"x\":[{")},
        {"a fraction", replaced("\"made\":2000", "\"made\":2000.5")},
        {"deep nesting",
         replaced("\"made\":2000", "\"made\":2000,\"x\":" + std::string(100, '[') + std::string(100, ']'))},
    };
    for (const auto& c : cases) {
        try {
            orv::CataloguePageData data(c.text);
            ADD_FAILURE() << c.name << ": read";
        } catch (const orv::Error& e) {
            // The message is the same whatever the damage; an exception of another type would
            // escape and fail the test.
            EXPECT_STREQ(e.what(), orv::NotAKnownCataloguePage) << c.name;
        }
    }
}

}  // namespace
