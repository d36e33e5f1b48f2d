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

}  // namespace

std::string encodeLinkTarget(std::string_view target) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(target.size());
    for (char ch : target) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c) || c == '/') {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += ch;
        }
    }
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
        lines[10 + k] = "<font size=\"5\"><a href=\"" + encodeLinkTarget(entry) + "\"><p>" + escapeHtml(entry) +
                        "</p></a></font>";
    }
    fillTail(lines, n);
    return lines;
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
