// modsetup's command words: search, read, write, reset-all and version, over the window's
// own LAN and serial exchanges. A first argument that is one of them runs modsetup
// without a window (Qt Core only).
#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class SerialPort;
class UdpNetwork;
} // namespace platform

namespace modsetup {

bool isCommandWord(const QString& word);
// arguments: after the program name. programDir: setting.ini, lang.txt and log.txt.
int runCommandLine(const QStringList& arguments, platform::UdpNetwork& network,
                   platform::SerialPort& serialPort, const QString& programDir);

} // namespace modsetup
