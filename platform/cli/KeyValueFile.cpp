/*
 * Loading and parsing are separate steps: one function reads a bounded amount of text, the other
 * turns text into a flat list in file order or stops at the first bad line. Repeated sections and
 * keys stay separate entries with their own line numbers, so judging duplicates is left to the
 * caller.
 */
#include "KeyValueFile.h"

#include "CliTexts.h"

#include <QFile>

namespace platform {

std::optional<QList<KeyLine>> parseKeyLines(const QString& text, const QString& fileName,
                                            QString* error) {
    QString body = text;
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    QList<KeyLine> lines;
    QString section;
    int number = 0;
    for (const QString& raw : body.split(QLatin1Char('\n'))) {
        // Counted before blank lines and comments are skipped, so the number matches the one an
        // editor shows.
        ++number;
        // Also removes the '\r' that a CRLF file leaves at the end of each line.
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            lines.append({section, {}, {}, number});
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString where = QStringLiteral("%1:%2: ").arg(fileName).arg(number);
        // Refuses both a line without '=' (-1) and one with nothing before it (0), so a key entry
        // never has an empty key.
        if (equals <= 0) {
            *error = where + texts::FileLineNotKey.text().arg(line);
            return std::nullopt;
        }
        const QString key = line.left(equals).trimmed();
        if (section.isEmpty()) {
            *error = where + texts::FileKeyBeforeSection.text().arg(key);
            return std::nullopt;
        }
        // The first '=' splits the line: "a=b=c" gives the key "a" and the value "b=c".
        lines.append({section, key, line.mid(equals + 1).trimmed(), number});
    }
    return lines;
}

std::optional<QString> readTextFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = texts::FileUnreadable.text().arg(path, file.errorString());
        return std::nullopt;
    }
    // A device or a wrong file given by mistake must not be read without end.
    const QByteArray bytes = file.read(TextFileLimit + 1);
    // One byte more than the limit was asked for, so a file of exactly TextFileLimit bytes passes
    // and a longer one is noticed.
    if (bytes.size() > TextFileLimit) {
        *error = texts::FileTooLong.text().arg(path).arg(TextFileLimit);
        return std::nullopt;
    }
    return QString::fromUtf8(bytes);
}

} // namespace platform
