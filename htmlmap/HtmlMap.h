#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/Ports.h"
#include "app/SharedState.h"
#include "app/TextList.h"
#include "htmlmap/Page.h"

namespace orv {

// MapList → LinkTargets → HtmlText on the page layout with fixed defaults; hides Memo1, turns to "Шаг 3".
void MakeQuickMap(SharedState& state, MainWindowPort& window);
// MakeQuickMap and then SaveMap (or, with a sink, the page's bytes handed to it instead of saved) for a
// caller that never shows the page: the same window steps, the same Windows-1251 bytes, but the page goes
// out as it is built from MapList's text, never held whole; HtmlText and LinkTargets are left as they are.
// With `lines`, the links are made from the lines the source hands over instead of MapList's.
void MakeAndSaveQuickMap(SharedState& state, MainWindowPort& window, const LineSource* lines = nullptr);
void MakeQuickMapInto(SharedState& state, MainWindowPort& window, const BytesSink& sink,
                      const LineSource* lines = nullptr);
// The file a map is saved to: the folder BaseFolder names (it holds the folder's line form, so the page goes
// into the folder of those very bytes), "/" and the page file name.
std::string mapPageFile(const SharedState& state);
// Whole-text write of HtmlText to mapPageFile(); the save notice only after success.
void SaveMap(SharedState& state, MainWindowPort& window);

// "#RRGGBB" of a colour value with red in the low byte.
std::string ColorToHex(std::uint32_t colour);
// The whole-number conversion of the font-size box. Throws "'<text>' is not a valid integer value".
std::int32_t StrToInt(const std::string& text);

extern const char* const TitlePrefix;   // "Список директории "
extern const char* const TitleHint;     // one line
extern const char* const FileNameHint;  // one line
extern const char* const FontSizeHint;  // four lines joined by CR LF
extern const char* const InitialHint;   // three lines joined by LF: the hint box before any hint

// The value of a hexadecimal digit of either case; -1 for any other character.
int hexDigit(char c);

// Shows the parameters window and fills the link grid from MapList (column 1 with the HTML-escaped name).
void PrepareMapParameters(SharedState& state, ParamsWindowPort& window);
// The parameters window's activation: the title becomes TitlePrefix + BaseFolder.
void TitleReset(SharedState& state, ParamsWindowPort& window);
// The four colour operations on the one colour dialog.
void ChooseBackgroundColour(SharedState& state, ParamsWindowPort& window, ColourDialogPort& dialog);
void ChooseTextColour(SharedState& state, ParamsWindowPort& window, ColourDialogPort& dialog);
void ChooseLinkColour(SharedState& state, ParamsWindowPort& window, ColourDialogPort& dialog);
void ChooseVisitedLinkColour(SharedState& state, ParamsWindowPort& window, ColourDialogPort& dialog);
// Builds the parameterised page from the grid and the parameters, hands it to the main window on "Шаг 3".
void MakeParameterisedMap(SharedState& state, ParamsWindowPort& window, MainWindowPort& mainWindow);

}  // namespace orv
