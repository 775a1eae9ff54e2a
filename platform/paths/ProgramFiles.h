// Where a program keeps its own files. A portable copy (or the build tree) keeps them
// beside the executable, as the programs always have; an installed copy keeps them in the
// user's configuration directory instead: its folder is not the user's to write (and
// when it is, as for root, settings do not belong among the installed programs).
#pragma once

#include "SafeFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

struct ProgramFolders {
    QString executableDir;
    QString userConfigDir; // e.g. ~/.config/devcfg
    QString sharedDataDir; // e.g. <prefix>/share/devcfg, for files the install ships
    std::function<bool(const QString& dir)> isWritable;
    bool installed = false; // the install's menu entry lies beside the executable's folder
};

// The folders of the running program, named programName.
ProgramFolders currentProgramFolders(const QString& programName);

// The folder for the program's settings, logs and the files it writes.
QString programFilesDir(const ProgramFolders& folders);
QString programFilesDir(const QString& programName);

// When the program keeps its files in the user's folder, each of fileNames that lies
// beside the executable (the shipped settings, or an administrator's) and that the user
// has no copy of yet is copied there: the first use starts from it, and from then on
// the user's copy is the one read and written. The files that could not be copied are
// returned, each by its path beside the executable with the reason it was not read or
// not written (a pipe or a device lying there is not copied, and does not hang).
QList<FileFailure> seedUserFiles(const ProgramFolders& folders, const QStringList& fileNames);

// A file the install ships (such as a language file): the user's own copy in the
// program's files folder when there is one, else the shipped one.
QString shippedFile(const ProgramFolders& folders, const QString& fileName);
QString shippedFile(const QString& programName, const QString& fileName);

} // namespace platform
