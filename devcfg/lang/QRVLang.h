// The language list of devcfg: the built-in texts and those of lang.txt, each a key with a
// Chinese and an English text, and the lookup that turns a key (or a text already shown,
// in either language) into the text of the language in use.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace devcfg {

inline constexpr QChar SeparatorChar = u'|';
inline constexpr QStringView LineBreakMark = u"///";
inline constexpr QChar CommentChar = u';';
// The first line of every lang.txt that devcfg writes (83 bytes in code page 936).
inline constexpr QStringView FileHeaderLine =
    u";语言文件格式为: 名称|中文|英文，竖线分割，逗号与分号为注释，///为换行 空行自动忽略";

// The columns of one lang.txt line: key | Chinese | English. Text columns decode "///".
QString KeyPart(const QString& line);
QString ChinesePart(const QString& line);
QString EnglishPart(const QString& line);
// CR LF -> "///" and "///" -> LF, left to right without overlap.
QString EncodeLineBreaks(const QString& text);
QString DecodeLineBreaks(const QString& text);

// True only for a user locale of Chinese (Simplified, PRC).
bool IsChineseLocale(const QLocale& locale);
bool IsChineseLocale();

// The outcome of writing a file: it worked, or it failed for the reason given (the
// system's sentence, for the user).
class FileResult {
public:
    static FileResult success() { return {}; }
    static FileResult failure(const QString& reason) {
        FileResult result;
        result.m_failed = true;
        result.m_reason = reason;
        return result;
    }
    bool ok() const { return !m_failed; }
    const QString& reason() const { return m_reason; }

private:
    bool m_failed = false;
    QString m_reason;
};

class TQRVLangList {
public:
    void AddText(const QString& key, const QString& chinese, const QString& english);

    // Writes lang.txt from the built-in table when it is missing, takes the language of the
    // user's locale, then reads the file. Fails when a missing file could not be written.
    FileResult LoadFromFile(const QString& path);

    // Key, then Chinese, then English column; file entries before built-in ones; whole
    // strings without regard to letter case; the first match wins. Unknown: key itself.
    QString GetText(const QString& key) const;

    // The built-in table as lang.txt: header, then key|Chinese|English per entry, CR LF
    // ends every line, code page 936.
    FileResult WriteDefaultFile(const QString& path) const;
    // Appends the file's entries; an unreadable file leaves what was read so far.
    void ReadLangFile(const QString& path);
    // The same for the file's bytes: a UTF-8 byte-order mark selects UTF-8, else code
    // page 936; invalid sequences become U+FFFD and the rest still loads.
    void ReadLangBytes(const QByteArray& bytes);

    // Parallel lists in insertion order, duplicates allowed.
    QStringList FileKeys;
    QStringList FileChinese;
    QStringList FileEnglish;
    QStringList BuiltInKeys;
    QStringList BuiltInChinese;
    QStringList BuiltInEnglish;
    // True: Chinese texts are returned; false: English texts.
    bool IsChinese = false;

private:
    // Answers already given, until a list or the language changes: a search brings
    // thousands of replies and each one looks texts up.
    struct LookupMemo {
        std::array<QStringList, 6> lists; // copies that stop sharing once a list changes
        bool chinese = false;
        QHash<QString, QString> answers;
    };

    bool MemoIsCurrent() const;
    QString LookUp(const QString& key) const;
    // The text of the language in use for the first column entry equal to key, if any.
    std::optional<QString> FindIn(const QStringList& keys, const QStringList& chinese,
                                  const QStringList& english, const QString& key) const;

    mutable LookupMemo memo;
};

} // namespace devcfg
