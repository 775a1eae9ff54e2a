// What the server keeps of the blocks it received, besides its display box: a record of
// everything since the start or the last clear (in a temporary file, for "Save..."), and
// an optional log file that each block is appended to as it arrives.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTemporaryFile>

namespace tcptool {

// "15:59:29.123 ": local time to the millisecond, to start a line with.
QString timeStamp(const QDateTime& time);
// "[2026-12-20 15:59:29.123] 2: 127.0.0.1: 50123: 5 B" CR LF, the bytes as they came, CR LF.
QByteArray readableRecord(const QDateTime& time, const QString& label, const QByteArray& data);

class ReceiveRecord {
public:
    // Beyond this the record stops growing (the log file does not).
    static constexpr qint64 Limit = qint64{256} << 20;

    explicit ReceiveRecord(qint64 limit = Limit);

    enum class Added { Kept, Full, BecameFull };
    Added add(const QDateTime& time, const QString& label, const QByteArray& data);
    void clear();
    qint64 size() const { return m_size; }
    qint64 limit() const { return m_limit; }
    // Writes the record to path, replacing what was there; on failure the reason.
    bool saveTo(const QString& path, QString* error) const;

private:
    qint64 m_limit;
    qint64 m_size = 0;
    bool m_full = false;
    mutable QTemporaryFile m_file;
};

class LogFile {
public:
    // Appends to the file, keeping what it held. raw: only the bytes received.
    bool open(const QString& path, bool raw, QString* error);
    void close() { m_file.close(); }
    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }
    bool append(const QDateTime& time, const QString& label, const QByteArray& data,
                QString* error);

private:
    QFile m_file;
    bool m_raw = false;
};

} // namespace tcptool
