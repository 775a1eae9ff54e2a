// Test helper: a small tmpfs mounted on a folder, in a mount namespace private to the
// calling thread (so nothing outlives the test), that fill() makes full. Needs root (or
// mount rights); ok() says whether the mount worked, whyNot() why it did not.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

class FullDisk {
public:
    explicit FullDisk(const QString& path, int kibibytes = 64) : m_path(path) {
        const QByteArray native = QFile::encodeName(path);
        const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k";
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", native.constData(), "tmpfs", 0, options.constData()) != 0) {
            m_whyNot = QStringLiteral("cannot mount a small tmpfs here (%1); run the tests as "
                                      "root with mount rights to check full disks")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~FullDisk() {
        if (m_mounted)
            umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool ok() const { return m_mounted; }
    const QString& whyNot() const { return m_whyNot; }
    // Mounting should work where the tests run as root under CI: a failure is then one.
    static bool mustWork() { return geteuid() == 0 && qgetenv("CI") == "true"; }

    // Fills every free byte with the file "filler"; true once a write failed with ENOSPC.
    bool fill() const {
        const QByteArray name = QFile::encodeName(QDir(m_path).filePath(QStringLiteral("filler")));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'x');
        bool full = false;
        // Bounded: the file system holds a few hundred kibibytes at most.
        for (int i = 0; i < 100000 && !full; ++i)
            full = ::write(fd, block.constData(), size_t(block.size())) < 0 && errno == ENOSPC;
        // The last partial block too, so that not a single byte fits.
        for (int i = 0; i < 4096 && full && ::write(fd, "x", 1) == 1; ++i) {
        }
        ::close(fd);
        return full;
    }

private:
    QString m_path;
    QString m_whyNot;
    bool m_mounted = false;
};

// Skips the calling test function when the disk could not be mounted (fails under CI).
#define QRV_REQUIRE_MOUNTED(disk)                                                                  \
    do {                                                                                           \
        if (!(disk).ok()) {                                                                        \
            if (FullDisk::mustWork())                                                              \
                QFAIL(qPrintable((disk).whyNot()));                                                \
            QSKIP(qPrintable((disk).whyNot()));                                                    \
        }                                                                                          \
    } while (false)
