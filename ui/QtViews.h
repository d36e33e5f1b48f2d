#pragma once

#include <QString>

#include <string>

#include "app/Views.h"

class QPlainTextEdit;
class QLineEdit;

// UTF-8 core text <-> QString.
inline QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string us(const QString& s) { return s.toUtf8().toStdString(); }

// A list view over a QPlainTextEdit: the widget keeps "\n" breaks, the core sees CR LF. The text is set in
// bulk, never line by line.
class PlainTextEditView : public orv::ListView {
public:
    explicit PlainTextEditView(QPlainTextEdit* edit) : edit_(edit) {}
    std::string text() const override;
    void setText(const std::string& viewText) override;
    std::size_t lineCount() const override;

private:
    QPlainTextEdit* edit_;
};

class LineEditField : public orv::TextField {
public:
    explicit LineEditField(QLineEdit* edit) : edit_(edit) {}
    std::string text() const override;
    void setText(const std::string& text) override;

private:
    QLineEdit* edit_;
};
