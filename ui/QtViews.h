#pragma once

#include <QString>

#include <memory>
#include <string>

#include "app/Views.h"
#include "ui/Utf8Text.h"

class QObject;
class QPlainTextEdit;
class QLineEdit;

// A list view over a QPlainTextEdit: the widget keeps "\n" breaks, the core sees CR LF. The text is set in
// bulk, never line by line.
// The text last set is kept beside the widget while the widget holds it unchanged and gives it back as it
// was: reading a list of many lines back out of the widget costs as much as a fifth of setting it.
// A made text (a page made from a list) is kept as its maker rather than as text, and made into the widget
// in the same parts; its text is made whole only when asked for.
// A large text reaches the widget in parts: its first lines at once, the rest between events while the
// widget is on the screen and no operation runs, so that an operation that sets a list of a million lines
// ends as soon as the list is built. Everything read through the view comes from the kept text meanwhile;
// any key, click, context menu or drop aimed at the widget first puts the rest in, so the user always
// edits the whole text.
class PlainTextEditView : public orv::ListView {
public:
    explicit PlainTextEditView(QPlainTextEdit* edit);
    ~PlainTextEditView() override;
    std::string text() const override;
    void setText(const std::string& viewText) override;
    void takeText(std::string&& viewText) override;
    std::string_view peekText(std::string& storage) const override;
    std::size_t lineCount() const override;
    void takeMade(std::shared_ptr<const orv::MadeText> made) override;
    const orv::MadeText* made() const override { return made_.get(); }
    std::shared_ptr<const std::string> sharedText() const override;

    // True while part of the text set last is still to reach the widget.
    bool filling() const { return (keptValid_ && filledTo_ < kept_->size()) || (made_ && madeMore_); }
    // Puts the rest of the text into the widget now.
    void finishFilling();

private:
    class Filler;
    void show(std::string&& viewText);
    void fillSome();
    void append(std::size_t to);
    // The made text's next part of about `bytes` (all the rest for none) put into the widget.
    void appendMade(std::size_t bytes);
    void fillDone();
    void dropFill();
    std::string widgetText() const;
    QPlainTextEdit* edit_;
    // Receives the document's changes and the widget's events, and paces the fill; ends its connections
    // with the view.
    std::unique_ptr<Filler> filler_;
    // Shared with whoever asked for the text as one that stays (the quick map's page and LinkTargets).
    std::shared_ptr<const std::string> kept_ = std::make_shared<const std::string>();
    bool keptValid_ = false;
    // How much of the kept text the widget holds; its size when it holds all of it.
    std::size_t filledTo_ = 0;
    // A made text shown instead of a kept one, made into the widget a part at a time, while nothing changed
    // it: where its making has got to, and whether there is more.
    std::shared_ptr<const orv::MadeText> made_;
    orv::MadeText::Cursor madeAt_;
    bool madeMore_ = false;
    // Set while the view itself changes the document, which leaves the kept text valid.
    bool changing_ = false;
};

class LineEditField : public orv::TextField {
public:
    explicit LineEditField(QLineEdit* edit) : edit_(edit) {}
    std::string text() const override;
    void setText(const std::string& text) override;

private:
    QLineEdit* edit_;
};
