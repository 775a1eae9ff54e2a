/*
 * Sums bytes and keeps the low eight bits; a zero count gives 0.
 */
#include "untCheckSum.h"

namespace devcfg {

quint8 ByteCheckSum(const quint8* data, int count) {
    quint16 sum = 0;
    for (int i = 0; i < count; ++i)
        sum = static_cast<quint16>(sum + data[i]);
    return static_cast<quint8>(sum & 0xFF);
}

} // namespace devcfg
