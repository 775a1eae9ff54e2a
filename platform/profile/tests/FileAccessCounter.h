// Test helper: what happens to one file of a folder as the kernel reports it (inotify):
// how often it is opened, how often a new file takes its name (created, or renamed onto
// it, as an atomic replace does) and how often it is written in place.
#pragma once

#include <QFile>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

class FileAccessCounter {
public:
    struct Counts {
        int opens = 0;
        int replacements = 0;
        int writesInPlace = 0;
    };

    FileAccessCounter(const QString& folder, const QString& fileName)
        : m_name(QFile::encodeName(fileName)), m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // Closes are watched but not counted: the kernel folds an event into an identical
        // one queued right before it, and a close between two opens keeps them apart.
        const quint32 events = IN_OPEN | IN_CLOSE | IN_CREATE | IN_MOVED_TO | IN_MODIFY;
        m_ok = m_fd >= 0 &&
               inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), events) >= 0;
    }
    ~FileAccessCounter() {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileAccessCounter(const FileAccessCounter&) = delete;
    FileAccessCounter& operator=(const FileAccessCounter&) = delete;

    // False when the folder cannot be watched (the test should skip then).
    bool ok() const { return m_ok; }

    // What happened since the last call. The kernel queues an event before the call that
    // caused it returns, so nothing done before this call is missed.
    Counts take() {
        Counts counts;
        alignas(inotify_event) char buffer[16 * 1024];
        ssize_t size = 0;
        while ((size = read(m_fd, buffer, sizeof buffer)) > 0) {
            for (const char* at = buffer; at < buffer + size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && m_name == event->name)
                    count(event->mask, counts);
                at += sizeof(inotify_event) + event->len;
            }
        }
        return counts;
    }

private:
    static void count(quint32 mask, Counts& counts) {
        if (mask & IN_OPEN)
            ++counts.opens;
        if (mask & (IN_CREATE | IN_MOVED_TO))
            ++counts.replacements;
        if (mask & IN_MODIFY)
            ++counts.writesInPlace;
    }

    QByteArray m_name;
    int m_fd = -1;
    bool m_ok = false;
};
