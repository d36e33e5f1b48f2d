#include "htmlmap/Page.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/Cp1251.h"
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
    // What a byte becomes in a link target (link[c] + 1 bytes of four): itself, "/" for a separator, or "%XX".
    char linkText[256][4] = {};
    ByteGrowth() {
        static const char hex[] = "0123456789ABCDEF";
        for (int c = 0; c < 256; ++c) {
            link[c] =
                (isUnreserved(static_cast<unsigned char>(c)) || platform::isSeparator(static_cast<char>(c))) ? 0 : 2;
            // Browsers take "/" alone as a URL's separator: a Windows "\" is written as one.
            if (link[c] == 0) {
                linkText[c][0] = platform::isSeparator(static_cast<char>(c)) ? '/' : static_cast<char>(c);
            } else {
                linkText[c][0] = '%';
                linkText[c][1] = hex[c >> 4];
                linkText[c][2] = hex[c & 0x0F];
            }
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
    const ByteGrowth& growth = byteGrowth();
    const auto* p = reinterpret_cast<const unsigned char*>(target.data());
    const std::size_t n = target.size();
    std::size_t i = 0;
    // A byte's form goes across as four bytes whatever its length, without a branch on it, wherever the three
    // bytes still to come after it leave room for what overhangs: all but the last three.
    for (; i + 3 < n; ++i) {
        std::memcpy(out, growth.linkText[p[i]], 4);
        out += growth.link[p[i]] + 1;
    }
    for (; i < n; ++i) {
        const char* text = growth.linkText[p[i]];
        *out++ = text[0];
        if (growth.link[p[i]] != 0) {
            *out++ = text[1];
            *out++ = text[2];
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

// A link line's pieces put into the page's text: UTF-8 at the end of a view's text...
struct Utf8Line {
    std::string& text;
    void put(std::string_view piece) { text += piece; }
    void putLinkTarget(std::string_view name) {
        const std::size_t at = text.size();
        text.resize(at + linkTargetLength(name));
        writeLinkTarget(text.data() + at, name);
    }
    void putPageText(std::string_view name) { appendPageText(text, name); }
};

// ... or Windows-1251 bytes at `end`, which has room for them (quickLinkRoom).
struct Cp1251Line {
    char* end;
    void put(std::string_view piece) {
        std::memcpy(end, piece.data(), piece.size());
        end += piece.size();
    }
    // A link target is ASCII: the same bytes in either coding.
    void putLinkTarget(std::string_view name) { end = writeLinkTarget(end, name); }
    void putPageText(std::string_view name) { end = writePageTextCp1251(end, name); }
};

// The link line of a quick map's entry, given as a list line: the target is the name's own bytes, the
// visible text the name as HTML text.
template <class Line>
void putQuickLink(Line& out, std::string_view line) {
    // A line without "&" is its own name: nearly every line, taken without a copy.
    std::string decoded;
    std::string_view name = line;
    if (line.find('&') != std::string_view::npos) {
        decoded = lineToName(line);
        name = decoded;
    }
    out.put(QuickLinkOpen);
    out.putLinkTarget(name);
    out.put(LinkMiddle);
    out.putPageText(name);
    out.put(LinkClose);
}

void appendQuickLink(std::string& out, std::string_view line) {
    Utf8Line text{out};
    putQuickLink(text, line);
}

// The most bytes a link line and its CR LF take in Windows-1251 for a list line of `size` bytes: a name is
// never longer than its line, its link target at most three bytes a byte.
std::size_t quickLinkRoom(std::size_t size) {
    return QuickLinkOpen.size() + LinkMiddle.size() + LinkClose.size() + 2 + size * (3 + PageTextRoom);
}

// The link line of a list line and its CR LF, in Windows-1251 at `at`, which has quickLinkRoom of the
// line's size; returns where the bytes end.
char* putQuickLinkLine(char* at, std::string_view line) {
    Cp1251Line out{at};
    putQuickLink(out, line);
    out.put("\r\n");
    return out.end;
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

// A page's bytes made in one buffer of about PageSlice bytes and handed to the sink a slice at a time; a
// slice ends where the buffer had too little room left for the next line, so always at the end of a line.
class PageSlices {
public:
    static constexpr std::size_t PageSlice = 1 << 18;
    explicit PageSlices(const BytesSink& sink) : sink_(sink), data_(new char[PageSlice]), capacity_(PageSlice) {}
    // Where to write the next `size` bytes at the most; what is written goes in with commit.
    char* room(std::size_t size) {
        if (used_ + size > capacity_) {
            flush();
            // A line longer than a slice (a deep path of long names) gets a buffer of its own size.
            if (size > capacity_) {
                data_.reset(new char[size]);
                capacity_ = size;
            }
        }
        return data_.get() + used_;
    }
    void commit(const char* end) { used_ = static_cast<std::size_t>(end - data_.get()); }
    void put(std::string_view bytes) {
        char* at = room(bytes.size());
        std::memcpy(at, bytes.data(), bytes.size());
        commit(at + bytes.size());
    }
    void flush() {
        if (used_ != 0) sink_(std::string_view(data_.get(), used_));
        used_ = 0;
    }

private:
    const BytesSink& sink_;
    std::unique_ptr<char[]> data_;
    std::size_t capacity_;
    std::size_t used_ = 0;
};

}  // namespace

namespace {

// A quick map's link lines of one part, made in a buffer of their own that grows as it must.
class PartBytes {
public:
    void clear() { used_ = 0; }
    void add(std::string_view entry) {
        const std::size_t room = quickLinkRoom(entry.size());
        if (used_ + room > capacity_) grow(used_ + room);
        used_ = static_cast<std::size_t>(putQuickLinkLine(data_.get() + used_, entry) - data_.get());
    }
    std::string_view bytes() const { return {data_.get(), used_}; }

private:
    void grow(std::size_t least) {
        const std::size_t capacity = std::max(least, capacity_ * 2);
        std::unique_ptr<char[]> data(new char[capacity]);
        if (used_ != 0) std::memcpy(data.get(), data_.get(), used_);
        data_ = std::move(data);
        capacity_ = capacity;
    }
    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

// The odd parts of a concurrent source, made on a thread of its own while the calling thread makes the even
// ones and hands all of them on in order. The quick map of a big walk took about a tenth of the command's
// time on one processor while the other stood idle. At most two parts wait made, so the page is never held
// whole.
class OddParts {
public:
    explicit OddParts(const LineSource& source) : source_(source), thread_(&OddParts::run, this) {}
    ~OddParts() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    OddParts(const OddParts&) = delete;
    OddParts& operator=(const OddParts&) = delete;

    // Hands the next odd part's bytes to `sink` once it is made; what making it threw is thrown here.
    void handOn(const BytesSink& sink) {
        Made made;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !made_.empty(); });
            made = std::move(made_.front());
            made_.pop_front();
        }
        changed_.notify_all();
        if (made.error) std::rethrow_exception(made.error);
        sink(made.bytes.bytes());
        const std::lock_guard lock(mutex_);
        spare_.push_back(std::move(made.bytes));
    }

private:
    static constexpr std::size_t MostWaiting = 2;
    struct Made {
        PartBytes bytes;
        std::exception_ptr error;
    };

    void run() noexcept {
        for (std::size_t part = 1; part < source_.parts; part += 2) {
            Made made;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return stopped_ || made_.size() < MostWaiting; });
                if (stopped_) return;
                if (!spare_.empty()) {
                    made.bytes = std::move(spare_.back());
                    spare_.pop_back();
                }
            }
            made.bytes.clear();
            try {
                source_.lines(part, [&made](std::string_view entry) { made.bytes.add(entry); });
            } catch (...) {
                made.error = std::current_exception();
            }
            const bool failed = made.error != nullptr;
            {
                const std::lock_guard lock(mutex_);
                made_.push_back(std::move(made));
            }
            changed_.notify_all();
            if (failed) return;
        }
    }

    const LineSource& source_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Made> made_;
    std::vector<PartBytes> spare_;
    bool stopped_ = false;
    std::thread thread_;
};

std::unique_ptr<OddParts> oddPartsOf(const LineSource& source) {
    if (!source.concurrent || source.parts < 2 || platform::processorCount() < 2) return nullptr;
    try {
        return std::make_unique<OddParts>(source);
    } catch (const std::system_error&) {
        return nullptr;  // no thread to be had: every part is made here
    }
}

}  // namespace

void writeQuickMapLinesCp1251(const std::string& baseFolder, const LineSource& source, const BytesSink& sink) {
    // The lines around the links are those of the page without links: ten before, six after. They are made
    // once, as the view's text would hold them, and converted whole.
    const std::vector<std::string> frame = quickMapPage(baseFolder, {});
    std::string head, tail;
    for (std::size_t i = 0; i < frame.size(); ++i) (i < 10 ? head : tail) += frame[i] + "\r\n";
    PageSlices page(sink);
    page.put(toCp1251(head));
    const std::unique_ptr<OddParts> odd = oddPartsOf(source);
    for (std::size_t part = 0; part < source.parts; ++part) {
        if (odd && part % 2 == 1) {
            page.flush();
            odd->handOn(sink);
        } else {
            source.lines(part, [&page](std::string_view entry) {
                page.commit(putQuickLinkLine(page.room(quickLinkRoom(entry.size())), entry));
            });
        }
        if (source.written) source.written(part);
    }
    page.put(toCp1251(tail));
    page.flush();
}

void writeQuickMapCp1251(const std::string& baseFolder, std::string_view listText, const BytesSink& sink) {
    LineSource source;
    source.lines = [listText](std::size_t, const std::function<void(std::string_view)>& take) {
        forEachLine(listText, take);
    };
    writeQuickMapLinesCp1251(baseFolder, source, sink);
}

namespace {

// The quick map's lines kept as the ten lines before the links and the six after them, made once, and the
// list the links are made from; each reading makes the links again, a part at a time.
class QuickMapMade : public MadeText {
public:
    QuickMapMade(const std::string& baseFolder, std::shared_ptr<const std::string> listText)
        : baseFolder_(baseFolder), shared_(std::move(listText)), list_(*shared_), lines_(orv::lineCount(list_) + 16) {
        const std::vector<std::string> frame = quickMapPage(baseFolder, {});
        for (std::size_t i = 0; i < frame.size(); ++i) (i < 10 ? head_ : tail_) += frame[i] + "\r\n";
    }

    bool appendPart(std::string& out, Cursor& cursor, std::size_t bytes) const override {
        const std::size_t goal = out.size() + bytes;
        if (cursor.stage == 0) {
            out += head_;
            cursor = {1, 0};
        }
        if (cursor.stage == 1) {
            while (cursor.at < list_.size() && out.size() < goal) {
                std::size_t brk = list_.find("\r\n", cursor.at);
                if (brk == std::string::npos) brk = list_.size();
                appendQuickLink(out, std::string_view(list_).substr(cursor.at, brk - cursor.at));
                out += "\r\n";
                cursor.at = brk + 2;
            }
            if (cursor.at < list_.size()) return true;
            cursor = {2, 0};
        }
        if (cursor.stage == 2) {
            out += tail_;
            cursor = {3, 0};
        }
        return false;
    }

    std::size_t lineCount() const override { return lines_; }

    void writeCp1251(const BytesSink& sink) const override { writeQuickMapCp1251(baseFolder_, list_, sink); }

    // Outside the lines around them, the links hold the list's characters and ASCII alone when no line holds
    // a reference: a name is then its line, its link target ASCII, its HTML text the name with ASCII
    // entities. A line with a reference may stand for any bytes, shown otherwise.
    bool madeOfKept(const std::function<bool(std::string_view)>& keeps) const override {
        return list_.find('&') == std::string::npos && keeps(head_) && keeps(tail_) && keeps(list_) &&
               keeps(QuickLinkOpen) && keeps(LinkMiddle) && keeps(LinkClose);
    }

private:
    std::string baseFolder_;
    std::shared_ptr<const std::string> shared_;
    const std::string& list_;
    std::size_t lines_;
    std::string head_, tail_;
};

}  // namespace

std::shared_ptr<const MadeText> quickMapPageMade(const std::string& baseFolder,
                                                 std::shared_ptr<const std::string> listText) {
    return std::make_shared<QuickMapMade>(baseFolder, std::move(listText));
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
