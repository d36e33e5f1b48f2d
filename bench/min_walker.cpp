// The practical limit of the headless full-tree road, for the disk benchmark to measure orvista-map against.
//
//   min_walker FOLDER [OUT]
//
// Writes the page that `orvista-map --list tree-files --quiet FOLDER` saves (the quick map of the walked
// folder, its subfolders and their files, mask "*.*") to OUT, or to standard output, doing no more than the
// page needs: each folder is read once by getdents64 on a descriptor opened relative to its parent's, the
// entry type comes from d_type (a look-up only for links and unknown types), each name's order key is made
// once before sorting, and the page bytes go through one buffer to the output as they are made.
//
// The benchmark checks that the page equals orvista-map's byte for byte, so the two do the same work. It
// writes the names the benchmark trees hold: plain names, without line breaks or bytes outside UTF-8.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Code points of the Windows-1251 bytes 0x80..0xFF (0x98 stands for U+0098).
constexpr std::array<char16_t, 128> HighBytes = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

std::array<unsigned char, 0x2200> reverse{};  // code point -> Windows-1251 byte, 0 when none

unsigned char lowerCp1251(unsigned char b) {
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF)) return static_cast<unsigned char>(b + 0x20);
    switch (b) {
    case 0x80: return 0x90;
    case 0x81: return 0x83;
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8D: return 0x9D;
    case 0x8E: return 0x9E;
    case 0x8F: return 0x9F;
    case 0xA1: return 0xA2;
    case 0xA3: return 0xBC;
    case 0xA5: return 0xB4;
    case 0xA8: return 0xB8;
    case 0xAA: return 0xBA;
    case 0xAF: return 0xBF;
    case 0xB2: return 0xB3;
    case 0xBD: return 0xBE;
    default: return b;
    }
}

bool cp1251Byte(char32_t c, unsigned char& b) {
    if (c < 0x80) {
        b = static_cast<unsigned char>(c);
        return true;
    }
    if (c >= reverse.size() || reverse[c] == 0) return false;
    b = reverse[c];
    return true;
}

// One well-formed UTF-8 character at s[i]; the benchmark trees hold no other.
std::size_t decode(std::string_view s, std::size_t i, char32_t& c) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return c = b0, 1;
    if (b0 < 0xE0) return c = (char32_t(b0 & 0x1F) << 6) | (s[i + 1] & 0x3F), 2;
    if (b0 < 0xF0) return c = (char32_t(b0 & 0x0F) << 12) | (char32_t(s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F), 3;
    c = (char32_t(b0 & 0x07) << 18) | (char32_t(s[i + 1] & 0x3F) << 12) | (char32_t(s[i + 2] & 0x3F) << 6) |
        (s[i + 3] & 0x3F);
    return 4;
}

// A name's order key, made once: a character Windows-1251 holds gives its lowercased byte, below 0xFF as
// one byte; any other key value (0xFF, or 256 + code point) 0xFF and three bytes. The byte strings compare
// as the key sequences do.
void orderKey(std::string_view name, std::string& key) {
    key.clear();
    for (std::size_t i = 0; i < name.size();) {
        char32_t c;
        i += decode(name, i, c);
        unsigned char b;
        const std::uint32_t v = cp1251Byte(c, b) ? lowerCp1251(b) : 256 + c;
        if (v < 0xFF) {
            key += static_cast<char>(v);
        } else {
            key += '\xFF';
            key += static_cast<char>((v - 0xFF) >> 16);
            key += static_cast<char>(((v - 0xFF) >> 8) & 0xFF);
            key += static_cast<char>((v - 0xFF) & 0xFF);
        }
    }
}

// The output through one buffer.
class Out {
public:
    explicit Out(int fd) : fd_(fd) {}
    void put(std::string_view s) {
        if (used_ + s.size() > sizeof buf_) flush();
        if (s.size() > sizeof buf_) return write(s.data(), s.size());
        std::memcpy(buf_ + used_, s.data(), s.size());
        used_ += s.size();
    }
    char* reserve(std::size_t n) {
        if (used_ + n > sizeof buf_) flush();
        return buf_ + used_;
    }
    void commit(char* end) { used_ = static_cast<std::size_t>(end - buf_); }
    void flush() {
        write(buf_, used_);
        used_ = 0;
    }

private:
    void write(const char* p, std::size_t n) {
        while (n > 0) {
            const ssize_t w = ::write(fd_, p, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                std::perror("min_walker: write");
                std::exit(1);
            }
            p += w;
            n -= static_cast<std::size_t>(w);
        }
    }
    int fd_;
    std::size_t used_ = 0;
    char buf_[1 << 18];
};

// HTML text in Windows-1251: the five characters as entities, a character the code page lacks as "&#N;".
char* textBytes(char* out, std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        if (b0 < 0x80) {
            ++i;
            switch (b0) {
            case '&': out = std::copy_n("&amp;", 5, out); break;
            case '<': out = std::copy_n("&lt;", 4, out); break;
            case '>': out = std::copy_n("&gt;", 4, out); break;
            case '"': out = std::copy_n("&quot;", 6, out); break;
            case '\'': out = std::copy_n("&#39;", 5, out); break;
            default: *out++ = static_cast<char>(b0);
            }
            continue;
        }
        char32_t c;
        i += decode(s, i, c);
        unsigned char b;
        if (cp1251Byte(c, b))
            *out++ = static_cast<char>(b);
        else
            out += std::sprintf(out, "&#%u;", static_cast<unsigned>(c));
    }
    return out;
}

char* linkBytes(char* out, std::string_view s) {
    static const char hex[] = "0123456789ABCDEF";
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '/') {
            *out++ = ch;
        } else {
            *out++ = '%';
            *out++ = hex[c >> 4];
            *out++ = hex[c & 15];
        }
    }
    return out;
}

Out* out;

void linkLine(std::string_view relative) {
    // A link line grows at most 9 times its text (a character outside the code page as "&#1114111;").
    char* p = out->reserve(64 + relative.size() * 12);
    p = std::copy_n("<font size=\"5\"><a href=\"", 24, p);
    std::string_view target = relative;
    while (!target.empty() && target.front() == '/') target.remove_prefix(1);
    p = linkBytes(p, target);
    p = std::copy_n("\"><p>", 5, p);
    p = textBytes(p, relative);
    p = std::copy_n("</p></a></font>\r\n", 17, p);
    out->commit(p);
}

struct Entry {
    std::string key;
    std::uint32_t offset;  // into the folder's name text
    std::uint32_t length;
    bool folder;
};

// `path` holds the folder's path relative to the walked folder ("" for the walked folder itself).
void walk(int fd, std::string& path) {
    linkLine(path);
    std::string names;
    std::vector<Entry> folders, files;
    alignas(8) char buf[1 << 15];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
        if (n <= 0) break;
        for (long pos = 0; pos < n;) {
            const auto* d = reinterpret_cast<const dirent64*>(buf + pos);
            pos += d->d_reclen;
            const char* name = d->d_name;
            if (name[0] == '.') continue;
            bool isFolder = false, isFile = false;
            if (d->d_type == DT_DIR) {
                isFolder = true;
            } else if (d->d_type == DT_REG) {
                isFile = true;
            } else if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
                struct stat st {};
                if (::fstatat(fd, name, &st, 0) == 0) {
                    isFolder = S_ISDIR(st.st_mode);
                    isFile = S_ISREG(st.st_mode);
                }
            }
            if (!isFolder && !isFile) continue;
            const std::size_t len = std::strlen(name);
            Entry e{{}, static_cast<std::uint32_t>(names.size()), static_cast<std::uint32_t>(len), isFolder};
            names.append(name, len);
            (isFolder ? folders : files).push_back(std::move(e));
        }
    }
    const auto nameOf = [&names](const Entry& e) { return std::string_view(names).substr(e.offset, e.length); };
    for (auto* list : {&folders, &files})
        for (Entry& e : *list) orderKey(nameOf(e), e.key);
    const auto less = [&nameOf](const Entry& a, const Entry& b) {
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : nameOf(a) < nameOf(b);
    };
    std::sort(files.begin(), files.end(), less);
    std::sort(folders.begin(), folders.end(), less);
    const std::size_t base = path.size();
    for (const Entry& f : files) {
        if (base > 0) path += '/';
        path.append(nameOf(f));
        linkLine(path);
        path.resize(base);
    }
    for (const Entry& f : folders) {
        if (base > 0) path += '/';
        path.append(nameOf(f));
        const int child = ::openat(fd, std::string(nameOf(f)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (child >= 0) {
            walk(child, path);
            ::close(child);
        } else {
            linkLine(path);
        }
        path.resize(base);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: min_walker FOLDER [OUT]\n");
        return 2;
    }
    for (unsigned i = 0; i < HighBytes.size(); ++i) reverse[HighBytes[i]] = static_cast<unsigned char>(0x80 + i);
    std::string folder = argv[1];
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(folder.c_str());
        return 1;
    }
    const int outFd = argc == 3 ? ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666) : 1;
    if (outFd < 0) {
        std::perror(argv[2]);
        return 1;
    }
    static Out page(outFd);
    out = &page;
    std::string title;
    {
        std::vector<char> t(64 + folder.size() * 12);
        char* end = textBytes(t.data(), "Список директории " + folder);
        title.assign(t.data(), end);
    }
    const std::string crlf = "\r\n";
    for (std::string_view line :
         {std::string_view("<html>"), std::string_view("<!--Created with the  Орвиста 2.11  HTML map generator-->"),
          std::string_view("<!--This page lists the files and folders of the folder it is "
                           "saved in-->"),
          std::string_view("<head><meta charset=\"windows-1251\">")}) {
        // Only the two notices hold characters to convert, none of the five HTML ones.
        std::string converted;
        for (std::size_t i = 0; i < line.size();) {
            char32_t c;
            i += decode(line, i, c);
            unsigned char b = 0;
            cp1251Byte(c, b);
            converted += static_cast<char>(b);
        }
        page.put(converted);
        page.put(crlf);
    }
    page.put("  <title>");
    page.put(title);
    page.put("</title>\r\n");
    page.put("  <meta name=\"description\" content=\"\">\r\n");
    page.put("  <meta name=\"keywords\" content=\"\">\r\n");
    page.put("</head>\r\n");
    page.put("<body bgcolor=\"\" text=\"#000000\" link=\"#0000FF\" vlink=\"#FF00FF\">\r\n");
    page.put("<h1>");
    page.put(title);
    page.put("</h1>\r\n");
    std::string path;
    walk(fd, path);
    ::close(fd);
    page.put("\r\n\r\n</body>\r\n</html>\r\n\r\n\r\n");
    page.flush();
    if (outFd != 1 && ::close(outFd) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
