#include "ui/QtViews.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include "app/TextList.h"

std::string PlainTextEditView::text() const
{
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

void PlainTextEditView::setText(const std::string& viewText)
{
    // QPlainTextEdit takes CR LF, lone CR and lone LF as breaks itself; one bulk set keeps a million lines fast.
    edit_->setPlainText(qs(viewText));
}

std::size_t PlainTextEditView::lineCount() const
{
    // A final break starts no new line: the widget shows an empty last block for it.
    const QTextDocument* doc = edit_->document();
    int blocks = doc->blockCount();
    if (doc->lastBlock().length() <= 1)  // an empty last block (length counts the block separator)
        --blocks;
    return blocks < 0 ? 0 : static_cast<std::size_t>(blocks);
}

std::string LineEditField::text() const { return us(edit_->text()); }

void LineEditField::setText(const std::string& text) { edit_->setText(qs(text)); }
