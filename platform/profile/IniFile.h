// INI ("profile") files as the suite's programs use them: sections and keys found without
// regard to letter case, an existing file updated in place (order, comments and unknown
// lines kept byte for byte, missing keys and sections appended), CR LF line ends, UTF-8
// text with a fallback to code page 936, line by line, for lines written on Chinese
// Windows PCs: one hand-added line in another code page leaves the others as they are. Every call
// opens the file for one read or one write and closes it again; a program that reads or writes many
// keys at once takes a snapshot or applies a batch, so that the file is read or replaced once for
// all of them.
#pragma once

#include "SafeFile.h"

#include <QByteArray>
#include <QString>

#include <QStringList>

#include <optional>
#include <vector>

namespace platform {

// Values longer than this are cut when read, as the profile functions do.
inline constexpr int MaxProfileValueLength = 2047;

// The file's bytes as text, each line on its own: UTF-8 when valid, otherwise code
// page 936. A leading byte-order mark is dropped.
QString decodeProfileText(const QByteArray& bytes);

// The value of key in section of an INI text, trimmed of surrounding blanks and of one
// pair of enclosing quotes and cut to MaxProfileValueLength; nullopt when missing. The
// first matching section and the first matching key in it win.
std::optional<QString> findProfileValue(const QString& text, const QString& section,
                                        const QString& key);

// The INI text with key set to value: the key's line replaced in place, or the key
// appended to the end of its section, or the section appended to the end of the text.
// Lines end in CR LF. A value that reading would change (surrounding blanks, enclosing
// quotes) is written in quotes so that it reads back as it was; line breaks in a value
// become spaces so that a value can never start a line of its own.
QString setProfileValue(const QString& text, const QString& section, const QString& key,
                        const QString& value);

// Decimal, or hexadecimal after "0x", "0X" or "$", with an optional sign; nullopt for any
// other text and for numbers outside the 32-bit range (hexadecimal up to FFFFFFFF, read
// as its 32-bit two's complement).
std::optional<int> parseProfileInteger(const QString& value);

// The lines of an INI text, split once for any number of look-ups and changes; the free
// functions above are these on a text of their own.
class ProfileText {
public:
    explicit ProfileText(const QString& text = QString());
    // A file's bytes (a leading byte-order mark dropped), each line decoded as
    // decodeProfileText does and remembered as it was.
    static ProfileText fromFileBytes(const QByteArray& bytes);

    // As findProfileValue.
    std::optional<QString> value(const QString& section, const QString& key) const;
    // As setProfileValue; a line whose text stays the same counts as unchanged.
    void setValue(const QString& section, const QString& key, const QString& value);
    // The lines, each ended with CR LF.
    QString text() const;
    // The same for the file: each line read from it and unchanged in its own bytes, the
    // others in UTF-8.
    QByteArray fileBytes() const;

    struct Line {
        QString text;
        std::optional<QByteArray> bytes; // as read from the file, while unchanged
    };

private:
    std::vector<Line> m_lines;
};

// The file as one read found it, answering as IniFile's read functions would have then.
class IniSnapshot {
public:
    explicit IniSnapshot(ProfileText text) : m_text(std::move(text)) {}

    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

private:
    ProfileText m_text;
};

// Writes kept in memory, in order, until IniFile::apply puts them into the file.
class IniBatch {
public:
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    bool isEmpty() const { return m_writes.empty(); }
    void applyTo(ProfileText& text) const;

private:
    struct Write {
        QString section;
        QString key;
        QString value;
    };
    std::vector<Write> m_writes;
};

class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }

    // A missing file, section or key gives the default; a present empty value gives "".
    // Only the first mebibyte of a file is read.
    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue) const;
    // Anything but a number as parseProfileInteger reads it gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // Read as an integer with the default 1 or 0; true when not 0.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    // False when the file cannot be read or replaced, or is larger than a mebibyte;
    // errorString() then says why. The file is replaced as a whole and only once the new
    // one is safely on the disk, so a failed write (a full disk too) leaves the old file
    // untouched.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);

    // The file read once (its first mebibyte; a missing or unreadable file reads empty).
    IniSnapshot snapshot() const;
    // Every write of batch made to the file with one read and one replace, giving the
    // same bytes as the same writes made one by one. An empty batch, or one that changes
    // no byte of the file, leaves the file alone.
    // Fails as the write functions do, and then nothing of the batch is written.
    bool apply(const IniBatch& batch);

    // Why the last write failed ("path: reason"); empty after a write that worked.
    QString errorString() const;
    // The same, in parts; nullopt after a write that worked.
    const std::optional<FileFailure>& failure() const { return m_failure; }

private:
    bool fail(const FileFailure& failure);

    QString m_path;
    std::optional<FileFailure> m_failure;
};

} // namespace platform
