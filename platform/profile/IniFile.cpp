#include "IniFile.h"

#include "CodePage.h"

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringList>

namespace platform {

namespace {

// Larger files are not settings files this suite wrote (those take a few kilobytes):
// reading stops there, so that start-up stays quick whatever lies beside the program,
// and writing refuses rather than cut the file short.
constexpr qint64 MaxFileBytes = 1024 * 1024;

const QByteArray Utf8Bom("\xEF\xBB\xBF");

QStringList splitLines(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

std::optional<QString> sectionName(const QString& line) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    return trimmed.mid(1, close - 1).trimmed();
}

std::optional<QString> keyName(const QString& line) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0 || sectionName(line))
        return std::nullopt;
    return line.left(equals).trimmed();
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isEnclosedInQuotes(const QString& value) {
    if (value.size() < 2)
        return false;
    const QChar first = value.front();
    return (first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first;
}

QString valueOfLine(const QString& line) {
    QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (isEnclosedInQuotes(value))
        value = value.mid(1, value.size() - 2);
    if (value.size() > MaxProfileValueLength) {
        qsizetype cut = MaxProfileValueLength;
        if (value.at(cut - 1).isHighSurrogate())
            --cut;
        value.truncate(cut);
    }
    return value;
}

QString encodeValue(QString value) {
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (value != value.trimmed() || isEnclosedInQuotes(value))
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

// [begin, end) of the lines of the first section named so, begin being its header line.
std::optional<std::pair<qsizetype, qsizetype>> findSection(const QStringList& lines,
                                                           const QString& section) {
    for (qsizetype begin = 0; begin < lines.size(); ++begin) {
        const auto name = sectionName(lines[begin]);
        if (!name || !sameName(*name, section))
            continue;
        qsizetype end = begin + 1;
        while (end < lines.size() && !sectionName(lines[end]))
            ++end;
        return std::pair{begin, end};
    }
    return std::nullopt;
}

std::optional<qsizetype> findKey(const QStringList& lines, qsizetype begin, qsizetype end,
                                 const QString& key) {
    for (qsizetype i = begin + 1; i < end; ++i) {
        const auto name = keyName(lines[i]);
        if (name && sameName(*name, key))
            return i;
    }
    return std::nullopt;
}

} // namespace

QString decodeProfileText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromCp936(bytes);
}

std::optional<QString> findProfileValue(const QString& text, const QString& section,
                                        const QString& key) {
    const QStringList lines = splitLines(text);
    const auto range = findSection(lines, section);
    if (!range)
        return std::nullopt;
    const auto line = findKey(lines, range->first, range->second, key);
    if (!line)
        return std::nullopt;
    return valueOfLine(lines[*line]);
}

QString setProfileValue(const QString& text, const QString& section, const QString& key,
                        const QString& value) {
    QStringList lines = splitLines(text);
    const QString encoded = encodeValue(value);
    if (const auto range = findSection(lines, section)) {
        if (const auto line = findKey(lines, range->first, range->second, key)) {
            lines[*line] = *keyName(lines[*line]) + QLatin1Char('=') + encoded;
        } else {
            qsizetype insertAt = range->second;
            while (insertAt > range->first + 1 && lines[insertAt - 1].trimmed().isEmpty())
                --insertAt;
            lines.insert(insertAt, key + QLatin1Char('=') + encoded);
        }
    } else {
        lines << QLatin1Char('[') + section + QLatin1Char(']') << key + QLatin1Char('=') + encoded;
    }
    const QString lineEnd = QString::fromLatin1(CrLf);
    return lines.join(lineEnd) + lineEnd;
}

std::optional<int> parseProfileInteger(const QString& value) {
    QStringView digits(value);
    bool negative = false;
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        negative = digits.front() == QLatin1Char('-');
        digits = digits.mid(1);
    }
    int base = 10;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits = digits.mid(2);
    } else if (digits.startsWith(QLatin1Char('$'))) {
        base = 16;
        digits = digits.mid(1);
    }
    // toULongLong alone would accept blanks and its own prefixes; only plain digits count.
    for (QChar c : digits) {
        const bool isDigit = base == 10 ? c.isDigit() && c.unicode() < 128
                                        : QStringLiteral("0123456789abcdefABCDEF").contains(c);
        if (!isDigit)
            return std::nullopt;
    }
    bool ok = false;
    const qulonglong magnitude = digits.toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    const qulonglong limit =
        base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    if (magnitude > limit)
        return std::nullopt;
    const auto bits = static_cast<quint32>(magnitude);
    return static_cast<int>(negative ? 0u - bits : bits);
}

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

std::optional<QString> IniFile::readValue(const QString& section, const QString& key) const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(MaxFileBytes);
    file.close();
    return findProfileValue(decodeProfileText(bytes), section, key);
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    return readValue(section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    const auto value = readValue(section, key);
    return value ? parseProfileInteger(*value).value_or(defaultValue) : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    QByteArray old;
    QFile existing(m_path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) {
            m_error = m_path + QStringLiteral(": ") + existing.errorString();
            return false;
        }
        old = existing.read(MaxFileBytes + 1);
        existing.close();
        if (old.size() > MaxFileBytes) {
            m_error = m_path + QStringLiteral(": file too large for a settings file");
            return false;
        }
    }
    const QString text = setProfileValue(decodeProfileText(old), section, key, value);
    QByteArray bytes = old.startsWith(Utf8Bom) ? Utf8Bom : QByteArray();
    bytes += text.toUtf8();

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_error = m_path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    m_error.clear();
    return true;
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value) {
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace platform
