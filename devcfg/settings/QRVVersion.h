// The program's version as devcfg shows it in the main caption and the About box. It comes
// from the build's one version number, so what is shown always matches the build.
#pragma once

#include <QString>
#include <QtGlobal>

namespace devcfg {

struct FileVersion {
    quint16 major = 0;
    quint16 minor = 0;
    quint16 release = 0;
    quint16 build = 0;
};

// This build's version (1.4.2.0 for this release).
FileVersion ProgramFileVersion();
// major.minor.release.build in decimal without leading zeros.
QString VersionText(const FileVersion& version);
// VersionText(ProgramFileVersion()).
QString GetVersionText();

} // namespace devcfg
