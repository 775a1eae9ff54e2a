// The command line of ttybridge: what to bridge to, and how.
#pragma once

#include <LineSettings.h>

#include <QString>
#include <QStringList>

#include <optional>

namespace ttybridge {

struct Options {
    QString host;
    quint16 port = 0;
    QString linkPath; // empty: the default under the runtime folder
    bool rfc2217 = false;
    std::optional<quint32> baud;
    std::optional<platform::Frame> frame;
    bool jsonStatus = false;
};

struct ParsedCommandLine {
    enum class Outcome { Run, Help, Version, UsageError };
    Outcome outcome = Outcome::UsageError;
    Options options;
    QString message; // what is wrong, for a usage error
};

// arguments without the program's name.
ParsedCommandLine parseCommandLine(const QStringList& arguments);
QString usageText();
// runtimeFolder/ttybridge/<host>-<port>; empty when there is no runtime folder.
QString defaultLinkPath(const QString& runtimeFolder, const QString& host, quint16 port);

} // namespace ttybridge
