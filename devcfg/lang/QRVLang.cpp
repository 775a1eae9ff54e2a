/*
 * Keeps two tables of texts, one from lang.txt and one built in, and answers lookups from them.
 * AddText has to fill the built-in table before LoadFromFile, which writes that table out when the
 * file is missing and then reads the file through ReadLangFile and ReadLangBytes. GetText answers
 * repeated questions from a memo and passes new ones to LookUp, which runs FindIn on one table and
 * then the other. Equal indexes in a table's three lists form one entry, so whoever adds to one
 * list must add to all three.
 */
#include "QRVLang.h"

#include "CodePage.h"
#include "SafeFile.h"

#include <QFile>

#include <algorithm>

namespace devcfg {

namespace {

constexpr char Utf8ByteOrderMark[] = "\xEF\xBB\xBF";
// A full memo still answers what it holds; further keys are looked up every time.
constexpr qsizetype MaxMemoAnswers = 4096;

qsizetype IndexOfText(const QStringList& list, const QString& text) {
    const auto found = std::find_if(list.cbegin(), list.cend(), [&text](const QString& entry) {
        return entry.compare(text, Qt::CaseInsensitive) == 0;
    });
    return found == list.cend() ? -1 : found - list.cbegin();
}

QByteArray LangFileLine(const QString& key, const QString& chinese, const QString& english) {
    const QString line =
        key + SeparatorChar + EncodeLineBreaks(chinese) + SeparatorChar + EncodeLineBreaks(english);
    return platform::toCp936(line) + platform::CrLf;
}

} // namespace

QString KeyPart(const QString& line) {
    const qsizetype separator = line.indexOf(SeparatorChar);
    return separator < 0 ? QString() : line.left(separator);
}

// For "k|a|b|c" this gives "a" and EnglishPart gives "c", so "b" is dropped. For "k|a" this gives
// an empty text and EnglishPart gives "a".
QString ChinesePart(const QString& line) {
    const qsizetype first = line.indexOf(SeparatorChar);
    if (first < 0)
        return QString();
    const qsizetype second = line.indexOf(SeparatorChar, first + 1);
    if (second < 0)
        return QString();
    return DecodeLineBreaks(line.mid(first + 1, second - first - 1));
}

QString EnglishPart(const QString& line) {
    const qsizetype last = line.lastIndexOf(SeparatorChar);
    return last < 0 ? QString() : DecodeLineBreaks(line.mid(last + 1));
}

QString EncodeLineBreaks(const QString& text) {
    return QString(text).replace(QStringLiteral("\r\n"), LineBreakMark.toString());
}

QString DecodeLineBreaks(const QString& text) {
    return QString(text).replace(LineBreakMark.toString(), QStringLiteral("\n"));
}

bool IsChineseLocale(const QLocale& locale) {
    return locale.language() == QLocale::Chinese && locale.territory() == QLocale::China &&
           locale.script() != QLocale::TraditionalHanScript;
}

bool IsChineseLocale() {
    return IsChineseLocale(QLocale::system());
}

void TQRVLangList::AddText(const QString& key, const QString& chinese, const QString& english) {
    BuiltInKeys.append(key);
    BuiltInChinese.append(chinese);
    BuiltInEnglish.append(english);
}

// The file is read even when writing it failed; the built-in entries then still answer. Each load
// appends, so after a second load the older entries match first.
FileResult TQRVLangList::LoadFromFile(const QString& path) {
    FileResult written = FileResult::success();
    if (!QFile::exists(path))
        written = WriteDefaultFile(path);
    IsChinese = IsChineseLocale();
    ReadLangFile(path);
    return written;
}

QString TQRVLangList::GetText(const QString& key) const {
    // An empty panel stays empty: a line with an empty column must not fill it.
    if (key.isEmpty())
        return key;
    if (!MemoIsCurrent()) {
        // These copies share storage with the lists and hold on to it, so a later append has to
        // detach the member list and isSharedWith turns false. The order must match the array in
        // MemoIsCurrent.
        memo = {{FileKeys, FileChinese, FileEnglish, BuiltInKeys, BuiltInChinese, BuiltInEnglish},
                IsChinese,
                {}};
    }
    if (const auto known = memo.answers.constFind(key); known != memo.answers.cend())
        return *known;
    QString text = LookUp(key);
    // Texts translated by what a panel shows are open-ended; keep the memo bounded.
    if (memo.answers.size() < MaxMemoAnswers)
        memo.answers.insert(key, text);
    return text;
}

bool TQRVLangList::MemoIsCurrent() const {
    const std::array<const QStringList*, 6> current = {
        &FileKeys, &FileChinese, &FileEnglish, &BuiltInKeys, &BuiltInChinese, &BuiltInEnglish};
    for (std::size_t i = 0; i < current.size(); ++i) {
        if (!memo.lists[i].isSharedWith(*current[i]))
            return false;
    }
    return memo.chinese == IsChinese;
}

QString TQRVLangList::LookUp(const QString& key) const {
    if (auto text = FindIn(FileKeys, FileChinese, FileEnglish, key))
        return *text;
    if (auto text = FindIn(BuiltInKeys, BuiltInChinese, BuiltInEnglish, key))
        return *text;
    return key;
}

std::optional<QString> TQRVLangList::FindIn(const QStringList& keys, const QStringList& chinese,
                                            const QStringList& english, const QString& key) const {
    for (const QStringList* column : {&keys, &chinese, &english}) {
        const qsizetype index = IndexOfText(*column, key);
        if (index < 0)
            continue;
        const QStringList& texts = IsChinese ? chinese : english;
        // A list too short for the row ends the search of this table without trying the next
        // column, and LookUp moves on. An empty text, in contrast, counts as found.
        if (index >= texts.size())
            return std::nullopt;
        return texts[index];
    }
    return std::nullopt;
}

FileResult TQRVLangList::WriteDefaultFile(const QString& path) const {
    QByteArray content = platform::toCp936(FileHeaderLine.toString()) + platform::CrLf;
    for (qsizetype i = 0; i < BuiltInKeys.size(); ++i)
        content += LangFileLine(BuiltInKeys[i], BuiltInChinese[i], BuiltInEnglish[i]);
    if (const auto failure = platform::replaceFile(path, content))
        return FileResult::failure(failure->reason);
    return FileResult::success();
}

void TQRVLangList::ReadLangFile(const QString& path) {
    if (path.isEmpty())
        return;
    if (const auto bytes = platform::readRegularFile(path, platform::MaxLanguageFileBytes))
        ReadLangBytes(*bytes);
}

void TQRVLangList::ReadLangBytes(const QByteArray& bytes) {
    const bool isUtf8 = bytes.startsWith(Utf8ByteOrderMark);
    const QByteArray body = isUtf8 ? bytes.mid(qstrlen(Utf8ByteOrderMark)) : bytes;
    for (const QByteArray& rawLine : platform::splitTextLines(body)) {
        // Columns are cut only after decoding, because in code page 936 the byte of '|' can also
        // be the second half of a Chinese character.
        const QString line = isUtf8 ? QString::fromUtf8(rawLine) : platform::fromCp936(rawLine);
        if (line.isEmpty() || line.startsWith(CommentChar))
            continue;
        // A line without '|' adds an empty string to all three lists, which keeps the rows
        // aligned. It can never match, since GetText returns early on an empty key.
        FileKeys.append(KeyPart(line));
        FileChinese.append(ChinesePart(line));
        FileEnglish.append(EnglishPart(line));
    }
}

} // namespace devcfg
