// The serial port on Qt SerialPort.
#include "SerialPort.h"

#include <QFileInfo>
#include <QSerialPort>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

SerialError otherError(const QSerialPort& port) {
    return {SerialError::Kind::Other, static_cast<int>(port.error()), port.errorString()};
}

// With the effective ids, as open() checks them.
bool accessible(const QString& device) {
#ifdef Q_OS_UNIX
    // Both rights are required because open() asks for ReadWrite, so a device this user may only
    // read counts as refused.
    return ::faccessat(AT_FDCWD, QFile::encodeName(device).constData(), R_OK | W_OK, AT_EACCESS) ==
           0;
#else
    Q_UNUSED(device);
    // With no check outside Unix, a PermissionError there is reported as PortInUse.
    return true;
#endif
}

// Qt reports a busy device and a device we may not use alike; the two are told apart here,
// since only the first is a port in use.
SerialError openError(const QSerialPort& port, const QString& device) {
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return {SerialError::Kind::InvalidPort, InvalidPortErrorNumber, port.errorString()};
    case QSerialPort::OpenError:
        return {SerialError::Kind::PortInUse, PortInUseErrorNumber, port.errorString()};
    case QSerialPort::PermissionError:
        // Example: a device this user may read and write, but which another program has locked,
        // gives PortInUse with 8005; one whose mode shuts the user out gives PermissionDenied with
        // Qt's own code as the number.
        if (accessible(device))
            return {SerialError::Kind::PortInUse, PortInUseErrorNumber, port.errorString()};
        return {SerialError::Kind::PermissionDenied, static_cast<int>(port.error()),
                port.errorString()};
    default:
        return otherError(port);
    }
}

class QtSerialPort final : public SerialPort {
public:
    QtSerialPort() {
        connect(&m_port, &QSerialPort::readyRead, this, &SerialPort::dataReceived);
        connect(&m_port, &QSerialPort::errorOccurred, this, &QtSerialPort::onError);
    }

    bool open(const QString& device, SerialError* error) override {
        if (m_port.isOpen())
            return fail(error, {SerialError::Kind::PortInUse, PortInUseErrorNumber,
                                QStringLiteral("the port is already open")});
        if (!QFileInfo::exists(device))
            return fail(error, {SerialError::Kind::InvalidPort, InvalidPortErrorNumber,
                                QStringLiteral("no such device")});
        m_port.setPortName(device);
        // Qt emits errorOccurred during opening and setup too; the flag keeps onError() from
        // closing the port and emitting failed() for an error that open() already returns to its
        // caller.
        m_opening = true;
        const bool opened = m_port.open(QIODevice::ReadWrite) && configure();
        m_opening = false;
        if (!opened) {
            // Read before close(), which resets the port's error string. The close is also needed
            // when the port opened but refused a setting.
            const SerialError reason = openError(m_port, device);
            m_port.close();
            return fail(error, reason);
        }
        m_port.clear(); // bytes left over from an earlier exchange are not this answer
        return true;
    }

    void close() override {
        if (m_port.isOpen())
            m_port.close();
    }

    bool isOpen() const override { return m_port.isOpen(); }

    bool write(const QByteArray& data, SerialError* error) override {
        // Qt buffers the bytes, so true means they were accepted, not that they have left the
        // port.
        if (m_port.write(data) == data.size())
            return true;
        return fail(error, otherError(m_port));
    }

    QByteArray readAll() override { return m_port.readAll(); }

private:
    // Stops at the first setting the port refuses, so the error openError() then reads is the one
    // for that setting.
    bool configure() {
        return m_port.setBaudRate(QSerialPort::Baud9600) &&
               m_port.setDataBits(QSerialPort::Data8) && m_port.setParity(QSerialPort::NoParity) &&
               m_port.setStopBits(QSerialPort::OneStop) &&
               m_port.setFlowControl(QSerialPort::NoFlowControl);
    }

    static bool fail(SerialError* error, const SerialError& reason) {
        if (error)
            *error = reason;
        return false;
    }

    void onError(QSerialPort::SerialPortError code) {
        if (m_opening || code == QSerialPort::NoError || code == QSerialPort::TimeoutError ||
            !m_port.isOpen())
            return;
        // The reason is copied before close() resets the text, and the port is closed before the
        // signal, so a directly connected handler finds isOpen() false.
        const SerialError reason = otherError(m_port);
        m_port.close();
        emit failed(reason);
    }

    QSerialPort m_port;
    bool m_opening = false;
};

} // namespace

std::unique_ptr<SerialPort> createSerialPort() {
    return std::make_unique<QtSerialPort>();
}

QString comPortDevice(const QString& pattern, int comNumber) {
    if (comNumber < 1)
        return {};
#ifdef Q_OS_WIN
    Q_UNUSED(pattern);
    return QStringLiteral("COM%1").arg(comNumber);
#else
    // replace() edits in place, hence the copy. A pattern without "%1" comes back unchanged,
    // whatever the COM number.
    return QString(pattern).replace(QStringLiteral("%1"), QString::number(comNumber - 1));
#endif
}

} // namespace platform
