/*
 * Reads a saved catalogue page back and feeds its folders into a CatalogueWriter. The constructor
 * cuts the two data blocks out of the page, JsonReader parses them into Json trees, and one pass
 * over the records checks their shape and collects the catalogued folders. replayTop then walks
 * the records of one catalogued folder and repeats the addFolder, mark and addFile calls for them,
 * relying on the shapes the constructor has checked. Defects found while reading end in one and
 * the same error, through damaged().
 */
#include "htmlmap/CataloguePageData.h"

#include <limits>
#include <utility>

#include "app/Cp1251.h"
#include "app/Error.h"
#include "htmlmap/Catalogue.h"

namespace orv {

const char* const NotAKnownCataloguePage = "not a catalogue page of a known version";

namespace {

// Being noreturn, it lets a function such as readString end on this call without returning a
// value.
[[noreturn]] void damaged() { throw Error(NotAKnownCataloguePage); }

// A JSON value of the page's data. The data holds integers only, and names whose bytes that are not UTF-8
// travel as lone surrogates \udc80..\udcff (appendJsonName): read back as those very bytes.
struct Json {
    enum Kind { Null, Number, String, Array, Object } kind = Null;
    std::int64_t number = 0;
    std::string text;
    std::vector<Json> items;
    // A list and not a map, so that writeJson puts the members back in the order they were read.
    std::vector<std::pair<std::string, Json>> members;

    // The first of duplicate keys wins. A value that is not an object has no members, so asking it
    // gives nullptr.
    const Json* find(std::string_view key) const {
        for (const auto& member : members)
            if (member.first == key) return &member.second;
        return nullptr;
    }
};

// Recursive descent over the text, with at_ on the next unread character. The Json it returns owns
// its strings, so the text need not outlive the parsing.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    // Blanks may follow the value; anything else after it is damage.
    Json document() {
        Json value = read(0);
        skipBlanks();
        if (at_ != text_.size()) damaged();
        return value;
    }

private:
    // The data nests four deep; anything much deeper is no page of ours.
    static constexpr int MaxDepth = 16;

    void skipBlanks() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }
    // Skips blanks and looks at the next character without taking it. Running out of text is
    // damage, so callers get a real character back.
    char peek() {
        skipBlanks();
        if (at_ >= text_.size()) damaged();
        return text_[at_];
    }
    void expect(char c) {
        if (peek() != c) damaged();
        ++at_;
    }

    // The first character picks the kind. After a comma another element has to follow, so "[1,]"
    // is refused: the "]" is tried as a number and has no digits.
    Json read(int depth) {
        // Each level is one more call on the stack, so the cap also bounds the recursion.
        if (depth > MaxDepth) damaged();
        Json value;
        const char c = peek();
        if (c == '{') {
            ++at_;
            value.kind = Json::Object;
            if (peek() == '}') {
                ++at_;
                return value;
            }
            for (;;) {
                if (peek() != '"') damaged();
                std::string key = readString();
                expect(':');
                value.members.emplace_back(std::move(key), read(depth + 1));
                if (peek() == ',') {
                    ++at_;
                    continue;
                }
                expect('}');
                return value;
            }
        }
        if (c == '[') {
            ++at_;
            value.kind = Json::Array;
            if (peek() == ']') {
                ++at_;
                return value;
            }
            for (;;) {
                value.items.push_back(read(depth + 1));
                if (peek() == ',') {
                    ++at_;
                    continue;
                }
                expect(']');
                return value;
            }
        }
        if (c == '"') {
            value.kind = Json::String;
            value.text = readString();
            return value;
        }
        if (text_.substr(at_, 4) == "null") {
            at_ += 4;
            return value;
        }
        // Whatever is left has to be an integer: "true" fails in readNumber for want of digits,
        // and "1.5" is read as 1 and then fails at the "." in the caller.
        value.kind = Json::Number;
        value.number = readNumber();
        return value;
    }

    std::int64_t readNumber() {
        const bool negative = at_ < text_.size() && text_[at_] == '-';
        if (negative) ++at_;
        const std::size_t start = at_;
        std::uint64_t magnitude = 0;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            const auto digit = static_cast<std::uint64_t>(text_[at_] - '0');
            // Tested before the multiplication, so that magnitude * 10 + digit cannot wrap around.
            if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) damaged();
            magnitude = magnitude * 10 + digit;
            ++at_;
        }
        if (at_ == start || magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) damaged();
        return negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    }

    unsigned readHex4() {
        if (at_ + 4 > text_.size()) damaged();
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) damaged();
            value = value * 16 + static_cast<unsigned>(digit);
        }
        return value;
    }

    // Past the opening quote it moves at_ itself, since peek() would skip blanks that belong to
    // the string.
    std::string readString() {
        expect('"');
        std::string out;
        for (;;) {
            if (at_ >= text_.size()) damaged();
            const char c = text_[at_++];
            if (c == '"') return out;
            if (static_cast<unsigned char>(c) < 0x20) damaged();
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) damaged();
            const char e = text_[at_++];
            switch (e) {
            case '"':
            case '\\':
            case '/': out += e; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                const unsigned unit = readHex4();
                if (unit >= 0xDC80 && unit <= 0xDCFF) {
                    out += static_cast<char>(unit - 0xDC00);
                } else if (unit >= 0xD800 && unit <= 0xDBFF) {
                    if (text_.substr(at_, 2) != "\\u") damaged();
                    at_ += 2;
                    const unsigned low = readHex4();
                    if (low < 0xDC00 || low > 0xDFFF) damaged();
                    appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    // A low surrogate on its own outside U+DC80 to U+DCFF stands for neither a
                    // byte nor a character.
                    damaged();
                } else {
                    appendUtf8(out, unit);
                }
                break;
            }
            default: damaged();
            }
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// Writes a parsed value back without blanks. Keys and strings go through appendJsonName, so bytes
// that are not UTF-8 get their surrogate form again.
void writeJson(std::string& out, const Json& value) {
    switch (value.kind) {
    case Json::Null: out += "null"; break;
    case Json::Number: out += std::to_string(value.number); break;
    case Json::String: appendJsonName(out, value.text); break;
    case Json::Array:
        out += '[';
        for (std::size_t i = 0; i < value.items.size(); ++i) {
            if (i != 0) out += ',';
            writeJson(out, value.items[i]);
        }
        out += ']';
        break;
    case Json::Object:
        out += '{';
        for (std::size_t i = 0; i < value.members.size(); ++i) {
            if (i != 0) out += ',';
            appendJsonName(out, value.members[i].first);
            out += ':';
            writeJson(out, value.members[i].second);
        }
        out += '}';
        break;
    }
}

// The text of the data block `id`: between its opening tag and the next "</script" (no "<" stands inside
// the data).
std::string_view dataBlock(std::string_view page, std::string_view id) {
    // Has to match the tags that pageHead and scriptPart write, character for character.
    const std::string opening = "<script type=\"application/json\" id=\"" + std::string(id) + "\">";
    const std::size_t start = page.find(opening);
    if (start == std::string_view::npos) damaged();
    const std::size_t from = start + opening.size();
    const std::size_t end = page.find("</script>", from);
    if (end == std::string_view::npos) damaged();
    return page.substr(from, end - from);
}

// A missing key, a value of another kind and an `object` that is no object all end in damaged().
// The reference points into `object`, which has to outlive it.
const Json& member(const Json& object, std::string_view key, Json::Kind kind) {
    const Json* value = object.kind == Json::Object ? object.find(key) : nullptr;
    if (value == nullptr || value->kind != kind) damaged();
    return *value;
}

// A plain string, or [name, text] for a link. replayTop tells the two apart by kind and reads
// items[1] of the second form.
bool isName(const Json& value) {
    return value.kind == Json::String || (value.kind == Json::Array && value.items.size() == 2 &&
                                          value.items[0].kind == Json::String && value.items[1].kind == Json::String);
}

}  // namespace

// Both parsed blocks. The accessors use what find() returns without a null test, which holds
// because the constructor has insisted on "d" and "root".
struct CataloguePageData::Data {
    Json folders, files;
    const std::vector<Json>& records() const { return folders.find("d")->items; }
    // The files of folder `index`, as [name, size, age, ...].
    const std::vector<Json>& filesOf(std::size_t index) const {
        // Mirrors CatalogueWriter::addFile, which puts the first folder's files into the first
        // block and those of later folders into the second.
        return index == 0 ? folders.find("root")->items : files.items[index].items;
    }
    // Positions in "d" of the catalogued folders, in step with tops_ and with the "tops" array.
    std::vector<std::size_t> topRecords;
};

CataloguePageData::CataloguePageData(std::string_view pageText) : data_(std::make_unique<Data>()) {
    Data& data = *data_;
    data.folders = JsonReader(dataBlock(pageText, "orvista-folders")).document();
    data.files = JsonReader(dataBlock(pageText, "orvista-files")).document();
    // Tested before the records are looked at, since their layout depends on the version.
    if (member(data.folders, "v", Json::Number).number != CatalogueDataVersion) damaged();
    madeAt_ = member(data.folders, "made", Json::Number).number;
    title_ = member(data.folders, "title", Json::String).text;
    member(data.folders, "sep", Json::String);
    const std::vector<Json>& records = member(data.folders, "d", Json::Array).items;
    member(data.folders, "root", Json::Array);
    // The second block is matched to the records by position, so both need the same count, and at
    // least one record has to be there.
    if (data.files.kind != Json::Array || data.files.items.size() != records.size() || records.empty()) damaged();
    const std::vector<Json>& facts = member(data.folders, "tops", Json::Array).items;
    std::size_t topStart = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Json& record = records[i];
        if (record.kind != Json::Array || record.items.size() < 6 || record.items.size() > 7) damaged();
        for (std::size_t k : {0, 2, 3, 4, 5})
            if (record.items[k].kind != Json::Number) damaged();
        if (record.items[1].kind != Json::String) damaged();
        const std::int64_t parent = record.items[0].number;
        const std::int64_t listed = record.items[3].number;
        const std::int64_t fileCount = record.items[4].number;
        if (listed < 0 || listed > 3 || fileCount < 0) damaged();
        const Json* extra = record.items.size() == 7 ? &record.items[6] : nullptr;
        if (extra && extra->kind != Json::Object) damaged();
        // -1 starts a catalogued folder. Another parent has to lie from topStart to i - 1: with
        // catalogued folders at 0 and 5, record 7 may name 5 or 6. replayTop needs this to find
        // the parent's number already filled in.
        if (parent == -1) {
            if (!extra) damaged();
            topStart = i;
            data.topRecords.push_back(i);
            Top top;
            top.path = member(*extra, "path", Json::String).text;
            member(*extra, "href", Json::String);
            // tops_ grows only at the end of this branch, so its size is the number of the folder
            // being read, and that folder needs its own facts object. The test at the last record
            // catches facts left over.
            if (tops_.size() >= facts.size() || facts[tops_.size()].kind != Json::Object) damaged();
            const Json& own = facts[tops_.size()];
            // A page saved by the windows knows no more of its folders than when the page was made.
            const Json* read = own.find("read");
            if (read && read->kind != Json::Number) damaged();
            top.readAt = read ? read->number : madeAt_;
            // The serial is optional: without a "vol" object that has a string "serial",
            // top.serial stays as it was.
            if (const Json* volume = own.find("vol"))
                if (const Json* serial = volume->find("serial"); serial && serial->kind == Json::String)
                    top.serial = serial->text;
            tops_.push_back(std::move(top));
        } else if (i == 0 || parent < static_cast<std::int64_t>(topStart) || parent >= static_cast<std::int64_t>(i)) {
            // Folders come in pre-order, each below a folder of its own catalogued folder.
            damaged();
        }
        if (i + 1 == records.size() && tops_.size() != facts.size()) damaged();
        const Json& fileList = i == 0 ? member(data.folders, "root", Json::Array) : data.files.items[i];
        if (fileList.kind != Json::Array || fileList.items.size() != static_cast<std::size_t>(fileCount) * 3) damaged();
        if (i != 0 && data.files.items[0].kind == Json::Array && !data.files.items[0].items.empty()) damaged();
        for (std::size_t k = 0; k < fileList.items.size(); k += 3)
            if (!isName(fileList.items[k]) || fileList.items[k + 1].kind != Json::Number ||
                fileList.items[k + 2].kind != Json::Number)
                damaged();
    }
}

// Defaulted here because destroying what make_unique created needs the full definition of Data,
// which this file holds.
CataloguePageData::~CataloguePageData() = default;
CataloguePageData::CataloguePageData(CataloguePageData&&) noexcept = default;

// Adds one catalogued folder with what lies below it to `writer`. `index` counts catalogued
// folders, not records; one past the last throws std::out_of_range from at().
void CataloguePageData::replayTop(std::size_t index, CatalogueWriter& writer) const {
    const std::vector<Json>& records = data_->records();
    const std::size_t first = data_->topRecords.at(index);
    // The records of a catalogued folder run up to the first record of the next one, or to the
    // end.
    const std::size_t end = index + 1 < data_->topRecords.size() ? data_->topRecords[index + 1] : records.size();
    // The numbers the writer gives out, by position from `first`; they differ from those in this
    // page if the writer already holds folders. With first = 5, record 7 with parent 5 looks up
    // numbers[0].
    std::vector<std::int32_t> numbers(end - first);
    for (std::size_t i = first; i < end; ++i) {
        const std::vector<Json>& record = records[i].items;
        const Json* extra = record.size() == 7 ? &record[6] : nullptr;
        const std::int64_t parent = record[0].number;
        CatalogueSink::Entry folder;
        // Undoes the writer's subtraction: a page made at 1000 with age 40 gives the date 960,
        // which a writer with madeAt 1100 stores as 140.
        folder.mtime = madeAt_ - record[2].number;
        // Declared outside the branch because folder.linkTarget points at it until addFolder
        // returns.
        std::string_view target;
        const Json* link = extra ? extra->find("link") : nullptr;
        if (link && link->kind == Json::String) {
            target = link->text;
            folder.linkTarget = &target;
            // Set for links only; for other folders addFile adds the sizes up again.
            folder.size = record[5].number;
        }
        if (parent < 0) {
            folder.name = extra->find("path")->text;
            // Has to come before addFolder, which uses it up. It keeps the page's stored link
            // instead of one worked out from the writer's page folder.
            writer.setNextTopLink(extra->find("href")->text);
        } else {
            folder.name = record[1].text;
        }
        numbers[i - first] = writer.addFolder(parent < 0 ? -1 : numbers[static_cast<std::size_t>(parent) - first],
                                              folder, static_cast<CatalogueSink::Listed>(record[3].number));
        if (parent < 0) {
            std::string members;
            // Each member gets a leading comma, the form that setTopFacts takes and pageHead
            // trims. The facts go across whole, not just the ones the constructor looks at.
            for (const auto& [key, value] : data_->folders.find("tops")->items[index].members) {
                members += ',';
                appendJsonName(members, key);
                members += ':';
                writeJson(members, value);
            }
            writer.setTopFacts(std::move(members));
        }
        // The marks act on the open folder, so they come after its addFolder and before the next.
        if (const Json* unread = extra ? extra->find("unread") : nullptr; unread && unread->kind == Json::String)
            writer.markUnread(unread->text);
        if (const Json* archive = extra ? extra->find("arc") : nullptr; archive && archive->kind == Json::Number)
            writer.markArchive(archive->number);
        const std::vector<Json>& files = data_->filesOf(i);
        // Three values per file: k is the name, k + 1 the size, k + 2 the age.
        for (std::size_t k = 0; k < files.size(); k += 3) {
            CatalogueSink::Entry file;
            std::string_view fileTarget;
            if (files[k].kind == Json::String) {
                file.name = files[k].text;
            } else {
                file.name = files[k].items[0].text;
                fileTarget = files[k].items[1].text;
                file.linkTarget = &fileTarget;
            }
            file.size = files[k + 1].number;
            file.mtime = madeAt_ - files[k + 2].number;
            writer.addFile(file);
        }
    }
}

}  // namespace orv
