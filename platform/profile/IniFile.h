// INI ("profile") files as the suite's programs use them: sections and keys found without
// regard to letter case, an existing file updated in place (order, comments and unknown
// lines kept, missing keys and sections appended), CR LF line ends, UTF-8 text with a
// fallback to code page 936 for files written on Chinese Windows PCs. Every call opens
// the file for one read or one write and closes it again.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// Values longer than this are cut when read, as the profile functions do.
inline constexpr int MaxProfileValueLength = 2047;

// The file's bytes as text: UTF-8 when valid (a leading byte-order mark dropped),
// otherwise code page 936.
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
    // errorString() then says why. The file is replaced as a whole, so a failed write
    // leaves the old file untouched.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);

    // Why the last failed write failed.
    const QString& errorString() const { return m_error; }

private:
    std::optional<QString> readValue(const QString& section, const QString& key) const;

    QString m_path;
    QString m_error;
};

} // namespace platform
