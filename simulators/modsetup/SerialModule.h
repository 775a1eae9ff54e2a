// A single-port module held in its configuration state, on the far end of a
// pseudo-terminal pair: the program opens slaveName() as its COM port.
#pragma once

#include "ConfigRecord.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QSocketNotifier;

namespace sim {

class SerialModule : public QObject {
    Q_OBJECT
public:
    explicit SerialModule(const modsetup::ConfigRecord& record, QByteArray version = "V413",
                          QObject* parent = nullptr);
    ~SerialModule() override;

    // Opens the pseudo-terminal pair; false, with the reason, when the system refuses.
    bool open(QString* error = nullptr);
    QString slaveName() const { return m_slaveName; }
    // The device vanishes: both ends are closed.
    void hangUp();

    const modsetup::ConfigRecord& record() const { return m_record; }

    // Where the configuration answer carries its checksum.
    enum class ChecksumPlace { Byte30, Byte31, Wrong };
    void setChecksumPlace(ChecksumPlace place) { m_checksumPlace = place; }
    // Test hooks: answer nothing; answer the next command with these bytes instead.
    void setSilent(bool silent) { m_silent = silent; }
    void setNextAnswer(const QByteArray& bytes) { m_nextAnswer = bytes; }
    // Answers go out one byte at a time with a short pause, as a slow line delivers them.
    void setByteByByte(bool on) { m_byteByByte = on; }

signals:
    void commandReceived(const QByteArray& command);

private:
    void onReadable();
    void handleInput();
    void answer(const QByteArray& bytes);
    void sendNextByte();
    void writeToLine(const QByteArray& bytes);
    QByteArray configAnswer() const;

    modsetup::ConfigRecord m_record;
    QByteArray m_version;
    int m_master = -1;
    int m_slaveHold = -1; // keeps the slave side alive between the program's opens
    QString m_slaveName;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_input;
    QByteArray m_pending;
    QTimer m_byteTimer;
    ChecksumPlace m_checksumPlace = ChecksumPlace::Byte30;
    bool m_silent = false;
    bool m_byteByByte = false;
    QByteArray m_nextAnswer;
};

} // namespace sim
