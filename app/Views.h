#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// A view text its maker can make again, a part at a time, instead of a view holding it whole: a page of
// many megabytes made from a list the program keeps anyway. Its text follows the view text's rules.
class MadeText {
public:
    // Where a reading of the text has got to; a new one stands at its start.
    struct Cursor {
        int stage = 0;
        std::size_t at = 0;
    };
    virtual ~MadeText() = default;
    // Appends the text's next whole lines from `cursor` on, about `bytes` of them or the rest, and moves the
    // cursor past them; false once the text has ended.
    virtual bool appendPart(std::string& out, Cursor& cursor, std::size_t bytes) const = 0;
    virtual std::size_t lineCount() const = 0;
    // The text in Windows-1251, as its file holds it (the bytes of writeWholeText), handed over in pieces.
    virtual void writeCp1251(const std::function<void(std::string_view bytes)>& sink) const = 0;
    // Whether `keeps`, a test that holds for a text when it holds for each of its characters, holds for the
    // whole text; false also when the maker cannot tell without making it.
    virtual bool madeOfKept(const std::function<bool(std::string_view)>& keeps) const = 0;
    // The whole text, made at once.
    std::string text() const;
};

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
    // Showing a made text: a view that can make its text in parts keeps the maker instead of the text.
    virtual void takeMade(std::shared_ptr<const MadeText> made) { takeText(made->text()); }
    // The made text the view shows, while nothing has changed it since; null when it holds another text.
    virtual const MadeText* made() const { return nullptr; }
    // The text as one that stays as it is whatever the view does next: a view that keeps its text so lends
    // it, another makes a copy.
    virtual std::shared_ptr<const std::string> sharedText() const { return std::make_shared<const std::string>(text()); }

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
