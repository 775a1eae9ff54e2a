/*
 * Turns a file of text rows into a table that answers lookups by key in the current language.
 * loadlang reads the whole file, parse settles the encoding once for all its lines and keeps the
 * rows in file order, and the system locale then replaces the table's English default. Lookups
 * scan the rows from the top, so order decides between duplicate keys.
 */
#include "Module_Lang.h"

#include "CodePage.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace modsetup {

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");

bool isSkipped(const QString& line) {
    return line.isEmpty() || line.startsWith(QLatin1Char('\'')) ||
           line.startsWith(QLatin1Char(';'));
}

LangRow rowOf(QString line) {
    // The line "k|a///b|c" gives the key k, the Chinese text a CR LF b and the English text c.
    line.replace(QStringLiteral("///"), QStringLiteral("\r\n"));
    const QStringList fields = line.split(QLatin1Char('|'));
    // value() gives an empty string for an index past the end, so short lines need no check.
    return {fields.value(0), fields.value(1), fields.value(2)};
}

} // namespace

LangTable LangTable::parse(const QByteArray& fileBytes) {
    LangTable table;
    const bool utf8 = fileBytes.startsWith(Utf8Bom);
    const QByteArray body = utf8 ? fileBytes.mid(Utf8Bom.size()) : fileBytes;
    for (const QByteArray& bytes : platform::splitTextLines(body)) {
        const QString line = utf8 ? QString::fromUtf8(bytes) : platform::fromCp936(bytes);
        if (!isSkipped(line))
            table.m_rows.append(rowOf(line));
    }
    return table;
}

QString LangTable::getlang(const QString& key) const {
    for (const LangRow& row : m_rows) {
        if (row.key == key)
            return m_langIndex == ChineseIndex ? row.chinese : row.english;
    }
    return key;
}

void LangTable::setLangIndex(int index) {
    if (index == ChineseIndex || index == EnglishIndex)
        m_langIndex = index;
}

void LangTable::switchLanguage() {
    m_langIndex = m_langIndex == ChineseIndex ? EnglishIndex : ChineseIndex;
}

int systemLangIndex() {
    const QLocale system = QLocale::system();
    // Both parts must match: Chinese with the territory Taiwan gets English.
    return system.language() == QLocale::Chinese && system.territory() == QLocale::China
               ? ChineseIndex
               : EnglishIndex;
}

std::optional<LangTable> loadlang(const QString& programDir) {
    QFile file(QDir(programDir).filePath(QString::fromLatin1(LangFileName)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    LangTable table = LangTable::parse(file.readAll());
    table.setLangIndex(systemLangIndex());
    return table;
}

} // namespace modsetup
