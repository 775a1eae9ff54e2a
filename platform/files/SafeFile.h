// Reading and writing the programs' own small files so that nothing is lost or hangs: a
// write goes to a temporary file beside the target, is flushed to the disk and only then
// renamed over the old file, so a full disk (ENOSPC, EDQUOT) or a failing one (EIO)
// leaves the old file whole; an append that fails is cut back to the old end; a read
// opens without blocking and takes only regular files, so a FIFO or a device lying where
// a settings file should be counts as unreadable instead of stopping the program.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <initializer_list>
#include <memory>
#include <optional>

#include <sys/types.h>

namespace platform {

// Far beyond any real language file; a larger one is read up to here, as if cut short.
inline constexpr qint64 MaxLanguageFileBytes = qint64{16} * 1024 * 1024;

// Why a file could not be read or written.
struct FileFailure {
    QString path;
    int errorNumber = 0; // the system's error number; 0 when the reason is not one
    QString reason;      // the system's text for it, or a reason of ours

    // "path: reason"
    QString text() const;
};

// The file's content replaced by bytes, as one step: a file that could not be written
// completely and flushed is never put in place. A replaced file keeps its permissions; a
// new one gets newFileMode less the umask.
std::optional<FileFailure> replaceFile(const QString& path, const QByteArray& bytes,
                                       mode_t newFileMode = 0666);

// replaceFile for a file written in pieces, too large to hold at once: nothing is in
// place before commit() succeeds, and a replacement that failed or was dropped (destroyed
// before commit) leaves the old file as it was and no temporary file behind.
namespace detail {
class TemporaryBeside; // the temporary file a replacement writes to
} // namespace detail

class FileReplacement {
public:
    explicit FileReplacement(const QString& path, mode_t newFileMode = 0666);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // After a failure every later write and the commit fail the same way.
    std::optional<FileFailure> write(const QByteArray& piece);
    // Flushes to the disk and puts the file in place; once only.
    std::optional<FileFailure> commit();

private:
    QString m_path;
    QByteArray m_target;
    std::unique_ptr<detail::TemporaryBeside> m_temporary;
};

// Like replaceFile for a file that must not change once made: when path appears meanwhile
// (another program made it first), that file is kept and the result is success.
std::optional<FileFailure> createFileOnce(const QString& path, const QByteArray& bytes,
                                          mode_t mode);

// bytes appended to the file (created when missing) and flushed to the disk; when that
// fails the file is cut back to its old end, so no part of bytes and nothing before
// them is lost or left half written.
std::optional<FileFailure> appendToFile(const QString& path, const QByteArray& bytes);

// A file kept open for appending records as they come (a log that grows with the data
// received): each record is written whole or cut back off, so the file never ends in
// half of one. Flushed to the disk only when asked: a sync per record would hold the
// program up. A FIFO or a device where the file should be is refused.
class AppendingFile {
public:
    AppendingFile() = default;
    ~AppendingFile();
    AppendingFile(const AppendingFile&) = delete;
    AppendingFile& operator=(const AppendingFile&) = delete;

    // Created when missing; what it holds is kept.
    std::optional<FileFailure> open(const QString& path);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    // The file opened last, also once closed.
    const QString& path() const { return m_path; }
    // The parts, one after another, as one record; flushToDisk: and flushed to the disk.
    std::optional<FileFailure> append(std::initializer_list<QByteArrayView> parts,
                                      bool flushToDisk = false);

private:
    QString m_path;
    int m_fd = -1;
};

// At most maxBytes of a regular file. nullopt when it is missing, unreadable or not a
// regular file (failure then says which and why).
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes,
                                          FileFailure* failure = nullptr);

// For tests: the writes (or the flushes to disk) of the functions above fail with
// errorNumber from now on, as on a full or failing disk; 0 ends it.
enum class FaultStep { Write, Sync };
void setFileFaultForTesting(int errorNumber, FaultStep step = FaultStep::Write);

} // namespace platform
