#pragma once

#include <QString>

#include <string>

// The core's text (UTF-8 in a std::string) as Qt's QString, and back.
inline QString utf8ToQString(const std::string& utf8) {
    return QString::fromUtf8(utf8.c_str(), static_cast<qsizetype>(utf8.size()));
}
inline std::string qStringToUtf8(const QString& text) { return text.toUtf8().toStdString(); }
