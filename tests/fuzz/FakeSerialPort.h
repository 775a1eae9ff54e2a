// A serial port without a device: what the module "sends" is queued by the target and
// handed out on the next read, and whatever the program writes is dropped.
#pragma once

#include <SerialPort.h>

namespace fuzz {

class FakeSerialPort final : public platform::SerialPort {
public:
    bool open(const QString&, platform::SerialError* = nullptr) override {
        opened = true;
        return true;
    }
    void close() override { opened = false; }
    bool isOpen() const override { return opened; }
    bool write(const QByteArray&, platform::SerialError* = nullptr) override { return opened; }
    QByteArray readAll() override { return std::exchange(waiting, {}); }

    // Bytes arriving from the module, announced as the real port announces them.
    void arrive(const QByteArray& bytes) {
        waiting += bytes;
        emit dataReceived();
    }
    void fail(const platform::SerialError& error) {
        opened = false;
        emit failed(error);
    }

private:
    QByteArray waiting;
    bool opened = false;
};

} // namespace fuzz
