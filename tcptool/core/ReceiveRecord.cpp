/*
 * Keeps received data as time-stamped records in a file up to a limit, copies that file to a
 * chosen path, and appends records or raw bytes to a log. add() accepts records until the first
 * refusal and then stays full until clear(). startSave() fixes the size to copy, and the caller
 * repeats step() until it returns false; saveTo() does this in one go.
 */
#include "ReceiveRecord.h"

#include <algorithm>

namespace tcptool {
namespace {

QByteArray recordHeader(const QDateTime& time, const QString& label, qsizetype size) {
    return (time.toString(QStringLiteral("[yyyy-MM-dd HH:mm:ss.zzz] ")) + label +
            QStringLiteral("%1 B\r\n").arg(size))
        .toUtf8();
}

// Written in pieces, so the received bytes are not copied into one record first.
bool writeRecord(QFileDevice& file, const QDateTime& time, const QString& label,
                 const QByteArray& data) {
    const QByteArray header = recordHeader(time, label, data.size());
    return file.write(header) == header.size() && file.write(data) == data.size() &&
           file.write("\r\n", 2) == 2 && file.flush();
}

} // namespace

QString timeStamp(const QDateTime& time) {
    return time.toString(QStringLiteral("HH:mm:ss.zzz "));
}

QByteArray readableRecord(const QDateTime& time, const QString& label, const QByteArray& data) {
    QByteArray record = recordHeader(time, label, data.size());
    record += data;
    record += "\r\n";
    return record;
}

ReceiveRecord::ReceiveRecord(qint64 limit) : m_limit(limit) {
    m_file.open();
}

ReceiveRecord::Added ReceiveRecord::add(const QDateTime& time, const QString& label,
                                        const QByteArray& data) {
    if (m_full)
        return Added::Full;
    if (m_size + data.size() > m_limit || !m_file.isOpen() ||
        !writeRecord(m_file, time, label, data)) {
        // BecameFull is returned once, Full from then on. m_size still marks the end of the last
        // complete record, so a save leaves out a record that was only partly written.
        m_full = true;
        return Added::BecameFull;
    }
    m_size = m_file.pos();
    return Added::Kept;
}

void ReceiveRecord::clear() {
    m_file.resize(0);
    // Resizing does not move the write position; without the seek the next record would start
    // behind a gap.
    m_file.seek(0);
    m_size = 0;
    m_full = false;
}

std::unique_ptr<RecordCopy> ReceiveRecord::startSave(const QString& path) const {
    // The copy opens the file by name on its own, so buffered bytes have to be written out first.
    m_file.flush();
    return std::make_unique<RecordCopy>(m_file.fileName(), m_size, path);
}

bool ReceiveRecord::saveTo(const QString& path, QString* error) const {
    const auto copy = startSave(path);
    while (copy->step()) {
    }
    if (error)
        *error = copy->error();
    return copy->succeeded();
}

RecordCopy::RecordCopy(const QString& source, qint64 size, const QString& target)
    : m_source(source), m_targetPath(target),
      m_target(std::make_unique<platform::FileReplacement>(target)), m_size(size) {
    // A failed open marks the copy as finished, so the first step() returns false and error()
    // holds the reason.
    if (!m_source.open(QIODevice::ReadOnly))
        fail(m_source.errorString());
}

bool RecordCopy::step() {
    if (m_finished)
        return false;
    if (m_copied < m_size) {
        const QByteArray piece = m_source.read(std::min(Piece, m_size - m_copied));
        // An empty read before m_size is reached means the source failed or is too short.
        if (piece.isEmpty())
            return fail(m_source.errorString());
        if (const auto failure = m_target->write(piece))
            return fail(failure->reason);
        m_copied += piece.size();
        return true;
    }
    // The commit takes a step of its own after the last piece. An empty record comes here at once
    // and gives an empty file. Success also returns false, so callers have to ask succeeded().
    if (const auto failure = m_target->commit())
        return fail(failure->reason);
    m_target.reset();
    m_finished = m_succeeded = true;
    return false;
}

bool RecordCopy::fail(const QString& error) {
    m_finished = true;
    m_error = error;
    m_target.reset(); // drops the unfinished file
    return false;
}

bool LogFile::open(const QString& path, bool raw, QString* error) {
    m_raw = raw;
    const auto failure = m_file.open(path);
    if (failure && error)
        *error = failure->reason;
    return !failure;
}

bool LogFile::append(const QDateTime& time, const QString& label, const QByteArray& data,
                     QString* error) {
    const auto failure =
        m_raw ? m_file.append({data})
              : m_file.append({recordHeader(time, label, data.size()), data, "\r\n"});
    if (!failure)
        return true;
    if (error)
        *error = failure->reason;
    // After a failed write the log is closed, so the caller has to open it again to go on logging.
    m_file.close();
    return false;
}

} // namespace tcptool
