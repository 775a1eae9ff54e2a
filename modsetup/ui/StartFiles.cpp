/*
 * Seeds the user's folder before looking up the files to start from, so the lookups run after any
 * copying; copies that failed travel back in notCopied and do not stop the start.
 */
#include "StartFiles.h"

#include "Module_Lang.h"
#include "vbini.h"

#include <QFileInfo>

namespace modsetup {

StartFiles startFiles(const platform::ProgramFolders& folders) {
    StartFiles files;
    files.notCopied = platform::seedUserFiles(
        folders, {QString::fromLatin1(SettingFileName), QString::fromLatin1(LangFileName)});
    files.programDir = platform::programFilesDir(folders);
    const QString langFile = platform::shippedFile(folders, QString::fromLatin1(LangFileName));
    files.langDir = QFileInfo(langFile).absolutePath();
    files.logoFile = platform::shippedFile(folders, QStringLiteral("logo.jpg"));
    return files;
}

} // namespace modsetup
