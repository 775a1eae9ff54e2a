// The files the modsetup window starts from. A copy that keeps them in the user's folder
// (installed, or in a folder the user cannot write) starts that folder from the
// setting.ini and lang.txt lying beside the program, the first time.
#pragma once

#include "ProgramFiles.h"

#include <QList>
#include <QString>

namespace modsetup {

struct StartFiles {
    QString programDir; // setting.ini, log.txt
    QString langDir;    // lang.txt: the user's copy, else the one the install ships
    QString logoFile;
    // The files beside the program that could not be copied to programDir.
    QList<platform::FileFailure> notCopied;
};

StartFiles startFiles(const platform::ProgramFolders& folders);

} // namespace modsetup
