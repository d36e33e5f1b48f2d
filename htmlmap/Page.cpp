#include "htmlmap/Page.h"

#include "app/Frame.h"

namespace orv {

// Plain ASCII without "--", so that neither can end its comment early.
const char* const MakerNotice = "HTML map generator";
const char* const FixedNotice = "This page lists the files and folders of the folder it is saved in";

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Lines 0 to 9: both generators differ only in the title, heading and body lines.
void fillHeader(std::vector<std::string>& lines, const std::string& titleLine, const std::string& bodyLine,
                const std::string& headingLine) {
    lines[0] = "<html>";
    lines[1] = std::string("<!--Created with the  ") + ApplicationTitle + "  " + MakerNotice + "-->";
    lines[2] = std::string("<!--") + FixedNotice + "-->";
    lines[3] = "<head>";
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

std::size_t linkTargetLength(std::string_view target) {
    std::size_t length = 0;
    for (char ch : target) {
        const auto c = static_cast<unsigned char>(ch);
        length += (isUnreserved(c) || c == '/') ? 1 : 3;
    }
    return length;
}

std::size_t escapedHtmlLength(std::string_view text) {
    std::size_t length = 0;
    for (char ch : text) {
        switch (ch) {
        case '&': length += 5; break;
        case '<':
        case '>': length += 4; break;
        case '"': length += 6; break;
        case '\'': length += 5; break;
        default: length += 1;
        }
    }
    return length;
}

void appendLinkTarget(std::string& out, std::string_view target) {
    static const char hex[] = "0123456789ABCDEF";
    // Runs of bytes that stay as they are go across in one piece.
    std::size_t i = 0;
    while (i < target.size()) {
        std::size_t run = i;
        while (run < target.size() && (isUnreserved(static_cast<unsigned char>(target[run])) || target[run] == '/'))
            ++run;
        out.append(target.data() + i, run - i);
        if (run == target.size()) break;
        const auto c = static_cast<unsigned char>(target[run]);
        const char escaped[3] = {'%', hex[c >> 4], hex[c & 0x0F]};
        out.append(escaped, 3);
        i = run + 1;
    }
}

void appendEscapedHtml(std::string& out, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t special = text.find_first_of("&<>\"'", i);
        const std::size_t run = special == std::string_view::npos ? text.size() : special;
        out.append(text.data() + i, run - i);
        if (run == text.size()) break;
        switch (text[run]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += "&#39;"; break;
        }
        i = run + 1;
    }
}

const char* const QuickLinkOpen = "<font size=\"5\"><a href=\"";
const char* const LinkMiddle = "\"><p>";
const char* const LinkClose = "</p></a></font>";

}  // namespace

std::string encodeLinkTarget(std::string_view target) {
    std::string out;
    out.reserve(target.size());
    appendLinkTarget(out, target);
    return out;
}

std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscapedHtml(out, text);
    return out;
}

std::vector<std::string> quickMapPage(const std::string& baseFolder, const std::vector<std::string>& linkTargets) {
    const std::size_t n = linkTargets.size();
    std::vector<std::string> lines(n + 16);
    const std::string title = escapeHtml("Список директории " + baseFolder);
    fillHeader(lines, "  <title>" + title + "</title>",
               "<body bgcolor=\"\" text=\"#000000\" link=\"#0000FF\" vlink=\"#FF00FF\">",
               "<h1>" + title + "</h1>");
    for (std::size_t k = 0; k < n; ++k) {
        const std::string& entry = linkTargets[k];
        lines[10 + k] = QuickLinkOpen + encodeLinkTarget(entry) + LinkMiddle + escapeHtml(entry) + LinkClose;
    }
    fillTail(lines, n);
    return lines;
}

std::string quickMapPageText(const std::string& baseFolder, const std::vector<std::string>& linkTargets) {
    // The lines around the links are those of the page without links: ten before, six after.
    const std::vector<std::string> frame = quickMapPage(baseFolder, {});
    const std::string_view open = QuickLinkOpen, middle = LinkMiddle, close = LinkClose, crlf = "\r\n";
    // Sized first, so that a page of many megabytes is built in one allocation, without any line copied.
    std::size_t size = 0;
    for (const std::string& line : frame) size += line.size() + crlf.size();
    const std::size_t fixed = open.size() + middle.size() + close.size() + crlf.size();
    for (const std::string& entry : linkTargets) size += fixed + linkTargetLength(entry) + escapedHtmlLength(entry);
    std::string text;
    text.reserve(size);
    const auto appendLine = [&text, crlf](std::string_view line) {
        text.append(line);
        text.append(crlf);
    };
    for (std::size_t i = 0; i < 10; ++i) appendLine(frame[i]);
    for (const std::string& entry : linkTargets) {
        text.append(open);
        appendLinkTarget(text, entry);
        text.append(middle);
        appendEscapedHtml(text, entry);
        text.append(close);
        text.append(crlf);
    }
    for (std::size_t i = 10; i < frame.size(); ++i) appendLine(frame[i]);
    return text;
}

std::vector<std::string> parameterisedPage(const PageParameters& parameters,
                                           const std::vector<std::string>& linkTargets,
                                           const std::vector<std::string>& linkTexts) {
    const std::size_t n = linkTargets.size();
    std::vector<std::string> lines(n + 17);
    const std::string title = escapeHtml(parameters.title);
    fillHeader(lines, "  <title>" + title + "</title>",
               "<body bgcolor=\"" + parameters.bgColor + "\" text=\"" + parameters.textColor + "\" link=\"" +
                   parameters.linkColor + "\" vlink=\"" + parameters.vlinkColor + "\">",
               "<h1>" + title + "</h1>");
    for (std::size_t k = 0; k < n; ++k) {
        // Column 1 is HTML the user writes: it goes in as typed.
        const std::string text = k < linkTexts.size() ? linkTexts[k] : std::string();
        lines[10 + k] = "<font size=\"" + parameters.fontSize + "\"><a href=\"" + encodeLinkTarget(linkTargets[k]) +
                        "\"><p>" + text + "</p></a></font>";
    }
    fillTail(lines, n);
    return lines;
}

}  // namespace orv
