#include "app/TextList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "app/Cp1251.h"
#include "app/Error.h"

namespace orv {

const char* const CRLF = "\r\n";

namespace {

// Owns a descriptor so that every error path closes it.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now and reports whether the system accepted the data.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        // Linux releases the descriptor also when close is interrupted: EINTR is no loss.
        return ::close(fd) == 0 || errno == EINTR;
    }

private:
    int fd_;
};

// A file written over from its start and then cut to the length written, rather than opened with O_TRUNC:
// the result is the same, but ext4 flushes a file emptied by truncation on close, which made a tree walk
// that rewrites thousands of per-folder lists wait on the disk for seconds.
class OverwrittenFile {
public:
    explicit OverwrittenFile(const std::string& fileName)
        : file_(::open(fileName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666))
    {
        if (file_.get() < 0)
            throw cannotCreateFile(fileName, errno);
        struct stat info {};
        if (::fstat(file_.get(), &info) == 0 && S_ISREG(info.st_mode)) {
            regular_ = true;
            oldSize_ = info.st_size;
        }
    }

    void write(std::string_view bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(file_.get(), bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                abandon();
                throw streamWriteError();
            }
            done += static_cast<std::size_t>(n);
            written_ += static_cast<off_t>(n);
        }
    }

    // What was there before must not show through behind the part that was written.
    void abandon() { cutAt(written_); }

    void finish()
    {
        if (!cutAt(written_))
            throw streamWriteError();
        // A delayed write error shows only here; a list that did not reach the disk is no success.
        if (!file_.close())
            throw streamWriteError();
    }

private:
    // Only a regular file that was longer than what it holds now has anything to cut.
    bool cutAt(off_t length) { return !regular_ || oldSize_ <= length || ::ftruncate(file_.get(), length) == 0; }

    Descriptor file_;
    bool regular_ = false;
    off_t oldSize_ = 0;
    off_t written_ = 0;
};

void writeBytes(const std::string& fileName, std::string_view bytes)
{
    OverwrittenFile file(fileName);
    file.write(bytes);
    file.finish();
}

// The bytes of a list of lines: each line converted with its own CR and LF referenced, then CR LF.
std::string linesToCp1251(const std::vector<std::string>& lines)
{
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    std::string bytes;
    bytes.reserve(size + size / 8);
    for (const std::string& line : lines) {
        bytes += lineToCp1251(line);
        bytes += CRLF;
    }
    return bytes;
}

std::size_t nextBreak(std::string_view text, std::size_t from)
{
    for (;;) {
        const std::size_t cr = text.find('\r', from);
        if (cr == std::string_view::npos || cr + 1 >= text.size())
            return std::string_view::npos;
        if (text[cr + 1] == '\n')
            return cr;
        from = cr + 1;
    }
}

}  // namespace

void writeWholeText(const std::string& fileName, std::string_view viewText)
{
    // A page of many megabytes is converted and written a slice at a time rather than copied whole.
    OverwrittenFile file(fileName);
    try {
        toCp1251InSlices(viewText, [&file](std::string_view bytes) { file.write(bytes); });
    } catch (...) {
        file.abandon();
        throw;
    }
    file.finish();
}

void writeWholeTextInPieces(const std::string& fileName, const std::function<void(const TextSink&)>& produce)
{
    OverwrittenFile file(fileName);
    try {
        produce([&file](std::string_view piece) {
            toCp1251InSlices(piece, [&file](std::string_view bytes) { file.write(bytes); });
        });
    } catch (...) {
        file.abandon();
        throw;
    }
    file.finish();
}

void writeEntries(const std::string& fileName, const std::vector<std::string>& entries)
{
    writeBytes(fileName, linesToCp1251(entries));
}

void writeLineByLine(const std::string& fileName, const std::vector<std::string>& lines)
{
    // errno may stay 0 when the C library fails without a system call; such a failure is still an I/O error.
    auto failure = [] { return ioError(errno != 0 ? errno : EIO); };
    errno = 0;
    std::FILE* file = std::fopen(fileName.c_str(), "wbe");
    if (file == nullptr)
        throw failure();
    std::string line;
    for (const std::string& text : lines) {
        line = lineToCp1251(text);
        line += CRLF;
        errno = 0;
        if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) {
            const Error error = failure();
            std::fclose(file);
            throw error;
        }
    }
    errno = 0;
    if (std::fclose(file) != 0)
        throw failure();
}

std::string readWholeText(const std::string& fileName)
{
    Descriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        throw cannotOpenFile(fileName, errno);
    struct stat info {};
    if (::fstat(file.get(), &info) == 0 && S_ISDIR(info.st_mode))
        throw cannotOpenFile(fileName, EISDIR);  // the system opens folders for reading; they hold no list
    std::string bytes;
    if (info.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(file.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw streamReadError();
        if (n == 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    // Breaks first, on the raw bytes: a CR or LF that comes back from a reference belongs inside its line.
    return fromCp1251(normaliseBreaks(bytes));
}

std::string normaliseBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = i;
        while (run < n && text[run] != '\r' && text[run] != '\n')
            ++run;
        out.append(text.data() + i, run - i);
        if (run == n)
            break;
        out += CRLF;
        i = (text[run] == '\r' && run + 1 < n && text[run + 1] == '\n') ? run + 2 : run + 1;
    }
    return out;
}

std::vector<std::string> splitLines(std::string_view viewText)
{
    std::vector<std::string> lines;
    lines.reserve(lineCount(viewText));
    std::size_t start = 0;
    while (start < viewText.size()) {
        const std::size_t brk = nextBreak(viewText, start);
        if (brk == std::string_view::npos) {
            lines.emplace_back(viewText.substr(start));
            break;
        }
        lines.emplace_back(viewText.substr(start, brk - start));
        start = brk + 2;
    }
    return lines;
}

std::size_t lineCount(std::string_view viewText)
{
    std::size_t count = 0;
    std::size_t start = 0;
    while (start < viewText.size()) {
        ++count;
        const std::size_t brk = nextBreak(viewText, start);
        if (brk == std::string_view::npos)
            break;
        start = brk + 2;
    }
    return count;
}

std::string joinEntries(const std::vector<std::string>& entries)
{
    std::size_t size = 0;
    for (const std::string& entry : entries)
        size += entry.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& entry : entries) {
        text += entry;
        text += CRLF;
    }
    return text;
}

void appendLine(std::string& viewText, std::string_view line)
{
    if (viewText.empty() || endsWithBreak(viewText)) {
        viewText += line;
        viewText += CRLF;
    } else {
        viewText += CRLF;
        viewText += line;
    }
}

bool endsWithBreak(std::string_view viewText)
{
    return viewText.size() >= 2 && viewText[viewText.size() - 2] == '\r' && viewText.back() == '\n';
}

}  // namespace orv
