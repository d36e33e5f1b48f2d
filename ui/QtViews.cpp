#include "ui/QtViews.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include "app/TextList.h"

namespace {

// True when the widget gives `viewText` back exactly as set: every break CR LF, and only characters the
// document keeps as they are (well-formed UTF-8 of printable characters below U+10000, none of the line and
// paragraph separators or the code points the document uses for itself).
bool comesBackAsSet(std::string_view viewText) {
    const auto* p = reinterpret_cast<const unsigned char*>(viewText.data());
    const std::size_t n = viewText.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b >= 0x20 && b < 0x7F) {
            ++i;
        } else if (b == '\r') {
            if (i + 1 >= n || p[i + 1] != '\n') return false;
            i += 2;
        } else if (b >= 0xC2 && b <= 0xDF) {
            if (i + 1 >= n || (p[i + 1] & 0xC0) != 0x80) return false;
            const unsigned cp = ((b & 0x1Fu) << 6) | (p[i + 1] & 0x3Fu);
            if (cp < 0xA0)  // C1 controls
                return false;
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            if (i + 2 >= n || (p[i + 1] & 0xC0) != 0x80 || (p[i + 2] & 0xC0) != 0x80) return false;
            const unsigned cp = ((b & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0x2028 || cp == 0x2029 ||
                (cp >= 0xFDD0 && cp <= 0xFDEF) || cp == 0xFEFF || cp >= 0xFFF0)
                return false;
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

PlainTextEditView::PlainTextEditView(QPlainTextEdit* edit) : edit_(edit), watch_(std::make_unique<QObject>()) {
    // Any change the user or the program makes through the widget drops the kept text.
    QObject::connect(edit_->document(), &QTextDocument::contentsChanged, watch_.get(), [this] { keptValid_ = false; });
}

PlainTextEditView::~PlainTextEditView() = default;

std::string PlainTextEditView::text() const {
    if (keptValid_) return kept_;
    return widgetText();
}

std::string_view PlainTextEditView::peekText(std::string& storage) const {
    if (keptValid_) return kept_;
    storage = widgetText();
    return storage;
}

void PlainTextEditView::takeText(std::string&& viewText) {
    keptValid_ = false;
    kept_.clear();
    kept_.shrink_to_fit();
    edit_->setPlainText(qs(viewText));
    if (comesBackAsSet(viewText)) {
        kept_ = std::move(viewText);
        keptValid_ = true;
    }
}

std::string PlainTextEditView::widgetText() const {
    // The raw text, not toPlainText(): that one turns a no-break space into a plain space and a line
    // separator into a break, so a file name holding either would no longer name its file. In the raw text
    // only the paragraph separator stands for a line break.
    const QString raw = edit_->document()->toRawText();
    std::string plain = us(raw);
    static const std::string paragraph = "\xE2\x80\xA9";  // U+2029
    std::string out;
    out.reserve(plain.size());
    std::size_t from = 0;
    for (std::size_t at = plain.find(paragraph); at != std::string::npos; at = plain.find(paragraph, from)) {
        out.append(plain, from, at - from);
        out += "\r\n";
        from = at + paragraph.size();
    }
    out.append(plain, from, std::string::npos);
    return out;
}

void PlainTextEditView::setText(const std::string& viewText) {
    keptValid_ = false;
    kept_.clear();
    kept_.shrink_to_fit();
    // QPlainTextEdit takes CR LF, lone CR and lone LF as breaks itself; one bulk set keeps a million lines fast.
    edit_->setPlainText(qs(viewText));
    if (comesBackAsSet(viewText)) {
        kept_ = viewText;
        keptValid_ = true;
    }
}

std::size_t PlainTextEditView::lineCount() const {
    // A final break starts no new line: the widget shows an empty last block for it.
    const QTextDocument* doc = edit_->document();
    int blocks = doc->blockCount();
    if (doc->lastBlock().length() <= 1)  // an empty last block (length counts the block separator)
        --blocks;
    return blocks < 0 ? 0 : static_cast<std::size_t>(blocks);
}

std::string LineEditField::text() const { return us(edit_->text()); }

void LineEditField::setText(const std::string& text) { edit_->setText(qs(text)); }
