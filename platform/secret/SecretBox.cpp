/*
 * Seals short texts with libsodium's secretbox under a key kept in a file, and opens them again.
 * seal() reads the key, creating it when the file does not exist, and returns the marker followed
 * by the base64 of nonce, authentication tag and ciphertext; open() takes the same parts apart and
 * passes unmarked text through. Both hold the key in a KeyHolder for the length of the call, and
 * both report failure by nullopt with the reason in m_error. reseal() and openOr() are built on
 * these two.
 */
#include "SecretBox.h"

#include "SafeFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

#include <sodium.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// Wipes the key from memory whatever way the caller leaves.
struct KeyHolder {
    Key key{};
    ~KeyHolder() { sodium_memzero(key.data(), key.size()); }
};

bool sodiumReady() {
    static const bool Ready = sodium_init() >= 0;
    return Ready;
}

QString systemError(const QString& path) {
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// The key file as this user left it: a regular file of exactly one key, owned by the user.
// Access by group or others is taken away on the way.
std::optional<QString> readKey(const QString& path, Key& key) {
    const QByteArray native = QFile::encodeName(path);
    // Not blocking: a FIFO put in the key's place must not stop the program.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return systemError(path);
    // The checks use the open descriptor, not the path, so the file that is checked is the one
    // that is read. Type and owner are tested before the read, and the size must match exactly.
    struct stat info {};
    std::optional<QString> problem;
    if (fstat(fd, &info) != 0)
        problem = systemError(path);
    else if (!S_ISREG(info.st_mode) || info.st_uid != geteuid())
        problem = path + QStringLiteral(": not a key file of this user");
    else if (info.st_size != static_cast<off_t>(key.size()) ||
             ::read(fd, key.data(), key.size()) != static_cast<ssize_t>(key.size()))
        problem = path + QStringLiteral(": damaged key file");
    else if ((info.st_mode & 077) != 0)
        fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
    return problem;
}

// A new random key, made whole beside the final name first and then linked into place,
// so that two programs starting together end up with the same key and a full disk leaves
// no empty key file behind.
std::optional<QString> createKey(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return folder + QStringLiteral(": cannot create the folder");
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    KeyHolder fresh;
    crypto_secretbox_keygen(fresh.key.data());
    // Wraps the key without copying it, so no second copy is left here that KeyHolder would not
    // wipe; bytes must not outlive fresh.
    const QByteArray bytes = QByteArray::fromRawData(
        reinterpret_cast<const char*>(fresh.key.data()), qsizetype(fresh.key.size()));
    if (const auto failure = createFileOnce(path, bytes, S_IRUSR | S_IWUSR))
        return failure->text();
    return std::nullopt;
}

} // namespace

SecretBox::SecretBox(QString keyPath) : m_keyPath(std::move(keyPath)) {}

QString SecretBox::defaultKeyPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/qrv/secret.key");
}

bool SecretBox::isSealed(const QString& stored) {
    return stored.startsWith(QLatin1String(SealedMarker));
}

std::optional<QString> SecretBox::seal(const QString& clear) {
    if (!sodiumReady()) {
        m_error = QStringLiteral("libsodium cannot start");
        return std::nullopt;
    }
    KeyHolder holder;
    auto problem = readKey(m_keyPath, holder.key);
    // A key file that exists but cannot be used is left alone: a new key would make the values
    // sealed under the old one unopenable.
    if (problem && !QFile::exists(m_keyPath)) {
        problem = createKey(m_keyPath);
        // Read back instead of using the key just made, because another program may have put its
        // own in place first.
        if (!problem)
            problem = readKey(m_keyPath, holder.key);
    }
    if (problem) {
        m_error = *problem;
        return std::nullopt;
    }
    const QByteArray message = clear.toUtf8();
    // Nonce (24 bytes), tag (16), then ciphertext as long as the UTF-8 text: five ASCII letters
    // give 45 bytes, which are 60 characters of base64.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                      '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    // A fresh nonce for each seal: one repeated under the same key would break the secrecy of both
    // texts. It also makes equal texts seal differently.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce,
                          holder.key.data());
    m_error.clear();
    return QLatin1String(SealedMarker) + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> SecretBox::open(const QString& stored) {
    if (!isSealed(stored))
        return stored;
    // Without the abort flag, characters outside the base64 alphabet would be skipped and a
    // damaged value decoded as if whole.
    const auto result =
        QByteArray::fromBase64Encoding(stored.mid(qsizetype(std::strlen(SealedMarker))).toLatin1(),
                                       QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& decoded = result.decoded;
    // A sealed empty text is exactly these 40 bytes, so that length passes; anything shorter would
    // give message a negative size.
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (!result || decoded.size() < overhead) {
        m_error = QStringLiteral("damaged sealed value");
        return std::nullopt;
    }
    KeyHolder holder;
    if (!sodiumReady()) {
        m_error = QStringLiteral("libsodium cannot start");
        return std::nullopt;
    }
    // Opening does not create a key: a new one could not open a value that is already sealed.
    if (const auto problem = readKey(m_keyPath, holder.key)) {
        m_error = *problem;
        return std::nullopt;
    }
    const auto* nonce = reinterpret_cast<const unsigned char*>(decoded.constData());
    QByteArray message(decoded.size() - overhead, '\0');
    // The tag is checked before the text is decrypted, and a wrong key and altered bytes fail
    // alike. The length passed covers tag and ciphertext, not the nonce.
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(message.data()), nonce + crypto_secretbox_NONCEBYTES,
            static_cast<unsigned long long>(decoded.size() - crypto_secretbox_NONCEBYTES), nonce,
            holder.key.data()) != 0) {
        m_error = QStringLiteral("sealed under another key, or damaged");
        return std::nullopt;
    }
    m_error.clear();
    // Exactly what was sealed: a plain conversion would drop a leading U+FEFF as a
    // byte-order mark.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return QString(utf8.decode(message));
}

std::optional<QString> SecretBox::reseal(const QString& stored, const QString& clear) {
    // A value that does not open gives nullopt, which differs from any clear text, so it is
    // replaced by a new seal.
    if (isSealed(stored) && open(stored) == clear)
        return stored;
    return seal(clear);
}

QString openOr(const QString& stored, const QString& fallback, const QString& what) {
    SecretBox box;
    if (const auto clear = box.open(stored))
        return *clear;
    std::fprintf(stderr, "%s: cannot be opened (%s); its default is used\n", qPrintable(what),
                 qPrintable(box.errorString()));
    return fallback;
}

} // namespace platform
