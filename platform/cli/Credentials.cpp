/*
 * Takes the password from the first source that is present: file, then environment, then saved
 * settings. A present source wins even when its value is empty, and a file that cannot be opened
 * is an error, not a reason to try the next source.
 */
#include "Credentials.h"

#include "CliTexts.h"

#include <QFile>

namespace platform {
namespace {

constexpr qint64 PasswordLineLimit = 4096;

} // namespace

std::optional<QString> resolvePassword(const PasswordSources& sources, QString* error) {
    if (!sources.passwordFile.isEmpty()) {
        QFile file(sources.passwordFile);
        if (!file.open(QIODevice::ReadOnly)) {
            *error =
                texts::PasswordFileUnreadable.text().arg(sources.passwordFile, file.errorString());
            return std::nullopt;
        }
        // Bounded: a device named by mistake must not be read without end.
        QString line = QString::fromUtf8(file.readLine(PasswordLineLimit));
        // Strips line ends alone; blanks at either end may belong to the password.
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        return line;
    }
    if (qEnvironmentVariableIsSet(sources.environmentName))
        return qEnvironmentVariable(sources.environmentName);
    return sources.saved ? sources.saved() : QString();
}

} // namespace platform
