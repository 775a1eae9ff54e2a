/*
 * Lets the first copy of a program hold a Unix socket through which later copies ask it to come
 * forward. claim() runs first: it tries to connect to the socket path, and the result decides
 * whether this copy should end or binds the path itself. The bound socket queues connections at
 * once, so requests that arrive before listen() attaches its notifier wait in the backlog. After
 * that each accepted connection gets its own Connection object, which reads the request, runs the
 * callback, answers and deletes itself.
 */
#include "SingleInstance.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr char RaiseRequest[] = "raise\n";
constexpr char RaiseAnswer[] = "ok\n";
constexpr int AnswerTimeoutMs = 3000;

// A folder only this user can enter: owned by us, no rights for group or others.
bool isPrivateFolder(const QByteArray& path) {
    struct stat info {};
    // lstat does not follow links, so a symbolic link to a private folder is refused as well.
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

std::optional<sockaddr_un> socketAddress(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    // A path that fills sun_path exactly is refused too, which leaves room for the terminating
    // zero that the zeroed structure supplies.
    if (encoded.isEmpty() || std::size_t(encoded.size()) >= sizeof(address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, encoded.constData(), std::size_t(encoded.size()));
    return address;
}

int newSocket() {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

bool waitFor(int fd, short events, int timeoutMs) {
    pollfd entry{fd, events, 0};
    int ready = 0;
    do
        ready = ::poll(&entry, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    // A hang-up also counts as ready; the recv that follows then reports it.
    return ready > 0;
}

// One request of a later copy, read when it arrives so the window's thread never waits.
class Connection : public QObject {
public:
    // Takes ownership of fd, which the destructor closes.
    Connection(int fd, std::function<void()> raise, QObject* parent)
        : QObject(parent), m_fd(fd), m_raise(std::move(raise)),
          m_notifier(new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this)) {
        connect(m_notifier, &QSocketNotifier::activated, this, &Connection::read);
    }
    ~Connection() override { ::close(m_fd); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

private:
    void read() {
        char buffer[64];
        const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (got > 0)
            m_request.append(buffer, got);
        // A stream may deliver the request in pieces: "rai" is 3 bytes and waits, and a following
        // "se\n" completes the match. An end of stream, or 7 or more bytes that do not match,
        // drops the connection without an answer.
        if (m_request.startsWith(RaiseRequest)) {
            // Raised before answering, so the later copy hears "ok" only after the callback has
            // returned.
            if (m_raise)
                m_raise();
            (void)::send(m_fd, RaiseAnswer, sizeof RaiseAnswer - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        } else if (got > 0 && m_request.size() < qsizetype(sizeof RaiseRequest)) {
            return; // the rest of the request is still on its way
        }
        // Switched off first, as a closed peer keeps the socket readable; deletion is deferred
        // because this runs inside the notifier's own signal.
        m_notifier->setEnabled(false);
        deleteLater();
    }

    int m_fd;
    std::function<void()> m_raise;
    QSocketNotifier* m_notifier;
    QByteArray m_request;
};

} // namespace

SingleInstance::SingleInstance(const QString& programName, const QString& socketPath)
    : m_programName(programName),
      m_socketPath(socketPath.isEmpty() ? perUserSocketPath(programName) : socketPath) {}

SingleInstance::~SingleInstance() {
    // Only the copy that bound the socket removes its path; a later copy that was answered must
    // leave the running copy's socket in place.
    if (m_listenFd < 0)
        return;
    ::close(m_listenFd);
    ::unlink(QFile::encodeName(m_socketPath).constData());
}

QString SingleInstance::perUserSocketPath(const QString& programName) {
    const QString name = QStringLiteral("qrv-%1.socket").arg(programName);
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && runtime.startsWith('/') && isPrivateFolder(runtime))
        return QDir(QFile::decodeName(runtime)).filePath(name);
    // User 1000 and program "devcfg" give /tmp/qrv-1000/qrv-devcfg.socket. An existing folder is
    // accepted here, but must still pass the ownership and rights check below.
    const QByteArray fallback = QByteArray("/tmp/qrv-") + QByteArray::number(::getuid());
    if (::mkdir(fallback.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(fallback) ? QDir(QFile::decodeName(fallback)).filePath(name) : QString();
}

SingleInstance::Asked SingleInstance::askRunningCopy() const {
    const std::optional<sockaddr_un> address = socketAddress(m_socketPath);
    const int fd = newSocket();
    if (!address || fd < 0) {
        if (fd >= 0)
            ::close(fd);
        return Asked::NobodyThere;
    }
    Asked outcome = Asked::NobodyThere;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) {
        // From here on somebody holds the socket, so any failure means NoAnswer; NobodyThere would
        // let claim() unlink a live copy's path.
        outcome = Asked::NoAnswer;
        // One byte more than is received and zeroed, so strcmp always finds a terminator.
        char answer[sizeof RaiseAnswer] = {};
        if (::send(fd, RaiseRequest, sizeof RaiseRequest - 1, MSG_NOSIGNAL) > 0 &&
            waitFor(fd, POLLIN, AnswerTimeoutMs) &&
            ::recv(fd, answer, sizeof answer - 1, 0) == ssize_t(sizeof RaiseAnswer - 1) &&
            std::strcmp(answer, RaiseAnswer) == 0)
            outcome = Asked::Answered;
    }
    ::close(fd);
    return outcome;
}

bool SingleInstance::bindSocket() {
    const std::optional<sockaddr_un> address = socketAddress(m_socketPath);
    const int fd = newSocket();
    if (!address || fd < 0) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        ::listen(fd, 4) != 0) {
        ::close(fd);
        return false;
    }
    // Kept only once bind and listen have both succeeded; a value of 0 or more marks this copy as
    // the holder for listen() and the destructor.
    m_listenFd = fd;
    return true;
}

std::optional<int> SingleInstance::claim() {
    if (m_socketPath.isEmpty())
        return std::nullopt; // no safe place: every copy runs on its own
    // Two copies started at once take turns, so one binds and the other finds it.
    const int lock = ::open(QFile::encodeName(m_socketPath + QStringLiteral(".lock")).constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    // Held until the close below, after bindSocket, so a waiting copy connects to a socket that is
    // already listening. If the lock file cannot be opened, the claim goes ahead without it.
    if (lock >= 0)
        ::flock(lock, LOCK_EX);
    std::optional<int> outcome;
    switch (askRunningCopy()) {
    case Asked::Answered:
        outcome = 0;
        break;
    case Asked::NoAnswer:
        std::fprintf(stderr,
                     "%s: another copy is running but did not come to the front (%s); "
                     "close it or end it before starting a new one\n",
                     qPrintable(m_programName), qPrintable(m_socketPath));
        outcome = 1;
        break;
    case Asked::NobodyThere:
        // Left behind by a copy that ended without cleaning up.
        ::unlink(QFile::encodeName(m_socketPath).constData());
        bindSocket();
        break;
    }
    if (lock >= 0)
        ::close(lock);
    return outcome;
}

void SingleInstance::listen(std::function<void()> raise) {
    // Stored even without a socket; a repeated call replaces the callback for later connections
    // but keeps the one notifier.
    m_raise = std::move(raise);
    if (m_listenFd < 0 || m_notifier)
        return;
    m_notifier = new QSocketNotifier(qintptr(m_listenFd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::acceptRequest);
}

void SingleInstance::acceptRequest() {
    // Non-blocking, so a silent client cannot stall the window's thread.
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0)
        new Connection(fd, m_raise, this);
}

void bringToFront(QWidget* window) {
    if (!window)
        return;
    // Clears only the minimised flag, so a maximised window stays maximised.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace platform
