/*
 * Holds the starting texts of the shared state and splits a ListLines text on its first read.
 * StandaloneState builds its own views from those texts before binding its SharedState to them by
 * reference.
 */
#include "app/SharedState.h"

#include "app/TextList.h"

namespace orv {

const char* const InitialMapListLine = "Здесь появится список сформированных файлов после его формирования на шаге 1";
const char* const InitialBaseFolder = "Именно в этой папке на следующем шаге сформируется файл-карта.";
const char* const InitialHtmlTextLine = "Memo2";
const char* const DefaultPageFileName = "index_QZ5.htm";
const char* const InitialLinkColor = "#0000FF";
const char* const InitialVLinkColor = "#FF00FF";

// Though const, the first read after takeText() rewrites both mutable members, so it must not
// overlap another read. Dropping text_ makes later reads return the stored lines without splitting
// again.
const std::vector<std::string>& ListLines::lines() const {
    if (text_) {
        lines_ = splitLines(*text_);
        text_.reset();
    }
    return lines_;
}

// The two list views start with their designer-set line, which carries no final line break.
StandaloneState::StandaloneState()
    : mapList(InitialMapListLine),
      baseFolder(InitialBaseFolder),
      htmlText(InitialHtmlTextLine),
      pageFileName(DefaultPageFileName),
      linkColor(InitialLinkColor),
      vlinkColor(InitialVLinkColor),
      state(mapList, baseFolder, htmlText, pageFileName, linkColor, vlinkColor) {}

}  // namespace orv
