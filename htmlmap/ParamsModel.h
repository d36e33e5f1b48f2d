#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/Ports.h"
#include "app/SharedState.h"

namespace orv {

// The parameters window without widgets, for the headless command and the tests: the link grid, the title,
// file name and font-size fields, the hint area and the colour previews, with the window's rules for them.
class ParamsModel : public ParamsWindowPort {
public:
    // The activation's title reset reads BaseFolder from `state`; without a state activation resets nothing.
    explicit ParamsModel(SharedState* state = nullptr);

    // Shows the window, or brings it forward; either way it becomes active and its activation runs.
    void showWindow() override;
    void hideWindow() override;
    // The user comes back to the window from another window of the program.
    void activate();
    bool visible() const { return visible_; }

    int gridRowCount() const override;
    void setGridRowCount(int rows) override;
    std::string cell(int column, int row) const override;
    void setCell(int column, int row, const std::string& text) override;

    // Each setter shows its hint when the text really changes; the same text is no change and shows none.
    std::string title() const override { return title_; }
    void setTitle(const std::string& title) override;
    std::string fileName() const override { return fileName_; }
    void setFileName(const std::string& fileName);
    std::string fontSizeText() const override { return fontSizeText_; }
    void setFontSizeText(const std::string& text);

    // The hint area's lines.
    const std::vector<std::string>& hintLines() const { return hintLines_; }

    void showBackgroundColour(std::uint32_t colour) override { backgroundPreview = colour; }
    void showTextColour(std::uint32_t colour) override { textPreview = colour; }
    void showLinkColour(std::uint32_t colour) override { linkPreview = colour; }
    void showVisitedLinkColour(std::uint32_t colour) override { visitedLinkPreview = colour; }

    // The colours last shown by the colour operations; empty until the first one.
    std::optional<std::uint32_t> backgroundPreview, textPreview, linkPreview, visitedLinkPreview;

private:
    void showHint(const char* hint);

    SharedState* state_;
    bool visible_ = false;
    std::vector<std::vector<std::string>> rows_;  // each row holds its two cells
    std::string title_ = "Edit1";
    std::string fileName_ = DefaultPageFileName;
    std::string fontSizeText_ = "5";
    std::vector<std::string> hintLines_;
};

}  // namespace orv
