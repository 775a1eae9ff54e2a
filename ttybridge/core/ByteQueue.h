// Bytes waiting to be written: appended at the back, taken from the front without moving
// the rest each time.
#pragma once

#include <QByteArray>

namespace ttybridge {

class ByteQueue {
public:
    qsizetype size() const { return m_bytes.size() - m_head; }
    bool isEmpty() const { return size() == 0; }
    const char* data() const { return m_bytes.constData() + m_head; }

    void append(const char* bytes, qsizetype count) { m_bytes.append(bytes, count); }
    void append(const QByteArray& bytes) { m_bytes.append(bytes); }
    void prepend(const QByteArray& bytes) {
        QByteArray joined = bytes;
        joined.append(data(), size());
        m_bytes = joined;
        m_head = 0;
    }
    QByteArray front(qsizetype count) const { return QByteArray(data(), qMin(count, size())); }
    void drop(qsizetype count) {
        m_head += qMin(count, size());
        if (m_head == m_bytes.size()) {
            m_bytes.resize(0); // keeps the capacity for the next bytes
            m_head = 0;
        } else if (m_head > 65536 && m_head > m_bytes.size() / 2) {
            m_bytes.remove(0, m_head);
            m_head = 0;
        }
    }
    // Keeps the first count bytes; returns how many went.
    qsizetype truncate(qsizetype count) {
        const qsizetype cut = qMax<qsizetype>(0, size() - count);
        m_bytes.chop(cut);
        return cut;
    }
    void clear() {
        m_bytes.clear();
        m_head = 0;
    }

private:
    QByteArray m_bytes;
    qsizetype m_head = 0;
};

} // namespace ttybridge
