#include "ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace platform {
namespace {

// Far beyond any settings or language file the programs write.
constexpr qint64 MaxSeededFileBytes = MaxLanguageFileBytes;

// Asks the file system itself: permission bits do not tell about read-only mounts.
bool canCreateFilesIn(const QString& dir) {
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".write-probe-XXXXXX")));
    // The probe file is removed when the object goes out of scope.
    return probe.open();
}

QString besideInstall(const QString& relativePath) {
    const QDir exe(QCoreApplication::applicationDirPath());
    // For an executable in /usr/bin and the path "prog" this gives /usr/share/prog.
    return QDir::cleanPath(exe.filePath(QStringLiteral("../share/") + relativePath));
}

} // namespace

ProgramFolders currentProgramFolders(const QString& programName) {
    const QString configRoot =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString menuEntry =
        besideInstall(QStringLiteral("applications/%1.desktop").arg(programName));
    return {QCoreApplication::applicationDirPath(), QDir(configRoot).filePath(programName),
            besideInstall(programName), canCreateFilesIn, QFile::exists(menuEntry)};
}

QString programFilesDir(const ProgramFolders& folders) {
    // The installed flag is tested first, so a writable program folder does not matter for an
    // installed copy.
    if (!folders.installed && folders.isWritable(folders.executableDir))
        return folders.executableDir;
    // Created here so that callers can write at once; the path is returned even if creation fails.
    QDir().mkpath(folders.userConfigDir);
    return folders.userConfigDir;
}

QString programFilesDir(const QString& programName) {
    return programFilesDir(currentProgramFolders(programName));
}

QList<FileFailure> seedUserFiles(const ProgramFolders& folders, const QStringList& fileNames) {
    QList<FileFailure> failures;
    const QDir own(programFilesDir(folders));
    const QDir beside(folders.executableDir);
    if (own == beside)
        return failures;
    for (const QString& name : fileNames) {
        const QString source = beside.filePath(name);
        const QString copy = own.filePath(name);
        if (QFileInfo::exists(copy) || !QFileInfo::exists(source))
            continue;
        FileFailure failure;
        const std::optional<QByteArray> bytes =
            readRegularFile(source, MaxSeededFileBytes, &failure);
        if (!bytes) {
            failures.append(failure);
            continue;
        }
        // Owner-only: the settings hold the sealed passwords.
        if (auto written = createFileOnce(copy, *bytes, 0600)) {
            written->path = source;
            failures.append(*written);
        }
    }
    return failures;
}

QString shippedFile(const ProgramFolders& folders, const QString& fileName) {
    QString own = QDir(programFilesDir(folders)).filePath(fileName);
    if (QFile::exists(own))
        return own;
    const QString shipped = QDir(folders.sharedDataDir).filePath(fileName);
    // With neither file present the result is the own path, where one may be written.
    return QFile::exists(shipped) ? shipped : own;
}

QString shippedFile(const QString& programName, const QString& fileName) {
    return shippedFile(currentProgramFolders(programName), fileName);
}

} // namespace platform
