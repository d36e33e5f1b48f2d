#include "ui/QtViews.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include "app/TextList.h"

std::string PlainTextEditView::text() const
{
    std::string plain = us(edit_->toPlainText());
    std::string out;
    out.reserve(plain.size() + plain.size() / 16);
    for (char c : plain) {
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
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
