// The lines of a UTF-8 INI file as the command lines read their configuration files:
// [section] and key=value lines with their line numbers, comments (";" or "#") and blank
// lines skipped, a byte-order mark dropped. Sections are given in lower case.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace platform {

struct KeyLine {
    QString section;
    QString key;
    QString value; // trimmed
    int line = 0;
};

// nullopt with *error "FILE:LINE: ..." for a line that is neither a section nor key=value,
// or a key before the first section.
std::optional<QList<KeyLine>> parseKeyLines(const QString& text, const QString& fileName,
                                            QString* error);
constexpr qint64 TextFileLimit = qint64(4) * 1024 * 1024;
// The file's text read as UTF-8; nullopt with *error naming the file, the cause and the
// remedy, also for a file longer than TextFileLimit.
std::optional<QString> readTextFile(const QString& path, QString* error);

} // namespace platform
