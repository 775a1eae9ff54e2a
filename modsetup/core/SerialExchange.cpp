/*
 * Runs one command at a time on a module's serial line and reports the outcome through signals. A
 * public call logs a tip and hands its command bytes to send(), which opens the port, writes them
 * and starts the time-out. onData() then gathers bytes until the first byte shows how long the
 * answer is, and handleAnswer() turns it into log lines and signals before the port is closed. The
 * running timer is the mark of an awaited answer, shared by busy(), onData() and onFailed(), so a
 * path that ends a command early must stop it too.
 */
#include "SerialExchange.h"

#include "SerialDevices.h"
#include "SerialPort.h"

#include <QFileInfo>

#include <algorithm>

namespace modsetup {

namespace {

// Two head bytes, the 28-byte record, the checksum and one byte more.
constexpr int ConfigAnswerSize = 32;
constexpr int VersionAnswerSize = 4;
constexpr int WriteAnswerSize = 1;
constexpr char AckByte = 'K';
constexpr char ErrorByte = 'E';
constexpr char VersionByte = 'V';
// Beyond any port a PC has; keeps a long row of digits a valid int.
constexpr int MaxComNumber = 99999;
// An "E" answer is the letter and the checksum the module computed.
constexpr int ErrorAnswerSize = 2;

// "E" and "V" answers say what they are in their first byte, so what has arrived of them
// when the time-out ends is still handled; a slow line may pause between their bytes.
bool knownByFirstByte(const QByteArray& answer) {
    // False for an empty answer, so silence is reported as a time-out.
    return answer.startsWith(ErrorByte) || answer.startsWith(VersionByte);
}

} // namespace

QByteArray readConfigCommand() {
    return QByteArray("\x55\xBC", 2);
}

QByteArray readVersionCommand() {
    return QByteArrayLiteral("VR");
}

int comNumberOf(const QString& portText) {
    // Limited while still a double, since converting a double too large for int is undefined. The
    // fraction is cut: "3.9" gives 3, "1234567" gives 99999 and "x12" gives 0.
    return static_cast<int>(std::min(leadingNumber(portText), double(MaxComNumber)));
}

// The port and the table are held by reference and must outlive this object, whose destructor
// still closes the port.
SerialExchange::SerialExchange(platform::SerialPort& port, const LangTable& lang,
                               QString comDevicePattern, QObject* parent)
    : QObject(parent), m_port(port), m_lang(lang), m_comDevicePattern(std::move(comDevicePattern)) {
    // Fires once per command and is inactive afterwards, which the slots take to mean that no
    // answer is awaited.
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(AnswerTimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, &SerialExchange::onTimeout);
    connect(&m_port, &platform::SerialPort::dataReceived, this, &SerialExchange::onData);
    connect(&m_port, &platform::SerialPort::failed, this, &SerialExchange::onFailed);
}

SerialExchange::~SerialExchange() {
    closePort();
}

void SerialExchange::readConfig(const QString& portText) {
    emit logged(m_lang.getlang(QStringLiteral("lang_operat_tip")), LogMode::Replace);
    send(portText, readConfigCommand(), ConfigAnswerSize,
         m_lang.getlang(QStringLiteral("lang_sendReadCmd")) + QStringLiteral(" 55 BC "));
}

void SerialExchange::readVersion(const QString& portText) {
    emit logged(m_lang.getlang(QStringLiteral("lang_operat_tip")), LogMode::Replace);
    send(portText, readVersionCommand(), VersionAnswerSize,
         m_lang.getlang(QStringLiteral("lang_sendReadCmd")) + QStringLiteral(" VR "));
}

void SerialExchange::writeConfig(const QString& portText, const ParameterArea& area) {
    emit logged(m_lang.getlang(QStringLiteral("lang_operat_tip")), LogMode::Replace);
    QString error;
    // Built before the port is touched: a refused text is logged with its reason, nothing is sent
    // and busy() stays false.
    const auto frame = makecfgbuf(area, &error);
    if (!frame) {
        emit logged(m_lang.getlang(QStringLiteral("lang_unkonwn_error")) + error +
                        QLatin1Char(' ') + timeText(),
                    LogMode::Append);
        return;
    }
    // Logged ahead of send(), so the frame can be read in the log even when the port does not
    // open.
    emit logged(frameLogText(*frame, m_lang), LogMode::Append);
    send(portText, toByteArray(*frame), WriteAnswerSize,
         m_lang.getlang(QStringLiteral("lang_sendSetupCmd")));
}

void SerialExchange::send(const QString& portText, const QByteArray& command, int awaited,
                          const QString& sentText) {
    platform::SerialError error;
    // Set before the checks, as reportOpenError() and reportDevice() read it on every failure
    // below.
    m_device = platform::comPortDevice(m_comDevicePattern, comNumberOf(portText));
    const QString& device = m_device;
    if (device.isEmpty()) {
        error = {platform::SerialError::Kind::InvalidPort, platform::InvalidPortErrorNumber, {}};
        reportOpenError(error, portText);
        return;
    }
    // Returns without closing: the port may belong to a command whose answer is still awaited.
    if (m_port.isOpen()) {
        error = {platform::SerialError::Kind::PortInUse, platform::PortInUseErrorNumber, {}};
        reportOpenError(error, portText);
        return;
    }
    if (!m_port.open(device, &error)) {
        reportOpenError(error, portText);
        return;
    }
    if (!m_port.write(command, &error)) {
        // Left open, the port would make the next command end at the check for a port in use.
        m_port.close();
        reportOpenError(error, portText);
        return;
    }
    m_answer.clear();
    m_awaited = awaited;
    emit logged(sentText, LogMode::Append);
    // Covers the whole answer, as it is not restarted when bytes arrive.
    m_timeout.start();
}

// Logs one line by the kind of failure, then lets reportDevice() add what is known of the device.
// COM 0 has no device, so it gets the first line alone.
void SerialExchange::reportOpenError(const platform::SerialError& error, const QString& portText) {
    QString line;
    switch (error.kind) {
    case platform::SerialError::Kind::InvalidPort:
        if (m_deviceNamedDirectly && !m_device.isEmpty()) {
            reportDevice(error); // there is no COM number to check
            return;
        }
        line = m_lang.getlang(QStringLiteral("lang_comInvalid")) + portText +
               m_lang.getlang(QStringLiteral("lang_comInvalid2"));
        break;
    case platform::SerialError::Kind::PortInUse:
        line = m_lang.getlang(QStringLiteral("lang_comInuse")) + portText +
               m_lang.getlang(QStringLiteral("lang_comInuse2"));
        break;
    case platform::SerialError::Kind::PermissionDenied: {
        QString group = platform::deviceGroup(m_device);
        if (group.isEmpty())
            group = QString::fromLatin1(platform::DefaultSerialGroup);
        // The text can tell the user which group may open the device; the default group stands in
        // when none is found.
        line = withArgs(m_lang.getlang(QStringLiteral("lang_comNoPermission")), {m_device, group}) +
               QLatin1Char(' ');
        break;
    }
    default:
        line = m_lang.getlang(QStringLiteral("lang_unkonwn_error")) +
               QString::number(error.number) + QLatin1Char(' ') + error.text + QLatin1Char(' ');
        break;
    }
    emit logged(line + timeText(), LogMode::Append);
    if (!m_device.isEmpty())
        reportDevice(error);
}

void SerialExchange::reportDevice(const platform::SerialError& error) {
    const auto line = [this](const char* key, const QStringList& args) {
        emit logged(withArgs(m_lang.getlang(QString::fromLatin1(key)), args), LogMode::Append);
    };
    switch (error.kind) {
    case platform::SerialError::Kind::PermissionDenied:
        return; // its line names the device
    case platform::SerialError::Kind::InvalidPort: {
        // The devices listed are those in the folder of the one tried: for /dev/ttyS2, those in
        // /dev.
        line("lang_comNoDevice", {m_device});
        const QStringList present =
            platform::presentSerialDevices(QFileInfo(m_device).absolutePath());
        if (present.isEmpty())
            line("lang_comNoDevices", {});
        else
            line("lang_comDevicesPresent", {present.join(QStringLiteral(", "))});
        if (m_deviceNamedDirectly)
            return;
        // The values are the pattern, the device it gives for COM 1 and a literal "%1" for the
        // text to show. With "/dev/ttyS%1" the second is /dev/ttyS0. withArgs() works in one pass,
        // so the inserted "%1" is not replaced again.
        line("lang_comDeviceSetting",
             {m_comDevicePattern, platform::comPortDevice(m_comDevicePattern, 1),
              QStringLiteral("%1")});
        return;
    }
    default:
        line("lang_comDeviceTried", {m_device});
        return;
    }
}

// The answer is collected until it is complete, as the bytes may arrive a few at a time
// with pauses between them; only the time-out ends the wait early.
void SerialExchange::onData() {
    // Bytes that come when nothing is awaited are read and dropped, so they cannot end up at the
    // front of a later answer.
    if (!m_timeout.isActive()) {
        m_port.readAll();
        return;
    }
    m_answer += m_port.readAll();
    if (!m_answer.isEmpty() && m_answer.size() >= completeSize())
        finishAnswer();
}

// The first byte outranks the awaited length: an "E" in reply to a 32-byte read is complete at 2
// bytes. "K" has no length of its own, so it ends a write at once but a read keeps waiting.
int SerialExchange::completeSize() const {
    if (m_answer.startsWith(ErrorByte))
        return ErrorAnswerSize;
    if (m_answer.startsWith(VersionByte))
        return VersionAnswerSize;
    return m_awaited;
}

// The answer is copied and the member cleared before signals go out. The port is still open during
// them, so a directly connected slot that starts a new command is told the port is in use.
void SerialExchange::finishAnswer() {
    m_timeout.stop();
    const QByteArray answer = m_answer;
    m_answer.clear();
    handleAnswer(answer);
    m_port.close();
}

void SerialExchange::handleAnswer(const QByteArray& answer) {
    const auto line = [this](const char* key) {
        emit logged(m_lang.getlang(QString::fromLatin1(key)), LogMode::Append);
    };
    // Needs at least one byte; onData() and onTimeout() both make sure of it.
    const char first = answer.at(0);
    if (first == AckByte) {
        line("lang_receiveAck");
    } else if (first == static_cast<char>(FrameHead)) {
        // A write awaits one byte, so a lone head byte can get here; 0 then stands in for the
        // second byte.
        const quint8 code = answer.size() > 1 ? static_cast<quint8>(answer[1]) : 0;
        if (code != ConfigAnswerCode && code != ConfigAnswerCodeAlt) {
            line("lang_comTryAgain");
        } else if (frameAccepted(answer)) {
            emit recordReceived(answer);
            line("lang_readfromCOMok");
        } else {
            line("lang_readfromCOMerror");
        }
    } else if (first == ErrorByte) {
        // Exactly two bytes carry a checksum. A lone "E" at the time-out, or more bytes arriving
        // with it, gives the general error.
        if (answer.size() == ErrorAnswerSize)
            emit logged(m_lang.getlang(QStringLiteral("lang_sumError")) +
                            hexstr(static_cast<quint8>(answer[1]), 2),
                        LogMode::Append);
        else
            line("lang_commError");
    } else if (first == VersionByte) {
        // Latin-1 maps each byte to one character, so a version cut short by the time-out is shown
        // as far as it came.
        const QString version = QString::fromLatin1(answer);
        line("lang_comReadVer");
        emit versionReceived(version);
        emit logged(version, LogMode::Append);
    } else {
        emit logged(m_lang.getlang(QStringLiteral("lang_receiveUnkown")) + hexBytes(answer),
                    LogMode::Append);
    }
}

void SerialExchange::onFailed(const platform::SerialError& error) {
    // The first failure stops the timer, so repeats of it are not logged again.
    if (!m_timeout.isActive())
        return;
    m_timeout.stop();
    m_port.close();
    reportOpenError(error, QString());
}

void SerialExchange::onTimeout() {
    // A started "E" or "V" answer is still evaluated; 20 of the 32 bytes of a configuration are
    // dropped and logged as a time-out.
    if (knownByFirstByte(m_answer)) {
        finishAnswer();
        return;
    }
    m_answer.clear();
    emit logged(m_lang.getlang(QStringLiteral("lang_comport_timeout")), LogMode::Append);
    m_port.close();
}

void SerialExchange::closePort() {
    m_timeout.stop();
    m_answer.clear();
    m_port.close();
}

} // namespace modsetup
