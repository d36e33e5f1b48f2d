// Prints how long the text list steps take on a list of a million short lines.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Cp1251.h"
#include "app/TextList.h"
#include "app/Views.h"

using namespace orv;

namespace {

// The callable runs exactly once, so a printed time is a single sample with no averaging or
// warm-up. The steady clock keeps a system time change from distorting the interval.
template <class F>
void measure(const char* what, F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start;
    std::printf("%-34s %8.1f ms\n", what, ms.count());
}

}  // namespace

int main() {
    const std::size_t n = 1000000;
    std::vector<std::string> names;
    names.reserve(n);
    // The prefix rotates with i % 3, giving "Фото_0.jpg", "file_1.jpg", "日本_2.jpg" and so on, so
    // the conversions meet Cyrillic, plain ASCII and characters outside Windows-1251 in equal
    // shares.
    for (std::size_t i = 0; i < n; ++i)
        names.push_back((i % 3 == 0 ? "Фото_" : i % 3 == 1 ? "file_" : "日本_") + std::to_string(i) + ".jpg");
    const std::string file = (std::filesystem::temp_directory_path() / "orv-bench-textlist.txt").string();

    // Results live outside the lambdas because later steps consume them: joinEntries fills the
    // text that toCp1251 encodes, and those bytes feed fromCp1251. Reordering the steps would time
    // them on empty input.
    std::string text, bytes, back;
    std::vector<std::string> lines;
    std::size_t count = 0;
    std::printf("%zu lines\n", n);
    measure("joinEntries", [&] { text = joinEntries(names); });
    measure("toCp1251", [&] { bytes = toCp1251(text); });
    measure("fromCp1251", [&] { back = fromCp1251(bytes); });
    measure("normaliseBreaks", [&] { back = normaliseBreaks(bytes); });
    measure("splitLines", [&] { lines = splitLines(text); });
    measure("lineCount", [&] { count = lineCount(text); });
    measure("TextBuffer::appendLine x n", [&] {
        TextBuffer view;
        for (const std::string& name : names) view.appendLine(name);
    });
    measure("writeWholeText", [&] { writeWholeText(file, text); });
    // Needs the file left by the step before it.
    measure("readWholeText", [&] { back = readWholeText(file); });
    measure("writeEntries", [&] { writeEntries(file, names); });
    measure("writeLineByLine", [&] { writeLineByLine(file, names); });
    std::filesystem::remove(file);
    std::printf("(%zu lines counted, %zu bytes on disk)\n", count, bytes.size());
    // A wrong line count or an empty last read turns into exit code 1; slowness alone does not.
    return back.empty() || lines.size() != n ? 1 : 0;
}
