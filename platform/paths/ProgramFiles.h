// Where a program keeps its own files. A portable copy (or the build tree) keeps them
// beside the executable, as the programs always have; an installed copy, whose folder the
// user cannot write, keeps them in the user's configuration directory instead.
#pragma once

#include <QString>

#include <functional>

namespace platform {

struct ProgramFolders {
    QString executableDir;
    QString userConfigDir; // e.g. ~/.config/devcfg
    QString sharedDataDir; // e.g. <prefix>/share/devcfg, for files the install ships
    std::function<bool(const QString& dir)> isWritable;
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
