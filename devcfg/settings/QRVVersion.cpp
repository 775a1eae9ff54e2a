/*
 * Turns the build's QRV_VERSION_* numbers into a FileVersion and its dotted text. The braces
 * reject a constant above 65535 at compile time.
 */
#include "QRVVersion.h"

namespace devcfg {

FileVersion ProgramFileVersion() {
    return {QRV_VERSION_MAJOR, QRV_VERSION_MINOR, QRV_VERSION_RELEASE, QRV_VERSION_BUILD};
}

QString VersionText(const FileVersion& version) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(version.major)
        .arg(version.minor)
        .arg(version.release)
        .arg(version.build);
}

QString GetVersionText() {
    return VersionText(ProgramFileVersion());
}

} // namespace devcfg
