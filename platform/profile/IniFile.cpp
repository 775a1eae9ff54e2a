#include "IniFile.h"

#include "CodePage.h"
#include "SafeFile.h"

#include <QFile>
#include <QStringConverter>
#include <QStringList>

namespace platform {

namespace {

// Larger files are not settings files this suite wrote (those take a few kilobytes):
// reading stops there, so that start-up stays quick whatever lies beside the program,
// and writing refuses rather than cut the file short.
constexpr qint64 MaxFileBytes = qint64{1024} * 1024;

// Decoding drops this mark, so apply looks for it in the raw bytes and puts it back.
const QByteArray Utf8Bom("\xEF\xBB\xBF");

using Lines = std::vector<ProfileText::Line>;

// Split at LF, one CR before it dropped, no empty line after a final line end: the same
// for a text and for a file's bytes, so that both give the same lines.
template <typename Text> QList<Text> splitLines(const Text& text) {
    QList<Text> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (Text& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

QString decodeLine(const QByteArray& bytes) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? fromCp936(bytes) : text;
}

QByteArray withoutByteOrderMark(const QByteArray& bytes) {
    return bytes.startsWith(Utf8Bom) ? bytes.mid(Utf8Bom.size()) : bytes;
}

// Blanks inside the brackets and text after them are ignored: "[ Main ] x" gives "Main". A bracket
// that is never closed makes no header.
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
    // The header test keeps "[a=b]" from being read as a key. Comment lines get no special
    // treatment: ";size=3" has the name ";size" and so does not match "size".
    if (equals < 0 || sectionName(line))
        return std::nullopt;
    return line.left(equals).trimmed();
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isEnclosedInQuotes(const QString& value) {
    // A lone quote mark is both first and last character; without this test it would pass as a
    // pair.
    if (value.size() < 2)
        return false;
    const QChar first = value.front();
    return (first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first;
}

QString valueOfLine(const QString& line) {
    // Only the first equals sign separates, so values may contain more. Trimming comes before
    // unquoting, which lets blanks inside the quotes survive.
    QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (isEnclosedInQuotes(value))
        value = value.mid(1, value.size() - 2);
    if (value.size() > MaxProfileValueLength) {
        qsizetype cut = MaxProfileValueLength;
        // The cut would fall between the two halves of a surrogate pair, so the whole character is
        // dropped.
        if (value.at(cut - 1).isHighSurrogate())
            --cut;
        value.truncate(cut);
    }
    return value;
}

QString encodeValue(QString value) {
    // A line break inside a value would start a new line of the file. The pair goes first so that
    // it becomes one blank, not two.
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Quotes are added where reading would otherwise change the value: it trims outer blanks and
    // strips one pair of quotes. So "x" with its own quotes is stored as ""x"" and reads back with
    // one pair.
    if (value != value.trimmed() || isEnclosedInQuotes(value))
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

// [begin, end) of the lines of the first section named so, begin being its header line.
std::optional<std::pair<size_t, size_t>> findSection(const Lines& lines, const QString& section) {
    for (size_t begin = 0; begin < lines.size(); ++begin) {
        const auto name = sectionName(lines[begin].text);
        if (!name || !sameName(*name, section))
            continue;
        size_t end = begin + 1;
        while (end < lines.size() && !sectionName(lines[end].text))
            ++end;
        return std::pair{begin, end};
    }
    return std::nullopt;
}

std::optional<size_t> findKey(const Lines& lines, size_t begin, size_t end, const QString& key) {
    for (size_t i = begin + 1; i < end; ++i) {
        const auto name = keyName(lines[i].text);
        if (name && sameName(*name, key))
            return i;
    }
    return std::nullopt;
}

} // namespace

QString decodeProfileText(const QByteArray& bytes) {
    QString text;
    for (const QByteArray& line : withoutByteOrderMark(bytes).split('\n'))
        text += decodeLine(line) + QLatin1Char('\n');
    text.chop(1);
    return text;
}

std::optional<QString> findProfileValue(const QString& text, const QString& section,
                                        const QString& key) {
    return ProfileText(text).value(section, key);
}

QString setProfileValue(const QString& text, const QString& section, const QString& key,
                        const QString& value) {
    ProfileText profile(text);
    profile.setValue(section, key, value);
    return profile.text();
}

// Accepts a sign, then decimal digits or hexadecimal ones after 0x or $: "-$10" gives -16. A sign
// or prefix with no digits behind it gives nullopt, as do blanks.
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
        // isDigit also accepts digits of other scripts; the range test leaves 0 to 9.
        const bool isDigit = base == 10 ? c.isDigit() && c.unicode() < 128
                                        : QStringLiteral("0123456789abcdefABCDEF").contains(c);
        if (!isDigit)
            return std::nullopt;
    }
    bool ok = false;
    const qulonglong magnitude = digits.toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    // Hexadecimal may use all 32 bits, so 0xFFFFFFFF becomes -1, while decimal 4294967295 is
    // refused. Decimal negatives reach one further than positives, down to -2147483648.
    const qulonglong limit =
        base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    if (magnitude > limit)
        return std::nullopt;
    const auto bits = static_cast<quint32>(magnitude);
    // Negating as unsigned avoids signed overflow for 2147483648, which has no positive int.
    return static_cast<int>(negative ? 0u - bits : bits);
}

ProfileText::ProfileText(const QString& text) {
    for (const QString& line : splitLines(text))
        m_lines.push_back({line, std::nullopt});
}

ProfileText ProfileText::fromFileBytes(const QByteArray& bytes) {
    ProfileText profile;
    for (const QByteArray& line : splitLines(withoutByteOrderMark(bytes)))
        profile.m_lines.push_back({decodeLine(line), line});
    return profile;
}

std::optional<QString> ProfileText::value(const QString& section, const QString& key) const {
    const auto range = findSection(m_lines, section);
    if (!range)
        return std::nullopt;
    const auto line = findKey(m_lines, range->first, range->second, key);
    if (!line)
        return std::nullopt;
    return valueOfLine(m_lines[*line].text);
}

void ProfileText::setValue(const QString& section, const QString& key, const QString& value) {
    const QString encoded = encodeValue(value);
    const auto range = findSection(m_lines, section);
    if (!range) {
        m_lines.push_back({QLatin1Char('[') + section + QLatin1Char(']'), std::nullopt});
        m_lines.push_back({key + QLatin1Char('=') + encoded, std::nullopt});
        return;
    }
    if (const auto found = findKey(m_lines, range->first, range->second, key)) {
        Line& line = m_lines[*found];
        const QString replaced = *keyName(line.text) + QLatin1Char('=') + encoded;
        if (replaced != line.text)
            line = {replaced, std::nullopt};
        return;
    }
    size_t insertAt = range->second;
    while (insertAt > range->first + 1 && m_lines[insertAt - 1].text.trimmed().isEmpty())
        --insertAt;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                   {key + QLatin1Char('=') + encoded, std::nullopt});
}

QString ProfileText::text() const {
    QString text;
    for (const Line& line : m_lines)
        text += line.text + QLatin1String(CrLf);
    return text;
}

QByteArray ProfileText::fileBytes() const {
    QByteArray bytes;
    for (const Line& line : m_lines)
        bytes += line.bytes.value_or(line.text.toUtf8()) + CrLf;
    return bytes;
}

QString IniSnapshot::readString(const QString& section, const QString& key,
                                const QString& defaultValue) const {
    // The default stands in only for a missing section or key; a key with an empty value gives an
    // empty string.
    return m_text.value(section, key).value_or(defaultValue);
}

int IniSnapshot::readInteger(const QString& section, const QString& key, int defaultValue) const {
    const auto value = m_text.value(section, key);
    // A value that is not an integer gives the default as well.
    return value ? parseProfileInteger(*value).value_or(defaultValue) : defaultValue;
}

bool IniSnapshot::readBool(const QString& section, const QString& key, bool defaultValue) const {
    // Any nonzero number is true. A word such as "true" is no integer and gives the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniBatch::writeString(const QString& section, const QString& key, const QString& value) {
    m_writes.push_back({section, key, value});
}

void IniBatch::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniBatch::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniBatch::applyTo(ProfileText& text) const {
    // Applied in the order queued, so the last write to a key wins.
    for (const Write& write : m_writes)
        text.setValue(write.section, write.key, write.value);
}

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    return snapshot().readString(section, key, defaultValue);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    return snapshot().readInteger(section, key, defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    return snapshot().readBool(section, key, defaultValue);
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    IniBatch batch;
    batch.writeString(section, key, value);
    return apply(batch);
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value) {
    IniBatch batch;
    batch.writeInteger(section, key, value);
    return apply(batch);
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value) {
    IniBatch batch;
    batch.writeBool(section, key, value);
    return apply(batch);
}

IniSnapshot IniFile::snapshot() const {
    const auto bytes = readRegularFile(m_path, MaxFileBytes);
    return IniSnapshot(ProfileText::fromFileBytes(bytes.value_or(QByteArray())));
}

bool IniFile::apply(const IniBatch& batch) {
    if (batch.isEmpty())
        return true;
    QByteArray old;
    const bool existed = QFile::exists(m_path);
    if (existed) {
        FileFailure failure;
        const auto bytes = readRegularFile(m_path, MaxFileBytes + 1, &failure);
        if (!bytes)
            return fail(failure);
        old = *bytes;
        if (old.size() > MaxFileBytes)
            return fail({m_path, 0, QStringLiteral("file too large for a settings file")});
    }
    ProfileText text = ProfileText::fromFileBytes(old);
    batch.applyTo(text);
    QByteArray bytes = old.startsWith(Utf8Bom) ? Utf8Bom : QByteArray();
    bytes += text.fileBytes();
    // The file already says all this: replacing it would only cost a disk sync.
    if (existed && bytes == old) {
        m_failure.reset();
        return true;
    }
    if (const auto failure = replaceFile(m_path, bytes))
        return fail(*failure);
    m_failure.reset();
    return true;
}

bool IniFile::fail(const FileFailure& failure) {
    m_failure = failure;
    return false;
}

QString IniFile::errorString() const {
    return m_failure ? m_failure->text() : QString();
}

} // namespace platform
