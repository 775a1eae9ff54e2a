// The serial seam of the suite: one small port interface with a Qt SerialPort
// implementation, and the mapping of a COM port number to a device.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace platform {

struct SerialError {
    enum class Kind {
        None,
        InvalidPort,      // no such device
        PortInUse,        // already open, here or by another program
        PermissionDenied, // the device exists, but this user may not open it
        Other,
    };
    Kind kind = Kind::None;
    int number = 0; // the error number the log shows
    QString text;
};

inline constexpr int InvalidPortErrorNumber = 8002;
inline constexpr int PortInUseErrorNumber = 8005;

// One serial port, opened at 9600 baud, 8 data bits, no parity, 1 stop bit, no flow
// control, bytes passed as they are. Signals arrive on the owning thread.
class SerialPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SerialPort() override = default;

    virtual bool open(const QString& device, SerialError* error = nullptr) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool write(const QByteArray& data, SerialError* error = nullptr) = 0;
    // Every byte waiting.
    virtual QByteArray readAll() = 0;

signals:
    void dataReceived();
    // The open port failed (device removed, I/O error); the port is closed by then.
    void failed(const platform::SerialError& error);
};

std::unique_ptr<SerialPort> createSerialPort();

// The device of COM port comNumber (1, 2, ...): on Windows "COMn"; elsewhere pattern with
// every "%1" replaced by comNumber - 1 ("/dev/ttyS%1": COM1 is /dev/ttyS0). Empty for a
// number below 1.
QString comPortDevice(const QString& pattern, int comNumber);

} // namespace platform
