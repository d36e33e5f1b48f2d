#include "ui/QtViews.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <cstdint>
#include <cstring>
#include <utility>

#include "app/TextList.h"
#include "ui/ErrorBox.h"

namespace {

// True when the widget gives `viewText` back exactly as set: every break CR LF, and only characters the
// document keeps as they are (well-formed UTF-8 of printable characters below U+10000, none of the line and
// paragraph separators or the code points the document uses for itself).
bool comesBackAsSet(std::string_view viewText) {
    const auto* p = reinterpret_cast<const unsigned char*>(viewText.data());
    const std::size_t n = viewText.size();
    std::size_t i = 0;
    // A list is nearly all printable ASCII: such bytes are passed eight at a time, up to the next line break
    // or other byte.
    constexpr std::uint64_t Ones = 0x0101010101010101ULL, Highs = 0x8080808080808080ULL;
    while (i < n) {
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + i, sizeof word);
            const std::uint64_t below20 = (word - Ones * 0x20) & ~word & Highs;
            const std::uint64_t del = word ^ (Ones * 0x7F);
            const std::uint64_t is7F = (del - Ones) & ~del & Highs;
            if (((word & Highs) | below20 | is7F) != 0) break;
            i += 8;
        }
        if (i >= n) break;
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

// The first part is put in at once, so that the widget shows its first screens when the operation ends; the
// rest goes in parts of about PartBytes, as many as fit in one round of RoundMillis between events. A click
// or a key that comes while a big list goes in waits for the round to end: a round is about a frame.
constexpr std::size_t FirstPartBytes = 64 * 1024;
constexpr std::size_t PartBytes = 64 * 1024;
constexpr int RoundMillis = 16;
// While an operation runs it lets the windows repaint now and then; the fill waits for it to end.
constexpr int BusyRetryMillis = 50;

// Where a part of kept text that starts at `from` ends: after the first CR LF at or past `from + bytes`, or at
// the text's end. Kept text breaks only with CR LF and holds whole characters, so the cut never splits either.
std::size_t partEnd(const std::string& text, std::size_t from, std::size_t bytes) {
    if (text.size() - from <= bytes) return text.size();
    const std::size_t brk = text.find("\r\n", from + bytes);
    return brk == std::string::npos ? text.size() : brk + 2;
}

}  // namespace

class PlainTextEditView::Filler : public QObject {
public:
    explicit Filler(PlainTextEditView& view) : view_(view) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { view_.fillSome(); });
    }
    void schedule(int millis = 0) { timer_.start(millis); }
    void stop() { timer_.stop(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            if (watched == view_.edit_ && view_.filling()) schedule();
            break;
        // What the user does in the widget acts on the whole text.
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::Drop: view_.finishFilling(); break;
        default: break;
        }
        return false;
    }

private:
    PlainTextEditView& view_;
    QTimer timer_;
};

PlainTextEditView::PlainTextEditView(QPlainTextEdit* edit) : edit_(edit), filler_(std::make_unique<Filler>(*this)) {
    // Any change the user or the program makes through the widget drops the kept text.
    QObject::connect(edit_->document(), &QTextDocument::contentsChanged, filler_.get(), [this] {
        if (changing_) return;
        dropFill();
        keptValid_ = false;
        made_.reset();
    });
    edit_->installEventFilter(filler_.get());
    edit_->viewport()->installEventFilter(filler_.get());
}

PlainTextEditView::~PlainTextEditView() = default;

std::string PlainTextEditView::text() const {
    if (made_) return made_->text();
    if (keptValid_) return *kept_;
    return widgetText();
}

std::string_view PlainTextEditView::peekText(std::string& storage) const {
    if (!made_ && keptValid_) return *kept_;
    storage = text();
    return storage;
}

void PlainTextEditView::setText(const std::string& viewText) { show(std::string(viewText)); }

std::shared_ptr<const std::string> PlainTextEditView::sharedText() const {
    if (!made_ && keptValid_) return kept_;
    return std::make_shared<const std::string>(text());
}

void PlainTextEditView::takeText(std::string&& viewText) { show(std::move(viewText)); }

void PlainTextEditView::takeMade(std::shared_ptr<const orv::MadeText> made) {
    // Only a text the widget gives back as set may be read from its maker instead of the widget.
    if (!made->madeOfKept(comesBackAsSet)) {
        show(made->text());
        return;
    }
    dropFill();
    keptValid_ = false;
    kept_ = std::make_shared<const std::string>();
    filledTo_ = 0;
    made_ = std::move(made);
    madeAt_ = {};
    std::string first;
    madeMore_ = made_->appendPart(first, madeAt_, FirstPartBytes);
    changing_ = true;
    edit_->setPlainText(QString::fromUtf8(first.data(), static_cast<qsizetype>(first.size())));
    if (filling()) edit_->document()->setUndoRedoEnabled(false);
    changing_ = false;
    if (filling() && edit_->isVisible()) filler_->schedule();
}

void PlainTextEditView::show(std::string&& viewText) {
    dropFill();
    made_.reset();
    keptValid_ = false;
    kept_ = std::make_shared<const std::string>();
    filledTo_ = 0;
    if (!comesBackAsSet(viewText)) {
        // QPlainTextEdit takes CR LF, lone CR and lone LF as breaks itself; one bulk set keeps a million lines
        // fast.
        edit_->setPlainText(utf8ToQString(viewText));
        return;
    }
    kept_ = std::make_shared<const std::string>(std::move(viewText));
    keptValid_ = true;
    const std::size_t first = partEnd(*kept_, 0, FirstPartBytes);
    changing_ = true;
    // The one-go set of the first part leaves the cursor, the scrolling and the undo history as a set of the
    // whole text would; the parts after it are appended behind the cursor and recorded by no undo step.
    edit_->setPlainText(QString::fromUtf8(kept_->data(), static_cast<qsizetype>(first)));
    filledTo_ = first;
    if (filling()) edit_->document()->setUndoRedoEnabled(false);  // the document reports this as a change
    changing_ = false;
    if (filling() && edit_->isVisible()) filler_->schedule();
}

void PlainTextEditView::fillSome() {
    if (!filling() || !edit_->isVisible()) return;
    if (operationRunning()) {
        filler_->schedule(BusyRetryMillis);
        return;
    }
    QElapsedTimer round;
    round.start();
    while (filling() && round.elapsed() < RoundMillis) {
        if (made_)
            appendMade(PartBytes);
        else
            append(partEnd(*kept_, filledTo_, PartBytes));
    }
    if (filling())
        filler_->schedule();
    else
        fillDone();
}

void PlainTextEditView::finishFilling() {
    if (!filling()) return;
    if (made_)
        appendMade(0);
    else
        append(kept_->size());
    fillDone();
}

void PlainTextEditView::appendMade(std::size_t bytes) {
    std::string part;
    if (bytes == 0) {
        while (made_->appendPart(part, madeAt_, PartBytes)) {
        }
        madeMore_ = false;
    } else {
        madeMore_ = made_->appendPart(part, madeAt_, bytes);
    }
    QTextCursor end(edit_->document());
    end.movePosition(QTextCursor::End);
    changing_ = true;
    end.insertText(QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size())));
    changing_ = false;
}

void PlainTextEditView::append(std::size_t to) {
    QTextCursor end(edit_->document());
    end.movePosition(QTextCursor::End);
    changing_ = true;
    end.insertText(QString::fromUtf8(kept_->data() + filledTo_, static_cast<qsizetype>(to - filledTo_)));
    changing_ = false;
    filledTo_ = to;
}

void PlainTextEditView::fillDone() {
    filler_->stop();
    const bool wasChanging = std::exchange(changing_, true);
    edit_->document()->setUndoRedoEnabled(true);
    changing_ = wasChanging;
}

void PlainTextEditView::dropFill() {
    if (!filling()) return;
    filledTo_ = kept_->size();
    madeMore_ = false;
    fillDone();
}

std::string PlainTextEditView::widgetText() const {
    // The raw text, not toPlainText(): that one turns a no-break space into a plain space and a line
    // separator into a break, so a file name holding either would no longer name its file. In the raw text
    // only the paragraph separator stands for a line break.
    const QString raw = edit_->document()->toRawText();
    std::string plain = qStringToUtf8(raw);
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

std::size_t PlainTextEditView::lineCount() const {
    // The widget may not hold all of the kept text yet.
    if (made_) return made_->lineCount();
    if (keptValid_) return orv::lineCount(*kept_);
    // A final break starts no new line: the widget shows an empty last block for it.
    const QTextDocument* doc = edit_->document();
    int blocks = doc->blockCount();
    if (doc->lastBlock().length() <= 1)  // an empty last block (length counts the block separator)
        --blocks;
    return blocks < 0 ? 0 : static_cast<std::size_t>(blocks);
}

std::string LineEditField::text() const { return qStringToUtf8(edit_->text()); }

void LineEditField::setText(const std::string& text) { edit_->setText(utf8ToQString(text)); }
