#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// A multi-line list view (Memo1 holding MapList, Memo2 holding HtmlText). Its text stores every line break
// as CR LF. The windows implement it over their text widgets; TextBuffer is the plain one.
class ListView {
public:
    virtual ~ListView() = default;
    virtual std::string text() const = 0;
    virtual void setText(const std::string& viewText) = 0;
    // The text without a copy where the view can lend its own: a view of the view's text (valid until the
    // view changes), or of `storage` filled with text().
    virtual std::string_view peekText(std::string& storage) const;
    // setText with a text the caller no longer needs: a view that keeps the text as it is takes it over.
    virtual void takeText(std::string&& viewText) { setText(viewText); }

    virtual std::vector<std::string> lines() const;
    virtual std::size_t lineCount() const;
    // Replacing the lines with entries: the text becomes every entry followed by CR LF.
    virtual void setLines(const std::vector<std::string>& entries);
    // Taken over rather than copied: a view that keeps its text as it is lets a large one go.
    void clear() { takeText(std::string()); }
    // Appending a line as the text list rules say; a view that can append in place overrides it.
    virtual void appendLine(const std::string& line);
};

// A one-line text field (BaseFolder, the page file name, the hidden colour edits).
class TextField {
public:
    virtual ~TextField() = default;
    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;
};

class TextBuffer : public ListView {
public:
    TextBuffer() = default;
    explicit TextBuffer(std::string viewText) : text_(std::move(viewText)) {}
    std::string text() const override { return text_; }
    void setText(const std::string& viewText) override { text_ = viewText; }
    std::string_view peekText(std::string&) const override { return text_; }
    void takeText(std::string&& viewText) override { text_ = std::move(viewText); }
    // In place, so that filling a large list line by line stays linear.
    void appendLine(const std::string& line) override;

private:
    std::string text_;
};

class PlainTextField : public TextField {
public:
    PlainTextField() = default;
    explicit PlainTextField(std::string text) : text_(std::move(text)) {}
    std::string text() const override { return text_; }
    void setText(const std::string& text) override { text_ = text; }

private:
    std::string text_;
};

}  // namespace orv
