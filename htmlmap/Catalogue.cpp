/*
 * Turns a run of addFolder and addFile calls into the text of one HTML page with its data as JSON.
 * Files are written as they come, the first folder's into rootFiles_ and the others' into
 * fileData_, while the folder's own record waits in open_ because its file count and size are
 * known only once the next folder starts or the page is written. closeFolder then appends that
 * record to folderData_. writePage joins the pieces, whose brackets open in one piece and close in
 * another, so their order is fixed. Free functions escape names, build links and output the page.
 */
#include "htmlmap/Catalogue.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "app/Cp1251.h"
#include "app/Error.h"
#include "app/FileSystem.h"
#include "app/Frame.h"
#include "app/NameForm.h"
#include "app/Platform.h"
#include "htmlmap/CatalogueAssets.h"
#include "htmlmap/Page.h"

namespace orv {

namespace {

// The length of the well-formed UTF-8 sequence at text[i], 0 when the byte there starts none: the one
// reading of UTF-8 the whole program has (decodeCharacter).
std::size_t validSequenceLength(std::string_view text, std::size_t i) {
    char32_t cp = 0;
    const std::size_t length = decodeCharacter(text, i, cp);
    // A length of 1 on a byte of 0x80 or more means that the byte starts no sequence, so it is
    // turned into 0: 0x41 gives 1, a stray 0xFF gives 0.
    return length == 1 && static_cast<unsigned char>(text[i]) >= 0x80 ? 0 : length;
}

void appendHex4(std::string& out, unsigned value) {
    static const char hex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += hex[(value >> shift) & 0xF];
}

// Digits are written backwards from the end of the buffer; 24 bytes hold the longest value, 19
// digits and a sign.
void appendNumber(std::string& out, std::int64_t value) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the lowest int64 defined: its magnitude,
    // 9223372036854775808, fits in uint64 but not in int64.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *--p = '-';
    out.append(p, end);
}

}  // namespace

// One pass with three cases: a run of plain ASCII, one ASCII character that needs an escape, and a
// byte of 0x80 or more. An empty name gives two quotes.
void appendJsonName(std::string& out, std::string_view name) {
    out += '"';
    std::size_t i = 0;
    while (i < name.size()) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\' && c != '<') {
            // Plain ASCII runs, nearly every name whole, go across in one piece.
            std::size_t run = i + 1;
            while (run < name.size()) {
                const auto r = static_cast<unsigned char>(name[run]);
                if (r < 0x20 || r >= 0x80 || r == '"' || r == '\\' || r == '<') break;
                ++run;
            }
            out.append(name.data() + i, run - i);
            i = run;
            continue;
        }
        if (c < 0x80) {
            if (c == '"')
                out += "\\\"";
            else if (c == '\\')
                out += "\\\\";
            else
                appendHex4(out, c);
            ++i;
            continue;
        }
        const std::size_t length = validSequenceLength(name, i);
        if (length == 0) {
            appendHex4(out, 0xDC00u + c);
            ++i;
        } else if (length == 3 && c == 0xE2 && static_cast<unsigned char>(name[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(name[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(name[i + 2]) == 0xA9)) {
            // U+2028 and U+2029 end a line in older script parsers.
            appendHex4(out, static_cast<unsigned char>(name[i + 2]) == 0xA8 ? 0x2028u : 0x2029u);
            i += 3;
        } else {
            out.append(name.data() + i, length);
            i += length;
        }
    }
    out += '"';
}

// Drops the leading names both paths share, then writes "../" for each name left of the page's
// folder and appends the names left of the other. From /srv/www to /srv/data/x this gives
// "../data/x/".
std::string pageLink(const std::string& pageFolder, const std::string& folder) {
    // Empty parts are dropped, so doubled and final separators make no difference: "C:/a//b/"
    // gives "C:", "a" and "b".
    const auto parts = [](const std::string& path) {
        std::vector<std::string> out;
        std::string part;
        for (char c : path) {
            if (platform::isSeparator(c)) {
                if (!part.empty()) out.push_back(std::move(part));
                part.clear();
            } else {
                part += c;
            }
        }
        if (!part.empty()) out.push_back(std::move(part));
        return out;
    };
    const std::vector<std::string> from = parts(pageFolder), to = parts(folder);
    // The first part is the volume: a drive ("C:") or a server on Windows, the one root elsewhere. A path on
    // another one has no relative form.
    const bool sameRoot = platform::isSeparator(pageFolder.empty() ? 0 : pageFolder[0]) ==
                              platform::isSeparator(folder.empty() ? 0 : folder[0]) &&
                          (platform::Separator == '/' ||
                           (!from.empty() && !to.empty() && platform::samePath(from[0], to[0])));
    if (!sameRoot) {
        // "C:/x" as file:///C:/x, "//server/share/x" as file://server/share/x.
        const bool unc = folder.size() > 1 && platform::isSeparator(folder[0]) && platform::isSeparator(folder[1]);
        std::string link = unc ? "file://" : "file:///";
        for (std::size_t i = 0; i < to.size(); ++i) {
            if (i != 0) link += '/';
            // A drive goes in unencoded so that its colon stays a colon in the URL.
            link += i == 0 && !unc && to[0].size() == 2 && to[0][1] == ':' ? to[0] : encodeLinkTarget(to[i]);
        }
        return link + "/";
    }
    std::size_t common = 0;
    while (common < from.size() && common < to.size() && platform::samePath(from[common], to[common])) ++common;
    std::string link;
    for (std::size_t i = common; i < from.size(); ++i) link += "../";
    for (std::size_t i = common; i < to.size(); ++i) link += encodeLinkTarget(to[i]) + "/";
    return link;
}

CatalogueWriter::CatalogueWriter(std::string title, std::string pageFolder, std::int64_t madeAt)
    : title_(std::move(title)), pageFolder_(std::move(pageFolder)), madeAt_(madeAt) {}

// The folder before it is closed first, since open_ holds a single record. The number returned is
// the record's position in the data, counted from 0, and is what folders below it pass as
// `parent`.
std::int32_t CatalogueWriter::addFolder(std::int32_t parent, const Entry& folder, Listed listed) {
    closeFolder();
    // An age is the seconds from the date to the time of cataloguing: short for recent files.
    open_ = {parent, parent < 0 ? std::string() : std::string(folder.name), madeAt_ - folder.mtime, listed, 0, 0,
             folder.linkTarget != nullptr, folder.missing, -1, std::string(), std::string(), std::string(),
             std::string()};
    // A link from setNextTopLink serves one folder and is then cleared. The empty facts entry
    // keeps topFacts_ in step with the catalogued folders even if setTopFacts is not called.
    if (parent < 0) {
        open_.topPath = std::string(folder.name);
        open_.topLink = nextTopLink_ ? *nextTopLink_ : pageLink(pageFolder_, open_.topPath);
        nextTopLink_.reset();
        topFacts_.emplace_back();
    }
    if (folder.linkTarget != nullptr) {
        open_.linkTarget = std::string(*folder.linkTarget);
        if (folder.size > 0) open_.size = static_cast<std::uint64_t>(folder.size);
        totalSize_ += open_.size;
    }
    if (listed & Files) filesListed_ = true;
    // One array per folder, ended by closeFolder. The first folder's stays empty, but it is still
    // written so that an array's position equals its folder's number.
    if (folders_ != 0) fileData_ += ',';
    fileData_ += '[';
    folderOpen_ = true;
    return static_cast<std::int32_t>(folders_++);
}

void CatalogueWriter::setNextTopLink(std::string link) { nextTopLink_ = std::move(link); }

// Has to follow the addFolder of the folder it describes; before the first catalogued folder it
// does nothing.
void CatalogueWriter::setTopFacts(std::string members) {
    if (!topFacts_.empty()) topFacts_.back() = std::move(members);
}

// Ignored for a catalogued folder. A negative size becomes 0, because closeFolder reads a negative
// archiveSize as "not an archive".
void CatalogueWriter::markArchive(std::int64_t ownSize) {
    if (!folderOpen_ || open_.parent < 0) return;
    open_.archiveSize = ownSize < 0 ? 0 : ownSize;
}

// Acts on the folder still open, so it has to come before the next addFolder.
void CatalogueWriter::markUnread(std::string_view reason) {
    if (folderOpen_) open_.unreadReason = std::string(reason);
}

void CatalogueWriter::countHidden(std::uint64_t entries, std::int64_t bytes) {
    hiddenEntries_ += entries;
    hiddenBytes_ += bytes;
}

// Replaces what an earlier call set, unlike countHidden, which adds up.
void CatalogueWriter::noteListLeftOut(std::uint64_t outside, bool empty) {
    linesOutside_ = outside;
    emptyList_ = empty;
}

// Writes three values per file, name, size and age, flat into the array of the folder added last.
void CatalogueWriter::addFile(const Entry& file) {
    // folders_ already counts the open folder, so 1 means that the first one is open.
    std::string& out = folders_ == 1 ? rootFiles_ : fileData_;
    if (open_.files != 0) out += ',';
    if (file.missing) {
        out += '[';
        appendJsonName(out, file.name);
        out += ']';
        ++missingFiles_;
    } else if (file.linkTarget != nullptr) {
        out += '[';
        appendJsonName(out, file.name);
        out += ',';
        appendJsonName(out, *file.linkTarget);
        if (file.dangling) out += ",1";
        out += ']';
    } else {
        appendJsonName(out, file.name);
    }
    out += ',';
    appendNumber(out, file.size);
    out += ',';
    appendNumber(out, madeAt_ - file.mtime);
    ++files_;
    ++open_.files;
    // The size is written above as it came, but the unsigned totals take in positive sizes only.
    if (file.size > 0) {
        totalSize_ += static_cast<std::uint64_t>(file.size);
        open_.size += static_cast<std::uint64_t>(file.size);
    }
}

// Does nothing when no folder is open, so writing the page twice does not add the last record
// twice.
void CatalogueWriter::closeFolder() {
    if (!folderOpen_) return;
    fileData_ += ']';
    if (!folderData_.empty()) folderData_ += ',';
    folderData_ += '[';
    appendNumber(folderData_, open_.parent);
    folderData_ += ',';
    appendJsonName(folderData_, open_.name);
    folderData_ += ',';
    appendNumber(folderData_, open_.age);
    folderData_ += ',';
    folderData_ += static_cast<char>('0' + open_.listed);
    folderData_ += ',';
    appendNumber(folderData_, static_cast<std::int64_t>(open_.files));
    folderData_ += ',';
    appendNumber(folderData_, static_cast<std::int64_t>(open_.size));
    // At most one seventh element is written, for the first case that fits: catalogued folder,
    // link, archive, unread, missing.
    if (open_.parent < 0) {
        folderData_ += ",{\"path\":";
        appendJsonName(folderData_, open_.topPath);
        folderData_ += ",\"href\":";
        appendJsonName(folderData_, open_.topLink);
        if (!open_.unreadReason.empty()) {
            folderData_ += ",\"unread\":";
            appendJsonName(folderData_, open_.unreadReason);
        }
        folderData_ += '}';
    } else if (open_.link) {
        folderData_ += ",{\"link\":";
        appendJsonName(folderData_, open_.linkTarget);
        folderData_ += '}';
    } else if (open_.archiveSize >= 0) {
        folderData_ += ",{\"arc\":";
        appendNumber(folderData_, open_.archiveSize);
        if (!open_.unreadReason.empty()) {
            folderData_ += ",\"unread\":";
            appendJsonName(folderData_, open_.unreadReason);
        }
        folderData_ += '}';
    } else if (!open_.unreadReason.empty()) {
        folderData_ += ",{\"unread\":";
        appendJsonName(folderData_, open_.unreadReason);
        folderData_ += '}';
    } else if (open_.missing) {
        folderData_ += ",{\"missing\":1}";
    }
    folderData_ += ']';
    folderOpen_ = false;
}

// Stops inside the open "d" array so that folderData_ can follow directly. It reads the hidden
// totals and topFacts_, so it has to run after the last folder is in.
std::string CatalogueWriter::pageHead() const {
    // The title is needed in two forms: as page text for the HTML, and as its own bytes through
    // appendJsonName for the data.
    const std::string title = nameToPageText(title_);
    std::string head;
    head.reserve(16384);
    head += "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n";
    head += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    head += std::string("<meta name=\"generator\" content=\"") + ApplicationTitle + "\">\n";
    head += "<title>" + title + "</title>\n<style>\n";
    head += CatalogueStyle;
    head += "</style>\n</head>\n<body>\n<header>\n<h1>" + title + "</h1>\n";
    // The summary's figures are the page script's to write, in the one form the rows have too.
    head += "<p id=\"summary\"></p>\n";
    head += CatalogueBody;
    head += "<script type=\"application/json\" id=\"orvista-folders\">{\"v\":";
    appendNumber(head, CatalogueDataVersion);
    head += ",\"made\":";
    appendNumber(head, madeAt_);
    head += ",\"title\":";
    appendJsonName(head, title_);
    head += ",\"sep\":";
    appendJsonName(head, std::string(1, platform::Separator));
    head += ",\"hidden\":[";
    appendNumber(head, static_cast<std::int64_t>(hiddenEntries_));
    head += ',';
    appendNumber(head, hiddenBytes_);
    head += ']';
    // Each catalogued folder's facts, in their order.
    head += ",\"tops\":[";
    for (std::size_t i = 0; i < topFacts_.size(); ++i) {
        head += i == 0 ? "{" : ",{";
        // The facts start with a comma, which is cut off here; empty facts give "{}".
        head += std::string_view(topFacts_[i]).substr(topFacts_[i].empty() ? 0 : 1);
        head += '}';
    }
    head += "],\"d\":[";
    return head;
}

// Closes the "root" array but leaves the object open for scriptPart to close. Counts of zero are
// left out.
std::string CatalogueWriter::listNotes() const {
    std::string notes = "]";
    if (missingFiles_ != 0) {
        notes += ",\"missing\":";
        appendNumber(notes, static_cast<std::int64_t>(missingFiles_));
    }
    if (linesOutside_ != 0) {
        notes += ",\"outside\":";
        appendNumber(notes, static_cast<std::int64_t>(linesOutside_));
    }
    if (emptyList_) notes += ",\"emptyList\":1";
    return notes;
}

std::string_view CatalogueWriter::scriptPart() {
    // Built on first use and kept until the program ends, so the returned view stays valid.
    static const std::string part = std::string("}</script>\n<script>\n") + CatalogueTextScript + CatalogueDisksScript +
                                    CatalogueScript +
                                    "</script>\n<script type=\"application/json\" id=\"orvista-files\">[";
    return part;
}

std::string CatalogueWriter::page() {
    std::string out;
    writePage([&out](std::string_view piece) { out += piece; });
    return out;
}

void saveCataloguePage(const std::string& path, CatalogueWriter& writer) {
    FileReplacement file(path);
    writer.writePage([&file](std::string_view piece) { file.write(piece); });
    // Comes last, so an exception from a write leaves the function before the replacement is made.
    file.commit();
}

void writeCataloguePage(CatalogueWriter& writer) {
    writer.writePage([](std::string_view piece) {
        if (std::fwrite(piece.data(), 1, piece.size(), stdout) != piece.size())
            throw streamWriteError(platform::lastError());
    });
    // Standard output is buffered, so a failed write may show only when the buffer is flushed.
    if (std::fflush(stdout) != 0) throw streamWriteError(platform::lastError());
}

}  // namespace orv
