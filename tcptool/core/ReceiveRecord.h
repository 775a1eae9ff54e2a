// What the server keeps of the blocks it received, besides its display box: a record of
// everything since the start or the last clear (in a temporary file, for "Save..."), and
// an optional log file that each block is appended to as it arrives.
#pragma once

#include "SafeFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTemporaryFile>

#include <memory>

namespace tcptool {

// "15:59:29.123 ": local time to the millisecond, to start a line with.
QString timeStamp(const QDateTime& time);
// "[2026-12-20 15:59:29.123] 2: 127.0.0.1: 50123: 5 B" CR LF, the bytes as they came, CR LF.
QByteArray readableRecord(const QDateTime& time, const QString& label, const QByteArray& data);

// Copies the first bytes of a file to another, a piece at a time, so that saving a large
// record never holds the window for long. The target is replaced only when all went well
// (a full disk leaves it as it was).
class RecordCopy {
public:
    static constexpr qint64 Piece = qint64{4} << 20;

    RecordCopy(const QString& source, qint64 size, const QString& target);

    // Copies one piece; false once finished, well or not.
    bool step();
    bool succeeded() const { return m_succeeded; }
    QString error() const { return m_error; }
    qint64 size() const { return m_size; }
    int percent() const { return m_size > 0 ? static_cast<int>(100 * m_copied / m_size) : 100; }
    QString target() const { return m_targetPath; }

private:
    // Ends the copy, keeping what the target held; returns false for step().
    bool fail(const QString& error);

    QFile m_source;
    QString m_targetPath;
    std::unique_ptr<platform::FileReplacement> m_target; // none once finished
    qint64 m_size;
    qint64 m_copied = 0;
    bool m_finished = false;
    bool m_succeeded = false;
    QString m_error;
};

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
    // Writes the record as it is now to path, replacing what was there, as steps of the
    // copy returned.
    std::unique_ptr<RecordCopy> startSave(const QString& path) const;
    // All steps at once; on failure the reason.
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
    QString path() const { return m_file.path(); }
    // Each block whole or not at all: a failed one is cut back off, and the file closed.
    bool append(const QDateTime& time, const QString& label, const QByteArray& data,
                QString* error);

private:
    platform::AppendingFile m_file;
    bool m_raw = false;
};

} // namespace tcptool
