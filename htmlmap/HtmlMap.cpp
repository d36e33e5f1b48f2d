#include "htmlmap/HtmlMap.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "app/Error.h"
#include "app/NameForm.h"
#include "app/Platform.h"
#include "app/TextList.h"
#include "htmlmap/Page.h"

namespace orv {

const char* const TitlePrefix = "Список директории ";
const char* const TitleHint = "Этот заголовок будет отражаться перед всеми ссылками вверху страницы";
const char* const FileNameHint = "В этот файл будет сохранена HTML - карта";
const char* const InitialHint = "при активации того или иного \nэлемента тут будут появляться \nподсказки";
const char* const FontSizeHint =
    "5 - По - умолчанию - 5-ый размер шрифта - 18pt\r\n"
    "3 - 12pt\r\n"
    "4 - 14pt\r\n"
    "6 - 24pt";

namespace {

const char* const GridHeaderTarget = "Имя файла/папки ";
const char* const GridHeaderText = "HTML соответствие";

}  // namespace

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void MakeQuickMap(SharedState& state, MainWindowPort& window) {
    // The page is made from the very lines LinkTargets holds: one text for both, MapList's own where the view
    // keeps it as one that stays.
    const std::shared_ptr<const std::string> list = state.MapList.sharedText();
    state.LinkTargets.takeText(list);
    window.hideListView();
    window.turnToPage(2);
    // The view is given the finished page: every line, the empty ones at the end too, followed by CR LF,
    // exactly as a view filled line by line would hold it. A view that shows it in parts makes it in parts
    // from the list.
    state.HtmlText.takeMade(quickMapPageMade(state.BaseFolder.text(), list));
}

namespace {

// The quick map's bytes of MapList's lines, or of the lines `lines` hands over.
void writeQuickMapOf(const SharedState& state, const std::string& folder, const LineSource* lines,
                     const BytesSink& sink) {
    if (lines != nullptr) {
        writeQuickMapLinesCp1251(folder, *lines, sink);
        return;
    }
    std::string storage;
    writeQuickMapCp1251(folder, state.MapList.peekText(storage), sink);
}

}  // namespace

void MakeQuickMapInto(SharedState& state, MainWindowPort& window, const BytesSink& sink, const LineSource* lines) {
    window.hideListView();
    window.turnToPage(2);
    writeQuickMapOf(state, state.BaseFolder.text(), lines, sink);
}

std::string mapPageFile(const SharedState& state) {
    return lineToName(state.BaseFolder.text()) + "/" + state.PageFileName.text();
}

void MakeAndSaveQuickMap(SharedState& state, MainWindowPort& window, const LineSource* lines) {
    window.hideListView();
    window.turnToPage(2);
    const std::string folder = state.BaseFolder.text();
    writeWholeFileInPieces(mapPageFile(state),
                           [&](const BytesSink& sink) { writeQuickMapOf(state, folder, lines, sink); });
    window.showSaveNotice(folder);
}

void SaveMap(SharedState& state, MainWindowPort& window) {
    const std::string folder = state.BaseFolder.text();
    // A page the view still shows as it was made goes to its file straight from what it was made of.
    if (const MadeText* made = state.HtmlText.made()) {
        writeWholeFileInPieces(mapPageFile(state), [made](const BytesSink& sink) { made->writeCp1251(sink); });
    } else {
        std::string storage;
        writeWholeText(mapPageFile(state), state.HtmlText.peekText(storage));
    }
    window.showSaveNotice(folder);
}

std::string ColorToHex(std::uint32_t colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", static_cast<unsigned>(colour & 0xFF),
                  static_cast<unsigned>((colour >> 8) & 0xFF), static_cast<unsigned>((colour >> 16) & 0xFF));
    return text;
}

std::int32_t StrToInt(const std::string& text) {
    const auto invalid = [&text] { return Error("'" + text + "' is not a valid integer value"); };
    std::size_t i = 0;
    const std::size_t size = text.size();
    // Leading blanks are spaces only: a tab or another control character is no blank.
    while (i < size && text[i] == ' ') ++i;
    bool negative = false;
    if (i < size && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < size && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < size && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == size) throw invalid();
    // The magnitude may reach 2^31 for the most negative value; anything beyond is out of range already.
    const long long limit = static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1;
    long long magnitude = 0;
    for (; i < size; ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0 || digit >= base) throw invalid();
        magnitude = magnitude * base + digit;
        if (magnitude > limit) throw invalid();
    }
    const long long value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) throw invalid();
    return static_cast<std::int32_t>(value);
}

void PrepareMapParameters(SharedState& state, ParamsWindowPort& window) {
    state.LinkTargets = state.MapList.lines();
    window.showWindow();
    const int n = static_cast<int>(state.LinkTargets.size());
    window.setGridRowCount(n + 1);
    window.setCell(0, 0, GridHeaderTarget);
    window.setCell(1, 0, GridHeaderText);
    for (int k = 0; k < n; ++k) {
        window.setCell(0, k + 1, state.LinkTargets[k]);
        // Column 1 goes into the page as HTML: the name is filled in as the text that shows it.
        window.setCell(1, k + 1, nameToPageText(lineToName(state.LinkTargets[k])));
    }
}

void TitleReset(SharedState& state, ParamsWindowPort& window) {
    window.setTitle(TitlePrefix + state.BaseFolder.text());
}

void ChooseBackgroundColour(SharedState& state, ParamsWindowPort& window, ColourDialogPort& dialog) {
    const std::uint32_t colour = dialog.run();
    window.showBackgroundColour(colour);
    state.BgColor = ColorToHex(colour);
}

void ChooseTextColour(SharedState& state, ParamsWindowPort& window, ColourDialogPort& dialog) {
    const std::uint32_t colour = dialog.run();
    window.showTextColour(colour);
    state.TextColor = ColorToHex(colour);
}

void ChooseLinkColour(SharedState& state, ParamsWindowPort& window, ColourDialogPort& dialog) {
    const std::uint32_t colour = dialog.run();
    window.showLinkColour(colour);
    state.LinkColor.setText(ColorToHex(colour));
}

void ChooseVisitedLinkColour(SharedState& state, ParamsWindowPort& window, ColourDialogPort& dialog) {
    const std::uint32_t colour = dialog.run();
    window.showVisitedLinkColour(colour);
    state.VLinkColor.setText(ColorToHex(colour));
}

void MakeParameterisedMap(SharedState& state, ParamsWindowPort& window, MainWindowPort& mainWindow) {
    const int n = std::max(window.gridRowCount() - 1, 0);
    std::vector<std::string> targets, texts;
    targets.reserve(n);
    texts.reserve(n);
    for (int row = 1; row <= n; ++row) {
        targets.push_back(window.cell(0, row));
        texts.push_back(window.cell(1, row));
    }
    state.LinkTargets = std::move(targets);
    state.LinkTexts = std::move(texts);
    // The earlier page is gone before the font size is read: a failing conversion leaves these empty lines.
    state.HtmlText.takeText(joinEntries(std::vector<std::string>(static_cast<std::size_t>(n) + 17)));
    state.PageFileName.setText(window.fileName());

    const std::int32_t size = StrToInt(window.fontSizeText());
    state.FontSize = (size == 3 || size == 4 || size == 6) ? std::to_string(size) : "5";

    PageParameters parameters;
    parameters.title = window.title();
    parameters.bgColor = state.BgColor;
    parameters.textColor = state.TextColor;
    parameters.linkColor = state.LinkColor.text();
    parameters.vlinkColor = state.VLinkColor.text();
    parameters.fontSize = state.FontSize;
    state.HtmlText.takeText(joinEntries(parameterisedPage(parameters, state.LinkTargets, state.LinkTexts)));

    window.hideWindow();
    // The main window's own activation turns it to "Шаг 1": the turn to "Шаг 3" has to come after it.
    mainWindow.showWindow();
    mainWindow.turnToPage(2);
    mainWindow.disableListButtons();
}

}  // namespace orv
