// INI files as found beside the programs: decoded, searched, read as numbers, and updated
// in place. A value written must read back as it was given (line breaks as spaces, cut
// to the value limit) whatever the file held before.
#include "FuzzBytes.h"
#include "LineBreaks.h"

#include <IniFile.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

QString iniPath;

// Names a file can hold at all: a section or key line of their own, found again.
bool isPlainName(const QString& name, QLatin1Char stop) {
    return name == name.trimmed() && !name.contains(QLatin1Char('\n')) &&
           !name.contains(QLatin1Char('\r')) && !name.contains(stop) &&
           !name.startsWith(QLatin1Char('[')) && !name.startsWith(QLatin1Char(';'));
}

QString expectedReadBack(const QString& given) {
    QString value = fuzz::lineBreaksAsSpaces(given);
    if (value.size() > platform::MaxProfileValueLength) {
        qsizetype cut = platform::MaxProfileValueLength;
        if (value.at(cut - 1).isHighSurrogate())
            --cut;
        value.truncate(cut);
    }
    return value;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static QTemporaryDir dir;
    iniPath = dir.filePath(QStringLiteral("program.ini"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBytes input(data, size);
    const QString section = QString::fromUtf8(input.chunk());
    const QString key = QString::fromUtf8(input.chunk());
    const QString value = QString::fromUtf8(input.chunk());
    const QByteArray fileBytes = input.rest();

    const QString text = platform::decodeProfileText(fileBytes);
    const std::optional<QString> found = platform::findProfileValue(text, section, key);
    if (found)
        platform::parseProfileInteger(*found);

    const QString updated = platform::setProfileValue(text, section, key, value);
    if (isPlainName(section, QLatin1Char(']')) && isPlainName(key, QLatin1Char('=')) &&
        platform::findProfileValue(updated, section, key) != expectedReadBack(value))
        qFatal("value written is not read back");

    // Only the first mebibyte of a file is read.
    if (fileBytes.size() > 1024 * 1024)
        return 0;
    QFile file(iniPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(fileBytes);
        file.close();
        const platform::IniFile ini(iniPath);
        if (ini.readString(section, key, QStringLiteral("\x01")) !=
            found.value_or(QStringLiteral("\x01")))
            qFatal("the file reads otherwise than its text");
        ini.readInteger(section, key, -1);
    }
    return 0;
}
