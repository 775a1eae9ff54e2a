// modsetup's serial exchange with a module held in its configuration state: read the
// configuration (0x55 0xBC), read the version ("VR") or write a configuration frame, each
// on a port opened for the one command and closed after its answer or the 2000 ms
// time-out. The window wires the signals to its controls and the operation log.
#pragma once

#include "ConfigRecord.h"
#include "Hex_Bin.h"
#include "Module_Lang.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

namespace platform {
class SerialPort;
struct SerialError;
} // namespace platform

namespace modsetup {

inline constexpr int AnswerTimeoutMs = 2000;

QByteArray readConfigCommand();  // 0x55 0xBC
QByteArray readVersionCommand(); // "VR"

// COM port number of the text of Textsets(8): its leading decimal number, 0 when none.
int comNumberOf(const QString& portText);

class SerialExchange : public QObject {
    Q_OBJECT
public:
    // comDevicePattern: the comdevice setting (COM N is the pattern with %1 = N - 1).
    SerialExchange(platform::SerialPort& port, const LangTable& lang, QString comDevicePattern,
                   QObject* parent = nullptr);
    ~SerialExchange() override;

    // portText: the text of Textsets(8). Each returns at once after sending.
    void readConfig(const QString& portText);  // Command_read, MenuComSearch
    void readVersion(const QString& portText); // Command_rv
    void writeConfig(const QString& portText, const ParameterArea& area); // Command_set

    // The pattern is a device path as it is (the command line's --device), not reached
    // through a COM number: a failure then names the device, not a COM port number or the
    // comdevice setting.
    void setDeviceNamedDirectly(bool direct) { m_deviceNamedDirectly = direct; }

    bool busy() const { return m_timeout.isActive(); }
    // Closing the window.
    void closePort();

signals:
    void logged(const QString& text, modsetup::LogMode mode);
    // A configuration answer that passed the checksum rule, to be shown with showcfg; the
    // success line follows.
    void recordReceived(const QByteArray& frame);
    // Label_ver: every byte of a "V" answer as a character.
    void versionReceived(const QString& text);

private:
    void send(const QString& portText, const QByteArray& command, int awaited,
              const QString& sentText);
    void reportOpenError(const platform::SerialError& error, const QString& portText);
    // What the system says about the device tried, and what the user can do.
    void reportDevice(const platform::SerialError& error);
    void onData();
    void onFailed(const platform::SerialError& error);
    int completeSize() const;
    void finishAnswer();
    void handleAnswer(const QByteArray& answer);
    void onTimeout();

    platform::SerialPort& m_port;
    const LangTable& m_lang;
    QString m_comDevicePattern;
    QString m_device; // the device of the last command, empty for a port number below 1
    bool m_deviceNamedDirectly = false;
    QTimer m_timeout;
    QByteArray m_answer;
    int m_awaited = 0;
};

} // namespace modsetup
