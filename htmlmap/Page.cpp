#include "htmlmap/Page.h"

#include <cstring>

#include "app/Frame.h"
#include "app/NameForm.h"
#include "app/Platform.h"

namespace orv {

// Plain ASCII without "--", so that neither can end its comment early.
const char* const MakerNotice = "HTML map generator";
const char* const FixedNotice = "This page lists the files and folders of the folder it is saved in";

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Lines 0 to 9: both generators differ only in the title, heading and body lines.
void fillHeader(std::vector<std::string>& lines, const std::string& titleLine, const std::string& bodyLine,
                const std::string& headingLine) {
    lines[0] = "<html>";
    lines[1] = std::string("<!--Created with the  ") + ApplicationTitle + "  " + MakerNotice + "-->";
    lines[2] = std::string("<!--") + FixedNotice + "-->";
    // A page without a declared code page is guessed at: one with little Cyrillic text was shown as GBK.
    lines[3] = "<head><meta charset=\"windows-1251\">";
    lines[4] = titleLine;
    lines[5] = "  <meta name=\"description\" content=\"\">";
    lines[6] = "  <meta name=\"keywords\" content=\"\">";
    lines[7] = "</head>";
    lines[8] = bodyLine;
    lines[9] = headingLine;
}

void fillTail(std::vector<std::string>& lines, std::size_t n) {
    lines[n + 12] = "</body>";
    lines[n + 13] = "</html>";
}

// What a character of HTML text becomes in the page; empty for one that stays as it is.
std::string_view htmlEntity(char c) {
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&#39;";
    default: return {};
    }
}

// Per byte, how many bytes it adds to a link target (2 when percent-encoded) and to HTML text (an entity's
// length less one).
struct ByteGrowth {
    unsigned char link[256] = {};
    unsigned char html[256] = {};
    // What a byte that a link target keeps becomes there: itself, or "/" for a separator.
    char linkByte[256] = {};
    ByteGrowth() {
        for (int c = 0; c < 256; ++c) {
            // Browsers take "/" alone as a URL's separator: a Windows "\" is written as one.
            linkByte[c] = platform::isSeparator(static_cast<char>(c)) ? '/' : static_cast<char>(c);
            link[c] =
                (isUnreserved(static_cast<unsigned char>(c)) || platform::isSeparator(static_cast<char>(c))) ? 0 : 2;
            const std::size_t entity = htmlEntity(static_cast<char>(c)).size();
            html[c] = static_cast<unsigned char>(entity == 0 ? 0 : entity - 1);
        }
    }
};

const ByteGrowth& byteGrowth() {
    static const ByteGrowth table;
    return table;
}

std::size_t grownLength(std::string_view text, const unsigned char (&growth)[256]) {
    std::size_t length = text.size();
    for (char c : text) length += growth[static_cast<unsigned char>(c)];
    return length;
}

// A link is relative to the folder the page is saved in. A line with a leading separator (the files of a
// walked volume root, "/boot.ini" or "\boot.ini") would otherwise point at the root of the whole file
// system or drive, which is the page's folder only when the walked root is that root itself: a disc mounted
// at /media/usb would get dead links.
std::string_view relativePart(std::string_view target) {
    std::size_t first = 0;
    while (first < target.size() && platform::isSeparator(target[first])) ++first;
    return target.substr(first);
}

std::size_t linkTargetLength(std::string_view target) { return grownLength(relativePart(target), byteGrowth().link); }

std::size_t escapedHtmlLength(std::string_view text) { return grownLength(text, byteGrowth().html); }

// The writers put their text at `out`, which has room for it (the lengths above), and return its end.
char* writeLinkTarget(char* out, std::string_view target) {
    target = relativePart(target);
    static const char hex[] = "0123456789ABCDEF";
    const unsigned char* link = byteGrowth().link;
    const char* linkByte = byteGrowth().linkByte;
    for (char ch : target) {
        const auto c = static_cast<unsigned char>(ch);
        if (link[c] == 0) {
            *out++ = linkByte[c];
        } else {
            *out++ = '%';
            *out++ = hex[c >> 4];
            *out++ = hex[c & 0x0F];
        }
    }
    return out;
}

char* writeEscapedHtml(char* out, std::string_view text) {
    const unsigned char* html = byteGrowth().html;
    std::size_t i = 0;
    while (i < text.size()) {
        // Runs without an entity, nearly every name whole, go across in one piece.
        std::size_t run = i;
        while (run < text.size() && html[static_cast<unsigned char>(text[run])] == 0) ++run;
        std::memcpy(out, text.data() + i, run - i);
        out += run - i;
        if (run == text.size()) break;
        const std::string_view entity = htmlEntity(text[run]);
        std::memcpy(out, entity.data(), entity.size());
        out += entity.size();
        i = run + 1;
    }
    return out;
}

constexpr std::string_view QuickLinkOpen = "<font size=\"5\"><a href=\"";
constexpr std::string_view LinkMiddle = "\"><p>";
constexpr std::string_view LinkClose = "</p></a></font>";

}  // namespace

std::string encodeLinkTarget(std::string_view target) {
    std::string out(linkTargetLength(target), '\0');
    writeLinkTarget(out.data(), target);
    return out;
}

std::string escapeHtml(std::string_view text) {
    std::string out(escapedHtmlLength(text), '\0');
    writeEscapedHtml(out.data(), text);
    return out;
}

namespace {

void appendLinkTarget(std::string& out, std::string_view name) {
    const std::size_t at = out.size();
    out.resize(at + linkTargetLength(name));
    writeLinkTarget(out.data() + at, name);
}

// The link line of a quick map's entry, given as a list line: the target is the name's own bytes, the
// visible text the name as HTML text.
void appendQuickLink(std::string& out, std::string_view line) {
    // A line without "&" is its own name: nearly every line, taken without a copy.
    std::string decoded;
    std::string_view name = line;
    if (line.find('&') != std::string_view::npos) {
        decoded = lineToName(line);
        name = decoded;
    }
    out += QuickLinkOpen;
    appendLinkTarget(out, name);
    out += LinkMiddle;
    appendPageText(out, name);
    out += LinkClose;
}

std::string pageTitle(std::string_view line) { return nameToPageText(lineToName(line)); }

}  // namespace

std::string linkTargetOfLine(std::string_view line) { return encodeLinkTarget(lineToName(line)); }

std::vector<std::string> quickMapPage(const std::string& baseFolder, const std::vector<std::string>& linkTargets) {
    const std::size_t n = linkTargets.size();
    std::vector<std::string> lines(n + 16);
    const std::string title = pageTitle("Список директории " + baseFolder);
    fillHeader(lines, "  <title>" + title + "</title>",
               "<body bgcolor=\"\" text=\"#000000\" link=\"#0000FF\" vlink=\"#FF00FF\">", "<h1>" + title + "</h1>");
    for (std::size_t k = 0; k < n; ++k) appendQuickLink(lines[10 + k], linkTargets[k]);
    fillTail(lines, n);
    return lines;
}

namespace {

// The quick map's bytes a slice at a time: the frame's lines, then one link line per target as
// `forEachTarget` hands them out, through one buffer of about PageSlice bytes. A slice always ends at the
// end of a line, so no character is ever cut in two.
constexpr std::size_t PageSlice = 1 << 18;

template <class ForEachTarget>
void writeQuickMap(const std::string& baseFolder, ForEachTarget&& forEachTarget, const PageSink& sink) {
    // The lines around the links are those of the page without links: ten before, six after.
    const std::vector<std::string> frame = quickMapPage(baseFolder, {});
    const std::string_view crlf = "\r\n";
    std::string buffer;
    buffer.reserve(PageSlice + 4096);
    const auto lineDone = [&] {
        buffer += crlf;
        if (buffer.size() >= PageSlice) {
            sink(buffer);
            buffer.clear();
        }
    };
    for (std::size_t i = 0; i < 10; ++i) {
        buffer += frame[i];
        lineDone();
    }
    forEachTarget([&](std::string_view entry) {
        appendQuickLink(buffer, entry);
        lineDone();
    });
    for (std::size_t i = 10; i < frame.size(); ++i) {
        buffer += frame[i];
        lineDone();
    }
    if (!buffer.empty()) sink(buffer);
}

// The lines of a view text as splitLines gives them: a break at the very end starts no further line.
template <class Line>
void forEachLineOf(std::string_view viewText, Line&& line) {
    std::size_t start = 0;
    while (start < viewText.size()) {
        std::size_t brk = viewText.find("\r\n", start);
        if (brk == std::string_view::npos) brk = viewText.size();
        line(viewText.substr(start, brk - start));
        start = brk + 2;
    }
}

}  // namespace

void writeQuickMapPage(const std::string& baseFolder, const std::vector<std::string>& linkTargets,
                       const PageSink& sink) {
    writeQuickMap(
        baseFolder,
        [&linkTargets](auto&& link) {
            for (const std::string& entry : linkTargets) link(entry);
        },
        sink);
}

void writeQuickMapPageOfList(const std::string& baseFolder, std::string_view listText, const PageSink& sink) {
    writeQuickMap(
        baseFolder, [listText](auto&& link) { forEachLineOf(listText, link); }, sink);
}

std::string quickMapPageText(const std::string& baseFolder, const std::vector<std::string>& linkTargets) {
    // The lines around the links are those of the page without links: ten before, six after.
    const std::vector<std::string> frame = quickMapPage(baseFolder, {});
    const std::string_view open = QuickLinkOpen, middle = LinkMiddle, close = LinkClose, crlf = "\r\n";
    // Measured first for the common case (a name's link target and text grow by what its bytes add), so
    // that a page of many megabytes is written into one allocation.
    std::size_t size = 0;
    for (const std::string& line : frame) size += line.size() + crlf.size();
    const std::size_t fixed = open.size() + middle.size() + close.size() + crlf.size();
    const ByteGrowth& growth = byteGrowth();
    for (const std::string& entry : linkTargets)
        size += fixed + entry.size() + grownLength(entry, growth.link) + entry.size() + grownLength(entry, growth.html);
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; i < 10; ++i) (text += frame[i]) += crlf;
    for (const std::string& entry : linkTargets) {
        appendQuickLink(text, entry);
        text += crlf;
    }
    for (std::size_t i = 10; i < frame.size(); ++i) (text += frame[i]) += crlf;
    return text;
}

std::vector<std::string> parameterisedPage(const PageParameters& parameters,
                                           const std::vector<std::string>& linkTargets,
                                           const std::vector<std::string>& linkTexts) {
    const std::size_t n = linkTargets.size();
    std::vector<std::string> lines(n + 17);
    const std::string title = pageTitle(parameters.title);
    fillHeader(lines, "  <title>" + title + "</title>",
               "<body bgcolor=\"" + parameters.bgColor + "\" text=\"" + parameters.textColor + "\" link=\"" +
                   parameters.linkColor + "\" vlink=\"" + parameters.vlinkColor + "\">",
               "<h1>" + title + "</h1>");
    for (std::size_t k = 0; k < n; ++k) {
        // Column 1 is HTML the user writes: it goes in as typed.
        const std::string text = k < linkTexts.size() ? linkTexts[k] : std::string();
        lines[10 + k] = "<font size=\"" + parameters.fontSize + "\"><a href=\"" + linkTargetOfLine(linkTargets[k]) +
                        "\"><p>" + text + "</p></a></font>";
    }
    fillTail(lines, n);
    return lines;
}

}  // namespace orv
