/*
 * Fixes the exact text a catalogue page is made of: names as JSON, links from the page's folder to
 * other folders, and the records of folders and files. The first two tests run single functions
 * over tables of cases. The last fills a writer by hand and looks for whole stretches of the page,
 * so a change in the order of fields shows up here.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/Platform.h"
#include "htmlmap/Catalogue.h"

namespace {

std::string json(std::string_view name) {
    std::string out;
    orv::appendJsonName(out, name);
    return out;
}

TEST(Catalogue, NamesBecomeJsonThatNoScriptElementEndsOn) {
    // A bad byte stays readable in the low half of its escape, E9 as dce9, and each byte of a bad
    // sequence gets an escape of its own. Control characters are escaped too, but 7F passes
    // unchanged.
    const struct {
        std::string name, json;
    } cases[] = {
        {"plain.txt", "\"plain.txt\""},
        {"Фото 日本 😀", "\"Фото 日本 😀\""},
        {"q\"b\\s", "\"q\\\"b\\\\s\""},
        {"</script><!--", "\"\\u003c/script>\\u003c!--\""},
        {"a\nb\rc\td\x01\x7f", "\"a\\u000ab\\u000dc\\u0009d\\u0001\x7f\""},
        {"x\xE2\x80\xA8y\xE2\x80\xA9", "\"x\\u2028y\\u2029\""},
        // Bytes that are not UTF-8, each as U+DC80 + the byte: stray, cut, overlong, surrogate, too high.
        {"caf\xE9", "\"caf\\udce9\""},
        {"\xD0", "\"\\udcd0\""},
        {"\xC0\x80", "\"\\udcc0\\udc80\""},
        {"\xED\xA0\x80", "\"\\udced\\udca0\\udc80\""},
        {"\xF4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(json(c.name), c.json) << c.name;
}

TEST(Catalogue, LinksLeadFromThePagesFolder) {
    // The shared leading folders drop out, each remaining level of the page becomes a step up, and
    // the rest is percent-encoded. From /a/b/c to /a/x only /a is shared, hence two steps up and
    // then x. The number sign must be encoded, or a browser would take it for the start of a
    // fragment.
    const struct {
        std::string page, folder, link;
    } cases[] = {
        {"/a/b", "/a/b", ""},
        {"/a/b", "/a/b/c d", "c%20d/"},
        {"/a/b/c", "/a/x", "../../x/"},
        {"/", "/usr", "usr/"},
        {"/home/u/каталоги", "/", "../../../"},
        {"/a", "/a#b/Фото", "../a%23b/%D0%A4%D0%BE%D1%82%D0%BE/"},
    };
    if (orv::platform::Separator == '/') {
        for (const auto& c : cases) EXPECT_EQ(orv::pageLink(c.page, c.folder), c.link) << c.folder;
    }
    // Drive letters match in either case; another drive cannot be reached by a relative link, so
    // it gets a file URL.
    if (orv::platform::Separator == '\\') {
        EXPECT_EQ(orv::pageLink("C:\\x", "c:\\x\\y"), "y/");
        EXPECT_EQ(orv::pageLink("C:\\x", "D:\\Фото"), "file:///D:/%D0%A4%D0%BE%D1%82%D0%BE/");
    }
}

TEST(Catalogue, PageHoldsTheDataOnceWithFoldersBeforeTheirFiles) {
    orv::CatalogueWriter writer("Каталог </script>", "/media", 1000);
    using Entry = orv::CatalogueSink::Entry;
    const std::string_view target = "../a</script>";
    const auto root = writer.addFolder(-1, Entry{"/media/диск </script>", 0, 900}, orv::CatalogueWriter::Both);
    writer.addFile(Entry{"a.txt", 10, 990});
    writer.addFile(Entry{"to a", 13, 995, &target});
    const auto sub = writer.addFolder(root, Entry{"Папка", 0, 800}, orv::CatalogueWriter::Both);
    writer.addFile(Entry{"b", -1, 1000});
    writer.markUnread("нет доступа");
    writer.addFolder(sub, Entry{"link", 4, 700, &target}, orv::CatalogueWriter::Nothing);
    EXPECT_EQ(writer.folderCount(), 2u);
    EXPECT_EQ(writer.fileCount(), 3u);
    // Links count as themselves.
    EXPECT_EQ(writer.totalSize(), 27u);
    const std::string page = writer.page();
    const std::string top = "%D0%B4%D0%B8%D1%81%D0%BA%20%3C/script%3E/";
    // The first record reads: no parent, no name because the path stands in the facts, age 1000 -
    // 900 = 100, then 2 files of 23 bytes together. The root's own files follow under their own
    // key.
    EXPECT_NE(page.find("{\"v\":4,\"made\":1000,\"title\":\"Каталог \\u003c/script>\",\"sep\":\"" +
                        std::string(orv::platform::Separator == '/' ? "/" : "\\\\") + "\",\"hidden\":[0,0],\"tops\":[{}],\"d\":["
                        "[-1,\"\",100,3,2,23,{\"path\":\"/media/диск \\u003c/script>\",\"href\":\"" + top + "\"}],[0,\"Папка\",200,3,1,0,{\"unread\":\"нет доступа\"}],"
                        "[1,\"link\",300,0,0,4,{\"link\":\"../a\\u003c/script>\"}]],"
                        "\"root\":[\"a.txt\",10,10,[\"to a\",\"../a\\u003c/script>\"],13,5]}</script>"),
              std::string::npos);
    // One array per folder record, the link included. The first is empty because the root's files
    // are already in the folders block.
    EXPECT_NE(page.find("<script type=\"application/json\" id=\"orvista-files\">[[],[\"b\",-1,0],[]]</script>"),
              std::string::npos);
    // The title element needs HTML escapes where the JSON title has a Unicode escape.
    EXPECT_NE(page.find("<title>Каталог &lt;/script&gt;</title>"), std::string::npos);
    // The folders, the script, then the files: the tree is drawn before the browser reads the files.
    EXPECT_LT(page.find("id=\"orvista-folders\""), page.find("<script>\n"));
    EXPECT_LT(page.find("<script>\n"), page.find("id=\"orvista-files\""));
}

}  // namespace
