// The texts of modsetup: every user-visible text is looked up by key in the rows of
// lang.txt (key | Chinese | English), in the current language.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace modsetup {

inline constexpr char LangFileName[] = "lang.txt";
// Shown when lang.txt is missing; the program then ends.
inline constexpr char LangMissingMessage[] = "lang.txt is not exit,contact the software supplier.";

inline constexpr int ChineseIndex = 1;
inline constexpr int EnglishIndex = 2;

struct LangRow {
    QString key;
    QString chinese;
    QString english;
};

class LangTable {
public:
    // The rows of a lang.txt file's bytes: code page 936, or UTF-8 after a byte-order mark.
    // Empty lines and lines starting with "'" or ";" are skipped; "///" becomes CR LF
    // before a line is split at "|"; fields after the third are ignored and missing ones
    // are empty.
    static LangTable parse(const QByteArray& fileBytes);

    // The text of the first row whose key equals key exactly, in the current language;
    // the key itself when no row has it.
    QString getlang(const QString& key) const;
    // getlang(key) with %1, %2, ... replaced by values. A text without %1 (from a lang.txt
    // older than the key) is followed by the values, so that none of them is hidden.
    QString getlang(const QString& key, const QStringList& values) const;

    int langIndex() const { return m_langIndex; }
    // Only ChineseIndex and EnglishIndex are taken; anything else is ignored.
    void setLangIndex(int index);
    void switchLanguage();

    const QList<LangRow>& rows() const { return m_rows; }

private:
    QList<LangRow> m_rows;
    int m_langIndex = EnglishIndex;
};

// text with each %1, %2, ... replaced by its argument, in one pass (an argument that holds
// "%1" itself, as a device pattern does, stays as it is).
QString withArgs(const QString& text, const QStringList& args);

// Chinese when the system locale is Chinese as used in the PRC, English otherwise.
int systemLangIndex();

// lang.txt of programDir (its first 16 MiB), with the language of the system; nullopt when
// the file is missing, cannot be read or is not a regular file (the caller shows
// LangMissingMessage and ends).
std::optional<LangTable> loadlang(const QString& programDir);

} // namespace modsetup
