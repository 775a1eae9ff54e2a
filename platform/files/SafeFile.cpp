/*
 * Writes and reads whole files so that a failure leaves the old content in place. A replacement
 * goes through TemporaryBeside: write, then finish, then a rename over the target (or a link, when
 * an existing file must win), then a sync of the folder. Appends go straight to the open file and
 * are cut back to the old length on failure. The helpers report through errno, so it has to be
 * read before another system call can change it; it then becomes a FileFailure. The injected fault
 * is shared by the whole process and is checked at the write and sync steps.
 */
#include "SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace platform {

namespace {

// 0 means that no fault is set; faultStep counts only while this is something else.
std::atomic<int> faultError{0};
std::atomic<FaultStep> faultStep{FaultStep::Write};

FileFailure systemFailure(const QString& path, int errorNumber) {
    return {path, errorNumber, QString::fromLocal8Bit(std::strerror(errorNumber))};
}

// Sets errno just as the failed system call would, so callers handle an injected fault and a real
// one on the same path.
bool faultAt(FaultStep step) {
    const int error = faultError.load();
    if (error == 0 || faultStep.load() != step)
        return false;
    errno = error;
    return true;
}

// All of parts, one after another, with one system call when the system takes them whole;
// false with errno set otherwise.
bool writeAll(int fd, std::initializer_list<QByteArrayView> parts) {
    QVarLengthArray<iovec, 4> pieces;
    // Empty parts are left out, so each remaining piece has bytes to write. When all parts are
    // empty the loop below does not run and the result is success.
    for (const QByteArrayView part : parts)
        if (!part.isEmpty())
            pieces.append({const_cast<char*>(part.constData()), static_cast<size_t>(part.size())});
    iovec* next = pieces.data();
    iovec* const end = next + pieces.size();
    while (next != end) {
        if (faultAt(FaultStep::Write))
            return false;
        const ssize_t written = ::writev(fd, next, static_cast<int>(end - next));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // Writing nothing is not an error to the system and leaves errno as it was; EIO gives
            // the caller an error number to report.
            if (written == 0)
                errno = EIO;
            return false;
        }
        // Moves past what was written, which may end inside a piece. With pieces of 4 and 8 bytes
        // and 6 written, the first is used up, the second starts 2 bytes further on with 6 left,
        // and the next writev sends those 6.
        for (size_t left = static_cast<size_t>(written); left > 0;) {
            const size_t taken = std::min(left, next->iov_len);
            next->iov_base = static_cast<char*>(next->iov_base) + taken;
            next->iov_len -= taken;
            left -= taken;
            if (next->iov_len == 0)
                ++next;
        }
    }
    return true;
}

bool syncToDisk(int fd) {
    return !faultAt(FaultStep::Sync) && fsync(fd) == 0;
}

// The file a write lands in: a link's target, so that a linked settings file stays linked.
QString writeTarget(const QString& path) {
    const QFileInfo info(path);
    // A link whose target does not exist has no canonical path, so path itself is used and the new
    // file takes the link's place.
    if (info.isSymLink() && info.exists())
        return info.canonicalFilePath();
    return path;
}

// The new name is on the disk only once its folder is.
void syncFolderOf(const QByteArray& nativePath) {
    // Nothing is reported from here: the callers have put the file in place already, and it stays
    // there whether or not the folder could be flushed.
    const QByteArray folder =
        QFile::encodeName(QFileInfo(QFile::decodeName(nativePath)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
}

} // namespace

// A temporary file beside target that bytes are written to, then flushed to the disk
// and closed.
class detail::TemporaryBeside {
public:
    TemporaryBeside(const QByteArray& target, mode_t mode) {
        // O_EXCL makes open refuse a name that is already taken; only then is another random name
        // tried, up to 100 times. Other errors, such as a missing folder, would not change with
        // the name and end the loop. The temporary file shares the target's folder because rename
        // and link work only within one file system.
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_name =
                target + ".tmp-" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
            m_fd = ::open(m_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        m_error = m_fd < 0 ? errno : 0;
    }
    ~TemporaryBeside() {
        if (m_fd >= 0)
            ::close(m_fd);
        // After createFileOnce has linked the file, this takes away only the temporary name; the
        // content lives on under the target's name.
        if (!m_name.isEmpty())
            unlink(m_name.constData());
    }
    TemporaryBeside(const TemporaryBeside&) = delete;
    TemporaryBeside& operator=(const TemporaryBeside&) = delete;

    // 0, or the error number of the first step that failed (now or before).
    int write(const QByteArray& bytes) {
        // The first error sticks: later writes are skipped and return the same number, and
        // finish() then refuses too.
        if (m_error == 0 && !writeAll(m_fd, {bytes}))
            m_error = errno;
        return m_error;
    }
    // Flushed to the disk with keepMode (when given) and closed; as write.
    int finish(std::optional<mode_t> keepMode) {
        if (m_error != 0)
            return m_error;
        // Done before the sync, so that the mode is flushed with the content. Unlike the mode
        // given to open, this one is not reduced by the umask.
        if (keepMode)
            fchmod(m_fd, *keepMode);
        // Kept before close, which can overwrite errno.
        const int error = syncToDisk(m_fd) ? 0 : errno;
        // Network file systems report some write errors only when the file is closed.
        const int closed = ::close(m_fd);
        // Cleared whatever close returned: the number may soon belong to another file, which the
        // destructor would then close.
        m_fd = -1;
        m_error = error != 0 ? error : (closed == 0 ? 0 : errno);
        return m_error;
    }
    int fill(const QByteArray& bytes, std::optional<mode_t> keepMode) {
        return write(bytes) != 0 ? m_error : finish(keepMode);
    }
    const QByteArray& name() const { return m_name; }
    // The file now lives on under its final name (or was not wanted): nothing to remove.
    void release() { m_name.clear(); }

private:
    QByteArray m_name;
    int m_fd = -1;
    int m_error = 0;
};

namespace {

using Temporary = detail::TemporaryBeside;

// The permission bits of an existing regular file, such as 0600 out of 0100600. With nullopt,
// commit() leaves the temporary file the mode it was created with.
std::optional<mode_t> modeOf(const QByteArray& nativePath) {
    struct stat info {};
    if (::stat(nativePath.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return info.st_mode & 07777;
}

// The file opened without blocking, when it is a regular one (its size in *size); -1
// and failure set otherwise.
int openRegular(const QString& path, int flags, FileFailure& failure, off_t* size) {
    const QByteArray native = QFile::encodeName(path);
    // Without O_NONBLOCK, opening a FIFO would wait for its other end. The type is then checked on
    // the open descriptor, not on the path, so the answer is about the file that will be used.
    // 0666 matters only when flags contain O_CREAT.
    const int fd = ::open(native.constData(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        failure = systemFailure(path, errno);
    } else if (!S_ISREG(info.st_mode)) {
        failure = FileFailure{path, 0, QStringLiteral("not a regular file")};
    } else {
        if (size)
            *size = info.st_size;
        return fd;
    }
    if (fd >= 0)
        ::close(fd);
    return -1;
}

} // namespace

QString FileFailure::text() const {
    return path + QStringLiteral(": ") + reason;
}

// The temporary file is made beside the resolved target, not beside a link to it. If that fails,
// the constructor says nothing; the first write() or commit() returns the error.
FileReplacement::FileReplacement(const QString& path, mode_t newFileMode)
    : m_path(path), m_target(QFile::encodeName(writeTarget(path))),
      m_temporary(std::make_unique<Temporary>(m_target, newFileMode)) {}

FileReplacement::~FileReplacement() = default;

std::optional<FileFailure> FileReplacement::write(const QByteArray& piece) {
    if (const int error = m_temporary->write(piece))
        return systemFailure(m_path, error);
    return std::nullopt;
}

std::optional<FileFailure> FileReplacement::commit() {
    // The old file's mode is read now rather than at construction, so a change made while the
    // pieces were being written is kept.
    if (const int error = m_temporary->finish(modeOf(m_target)))
        return systemFailure(m_path, error);
    if (::rename(m_temporary->name().constData(), m_target.constData()) != 0)
        return systemFailure(m_path, errno);
    // The rename has used up the temporary name, so the destructor must not unlink it.
    m_temporary->release();
    syncFolderOf(m_target);
    return std::nullopt;
}

std::optional<FileFailure> replaceFile(const QString& path, const QByteArray& bytes,
                                       mode_t newFileMode) {
    FileReplacement replacement(path, newFileMode);
    if (auto failure = replacement.write(bytes))
        return failure;
    return replacement.commit();
}

std::optional<FileFailure> createFileOnce(const QString& path, const QByteArray& bytes,
                                          mode_t mode) {
    const QByteArray target = QFile::encodeName(path);
    Temporary temporary(target, mode);
    // mode is given twice: open creates the file with no more rights than these, and the fchmod in
    // finish() restores what the umask took away.
    if (const int error = temporary.fill(bytes, mode))
        return systemFailure(path, error);
    // Unlike rename, link does not overwrite: it fails with EEXIST when the name is there, which
    // counts as success here.
    if (link(temporary.name().constData(), target.constData()) != 0 && errno != EEXIST)
        return systemFailure(path, errno);
    syncFolderOf(target);
    return std::nullopt;
}

std::optional<FileFailure> appendToFile(const QString& path, const QByteArray& bytes) {
    AppendingFile file;
    if (auto failure = file.open(path))
        return failure;
    return file.append({bytes}, true);
}

AppendingFile::~AppendingFile() {
    close();
}

std::optional<FileFailure> AppendingFile::open(const QString& path) {
    // Reopening drops the file held before, even if the new one cannot be opened.
    close();
    m_path = path;
    FileFailure failure;
    m_fd = openRegular(path, O_WRONLY | O_APPEND | O_CREAT, failure, nullptr);
    return isOpen() ? std::nullopt : std::optional(failure);
}

void AppendingFile::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

std::optional<FileFailure> AppendingFile::append(std::initializer_list<QByteArrayView> parts,
                                                 bool flushToDisk) {
    if (!isOpen())
        return systemFailure(m_path, EBADF);
    // The length to return to on failure. This relies on no other writer appending in the
    // meantime, since its bytes would be cut off too.
    const off_t oldEnd = lseek(m_fd, 0, SEEK_END);
    bool written = oldEnd >= 0;
    written = written && writeAll(m_fd, parts);
    written = written && (!flushToDisk || syncToDisk(m_fd));
    if (written)
        return std::nullopt;
    // Taken before ftruncate and fsync, which may change errno. For a 12-byte file whose next
    // record fails halfway, the file goes back to 12 bytes and the caller gets the error of the
    // write.
    const FileFailure failure = systemFailure(m_path, errno);
    if (oldEnd >= 0 && ftruncate(m_fd, oldEnd) == 0 && flushToDisk)
        fsync(m_fd);
    return failure;
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes,
                                          FileFailure* failure) {
    FileFailure problem;
    const int fd = openRegular(path, O_RDONLY, problem, nullptr);
    bool readable = fd >= 0;
    QByteArray bytes;
    while (readable && bytes.size() < maxBytes) {
        char chunk[65536];
        // Limits the last read to what maxBytes still allows: for 150000 the reads ask for at most
        // 65536, 65536 and 18928 bytes.
        const qint64 wanted = std::min<qint64>(qint64{sizeof chunk}, maxBytes - bytes.size());
        const ssize_t got = ::read(fd, chunk, static_cast<size_t>(wanted));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            problem = systemFailure(path, errno);
            readable = false;
        }
        // 0 is the end of the file and leaves readable true, so an empty file gives an empty array
        // and not nullopt. After an error, what was read so far is dropped.
        if (got <= 0)
            break;
        bytes.append(chunk, got);
    }
    if (fd >= 0)
        ::close(fd);
    if (readable)
        return bytes;
    if (failure)
        *failure = problem;
    return std::nullopt;
}

void setFileFaultForTesting(int errorNumber, FaultStep step) {
    // The step is stored first because faultAt reads the error first: a thread that sees the new
    // error also sees its step.
    faultStep.store(step);
    faultError.store(errorNumber);
}

} // namespace platform
