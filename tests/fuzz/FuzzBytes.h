// Splits one fuzz input into the pieces a target feeds in turn: single choice bytes and
// length-prefixed chunks (datagrams, serial reads, TCP arrivals).
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace fuzz {

class FuzzBytes {
public:
    FuzzBytes(const uint8_t* data, size_t size)
        : next(reinterpret_cast<const char*>(data)), left(size) {}

    bool empty() const { return left == 0; }
    // 0 once the input is used up.
    quint8 byte() {
        if (left == 0)
            return 0;
        --left;
        return quint8(*next++);
    }
    // A chunk whose length is the next two bytes (big-endian), cut to what is left.
    QByteArray chunk() {
        const size_t wanted = size_t(byte()) << 8 | byte();
        return take(wanted);
    }
    QByteArray rest() { return take(left); }

private:
    QByteArray take(size_t wanted) {
        const size_t count = wanted < left ? wanted : left;
        QByteArray bytes(next, qsizetype(count));
        next += count;
        left -= count;
        return bytes;
    }

    const char* next;
    size_t left;
};

} // namespace fuzz
