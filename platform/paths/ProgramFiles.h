// Where a program keeps its own files. A portable copy (or the build tree) keeps them
// beside the executable, as the programs always have; an installed copy keeps them in the
// user's configuration directory instead: its folder is not the user's to write (and
// when it is, as for root, settings do not belong among the installed programs).
#pragma once

#include <QString>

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

// A file the install ships (such as a language file): the user's own copy in the
// program's files folder when there is one, else the shipped one.
QString shippedFile(const ProgramFolders& folders, const QString& fileName);
QString shippedFile(const QString& programName, const QString& fileName);

} // namespace platform
