#include "CodePage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace platform {

namespace {

constexpr char Cp936Name[] = "CP936";
// The host's own byte order, as QString and QList<uint> hold their units.
constexpr bool LittleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
constexpr const char* Utf16Name = LittleEndian ? "UTF-16LE" : "UTF-16BE";
constexpr const char* Utf32Name = LittleEndian ? "UTF-32LE" : "UTF-32BE";

// One conversion descriptor for one call; closed however the call ends.
class Converter {
public:
    Converter(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}
    ~Converter() {
        if (isOpen())
            iconv_close(m_handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open reports failure as this cast, so the comparison must use it too.
    bool isOpen() const {
        return m_handle != reinterpret_cast<iconv_t>(-1); // NOLINT(performance-no-int-to-ptr)
    }

    // Converts as much as possible; returns false with errno set when it stopped early.
    bool convert(char*& in, size_t& inLeft, char*& out, size_t& outLeft) {
        return iconv(m_handle, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1);
    }

private:
    iconv_t m_handle;
};

bool isCp936LeadByte(quint8 byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

// Code page 936 holds ASCII as it is; most texts on the wire are ASCII, and skipping iconv
// for them keeps a busy search cheap.
bool isAscii(const QByteArray& bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<quint8>(c) < 0x80; });
}

bool isAscii(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

QString fromCp936(const QByteArray& bytes) {
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    Converter converter(Utf16Name, Cp936Name);
    if (!converter.isOpen() || bytes.isEmpty())
        return QString::fromLatin1(bytes);
    // Every character of code page 936 takes at least one byte and one UTF-16 unit.
    QString result(bytes.size(), Qt::Uninitialized);
    QByteArray input = bytes;
    char* in = input.data();
    size_t inLeft = static_cast<size_t>(input.size());
    char* outStart = reinterpret_cast<char*>(result.data());
    char* out = outStart;
    size_t outLeft = static_cast<size_t>(result.size()) * sizeof(char16_t);
    while (inLeft > 0) {
        if (converter.convert(in, inLeft, out, outLeft))
            break;
        if (errno == E2BIG || outLeft < sizeof(char16_t))
            break;
        const char16_t replacement = QChar::ReplacementCharacter;
        std::memcpy(out, &replacement, sizeof replacement);
        out += sizeof replacement;
        outLeft -= sizeof replacement;
        // An invalid pair drops only its first byte, so a valid character right after
        // a stray lead byte survives; a cut-off sequence at the end drops the rest.
        const size_t skip = errno == EILSEQ ? 1 : inLeft;
        in += skip;
        inLeft -= skip;
    }
    result.truncate(static_cast<qsizetype>((out - outStart) / sizeof(char16_t)));
    return result;
}

QByteArray toCp936(const QString& text) {
    if (isAscii(text))
        return text.toLatin1();
    Converter converter(Cp936Name, Utf32Name);
    QList<uint> codePoints = text.toUcs4();
    if (!converter.isOpen() || codePoints.isEmpty())
        return text.toLatin1();
    // No character of code page 936 takes more than two bytes.
    QByteArray result(codePoints.size() * 2, Qt::Uninitialized);
    char* in = reinterpret_cast<char*>(codePoints.data());
    size_t inLeft = static_cast<size_t>(codePoints.size()) * sizeof(uint);
    char* out = result.data();
    size_t outLeft = static_cast<size_t>(result.size());
    while (inLeft > 0) {
        if (converter.convert(in, inLeft, out, outLeft))
            break;
        if (errno == E2BIG || outLeft == 0)
            break;
        *out++ = '?';
        --outLeft;
        const size_t skip = errno == EILSEQ ? sizeof(uint) : inLeft;
        in += skip;
        inLeft -= skip;
    }
    result.truncate(out - result.data());
    return result;
}

QByteArray toCp936Limited(const QString& text, int maxBytes) {
    const QByteArray bytes = toCp936(text);
    qsizetype kept = 0;
    while (kept < bytes.size()) {
        const qsizetype width = isCp936LeadByte(static_cast<quint8>(bytes[kept])) ? 2 : 1;
        if (kept + width > maxBytes)
            break;
        kept += width;
    }
    return bytes.left(kept);
}

QList<QByteArray> splitTextLines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        else if (end > start && bytes[end - 1] == '\r')
            --end;
        lines.append(bytes.mid(start, end - start));
        start = next;
    }
    return lines;
}

} // namespace platform
