#pragma once

#include <QString>

#include <memory>
#include <string>

#include "app/Views.h"

class QObject;
class QPlainTextEdit;
class QLineEdit;

// UTF-8 core text <-> QString.
inline QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string us(const QString& s) { return s.toUtf8().toStdString(); }

// A list view over a QPlainTextEdit: the widget keeps "\n" breaks, the core sees CR LF. The text is set in
// bulk, never line by line.
// The text last set is kept beside the widget while the widget holds it unchanged and gives it back as it
// was: reading a list of many lines back out of the widget costs as much as a fifth of setting it.
class PlainTextEditView : public orv::ListView {
public:
    explicit PlainTextEditView(QPlainTextEdit* edit);
    ~PlainTextEditView() override;
    std::string text() const override;
    void setText(const std::string& viewText) override;
    void takeText(std::string&& viewText) override;
    std::string_view peekText(std::string& storage) const override;
    std::size_t lineCount() const override;

private:
    std::string widgetText() const;
    QPlainTextEdit* edit_;
    // Receives the document's changes; ends the connection with the view.
    std::unique_ptr<QObject> watch_;
    std::string kept_;
    bool keptValid_ = false;
};

class LineEditField : public orv::TextField {
public:
    explicit LineEditField(QLineEdit* edit) : edit_(edit) {}
    std::string text() const override;
    void setText(const std::string& text) override;

private:
    QLineEdit* edit_;
};
